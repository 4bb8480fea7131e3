#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Engine/EffectAutomation.h"
#include "Corvane/Engine/BeatsTrackStage.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/LauncherTrackStages.h"
#include "Corvane/Engine/MidiEffectAutomation.h"
#include "Corvane/Engine/SampleClipRenderer.h"
#include "Corvane/Engine/TrackAutomation.h"
#include "Corvane/Engine/TrackMidiStages.h"
#include "Corvane/Engine/TrackRender.h"
#include "Corvane/Music/TempoMap.h"

#include <array>
#include <cmath>

namespace Corvane
{
std::atomic<std::uint8_t> skippedInstrumentFlag{0};
std::atomic<std::uint8_t> skippedEffectFlag{0};

namespace
{
constexpr float invalidLimit = 100000.0f;

std::pair<float, float> channelPeaks(const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (buffer.getNumChannels() < 1 || n < 1 || buffer.hasBeenCleared())
        return {0.0f, 0.0f};
    const float left = buffer.getMagnitude(0, 0, n);
    const float right = buffer.getNumChannels() > 1 ? buffer.getMagnitude(1, 0, n) : left;
    return {left, right};
}

void silenceInvalid(HostAudioProcessor& engine, const TrackRenderJob& job, juce::AudioBuffer<float>& buffer,
                    std::int64_t source) noexcept
{
    if (!bufferHoldsInvalidAudio(buffer, buffer.getNumSamples()))
        return;
    buffer.clear();
    const auto t = static_cast<size_t>(job.trackIndex);
    engine.trackBadAudioCounts[t].fetch_add(1, std::memory_order_relaxed);
    engine.trackBadAudioSources[t].store(source, std::memory_order_relaxed);
}

void captureTrackRender(HostAudioProcessor& engine, const TrackRenderJob& job,
                        const juce::AudioBuffer<float>& buffer) noexcept
{
    auto* target = engine.trackCapture;
    if (target == nullptr || target->trackIndex != job.trackIndex || target->capture.buffer == nullptr)
        return;
    auto& capture = target->capture;
    auto& destination = *capture.buffer;
    const auto position =
        static_cast<std::int64_t>(std::llround(job.context->startSeconds * capture.sampleRate));
    const std::int64_t at = position - capture.startSample + capture.offset;
    const int n = buffer.getNumSamples();
    for (int i = 0; i < n; ++i)
    {
        const std::int64_t frame = at + i;
        if (frame < 0 || frame >= destination.getNumSamples())
            continue;
        for (int c = 0; c < std::min(destination.getNumChannels(), buffer.getNumChannels()); ++c)
            destination.setSample(c, static_cast<int>(frame), buffer.getSample(c, i));
        capture.length = std::max(capture.length, frame + 1);
    }
}
} // namespace

bool bufferHoldsInvalidAudio(const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.hasBeenCleared())
        return false;
    const int n = std::min(numSamples, buffer.getNumSamples());
    int bad = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* samples = buffer.getReadPointer(c);
        for (int i = 0; i < n; ++i)
            bad |= !(std::abs(samples[i]) <= invalidLimit) ? 1 : 0;
    }
    return bad != 0;
}

bool midiWakesInstrument(const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if ((message.isNoteOn() && message.getVelocity() > 0) || message.isController() ||
            message.isPitchWheel() || message.isChannelPressure() || message.isAftertouch() ||
            message.isProgramChange())
            return true;
    }
    return false;
}

bool trackMayIdleSkip(HostAudioProcessor& engine, const TrackRenderJob& job,
                      const juce::MidiBuffer& midi) noexcept
{
    if (!engine.idleSkipEnabled || !job.isValid() || job.context->offline != 0)
        return false;
    if ((job.sourceFlags & 0xffu) == 0 || (job.sourceFlags & 0xffffff00u) != 0 || job.contentFlag4 != 0)
        return false;
    const auto& track = *job.track;
    if (track.beatsEngine != nullptr || job.recordingMode3 != 0 || job.receivesAudio != 0 ||
        job.monitor != 0 || track.recordArmed.load(std::memory_order_relaxed) || job.samplePreviewTarget != 0)
        return false;
    if (track.resolvedSidechainSource.load(std::memory_order_relaxed) >= 0)
        return false;
    if (const auto* chain = track.effectChain.current())
        for (const auto* slot : chain->slots)
            if (slot != nullptr && slot->internalProcessor != nullptr &&
                slot->internalProcessor->producesSoundWithoutInput())
                return false;
    const auto quarterSecond = static_cast<std::int64_t>(job.context->sampleRate * 0.25);
    if (engine.trackSilentSamples[static_cast<size_t>(job.trackIndex)] < quarterSecond)
        return false;
    return !midiWakesInstrument(midi);
}

