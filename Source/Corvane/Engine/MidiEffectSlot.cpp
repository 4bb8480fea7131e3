#include "Corvane/Engine/MidiEffectSlot.h"

#include "Corvane/Devices/Instruments/NoteDisplayFeed.h"
#include "Corvane/Devices/MidiEffects/InternalMidiEffectProcessor.h"
#include "Corvane/Engine/EngineSerials.h"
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

void MidiEffectSlot::prepare(int blockSize, double sampleRate)
{
    const int length = blockSize > std::numeric_limits<int>::max() / 4 ? blockSize : blockSize * 4;
    if (internalProcessor != nullptr)
        internalProcessor->prepare(sampleRate, blockSize);
    if (plugin != nullptr && !crashed.load())
    {
        plugin->setPlayConfigDetails(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels(),
                                     sampleRate, length);
        plugin->prepareToPlay(sampleRate, length);
        const int channels = std::max({plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels(), 0});
        if (scratchAudio.getNumChannels() != channels || scratchAudio.getNumSamples() != length)
        {
            scratchAudio.setSize(channels, length);
            scratchAudio.clear();
        }
        pluginMidiCopy.ensureSize(16384);
        pluginMidiCopy.clear();
    }
    modulatorEngine.prepare(sampleRate);
}

void MidiEffectSlot::reset(int mode, int blockSize) noexcept
{
    juce::ignoreUnused(mode, blockSize);
    if (internalProcessor != nullptr)
        internalProcessor->reset();
    if (plugin != nullptr && !crashed.load(std::memory_order_relaxed))
        Corvane::PluginCallGuard::callProtected([](void* p) { static_cast<juce::AudioPluginInstance*>(p)->reset(); },
                                                plugin);
}

bool MidiEffectSlot::processHosted(juce::MidiBuffer& midi, int numSamples) noexcept
{
    if (plugin == nullptr || crashed.load(std::memory_order_relaxed) || disabled.load(std::memory_order_relaxed))
        return false;
    const int n = std::min(numSamples, scratchAudio.getNumSamples());
    juce::AudioBuffer<float> audio(scratchAudio.getArrayOfWritePointers(), scratchAudio.getNumChannels(),
                                   std::max(n, 0));
    audio.clear();
    if (!Corvane::PluginCallGuard::processBlockGuarded(*plugin, audio, midi))
    {
        crashed.store(true, std::memory_order_release);
        return false;
    }
    return true;
}

void MidiEffectSlot::decayActivity(float factor) noexcept
{
    activity.store(activity.load(std::memory_order_relaxed) * factor, std::memory_order_relaxed);
}
