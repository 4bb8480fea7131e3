#include "Corvane/Engine/LauncherScheduler.h"

#include "Corvane/Engine/LaunchQuantisation.h"
#include "Corvane/Music/MeterMap.h"
#include "Corvane/Music/TempoMap.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
// x mod d in [0, d); a result at or above d (rounding) counts as 0.
double wrapPhase(double x, double d) noexcept
{
    if (!(d > 0.0))
        return 0.0;
    double r = x - std::floor(x / d) * d;
    if (!(r < d) || r < 0.0)
        r = 0.0;
    return r;
}

bool hasWork(const LauncherTrackState& s) noexcept
{
    return s.playingClipId != 0 || s.resumeClipId != 0 || s.takeSlot >= 0 || s.queued != 0;
}

void enterLauncherMode(LauncherTrackState& s) noexcept
{
    if (s.launcherMode == 0)
    {
        s.launcherMode = 1;
        s.launcherModeEntered = 1;
    }
}
} // namespace

double launcherTimingTolerance(double bpm, double sampleRate) noexcept
{
    if (sampleRate > 0.0)
        return std::max(bpm, 1.0) * 1.5 / (sampleRate * 60.0);
    return 1e-6;
}

//==============================================================================
bool LauncherSchedulerState::postCommand(LauncherCommand command)
{
    const juce::ScopedLock scoped(postLock);
    command.generation = commandGeneration.load();
    const auto scope = commandRing.write(1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;
    commands[static_cast<size_t>(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = command;
    return true;
}

bool LauncherSchedulerState::readTakeEvent(LauncherEvent& event) noexcept
{
    const auto scope = takeEvents.read(1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;
    event = takeEventSlots[static_cast<size_t>(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    return true;
}

bool LauncherSchedulerState::readCaptureEvent(LauncherEvent& event) noexcept
{
    const auto scope = captureEvents.read(1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;
    event =
        captureEventSlots[static_cast<size_t>(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    return true;
}

void LauncherSchedulerState::pushCaptureEvent(const LauncherEvent& event) noexcept
{
    if (!captureEnabled.load(std::memory_order_relaxed))
        return;
    const auto scope = captureEvents.write(1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
    {
        droppedCaptureEvents.fetch_add(1);
        return;
    }
    captureEventSlots[static_cast<size_t>(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] =
        event;
}

void LauncherSchedulerState::pushTakeEvent(const LauncherEvent& event) noexcept
{
    const auto scope = takeEvents.write(1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return;
    takeEventSlots[static_cast<size_t>(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = event;
}

//==============================================================================
void LauncherScheduler::writeStart(std::int64_t clipId, double beat, double offset,
                                   std::uint8_t loops) noexcept
{
    LauncherEvent event;
    event.kind = 0;
    event.clipId = clipId;
    event.timelineBeat = beat;
    event.clipOffsetBeats = offset;
    event.slot = -1;
    event.loops = loops;
    state->pushCaptureEvent(event);
}

void LauncherScheduler::writeStop(std::int64_t clipId, double beat) noexcept
{
    LauncherEvent event;
    event.kind = 1;
    event.clipId = clipId;
    event.timelineBeat = beat;
    event.slot = -1;
    event.loops = 1;
    state->pushCaptureEvent(event);
}

bool LauncherScheduler::popCommand(LauncherCommand& command) noexcept
{
    for (;;)
    {
        const auto scope = state->commandRing.read(1);
        if (scope.blockSize1 + scope.blockSize2 < 1)
            return false;
        command =
            state
                ->commands[static_cast<size_t>(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        if (command.generation == state->commandGeneration.load())
            return true;
        if (command.kind == 4 || command.kind == 8)
        {
            LauncherEvent refused;
            refused.kind = 4;
            refused.clipId = command.clipId;
            refused.slot = command.recordSlot;
            state->pushTakeEvent(refused);
        }
    }
}

void LauncherScheduler::recomputeFlags() noexcept
{
    bool active = false;
    bool sounding = false;
    const int count = host->trackCount();
    for (int t = 0; t < count; ++t)
    {
        const auto* s = host->trackLauncherState(t);
        if (s == nullptr)
            continue;
        const bool plays = s->playingClipId != 0 || s->resumeClipId != 0 || s->takeSlot >= 0;
        sounding = sounding || plays;
        active = active || plays || s->queued != 0;
    }
    state->active = active;
    state->sounding = sounding;
}

void LauncherScheduler::processBlock(const LauncherBlockInput& input, std::int32_t (&splitOffsets)[4],
                                     std::int32_t& splitCount) noexcept
{
    auto& st = *state;
    splitCount = 0;
    const bool justStopped = st.wasPlaying && !input.playing;
    const bool justStarted = !st.wasPlaying && input.playing;
    st.wasPlaying = input.playing;
    st.justStarted = justStarted;
    st.segmentOffset = 0;
    st.tempoBpm = input.bpm;
    st.sampleRate = input.sampleRate;
    st.meterMap = input.meterMap;
    st.midiTakeActive = false;

    const int count = host->trackCount();
    // Reset requests of the message thread.
    for (int t = 0; t < count; ++t)
    {
        auto* s = host->trackLauncherState(t);
        if (s != nullptr && host->takeTrackResetRequest(t))
        {
            host->abortTrackTake(t, st.lastTimelineBeat);
            resetLauncherTrackState(*s);
        }
    }

    // Transport stop: playing clips become resume clips.
    if (justStopped)
    {
        for (int t = 0; t < count; ++t)
        {
            auto* s = host->trackLauncherState(t);
            if (s == nullptr)
                continue;
            if (s->playingClipId != 0)
            {
                writeStop(s->playingClipId, st.lastTimelineBeat);
                s->resumeClipId = s->playingClipId;
                s->resumeClipLoops = s->clipLoops;
                s->playingClipId = 0;
            }
            if (s->takeSlot >= 0)
                host->stopTrackTakeAtTransportStop(t);
            s->notesResetRequested = 1;
            s->repositionRequested = 0;
            if (s->queued != 0 && s->awaitsTransportStart == 0)
            {
                if (s->pending.kind == 0)
                    s->awaitsTransportStart = 1;
                else
                    s->queued = 0;
                s->resumeClipId = 0;
            }
        }
    }

    // Positioning.
    if (justStarted || (input.playing && !st.active))
    {
        st.launcherBeat = input.timelineBeat;
        st.lastTimelineBeat = input.timelineBeat;
    }
    else if (input.playing && st.active && !st.sounding &&
             std::abs(st.launcherBeat - input.timelineBeat) > 1e-6)
    {
        st.launcherBeat = input.timelineBeat;
        st.lastTimelineBeat = input.timelineBeat;
        for (int t = 0; t < count; ++t)
        {
            auto* s = host->trackLauncherState(t);
            if (s == nullptr || s->queued == 0 || s->awaitsTransportStart != 0)
                continue;
            s->pendingBeat = st.launcherBeat;
            if (s->pending.quantize != 0 && input.meterMap != nullptr)
                s->pendingBeat +=
                    std::max(nextLaunchBeat(s->pending.quantize, *input.meterMap, st.launcherBeat, 1e-6) -
                                 st.launcherBeat,
                             0.0);
        }
    }
    st.blockStartLauncherBeat = st.launcherBeat;

    // Commands.
    bool anyCommand = false;
    LauncherCommand command;
    while (popCommand(command))
    {
        anyCommand = true;
        switch (command.kind)
        {
        case 3:
            for (int t = 0; t < count; ++t)
                releaseTrack(t, input.timelineBeat);
            break;
        case 7:
        {
            auto stop = command;
            stop.kind = 1;
            stop.onlyIfActive = 1;
            for (int t = 0; t < count; ++t)
                applyCommand(t, input, justStarted, stop);
            break;
        }
        case 4:
        case 5:
        case 6:
        case 8:
        case 9:
            host->handleRecordCommand(command, input.playing, justStarted, input.timelineBeat,
                                      input.meterMap);
            break;
        case 0:
        case 1:
        case 2:
        {
            const int track = host->trackIndexForId(command.trackId);
            if (track >= 0)
                applyCommand(track, input, justStarted, command);
            break;
        }
        default:
            break;
        }
    }

    if (!(justStarted || justStopped || anyCommand || st.active))
    {
        st.active = false;
        st.sounding = false;
        return;
    }
    host->advanceTakes(input.sampleRate, input.numSamples);
    if (input.playing && input.tempoMap != nullptr && input.sampleRate > 0.0)
    {
        const double tol = launcherTimingTolerance(input.bpm, input.sampleRate);
        const double base = input.tempoMap->beatsToSeconds(input.timelineBeat);
        auto addOffset = [&](double beat)
        {
            if (!(beat > st.launcherBeat + tol))
                return;
            const auto offset = static_cast<std::int64_t>(std::llround(
                (input.tempoMap->beatsToSeconds(input.timelineBeat + (beat - st.launcherBeat)) - base) *
                input.sampleRate));
            if (offset <= 0 || offset >= input.numSamples)
                return;
            const auto value = static_cast<std::int32_t>(offset);
            int at = 0;
            while (at < splitCount && splitOffsets[at] < value)
                ++at;
            if (at < splitCount && splitOffsets[at] == value)
                return;
            if (splitCount >= 4)
                return;
            for (int i = splitCount; i > at; --i)
                splitOffsets[i] = splitOffsets[i - 1];
            splitOffsets[at] = value;
            ++splitCount;
        };
        for (int t = 0; t < count; ++t)
        {
            const auto* s = host->trackLauncherState(t);
            if (s == nullptr)
                continue;
            if (s->queued != 0 && s->awaitsTransportStart == 0)
                addOffset(s->pendingBeat);
            double boundary = 0.0;
            if (s->takeSlot >= 0 && host->nextTakeBoundary(t, &boundary))
                addOffset(boundary);
        }
    }
    recomputeFlags();
}

void LauncherScheduler::applyCommand(std::int32_t track, const LauncherBlockInput& input, bool justStarted,
                                     const LauncherCommand& incoming) noexcept
{
    auto* s = host->trackLauncherState(track);
    if (s == nullptr)
        return;
    if (incoming.onlyIfActive != 0 && s->launcherMode == 0 && !hasWork(*s))
        return;
    if (incoming.kind == 2)
    {
        releaseTrack(track, input.timelineBeat);
        return;
    }
    auto command = incoming;
    if (command.kind == 0 || command.kind == 1)
    {
        if (s->takeSlot >= 0)
            host->cancelWaitingTake(track, input.timelineBeat);
        if (command.kind == 0)
        {
            if (host->isClipOutsideFreeze(track, command.clipId))
                return;
            if (command.toggle != 0)
            {
                if ((s->playingClipId != 0 && s->playingClipId == command.clipId) ||
                    (!input.playing && s->resumeClipId != 0 && s->resumeClipId == command.clipId))
                {
                    command.kind = 1;
                }
                else if (s->queued != 0 && s->pending.kind == 0 && s->pending.clipId == command.clipId)
                {
                    s->queued = 0;
                    s->awaitsTransportStart = 0;
                    return;
                }
            }
        }
    }

    const auto& st = *state;
    if (input.playing && !(justStarted && command.withTransportStart != 0))
    {
        s->queued = 1;
        s->pending = command;
        s->awaitsTransportStart = 0;
        double beat = st.launcherBeat;
        if (command.quantize != 0 && input.meterMap != nullptr)
            beat = std::max(nextLaunchBeat(command.quantize, *input.meterMap, st.launcherBeat, 1e-6), beat);
        s->pendingBeat = beat;
        return;
    }
    if (command.kind == 0)
    {
        s->queued = 1;
        s->pending = command;
        s->awaitsTransportStart = 1;
        s->resumeClipId = 0;
        return;
    }
    s->queued = 0;
    s->awaitsTransportStart = 0;
    s->resumeClipId = 0;
    enterLauncherMode(*s);
}

void LauncherScheduler::processSegment(double launcherBeat, double segmentBeat, double bpm, double sampleRate,
                                       bool transportStarted, bool jumped) noexcept
{
    auto& st = *state;
    if (!st.active)
        return;
    const double tol = launcherTimingTolerance(bpm, sampleRate);
    const int count = host->trackCount();
    for (int t = 0; t < count; ++t)
    {
        auto* s = host->trackLauncherState(t);
        if (s == nullptr)
            continue;
        if (jumped && !transportStarted && s->playingClipId != 0)
        {
            writeStop(s->playingClipId, st.lastTimelineBeat);
            double offset = 0.0;
            if (s->clipLengthBeats > 0.0)
            {
                offset = std::max(launcherBeat - s->clipStartBeat, 0.0);
                if (s->clipLoops != 0)
                    offset = wrapPhase(offset, s->clipLengthBeats);
            }
            writeStart(s->playingClipId, segmentBeat, offset, s->clipLoops);
        }
        if (s->takeSlot >= 0)
            host->advanceTrackTake(t, transportStarted, jumped, launcherBeat, segmentBeat, tol);
        if (transportStarted)
        {
            if (s->queued != 0 && s->awaitsTransportStart != 0)
            {
                const auto command = s->pending;
                s->queued = 0;
                s->awaitsTransportStart = 0;
                if (command.kind == 0)
                    startClip(t, launcherBeat, segmentBeat, command);
                else
                    stopClip(t, segmentBeat);
            }
            else if (s->resumeClipId != 0)
            {
                LauncherCommand resume;
                resume.kind = 0;
                resume.clipId = s->resumeClipId;
                resume.quantize = 4;
                resume.legato = 0;
                resume.loop = s->resumeClipLoops;
                s->resumeClipId = 0;
                startClip(t, launcherBeat, segmentBeat, resume);
            }
        }
        if (s->queued != 0 && s->awaitsTransportStart == 0 && launcherBeat + tol >= s->pendingBeat)
        {
            const auto command = s->pending;
            s->queued = 0;
            if (command.kind == 0)
                startClip(t, launcherBeat, segmentBeat, command);
            else if (command.kind == 1)
                stopClip(t, segmentBeat);
        }
        if (s->playingClipId != 0)
        {
            const double cycle = host->playingClipCycleBeats(t);
            if (cycle < 0.0)
            {
                stopClip(t, segmentBeat);
            }
            else
            {
                s->clipLengthBeats = cycle;
                if (s->clipLoops == 0 && launcherBeat - s->clipStartBeat >= s->clipLengthBeats - tol)
                    stopClip(t, segmentBeat);
            }
        }
    }
}

void LauncherScheduler::startClip(std::int32_t track, double launcherBeat, double segmentBeat,
                                  const LauncherCommand& command) noexcept
{
    auto* s = host->trackLauncherState(track);
    if (s == nullptr)
        return;
    const double len = host->clipCycleBeats(track, command.clipId);
    if (!(len > 0.0))
        return;
    if (s->takeSlot >= 0)
        host->finishTrackTake(track, false, command.clipId, launcherBeat, segmentBeat);
    double phase = 0.0;
    if (command.legato != 0 && s->playingClipId != 0)
    {
        double p = 0.0;
        if (s->clipLengthBeats > 0.0)
        {
            p = std::max(launcherBeat - s->clipStartBeat, 0.0);
            if (s->clipLoops != 0)
                p = wrapPhase(p, s->clipLengthBeats);
        }
        phase = wrapPhase(p, len);
    }
    if (s->playingClipId != 0)
    {
        writeStop(s->playingClipId, segmentBeat);
        s->notesResetRequested = 1;
    }
    enterLauncherMode(*s);
    s->playingClipId = command.clipId;
    s->clipStartBeat = launcherBeat - phase;
    s->clipLengthBeats = len;
    s->clipLoops = command.loop;
    s->resumeClipId = 0;
    double offset = std::max(launcherBeat - s->clipStartBeat, 0.0);
    if (command.loop != 0)
        offset = wrapPhase(offset, len);
    writeStart(command.clipId, segmentBeat, offset, command.loop);
    if (s->takeSlot >= 0)
        host->beginOverdubTake(track, command.clipId);
}

void LauncherScheduler::stopClip(std::int32_t track, double segmentBeat) noexcept
{
    auto* s = host->trackLauncherState(track);
    if (s == nullptr)
        return;
    if (s->takeSlot >= 0)
        host->finishTrackTake(track, false, 0, state->launcherBeat, segmentBeat);
    if (s->playingClipId != 0)
    {
        writeStop(s->playingClipId, segmentBeat);
        s->notesResetRequested = 1;
        s->playingClipId = 0;
    }
    s->resumeClipId = 0;
    enterLauncherMode(*s);
}

void LauncherScheduler::releaseTrack(std::int32_t track, double beat) noexcept
{
    auto* s = host->trackLauncherState(track);
    if (s == nullptr)
        return;
    if (s->takeSlot >= 0)
        host->finishTrackTake(track, true, 0, state->launcherBeat, beat);
    if (s->playingClipId != 0)
    {
        writeStop(s->playingClipId, beat);
        s->notesResetRequested = 1;
    }
    s->playingClipId = 0;
    s->queued = 0;
    s->awaitsTransportStart = 0;
    s->resumeClipId = 0;
    if (s->launcherMode != 0)
        s->launcherModeLeft = 1;
    s->launcherMode = 0;
    s->launcherModeEntered = 0;
}

void LauncherScheduler::advanceClock(double startBeat, double endBeat) noexcept
{
    state->launcherBeat += std::max(endBeat - startBeat, 0.0);
    state->lastTimelineBeat = endBeat;
}
} // namespace Corvane
