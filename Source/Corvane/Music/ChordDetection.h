#pragma once

#include "Corvane/Music/Harmony.h"
#include "Corvane/Music/HarmonyGuide.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace Corvane
{
// Reading chords out of notes: detection over time from notes clips (scored
// against every chord quality at every root, per window) and exact naming of
// a set of selected pitches. Pure functions; the chord quality table is the
// only source of chord definitions and its order decides ties.

// The defaults are the values of the "Detect chords" command. A value that is
// not a finite number reads as its default.
struct ChordDetectionSettings
{
    double windowBeats = 1.0;
    double minConfidence = 0.7;
    double bassRootBonus = 0.2; // a candidate rooted on the bass scores x (1 + this)
    double minTotalWeight = 0.0001;
    double presenceLow = 0.05; // fraction of the window below which a tone is absent
    double presenceHigh = 0.2; // fraction of the window from which a tone is fully present
};

struct ChordDetectionNote
{
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    int pitch = 60;
};

struct ChordDetectionClip
{
    double startBeat = 0.0; // on the timeline
    double lengthBeats = 0.0;
    double contentOffset = 0.0;            // content position shown at the clip's start
    double loopLengthBeats = 0.0;          // 0 when the content does not loop
    std::vector<ChordDetectionNote> notes; // starts measured from the content start
};

// The pitch-class content of one analysis window.
struct PitchClassWindow
{
    std::array<double, 12> weights{}; // summed overlap in beats per pitch class
    int bassPitchClass = -1;          // of the lowest overlapping pitch
    double bassWeight = 0.0;          // summed overlap of notes with exactly that pitch
    double totalWeight = 0.0;
    double windowLength = 0.0;
    int keyRoot = -1; // -1 without a key hint
    int keyMask = 0;  // bit p set for every pitch class p of the key's scale
};

struct DetectedChord
{
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    int root = 0;
    juce::String quality; // chord quality id
    int bass = -1;        // -1 unless a slash chord
    double confidence = 0.0;
};

struct ChordDetectionResult
{
    std::vector<DetectedChord> chords;   // in time order
    std::vector<BeatRange> coveredSpans; // one per clip used, in the given order
    bool hadNotes = false;
};

// view may be null: then no key hints break ties.
ChordDetectionResult detectChordsFromClips(const std::vector<ChordDetectionClip>& clips,
                                           const ChordDetectionSettings& settings, const HarmonyView* view);

// Notes in range-relative beats; rangeOrigin (the range start on the
// timeline) is used only to look the key up.
std::vector<DetectedChord> detectChordsInRange(const std::vector<ChordDetectionNote>& notes,
                                               const ChordDetectionSettings& settings,
                                               const HarmonyView* view, double rangeLength,
                                               double rangeOrigin);

// The window record of [windowStart, windowEnd), without key hints.
PitchClassWindow pitchClassHistogram(const std::vector<ChordDetectionNote>& notes, double windowStart,
                                     double windowEnd);

// The best chord of a window when confident enough. The outputs are reset
// first (root 0, empty quality, confidence 0, bass -1); after a failure root
// and quality are reset again and confidence holds the best score found.
bool matchChordTemplates(const PitchClassWindow& window, const ChordDetectionSettings& settings, int& root,
                         juce::String& quality, double& confidence, int* bass = nullptr);

// Names the chord the MIDI pitches form exactly, trying the lowest note's
// pitch class as root first. The outputs are untouched on failure.
bool identifyChord(const std::vector<int>& pitches, int& root, juce::String& quality, int* bass = nullptr);

// The id of the first table quality with exactly this interval set (mod 12,
// must hold 0), or an empty string.
juce::String chordQualityForIntervals(const std::vector<int>& intervals);

// "C#m7/G#"; just the root name for an empty quality.
juce::String identifiedChordName(int root, const juce::String& quality, int bass);
// The roman numeral in the context's key; empty without a scale or quality,
// or when the key has no numerals.
juce::String identifiedChordRoman(int root, const juce::String& quality, const HarmonyContext& context);
} // namespace Corvane
