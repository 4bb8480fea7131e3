#pragma once

#include <juce_core/juce_core.h>

namespace Corvane
{
// A key and scale change of the harmony lane.
struct HarmonyScaleEvent
{
    double beat = 0.0;
    juce::int32 root = 0; // pitch class, 0 = C
    juce::String scaleId = "major";
};

// A chord of the harmony lane.
struct HarmonyChordEvent
{
    juce::int64 id = 0;
    double beat = 0.0;
    double length = 4.0;  // beats
    juce::int32 root = 0; // pitch class, 0 = C
    juce::String qualityId = "maj";
    juce::int32 bass = -1; // pitch class; -1 is no separate bass note
    juce::int32 inversion = 0;
};
} // namespace Corvane
