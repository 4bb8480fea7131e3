#include "Corvane/Engine/EffectSlot.h"

#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Engine/EngineSerials.h"
#include "Corvane/Plugins/Clap/ClapPluginInstance.h"
#include "Corvane/Plugins/Hosting/HostedInstancePreparation.h"
#include "Corvane/Plugins/PluginCallGuard.h"
#include "Corvane/Plugins/PluginInstanceLifecycle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
std::atomic<bool> corruptionReported{false};
// The corrupted address, kept for the message thread to log (the audio
// thread never writes the log).
std::atomic<std::uintptr_t> corruptionAddress{0};

int maxBlockFor(int blockSize)
{
    const int block = juce::jmax(1, blockSize);
    return juce::jmax(block, 4 * block);
}

void sizeIfDifferent(juce::AudioBuffer<float>& buffer, int channels, int samples)
{
    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != samples)
        buffer.setSize(channels, samples, false, true, false);
}

// The slot's pan law: unity at the centre, no step just off it.
void panGains(float pan, float& left, float& right) noexcept
{
    const float theta = (pan + 1.0f) * 3.1415927f / 4.0f;
    left = std::min(1.0f, 1.4142135f * std::cos(theta));
    right = std::min(1.0f, 1.4142135f * std::sin(theta));
}

bool copyInto(juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept
{
    const int channels = source.getNumChannels();
    const int samples = source.getNumSamples();
    if (destination.getNumChannels() < channels || destination.getNumSamples() < samples)
        return false;
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::copy(destination.getWritePointer(c), source.getReadPointer(c), samples);
    return true;
}
} // namespace

EffectSlot::EffectSlot() : uid(Corvane::newEngineUid()), serial(Corvane::takeEngineSerial()) {}

EffectSlot::~EffectSlot()
{
    mainBuffer.setSize(0, 0);
    dryBuffer.setSize(0, 0);
    sidechainBuffer.setSize(0, 0);
    wideBuffer.setSize(0, 0);
    modulationBridge.reset();
    internalProcessor.reset();
    Corvane::PluginInstanceLifecycle::release(std::exchange(plugin, nullptr));
}

void EffectSlot::prepare(int blockSize, double sampleRate)
{
    modulatorEngine.prepare(sampleRate);
    const int maxBlock = maxBlockFor(blockSize);
    sizeIfDifferent(mainBuffer, 2, maxBlock);
    const bool faulted = plugin != nullptr && crashed.load(std::memory_order_relaxed);
    if (plugin != nullptr && !faulted)
    {
        const bool wantSidechain = sidechainSourceId != 0;
        prepareHostedInstance(*plugin, blockSize, wantSidechain, sampleRate);
        sidechainRequested = wantSidechain && plugin->getBusCount(true) >= 2;
        configureHostedBuses(blockSize);
    }
    if (isInternal && internalProcessor != nullptr && sampleRate > 0.0)
        internalProcessor->prepare(sampleRate, juce::jmax(1, blockSize));

    // The dry copy holds every channel the slot may see.
    const int dryChannels = juce::jmax(2, static_cast<int>(wideBuffer.getNumChannels()));
    sizeIfDifferent(dryBuffer, dryChannels, maxBlock);
    latencyDelay.prepare(juce::jmax(currentLatencySamples(), static_cast<int>(latencySamples.load())) + 1);

    if (!faulted)
        refreshModulationBridge();
}

void EffectSlot::release()
{
    if (plugin != nullptr && !crashed.load(std::memory_order_relaxed))
        plugin->releaseResources();
    for (auto* buffer : {&mainBuffer, &sidechainBuffer, &wideBuffer})
        if (buffer->getNumChannels() != 0 || buffer->getNumSamples() != 0)
            buffer->setSize(0, 0);
    keyChannels = 0;
    mainInputChannels = 0;
    mainOutputChannels = 0;
}

void EffectSlot::refreshModulationBridge()
{
    if (!isInternal && plugin != nullptr)
    {
        if (modulationBridge == nullptr)
            modulationBridge = std::make_unique<VstModulationBridge>();
        modulationBridge->bind(plugin);
    }
    else if (modulationBridge != nullptr)
    {
        modulationBridge->clear();
    }
}

