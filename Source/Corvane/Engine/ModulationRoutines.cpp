#include "Corvane/Engine/ModulationRoutines.h"

#include "Corvane/Engine/AutomationTargets.h"
#include "Corvane/Plugins/ProgrammaticParameterWrite.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace Corvane
{
namespace
{
int roundTiesToEven(float x) noexcept
{
    return static_cast<int>(std::nearbyint(x));
}
} // namespace

int midiDataValue(float v) noexcept
{
    const float scaled = v * 127.0f;
    if (!(scaled == scaled))
        return 0;
    return juce::jlimit(0, 127, roundTiesToEven(juce::jlimit(-1.0f, 255.0f, scaled)));
}

void addAutomationMidiEvent(const AutomationTarget& target, int channel, juce::MidiBuffer& midi, int position,
                            float v) noexcept
{
    const int ch = juce::jlimit(1, 16, channel);
    const int m = midiDataValue(v);
    const int note = juce::jlimit(0, 127, static_cast<int>(target.midiNumber));
    switch (target.kind)
    {
    case AutomationTargetKind::MidiPitchBend:
    {
        const float scaled = v * 16383.0f;
        const int bend = scaled == scaled
                             ? juce::jlimit(0, 16383, roundTiesToEven(juce::jlimit(-1.0f, 20000.0f, scaled)))
                             : 0;
        midi.addEvent(juce::MidiMessage::pitchWheel(ch, bend), position);
        break;
    }
    case AutomationTargetKind::MidiModWheel:
        midi.addEvent(juce::MidiMessage::controllerEvent(ch, 1, m), position);
        break;
    case AutomationTargetKind::MidiChannelPressure:
        midi.addEvent(juce::MidiMessage::channelPressureChange(ch, m), position);
        break;
    case AutomationTargetKind::MidiPolyPressure:
        midi.addEvent(juce::MidiMessage::aftertouchChange(ch, note, m), position);
        break;
    case AutomationTargetKind::MidiController:
        midi.addEvent(juce::MidiMessage::controllerEvent(ch, note, m), position);
        break;
    default:
        break;
    }
}

void setHostedParameterFromEngine(juce::AudioProcessorParameter& parameter, float value) noexcept
{
    const ScopedProgrammaticParameterWrite programmatic;
    parameter.setValue(value);
}

bool setHostedParameterFromEngine(juce::AudioPluginInstance& plugin, int index, float value) noexcept
{
    const auto& parameters = plugin.getParameters();
    if (index < 0 || index >= parameters.size() || parameters[index] == nullptr)
        return false;
    setHostedParameterFromEngine(*parameters[index], value);
    return true;
}
} // namespace Corvane
