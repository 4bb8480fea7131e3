#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Engine/InstrumentModulation.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/TrackMidiStages.h"
#include "Corvane/Plugins/PluginCallGuard.h"

#include <cmath>

namespace Corvane
{
namespace
{
const juce::AudioBuffer<float>* sidechainFor(HostAudioProcessor& engine, int source) noexcept
{
    if (source < 0)
        return nullptr;
    if (source < engineTrackCount)
    {
        const auto& buffer = engine.sidechainSourceBuffers[static_cast<size_t>(source)];
        return buffer.getNumSamples() > 0 ? &buffer : &engine.clearedStereoBuffer;
    }
    if (source < engineTrackCount + HostAudioProcessor::maxInputChannels)
    {
        const auto index = static_cast<size_t>(source - engineTrackCount);
        if (engine.inputSidechainHoldsInput[index] != 0)
            return &engine.inputSidechainBuffers[index];
    }
    return &engine.clearedStereoBuffer;
}

// The route request of an instrument output, or null.
const SecondaryOutput* findAuxRequest(const EngineGraphSnapshot* graph, int track, int output) noexcept
{
    if (graph == nullptr)
        return nullptr;
    for (int i = 0; i < graph->secondaryOutputCount; ++i)
    {
        const auto& entry = graph->secondaryOutputs[i];
        if (entry.kind == 1 && entry.trackIndex == track && entry.index == output)
            return &entry;
    }
    return nullptr;
}

void mixInstrumentIntoMain(juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& instrument,
                           int length) noexcept
{
    if (instrument.hasBeenCleared() || length < 1)
        return;
    const bool wasClear = main.hasBeenCleared();
    for (int c = 0; c < main.getNumChannels(); ++c)
    {
        const int source = std::min(c, instrument.getNumChannels() - 1);
        if (wasClear)
            main.copyFrom(c, 0, instrument, source, 0, length);
        else
            main.addFrom(c, 0, instrument, source, 0, length);
    }
}
} // namespace

float instrumentLoad(std::int64_t startTicks, double blockSeconds) noexcept
{
    const double ticksPerSecond = static_cast<double>(juce::Time::getHighResolutionTicksPerSecond());
    if (!(blockSeconds > 0.0) || !(ticksPerSecond > 0.0))
        return -1.0f;
    const auto elapsed = static_cast<double>(juce::Time::getHighResolutionTicks() - startTicks);
    return static_cast<float>(elapsed / ticksPerSecond / blockSeconds);
}

void fillMissingOutputChannels(juce::AudioBuffer<float>& buffer, int produced, int length) noexcept
{
    if (produced <= 0 || produced >= buffer.getNumChannels() || length <= 0 || buffer.hasBeenCleared())
        return;
    const int n = std::min(length, buffer.getNumSamples());
    for (int c = produced; c < buffer.getNumChannels(); ++c)
        buffer.copyFrom(c, 0, buffer, produced - 1, 0, n);
}

void captureMidiOutput(TrackRenderScratch& scratch, const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
        scratch.midiOut.append(metadata.data, metadata.numBytes, nullptr, metadata.samplePosition);
}

void addChannelWithGain(juce::AudioBuffer<float>& destination, int destinationChannel, int destinationStart,
                        const juce::AudioBuffer<float>& source, int sourceChannel, int sourceStart,
                        float gain, int length) noexcept
{
    if (length < 1 || source.hasBeenCleared())
        return;
    // A cleared destination holds zeros, so adding copies.
    destination.addFrom(destinationChannel, destinationStart, source, sourceChannel, sourceStart, length,
                        gain);
}

void prepareInstrumentModulation(const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    auto& state = job.track->midiState;
    const float automatedGain = state.automatedInstrumentGainDb.exchange(
        std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
    const float automatedPan = state.automatedInstrumentPan.exchange(std::numeric_limits<float>::quiet_NaN(),
                                                                     std::memory_order_relaxed);
    state.effectiveInstrumentGainDb = std::isnan(automatedGain) ? job.instrumentOutputGainDb : automatedGain;
    state.effectiveInstrumentPan = std::isnan(automatedPan) ? job.instrumentOutputPan : automatedPan;
    state.displayedInstrumentGain.store(
        std::isnan(automatedGain) ? -1.0f : std::clamp((automatedGain + 60.0f) / 80.0f, 0.0f, 1.0f),
        std::memory_order_relaxed);
    state.displayedInstrumentPan.store(
        std::isnan(automatedPan) ? -1.0f : std::clamp((automatedPan + 1.0f) * 0.5f, 0.0f, 1.0f),
        std::memory_order_relaxed);
    applyInstrumentModulators(job, job.scratch->trackMidi);
}

void restoreInstrumentModulation(const TrackRenderJob& job) noexcept
{
    restoreInstrumentModulators(job);
}

void renderInstrument(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    auto& track = *job.track;
    auto& scratch = *job.scratch;
    auto& main = scratch.main;
    auto& midi = scratch.trackMidi;
    const auto& context = *job.context;
    const int length = main.getNumSamples();

    auto& instrumentBuffer = scratch.instrument;
    if (instrumentBuffer.getNumChannels() != main.getNumChannels() ||
        instrumentBuffer.getNumSamples() != length)
        instrumentBuffer.setSize(main.getNumChannels(), length, false, false, true);
    if (!instrumentBuffer.hasBeenCleared())
        instrumentBuffer.clear();

    prepareInstrumentModulation(job);
    const double blockSeconds = context.sampleRate > 0.0 ? length / context.sampleRate : 0.0;

    if (auto* builtIn = track.internalInstrument.get())
    {
        if (builtIn->acceptsSidechain())
            builtIn->setSidechainBuffer(
                sidechainFor(engine, track.resolvedSidechainSource.load(std::memory_order_relaxed)));
        if (context.offline == 0)
            builtIn->feedNoteDisplay(midi, context.segmentOffset, context.sampleRate);
        const auto start = juce::Time::getHighResolutionTicks();
        builtIn->process(instrumentBuffer, midi);
        scratch.instrumentLoad = instrumentLoad(start, blockSeconds);

        const int outputs = std::min(builtIn->getNumAuxOutputs(), 64);
        for (int i = 0; i < outputs; ++i)
        {
            const auto* output = builtIn->getAuxOutputBuffer(i);
            if (output == nullptr)
                continue;
            const auto* request = findAuxRequest(engine.renderGraph, job.trackIndex, i);
            if (request == nullptr || request->hasConnections ||
                (request->targetCount > 0 && builtIn->isMasterOutputTarget(request->targets[0])))
                continue;
            if (!builtIn->isAuxOutputActive(i))
                continue;
            const float gains[2] = {1.0f, 1.0f};
            mixIntoBuffer(main, *output, length, 0, gains, 1.0f);
        }
    }
    else if (auto* hosted = track.instrument; hosted != nullptr &&
                                              !track.instrumentQuarantined.load(std::memory_order_acquire) &&
                                              !track.instrumentGuarded.load(std::memory_order_acquire))
    {
        const int outputs = track.instrumentOutputChannels.load(std::memory_order_relaxed);
        const int needed = std::max({job.channelCount, instrumentBuffer.getNumChannels(), outputs});
        const auto start = juce::Time::getHighResolutionTicks();
        bool ok = false;
        if (needed > instrumentBuffer.getNumChannels() && needed <= scratch.wide.getNumChannels())
        {
            auto& wide = scratch.wide;
            juce::AudioBuffer<float> view(wide.getArrayOfWritePointers(), needed, length);
            view.clear();
            ok = PluginCallGuard::processBlockGuarded(*hosted, view, midi);
            if (ok)
            {
                for (int c = 0; c < instrumentBuffer.getNumChannels(); ++c)
                    instrumentBuffer.copyFrom(c, 0, view, c, 0, length);
                routeHostedAuxOutputs(job, view, length, engine.renderGraph);
            }
        }
        else if (needed <= instrumentBuffer.getNumChannels())
        {
            ok = PluginCallGuard::processBlockGuarded(*hosted, instrumentBuffer, midi);
        }
        else
        {
            // Wider than prepared for: silent until the message thread grows the scratch.
            engine.instrumentWidthShortfallCount.fetch_add(1, std::memory_order_relaxed);
            ok = true;
        }
        scratch.instrumentLoad = instrumentLoad(start, blockSeconds);
        if (!ok)
        {
            track.instrumentQuarantined.store(true, std::memory_order_release);
            instrumentBuffer.clear();
            engine.requestLatencyRefresh();
        }
        else
        {
            fillMissingOutputChannels(instrumentBuffer, hosted->getTotalNumOutputChannels(), length);
            if (hosted->producesMidi() && !midi.isEmpty())
                captureMidiOutput(scratch, midi);
        }
    }
    track.midiState.instrumentLoad.store(scratch.instrumentLoad, std::memory_order_relaxed);

    mixInstrumentIntoMain(main, instrumentBuffer, length);
}

void routeHostedAuxOutputs(const TrackRenderJob& job, const juce::AudioBuffer<float>& wide, int length,
                           const EngineGraphSnapshot* graph) noexcept
{
    if (!job.isValid() || length < 1)
        return;
    auto& track = *job.track;
    auto& scratch = *job.scratch;
    const int count = std::min(track.instrumentAuxBusCount, 16);
    for (int i = 0; i < count; ++i)
    {
        const auto* request = findAuxRequest(graph, job.trackIndex, i);
        const auto& bus = track.instrumentAuxBuses[static_cast<size_t>(i)];
        auto& aux = scratch.aux[static_cast<size_t>(i)];
        if (request == nullptr || !request->hasConnections || bus.channelCount <= 0 || bus.firstChannel < 0 ||
            bus.firstChannel >= wide.getNumChannels() || aux.getNumChannels() < 1 ||
            aux.getNumSamples() < length)
            continue;
        const int copied = std::min({bus.channelCount, 2, wide.getNumChannels() - bus.firstChannel});
        for (int c = 0; c < aux.getNumChannels(); ++c)
        {
            if (c < copied)
                aux.copyFrom(c, 0, wide, bus.firstChannel + c, 0, length);
            else if (c == 1 && bus.channelCount == 1)
                aux.copyFrom(1, 0, aux, 0, 0, length);
            else
                aux.clear(c, 0, length);
        }
        scratch.auxProduced[static_cast<size_t>(i)] = 1;
    }
}

void sendHostedInstrumentAuxOutputs(const TrackRenderResult& result,
                                    const TrackOutputTargets& targets) noexcept
{
    if (result.track == nullptr || result.scratch == nullptr || result.track->instrument == nullptr ||
        targets.graph == nullptr)
        return;
    const auto& track = *result.track;
    const auto& scratch = *result.scratch;
    const int count = std::min(track.instrumentAuxBusCount, 16);
    const float gains[2] = {1.0f, 1.0f};
    for (int i = 0; i < count; ++i)
    {
        const auto& aux = scratch.aux[static_cast<size_t>(i)];
        if (scratch.auxProduced[static_cast<size_t>(i)] == 0 || aux.getNumChannels() < 1)
            continue;
        const auto* request = findAuxRequest(targets.graph, result.trackIndex, i);
        if (request == nullptr)
            continue;
        const int n = std::min(result.numSamples, aux.getNumSamples());
        for (int c = 0; c < request->connectionCount; ++c)
            mixToOutput(targets, aux, n, request->connections[c], result.segmentOffset, gains, 0.5f);
    }
}
} // namespace Corvane
