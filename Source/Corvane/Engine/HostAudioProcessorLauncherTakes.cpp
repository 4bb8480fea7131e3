#include "Corvane/Engine/LaunchQuantisation.h"
#include "Corvane/Engine/LauncherHostAdapter.h"
#include "Corvane/Engine/LauncherTake.h"
#include "Corvane/Music/MeterMap.h"

#include <cmath>
#include <limits>

using Corvane::LauncherTake;

//==============================================================================
void HostAudioProcessor::LauncherTakesDeleter::operator()(Corvane::LauncherTake* takes) const noexcept
{
    delete[] takes;
}

Corvane::LauncherTake* HostAudioProcessor::makeLauncherTakes()
{
    return new Corvane::LauncherTake[launcherTakeCount];
}

Corvane::LauncherTake* HostAudioProcessor::launcherTakeAt(std::int32_t slot) const noexcept
{
    if (static_cast<std::uint32_t>(slot) >= static_cast<std::uint32_t>(launcherTakeCount) ||
        launcherTakes == nullptr)
        return nullptr;
    return &launcherTakes[static_cast<std::size_t>(slot)];
}

Corvane::LauncherTake* HostAudioProcessor::launcherTakeOfTrack(const Track& track) const noexcept
{
    const auto slot = track.launcherState.takeSlot;
    if (slot < 0 || slot >= launcherTakeCount || launcherTakes == nullptr)
        return nullptr;
    auto* take = &launcherTakes[static_cast<std::size_t>(slot)];
    return take->getState() != LauncherTake::idle ? take : nullptr;
}

void HostAudioProcessor::captureLauncherTakeAudio(const juce::AudioBuffer<float>& input,
                                                  std::int32_t numSamples) noexcept
{
    if (launcherTakes == nullptr || numSamples <= 0)
        return;
    for (int slot = 0; slot < launcherTakeCount; ++slot)
    {
        auto& take = launcherTakes[static_cast<std::size_t>(slot)];
        take.blockCaptured = false;
        const auto state = take.getState();
        bool capture = false;
        if (state == LauncherTake::idle)
        {
            // Prepared, record command not applied yet: the lane holds only
            // the latest block, so a take that starts in it has its audio.
            if (take.audioArmCount.load() != take.audioArmSeen && take.lane.isArmed())
            {
                take.lane.rewindRecorded(0);
                take.laneBlockOffset = 0;
                capture = true;
            }
        }
        else if (take.audio && (state == LauncherTake::waiting || state == LauncherTake::recording ||
                                state == LauncherTake::finishing))
        {
            if (state == LauncherTake::waiting)
            {
                take.lane.rewindRecorded(0);
                take.laneBlockOffset = 0;
            }
            else
            {
                take.laneBlockOffset = take.lane.getRecordedSamples();
            }
            capture = true;
        }
        if (!capture)
            continue;
        take.lane.capture(input, numSamples);
        take.blockCaptured = take.lane.getRecordedSamples() >= numSamples + take.laneBlockOffset;
    }
}

//==============================================================================
namespace
{
Corvane::LauncherEvent takeEvent(std::uint8_t kind, std::int64_t clipId, std::int32_t slot) noexcept
{
    Corvane::LauncherEvent event;
    event.kind = kind;
    event.clipId = clipId;
    event.slot = slot;
    event.loops = 1;
    return event;
}

std::int64_t entryNoteCount(const ClipSnapshot::Entry* entry) noexcept
{
    if (entry == nullptr)
        return -1;
    return entry->notes != nullptr ? static_cast<std::int64_t>(entry->notes->size()) : 0;
}
} // namespace

void HostAudioProcessor::LauncherHostAdapter::writeClipEvent(std::uint8_t kind, std::int64_t clipId,
                                                             double beat, double offset) noexcept
{
    Corvane::LauncherEvent event;
    event.kind = kind;
    event.clipId = clipId;
    event.timelineBeat = beat;
    event.clipOffsetBeats = offset;
    event.slot = -1;
    event.loops = 1;
    engine->launcherSchedulerState->pushCaptureEvent(event);
}

