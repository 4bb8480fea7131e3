#include "Corvane/Engine/LauncherClipPlayer.h"
#include "Corvane/Engine/LauncherTrackStages.h"
#include "Corvane/Engine/LauncherDeclick.h"
#include "Corvane/Engine/LauncherHostAdapter.h"
#include "Corvane/Music/TempoMap.h"

#include <cmath>

//==============================================================================
void HostAudioProcessor::LauncherDeleter::operator()(LauncherHostAdapter* adapter) const noexcept
{
    delete adapter;
}

HostAudioProcessor::LauncherHostAdapter* HostAudioProcessor::makeLauncherHostAdapter()
{
    return new LauncherHostAdapter(this);
}

std::unique_ptr<Corvane::LauncherScheduler> HostAudioProcessor::makeLauncherScheduler()
{
    return std::make_unique<Corvane::LauncherScheduler>(*launcherSchedulerState, *launcherHostAdapter);
}

bool HostAudioProcessor::readClipLauncherStatus(std::vector<Corvane::ClipLauncherTrackStatus>& out) const
{
    return launcherStatus.read(out);
}

//==============================================================================
Track* HostAudioProcessor::LauncherHostAdapter::trackAt(std::int32_t track) const noexcept
{
    if (track < 0 || track >= HostAudioProcessor::trackSlotCount)
        return nullptr;
    return engine->trackSlots[static_cast<size_t>(track)].get();
}

Corvane::LauncherTrackState* HostAudioProcessor::LauncherHostAdapter::trackLauncherState(std::int32_t track)
{
    auto* t = trackAt(track);
    return t != nullptr ? &t->launcherState : nullptr;
}

bool HostAudioProcessor::LauncherHostAdapter::takeTrackResetRequest(std::int32_t track)
{
    auto* t = trackAt(track);
    if (t == nullptr || t->launcherResetRequested.load() != 1)
        return false;
    std::uint8_t expected = 1;
    return t->launcherResetRequested.compare_exchange_strong(expected, 0);
}

std::int32_t HostAudioProcessor::LauncherHostAdapter::trackIndexForId(std::int64_t trackId)
{
    if (trackId == 0)
        return -1;
    for (int t = 0; t < HostAudioProcessor::trackSlotCount; ++t)
        if (const auto* track = trackAt(t); track != nullptr && track->trackId == trackId)
            return t;
    return -1;
}

bool HostAudioProcessor::LauncherHostAdapter::isClipOutsideFreeze(std::int32_t track, std::int64_t clipId)
{
    const auto* t = trackAt(track);
    if (t == nullptr || !t->frozen)
        return false;
    const auto* slots = t->frozenSlots.current();
    if (slots == nullptr)
        return true;
    for (const auto& slot : *slots)
        if (slot.clipId == clipId)
            return false;
    return true;
}

double HostAudioProcessor::LauncherHostAdapter::entryCycleBeats(const ClipSnapshot::Entry& entry) noexcept
{
    const double loop = entry.loopLengthBeats;
    const double length = entry.lengthBeats;
    if (loop >= 0.0625 && loop + 1e-9 < length)
        return loop;
    return length;
}

const ClipSnapshot::Entry*
HostAudioProcessor::LauncherHostAdapter::findLauncherEntry(const Track& track, std::int64_t clipId) noexcept
{
    const auto* snapshot = track.effectiveClipSnapshot();
    if (snapshot == nullptr || clipId == 0)
        return nullptr;
    for (const auto& entry : snapshot->launcherClips)
        if (entry.clipId == clipId)
            return &entry;
    return nullptr;
}

double HostAudioProcessor::LauncherHostAdapter::clipCycleBeats(std::int32_t track, std::int64_t clipId)
{
    const auto* t = trackAt(track);
    const auto* entry = t != nullptr ? findLauncherEntry(*t, clipId) : nullptr;
    return entry != nullptr ? entryCycleBeats(*entry) : 0.0;
}

double HostAudioProcessor::LauncherHostAdapter::playingClipCycleBeats(std::int32_t track)
{
    const auto* t = trackAt(track);
    if (t == nullptr)
        return -1.0;
    const auto& s = t->launcherState;
    if (s.takePlaybackEntry != nullptr && s.takePlaybackEntry->clipId == s.playingClipId)
        return entryCycleBeats(*s.takePlaybackEntry);
    const auto* entry = findLauncherEntry(*t, s.playingClipId);
    return entry != nullptr ? entryCycleBeats(*entry) : -1.0;
}

//==============================================================================
void HostAudioProcessor::beginLauncherBlock(bool rolling, bool contentPreview, double startBeats, double bpm,
                                            double rate, int numSamples, const Corvane::TempoMap& tempo,
                                            const Corvane::MeterMap& meter,
                                            Corvane::TransportBlockInput& input) noexcept
{
    Corvane::LauncherBlockInput block;
    block.playing = rolling && !contentPreview;
    block.timelineBeat = startBeats;
    block.bpm = bpm;
    block.sampleRate = rate;
    block.numSamples = numSamples;
    block.tempoMap = &tempo;
    block.meterMap = &meter;
    launcherBlockPlaying = block.playing;
    launcherScheduler->processBlock(block, input.launcherSplitOffsets, input.launcherSplitCount);
    // The clock the user interface reads follows the launcher while it plays.
    if (block.playing)
        launcherClockBeats = launcherSchedulerState->launcherBeat;
}

