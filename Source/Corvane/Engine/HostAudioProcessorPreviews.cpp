#include "Corvane/Common/RtSanity.h"
#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Engine/EffectAutomation.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/TrackRender.h"
#include "Corvane/Music/MeterMap.h"
#include "Corvane/Music/TempoMap.h"
#include "Corvane/Plugins/PluginCallGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float badSampleLimit = 100000.0f;

bool holdsBadSamples(const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* samples = buffer.getReadPointer(c);
        for (int i = 0; i < n; ++i)
            if (!(std::abs(samples[i]) <= badSampleLimit))
                return true;
    }
    return false;
}
} // namespace

//==============================================================================
// Track preset preview (message thread).
void HostAudioProcessor::startTrackPresetPreview(std::unique_ptr<Track> track, double seconds)
{
    if (track == nullptr)
        return;
    track->volume.store(0.8f);
    track->blockCounter = blockCounter();
    track->modulatorEngine.blockCounter = blockCounter();
    track->retireSink = [this](std::shared_ptr<void> node) { retireNode(std::move(node)); };
    track->publishEffectChain();
    track->publishMidiEffectChain();

    juce::MidiBuffer chord;
    chord.addEvent(juce::MidiMessage::noteOn(1, 48, static_cast<juce::uint8>(90)), 0);
    chord.addEvent(juce::MidiMessage::noteOn(1, 52, static_cast<juce::uint8>(80)), 0);
    chord.addEvent(juce::MidiMessage::noteOn(1, 55, static_cast<juce::uint8>(80)), 0);

    int channels = 2;
    if (track->internalInstrument == nullptr && track->instrument != nullptr)
    {
        auto& instance = *track->instrument;
        int outputs = 0;
        for (int b = 0; b < instance.getBusCount(false); ++b)
            if (auto* bus = instance.getBus(false, b))
                outputs += bus->getCurrentLayout().size();
        const int c =
            std::max({instance.getTotalNumOutputChannels(), outputs, instance.getTotalNumInputChannels()});
        channels = c >= 3 ? c : 2;
    }

    std::unique_ptr<Track> old;
    {
        const juce::ScopedLock lock(engineMutex);
        const int block = std::max(1, maxBlockSize.load());
        auto& preview = trackPresetPreview;
        if (previewMixBuffer.getNumChannels() != 2 || previewMixBuffer.getNumSamples() != block)
            previewMixBuffer.setSize(2, block, false, false, true);
        if (previewInstrumentBuffer.getNumChannels() != channels ||
            previewInstrumentBuffer.getNumSamples() != block)
            previewInstrumentBuffer.setSize(channels, block, false, false, true);
        preview.silencingScratch.setSize(2, block, false, false, true);
        preview.effectMidi.ensureSize(static_cast<size_t>(midiScratchBytes));
        preview.silencingMidi.ensureSize(static_cast<size_t>(midiScratchBytes));
        old = preview.takeTrack();
        previewChannelCount.store(channels);
        preview.previewInstrumentCrashed.store(0);
        preview.previewTrack = std::move(track);
        preview.previewPendingMidi.swapWith(chord);
        preview.previewSamplesRemaining.exchange(
            static_cast<std::int64_t>(seconds * currentSampleRate.load()));
        preview.previewActive.exchange(1);
    }
    if (old != nullptr)
    {
        Corvane::silencePreviewInstrument(*old);
        old.reset();
    }
}

void HostAudioProcessor::stopTrackPresetPreview()
{
    std::unique_ptr<Track> old;
    {
        const juce::ScopedLock lock(engineMutex);
        old = trackPresetPreview.takeTrack();
    }
    if (old != nullptr)
        Corvane::silencePreviewInstrument(*old);
}