void HostAudioProcessor::LauncherHostAdapter::endTake(Track& track, LauncherTake& take,
                                                      double eventBeat) noexcept
{
    auto& s = track.launcherState;
    if (take.overdub)
    {
        if (s.overdubEvents == &take.events)
        {
            if (!take.events.empty() && s.playingClipId == take.clipId)
            {
                s.notesResetRequested = 1;
                s.repositionRequested = 1;
            }
            s.overdubEvents = nullptr;
            s.overdubClipId = 0;
        }
    }
    else
    {
        if (take.getState() == LauncherTake::recording || s.playingClipId == take.clipId)
            writeClipEvent(1, take.clipId, eventBeat, 0.0);
        if (s.playingClipId == take.clipId)
        {
            s.playingClipId = 0;
            s.notesResetRequested = 1;
        }
        if (s.resumeClipId == take.clipId)
            s.resumeClipId = 0;
        if (s.takePlaybackEntry == &take.playbackEntry)
            s.takePlaybackEntry = nullptr;
    }
    engine->launcherSchedulerState->pushTakeEvent(takeEvent(4, take.clipId, s.takeSlot));
    take.playbackHold = false;
    take.setState(LauncherTake::idle);
    s.takeSlot = -1;
}

void HostAudioProcessor::LauncherHostAdapter::dropTakeReferences(Track& track, LauncherTake& take) noexcept
{
    auto& s = track.launcherState;
    if (s.takePlaybackEntry == &take.playbackEntry)
        s.takePlaybackEntry = nullptr;
    if (s.overdubEvents == &take.events)
    {
        s.overdubEvents = nullptr;
        s.overdubClipId = 0;
    }
}

void HostAudioProcessor::LauncherHostAdapter::releaseTake(Track& track, LauncherTake& take) noexcept
{
    if (take.getState() != LauncherTake::done || take.playbackHold)
        return;
    auto& s = track.launcherState;
    engine->launcherSchedulerState->pushTakeEvent(takeEvent(3, take.clipId, s.takeSlot));
    take.setState(LauncherTake::idle);
    s.takeSlot = -1;
    dropTakeReferences(track, take);
}

void HostAudioProcessor::LauncherHostAdapter::releaseHold(Track& track, LauncherTake& take) noexcept
{
    dropTakeReferences(track, take);
    take.playbackHold = false;
    releaseTake(track, take);
}

void HostAudioProcessor::LauncherHostAdapter::startRecording(Track& track, LauncherTake& take,
                                                             double launcherBeat,
                                                             double timelineBeat) noexcept
{
    auto& st = *engine->launcherSchedulerState;
    auto& s = track.launcherState;
    if (take.audio && !take.blockCaptured)
    {
        endTake(track, take, timelineBeat);
        return;
    }
    if (s.playingClipId != 0)
    {
        writeClipEvent(1, s.playingClipId, timelineBeat, 0.0);
        s.notesResetRequested = 1;
        s.playingClipId = 0;
    }
    s.resumeClipId = 0;
    if (s.launcherMode == 0)
    {
        s.launcherMode = 1;
        s.launcherModeEntered = 1;
    }
    take.setState(LauncherTake::recording);
    take.startBeat = launcherBeat;
    take.startSample = st.segmentOffset + take.laneBlockOffset;
    take.progress.store(0.0f, std::memory_order_relaxed);
    if (take.recordLengthBars > 0)
    {
        const int bars = take.recordLengthBars;
        take.endScheduled = true;
        take.endBeat = take.startBeat + 4.0 * bars;
        if (st.meterMap != nullptr)
        {
            const double from = std::max(take.startBeat, 0.0);
            const int bar = std::max(st.meterMap->beatToBarPosition(from).bar, 0);
            take.endBeat =
                std::max(st.meterMap->barToBeats(bar + bars) + (from - st.meterMap->barToBeats(bar)),
                         take.startBeat + 0.25);
        }
    }
    writeClipEvent(0, take.clipId, timelineBeat, 0.0);
}