void applyEffectChainOutputGain(const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    auto& buffer = job.scratch->main;
    const float g = job.effectChainOutputGainDb;
    if (g <= -99.999f)
    {
        buffer.clear();
        return;
    }
    if (std::abs(g) > 1e-4f)
        buffer.applyGain(g <= -100.0f ? 0.0f : std::pow(10.0f, g / 20.0f));
}

void makeTrackRenderResult(TrackRenderResult& result, const TrackRenderJob& job,
                           std::uint8_t meterOff) noexcept
{
    result = TrackRenderResult{};
    if (!job.isValid())
        return;
    result.trackIndex = job.trackIndex;
    result.track = job.track;
    result.buffer = &job.scratch->main;
    result.scratch = job.scratch;
    result.numSamples = job.context->numSamples;
    result.routingNode = job.routingNode;
    result.contentPreview = job.context->contentPreview;
    result.meterOff = meterOff;
    result.segmentOffset = job.context->segmentOffset;
    result.compensationDelay = job.compensationDelay;
    result.implicitlySoloed = job.implicitlySoloed;

    // Automation overrides first, then the track's constant-power pan law.
    applyMixAutomation(result, job, job.scratch->automation);
    if (job.tailOnly != 0 || job.implicitlySoloed != 0)
    {
        result.silent = 1;
        result.gain = 0.0f;
        result.outputGains[0] = 0.0f;
        result.outputGains[1] = 0.0f;
    }
}

