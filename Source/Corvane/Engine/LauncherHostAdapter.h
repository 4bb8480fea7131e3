#pragma once

#include "Corvane/Engine/HostAudioProcessor.h"

// The engine's side of the launcher: track queries over the 128 slots and
// the take operations (HostAudioProcessorLauncherTakes.cpp). Runs on the
// audio thread only.
class HostAudioProcessor::LauncherHostAdapter : public Corvane::LauncherHost
{
public:
    explicit LauncherHostAdapter(HostAudioProcessor* owner) noexcept : engine(owner) {}

    std::int32_t trackCount() override { return HostAudioProcessor::trackSlotCount; }
    Corvane::LauncherTrackState* trackLauncherState(std::int32_t track) override;
    bool takeTrackResetRequest(std::int32_t track) override;
    std::int32_t trackIndexForId(std::int64_t trackId) override;
    bool isClipOutsideFreeze(std::int32_t track, std::int64_t clipId) override;
    double clipCycleBeats(std::int32_t track, std::int64_t clipId) override;
    double playingClipCycleBeats(std::int32_t track) override;
    void abortTrackTake(std::int32_t track, double timelineBeat) override;
    void stopTrackTakeAtTransportStop(std::int32_t track) override;
    void handleRecordCommand(const Corvane::LauncherCommand& command, bool playing, bool justStarted,
                             double timelineBeat, const Corvane::MeterMap* meterMap) override;
    void cancelWaitingTake(std::int32_t track, double timelineBeat) override;
    void finishTrackTake(std::int32_t track, bool wholeBeats, std::int64_t keepClipId, double launcherBeat,
                         double timelineBeat) override;
    void beginOverdubTake(std::int32_t track, std::int64_t clipId) override;
    void advanceTakes(double sampleRate, std::int32_t numSamples) override;
    bool nextTakeBoundary(std::int32_t track, double* beatOut) override;
    void advanceTrackTake(std::int32_t track, bool transportStarted, bool jumped, double launcherBeat,
                          double timelineBeat, double toleranceBeats) override;

    // The cycle of a clip entry: its loop when that is at least 1/16 beat and
    // shorter than the clip, else its length.
    static double entryCycleBeats(const ClipSnapshot::Entry& entry) noexcept;
    static const ClipSnapshot::Entry* findLauncherEntry(const Track& track, std::int64_t clipId) noexcept;

private:
    Track* trackAt(std::int32_t track) const noexcept;
    void writeClipEvent(std::uint8_t kind, std::int64_t clipId, double beat, double offset) noexcept;
    void endTake(Track& track, Corvane::LauncherTake& take, double eventBeat) noexcept;
    void dropTakeReferences(Track& track, Corvane::LauncherTake& take) noexcept;
    void releaseTake(Track& track, Corvane::LauncherTake& take) noexcept;
    void releaseHold(Track& track, Corvane::LauncherTake& take) noexcept;
    void startRecording(Track& track, Corvane::LauncherTake& take, double launcherBeat,
                        double timelineBeat) noexcept;
    void stopRecording(Track& track, Corvane::LauncherTake& take, bool launchAfter, bool wholeBeats, double end,
                       double eventBeat) noexcept;

    HostAudioProcessor* engine;
};
