#pragma once

#include "Corvane/Music/Generators/GeneratorSettings.h"
#include "Corvane/Music/HarmonyEvents.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Corvane
{
// The keys player: comping or arpeggio patterns voicing the chord in force
// at every step.

enum class KeysStepKind
{
    rest,
    chord,
    bass,
    fifth,
    tone
};

// One pattern character decoded.
struct KeysStep
{
    KeysStepKind kind = KeysStepKind::rest;
    int toneIndex = 0;
    float velocity = 0.0f;
    float threshold = 0.0f;
};

// Characters without a meaning are rests.
KeysStep keysStepFromChar(juce::juce_wchar character);

// Catalogue; indexes are clamped into range.
juce::String keysPatternName(int index);
int keysVoicingCount();
juce::String keysVoicingName(int index);

// The clip's notes for the window [0, windowLength) of content time; content
// time t lies at song beat t - contentStartOffset + startBeat. Void when the
// window, the settings or the grid cannot be used.
juce::var generateKeysPart(const juce::var& settings, const std::vector<GeneratorBar>& bars, int scaleRoot,
                           int scaleType, const std::vector<HarmonyScaleEvent>& scaleEvents,
                           const std::vector<HarmonyChordEvent>& chordEvents, double windowLength,
                           double startBeat, double contentStartOffset);

// The same over one fixed time signature (numerator 1..32; denominator 1, 2,
// 4, 8, 16 or 32, else 4), the window's origin at song beat
// startBeat - contentStartOffset.
juce::var generateKeysPartForMeter(const juce::var& settings, int numerator, int denominator, int scaleRoot,
                                   int scaleType, const std::vector<HarmonyScaleEvent>& scaleEvents,
                                   const std::vector<HarmonyChordEvent>& chordEvents, double windowLength,
                                   double startBeat, double contentStartOffset);
} // namespace Corvane