//==============================================================================
void playTrackAudioClips(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept
{
    juce::ignoreUnused(engine);
    if (!job.isValid())
        return;
    const auto& context = *job.context;
    if (context.rolling == 0)
        return;
    if (job.contentFlag4 == 0 && (job.sourceFlags & 0xff00u) == 0 && job.samplePreviewTarget == 0)
        return;
    if (context.contentPreview != 0)
        return; // the sample preview plays through its own player
    const auto* snapshot = job.track->effectiveClipSnapshot();
    if (snapshot == nullptr)
        return;
    const bool launcherActive = job.track->launcherState.launcherMode != 0;
    if (context.offline == 0 && launcherActive)
        return;

    ClipBlockTiming timing;
    timing.blockStartBeat = context.startBeats;
    timing.secondsPerBeat = context.tempo > 0.0 ? 60.0 / context.tempo : 0.5;
    timing.sampleRate = context.sampleRate;
    const auto* map = context.tempoMap;
    if (map != nullptr && map->rampAtBeat(context.startBeats))
        timing.blockEndBeat = map->secondsToBeats(context.endSeconds);
    else
        timing.blockEndBeat =
            context.startBeats + (context.endSeconds - context.startSeconds) * context.tempo / 60.0;
    timing.tempoMap = map != nullptr && map->getPoints().size() >= 2 ? map : nullptr;

    auto& target = job.scratch->main;
    for (const auto& entry : snapshot->arrangementClips)
    {
        SampleClipRenderInfo info;
        if (entry.contentType == 1 && entry.audioReady && entry.sampleBuffer != nullptr)
        {
            info.sourceBuffer = entry.sampleBuffer.get();
            info.sourceSampleRate = entry.sampleRate;
            info.gain = entry.sampleGain;
        }
        else if (entry.renderedAudio != nullptr)
        {
            info.sourceBuffer = entry.renderedAudio.get();
            info.sourceSampleRate = entry.renderedAudioSampleRate;
        }
        else
        {
            continue;
        }
        info.startBeat = entry.startBeat;
        info.lengthBeats = entry.lengthBeats;
        info.loopLengthBeats = entry.loopLengthBeats;
        info.contentStartOffset = entry.contentStartOffset;
        info.fadeInBeats = entry.fadeInBeats;
        info.fadeOutBeats = entry.fadeOutBeats;
        info.fadeInCurveY = entry.fadeInCurveY;
        info.fadeOutCurveY = entry.fadeOutCurveY;
        info.loopCrossfadeSeconds = entry.loopCrossfadeSeconds;
        renderSampleClip(target, info, timing);
    }
}

void playFrozenAudio(const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    const auto& context = *job.context;
    if (context.rolling == 0 || context.contentPreview != 0)
        return;
    const auto* frozen = job.track->frozenAudio.current();
    if (frozen == nullptr || frozen->buffer == nullptr || frozen->buffer->getNumSamples() < 1 ||
        !(frozen->sampleRate > 0.0))
        return;
    auto& target = job.scratch->main;
    renderFromTransportTime(target, 0, target.getNumSamples(), *frozen->buffer, frozen->sampleRate,
                            context.startSeconds, context.endSeconds, context.sampleRate);
}

//==============================================================================
void runEffectChain(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    const auto* chain = job.track->effectChain.current();
    if (chain == nullptr || chain->slots.empty())
        return;
    auto& scratch = *job.scratch;
    auto& buffer = scratch.main;
    const auto& context = *job.context;
    const int n = buffer.getNumSamples();
    const int slotCount = static_cast<int>(chain->slots.size());

    auto clock = [&](EffectSlot& slot)
    {
        clockEffectSlotModulators(slot, context.tempo, context.startBeats, context.rolling != 0, scratch.trackMidi,
                                  context.numSamples);
    };
    auto skipEnding = [&](EffectSlot& slot)
    {
        slot.pendingMix.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
        slot.pendingPan.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
        slot.skipped.store(1, std::memory_order_relaxed);
        if (slot.needsTailClear.load(std::memory_order_relaxed) != 0)
            skippedEffectFlag.store(1, std::memory_order_release);
    };

    if (job.effectChainBypassed != 0)
    {
        beginEffectChainAutomation(chain->slots);
        releaseEffectChainAutomation(chain->slots);
        for (int i = 0; i < slotCount; ++i)
        {
            auto* slot = chain->slots[static_cast<size_t>(i)];
            if (slot == nullptr)
                continue;
            scratch.addMeter(slot, i, 0.0f, 0.0f, 2);
            clock(*slot);
            skipEnding(*slot);
        }
        return;
    }

    // Automation of slot mix, pan and effect parameters.
    for (int i = 0; i < slotCount; ++i)
        if (auto* slot = chain->slots[static_cast<size_t>(i)])
            clock(*slot);
    beginEffectChainAutomation(chain->slots);
    const auto& automation = scratch.automation;
    for (int e = 0; e < automation.count; ++e)
    {
        const auto& entry = automation.entries[static_cast<size_t>(e)];
        const int s = entry.target.effectSlot;
        if (s < 0 || s >= slotCount || chain->slots[static_cast<size_t>(s)] == nullptr)
            continue;
        auto& slot = *chain->slots[static_cast<size_t>(s)];
        slot.processing.exchange(1);
        if (slot.hold.load() == 0)
            applyEffectSlotAutomation(slot, entry, entry.target.effectParamIndex, entry.target.effectParamNameStart);
        slot.processing.store(0, std::memory_order_release);
    }
    releaseEffectChainAutomation(chain->slots);

    bool anySoloed = false;
    std::uint64_t crashedBefore = 0;
    for (int i = 0; i < slotCount; ++i)
    {
        const auto* slot = chain->slots[static_cast<size_t>(i)];
        if (slot == nullptr)
            continue;
        anySoloed = anySoloed || slot->solo.load(std::memory_order_relaxed);
        if (i < 64 && slot->plugin != nullptr && slot->crashed.load(std::memory_order_relaxed))
            crashedBefore |= 1ull << i;
    }

    const int valid = context.endInBlock != 0 && context.endOffset >= 0 ? context.endOffset : n;
    const BlockTransportInfo* position = nullptr;
    std::int64_t offender = 0;
    for (int i = 0; i < slotCount; ++i)
    {
        auto* slot = chain->slots[static_cast<size_t>(i)];
        if (slot == nullptr)
            continue;
        const auto peaks = channelPeaks(buffer, n);
        if (slot->mute.load(std::memory_order_relaxed))
        {
            scratch.addMeter(slot, i, peaks.first, buffer.getNumChannels() > 1 ? peaks.second : 0.0f, 0);
            skipEnding(*slot);
            continue;
        }
        if (anySoloed && !slot->solo.load(std::memory_order_relaxed))
        {
            scratch.addMeter(slot, i, 0.0f, 0.0f, 2);
            skipEnding(*slot);
            continue;
        }
        slot->processing.exchange(1);
        if (slot->hold.load() != 0 || slot->clearing.load() != 0)
        {
            slot->processing.store(0, std::memory_order_release);
            scratch.addMeter(slot, i, peaks.first, buffer.getNumChannels() > 1 ? peaks.second : 0.0f, 0);
            skipEnding(*slot);
            continue;
        }
        slot->skipped.store(0, std::memory_order_relaxed);
        slot->needsTailClear.store(1, std::memory_order_relaxed);
        if (slot->resetRequested.exchange(0) != 0 && slot->plugin != nullptr &&
            !slot->crashed.load(std::memory_order_relaxed))
            slot->plugin->reset();
        if (slot->clapResetPending.exchange(false) && slot->plugin != nullptr &&
            !slot->crashed.load(std::memory_order_relaxed))
            slot->plugin->reset();

        scratch.effectMidi.clear();
        scratch.effectMidi.addEvents(scratch.trackMidi, 0, -1, 0);
        const int source = slot->resolvedSidechainSource.load(std::memory_order_relaxed);
        const juce::AudioBuffer<float>* sidechain = nullptr;
        if (source >= 0 && source < engineTrackCount)
            sidechain = &engine.sidechainSourceBuffers[static_cast<size_t>(source)];
        else if (source >= engineTrackCount &&
                 source < engineTrackCount + HostAudioProcessor::maxInputChannels)
            sidechain = &engine.inputSidechainBuffers[static_cast<size_t>(source - engineTrackCount)];
        slot->sidechainInput = sidechain;
        if (slot->internalProcessor != nullptr && slot->internalProcessor->wantsSidechain())
            slot->internalProcessor->setSidechainBuffer(sidechain);

        slot->applyModulation();
        const auto start = juce::Time::getHighResolutionTicks();
        slot->process(buffer, scratch.effectMidi, position, context.tempo);
        const double elapsed =
            juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - start);
        const double blockSeconds = context.sampleRate > 0.0 ? context.numSamples / context.sampleRate : 0.0;
        scratch.addLoad(slot, i, blockSeconds > 0.0 ? static_cast<float>(elapsed / blockSeconds) : 0.0f);

        if (bufferHoldsInvalidAudio(buffer, n))
        {
            buffer.clear();
            if (offender == 0)
                offender = slot->serial;
        }
        const auto after = channelPeaks(buffer, n);
        scratch.addMeter(slot, i, after.first, after.second, 1);
        slot->restoreModulation();
        slot->processing.store(0, std::memory_order_release);

        if (valid < n && !buffer.hasBeenCleared())
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                juce::FloatVectorOperations::clear(buffer.getWritePointer(c) + valid, n - valid);
    }

    if (offender != 0)
    {
        const auto t = static_cast<size_t>(job.trackIndex);
        engine.trackBadAudioCounts[t].fetch_add(1, std::memory_order_relaxed);
        engine.trackBadAudioSources[t].store(offender, std::memory_order_relaxed);
    }

    std::uint64_t crashedAfter = 0;
    for (int i = 0; i < slotCount && i < 64; ++i)
        if (const auto* slot = chain->slots[static_cast<size_t>(i)];
            slot != nullptr && slot->plugin != nullptr && slot->crashed.load(std::memory_order_relaxed))
            crashedAfter |= 1ull << i;
    if ((crashedAfter & ~crashedBefore) != 0)
        engine.requestLatencyRefresh();
}

