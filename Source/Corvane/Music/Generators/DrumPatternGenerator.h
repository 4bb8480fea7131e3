#pragma once

#include "Corvane/Music/Generators/GeneratorSettings.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace Corvane
{
// The drummer player: style grooves, hats and percussion per bar, random
// pick-ups and ghost notes, phrase-end fills, optionally shaped by the rhythm
// of the clips around it. Notes use the General MIDI drum map.

// One drum hit before it is written. gridTime is the unshifted position the
// pattern asked for; duplicates are found by it.
struct DrumHit
{
    double start = 0.0;
    double gridTime = 0.0;
    int note = 36;
    int velocity = 100;
    double duration = 0.12;
};

// How busy the surrounding clips are per sixteenth of a bar (slot 0..63),
// each 0..1; inactive unless some slot holds weight.
struct DrumContextProfile
{
    std::array<float, 64> slots{};
    bool active = false;
};

// Reads the "slots" array of a context object; inactive when not enabled or
// when there is no usable weight.
DrumContextProfile drumContextProfile(const juce::var& context, bool contextEnabled);

// What every hit of one generator call shares.
struct DrumHitRules
{
    double windowLength = 0.0;
    float complexity = 0.45f;
    float intensity = 0.7f;
    double swingAmount = 0.0;
    double feelOffset = 0.0;
    float contextAmount = 0.55f;
    DrumContextProfile context;
};

// Pulse positions of one bar in beats from its start: the beats of a simple
// meter, the dotted beats of a compound one, the 2/3 groups of an additive one.
std::vector<double> barPulsePositions(const GeneratorBar& bar);

// The one way a hit enters the list: window check, complexity gate, feel and
// swing, velocity. time is content time; barStart the start of its bar.
void emitDrumHit(std::vector<DrumHit>& hits, const DrumHitRules& rules, int note, double barStart,
                 double time, float velocity, float threshold);

// The clip's notes for the window [0, windowLength) of content time over the
// given bar grid. Void when the window, the settings or the grid cannot be
// used; otherwise a (possibly empty) note array.
juce::var generateDrumPattern(const juce::var& settings, const std::vector<GeneratorBar>& bars,
                              const juce::var& context, double windowLength);

// The same over one fixed time signature; originBeat is the song beat of
// content time 0.
juce::var generateDrumPatternForMeter(int numerator, int denominator, const juce::var& settings,
                                      const juce::var& context, double windowLength, double originBeat);
} // namespace Corvane
