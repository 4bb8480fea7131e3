#pragma once

#include "Corvane/Engine/AudioRecordingLane.h"
#include "Corvane/Engine/ClipSnapshot.h"
#include "Corvane/Engine/LauncherNoteList.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Corvane
{
// One recording into a clip launcher slot: the MIDI events of a new clip or
// of an overdub, or an audio lane. The message thread prepares and releases
// its storage while it is idle; the audio thread drives it from waiting to
// done and records into it without allocating.
class LauncherTake
{
public:
    static constexpr int eventCapacity = 16384;
    static constexpr int noteFeedCapacity = 512;
    static constexpr int preRollCapacity = 64;

    enum State : std::uint8_t
    {
        idle = 0,
        waiting = 1,
        recording = 2,
        finishing = 3,
        done = 4
    };

    LauncherTake() = default;
    LauncherTake(const LauncherTake&) = delete;
    LauncherTake& operator=(const LauncherTake&) = delete;

    // Message thread, while the take is idle.
    void prepareMidi(std::int32_t midiLatency, std::int32_t lengthBars, bool launchAfter, double earlyWindow);
    void prepareMidi(std::int32_t midiLatency);
    bool prepareAudio(const AudioRecordingLane::ArmRequest& request, std::int32_t capacitySamples,
                      std::int32_t latency, std::int32_t lengthBars, bool launchAfter);
    void releaseStorage();

    // Audio thread: hand-over and state changes.
    void beginWaiting(std::int64_t clip, std::int64_t track, std::int32_t launcherScene, bool withTransport,
                      double start) noexcept;
    void beginOverdub(std::int64_t clip, std::int64_t track, std::int32_t launcherScene, double clipStartBeat,
                      double cycleBeats) noexcept;
    void beginOverdubWaiting(std::int64_t clip, std::int64_t track, std::int32_t launcherScene,
                             bool withTransport, double start, double cycleBeats) noexcept;
    void startOverdub(double clipStartBeat) noexcept;
    void finishOverdub(double lengthBeats) noexcept;
    void beginSettle() noexcept;
    bool buildPlaybackEntry(double sampleRate) noexcept;

    // Audio thread: MIDI recording.
    void recordMidiEvent(const std::uint8_t* bytes, std::int32_t size, double beat) noexcept;
    void rememberPreRollEvent(const std::uint8_t* bytes, std::int32_t size, double time) noexcept;
    void flushPreRoll(double beatsPerSample, double now) noexcept;
    void closeHeldNotes(double lengthBeats) noexcept;
    void pullBackTrailingEvents(double lengthBeats) noexcept;

    std::uint8_t getState() const noexcept { return state.load(std::memory_order_acquire); }
    void setState(std::uint8_t s) noexcept { state.store(s, std::memory_order_release); }
    bool isMidiActive() const noexcept
    {
        // The state first: an idle take may be under preparation.
        const auto s = getState();
        return (s == waiting || s == recording || s == finishing) && !audio;
    }

    // Message thread: live notes recorded since the last read (a held note
    // has endBeat -1). Returns how many were written to out.
    struct FeedNote
    {
        double startBeat = 0.0;
        double endBeat = -1.0;
        std::int32_t note = 0;
        std::int32_t velocity = 0;
    };
    int readNoteFeed(FeedNote* out, int maxCount) noexcept;

    AudioRecordingLane lane;
    LauncherNoteList events;
    bool audio = false;
    std::int32_t latencySamples = 0;
    std::int32_t midiLatencySamples = 0;
    std::int32_t recordLengthBars = 0;
    bool launchWhenDone = true;
    bool overdub = false;
    double earlyWindowBeats = 0.25;
    std::atomic<std::uint8_t> state{idle};
    std::int64_t clipId = 0;
    std::int64_t trackId = 0;
    std::int32_t scene = -1;
    bool startsWithTransport = false;
    double startBeat = 0.0;
    bool endScheduled = false;
    double endBeat = 0.0;
    double loopBeats = 0.0;
    std::int32_t laneBlockOffset = 0;
    bool blockCaptured = false;
    std::int32_t startSample = 0;
    std::int32_t endSample = 0;
    std::int32_t tailEndSample = 0;
    std::int32_t settleBlocks = 0;
    std::int32_t settleSamples = 0;
    bool playbackHold = false;
    bool eventsOverflowed = false;
    std::atomic<float> progress{0.0f};
    double overdubLengthBeats = 0.0;
    std::int64_t noteCountAtEnd = 0;
    ClipSnapshot::Entry playbackEntry;
    juce::AudioBuffer<float> audioView;
    std::atomic<std::int32_t> audioArmCount{0};
    std::int32_t audioArmSeen = 0;

    bool noteHeld[16][128] = {};
    bool noteHeldByPedal[16][128] = {};
    bool pedalDown[16] = {};
    std::int32_t heldNotes = 0;
    double noteStart[16][128] = {};
    std::uint8_t noteVelocity[16][128] = {};
    double noteStartShift[16][128] = {};
    double lastNoteOff[16][128] = {};
    bool closedAtEnd[16][128] = {};
    double closedAtEndShift[16][128] = {};

    struct NoteFeedRecord
    {
        std::atomic<std::int32_t> sequence{0};
        std::atomic<double> startBeat{0.0};
        std::atomic<double> endBeat{0.0};
        std::atomic<std::int32_t> noteAndVelocity{0};
    };
    std::array<NoteFeedRecord, noteFeedCapacity> noteFeed;
    std::atomic<std::int32_t> noteFeedWriteCount{0};
    std::int32_t noteFeedReadCount = 0;

    struct PreRollRecord
    {
        double time = 0.0;
        std::uint8_t bytes[3] = {};
        std::int32_t size = 0;
    };
    std::array<PreRollRecord, preRollCapacity> preRoll{};
    std::int32_t preRollCount = 0;
    double preRollClock = 0.0;

private:
    void reserveEvents();
    void resetForBegin() noexcept;
    void resetMidiTables() noexcept;
    double recordingLimit() const noexcept;
    double takeLengthBeats() const noexcept;
    void refreshPlaybackHash() noexcept;
    void insertEvent(std::uint8_t status, std::uint8_t note, std::uint8_t velocity, double beat) noexcept;
    void closeNote(int channel, int note, double beat, double cap) noexcept;
    void moveNoteOffEarlier(int channel, int note, double beat) noexcept;
    void closeOverdubNote(int channel, int note, std::uint8_t velocity, double start, double end) noexcept;
    void writeNoteFeed(double start, double end, int note, int velocity) noexcept;
};
} // namespace Corvane