void EffectSlot::reapplySidechainConfig(int blockSize, double sampleRate)
{
    if (blockSize < 1 || sampleRate <= 0.0 || plugin == nullptr || crashed.load())
        return;
    plugin->releaseResources();
    prepareHostedInstance(*plugin, blockSize, sidechainSourceId != 0, sampleRate);
    sidechainRequested = sidechainSourceId != 0 && plugin->getBusCount(true) >= 2;
    configureHostedBuses(blockSize);
}

void EffectSlot::configureHostedBuses(int blockSize)
{
    int n = juce::jmax(blockSize, 1) * 4;
    n = (n + 3) / 4 * 4;

    int key = 0;
    if (plugin != nullptr && plugin->getBusCount(true) > 1)
    {
        if (auto* bus = plugin->getBus(true, 1); bus != nullptr && bus->isEnabled())
        {
            key = bus->getNumberOfChannels();
            if (key > 2)
            {
                bus->enable(false);
                key = 0;
            }
            else if (key >= 1 &&
                     (sidechainBuffer.getNumChannels() != 2 || sidechainBuffer.getNumSamples() != n))
            {
                sidechainBuffer.setSize(2, n);
                sidechainBuffer.clear();
            }
        }
    }
    keyChannels = key;
    const int totalIns = plugin != nullptr ? plugin->getTotalNumInputChannels() : 0;
    mainInputChannels = juce::jmax(totalIns - key, 0);
    mainOutputChannels = plugin != nullptr ? juce::jmax(plugin->getTotalNumOutputChannels(), 0) : 0;
    const int wide = juce::jmax(mainInputChannels, mainOutputChannels);
    if (wide >= 3 && wide <= wideChannelCap &&
        (wideBuffer.getNumChannels() != wide || wideBuffer.getNumSamples() != n))
        wideBuffer.setSize(wide, n);

    if (plugin == nullptr)
        return;
    juce::String suffix;
    if (wide < 3)
        suffix = mainOutputChannels == 1 ? " [narrow]" : "";
    else if (wide <= wideChannelCap)
        suffix = " [wide view]";
    else
        suffix = " [SKIPPED: needs " + juce::String(wide) + " channels, cap is " +
                 juce::String(wideChannelCap) + "]";
    juce::Logger::writeToLog(
        "[HostedPlugin] slot serial=" + juce::String(serial) + " plugin='" + plugin->getName() +
        "' sourceId=" + juce::String(sidechainSourceId) +
        " requested=" + juce::String(sidechainRequested ? 1 : 0) + " keyChannels=" + juce::String(key) +
        " mainIns=" + juce::String(mainInputChannels) + " mainOuts=" + juce::String(mainOutputChannels) +
        " totalIns=" + juce::String(totalIns) + suffix);
}

void EffectSlot::clearTail()
{
    const juce::SpinLock::ScopedLockType scoped(lock);
    if (plugin != nullptr && !crashed.load())
    {
        if (dynamic_cast<Corvane::Clap::ClapPluginInstance*>(plugin) != nullptr)
            clapResetPending.store(true);
        else
            Corvane::resetPluginInstance(*plugin);
    }
    if (internalProcessor != nullptr)
        internalProcessor->clearTails();
    latencyDelay.clear();
    needsTailClear.store(0);
    clearing.store(0);
}

