#include "Corvane/Engine/BuiltinDeviceCatalogue.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct CatalogueRow
{
    const char* id;
    std::vector<const char*> tags;
    const char* description;
};

const CatalogueRow instrumentRows[] = {
    {"piano",
     {"Keys", "Acoustic"},
     "Acoustic piano powered by SFZ samples. Velocity-sensitive with sustain pedal support."},
    {"drums",
     {"Percussion", "Drums"},
     "Drum kit with SFZ-based samples. Supports multiple velocity layers and round-robin."},
    {"synth",
     {"Synthesis", "Polyphonic"},
     "Analog-style monophonic synthesizer with dual oscillators, filter envelope, and unison."},
    {"robot",
     {"Synthesis", "Speech"},
     "Retro realtime speech synth with metallic processing, shimmer reverb, and phrase sequencing."},
    {"ambient",
     {"Synthesis", "Pad"},
     "Atmospheric pad generator with evolving textures, granular-style layering, and spatial effects."},
    {"water",
     {"Synthesis", "Physical Modeling"},
     "Physical modeling instrument simulating water and fluid dynamics for organic, flowing sounds."},
    {"sampler",
     {"Sampler", "Multi-Sample"},
     "Multi-sample player supporting drag-and-drop audio files with automatic pitch mapping."},
    {"orchestra",
     {"Orchestral", "Acoustic"},
     "Multi-instrument SFZ player that loads any SFZ library and maps it across the keyboard, with multiple "
     "articulations."},
    {"terrain",
     {"Synthesis", "Experimental"},
     "Terrain-based synthesizer with morphing algorithms, spatial camera controls, and motion modes."},
    {"vocoder",
     {"Synthesis", "Voice"},
     "MIDI-played carrier synth with spectral vocoder controls, animated band display, and selectable "
     "envelope characters."},
    {"sub",
     {},
     "Monophonic sub-bass synthesizer with five waveform modes, a decay pitch envelope for 808-style booms "
     "and sub drops, filter, and drive."},
    {"analogdrums",
     {},
     "Analog-modeled drum machine with synthesized kick, snare, toms, and more. Multiple algorithms per "
     "voice, GM-compatible note mapping."},
    {"alpha-dream",
     {"Synthesis", "Polyphonic", "Vintage"},
     "Six-voice recreation of the Roland Alpha Juno / MKS-50, measured from the hardware. DCO with saw, "
     "pulse, sub and noise, PWM, resonant filter with a seven-stage envelope, chorus, and SysEx bank "
     "import."},
};
const CatalogueRow effectRows[] = {
    {"eqcurve3",
     {"EQ", "Mixing"},
     "3-band EQ with real-time frequency spectrum visualizer. Low, mid, and high bands with adjustable gain "
     "and Q."},
    {"eqcurve",
     {"EQ", "Mixing"},
     "Fully parametric N-band EQ with draggable frequency nodes and spectrum analyzer overlay."},
    {"limiter",
     {"Dynamics", "Mastering"},
     "Opto-style limiter with reduction, makeup gain and a lookahead peak stage that keeps the output under "
     "its ceiling without clipping, plus a Brickwall mode."},
    {"compressor",
     {"Dynamics", "Mixing"},
     "Dynamic range compressor with threshold, ratio, attack, release, and makeup gain controls."},
    {"multiband",
     {"Dynamics", "Mixing", "Mastering"},
     "Multiband compressor: draw up to six frequency regions on the spectrum and compress each one with its "
     "own threshold, ratio, knee, attack, release, range and makeup."},
    {"gate",
     {"Dynamics", "Noise Control"},
     "Visual noise gate with signal history, a draggable threshold, and cleanup presets. Advanced controls "
     "shape opening and closing."},
    {"maximize",
     {"Dynamics", "Enhancement"},
     "Sonic enhancer inspired by the BBE process. Adds clarity and presence to the signal."},
    {"exciter",
     {"Enhancement", "Harmonics"},
     "Harmonic exciter that generates upper harmonics to add brightness and air to the mix."},
    {"jchorus",
     {"Modulation", "Chorus"},
     "Dual-line analog chorus with I/II/I+II modes plus a CE-1 style mode for warm BBD-style modulation."},
    {"microshift",
     {},
     "Dual pitch-delay widener with detune, delay, modulation rate, feedback, tone, and stereo width "
     "controls."},
    {"filter",
     {"Filter", "Synthesis"},
     "Resonant low-pass filter with cutoff, resonance, and envelope follower for dynamic filtering."},
    {"pan2d",
     {"Spatial", "Panning"},
     "2D orbital panner with adjustable radius, speed, and automation for stereo movement."},
    {"pan3d",
     {"Spatial", "3D Audio"},
     "HRTF-based binaural spatializer for 3D audio positioning with azimuth, elevation, and distance."},
    {"overdrive",
     {"Distortion", "Saturation"},
     "Saturation and distortion effect with drive, tone, and volume controls for adding grit."},
    {"tape",
     {"Saturation", "Analog"},
     "Tape emulation with wow, flutter, saturation, and noise for analog warmth and character."},
    {"vinyl",
     {"Lo-Fi", "Analog"},
     "Vinyl record emulation: rotation-locked scratch pops, dust crackle, surface noise, wow, and record "
     "ageing."},
    {"bitcrusher",
     {"Distortion", "Lo-Fi"},
     "Digital degradation effect with bit depth reduction and sample rate decimation."},
    {"tube",
     {"Saturation", "Analog"},
     "Tube saturation emulation adding harmonic warmth and soft clipping to the signal."},
    {"phaser",
     {"Modulation", "Phaser"},
     "Phaser and flanger with adjustable rate, depth, feedback, and stereo spread."},
    {"ir",
     {"Amp Sim", "IR"},
     "Cabinet impulse response simulator for speaker emulation with multiple IR selections."},
    {"visualizer",
     {"Utility", "Analyzer"},
     "Audio visualization tool displaying waveform, spectrum, or stereo field in real time."},
    {"delay",
     {"Delay", "Time"},
     "Stereo tap delay with an ADSR-shaped echo train, tempo sync, tone, and drift."},
    {"echo",
     {"Delay", "Time", "Spatial", "Modulation"},
     "Digital, BBD and reverse feedback delay with stereo or ping-pong routing, tempo sync, filtering, "
     "diffusion, saturation, modulation and ducking."},
    {"tapeecho",
     {"Delay", "Analog"},
     "Multi-head tape delay: three playback heads, varispeed pitch glide, tape wear, self-oscillation, plus "
     "a chorus head, spring reverb and tone."},
    {"reverb",
     {"Reverb", "Spatial"},
     "Algorithmic reverb with hall, plate, room, spring, and chamber modes. Includes sidechain ducking."},
    {"reverb2",
     {"Reverb", "Shimmer"},
     "Multi-mode reverb with Shimmer, JPverb, Dark Star, Zita FDN, and Spacemaster tank algorithms, from "
     "lush pads to vast spaces."},
    {"viber",
     {},
     "Uni-Vibe-style photocell phase shifter with chorus and vibrato modes, stereo width, rate, depth, and a "
     "vintage character control."},
    {"scratch",
     {"Creative", "DJ"},
     "Turntable scratch effect with vinyl simulation, speed control, and scratch gestures."},
    {"tuner",
     {"Utility", "Tuning"},
     "Chromatic and guitar tuner with a needle cents gauge, selectable tunings, and adjustable A4 reference. "
     "Audio passes through untouched."},
    {"listener_viewer",
     {"Utility", "Analyzer"},
     "Experimental audio-only note viewer with piano keys. Requires the local Python inference worker; audio "
     "passes through unchanged."},
    {"gain",
     {"Utility", "Mixing", "Gain Staging"},
     "Level trim to place between two effects, with optional L/R swap, per-channel polarity invert, a mono "
     "sum and a DC blocker."},
    {"feedbacker",
     {},
     "Pitch-tracked natural feedback generator with selectable harmonics, bloom timing, dry-kill, and hold "
     "modes for guitar or mono lead lines."},
    {"recorder",
     {"Utility", "Recording", "Sampling"},
     "Records the audio passing through its slot into a take - manually or while the song plays - to "
     "audition, place on a track, or drag into the arrangement."},
};
const CatalogueRow midiEffectRows[] = {
    {"midi_pitch",
     {"Utility", "Transpose"},
     "Transposes incoming MIDI notes by a configurable semitone and octave offset."},
    {"midi_humanizer",
     {"Performance", "Humanize"},
     "Adds natural variation to timing, velocity, and note length for a more human feel."},
    {"midi_velocity_curve",
     {"Performance", "Velocity"},
     "Reshapes note velocity through a curve you draw with four dots - even out, add punch, or set one "
     "level."},
    {"midi_random",
     {"Generative", "Random"},
     "Randomly offsets note pitch within a configurable range for generative variation."},
    {"midi_arpeggiator",
     {"Sequencer", "Arpeggio"},
     "Classic arpeggiator with up, down, up-down, random, and chord modes. Tempo-synced."},
    {"midi_monitor",
     {"Utility", "Debug"},
     "Displays all incoming and outgoing MIDI messages in real time for debugging."},
    {"midi_router",
     {"Utility", "Routing"},
     "Routes MIDI events to other tracks or MIDI outputs, filtered by message type and note range."},
    {"midi_scale_chord",
     {"Harmony", "Chord"},
     "Turns single notes into diatonic chords from a chosen key and scale, or snaps off-scale notes to the "
     "nearest in-scale note."},
    {"midi_recorder",
     {"Utility", "Record"},
     "Records the notes passing through its slot into a take - with the transport stopped or rolling - to "
     "play back, save as a MIDI file, or turn into a pianoroll track. Notes and the sustain pedal are "
     "captured; other MIDI passes through untouched."},
    {"midi_gain",
     {"Utility", "Velocity", "Gain Staging"},
     "Velocity trim to place between two MIDI effects - scales every note's velocity, with options to fix "
     "all notes to one level, invert the velocity and scale aftertouch too."},
};

