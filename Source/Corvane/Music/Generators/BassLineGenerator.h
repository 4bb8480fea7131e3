#pragma once

#include "Corvane/Music/Generators/GeneratorSettings.h"
#include "Corvane/Music/HarmonyEvents.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Corvane
{
// The bassist player. Style 0 ("Classic") plays by rule on a fixed step
// grid; every other style plays a pattern of sixteenth steps whose characters
// name the role of each note (root, fifth, approach ...), resolved against
// the harmony in force.

// The pitch itself or the nearest one below it (down to 0) whose interval
// above root is in the list; the pitch unchanged when none is.
int snapPitchDownToScale(int pitch, int root, const std::vector<int>& intervals);

// The clip's notes for the window [0, windowLength) of content time over the
// given bar grid; content time t lies at song beat t - contentOffset +
// startBeat. Monophonic, in ascending start order. Void when the window, the
// settings or the grid cannot be used; an empty array when nothing sounds.
juce::var generateBassLine(const juce::var& settings, const std::vector<GeneratorBar>& bars, int scaleRoot,
                           int scaleType, const std::vector<HarmonyScaleEvent>& scaleEvents,
                           double windowLength, double startBeat, double contentOffset,
                           const std::vector<HarmonyChordEvent>& chordEvents);

// The same over one fixed time signature (numerator 1..32; denominator 1, 2,
// 4, 8, 16 or 32, else 4), the window's origin at song beat
// startBeat - contentOffset.
juce::var generateBassLineForMeter(int numerator, int denominator, int scaleRoot, int scaleType,
                                   const juce::var& settings, double windowLength, double startBeat,
                                   double contentOffset, const std::vector<HarmonyScaleEvent>& scaleEvents,
                                   const std::vector<HarmonyChordEvent>& chordEvents);
} // namespace Corvane
