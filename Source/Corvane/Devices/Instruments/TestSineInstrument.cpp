#include "Corvane/Devices/Instruments/TestSineInstrument.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace Corvane
{
TestSineInstrument::TestSineInstrument(int voiceCount) : voiceLimit(std::clamp(voiceCount, 1, maxVoices)) {}

void TestSineInstrument::prepare(double sampleRate, int)
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    reset();
}

void TestSineInstrument::reset()
{
    voices = {};
    pedal = {};
}

int TestSineInstrument::activeVoiceCount() const noexcept
{
    int count = 0;
    for (int v = 0; v < voiceLimit; ++v)
        count += voices[static_cast<size_t>(v)].active ? 1 : 0;
    return count;
}

void TestSineInstrument::handle(const juce::MidiMessage& message) noexcept
{
    const int channel = std::max(message.getChannel(), 1);
    if (message.isNoteOn(false))
    {
        Voice* chosen = nullptr;
        for (int v = 0; v < voiceLimit && chosen == nullptr; ++v)
            if (!voices[static_cast<size_t>(v)].active)
                chosen = &voices[static_cast<size_t>(v)];
        if (chosen == nullptr)
        {
            chosen = &voices[0];
            for (int v = 1; v < voiceLimit; ++v)
                if (voices[static_cast<size_t>(v)].started < chosen->started)
                    chosen = &voices[static_cast<size_t>(v)];
        }
        chosen->active = true;
        chosen->sustained = false;
        chosen->channel = channel;
        chosen->note = message.getNoteNumber();
        chosen->phase = 0.0;
        chosen->increment = juce::MathConstants<double>::twoPi *
                            juce::MidiMessage::getMidiNoteInHertz(chosen->note) / rate;
        chosen->amplitude = 0.25f * static_cast<float>(message.getVelocity()) / 127.0f;
        chosen->started = ++noteCounter;
    }
    else if (message.isNoteOff(true))
    {
        for (int v = 0; v < voiceLimit; ++v)
        {
            auto& voice = voices[static_cast<size_t>(v)];
            if (!voice.active || voice.channel != channel || voice.note != message.getNoteNumber() || voice.sustained)
                continue;
            if (pedal[static_cast<size_t>(channel - 1)])
                voice.sustained = true;
            else
                voice.active = false;
        }
    }
    else if (message.isControllerOfType(64))
    {
        const bool down = message.getControllerValue() >= 64;
        pedal[static_cast<size_t>(channel - 1)] = down;
        if (!down)
            for (int v = 0; v < voiceLimit; ++v)
                if (auto& voice = voices[static_cast<size_t>(v)]; voice.sustained && voice.channel == channel)
                    voice.active = voice.sustained = false;
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        for (int v = 0; v < voiceLimit; ++v)
            if (auto& voice = voices[static_cast<size_t>(v)]; voice.channel == channel)
                voice.active = voice.sustained = false;
    }
    else if (message.isResetAllControllers())
    {
        pedal[static_cast<size_t>(channel - 1)] = false;
    }
}

void TestSineInstrument::render(juce::AudioBuffer<float>& buffer, int start, int end) noexcept
{
    if (end <= start)
        return;
    for (int v = 0; v < voiceLimit; ++v)
    {
        auto& voice = voices[static_cast<size_t>(v)];
        if (!voice.active)
            continue;
        // A cleared buffer holds zeros; taking a write pointer marks it used.
        auto* left = buffer.getWritePointer(0);
        auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer(1) : nullptr;
        for (int i = start; i < end; ++i)
        {
            const float value = voice.amplitude * static_cast<float>(std::cos(voice.phase));
            voice.phase += voice.increment;
            left[i] += value;
            if (right != nullptr)
                right[i] += value;
        }
        voice.phase = std::fmod(voice.phase, juce::MathConstants<double>::twoPi);
    }
}

void TestSineInstrument::process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    int position = 0;
    for (const auto metadata : midi)
    {
        const int at = std::clamp(metadata.samplePosition, 0, n);
        render(buffer, position, at);
        position = std::max(position, at);
        handle(metadata.getMessage());
    }
    render(buffer, position, n);
}
} // namespace Corvane