template <typename Tags, typename Info>
void checkRows(const CatalogueRow* begin, const CatalogueRow* end, Tags tags, Info info)
{
    for (const auto* row = begin; row != end; ++row)
    {
        juce::StringArray expected;
        for (const auto* tag : row->tags)
            expected.add(tag);
        EXPECT_EQ(tags(row->id), expected) << row->id;
        EXPECT_EQ(info(row->id), juce::String(juce::CharPointer_UTF8(row->description))) << row->id;
    }
}

TEST(BuiltinDeviceCatalogue, EveryDeviceHasItsTagsAndDescription)
{
    checkRows(std::begin(instrumentRows), std::end(instrumentRows), Corvane::builtinInstrumentTags,
              Corvane::builtinInstrumentInfo);
    checkRows(std::begin(effectRows), std::end(effectRows), Corvane::builtinEffectTags,
              Corvane::builtinEffectInfo);
    checkRows(std::begin(midiEffectRows), std::end(midiEffectRows), Corvane::builtinMidiEffectTags,
              Corvane::builtinMidiEffectInfo);
}

TEST(BuiltinDeviceCatalogue, UnknownIdsAndScreenshotNames)
{
    for (const auto* id : {"Piano", "com.example.HostedSynth", ""})
    {
        EXPECT_TRUE(Corvane::builtinInstrumentTags(id).isEmpty()) << id;
        EXPECT_TRUE(Corvane::builtinInstrumentInfo(id).isEmpty()) << id;
        EXPECT_TRUE(Corvane::builtinEffectTags(id).isEmpty()) << id;
        EXPECT_TRUE(Corvane::builtinEffectInfo(id).isEmpty()) << id;
    }
    struct Alias
    {
        const char* id;
        const char* name;
    };
    for (const auto& a :
         {Alias{"jchorus", "j-chorus"}, Alias{"eqcurve3", "eq-curve"}, Alias{"eqcurve", "eq-curve-n"},
          Alias{"filter", "filter-fx"}, Alias{"ir", "cabinet"}, Alias{"reverb2", "reverb2"}})
        EXPECT_EQ(Corvane::builtinEffectAlias(a.id), juce::String(a.name)) << a.id;
    EXPECT_EQ(Corvane::builtinMidiEffectAlias("midi_scale_chord"), "midi-scale-chord");
    EXPECT_EQ(Corvane::builtinMidiEffectAlias("midi_velocity_curve"), "midi-velocity-curve");
}
} // namespace
