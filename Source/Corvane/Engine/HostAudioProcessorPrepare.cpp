#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/RenderWorkerPool.h"

#include "Corvane/Common/RtSanity.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"

#include <cmath>

namespace
{
constexpr int trackCount = Corvane::engineTrackCount;
constexpr int minimumWideChannels = 8;
constexpr int primeChannels = 31;
constexpr int primeSamples = 64;
// 48 controller messages and 2,048 note-offs at position 0.
constexpr int panicBufferBytes = 19888;

// Content not kept, allocation reused when large enough; clears only what
// was marked clear.
void sizeBuffer(juce::AudioBuffer<float>& buffer, int channels, int samples)
{
    if (buffer.getNumChannels() == channels && buffer.getNumSamples() == samples)
        return;
    buffer.setSize(channels, samples, false, false, true);
}

void addChannelMessages(juce::MidiBuffer& midi)
{
    for (int channel = 1; channel <= 16; ++channel)
    {
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, 123, 0), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, 120, 0), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, 121, 0), 0);
    }
}

void prepareHostedEffect(juce::AudioPluginInstance& plugin, juce::AudioPlayHead* playHead, int outputChannels,
                         double sampleRate, int blockSize)
{
    plugin.setPlayHead(playHead);
    plugin.enableAllBuses();
    for (int bus = 1; bus < plugin.getBusCount(true); ++bus)
        if (auto* input = plugin.getBus(true, bus))
            input->enable(false);
    plugin.setPlayConfigDetails(2, outputChannels, sampleRate, blockSize * 4);
}
} // namespace

void HostAudioProcessor::prepareToPlay(double sampleRate, int blockSize)
{
    Corvane::RtSanity::check("HostAudioProcessor::prepareToPlay");
    // A rate that is not a positive number would stall every position; the
    // engine keeps the one it has. A block size below 1 gets buffers of 1.
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0)
    {
        rejectedTransportValueCount.fetch_add(1);
        return;
    }
    if (blockSize < 1)
    {
        rejectedTransportValueCount.fetch_add(1);
        blockSize = 1;
    }
    if (offlineRenderBusy.load() || projectLoading.load())
    {
        pendingSampleRate.store(sampleRate);
        pendingBlockSize.store(blockSize);
        pendingPrepare.store(true);
        return;
    }
    prepareEngine(sampleRate, blockSize);
}

void HostAudioProcessor::runDeferredPrepare()
{
    if (!pendingPrepare.exchange(false))
        return;
    const double rate = pendingSampleRate.load();
    const int block = pendingBlockSize.load();
    if (rate > 0.0 && block > 0)
        prepareEngine(rate, block);
}

