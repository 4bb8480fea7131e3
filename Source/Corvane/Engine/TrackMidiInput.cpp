#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/LauncherClipPlayer.h"
#include "Corvane/Engine/RenderUtilities.h"
#include "Corvane/Engine/TrackMidiStages.h"
#include "Corvane/Music/TempoMap.h"

#include <cmath>

namespace Corvane
{
namespace
{
bool launcherActive(const TrackRenderJob& job) noexcept
{
    return job.track->launcherState.launcherMode != 0 && job.context->offline == 0 &&
           job.context->contentPreview == 0;
}

// The focused track, and the tracks the browser MIDI preview plays on.
bool takesFocusedInput(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept
{
    return engine.currentTrackIndex.load(std::memory_order_relaxed) == job.trackIndex ||
           (job.trackIndex >= 0 && job.trackIndex < engineTrackCount &&
            engine.midiIo.previewTargets.test(job.trackIndex));
}

bool isPreviewMidiTarget(const BlockRenderContext& context, int slot) noexcept
{
    if (context.previewRequestMask.any())
        return slot >= 0 && slot < engineTrackCount && context.previewRequestMask.test(slot);
    return slot == context.previewTrack;
}

int forcedChannelOf(HostAudioProcessor& engine) noexcept
{
    if (engine.forcedMidiChannelEnabled.load(std::memory_order_relaxed) == 0)
        return 0;
    const int channel = engine.forcedMidiChannel.load(std::memory_order_relaxed);
    return channel >= 1 && channel <= 16 ? channel : 0;
}

double blockEndBeats(const BlockRenderContext& context) noexcept
{
    if (context.tempoMap != nullptr && context.tempoMap->rampAtBeat(context.startBeats))
        return context.tempoMap->secondsToBeats(context.endSeconds);
    return context.startBeats + (context.endSeconds - context.startSeconds) * context.tempo / 60.0;
}

bool filterAccepts(const MidiInputFilter* filter, const juce::String& source, int channel) noexcept
{
    if (filter == nullptr || filter->empty())
        return true;
    for (const auto& entry : *filter)
        if (entry.sourceName == source && (entry.channel == 0 || entry.channel == channel))
            return true;
    return false;
}
} // namespace

void processTrackMidiInput(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    auto& track = *job.track;
    auto& state = track.midiState;
    auto& scratch = *job.scratch;
    auto& midi = scratch.trackMidi;
    const auto& context = *job.context;
    const bool armed = track.recordArmed.load(std::memory_order_relaxed);
    const bool focused = takesFocusedInput(engine, job);

    if (!focused && !armed)
        state.liveNotes.clear();

    const bool stop = track.stopNotesRequested.exchange(0) != 0;
    const std::uint8_t kind = context.noteFlush == 0 ? 0 : (context.loopRestart != 0 ? 1 : 3);
    const auto decision = decideMidiFlush(kind, stop, scratch.resetFlag, launcherActive(job));
    if (decision.act)
    {
        const bool soft = decision.keepHeldNotes;
        const auto spared = sparedChannels(decision, state.liveNotes);
        if (!soft)
            state.liveNotes.clear();
        sendNoteOffsForTable(midi, state.clipNotes, 0, soft ? &state.liveNotes : nullptr);
        if (decision.releaseLauncherNotes)
        {
            sendNoteOffsForTable(midi, state.pendingNoteOffs, 0);
            state.pendingNoteOffs.clear();
            state.pendingNoteOffsArmed =
                context.rolling != 0 && (scratch.resetFlag || context.relocated != 0) && launcherActive(job)
                    ? 1
                    : 0;
        }
        if (decision.sendChannelReset)
            addChannelPanic(midi, 0, true, spared);
        scratch.noteStopHandled = 1;
        scratch.noteStopSoft = soft ? 1 : 0;
        scratch.noteStopSpared = spared;
    }

    // MIDI queued for the track or sent to it by tracks that rendered earlier.
    const auto slot = static_cast<size_t>(std::clamp(job.trackIndex, 0, engineTrackCount - 1));
    auto& io = engine.midiIo;
    io.taken[slot] = 1;
    auto& live = io.live[slot];
    if (!live.isEmpty() && track.renderIsolation.load(std::memory_order_acquire) == nullptr)
    {
        midi.addEvents(live, 0, -1, 0);
        // Taken once: a block cut into segments renders the track again, and
        // routed MIDI arriving in a later segment must not bring these back.
        const struct ClearAfter
        {
            juce::MidiBuffer& buffer;
            ~ClearAfter() { buffer.clear(); }
        } clearAfter{live};
        if (context.offline == 0 && armed && engine.recording.load(std::memory_order_relaxed))
        {
            const int n = context.numSamples;
            const double span = (blockEndBeats(context) - context.startBeats) / std::max(n, 1);
            for (const auto metadata : live)
            {
                if (!MidiCaptureRing::isCapturedKind(metadata.data, metadata.numBytes))
                    continue;
                const double beats =
                    context.startBeats + std::clamp(metadata.samplePosition, 0, std::max(n - 1, 0)) * span;
                state.captureRing.write(MidiCaptureRing::pack(metadata.data, metadata.numBytes), beats);
            }
        }
    }

    if (context.offline != 0)
        return;

    // Live MIDI belongs to the whole block: it plays in the first segment only,
    // like the device events below, never once per segment.
    const auto& focusedLive = io.focusedLive;
    if (io.firstSegment && !focusedLive.isEmpty())
    {
        if (focused || armed)
        {
            bool anyNoteOn = false;
            for (const auto metadata : focusedLive)
            {
                const auto message = metadata.getMessage();
                midi.addEvent(message, metadata.samplePosition);
                updateNoteState(message, state.liveNotes);
                anyNoteOn = anyNoteOn || message.isNoteOn(false);
            }
            if (anyNoteOn)
                engine.meterBank.noteTrackMidiActivity(job.trackIndex);
        }
        else
        {
            int noteOns = 0;
            for (const auto metadata : focusedLive)
                if (metadata.numBytes >= 3 && (metadata.data[0] & 0xF0) == 0x90 && metadata.data[2] > 0)
                    ++noteOns;
            if (noteOns > 0)
                state.unarmedNoteOnCount.fetch_add(noteOns, std::memory_order_relaxed);
        }
    }

    if (!io.firstSegment)
        return;
    const int kindOfTrack = track.type.load(std::memory_order_relaxed);
    const bool listens = armed && (kindOfTrack == 0 || kindOfTrack == 2);
    const auto* filter = state.inputFilter.current();
    bool acceptedNoteOn = false;
    for (const auto& entry : engine.deviceMidiConsumer)
    {
        const auto& message = entry.message;
        const bool accepted = listens && filterAccepts(filter, entry.sourceName, message.getChannel());
        if (accepted)
        {
            midi.addEvent(message, 0);
            updateNoteState(message, state.liveNotes);
            acceptedNoteOn = acceptedNoteOn || message.isNoteOn(false);
        }
        else if (message.isNoteOff(true))
        {
            updateNoteState(message, state.liveNotes);
        }
    }
    if (acceptedNoteOn)
        engine.meterBank.noteTrackMidiActivity(job.trackIndex);
}

void playClipNotes(HostAudioProcessor& engine, const TrackRenderJob& job, int forcedChannel) noexcept
{
    if (!job.isValid() || job.context->rolling == 0)
        return;
    const auto& context = *job.context;
    auto& track = *job.track;
    auto& state = track.midiState;
    auto& scratch = *job.scratch;
    auto& midi = scratch.trackMidi;

    // A notes preview from an editor plays its own sequence on its targets.
    if (context.contentPreview != 0)
    {
        if (context.previewKind != 1 || !isPreviewMidiTarget(context, job.trackIndex))
            return;
        const auto* payload = engine.loopState.midiPayload.current();
        if (payload == nullptr || payload->sequence.getNumEvents() == 0)
            return;
        const double from = context.rangeStartSeconds + context.startSeconds;
        if (context.relocated != 0 || scratch.resetFlag)
            chaseSequenceNoteOns(payload->sequence, midi, forcedChannel, from);
        emitSequenceEvents(payload->sequence, midi, forcedChannel, from,
                           context.rangeStartSeconds + context.endSeconds, from, context.sampleRate);
        return;
    }

    // The clip launcher plays this track's notes while it is active; it
    // says when the clip notes stop and when they take over again.
    const auto launcher =
        arbitrateLauncherPlayback(track.launcherState, launcherActive(job), context.offline != 0, midi);
    if ((launcher & launcherPlayArrangement) == 0)
    {
        if ((launcher & launcherSilenceArrangement) != 0)
        {
            sendNoteOffsForTable(midi, state.clipNotes, 0);
            state.clipNotes.clear();
        }
        return;
    }
    const bool takeOver = (launcher & launcherChaseArrangement) != 0;

    const auto* notes = track.effectivePlaybackNotes();
    if (notes == nullptr)
        return;

    const bool wrapped = context.offline == 0 && context.loopEnabled != 0 &&
                         context.rangeStartSeconds <= context.startSeconds &&
                         context.startSeconds < context.rangeEndSeconds &&
                         notes->loopWindowStartSeconds < notes->loopWindowEndSeconds &&
                         std::abs(notes->loopWindowStartSeconds - context.rangeStartSeconds) < 1e-7 &&
                         std::abs(notes->loopWindowEndSeconds - context.rangeEndSeconds) < 1e-7;
    const auto& sequence = wrapped ? notes->wrappedNotes : notes->notes;
    const auto& timed = wrapped ? notes->wrappedNoteEvents : notes->noteEvents;
    const auto& sustained = wrapped ? notes->wrappedSustainedNotes : notes->sustainedNotes;

    const double from = context.startSeconds;
    double to = context.endSeconds;
    if (context.endInBlock != 0 && context.endOffset >= 0 && context.sampleRate > 0.0)
        to = std::min(to, from + context.endOffset / context.sampleRate);

    const auto previous = state.generationPlayed;
    const auto generation = track.notesRevision.load(std::memory_order_acquire);
    state.generationPlayed = generation;

    if (takeOver || context.relocated != 0 || scratch.resetFlag)
    {
        state.clipNotes.clear();
        reconcileSoundingNotes(sequence, forcedChannel, state.clipNotes, midi, from);
        chaseSustainedNotes(sustained, forcedChannel, state.clipNotes, midi, from);
    }
    else if (previous != generation)
    {
        reconcileSoundingNotes(sequence, forcedChannel, state.clipNotes, midi, from);
    }

    if (!timed.events.empty())
        emitTimedEvents(timed, midi, forcedChannel, from, to, from, context.sampleRate);
    else
        emitSequenceEvents(sequence, midi, forcedChannel, from, to, from, context.sampleRate);
    trackSequenceNoteState(sequence, forcedChannel, state.clipNotes, from, to);
}

void flushNotesAtSegmentEnd(const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    const auto& context = *job.context;
    const int n = context.numSamples;
    if (context.endInBlock == 0 || context.endOffset < 0 || n <= 0)
        return;
    const int w = std::min(context.endOffset, n - 1);
    auto& state = job.track->midiState;
    auto& scratch = *job.scratch;
    const auto decision =
        decideMidiFlush(context.endsAtLoopWrap != 0 ? 1 : 2, false, false, launcherActive(job));
    if (!decision.act)
        return;
    const bool soft = decision.keepHeldNotes;
    const auto spared = static_cast<std::uint16_t>(soft && state.liveNotes.anySounding() ? 0xFFFF : 0);
    scratch.noteStopSoft = soft ? 1 : 0;
    scratch.noteStopSpared = spared;
    sendNoteOffsForTable(scratch.trackMidi, state.clipNotes, w, soft ? &state.liveNotes : nullptr);
    addChannelPanic(scratch.trackMidi, w, true, spared);
    scratch.endSample = w;
}

void runTrackMidiStages(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    processTrackMidiInput(engine, job);
    playClipNotes(engine, job, forcedChannelOf(engine));
    flushNotesAtSegmentEnd(job);
}
} // namespace Corvane

namespace Corvane
{
void assembleTrackMidiAfterEffects(const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    auto& scratch = *job.scratch;
    auto& state = job.track->midiState;
    if (scratch.noteStopHandled != 0)
    {
        auto& assembled = scratch.effectMidi;
        assembled.clear();
        sendNoteOffsForTable(assembled, state.clipNotes, 0,
                             scratch.noteStopSoft != 0 ? &state.liveNotes : nullptr);
        addChannelPanic(assembled, 0, true, scratch.noteStopSpared);
        assembled.addEvents(scratch.trackMidi, 0, -1, 0);
        scratch.trackMidi.swapWith(assembled);
    }
    if (scratch.endSample >= 0)
    {
        sendNoteOffsForTable(scratch.trackMidi, state.clipNotes, scratch.endSample,
                             scratch.noteStopSoft != 0 ? &state.liveNotes : nullptr);
        addChannelPanic(scratch.trackMidi, scratch.endSample, true, scratch.noteStopSpared);
    }
    scratch.effectMidi.clear();
    scratch.effectMidi.addEvents(scratch.trackMidi, 0, -1, 0);
}
} // namespace Corvane
