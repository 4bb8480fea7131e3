#pragma once

#include <cstdint>

namespace juce
{
class AudioProcessorParameter;
class AudioPluginInstance;
class MidiBuffer;
class String;
} // namespace juce

namespace Corvane
{
struct AutomationTarget;
class InternalEffectProcessor;
struct EffectParameter;

// The nearest integer to 127 v (ties to even), clamped to 0..127.
int midiDataValue(float v) noexcept;

// Adds at position the MIDI message of a MIDI automation kind for the
// normalised value v; nothing for the other kinds.
void addAutomationMidiEvent(const AutomationTarget& target, int channel, juce::MidiBuffer& midi, int position,
                            float v) noexcept;

// Sets the built-in effect parameter named by parameterId from nameStart
// on; null when none matches.
const EffectParameter* setNamedEffectParameter(InternalEffectProcessor& processor,
                                               const juce::String& parameterId, int nameStart,
                                               float value) noexcept;

// Writes an automation or modulation value into a hosted plug-in's
// parameter with the thread's programmatic-write flag raised (restored
// afterwards), so the plug-in's gesture undo never records playback.
void setHostedParameterFromEngine(juce::AudioProcessorParameter& parameter, float value) noexcept;
// The same for parameter index of a plug-in; false when it has no such
// parameter.
bool setHostedParameterFromEngine(juce::AudioPluginInstance& plugin, int index, float value) noexcept;
} // namespace Corvane