//==============================================================================
void EffectSlot::process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                         const Corvane::BlockTransportInfo* position, double tempoBpm) noexcept
{
    const auto* sidechain = std::exchange(sidechainInput, nullptr);

    const float pendingMixValue = pendingMix.exchange(std::numeric_limits<float>::quiet_NaN());
    const float pendingPanValue = pendingPan.exchange(std::numeric_limits<float>::quiet_NaN());
    const bool tookMix = !std::isnan(pendingMixValue);
    const bool tookPan = !std::isnan(pendingPanValue);
    const float mix =
        juce::jlimit(0.0f, 1.0f, tookMix ? pendingMixValue : mixLevel.load(std::memory_order_relaxed));
    const float panValue =
        juce::jlimit(-1.0f, 1.0f, tookPan ? pendingPanValue : pan.load(std::memory_order_relaxed));
    appliedMix.store(tookMix ? mix : -1.0f, std::memory_order_relaxed);
    appliedPan.store(tookPan ? 0.5f * (panValue + 1.0f) : -1.0f, std::memory_order_relaxed);

    const bool runsWhenDry = isInternal
                                 ? (internalProcessor != nullptr && internalProcessor->processesAtZeroMix())
                                 : plugin != nullptr;
    const int delay = latencySamples.load(std::memory_order_relaxed);
    const bool delayUsable = delay > 0 && latencyDelay.ring.getNumSamples() >= 2;
    auto runEffect = [&]
    {
        if (isInternal)
            processInternal(buffer, position, tempoBpm);
        else
            processHosted(buffer, midi, sidechain);
    };

    if (mix <= 0.0f)
    {
        if (runsWhenDry && copyInto(dryBuffer, buffer))
        {
            juce::AudioBuffer<float> dry(dryBuffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                         buffer.getNumSamples());
            if (delayUsable)
                latencyDelay.process(dry, delay);
            runEffect();
            copyInto(buffer, dry);
        }
        else if (delayUsable)
        {
            latencyDelay.process(buffer, delay);
        }
        return;
    }

    float gainLeft = 1.0f, gainRight = 1.0f;
    const bool panApplies = buffer.getNumChannels() == 2;
    if (panApplies)
        panGains(panValue, gainLeft, gainRight);

    if (mix >= 1.0f)
    {
        if (delayUsable && copyInto(dryBuffer, buffer))
        {
            juce::AudioBuffer<float> dry(dryBuffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                         buffer.getNumSamples());
            latencyDelay.process(dry, delay);
        }
        runEffect();
        if (panApplies && !buffer.hasBeenCleared() && (gainLeft != 1.0f || gainRight != 1.0f))
        {
            buffer.applyGain(0, 0, buffer.getNumSamples(), gainLeft);
            buffer.applyGain(1, 0, buffer.getNumSamples(), gainRight);
        }
        return;
    }

    if (!copyInto(dryBuffer, buffer))
    {
        // No room for the dry copy: the effect is heard fully wet this block.
        runEffect();
        return;
    }
    juce::AudioBuffer<float> dry(dryBuffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                 buffer.getNumSamples());
    if (delayUsable)
        latencyDelay.process(dry, delay);
    if (isInternal)
    {
        if (internalProcessor != nullptr)
        {
            internalProcessor->setDryBuffer(&dry);
            processInternal(buffer, position, tempoBpm);
            internalProcessor->setDryBuffer(nullptr);
        }
    }
    else
    {
        processHosted(buffer, midi, sidechain);
    }
    const float d = 1.0f - mix;
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() == 2)
    {
        const float wetLeft = mix * gainLeft;
        const float wetRight = mix * gainRight;
        float* out0 = buffer.getWritePointer(0);
        float* out1 = buffer.getWritePointer(1);
        const float* dry0 = dry.getReadPointer(0);
        const float* dry1 = dry.getReadPointer(1);
        for (int i = 0; i < n; ++i)
        {
            out0[i] = dry0[i] * d + out0[i] * wetLeft;
            out1[i] = dry1[i] * d + out1[i] * wetRight;
        }
    }
    else
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            float* out = buffer.getWritePointer(c);
            const float* in = dry.getReadPointer(c);
            for (int i = 0; i < n; ++i)
                out[i] = in[i] * d + out[i] * mix;
        }
    }
}

void EffectSlot::processInternal(juce::AudioBuffer<float>& buffer,
                                 const Corvane::BlockTransportInfo* position, double tempoBpm) noexcept
{
    auto* processor = internalProcessor.get();
    if (processor == nullptr)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(processor);
    if ((static_cast<std::uint64_t>(address) >> 47) != 0)
    {
        // Reported once per process, by the message thread.
        if (!corruptionReported.exchange(true))
            corruptionAddress.store(address);
        return;
    }
    processor->setTempo(tempoBpm);
    if (position != nullptr)
        processor->setTransportInfo(*position);
    processor->process(buffer);
}