//==============================================================================
// Track preset preview (audio thread).
bool HostAudioProcessor::runPreviewHostedInstrument(juce::MidiBuffer& midi, int numSamples) noexcept
{
    auto& preview = trackPresetPreview;
    auto* track = preview.previewTrack.get();
    if (track == nullptr || track->internalInstrument != nullptr || track->instrument == nullptr ||
        track->instrumentQuarantined.load(std::memory_order_relaxed) || numSamples <= 0)
        return false;
    const int channels = std::max(1, previewChannelCount.load(std::memory_order_relaxed));
    if (previewInstrumentBuffer.getNumChannels() < channels ||
        previewInstrumentBuffer.getNumSamples() < numSamples)
        return false; // sized on the message thread; never grown here
    juce::AudioBuffer<float> view(previewInstrumentBuffer.getArrayOfWritePointers(), channels, numSamples);
    view.clear();
    if (Corvane::PluginCallGuard::processBlockGuarded(*track->instrument, view, midi))
        return true;
    previewInstrumentBuffer.clear();
    track->instrumentQuarantined.store(true);
    preview.previewInstrumentCrashed.store(1);
    preview.previewActive.exchange(0);
    return false;
}

void HostAudioProcessor::renderTrackPresetPreview(double tempo, double startBeats, int numSamples) noexcept
{
    auto& preview = trackPresetPreview;
    auto* track = preview.previewTrack.get();
    if (preview.previewActive.load(std::memory_order_acquire) == 0 || track == nullptr)
        return;
    const int m = std::min(numSamples, previewMixBuffer.getNumSamples());
    if (!previewMixBuffer.hasBeenCleared())
        previewMixBuffer.clear();
    juce::AudioBuffer<float> view(previewMixBuffer.getArrayOfWritePointers(), 2, std::max(m, 0));

    // Instrument; the phrase plays once, from the first block.
    if (track->internalInstrument != nullptr)
    {
        if (m > 0)
            track->internalInstrument->process(view, preview.previewPendingMidi);
    }
    else if (runPreviewHostedInstrument(preview.previewPendingMidi, m))
    {
        for (int c = 0; c < 2; ++c)
        {
            const int source = std::min(c, previewInstrumentBuffer.getNumChannels() - 1);
            if (previewInstrumentBuffer.hasBeenCleared())
                view.clear(c, 0, m);
            else
                view.copyFrom(c, 0, previewInstrumentBuffer, source, 0, m);
        }
    }
    else if (preview.previewActive.load(std::memory_order_acquire) == 0)
    {
        preview.previewPendingMidi.clear();
        return; // the hosted instrument faulted: nothing of it is mixed
    }
    preview.previewPendingMidi.clear();

    // Effect chain, with the master chain's rules; no meters, no reports.
    if (const auto* chain = track->effectChain.current(); chain != nullptr && !chain->slots.empty() && m > 0)
    {
        preview.effectMidi.clear();
        Corvane::BlockTransportInfo position;
        position.position.setBpm(tempo);
        position.position.setPpqPosition(startBeats);
        position.position.setIsPlaying(true);
        bool anySoloed = false;
        for (const auto* slot : chain->slots)
            anySoloed = anySoloed || (slot != nullptr && slot->solo.load(std::memory_order_relaxed));
        // The preview always counts as playing for its slots' modulators.
        for (auto* slot : chain->slots)
            if (slot != nullptr)
                Corvane::clockEffectSlotModulators(*slot, tempo, startBeats, true, preview.effectMidi, m);
        for (auto* slot : chain->slots)
        {
            if (slot == nullptr)
                continue;
            if (slot->mute.load(std::memory_order_relaxed) ||
                (anySoloed && !slot->solo.load(std::memory_order_relaxed)))
            {
                slot->pendingMix.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
                slot->pendingPan.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
                slot->skipped.store(1, std::memory_order_relaxed);
                if (slot->needsTailClear.load(std::memory_order_relaxed) != 0)
                    Corvane::skippedEffectFlag.store(1, std::memory_order_release);
                continue;
            }
            if (slot->clearing.load(std::memory_order_acquire) != 0)
                continue;
            slot->skipped.store(0, std::memory_order_relaxed);
            slot->process(view, preview.effectMidi, &position, tempo);
            if (holdsBadSamples(view, m))
                view.clear();
        }
    }

    // Mix into the master's first two channels at the preview's volume.
    if (m > 0 && !view.hasBeenCleared() && masterMixBuffer.getNumChannels() >= 2)
    {
        const float gain = track->volume.load(std::memory_order_relaxed);
        for (int c = 0; c < 2; ++c)
            masterMixBuffer.addFrom(c, 0, view, c, 0, m, gain);
    }

    const auto remaining = preview.previewSamplesRemaining.load(std::memory_order_relaxed) - m;
    if (remaining > 0)
    {
        preview.previewSamplesRemaining.store(remaining, std::memory_order_relaxed);
        return;
    }
    preview.previewSamplesRemaining.store(std::min<std::int64_t>(remaining, 0), std::memory_order_relaxed);
    // Let the instrument go of its voices; its output is not heard.
    Corvane::fillChannelSilence(preview.silencingMidi);
    if (track->internalInstrument != nullptr)
    {
        const int s = std::max(1, std::min(m, preview.silencingScratch.getNumSamples()));
        juce::AudioBuffer<float> scratch(preview.silencingScratch.getArrayOfWritePointers(), 2, s);
        scratch.clear();
        track->internalInstrument->process(scratch, preview.silencingMidi);
    }
    else
    {
        runPreviewHostedInstrument(preview.silencingMidi, std::max(m, 1));
    }
    preview.previewActive.exchange(0);
}

