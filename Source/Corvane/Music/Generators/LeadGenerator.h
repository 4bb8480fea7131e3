#pragma once

#include "Corvane/Music/Generators/GeneratorSettings.h"
#include "Corvane/Music/HarmonyEvents.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Corvane
{
// The lead player: a single-voice melody phrased over the harmony in force.

// Catalogue of lead styles; the index is clamped into range.
int leadStyleCount();
juce::String leadStyleName(int index);

// The clip's notes for the window [0, windowLength) of content time; content
// time t lies at song beat t - contentStartOffset + startBeat. Void when the
// window, the settings or the grid cannot be used.
juce::var generateLeadLine(const juce::var& settings, const std::vector<GeneratorBar>& bars, int scaleRoot,
                           int scaleType, const std::vector<HarmonyScaleEvent>& scaleEvents,
                           const std::vector<HarmonyChordEvent>& chordEvents, double windowLength,
                           double startBeat, double contentStartOffset);

// The same over one fixed time signature (numerator 1..32; denominator 1, 2,
// 4, 8, 16 or 32, else 4), the window's origin at song beat
// startBeat - contentStartOffset.
juce::var generateLeadLineForMeter(const juce::var& settings, int numerator, int denominator, int scaleRoot,
                                   int scaleType, const std::vector<HarmonyScaleEvent>& scaleEvents,
                                   const std::vector<HarmonyChordEvent>& chordEvents, double windowLength,
                                   double startBeat, double contentStartOffset);
} // namespace Corvane
