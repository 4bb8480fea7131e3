#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Engine/EffectAutomation.h"
#include "Corvane/Engine/GainRamps.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/LatencyDelayLine.h"
#include "Corvane/Engine/RenderUtilities.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float badSampleLimit = 100000.0f;

bool holdsBadSample(const float* samples, int n) noexcept
{
    int bad = 0;
    for (int i = 0; i < n; ++i)
        bad |= !(std::abs(samples[i]) <= badSampleLimit) ? 1 : 0;
    return bad != 0;
}

std::pair<float, float> stereoPeaks(const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (buffer.getNumChannels() < 1 || n < 1 || buffer.hasBeenCleared())
        return {0.0f, 0.0f};
    const float left = buffer.getMagnitude(0, 0, n);
    const float right = buffer.getNumChannels() > 1 ? buffer.getMagnitude(1, 0, n) : left;
    return {left, right};
}
} // namespace

bool HostAudioProcessor::clearIfBadSamples(juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.hasBeenCleared())
        return false;
    const int n = std::min(numSamples, buffer.getNumSamples());
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        if (holdsBadSample(buffer.getReadPointer(c), n))
        {
            buffer.clear();
            return true;
        }
    }
    return false;
}

void HostAudioProcessor::renderMasterStage(juce::AudioBuffer<float>& buffer,
                                           const Corvane::BlockRenderContext& context,
                                           const EngineGraphSnapshot& graph) noexcept
{
    const int n = context.numSamples;
    const double rate = context.sampleRate;
    const bool offline = context.offline != 0;

    // Reference tone into the click buffer.
    if (!offline && referenceToneEnabled.load(std::memory_order_relaxed) != 0 && rate > 0.0)
    {
        const int m = std::min(clickBuffer.getNumSamples(), n);
        double phase = referenceTonePhase.load(std::memory_order_relaxed);
        const double increment =
            juce::MathConstants<double>::twoPi * tuningReferenceHz.load(std::memory_order_relaxed) / rate;
        for (int i = 0; i < m; ++i)
        {
            const float value = static_cast<float>(std::sin(phase)) * 0.3f;
            for (int c = 0; c < clickBuffer.getNumChannels(); ++c)
                clickBuffer.getWritePointer(c)[i] += value;
            phase += increment;
            if (phase > juce::MathConstants<double>::twoPi)
                phase -= juce::MathConstants<double>::twoPi;
        }
        referenceTonePhase.store(phase, std::memory_order_relaxed);
    }

    // Volume and pan, moved by the master automation lanes.
    const float volumeSetting = masterVolume.load(std::memory_order_relaxed);
    float volume = volumeSetting;
    float pan = masterPan.load(std::memory_order_relaxed);
    {
        auto& automation = masterAutomationList;
        const auto* mask = writeMaskPayload.current();
        automation.clear(mask != nullptr && !mask->entries.empty() ? mask : nullptr, -1);
        if (context.contentPreview == 0)
            if (const auto* lanes = masterAutomationPayload.current(); lanes != nullptr && !lanes->empty())
                Corvane::collectTrackAutomation(automation, *lanes, context.startBeats);
        for (int i = 0; i < automation.count; ++i)
        {
            const auto& entry = automation.entries[static_cast<size_t>(i)];
            if (entry.target.kind == Corvane::AutomationTargetKind::MasterPan)
                pan = 2.0f * entry.value - 1.0f;
            else if (entry.target.kind == Corvane::AutomationTargetKind::MasterVolume)
                volume = 1.5f * entry.value;
        }
    }
    automatedMasterVolume.store(volume != volumeSetting ? volume : -1.0f, std::memory_order_relaxed);

    // Guards around the master effect chain.
    if (clearIfBadSamples(masterMixBuffer, n))
    {
        masterBadAudioCount.fetch_add(1, std::memory_order_relaxed);
        lastBadAudioSource.store(-1, std::memory_order_relaxed);
    }
    runMasterEffectChain(context);
    if (clearIfBadSamples(masterMixBuffer, n))
    {
        masterBadAudioCount.fetch_add(1, std::memory_order_relaxed);
        lastBadAudioSource.store(-2, std::memory_order_relaxed);
    }

    const bool jump = masterVolumeJumpRequested.exchange(false);
    Corvane::applyMasterGainAndPan(masterMixBuffer, n, appliedMasterVolume, appliedMasterPanGains, jump, pan,
                                   volume, rate);

    Corvane::analyseMasterOutput(*this, n);

    // Device output.
    const int outputs = buffer.getNumChannels();
    if (outputs < 1 || masterMixBuffer.getNumChannels() < 1)
        return;
    int first = masterOutputChannelOffset.load(std::memory_order_relaxed);
    if (first < 1 || first >= outputs)
        first = 0;
    const auto layout = Corvane::busLayoutFor(Corvane::masterLayoutDescriptor(masterLayout.load()));
    if (!offline && Corvane::busLayoutKind(layout) == Corvane::busLayoutKindMaster)
        surroundRenderer.renderToOutput(buffer, first, layout, masterMixBuffer, n);
    else
        Corvane::addBusToOutput(buffer, first, layout, masterMixBuffer, n, 0, 1.0f, 1.0f, 1.0f, 1.0f);

    if (clickBuffer.getNumChannels() < 1)
        return;
    int latency = graph.maxPathLatency;
    if (context.contentPreview != 0)
    {
        latency = std::max(0, graph.ownLatency[context.previewTrack]);
        for (int t = 0; t < Corvane::engineTrackCount; ++t)
            if (context.previewMask.test(t))
                latency = std::max(latency, graph.ownLatency[t]);
    }
    latency += graph.masterChainLatency;
    if (latency > 0 && (context.rolling != 0 || countInRecordPendingThisBlock))
    {
        if (latencyDelayLineResetRequested.exchange(0) != 0)
        {
            if (!latencyDelayLine.hasBeenCleared())
                latencyDelayLine.clear();
            latencyDelayWritePos = 0;
        }
        Corvane::delayWithExternalIndex(latencyDelayLine, latencyDelayWritePos, clickBuffer, n,
                                        std::min(latency, latencyDelayLine.getNumSamples() - 1));
    }
    int clickFirst = clickOutputChannelOffset.load(std::memory_order_relaxed);
    if (clickFirst < 0 || clickFirst >= outputs)
        clickFirst = first;
    Corvane::addBusToOutput(buffer, clickFirst, Corvane::stereoBusLayout, clickBuffer, n, 0, 1.0f, 1.0f, 1.0f,
                            1.0f);
}

