#include "Corvane/Engine/MidiEffectSlot.h"

#include "Corvane/Devices/Instruments/NoteDisplayFeed.h"
#include "Corvane/Devices/MidiEffects/InternalMidiEffectProcessor.h"
#include "Corvane/Engine/EngineSerials.h"
#include "Corvane/Plugins/Clap/ClapPluginInstance.h"
#include "Corvane/Plugins/PluginCallGuard.h"
#include "Corvane/Plugins/PluginInstanceLifecycle.h"

#include <juce_audio_processors/juce_audio_processors.h>

MidiEffectSlot::MidiEffectSlot()
    : uid(Corvane::newEngineUid()), noteDisplay(std::make_shared<Corvane::NoteDisplayFeed>())
{
}

MidiEffectSlot::~MidiEffectSlot()
{
    modulationBridge.reset();
    Corvane::PluginInstanceLifecycle::release(std::exchange(plugin, nullptr));
}

void MidiEffectSlot::release()
{
    if (plugin != nullptr && !crashed.load(std::memory_order_relaxed))
        plugin->reset();
}

namespace
{
int effectiveLength(int blockSize) noexcept
{
    return blockSize > std::numeric_limits<int>::max() / 4 ? blockSize : blockSize * 4;
}
} // namespace

void MidiEffectSlot::preparePluginInstance(juce::AudioPluginInstance& instance, int blockSize,
                                           double sampleRate)
{
    const int length = effectiveLength(blockSize);
    instance.setPlayConfigDetails(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels(),
                                  sampleRate, length);
    instance.prepareToPlay(sampleRate, length);
}

void MidiEffectSlot::preparePlugin(int blockSize, double sampleRate)
{
    if (plugin == nullptr || crashed.load())
        return;
    preparePluginInstance(*plugin, blockSize, sampleRate);
    const int length = effectiveLength(blockSize);
    const int channels =
        std::max({plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels(), 0});
    if (scratchAudio.getNumChannels() != channels || scratchAudio.getNumSamples() != length)
    {
        scratchAudio.setSize(channels, length);
        scratchAudio.clear();
    }
    pluginMidiCopy.ensureSize(16384);
    pluginMidiCopy.clear();
    pluginFlushMidi.ensureSize(16384);
    pluginFlushMidi.clear();
}

void MidiEffectSlot::prepare(int blockSize, double sampleRate)
{
    if (internalProcessor != nullptr)
        internalProcessor->prepare(sampleRate, blockSize);
    preparePlugin(blockSize, sampleRate);
    modulatorEngine.prepare(sampleRate);
    if (!crashed.load())
        attachPluginBridge();
}

void MidiEffectSlot::attachPluginBridge()
{
    if (!builtIn && plugin != nullptr)
    {
        if (modulationBridge == nullptr)
            modulationBridge = std::make_unique<VstModulationBridge>();
        // Binding again would drop the modulated-parameter flags already published.
        if (modulationBridge->getInstance() != plugin)
            modulationBridge->bind(plugin);
    }
    else if (modulationBridge != nullptr && modulationBridge->getInstance() != nullptr)
    {
        modulationBridge->clear();
    }
}

void MidiEffectSlot::reset(int mode, int blockSize) noexcept
{
    juce::ignoreUnused(mode, blockSize);
    if (internalProcessor != nullptr)
        internalProcessor->reset();
    if (plugin != nullptr && !crashed.load(std::memory_order_relaxed))
        Corvane::PluginCallGuard::callProtected(
            [](void* p) { static_cast<juce::AudioPluginInstance*>(p)->reset(); }, plugin);
    activityMonitor.reset();
}

void MidiEffectSlot::flushNotes(bool useAllNotesOff, int blockSize) noexcept
{
    if (internalProcessor != nullptr)
        internalProcessor->reset();
    if (plugin != nullptr && !crashed.load(std::memory_order_relaxed))
    {
        if (dynamic_cast<Corvane::Clap::ClapPluginInstance*>(plugin) != nullptr)
        {
            Corvane::PluginCallGuard::callProtected(
                [](void* p) { static_cast<juce::AudioPluginInstance*>(p)->reset(); }, plugin);
        }
        else if (useAllNotesOff)
        {
            pluginFlushMidi.clear();
            for (int channel = 1; channel <= 16; ++channel)
            {
                pluginFlushMidi.addEvent(juce::MidiMessage::allNotesOff(channel), 0);
                pluginFlushMidi.addEvent(juce::MidiMessage::allSoundOff(channel), 0);
                pluginFlushMidi.addEvent(juce::MidiMessage::controllerEvent(channel, 121, 0), 0);
            }
            const int n = std::min(std::max(1, std::min(blockSize, 64)), scratchAudio.getNumSamples());
            juce::AudioBuffer<float> audio(scratchAudio.getArrayOfWritePointers(),
                                           scratchAudio.getNumChannels(), std::max(n, 0));
            audio.clear();
            if (!Corvane::PluginCallGuard::processBlockGuarded(*plugin, audio, pluginFlushMidi))
                crashed.store(true, std::memory_order_release);
            pluginFlushMidi.clear();
        }
    }
    activityMonitor.reset();
}

bool MidiEffectSlot::processHosted(juce::MidiBuffer& midi, int numSamples) noexcept
{
    if (plugin == nullptr || crashed.load(std::memory_order_relaxed) ||
        disabled.load(std::memory_order_relaxed))
        return false;
    const int n = std::min(numSamples, scratchAudio.getNumSamples());
    juce::AudioBuffer<float> audio(scratchAudio.getArrayOfWritePointers(), scratchAudio.getNumChannels(),
                                   std::max(n, 0));
    audio.clear();
    auto* processed = &midi;
    if (!plugin->producesMidi())
    {
        pluginMidiCopy.clear();
        pluginMidiCopy.addEvents(midi, 0, std::max(numSamples, 0), 0);
        processed = &pluginMidiCopy;
    }
    if (!Corvane::PluginCallGuard::processBlockGuarded(*plugin, audio, *processed))
    {
        crashed.store(true, std::memory_order_release);
        return false;
    }
    return true;
}

void MidiEffectSlot::decayActivity(float factor) noexcept
{
    activity.store(activity.load(std::memory_order_relaxed) * factor, std::memory_order_relaxed);
    activityMonitor.decay(factor);
}

void MidiEffectSlot::recordActivity(const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
        activityMonitor.record(metadata.data, metadata.numBytes);
}
