#pragma once

#include "Corvane/Music/Harmony.h"
#include "Corvane/Music/HarmonyEvents.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Corvane
{
// The piano roll's harmony guide: which harmony is in force at a beat, the
// spans of a clip over which it stays the same, and the per-row, per-note and
// per-chord classifications drawn from it. Pure functions of their arguments.

// Stored as an int; values outside 0..3 read as the scale mode where a name
// is asked for.
enum HarmonyGuideMode : int
{
    harmonyGuideOff = 0, // project key only, no scale or chord boundaries
    harmonyGuideScale = 1,
    harmonyGuideChords = 2,
    harmonyGuideBoth = 3
};

juce::String harmonyGuideModeId(int mode);
juce::String harmonyGuideModeLabel(int mode);
// Exact match of "off", "scale", "chords" or "both"; anything else gives
// fallback.
int parseHarmonyGuideMode(const juce::String& idText, int fallback);

// The harmony in force at one beat.
struct HarmonyContext
{
    bool hasScale = false;
    HarmonyScaleEvent scale;
    bool isProjectDefault = false; // the project key rather than a scale event
    bool hasChord = false;
    HarmonyChordEvent chord;
    std::vector<int> scalePitchClasses; // in the scale's interval order, duplicates kept
    std::vector<int> chordPitchClasses; // distinct, in the quality's interval order
};

// A span of a clip, in clip-local beats, over which one context holds.
struct HarmonySegment
{
    double start = 0.0;
    double end = 0.0;
    HarmonyContext context;
};

// Clip-local content position <-> timeline beat for a clip whose current pass
// starts at origin and whose content is shifted by offset.
double clipToTimelineBeat(double localBeat, double origin, double offset) noexcept;
double timelineToClipBeat(double timelineBeat, double origin, double offset) noexcept;

// harmony holds the project's scale and chord events; keyRoot and scaleKind
// are the project's default key.
HarmonyContext harmonyContextAt(const HarmonyTimeline& harmony, int keyRoot, int scaleKind, int mode,
                                double timelineBeat);

// Segments running from 0 to clipLength (gaps of at most 1e-4 where a tiny
// span was skipped); empty when clipLength is not above 0.
std::vector<HarmonySegment> buildHarmonySegments(const HarmonyTimeline& harmony, int keyRoot, int scaleKind,
                                                 int mode, double clipLength, double clipOrigin,
                                                 double contentOffset);

// The segment holding the clip-local beat (the last one past the end); null
// for an empty list. Points into segments.
const HarmonySegment* harmonySegmentAt(const std::vector<HarmonySegment>& segments, double localBeat);

// Field-by-field equality (beats within 1e-4): whether cached segments are
// still valid.
bool sameHarmonyContext(const HarmonyContext& a, const HarmonyContext& b);
// Equality of what the mode shows: scale pitch classes unless the mode is
// chords only, chord pitch classes for the chord modes.
bool sameHarmonyUnderMode(const HarmonyContext& a, const HarmonyContext& b, int mode);

// Distinct pitch classes (mod 12), ascending.
std::vector<int> normalizePitchClassSet(const std::vector<int>& pitchClasses);

// 2 chord tone (chord modes), 1 scale tone, 0 neither.
int guidePitchRole(int pitch, const HarmonyContext& context, int mode);
bool isScaleTonic(int pitch, const HarmonyContext& context);
// 1 tonic, 2 dominant (a fifth above the root and in the scale), 0 neither.
int tonicDominantRole(int pitch, const HarmonyContext& context);

// 0 no scale, 1 in key, 2 borrowed (root in the scale, another tone not),
// 3 out of key (root not in the scale).
int chordFitInScale(int rootPitch, const std::vector<int>& intervals, const HarmonyContext& context);
juce::String chordFitLabel(int fit);

// Intervals of a chord of noteCount notes stacked in scale thirds above
// rootPitch, starting with 0 and never above 36; just {0} without a scale or
// for fewer than 2 notes.
std::vector<int> stackChordInScale(int rootPitch, const HarmonyContext& context, int noteCount);
} // namespace Corvane
