#pragma once

#include "Corvane/Engine/ClipSnapshot.h"
#include "Corvane/Engine/LauncherNoteList.h"

#include <cstdint>

namespace Corvane
{
class MeterMap;

// The crossfade of a track's switches between the arrangement and the
// launcher, kept with the launcher state so that its reset clears it.
struct LauncherDeclickState
{
    static constexpr int channels = 12;
    float lastOutput[channels] = {};
    float heldOutput[channels] = {};
    std::uint8_t lastLauncherMode = 0;
    std::int64_t lastPlayingClipId = 0;
    double lastClipStartBeat = 0.0;
    std::int32_t rampRemaining = 0;
    std::int32_t rampLength = 0;
};

// A command of the clip launcher, posted by the message thread.
// kind: 0 launch, 1 stop (quantised), 2 release the track, 3 release every
// track, 4, 5, 6, 8, 9 recording commands, 7 stop every active track.
struct LauncherCommand
{
    std::uint8_t kind = 0;
    std::int64_t trackId = 0;
    std::int64_t clipId = 0;
    std::int32_t quantize = 4;
    std::uint8_t legato = 1;
    std::uint8_t loop = 0;
    std::uint8_t toggle = 0;
    std::uint8_t withTransportStart = 0;
    std::uint8_t onlyIfActive = 0;
    std::int32_t recordSlot = -1;
    std::int32_t recordScene = -1;
    std::int32_t generation = 0;
};

// A report of the launcher to the message thread.
// kind: 0 clip started, 1 clip stopped, 2 take captured, 3 take released,
// 4 take ended without data or command refused.
struct LauncherEvent
{
    std::uint8_t kind = 0;
    std::int64_t clipId = 0;
    double timelineBeat = 0.0;
    double clipOffsetBeats = 0.0;
    std::int32_t slot = -1;
    double loopBeats = 0.0;
    double startBeat = 0.0;
    std::int32_t startSample = 0;
    std::int32_t lengthSamples = 0;
    std::uint8_t loops = 1;
};

// The launcher's state of one engine track, written only on the audio thread.
struct LauncherTrackState
{
    std::uint8_t launcherMode = 0;
    std::int64_t playingClipId = 0;
    double clipStartBeat = 0.0;
    double clipLengthBeats = 0.0;
    std::uint8_t clipLoops = 1;
    std::uint8_t queued = 0;
    LauncherCommand pending;
    double pendingBeat = 0.0;
    std::uint8_t awaitsTransportStart = 0;
    std::int64_t resumeClipId = 0;
    std::uint8_t resumeClipLoops = 1;
    std::uint8_t notesResetRequested = 0;
    std::uint8_t launcherModeEntered = 0;
    std::uint8_t launcherModeLeft = 0;
    std::uint8_t repositionRequested = 0;
    // The clip player's held notes per channel and note, and what it
    // rendered last.
    std::uint8_t activeNotes[16][128] = {};
    std::int64_t lastClipId = 0;
    std::uint64_t lastNoteListHash = 0;
    const LauncherNoteList* lastOverdubList = nullptr;
    std::int32_t takeSlot = -1;
    // A finished take the track plays before its clip is committed, and an
    // overdub's growing event list.
    const ClipSnapshot::Entry* takePlaybackEntry = nullptr;
    const LauncherNoteList* overdubEvents = nullptr;
    std::int64_t overdubClipId = 0;
    LauncherDeclickState declick;
};

// Back to the values a track starts with.
void resetLauncherTrackState(LauncherTrackState& state) noexcept;

// The engine as the launcher scheduler sees it; every operation runs on the
// audio thread and neither allocates, blocks nor locks.
class LauncherHost
{
public:
    virtual ~LauncherHost() = default;

    virtual std::int32_t trackCount() = 0;
    virtual LauncherTrackState* trackLauncherState(std::int32_t track) = 0;
    virtual bool takeTrackResetRequest(std::int32_t track) = 0;
    virtual std::int32_t trackIndexForId(std::int64_t trackId) = 0;
    virtual bool isClipOutsideFreeze(std::int32_t track, std::int64_t clipId) = 0;
    virtual double clipCycleBeats(std::int32_t track, std::int64_t clipId) = 0;
    virtual double playingClipCycleBeats(std::int32_t track) = 0;
    virtual void abortTrackTake(std::int32_t track, double timelineBeat) = 0;
    virtual void stopTrackTakeAtTransportStop(std::int32_t track) = 0;
    virtual void handleRecordCommand(const LauncherCommand& command, bool playing, bool justStarted,
                                     double timelineBeat, const MeterMap* meterMap) = 0;
    virtual void cancelWaitingTake(std::int32_t track, double timelineBeat) = 0;
    virtual void finishTrackTake(std::int32_t track, bool wholeBeats, std::int64_t keepClipId,
                                 double launcherBeat, double timelineBeat) = 0;
    virtual void beginOverdubTake(std::int32_t track, std::int64_t clipId) = 0;
    virtual void advanceTakes(double sampleRate, std::int32_t numSamples) = 0;
    virtual bool nextTakeBoundary(std::int32_t track, double* beatOut) = 0;
    virtual void advanceTrackTake(std::int32_t track, bool transportStarted, bool jumped, double launcherBeat,
                                  double timelineBeat, double toleranceBeats) = 0;
};
} // namespace Corvane