void HostAudioProcessor::prepareEngine(double sampleRate, int blockSize)
{
    // A device that reports no block size still gets buffers to render into.
    blockSize = juce::jmax(1, blockSize);
    {
        const juce::ScopedLock lock(engineMutex);

        currentSampleRate.store(sampleRate);
        maxBlockSize.store(blockSize);
        setRateAndBufferSizeDetails(sampleRate, blockSize);

        for (auto& track : trackSlots)
            prepareTrackPlugins(track.get());

        sizeBlockLengthBuffers(blockSize);

        sizeBuffer(masterMixBuffer, juce::jmax(masterChannelCount.load(), 2), blockSize);
        surroundRenderer.prepare(blockSize, sampleRate);
        outputContinuityGuard.prepare(sampleRate);

        prepareMasterEffectSlots();

        sizeBuffer(inputCopyBuffer, juce::jmax(getTotalNumInputChannels(), 2), blockSize);
        inputCopyBuffer.clear();
        sizeBuffer(clickBuffer, 2, blockSize);

        int widest = minimumWideChannels;
        for (const auto& track : trackSlots)
            if (track != nullptr)
                widest = juce::jmax(widest, static_cast<int>(track->largestInstrumentChannelCount.load()));
        wideChannels = widest;
        for (int i = 0; i < trackCount; ++i)
        {
            auto& area = renderScratch[i];
            if (area.channels != 2 || area.samples != static_cast<std::uint32_t>(blockSize) ||
                area.wideChannels != static_cast<std::uint32_t>(wideChannels))
                Corvane::TrackRenderScratch::setSize(area, 2, static_cast<std::uint32_t>(blockSize),
                                                     static_cast<std::uint32_t>(wideChannels));
        }
        renderScratchBlock = static_cast<std::uint32_t>(blockSize);

        sizeBuffer(previewBuiltInBuffer, 2, blockSize);
        sizeBuffer(instrumentPrimeBuffer, primeChannels, primeSamples);

        resetMidiMessages.clear();
        resetMidiMessages.ensureSize(panicBufferBytes);
        addChannelMessages(resetMidiMessages);
        panicMidiMessages.clear();
        panicMidiMessages.ensureSize(panicBufferBytes);
        addChannelMessages(panicMidiMessages);
        for (int channel = 1; channel <= 16; ++channel)
            for (int note = 0; note < 128; ++note)
                panicMidiMessages.addEvent(
                    juce::MidiMessage::noteOff(channel, note, static_cast<juce::uint8>(0)), 0);

        sizeBuffer(listenBuffer, 2, blockSize);
        listenBuffer.clear();
        inputGainRamp.fill(1.0f);
        sizeBuffer(previewMixBuffer, 2, blockSize);
        sizeBuffer(previewInstrumentBuffer, juce::jmax(previewChannelCount.load(), 2), blockSize);

        masterMidi.ensureSize(midiScratchBytes);
        for (auto& buffer : sharedMidiScratch)
            buffer.ensureSize(midiScratchBytes);
        for (auto& bank : trackMidiScratch)
            for (auto& buffer : bank)
                buffer.ensureSize(midiScratchBytes);
        deviceMidiConsumer.reserve(midiQueueReserve);
        addressedMidiConsumer.reserve(midiQueueReserve);
        {
            const juce::ScopedLock queueLock(deviceMidiLock);
            deviceMidiProducer.reserve(midiQueueReserve);
        }
        {
            const juce::ScopedLock queueLock(addressedMidiLock);
            addressedMidiProducer.reserve(midiQueueReserve);
        }
    }
    // The render workers, when more than one would take part.
    if (const int workers = getEffectiveWorkerThreadCount(); workers >= 2 && workerPool != nullptr)
        workerPool->ensureThreads(workers);
    // Plug-ins may report new latencies once prepared.
    refreshLatencyPlanIfChanged();
}

void HostAudioProcessor::prepareAllTrackPlugins()
{
    for (auto& track : trackSlots)
        prepareTrackPlugins(track.get());
}

void HostAudioProcessor::prepareTrackPlugins(Track* track)
{
    if (track == nullptr)
        return;
    const double rate = currentSampleRate.load();
    const int block = maxBlockSize.load();

    track->modulatorEngine.prepare(rate);
    if (track->instrument != nullptr && !track->instrumentQuarantined.load())
        prepareInstrumentPlugin(track);
    if (track->internalInstrument != nullptr && rate > 0.0)
        track->internalInstrument->prepare(rate, block);
    if (track->beatsEngine != nullptr && rate > 0.0)
        track->beatsEngine->prepareToPlay(rate, block);

    // Their routing feeds the engine graph.
    if (track->internalInstrument != nullptr)
        track->internalInstrument->onAuxOutputRoutingChanged = [this] { publishEngineGraph(); };
    if (track->beatsEngine != nullptr)
        track->beatsEngine->onChanged = [this] { publishEngineGraph(); };

    for (int i = 0;; ++i)
    {
        EffectSlot* slot = nullptr;
        {
            const juce::SpinLock::ScopedLockType scoped(track->effectSlotsLock);
            if (i >= track->effectSlots.size())
                break;
            slot = track->effectSlots.getUnchecked(i);
        }
        if (slot == nullptr)
            continue;
        if (slot->plugin != nullptr && !slot->crashed.load())
        {
            prepareHostedEffect(*slot->plugin, this, juce::jmax(2, slot->plugin->getTotalNumOutputChannels()),
                                rate, block);
            slot->prepare(block, rate);
        }
        else if (slot->internalProcessor != nullptr && rate > 0.0)
        {
            slot->prepare(block, rate);
        }
    }
}