void HostAudioProcessor::LauncherHostAdapter::stopRecording(Track& track, LauncherTake& take,
                                                            bool launchAfter, bool wholeBeats, double end,
                                                            double eventBeat) noexcept
{
    auto& st = *engine->launcherSchedulerState;
    auto& s = track.launcherState;
    double length = end - take.startBeat;
    if (!(length >= 0.0625))
    {
        endTake(track, take, eventBeat);
        return;
    }
    if (wholeBeats)
        length = std::max(std::round(length), 1.0);
    take.loopBeats = length;
    take.endBeat = take.startBeat + length;
    take.endScheduled = false;
    if (take.audio)
    {
        std::int64_t endAt = 0;
        if (wholeBeats)
            endAt =
                std::llround(st.sampleRate * 60.0 / std::max(st.tempoBpm, 1.0) * length) + take.startSample;
        else
            endAt = static_cast<std::int64_t>(st.segmentOffset) + take.laneBlockOffset;
        if (endAt <= take.startSample || endAt > std::numeric_limits<std::int32_t>::max())
        {
            endTake(track, take, eventBeat);
            return;
        }
        take.endSample = static_cast<std::int32_t>(endAt);
        take.tailEndSample = static_cast<std::int32_t>(
            std::min<std::int64_t>(take.lane.getCapacity(), endAt + take.latencySamples + 64));
    }
    else
    {
        take.closeHeldNotes(length);
        take.pullBackTrailingEvents(length);
        take.beginSettle();
    }
    take.setState(LauncherTake::finishing);
    if (launchAfter && take.buildPlaybackEntry(st.sampleRate))
    {
        // The track plays the take at once, before its clip is committed.
        s.playingClipId = take.clipId;
        s.clipStartBeat = take.startBeat;
        s.clipLengthBeats = length;
        s.clipLoops = 1;
        s.resumeClipId = 0;
        s.takePlaybackEntry = &take.playbackEntry;
        take.playbackHold = true;
        return;
    }
    writeClipEvent(1, take.clipId, eventBeat, 0.0);
}

//==============================================================================
void HostAudioProcessor::LauncherHostAdapter::abortTrackTake(std::int32_t track, double timelineBeat)
{
    auto* t = trackAt(track);
    auto* take = t != nullptr ? engine->launcherTakeOfTrack(*t) : nullptr;
    if (take != nullptr)
        endTake(*t, *take, timelineBeat);
}

void HostAudioProcessor::LauncherHostAdapter::stopTrackTakeAtTransportStop(std::int32_t track)
{
    auto* t = trackAt(track);
    auto* take = t != nullptr ? engine->launcherTakeOfTrack(*t) : nullptr;
    if (take == nullptr)
        return;
    const auto& st = *engine->launcherSchedulerState;
    const auto state = take->getState();
    if (take->overdub)
    {
        if (state == LauncherTake::waiting)
            endTake(*t, *take, st.lastTimelineBeat);
        else if (state == LauncherTake::recording)
            take->finishOverdub(st.launcherBeat - take->startBeat);
        return;
    }
    if (state == LauncherTake::recording)
    {
        stopRecording(*t, *take, false, true, st.launcherBeat, st.lastTimelineBeat);
        // The new clip plays when the transport starts again.
        if (take->launchWhenDone && t->launcherState.takeSlot >= 0)
        {
            t->launcherState.resumeClipId = take->clipId;
            t->launcherState.resumeClipLoops = 1;
        }
    }
    else if (state == LauncherTake::waiting)
    {
        endTake(*t, *take, st.lastTimelineBeat);
    }
    else if ((state == LauncherTake::finishing || state == LauncherTake::done) && take->playbackHold)
    {
        releaseHold(*t, *take);
    }
}

