#pragma once

#include <juce_core/juce_core.h>

namespace Corvane
{
// Scale kinds of the project's default key, in the order the project file
// stores them.
enum ScaleKind : int
{
    majorScale = 0,
    naturalMinorScale = 1,
    harmonicMinorScale = 2,
    melodicMinorScale = 3,
    majorPentatonicScale = 4,
    minorPentatonicScale = 5,
    bluesScale = 6,
    dorianScale = 7,
    phrygianScale = 8,
    lydianScale = 9,
    mixolydianScale = 10,
    locrianScale = 11,
    chromaticScale = 12
};

// A key and scale change of the harmony lane.
struct HarmonyScaleEvent
{
    double startBeat = 0.0;
    juce::int32 root = 0; // pitch class, 0 = C
    juce::String scaleId = "major";

    HarmonyScaleEvent() = default;
    HarmonyScaleEvent(double beat, juce::int32 rootPitchClass, juce::String id)
        : startBeat(beat), root(rootPitchClass), scaleId(std::move(id))
    {
    }
    // The project's default key as an event at beat 0 (defined with the
    // scale table).
    HarmonyScaleEvent(int rootPitchClass, ScaleKind kind);
};

// A chord of the harmony lane.
struct HarmonyChordEvent
{
    juce::int64 id = 0;
    double startBeat = 0.0;
    double lengthBeats = 4.0;
    juce::int32 root = 0; // pitch class, 0 = C
    juce::String quality = "maj";
    juce::int32 bass = -1; // pitch class; -1 is no separate bass note
    juce::int32 inversion = 0;
};
} // namespace Corvane
