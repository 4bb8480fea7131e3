#pragma once

#include "Corvane/Music/HarmonyEvents.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Corvane
{
// Music-theory vocabulary: scale and chord-quality tables and the functions
// that name, parse, voice and analyse chords and keys. Pitch classes are
// 0 (C) to 11 (B). The tables are built once on first use and never change,
// so everything here may run on any thread.

struct ScaleDefinition
{
    juce::String id;
    juce::String name;
    int kind = 0;
};

struct ChordQuality
{
    juce::String id;
    juce::String name;
    juce::String symbol;      // after the root name in a chord symbol
    juce::String romanSuffix; // after the Roman numeral
    juce::String group;
    std::vector<int> intervals; // semitones above the root
    bool minorNumeral = false;  // Roman numeral in lower case
};

// Interval lists indexed by ScaleKind.
const std::vector<std::vector<int>>& scaleIntervalsByKind();

const std::vector<ScaleDefinition>& scaleDefinitions();
const std::vector<ChordQuality>& chordQualities();

const ScaleDefinition* findScaleById(const juce::String& id);
const ScaleDefinition* findScaleByKind(int kind);
const ChordQuality* findChordQuality(const juce::String& id);

// Unknown ids fall back to the major scale and to a major triad.
const std::vector<int>& scaleIntervals(const juce::String& scaleId);
const std::vector<int>& chordIntervals(const juce::String& qualityId);

// Distinct pitch classes in interval order.
std::vector<int> chordPitchClasses(const HarmonyChordEvent& chord);
int chordBassPitchClass(const HarmonyChordEvent& chord);
// MIDI notes: the bass first, then the other tones within the octave above
// it in interval order.
std::vector<int> chordVoicing(const HarmonyChordEvent& chord, int baseNote);

bool isPitchClassInScale(int note, const HarmonyScaleEvent& scale);

juce::String pitchClassName(int pitchClass, bool useFlats);
juce::String chordDisplayName(const HarmonyChordEvent& chord, bool useFlats);
juce::String formatScaleName(const HarmonyScaleEvent& scale, bool useFlats);
// Empty when the chord has no numeral in the key (unknown ids, or a key that
// is not heptatonic).
juce::String romanNumeral(const HarmonyChordEvent& chord, const HarmonyScaleEvent& key);

// "C#m7/G#" and the like. On failure the outputs are left untouched.
bool parseChordSymbol(const juce::String& text, int& root, juce::String& qualityId, int& bass);
} // namespace Corvane