//==============================================================================
// Editor preview players (message thread).
void HostAudioProcessor::refreshEditorPreviewPlayers(bool stopRemoved)
{
    Corvane::RtSanity::check("HostAudioProcessor::refreshEditorPreviewPlayers");
    Corvane::TrackMask mask;
    std::vector<Track*> players;
    const int index = editorPreviewTrackIndex.load();
    if (index >= 0 && index < trackSlotCount)
        if (auto* folder = trackSlots[static_cast<size_t>(index)].get())
            for (auto* player : folder->folderNotePlayers)
                for (int t = 0; t < trackSlotCount; ++t)
                    if (player != nullptr && trackSlots[static_cast<size_t>(t)].get() == player)
                    {
                        mask.set(t);
                        players.push_back(player);
                        break;
                    }
    editorPreviewMaskRing.publish(mask);
    if (stopRemoved && loopState.ownsTransport())
        for (auto* previous : editorPreviewPlayers)
            if (std::find(players.begin(), players.end(), previous) == players.end())
                previous->stopNotesRequested.store(1);
    editorPreviewPlayers = std::move(players);
}

//==============================================================================
// Browser audition (audio thread, live blocks only).
void HostAudioProcessor::renderBrowserAudition(const Corvane::BlockRenderContext& block,
                                               bool transportRunning, int numSamples) noexcept
{
    if (!browserAudition.isActive())
        return;
    Corvane::BrowserAudition::RenderContext context;
    context.transportRunning = transportRunning;
    context.sampleRate = block.sampleRate;
    context.blockSize = numSamples;
    const double latency = block.sampleRate > 0.0 && renderGraph != nullptr
                               ? renderGraph->maxPathLatency / block.sampleRate
                               : 0.0;
    const double seconds = block.startSeconds - latency;
    const double bpm =
        block.tempoMap != nullptr ? block.tempoMap->tempoAtSeconds(std::max(seconds, 0.0)) : block.tempo;
    if (block.tempoMap != nullptr && seconds >= 0.0)
        context.blockStartBeat = block.tempoMap->secondsToBeats(seconds);
    else
        context.blockStartBeat = seconds * bpm / 60.0;
    context.meterMap = block.meterMap;
    context.previewLooping = previewLooping.load(std::memory_order_relaxed);
    context.loopFloorSeconds = bpm > 1e-6 ? std::clamp(60.0 / bpm, 0.25, 2.0) : 0.5;

    Corvane::BrowserAudition::AuditionSpan spans[Corvane::BrowserAudition::maxSpans];
    int count = 0;
    for (int s = 0;
         s < std::min<int>(segmentCount, keptSegmentContexts) && count < Corvane::BrowserAudition::maxSpans;
         ++s)
    {
        const auto& segment = segmentContexts[static_cast<size_t>(s)];
        if (segment.numSamples <= 0)
            continue;
        spans[count++] = {segment.segmentOffset, segment.numSamples,
                          segment.sampleRate > 0.0 ? segment.tempo / 60.0 / segment.sampleRate : 0.0};
    }
    browserAudition.render(masterMixBuffer, context, spans, count);
}

void HostAudioProcessor::renderPreviews(const Corvane::BlockRenderContext& block, bool transportRunning,
                                        int numSamples) noexcept
{
    if (block.offline != 0)
        return;
    renderTrackPresetPreview(block.tempo, block.startBeats, numSamples);
    renderBrowserAudition(block, transportRunning, numSamples);
}