void HostAudioProcessor::beginLauncherSegment(Corvane::BlockRenderContext& context, bool firstSegment,
                                              bool jumped) noexcept
{
    auto& st = *launcherSchedulerState;
    if (launcherBlockPlaying)
    {
        st.segmentOffset = context.segmentOffset;
        launcherScheduler->processSegment(st.launcherBeat, context.startBeats, context.tempo,
                                          context.sampleRate, firstSegment && st.justStarted, jumped);
        launcherClockBeats = st.launcherBeat;
    }
    context.launcher = launcherClockBeats;
}

void HostAudioProcessor::endLauncherSegment(const Corvane::BlockRenderContext& context) noexcept
{
    if (!launcherBlockPlaying)
        return;
    double endBeats = context.startBeats + (context.endSeconds - context.startSeconds) * context.tempo / 60.0;
    if (context.tempoMap != nullptr)
        endBeats = context.tempoMap->secondsToBeats(context.endSeconds);
    launcherScheduler->advanceClock(context.startBeats, endBeats);
    launcherClockBeats = launcherSchedulerState->launcherBeat;
}

void HostAudioProcessor::endLauncherBlock() noexcept
{
    launcherSchedulerState->segmentOffset = 0;
    std::array<const Corvane::LauncherTrackState*, trackSlotCount> states{};
    for (int t = 0; t < trackSlotCount; ++t)
        if (const auto* track = trackSlots[static_cast<size_t>(t)].get())
            states[static_cast<size_t>(t)] = &track->launcherState;
    launcherStatus.publish(states.data(), trackSlotCount, launcherSchedulerState->launcherBeat);
}

//==============================================================================
namespace Corvane
{
double launcherSegmentBeats(const BlockRenderContext& context) noexcept
{
    double endBeats = context.startBeats + (context.endSeconds - context.startSeconds) * context.tempo / 60.0;
    if (context.tempoMap != nullptr && context.contentPreview == 0)
        endBeats = context.tempoMap->secondsToBeats(context.endSeconds);
    return std::max(endBeats - context.startBeats, 0.0);
}

void renderLauncherTrackMidi(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    const auto& context = *job.context;
    auto& state = job.track->launcherState;
    auto& midi = job.scratch->trackMidi;
    const bool offline = context.offline != 0;
    const bool inCharge = state.launcherMode != 0 && !offline;
    arbitrateLauncherPlayback(state, inCharge, offline, midi);
    if (!inCharge || context.rolling == 0 || context.contentPreview != 0)
        return;
    const ClipSnapshot::Entry* entry = nullptr;
    if (state.takePlaybackEntry != nullptr && state.takePlaybackEntry->clipId == state.playingClipId)
        entry = state.takePlaybackEntry;
    else if (state.playingClipId != 0)
        entry = HostAudioProcessor::LauncherHostAdapter::findLauncherEntry(*job.track, state.playingClipId);
    LauncherSegmentInput input;
    input.launcherBeat = context.launcher;
    input.segmentBeats = launcherSegmentBeats(context);
    input.numSamples = context.numSamples;
    input.forcedChannel = engine.forcedMidiChannelEnabled.load(std::memory_order_relaxed) != 0
                              ? engine.forcedMidiChannel.load(std::memory_order_relaxed)
                              : 0;
    if (entry != nullptr && entry->contentType == 0)
        renderLauncherClipMidi(state, entry->notes.get(), entry->notesHash, input, midi,
                               HostAudioProcessor::LauncherHostAdapter::entryCycleBeats(*entry));
    else
        renderLauncherClipMidi(state, nullptr, 0, input, midi, 0.0);
}

void applyTrackLauncherDeclick(const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    const auto& context = *job.context;
    auto& state = job.track->launcherState;
    auto& declick = state.declick;
    auto& buffer = job.scratch->main;
    const bool playing = context.rolling != 0 && context.offline == 0 && context.contentPreview == 0;
    const bool involved =
        state.launcherMode != 0 || declick.lastLauncherMode != 0 || declick.rampRemaining > 0;
    if (playing && !involved)
    {
        // Only remember where the arrangement left off, for a later switch.
        const int n = buffer.getNumSamples();
        for (int c = 0; c < LauncherDeclickState::channels; ++c)
            declick.lastOutput[c] = c < buffer.getNumChannels() && n > 0 && !buffer.hasBeenCleared()
                                        ? buffer.getSample(c, n - 1)
                                        : 0.0f;
        declick.lastPlayingClipId = state.playingClipId;
        declick.lastClipStartBeat = state.clipStartBeat;
        return;
    }
    applyLauncherDeclick(declick, buffer, playing, state.launcherMode, state.playingClipId,
                         state.clipStartBeat, context.sampleRate);
}
} // namespace Corvane
