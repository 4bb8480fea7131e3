#include "Corvane/Store/Devices/DeviceCatalogue.h"

#include <array>

namespace CorvaneStore
{
namespace
{
constexpr std::array<InternalEffectCatalogueEntry, 36> effectRows{{
    {"eqcurve3", "EQ Curve 3", "EQ Curve (3-Band with Visualizer)", "EQ & Filter"},
    {"eqcurve", "EQ Curve N", "EQ Curve (N-Band Parametric)", "EQ & Filter"},
    {"limiter", "Limiter", "Limiter", "Dynamics"},
    {"compressor", "Compressor", "Compressor", "Dynamics"},
    {"gate", "Noise Gate", "Noise Gate", "Dynamics"},
    {"maximize", "Maximizer", "Maximizer", "Dynamics"},
    {"exciter", "Exciter", "Exciter", "Drive"},
    {"jchorus", "J-Chorus", "J-Chorus", "Modulation"},
    {"microshift", "MicroShift", "MicroShift", "Modulation"},
    {"filter", "Filter", "Filter", "EQ & Filter"},
    {"pan2d", "Pan 2D", "Pan2D (Pan/Tremolo)", "Spatial"},
    {"pan3d", "Pan 3D", "Pan3D (Binaural)", "Spatial"},
    {"overdrive", "Overdrive", "Overdrive (Saturation/Distortion)", "Drive"},
    {"tape", "Tape", "Tape (Wow/Flutter/Saturation)", "Drive"},
    {"vinyl", "Vinyl", "Vinyl (Record Crackle/Wow)", "Drive"},
    {"bitcrusher", "Bitcrusher", "Bitcrusher (Digital Crunch)", "Drive"},
    {"tube", "Tube", "Tube (Saturation/Warmth)", "Drive"},
    {"phaser", "Phaser", "Phaser/Flanger", "Modulation"},
    {"viber", "Viber", "Viber (Photocell Phase Shifter)", "Modulation"},
    {"ir", "IR", "IR (Cabinet Simulator)", "Drive"},
    {"visualizer", "Visualizer", "Audio Visualizer", "Tools"},
    {"delay", "Delay (ADSR)", "Delay (ADSR)", "Time"},
    {"echo", "Echo", "Echo", "Time"},
    {"tapeecho", "Tape Echo", "Tape Echo", "Time"},
    {"reverb", "Reverb", "Reverb (10 modes, Hall to Shimmer/Expanse)", "Time"},
    {"scratch", "Scratch", "Scratch (Turntable)", "Tools"},
    {"tuner", "Tuner", "Tuner", "Tools"},
    {"gain", "Gain", "Gain (Trim / Channel Utility)", "Tools"},
    {"recorder", "Recorder", "Recorder (Capture and edit a take)", "Tools"},
    {"multiband", "Multiband", "Multiband Compressor", "Dynamics"},
    {"reverb2", "Rezi", "Rezi (Reverb)", "Time"},
    {"pitcher", "Pitcher", "Pitcher (Pitch Shifter)", "Pitch"},
    {"feedbacker", "Feedbacker", "Feedbacker (Natural Feedback Generator)", "Pitch"},
    {"audio_router", "Audio Router", "Audio Router (Route to Tracks)", "Routing"},
    {"listener_viewer", "Musical Listener", "Musical Listener (Research)", "Tools"},
    {"samplefx", "SampleFx", "SampleFx (Template)", "Tools"},
}};

constexpr std::array<InternalMidiEffectCatalogueEntry, 10> midiEffectRows{{
    {"midi_pitch", "Pitch", "Pitch (Transpose)"},
    {"midi_humanizer", "Humanizer", "Humanizer (Timing/Velocity/Length)"},
    {"midi_velocity_curve", "Velocity", "Velocity Curve"},
    {"midi_random", "Random", "Random (Pitch)"},
    {"midi_arpeggiator", "Arp", "Arpeggiator"},
    {"midi_monitor", "MIDI Monitor", "MIDI Monitor"},
    {"midi_router", "MIDI Router", "MIDI Router"},
    {"midi_recorder", "MIDI Recorder", "MIDI Recorder"},
    {"midi_scale_chord", "Scale & Chord", "Scale & Chord"},
    {"midi_gain", "MIDI Gain", "MIDI Gain (Velocity Trim)"},
}};

template <typename Rows> const typename Rows::value_type* findRow(const Rows& rows, const juce::String& id)
{
    for (const auto& row : rows)
        if (id == row.id)
            return &row;
    return nullptr;
}
} // namespace

std::span<const InternalEffectCatalogueEntry> internalEffectCatalogue()
{
    return effectRows;
}

const InternalEffectCatalogueEntry* findInternalEffectCatalogueEntry(const juce::String& id)
{
    // Projects from before the impulse-response effect was renamed.
    return findRow(effectRows, id == "cabinet" ? juce::String("ir") : id);
}

juce::String internalEffectName(const juce::String& effectId)
{
    const auto* row = findInternalEffectCatalogueEntry(effectId);
    return row != nullptr ? juce::String::fromUTF8(row->shortName) : effectId;
}

std::span<const InternalMidiEffectCatalogueEntry> internalMidiEffectCatalogue()
{
    return midiEffectRows;
}

const InternalMidiEffectCatalogueEntry* findInternalMidiEffectCatalogueEntry(const juce::String& id)
{
    return findRow(midiEffectRows, id);
}

juce::String internalMidiEffectDisplayName(const juce::String& midiEffectId)
{
    const auto* row = findInternalMidiEffectCatalogueEntry(midiEffectId);
    return row != nullptr ? juce::String::fromUTF8(row->shortName) : midiEffectId;
}

juce::String internalMidiEffectName(const juce::String& midiEffectId)
{
    return internalMidiEffectDisplayName(midiEffectId);
}
} // namespace CorvaneStore