void HostAudioProcessor::prepareInstrumentPlugin(Track* track)
{
    Corvane::RtSanity::check("HostAudioProcessor::prepareInstrumentPlugin");
    if (track == nullptr || track->instrument == nullptr || track->instrumentQuarantined.load())
        return;
    auto& instrument = *track->instrument;
    const double rate = currentSampleRate.load();
    const int block = maxBlockSize.load();
    const int outputs = juce::jmax(2, instrument.getTotalNumOutputChannels());

    instrument.setPlayHead(this);
    instrument.addListener(&latencyChangeListener);
    instrument.setPlayConfigDetails(instrument.getTotalNumInputChannels(), outputs, rate, block * 4);
    instrument.prepareToPlay(rate, block * 4);
    const int channels = juce::jmax(2, instrument.getTotalNumOutputChannels());
    track->instrumentOutputChannels.store(channels);
    track->refreshInstrumentModulation();
    ensureRenderScratchWideCapacity(channels);
    if (channels > track->largestInstrumentChannelCount.load())
        track->largestInstrumentChannelCount.store(channels);
}

void HostAudioProcessor::prepareMasterEffectSlots()
{
    const double rate = currentSampleRate.load();
    const int block = maxBlockSize.load();
    for (int i = 0;; ++i)
    {
        EffectSlot* slot = nullptr;
        {
            const juce::SpinLock::ScopedLockType scoped(masterEffectSlotsLock);
            if (i >= masterEffectSlots.size())
                break;
            slot = masterEffectSlots.getUnchecked(i);
        }
        if (slot == nullptr)
            continue;
        if (slot->plugin != nullptr && !slot->crashed.load())
        {
            prepareHostedEffect(*slot->plugin, this, 2, rate, block);
            if (rate > 0.0)
                slot->prepare(block, rate);
        }
        else if (slot->internalProcessor != nullptr && rate > 0.0)
        {
            slot->prepare(block, rate);
        }
    }
}

void HostAudioProcessor::sizeBlockLengthBuffers(int blockSize)
{
    Corvane::RtSanity::check("HostAudioProcessor::sizeBlockLengthBuffers");
    blockSize = juce::jmax(1, blockSize);
    sizeBuffer(stereoBlockBuffer, 2, blockSize);
    for (auto& buffer : trackScratchBuffers)
    {
        if (buffer.getNumChannels() == 2 && buffer.getNumSamples() == blockSize)
            continue;
        buffer.setSize(2, blockSize, false, false, true);
        buffer.clear();
    }
    for (auto& buffer : sidechainSourceBuffers)
        sizeBuffer(buffer, 2, blockSize);
    sizeBuffer(clearedStereoBuffer, 2, blockSize);
    clearedStereoBuffer.clear();
    for (auto& buffer : inputSidechainBuffers)
        sizeBuffer(buffer, 2, blockSize);
}

void HostAudioProcessor::ensureRenderScratchWideCapacity(int channelCount)
{
    Corvane::RtSanity::check("HostAudioProcessor::ensureRenderScratchWideCapacity");
    if (renderScratch == nullptr)
        return;
    const int wide = juce::jmax(channelCount, minimumWideChannels);
    if (wide <= wideChannels)
        return;
    const int samples = juce::jmax(static_cast<int>(renderScratchBlock), maxBlockSize.load());
    if (samples <= 0)
        return;
    const juce::ScopedLock lock(engineMutex);
    for (int i = 0; i < trackCount; ++i)
    {
        auto& area = renderScratch[i];
        Corvane::TrackRenderScratch::setSize(area, juce::jmax<std::uint32_t>(area.channels, 2),
                                             static_cast<std::uint32_t>(samples),
                                             static_cast<std::uint32_t>(wide));
    }
    wideChannels = wide;
    renderScratchBlock = static_cast<std::uint32_t>(samples);
}

void HostAudioProcessor::ensureRenderScratchBlock(int blockSize)
{
    Corvane::RtSanity::check("HostAudioProcessor::ensureRenderScratchBlock");
    blockSize = juce::jmax(1, blockSize);
    for (int i = 0; i < trackCount; ++i)
    {
        auto& area = renderScratch[i];
        if (area.samples < static_cast<std::uint32_t>(blockSize))
            Corvane::TrackRenderScratch::setSize(area, 2, static_cast<std::uint32_t>(blockSize),
                                                 static_cast<std::uint32_t>(wideChannels));
    }
    if (masterMixBuffer.getNumSamples() < blockSize)
        sizeBuffer(masterMixBuffer, juce::jmax(masterChannelCount.load(), 2), blockSize);
    if (clickBuffer.getNumSamples() < blockSize)
        sizeBuffer(clickBuffer, 2, blockSize);
}