void HostAudioProcessor::LauncherHostAdapter::handleRecordCommand(const Corvane::LauncherCommand& command,
                                                                  bool playing, bool justStarted,
                                                                  double timelineBeat,
                                                                  const Corvane::MeterMap* meterMap)
{
    auto& st = *engine->launcherSchedulerState;
    if (command.kind == 6)
    {
        auto* take = engine->launcherTakeAt(command.recordSlot);
        if (take == nullptr || take->getState() == LauncherTake::idle || take->clipId != command.clipId)
            return;
        auto* owner = trackAt(trackIndexForId(take->trackId));
        if (owner != nullptr && owner->launcherState.takeSlot == command.recordSlot)
        {
            endTake(*owner, *take, timelineBeat);
            return;
        }
        st.pushTakeEvent(takeEvent(4, take->clipId, command.recordSlot));
        take->playbackHold = false;
        take->setState(LauncherTake::idle);
        return;
    }
    if (command.kind != 4 && command.kind != 5 && command.kind != 8 && command.kind != 9)
        return;
    const auto refuse = [&] { st.pushTakeEvent(takeEvent(4, command.clipId, command.recordSlot)); };
    auto* t = trackAt(trackIndexForId(command.trackId));
    if (t == nullptr)
    {
        if (command.kind == 4 || command.kind == 8)
            refuse();
        return;
    }
    auto& s = t->launcherState;

    if (command.kind == 4 || command.kind == 8)
    {
        auto* take = engine->launcherTakeAt(command.recordSlot);
        if (take == nullptr || take->getState() != LauncherTake::idle)
            return;
        if (auto* previous = engine->launcherTakeOfTrack(*t);
            previous != nullptr && previous->getState() == LauncherTake::done)
            releaseHold(*t, *previous);

        if (command.kind == 4)
        {
            if (t->frozen || s.takeSlot >= 0)
            {
                refuse();
                return;
            }
            s.queued = 0;
            s.awaitsTransportStart = 0;
            const bool immediate = !playing || (justStarted && command.withTransportStart != 0);
            double start = st.launcherBeat;
            if (immediate)
                s.resumeClipId = 0;
            else if (command.quantize != 0 && meterMap != nullptr)
                start = std::max(Corvane::nextLaunchBeat(command.quantize, *meterMap, st.launcherBeat, 1e-6),
                                 st.launcherBeat);
            take->beginWaiting(command.clipId, command.trackId, command.recordScene, immediate, start);
            s.takeSlot = command.recordSlot;
            return;
        }

        const auto* entry = findLauncherEntry(*t, command.clipId);
        const double cycle = entry != nullptr ? entryCycleBeats(*entry) : 0.0;
        if (t->frozen || s.takeSlot >= 0 || s.takePlaybackEntry != nullptr || entry == nullptr ||
            entry->contentType != 0 || !(cycle > 0.0))
        {
            refuse();
            return;
        }
        const bool overdubTake = take->overdub && !take->audio;
        if (playing && overdubTake && s.launcherMode != 0 && s.playingClipId == command.clipId)
        {
            take->beginOverdub(command.clipId, command.trackId, command.recordScene, s.clipStartBeat, cycle);
            s.takeSlot = command.recordSlot;
            s.overdubEvents = &take->events;
            s.overdubClipId = command.clipId;
        }
        else if (overdubTake && s.queued != 0 && s.pending.kind == 0 && s.pending.clipId == command.clipId)
        {
            if (s.awaitsTransportStart != 0)
                take->beginOverdubWaiting(command.clipId, command.trackId, command.recordScene, true, 0.0,
                                          cycle);
            else
                take->beginOverdubWaiting(command.clipId, command.trackId, command.recordScene, false,
                                          s.pendingBeat, cycle);
            s.takeSlot = command.recordSlot;
        }
        else
        {
            refuse();
        }
        return;
    }

    auto* take = engine->launcherTakeOfTrack(*t);
    if (take == nullptr || take->clipId != command.clipId)
        return;
    const auto state = take->getState();
    if (command.kind == 9)
    {
        if (take->overdub && state == LauncherTake::done && take->playbackHold)
            releaseHold(*t, *take);
        return;
    }
    // Kind 5: stop recording.
    if (take->overdub)
    {
        if (state == LauncherTake::waiting)
            endTake(*t, *take, timelineBeat);
        else if (state == LauncherTake::recording)
            take->finishOverdub(st.launcherBeat - take->startBeat);
        return;
    }
    if (state == LauncherTake::waiting)
    {
        endTake(*t, *take, timelineBeat);
        return;
    }
    if (state != LauncherTake::recording)
        return;
    double end = st.launcherBeat;
    if (command.quantize != 0 && meterMap != nullptr)
    {
        const double from = std::max(take->startBeat + 0.0625, st.launcherBeat);
        end = std::max(Corvane::nextLaunchBeat(command.quantize, *meterMap, from, 1e-6), from);
    }
    // An end already scheduled at or before this one stays.
    if (!(take->endScheduled && take->endBeat <= end))
    {
        take->endScheduled = true;
        take->endBeat = end;
    }
}

void HostAudioProcessor::LauncherHostAdapter::cancelWaitingTake(std::int32_t track, double timelineBeat)
{
    auto* t = trackAt(track);
    auto* take = t != nullptr ? engine->launcherTakeOfTrack(*t) : nullptr;
    if (take != nullptr && take->getState() == LauncherTake::waiting)
        endTake(*t, *take, timelineBeat);
}