void HostAudioProcessor::runMasterEffectChain(const Corvane::BlockRenderContext& context) noexcept
{
    const auto* chain = masterEffectChain.current();
    if (chain == nullptr || chain->slots.empty())
        return;
    masterMidi.clear();
    for (auto* slot : chain->slots)
        if (slot != nullptr)
            Corvane::clockEffectSlotModulators(*slot, context.tempo, context.startBeats, context.rolling != 0,
                                               masterMidi, context.numSamples);
    // With a surround master the slots do not process.
    if (Corvane::busLayoutKind(Corvane::busLayoutFor(Corvane::masterLayoutDescriptor(masterLayout.load()))) ==
        Corvane::busLayoutKindMaster)
        return;

    // Master automation of slot mix, pan and effect parameters.
    Corvane::beginEffectChainAutomation(chain->slots);
    for (int e = 0; e < masterAutomationList.count; ++e)
    {
        const auto& entry = masterAutomationList.entries[static_cast<size_t>(e)];
        const int s = entry.target.masterEffectSlot;
        if (s < 0 || s >= static_cast<int>(chain->slots.size()) || chain->slots[static_cast<size_t>(s)] == nullptr)
            continue;
        auto& slot = *chain->slots[static_cast<size_t>(s)];
        slot.processing.exchange(1);
        if (slot.clearing.load() == 0)
            Corvane::applyEffectSlotAutomation(slot, entry, entry.target.masterEffectParamIndex,
                                               entry.target.masterEffectParamNameStart);
        slot.processing.store(0, std::memory_order_release);
    }
    Corvane::releaseEffectChainAutomation(chain->slots);

    const int n = context.numSamples;
    const double seconds = context.sampleRate > 0.0 ? n / context.sampleRate : 0.0;
    bool anySoloed = false;
    for (const auto* slot : chain->slots)
        anySoloed = anySoloed || (slot != nullptr && slot->solo.load(std::memory_order_relaxed));

    const int channels = std::min(masterMixBuffer.getNumChannels(), 2);
    std::int64_t offender = 0;
    bool faulted = false;
    const int slotCount = static_cast<int>(chain->slots.size());
    for (int i = 0; i < slotCount; ++i)
    {
        auto* slot = chain->slots[static_cast<size_t>(i)];
        if (slot == nullptr)
            continue;
        const auto key = static_cast<std::uint64_t>(slot->serial);
        if (slot->mute.load(std::memory_order_relaxed))
        {
            const auto [left, right] = stereoPeaks(masterMixBuffer, n);
            meterBank.updateSlotLevels(-1, i, key, 1, left, right);
            continue;
        }
        if (anySoloed && !slot->solo.load(std::memory_order_relaxed))
        {
            meterBank.updateSlotLevels(-1, i, key, 2, 0.0f, 0.0f);
            continue;
        }

        // The effect sees the master's first two channels; taking the write
        // pointers marks the master as holding signal, so an effect that
        // sounds on a silent master is heard.
        juce::AudioBuffer<float> master(masterMixBuffer.getArrayOfWritePointers(), channels, n);
        const bool wasCrashed = slot->crashed.load(std::memory_order_relaxed);
        slot->applyModulation();
        const auto started = juce::Time::getHighResolutionTicks();
        if (auto* effect = slot->internalProcessor.get())
        {
            effect->applyPendingParameters();
            effect->process(master);
        }
        else if (slot->plugin != nullptr && !wasCrashed)
        {
            slot->plugin->processBlock(master, masterMidi);
        }
        const auto elapsed = juce::Time::getHighResolutionTicks() - started;
        const double ticksPerSecond = static_cast<double>(juce::Time::getHighResolutionTicksPerSecond());
        const float load = seconds > 0.0 && ticksPerSecond > 0.0
                               ? static_cast<float>(static_cast<double>(elapsed) / ticksPerSecond / seconds)
                               : -1.0f;
        meterBank.updateSlotLoad(-1, i, key, load);
        if (clearIfBadSamples(masterMixBuffer, n) && offender == 0)
            offender = slot->serial;
        const auto [left, right] = stereoPeaks(masterMixBuffer, n);
        meterBank.updateSlotLevels(-1, i, key, 1, left, right);
        slot->restoreModulation();
        faulted = faulted || (!wasCrashed && slot->crashed.load(std::memory_order_relaxed));
    }
    // Automated mix and pan last one block.
    for (auto* slot : chain->slots)
        if (slot != nullptr)
        {
            slot->pendingMix.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
            slot->pendingPan.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
        }
    if (offender != 0)
    {
        masterBadAudioCount.fetch_add(1, std::memory_order_relaxed);
        lastBadAudioSource.store(offender, std::memory_order_relaxed);
    }
    if (faulted)
        latencyRefreshUpdater.triggerAsyncUpdate();
}