void EffectSlot::processHosted(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                               const juce::AudioBuffer<float>* sidechainSource) noexcept
{
    if (plugin == nullptr || crashed.load(std::memory_order_relaxed))
        return;
    const int n = buffer.getNumSamples();
    bool ok = true;
    if (keyChannels >= 1)
    {
        if (keyChannels > 2 || buffer.getNumChannels() < 2 ||
            sidechainBuffer.getNumChannels() < keyChannels || sidechainBuffer.getNumSamples() < n)
            return;
        for (int k = 0; k < keyChannels; ++k)
        {
            float* key = sidechainBuffer.getWritePointer(k);
            if (sidechainSource == nullptr || sidechainSource->getNumChannels() < 1)
            {
                juce::FloatVectorOperations::clear(key, n);
                continue;
            }
            const int copied = juce::jmin(sidechainSource->getNumSamples(), n);
            const int channel = juce::jmin(k, sidechainSource->getNumChannels() - 1);
            juce::FloatVectorOperations::copy(key, sidechainSource->getReadPointer(channel), copied);
            if (copied < n)
                juce::FloatVectorOperations::clear(key + copied, n - copied);
        }
        float* channels[4] = {buffer.getWritePointer(0), buffer.getWritePointer(1),
                              sidechainBuffer.getWritePointer(0),
                              keyChannels > 1 ? sidechainBuffer.getWritePointer(1) : nullptr};
        juce::AudioBuffer<float> view(channels, 2 + keyChannels, n);
        ok = Corvane::PluginCallGuard::processBlockGuarded(*plugin, view, midi);
    }
    else
    {
        const int wanted = juce::jmax(mainInputChannels, mainOutputChannels);
        const int have = buffer.getNumChannels();
        if (n > 0 && have > 0 && have < wanted)
        {
            if (wanted > wideChannelCap || wideBuffer.getNumChannels() < wanted ||
                wideBuffer.getNumSamples() < n)
                return;
            float* channels[wideChannelCap] = {};
            for (int c = 0; c < have; ++c)
                channels[c] = buffer.getWritePointer(c);
            for (int c = have; c < wanted; ++c)
            {
                channels[c] = wideBuffer.getWritePointer(c - have);
                juce::FloatVectorOperations::clear(channels[c], n);
            }
            juce::AudioBuffer<float> view(channels, wanted, n);
            ok = Corvane::PluginCallGuard::processBlockGuarded(*plugin, view, midi);
        }
        else
        {
            ok = Corvane::PluginCallGuard::processBlockGuarded(*plugin, buffer, midi);
        }
    }
    if (!ok)
        crashed.store(true);

    if (mainOutputChannels >= 1 && mainOutputChannels < buffer.getNumChannels() && n > 0 &&
        !buffer.hasBeenCleared())
        for (int c = mainOutputChannels; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom(c, 0, buffer, mainOutputChannels - 1, 0, n);
}

void EffectSlot::writePendingCorruptionReport()
{
    const auto address = corruptionAddress.exchange(0);
    if (address == 0)
        return;
    juce::Logger::writeToLog(
        "[NonStandard] internalProcessor_corruption: Internal effect processor pointer is "
        "corrupted (internalProcessor contains 0x" +
        juce::String::toHexString(static_cast<juce::int64>(address)) +
        " - this indicates heap corruption or use-after-free) [EffectSlot::processInternal]");
}

int EffectSlot::currentLatencySamples() const
{
    int latency = 0;
    if (internalProcessor != nullptr)
        latency = internalProcessor->getLatencySamples();
    else if (plugin != nullptr && !crashed.load(std::memory_order_relaxed))
        latency = plugin->getLatencySamples();
    return juce::jmax(0, latency);
}

int EffectSlot::outputBusTargets(std::int64_t* targets, int capacity) const
{
    if (internalProcessor == nullptr || targets == nullptr || capacity < 1)
        return 0;
    return juce::jlimit(0, capacity, internalProcessor->getAudioRouteTargets(targets, capacity));
}

namespace Corvane
{
juce::String pluginStateBase64(juce::AudioProcessor* processor)
{
    if (processor == nullptr)
        return {};
    juce::MemoryBlock block;
    processor->getStateInformation(block);
    return block.toBase64Encoding();
}

void restorePluginStateBase64(juce::AudioProcessor* processor, const juce::String& text)
{
    if (processor == nullptr || text.isEmpty())
        return;
    juce::MemoryBlock block;
    if (block.fromBase64Encoding(text))
        processor->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}
} // namespace Corvane