void HostAudioProcessor::LauncherHostAdapter::finishTrackTake(std::int32_t track, bool wholeBeats,
                                                              std::int64_t keepClipId, double launcherBeat,
                                                              double timelineBeat)
{
    auto* t = trackAt(track);
    auto* take = t != nullptr ? engine->launcherTakeOfTrack(*t) : nullptr;
    if (take == nullptr)
        return;
    const auto state = take->getState();
    if (take->overdub)
    {
        if (state == LauncherTake::recording)
            take->finishOverdub(launcherBeat - take->startBeat);
        else if (state == LauncherTake::waiting && take->clipId != keepClipId)
            endTake(*t, *take, timelineBeat);
        return;
    }
    if (state == LauncherTake::recording)
        stopRecording(*t, *take, false, wholeBeats, launcherBeat, timelineBeat);
    else if (state == LauncherTake::waiting)
        endTake(*t, *take, timelineBeat);
    else if ((state == LauncherTake::finishing || state == LauncherTake::done) && take->playbackHold)
        releaseHold(*t, *take);
}

void HostAudioProcessor::LauncherHostAdapter::beginOverdubTake(std::int32_t track, std::int64_t clipId)
{
    auto* t = trackAt(track);
    auto* take = t != nullptr ? engine->launcherTakeOfTrack(*t) : nullptr;
    if (take == nullptr || !take->overdub || take->getState() != LauncherTake::waiting ||
        take->clipId != clipId)
        return;
    take->startOverdub(t->launcherState.clipStartBeat);
    t->launcherState.overdubEvents = &take->events;
    t->launcherState.overdubClipId = clipId;
}

void HostAudioProcessor::LauncherHostAdapter::advanceTakes(double, std::int32_t numSamples)
{
    auto& st = *engine->launcherSchedulerState;
    const int n = std::max(numSamples, 1);
    for (int index = 0; index < HostAudioProcessor::trackSlotCount; ++index)
    {
        auto* t = trackAt(index);
        if (t == nullptr || t->launcherState.takeSlot < 0)
            continue;
        auto& s = t->launcherState;
        auto* take = engine->launcherTakeOfTrack(*t);
        if (take == nullptr)
        {
            s.takeSlot = -1;
            s.takePlaybackEntry = nullptr;
            continue;
        }
        auto state = take->getState();
        if (state == LauncherTake::waiting && take->overdub)
        {
            const bool queuedForIt = s.queued != 0 && s.pending.kind == 0 && s.pending.clipId == take->clipId;
            if (!queuedForIt && s.playingClipId != take->clipId)
            {
                endTake(*t, *take, st.lastTimelineBeat);
                continue;
            }
        }
        if (state == LauncherTake::recording)
        {
            const bool exhausted = take->audio ? (take->lane.isTruncated() ||
                                                  static_cast<std::int64_t>(take->lane.getRecordedSamples()) +
                                                          2 * n + 64 + take->latencySamples >=
                                                      take->lane.getCapacity())
                                               : take->eventsOverflowed;
            if (exhausted)
            {
                if (take->overdub)
                    take->finishOverdub(st.launcherBeat - take->startBeat);
                else
                    stopRecording(*t, *take, take->launchWhenDone, false, st.launcherBeat,
                                  st.lastTimelineBeat);
                if (s.takeSlot < 0)
                    continue;
                state = take->getState();
            }
        }
        if (state == LauncherTake::recording)
        {
            const double elapsed = std::max(st.launcherBeat - take->startBeat, 0.0);
            float progress = 0.0f;
            if (take->endScheduled && take->endBeat > take->startBeat)
            {
                progress = static_cast<float>(std::min(1.0, elapsed / (take->endBeat - take->startBeat)));
                progress = std::max(progress, 0.0f);
            }
            else
            {
                double bar = 4.0;
                if (st.meterMap != nullptr)
                {
                    const int b = st.meterMap->beatToBarPosition(std::max(take->startBeat, 0.0)).bar;
                    bar = std::max(st.meterMap->barLengthInBeats(b), 0.25);
                }
                progress = static_cast<float>(std::fmod(elapsed, bar) / bar);
            }
            take->progress.store(progress, std::memory_order_relaxed);
        }
        else if (state == LauncherTake::finishing)
        {
            bool finished = false;
            if (take->audio)
            {
                const auto recorded = take->lane.getRecordedSamples();
                finished = recorded >= take->tailEndSample ||
                           static_cast<std::int64_t>(recorded) + n > take->lane.getCapacity() ||
                           take->lane.isTruncated();
            }
            else
            {
                bool stepDone = false;
                if (take->settleBlocks > 0)
                {
                    stepDone = take->settleBlocks == 1;
                    --take->settleBlocks;
                }
                else
                {
                    stepDone = true;
                }
                take->settleSamples -= n;
                finished = stepDone && take->settleSamples <= 0;
            }
            if (finished)
            {
                if (take->overdub)
                    take->noteCountAtEnd = entryNoteCount(findLauncherEntry(*t, take->clipId));
                take->setState(LauncherTake::done);
                auto event = takeEvent(2, take->clipId, s.takeSlot);
                event.loopBeats = take->loopBeats;
                event.startBeat = take->startBeat;
                if (take->audio)
                {
                    event.startSample = take->startSample + take->latencySamples;
                    event.lengthSamples = take->endSample - take->startSample;
                }
                st.pushTakeEvent(event);
                releaseTake(*t, *take);
                continue;
            }
        }
        else if (state == LauncherTake::done && take->playbackHold)
        {
            const auto* entry = findLauncherEntry(*t, take->clipId);
            bool keep = false;
            if (take->overdub)
                keep = entryNoteCount(entry) == take->noteCountAtEnd && s.playingClipId == take->clipId;
            else
                keep = entry == nullptr || (entry->contentType == 1 && !entry->audioReady);
            if (!keep)
                releaseHold(*t, *take);
        }
    }
    bool midiActive = false;
    for (int slot = 0; slot < launcherTakeCount; ++slot)
        midiActive = midiActive || engine->launcherTakes[static_cast<std::size_t>(slot)].isMidiActive();
    st.midiTakeActive = midiActive;
}