//==============================================================================
// Browser MIDI preview, message side.
bool HostAudioProcessor::startBrowserMidiPreview(const std::vector<Corvane::BrowserPreviewEvent>& events,
                                                 bool loop, double endBeat)
{
    bool synced = false;
    if (playing.load())
    {
        if (loopState.ownsTransport())
        {
            stop(); // the preview then runs free
        }
        else
        {
            if (recording.load())
                return false;
            synced = true;
        }
    }
    auto& preview = browserMidiPreview;
    preview.acquire();
    if (preview.active.load())
        preview.releaseRunning();
    preview.resetLocked(synced, loop && synced, true);
    bool started = false;
    if (currentSampleRate.load() > 0.0 && !events.empty())
    {
        for (const auto& event : events)
            if (event.beat >= 0.0)
                preview.events.push_back(event);
        std::stable_sort(preview.events.begin(), preview.events.end(),
                         [](const auto& a, const auto& b) { return a.beat < b.beat; });
        if (!preview.events.empty())
        {
            if (endBeat > 0.0)
                preview.endBeat = endBeat;
            preview.active.store(true);
            started = true;
        }
    }
    preview.release();
    return started;
}

void HostAudioProcessor::endBrowserMidiPreview(bool force, bool flushWhenNotReleased)
{
    auto& preview = browserMidiPreview;
    preview.acquire();
    bool released = false;
    if (preview.active.load() && (force || preview.synced.load()))
    {
        preview.releaseRunning();
        released = true;
    }
    preview.resetLocked(false, false, false);
    preview.release();
    preview.touchedTracks.markRead();
    if (flushWhenNotReleased && !released)
        noteFlushRequested.exchange(true);
}

Corvane::TrackMask HostAudioProcessor::newestPreviewTrackMask() const noexcept
{
    return browserMidiPreview.touchedTracks.newestUnread();
}

std::uint64_t HostAudioProcessor::publishBrowserPreviewTargets(const std::vector<int>& trackIndices)
{
    Corvane::TrackMask mask;
    for (const int index : trackIndices)
        if (index >= 0 && index < trackSlotCount)
            mask.set(index);
    browserMidiPreview.touchedTracks.publish(mask);
    return mask.words[0];
}

double HostAudioProcessor::browserPreviewPlayhead() const noexcept
{
    return browserMidiPreview.active.load() ? browserMidiPreview.playhead.load() : -1.0;
}

//==============================================================================
// Pitch to MIDI.
void HostAudioProcessor::setPitchToMidiEnabled(bool enabled)
{
    if (enabled && !pitchToMidiEnabled.load())
    {
        // Prepared for the device as it is now, while the audio thread is out.
        const juce::ScopedLock lock(engineMutex);
        pitchTracker.prepare(std::max(1, maxBlockSize.load()), currentSampleRate.load());
        pitchMidiScratch.ensureSize(static_cast<size_t>(midiScratchBytes));
        const juce::ScopedLock queue(deviceMidiLock);
        if (deviceMidiProducer.capacity() < static_cast<size_t>(midiQueueReserve))
            deviceMidiProducer.reserve(static_cast<size_t>(midiQueueReserve));
    }
    pitchTracker.enabled.store(enabled);
    pitchToMidiEnabled.store(enabled);
}

void HostAudioProcessor::runPitchToMidi(const juce::AudioBuffer<float>& input, int numSamples) noexcept
{
    if (!pitchToMidiEnabled.load(std::memory_order_relaxed) || input.getNumChannels() < 1 || numSamples < 1)
        return;
    pitchMidiScratch.clear();
    pitchTracker.process(input.getReadPointer(0), numSamples, pitchMidiScratch);
    if (pitchMidiScratch.isEmpty())
        return;
    const juce::ScopedTryLock hold(deviceMidiLock);
    if (!hold.isLocked())
        return; // busy: the block's events are dropped
    const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    for (const auto metadata : pitchMidiScratch)
    {
        if (deviceMidiProducer.size() >= deviceMidiProducer.capacity())
            break; // never grown here
        deviceMidiProducer.push_back({juce::String(), metadata.getMessage(), now});
    }
}
