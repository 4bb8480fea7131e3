#pragma once

#include "Corvane/Engine/EngineGraph.h"

#include <atomic>
#include <cstdint>

namespace Corvane
{
class TempoMap;
class MeterMap;

// The timing of one block, or of one segment of it, as every render stage
// reads it. The render pass fills one for the whole block and one per
// segment, on its stack.
struct BlockRenderContext
{
    std::int32_t numSamples = 0;
    double sampleRate = 0.0;
    double tempo = 120.0;
    double startSeconds = 0.0;
    double endSeconds = 0.0;
    double rangeStartSeconds = 0.0;
    double rangeEndSeconds = -1.0;
    std::uint8_t rolling = 0;
    std::uint8_t offline = 0;
    std::uint8_t contentPreview = 0;
    std::int32_t previewKind = 0;
    std::int32_t previewTrack = 0;
    TrackMask previewMask;
    std::uint8_t soloActive = 0;
    TrackMask soloAudibleMask;
    std::uint8_t relocated = 0;
    std::uint8_t endInBlock = 0;
    std::int32_t endOffset = -1;
    std::uint8_t noteFlush = 0;
    std::int32_t segmentOffset = 0;
    double startBeats = 0.0;
    const TempoMap* tempoMap = nullptr;
    const MeterMap* meterMap = nullptr;
    std::uint8_t loopRestart = 0;
    std::uint8_t endsAtLoopWrap = 0;
    std::uint8_t loopEnabled = 0;
    double launcher = 0.0;
    TrackMask previewRequestMask;
};

// Ties a moment on the high-resolution clock to the timeline sample played
// then, so that MIDI received between blocks can be placed.
struct TransportAnchor
{
    double time = 0.0;
    std::int64_t samplePosition = 0;
    double sampleRate = 0.0;
    std::int32_t blockLength = 0;
};

// The anchor of the latest live block with its rolling flag, written by the
// render pass and read by any thread. Sequence-locked: the sequence is odd
// while a write is in progress and 0 before the first.
class AudioClockStamp
{
public:
    void write(const TransportAnchor& anchor, bool rolling) noexcept;
    // At most eight tries; false when no stable copy was had.
    bool read(TransportAnchor& anchor, bool& rolling) const noexcept;
    std::uint32_t sequenceNumber() const noexcept { return sequence.load(std::memory_order_acquire); }

private:
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<double> time{0.0};
    std::atomic<std::int64_t> samplePosition{0};
    std::atomic<double> sampleRate{0.0};
    std::atomic<std::int32_t> blockLength{0};
    std::atomic<std::uint8_t> rolling_{0};
};
} // namespace Corvane