//==============================================================================
void renderTrackBlock(HostAudioProcessor& engine, TrackRenderResult& result, const TrackRenderJob& job,
                      std::uint8_t meterOff) noexcept
{
    if (!job.isValid())
    {
        result = TrackRenderResult{};
        return;
    }
    const auto& context = *job.context;
    auto& track = *job.track;
    auto& scratch = *job.scratch;
    auto& buffer = scratch.main;
    const auto t = static_cast<size_t>(job.trackIndex);

    const bool frozen = track.frozen && context.contentPreview == 0;

    // Sources.
    if (frozen)
        playFrozenAudio(job);
    else
        playTrackAudioClips(engine, job);

    // MIDI: live input, queued and routed MIDI, clip notes and the note stops.
    runTrackMidiStages(engine, job);
    // The launched clip's MIDI and the hand-over between arrangement and launcher.
    renderLauncherTrackMidi(engine, job);
    // Track automation (automation share): collected for every track; the
    // MIDI kinds and instrument parameters apply before the MIDI effects.
    collectTrackRenderAutomation(engine, job);
    if (!frozen)
    {
        const int forced = engine.forcedMidiChannelEnabled.load(std::memory_order_relaxed) != 0
                               ? engine.forcedMidiChannel.load(std::memory_order_relaxed)
                               : 0;
        applyTrackAutomation(job, scratch.automation, forced, scratch.trackMidi);
    }
    {
        std::array<MidiEffectAutomationEntry, AutomationTargetList::capacity> midiEffectAutomation;
        const MidiEffectAutomationList automationForMidiEffects{
            midiEffectAutomation.data(),
            collectMidiEffectAutomation(job, scratch.automation, midiEffectAutomation.data(),
                                        static_cast<int>(midiEffectAutomation.size()))};
        runMidiEffectChain(engine, job, &automationForMidiEffects);
    }
    assembleTrackMidiAfterEffects(job);

    // Idle skip: tracks silent for a quarter second with nothing to wake them.
    const bool skip = frozen || (!scratch.resetFlag && trackMayIdleSkip(engine, job, scratch.trackMidi));
    const bool instrumentRuns = !skip && (job.sourceFlags & 0xffu) != 0;
    if (instrumentRuns)
        renderInstrument(engine, job);
    else if (skip)
        discardInstrumentOutputAutomation(job);
    // A beats track's drum machine plays in place of an instrument.
    if (track.beatsEngine != nullptr)
        renderBeatsTrack(engine, job, frozen);
    applyTrackLauncherDeclick(job);
    if (skip)
    {
        // The modulators keep running so that a woken track resumes in phase.
        track.modulatorEngine.setTransport(static_cast<float>(context.tempo), context.startBeats,
                                           context.rolling != 0);
        track.modulatorEngine.processMidi(scratch.trackMidi);
        track.modulatorEngine.advanceBlock(context.numSamples);
    }
    if (skip && job.hasEffectChain != 0)
    {
        if (const auto* chain = track.effectChain.current())
        {
            for (int i = 0; i < static_cast<int>(chain->slots.size()); ++i)
            {
                auto* slot = chain->slots[static_cast<size_t>(i)];
                if (slot == nullptr)
                    continue;
                scratch.addMeter(slot, i, 0.0f, 0.0f, 2);
                clockEffectSlotModulators(*slot, context.tempo, context.startBeats, context.rolling != 0,
                                          scratch.trackMidi, context.numSamples);
                if (frozen)
                {
                    slot->skipped.store(1, std::memory_order_relaxed);
                    if (slot->needsTailClear.load(std::memory_order_relaxed) != 0)
                        skippedEffectFlag.store(1, std::memory_order_release);
                }
            }
        }
    }

    // End inside the block.
    if (context.endInBlock != 0 && context.endOffset >= 0 && context.endOffset < buffer.getNumSamples() &&
        !buffer.hasBeenCleared())
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear(buffer.getWritePointer(c) + context.endOffset,
                                               buffer.getNumSamples() - context.endOffset);

    if (!frozen)
        applyInstrumentOutputGainPan(job, instrumentRuns);
    addMonitoredInput(job, monitoredInputView(engine, job));

    silenceInvalid(engine, job, buffer, -1);

    // Chain input meter (handed to the meter bank by the output stage).
    scratch.chainInputMeterOff = meterOff != 0;
    {
        const auto peaks = channelPeaks(buffer, buffer.getNumSamples());
        scratch.chainInputPeaks[0] = peaks.first;
        scratch.chainInputPeaks[1] = peaks.second;
    }

    const bool chainRuns = !skip;
    if (chainRuns)
        runEffectChain(engine, job);
    if (instrumentRuns)
        restoreInstrumentModulation(job);

    silenceInvalid(engine, job, buffer, -2);
    captureTrackRender(engine, job, buffer);
    {
        const auto peaks = channelPeaks(buffer, buffer.getNumSamples());
        scratch.postEffectsPeaks[0] = peaks.first;
        scratch.postEffectsPeaks[1] = peaks.second;
    }
    applyEffectChainOutputGain(job);

    // Silence count for the idle skip.
    if ((job.sourceFlags & 0xffu) != 0 && !frozen && engine.idleSkipEnabled && buffer.getNumSamples() > 0)
    {
        auto& silent = engine.trackSilentSamples[t];
        if (chainRuns)
        {
            const auto peaks = channelPeaks(buffer, buffer.getNumSamples());
            if (std::max(peaks.first, peaks.second) >= 3e-5f)
                silent = 0;
            else
                silent += buffer.getNumSamples();
        }
        else
        {
            silent = std::max(silent, static_cast<std::int64_t>(context.sampleRate * 0.25));
            engine.idleSkippedRenderCount.fetch_add(1, std::memory_order_relaxed);
        }
    }

    makeTrackRenderResult(result, job, meterOff);
}
} // namespace Corvane
