#pragma once

#include "Corvane/Engine/LauncherRecords.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace Corvane
{
class TempoMap;
class MeterMap;

// What the render core tells the launcher about one block.
struct LauncherBlockInput
{
    bool playing = false;
    double timelineBeat = 0.0;
    double bpm = 120.0;
    double sampleRate = 0.0;
    std::int32_t numSamples = 0;
    const TempoMap* tempoMap = nullptr;
    const MeterMap* meterMap = nullptr;
};

// One and a half samples in beats at bpm and sampleRate; 1e-6 without a rate.
double launcherTimingTolerance(double bpm, double sampleRate) noexcept;

// The launcher's clock, flags and the rings between the message thread and
// the audio thread. Each ring has one writer and one reader.
struct LauncherSchedulerState
{
    static constexpr int commandCapacity = 512;
    static constexpr int captureCapacity = 1024;
    static constexpr int takeCapacity = 17;

    double launcherBeat = 0.0;
    double lastTimelineBeat = 0.0;
    bool active = false;
    bool sounding = false;
    bool wasPlaying = false;
    bool justStarted = false;
    std::int32_t segmentOffset = 0;
    double blockStartLauncherBeat = 0.0;
    double tempoBpm = 120.0;
    double sampleRate = 0.0;
    const MeterMap* meterMap = nullptr;
    bool midiTakeActive = false;

    juce::AbstractFifo commandRing{commandCapacity};
    std::array<LauncherCommand, commandCapacity> commands{};
    juce::AbstractFifo captureEvents{captureCapacity};
    std::array<LauncherEvent, captureCapacity> captureEventSlots{};
    juce::AbstractFifo takeEvents{takeCapacity};
    std::array<LauncherEvent, takeCapacity> takeEventSlots{};
    std::atomic<bool> captureEnabled{false};
    std::atomic<std::int32_t> droppedCaptureEvents{0};
    std::atomic<std::int32_t> commandGeneration{0};

    // Message thread: stamps the command with the current generation; false
    // when the ring is full.
    bool postCommand(LauncherCommand command);
    // Commands posted before this call are dropped when read.
    void invalidateQueuedCommands() noexcept { commandGeneration.fetch_add(1); }
    // Message thread: read take events first.
    bool readTakeEvent(LauncherEvent& event) noexcept;
    bool readCaptureEvent(LauncherEvent& event) noexcept;

    // Audio thread.
    void pushCaptureEvent(const LauncherEvent& event) noexcept;
    void pushTakeEvent(const LauncherEvent& event) noexcept;

private:
    juce::CriticalSection postLock; // several message-side callers share the one writer end
};

// The clip launcher on the audio thread: quantises and fires commands on
// its own clock, follows ending and looping clips and reports starts and
// stops. Per-track engine work goes through the host.
class LauncherScheduler
{
public:
    LauncherScheduler(LauncherSchedulerState& schedulerState, LauncherHost& schedulerHost) noexcept
        : state(&schedulerState), host(&schedulerHost)
    {
    }

    // Once per block before it is segmented; fills up to four split offsets.
    void processBlock(const LauncherBlockInput& input, std::int32_t (&splitOffsets)[4],
                      std::int32_t& splitCount) noexcept;
    // Once per segment before it renders (only while the transport plays).
    void processSegment(double launcherBeat, double segmentBeat, double bpm, double sampleRate,
                        bool transportStarted, bool jumped) noexcept;
    // After each rendered segment.
    void advanceClock(double startBeat, double endBeat) noexcept;

    bool popCommand(LauncherCommand& command) noexcept;
    void applyCommand(std::int32_t track, const LauncherBlockInput& input, bool justStarted,
                      const LauncherCommand& command) noexcept;
    void startClip(std::int32_t track, double launcherBeat, double segmentBeat,
                   const LauncherCommand& command) noexcept;
    void stopClip(std::int32_t track, double segmentBeat) noexcept;
    void releaseTrack(std::int32_t track, double beat) noexcept;

    LauncherSchedulerState* state;
    LauncherHost* host;

private:
    void writeStart(std::int64_t clipId, double beat, double offset, std::uint8_t loops) noexcept;
    void writeStop(std::int64_t clipId, double beat) noexcept;
    void recomputeFlags() noexcept;
};
} // namespace Corvane
