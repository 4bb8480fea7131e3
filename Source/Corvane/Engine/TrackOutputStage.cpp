#include "Corvane/Engine/GainRamps.h"
#include "Corvane/Engine/BeatsTrackStage.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/LatencyDelayLine.h"
#include "Corvane/Engine/RenderUtilities.h"
#include "Corvane/Engine/SurroundPanner.h"
#include "Corvane/Engine/TrackMidiStages.h"
#include "Corvane/Engine/TrackRender.h"

namespace Corvane
{
namespace
{
void rampChannel(juce::AudioBuffer<float>& buffer, int channel, int n, float from, float to) noexcept
{
    if (from == 1.0f && to == 1.0f)
        return;
    buffer.applyGainRamp(channel, 0, n, from, to);
}
} // namespace

bool mixIntoBuffer(juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source, int length,
                   int offset, const float (&gains)[2], float monoGain) noexcept
{
    if (offset < 0 || destination.getNumChannels() < 1 || source.getNumChannels() < 1)
        return false;
    const int n = std::min({destination.getNumSamples() - offset, length, source.getNumSamples()});
    if (n <= 0)
        return false;
    const int sourceChannels = source.getNumChannels();
    const int destinationChannels = destination.getNumChannels();
    if (sourceChannels == 1 || destinationChannels == 1)
    {
        for (int c = 0; c < std::min(sourceChannels, destinationChannels); ++c)
            destination.addFrom(c, offset, source, c, 0, n, monoGain);
        if (sourceChannels == 1 && destinationChannels >= 2)
            destination.addFrom(1, offset, source, 0, 0, n, monoGain);
        return true;
    }
    destination.addFrom(0, offset, source, 0, 0, n, gains[0]);
    destination.addFrom(1, offset, source, 1, 0, n, gains[1]);
    return true;
}

bool mixToOutput(const TrackOutputTargets& targets, const juce::AudioBuffer<float>& source, int length,
                 const GraphConnection& entry, int segmentOffset, const float (&gains)[2],
                 float monoGain) noexcept
{
    const float g = juce::jlimit(0.0f, 1.0f, entry.gain);
    const float scaled[2] = {gains[0] * g, gains[1] * g};
    switch (entry.kind)
    {
    case 0:
        return targets.masterMix != nullptr &&
               mixIntoBuffer(*targets.masterMix, source, length, segmentOffset, scaled, monoGain * g);
    case 1:
        if (targets.deviceOutput == nullptr)
            return false;
        return addBusToOutput(*targets.deviceOutput, entry.index, stereoBusLayout, source, length,
                              segmentOffset, scaled[0], scaled[1], monoGain * g, 1.0f);
    case 2:
    case 3:
        if (entry.index < 0 || entry.index >= engineTrackCount || targets.busInputs == nullptr)
            return false;
        return mixIntoBuffer((*targets.busInputs)[static_cast<size_t>(entry.index)], source, length,
                             segmentOffset, scaled, monoGain * g);
    default:
        return false;
    }
}

// The track's speaker gains on a surround master; false for a stereo
// master or the neutral settings, which mix as stereo.
static bool surroundPanFor(const HostAudioProcessor& engine, const TrackRenderResult& result,
                           SurroundPanGains& gains) noexcept
{
    const int layout = engine.masterLayout.load(std::memory_order_relaxed);
    const auto& descriptor = masterLayoutDescriptor(layout);
    if (descriptor.channelCount <= 2 || result.track == nullptr)
        return false;
    const auto& track = *result.track;
    const float stored[4] = {track.surroundAzimuthDeg.load(std::memory_order_relaxed),
                             track.surroundElevationDeg.load(std::memory_order_relaxed),
                             track.surroundWidthDeg.load(std::memory_order_relaxed),
                             track.surroundLfeSend.load(std::memory_order_relaxed)};
    float values[4];
    for (int k = 0; k < 4; ++k)
    {
        const float automated = result.automatedSurround[k];
        values[k] = std::isfinite(automated) && automated > -999.0f ? automated : stored[k];
    }
    computeSurroundPanGains(gains, layout, values[0], values[1], values[2], values[3]);
    return !gains.stereoPassthrough;
}

void applyTrackRenderResult(HostAudioProcessor& engine, const TrackRenderResult& result,
                            const TrackOutputTargets& targets) noexcept
{
    if (result.numSamples <= 0 || result.trackIndex < 0 || result.trackIndex >= engineTrackCount ||
        result.buffer == nullptr || result.track == nullptr)
        return;
    auto& buffer = *result.buffer;
    auto& track = *result.track;
    const int t = result.trackIndex;
    auto& state = engine.trackOutputStates[static_cast<size_t>(t)];
    const int n = std::min(result.numSamples, buffer.getNumSamples());
    const double rate = engine.currentSampleRate.load(std::memory_order_relaxed);
    const bool offline = engine.offlineRenderActive.load(std::memory_order_relaxed) != 0;

    // Silence fade (the extra outputs follow it).
    rampGain(state.silenceFadeLevel, n, result.silent != 0 ? 0.0f : 1.0f, rate);
    deliverBeatsRowOutputs(result, targets);
    sendHostedInstrumentAuxOutputs(result, targets);

    // Meter figures and slot readings gathered by the render.
    if (auto* scratch = result.scratch)
    {
        if (scratch->chainInputMeterOff)
            engine.meterBank.clearTrackChainInput(t);
        else
            engine.meterBank.updateTrackChainInput(t, scratch->chainInputPeaks[0],
                                                   scratch->chainInputPeaks[1]);
        engine.meterBank.setTrackBlockPeak(t, 0, scratch->postEffectsPeaks[0], scratch->postEffectsPeaks[1]);
        for (int i = 0; i < scratch->loadCount; ++i)
        {
            const auto& entry = scratch->loads[static_cast<size_t>(i)];
            if (entry.slot != nullptr)
                engine.meterBank.updateSlotLoad(t, entry.index,
                                                static_cast<std::uint64_t>(entry.slot->serial), entry.load);
        }
        for (int i = 0; i < scratch->meterCount; ++i)
        {
            const auto& entry = scratch->meters[static_cast<size_t>(i)];
            if (entry.slot != nullptr)
                engine.meterBank.updateSlotLevels(t, entry.index,
                                                  static_cast<std::uint64_t>(entry.slot->serial), entry.mode,
                                                  entry.level0, entry.level1);
        }
    }

    // Output gains, slewed; the first block takes its gains at once.
    GainPairRamp ramp;
    rampGainPair(ramp, state.previousGains, state.previousGain, n, result.outputGains, result.gain, rate);

    // Fade-in after a return from silence.
    if (state.fadeInLevel < 1.0f && n > 0)
    {
        const auto [from, to] = rampGain(state.fadeInLevel, n, 1.0f, rate);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            rampChannel(buffer, c, n, from, to);
    }

    // Post-fader peaks.
    if (buffer.getNumChannels() > 0 && !buffer.hasBeenCleared())
    {
        const float left = buffer.getMagnitude(0, 0, n) * ramp.toGains[0];
        const float right = buffer.getMagnitude(buffer.getNumChannels() > 1 ? 1 : 0, 0, n) * ramp.toGains[1];
        engine.meterBank.setTrackBlockPeak(t, 1, left, right);
    }
    else
    {
        engine.meterBank.setTrackBlockPeak(t, 1, 0.0f, 0.0f);
    }

    // Sidechain feed.
    if (engine.renderGraph != nullptr && engine.renderGraph->sidechainSourceMask.test(t) &&
        result.contentPreview == 0 && result.implicitlySoloed == 0)
    {
        auto& sidechain = engine.sidechainSourceBuffers[static_cast<size_t>(t)];
        const int m = std::min(sidechain.getNumSamples(), n);
        if (sidechain.getNumChannels() > 0 && m > 0)
        {
            const int channels = std::min(buffer.getNumChannels(), sidechain.getNumChannels());
            for (int c = 0; c < channels; ++c)
            {
                if (buffer.hasBeenCleared())
                    juce::FloatVectorOperations::clear(sidechain.getWritePointer(c), m);
                else
                    sidechain.copyFrom(c, 0, buffer, c, 0, m);
            }
            if (channels == 1 && sidechain.getNumChannels() >= 2)
                sidechain.copyFrom(1, 0, sidechain, 0, 0, m);
            if (buffer.getNumChannels() == 1)
            {
                for (int c = 0; c < sidechain.getNumChannels(); ++c)
                    sidechain.applyGainRamp(c, 0, m, ramp.fromVolume, ramp.toVolume);
            }
            else
            {
                sidechain.applyGainRamp(0, 0, m, ramp.fromGains[0], ramp.toGains[0]);
                if (sidechain.getNumChannels() > 1)
                    sidechain.applyGainRamp(1, 0, m, ramp.fromGains[1], ramp.toGains[1]);
            }
        }
    }

    // Track delay line (user delay plus latency compensation) while rolling.
    if (!(result.contentPreview != 0 && result.silent == 0))
    {
        const int delay = track.delayOffsetSamples.load(std::memory_order_relaxed) +
                          static_cast<int>(result.compensationDelay);
        const bool rolling = offline ? engine.offlineRenderPlaying.load(std::memory_order_relaxed) != 0
                                     : engine.playing.load(std::memory_order_relaxed) &&
                                           !engine.countInHold.load(std::memory_order_relaxed);
        if (delay > 0 && rolling && track.delayLine.getNumSamples() > 1)
        {
            if (track.delayLineRestartPending.exchange(false))
            {
                if (!track.delayLine.hasBeenCleared())
                    track.delayLine.clear();
                track.delayWritePosition = 0;
            }
            delayWithExternalIndex(track.delayLine, track.delayWritePosition, buffer, n, delay);
        }
    }

    // Output gain ramp on the buffer.
    if (buffer.getNumChannels() == 1)
    {
        rampChannel(buffer, 0, n, ramp.fromVolume, ramp.toVolume);
    }
    else if (buffer.getNumChannels() >= 2)
    {
        rampChannel(buffer, 0, n, ramp.fromGains[0], ramp.toGains[0]);
        rampChannel(buffer, 1, n, ramp.fromGains[1], ramp.toGains[1]);
    }

    // Main output.
    const float unity[2] = {1.0f, 1.0f};
    if (result.routingNode != nullptr && result.implicitlySoloed == 0)
    {
        if (result.contentPreview != 0 && result.silent == 0)
        {
            if (targets.masterMix != nullptr)
                mixIntoBuffer(*targets.masterMix, buffer, n, result.segmentOffset, unity, 1.0f);
        }
        else
        {
            const auto& node = *result.routingNode;
            // A surround master spreads the track over its speakers.
            SurroundPanGains surround;
            const bool spread = targets.masterMix != nullptr && surroundPanFor(engine, result, surround);
            bool any = false;
            for (int i = 0; i < node.connectionCount && i < graphConnectionCapacity; ++i)
            {
                const auto& entry = node.connections[i];
                if (spread && entry.kind == 0)
                    any = mixSurround(*targets.masterMix, buffer, n, result.segmentOffset, surround,
                                      juce::jlimit(0.0f, 1.0f, entry.gain)) ||
                          any;
                else
                    any = mixToOutput(targets, buffer, n, entry, result.segmentOffset, unity, 1.0f) || any;
            }
            if (node.connectionCount > 0 && !any && targets.masterMix != nullptr)
                mixIntoBuffer(*targets.masterMix, buffer, n, result.segmentOffset, unity, 1.0f);
        }
    }

    // Track output meters.
    meterTrackBuffer(engine, t, buffer, n, result.meterOff != 0, 1.0f, 1.0f);
}

void renderLevelSerially(TrackRenderPass& pass, const RenderLevel& level,
                         const TrackRenderInputs& inputs) noexcept
{
    if (inputs.context == nullptr || inputs.targets.busInputs == nullptr)
        return;
    auto& engine = pass.engine;
    for (int i = 0; i < level.count && i < engineTrackCount; ++i)
    {
        const int t = level.slots[i];
        if (t < 0 || t >= engineTrackCount)
            continue;
        const auto& plan = pass.plan(t);
        if (plan.render == 0)
            continue;
        TrackRenderJob job;
        pass.beginTrackJob(job, plan, engine.renderScratch[static_cast<size_t>(t)], *inputs.context,
                           *inputs.targets.busInputs);
        if (!job.isValid())
            continue;
        TrackRenderResult result;
        renderTrackBlock(engine, result, job, 0);
        deliverJobMidi(engine, *job.scratch);
        applyTrackRenderResult(engine, result, inputs.targets);
    }
}
} // namespace Corvane