bool HostAudioProcessor::LauncherHostAdapter::nextTakeBoundary(std::int32_t track, double* beatOut)
{
    auto* t = trackAt(track);
    auto* take = t != nullptr ? engine->launcherTakeOfTrack(*t) : nullptr;
    if (take == nullptr || beatOut == nullptr)
        return false;
    const auto state = take->getState();
    if (state == LauncherTake::waiting && !take->startsWithTransport)
    {
        *beatOut = take->startBeat;
        return true;
    }
    if (state == LauncherTake::recording && take->endScheduled)
    {
        *beatOut = take->endBeat;
        return true;
    }
    return false;
}

void HostAudioProcessor::LauncherHostAdapter::advanceTrackTake(std::int32_t track, bool transportStarted,
                                                               bool jumped, double launcherBeat,
                                                               double timelineBeat, double toleranceBeats)
{
    auto* t = trackAt(track);
    auto* take = t != nullptr ? engine->launcherTakeOfTrack(*t) : nullptr;
    if (take == nullptr)
        return;
    auto& s = t->launcherState;
    const auto& st = *engine->launcherSchedulerState;
    auto state = take->getState();
    if (take->overdub)
    {
        if (state == LauncherTake::recording &&
            (s.playingClipId != take->clipId ||
             std::abs(s.clipLengthBeats - take->loopBeats) > toleranceBeats))
            take->finishOverdub(launcherBeat - take->startBeat);
        return;
    }
    if (state == LauncherTake::recording && jumped && !transportStarted)
    {
        writeClipEvent(1, take->clipId, st.lastTimelineBeat, 0.0);
        writeClipEvent(0, take->clipId, timelineBeat, std::max(launcherBeat - take->startBeat, 0.0));
    }
    if (state == LauncherTake::waiting)
    {
        const bool due =
            take->startsWithTransport ? transportStarted : launcherBeat + toleranceBeats >= take->startBeat;
        if (due)
            startRecording(*t, *take, launcherBeat, timelineBeat);
        if (s.takeSlot < 0)
            return;
        state = take->getState();
    }
    if (state == LauncherTake::recording && take->endScheduled &&
        launcherBeat + toleranceBeats >= take->endBeat)
        stopRecording(*t, *take, take->launchWhenDone, false, launcherBeat, timelineBeat);
}
