#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class HostAudioProcessor;

namespace juce
{
class MidiBuffer;
}

namespace Corvane
{
struct BlockRenderContext;

// MIDI played on armed tracks before a recording starts (during its
// count-in), on the count-in clock in samples; the audio thread's only.
struct CountInMidiBuffer
{
    static constexpr int capacity = 256;
    struct Record
    {
        double time = 0.0;
        std::int32_t track = -1;
        std::uint8_t bytes[3] = {};
        std::int32_t length = 0;
    };
    std::array<Record, capacity> records{};
    std::int32_t count = 0;
    double clock = 0.0;

    // A full buffer drops its oldest record.
    void push(const Record& record) noexcept;
};

// What the message thread sets to start a MIDI recording, and what the
// capture keeps between segments.
struct MidiRecordingState
{
    // New and non-zero for each recording started; 0 when none is armed.
    std::atomic<std::int32_t> serial{0};
    // Latency compensation of the recording, samples.
    std::atomic<std::int32_t> recordOffset{0};
    // The count-in clock at the record start; 0 or less when not set.
    std::atomic<std::int64_t> recordStartClock{0};
    std::int32_t lastSeenSerial = 0;
    std::int32_t lastFlushedSerial = 0;
    std::unique_ptr<CountInMidiBuffer> countIn{std::make_unique<CountInMidiBuffer>()};
};

// After the last level of each segment: the live MIDI and the block's
// device events of armed tracks into their capture rings, the count-in
// buffer or their launcher takes.
void captureRecordedMidi(HostAudioProcessor& engine, const BlockRenderContext& context,
                         const juce::MidiBuffer& live, bool firstSegment) noexcept;
} // namespace Corvane
