#pragma once

#include "Corvane/Music/HarmonyEvents.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace Corvane
{
// The two lists of the harmony lane, kept well-formed: sorted by start,
// events at least 1e-4 beats apart, chords not overlapping and with
// positive ids unique within the list.
struct HarmonyTimeline
{
    std::vector<HarmonyScaleEvent> scaleEvents;
    std::vector<HarmonyChordEvent> chordEvents;

    void setEvents(std::vector<HarmonyScaleEvent> scales, std::vector<HarmonyChordEvent> chords);
    const HarmonyChordEvent* chordAt(double beat) const;
    const HarmonyChordEvent* findChordById(juce::int64 id) const;
};

struct ResolvedScale
{
    HarmonyScaleEvent scale;
    bool fromProjectDefault = false; // no scale event applies at the beat
};

// (start, end) in beats.
using BeatRange = std::pair<double, double>;

std::vector<HarmonyScaleEvent> normalizeScaleEvents(std::vector<HarmonyScaleEvent> events);
std::vector<HarmonyChordEvent> normalizeChordEvents(std::vector<HarmonyChordEvent> events);

// The last event starting at or before the beat, or null.
const HarmonyScaleEvent* scaleEventAt(const std::vector<HarmonyScaleEvent>& events, double beat);
// The chord sounding at the beat (end exclusive), or null.
const HarmonyChordEvent* chordEventAt(const std::vector<HarmonyChordEvent>& chords, double beat);

ResolvedScale resolveScaleAt(const HarmonyTimeline& timeline, int defaultRoot, int defaultKind, double beat);

// Writes the incoming chords over the existing ones, clearing the given
// ranges and the spans of the incoming chords first. Pieces split off an
// existing chord and incoming chords without an id take ids from nextId,
// which ends above every id of the result.
std::vector<HarmonyChordEvent> replaceChordEventsInRanges(const std::vector<HarmonyChordEvent>& existing,
                                                          const std::vector<HarmonyChordEvent>& incoming,
                                                          const std::vector<BeatRange>& ranges,
                                                          juce::int64& nextId);

// The application's chord id counter. Message thread only.
void noteChordIdsInUse(const std::vector<HarmonyChordEvent>& chords);
juce::int64 nextChordId();
void resetChordIds();

// The harmony as the pattern generators follow it. Null pointers read as
// empty lists, so keyAt then always yields the default key.
struct HarmonyView
{
    const HarmonyTimeline* harmony = nullptr;
    const std::vector<HarmonyChordEvent>* chords = nullptr;
    juce::int32 defaultRoot = 0;
    juce::int32 defaultScaleKind = 0;

    const HarmonyTimeline& timeline() const;
    const std::vector<HarmonyChordEvent>& chordList() const;
    const HarmonyChordEvent* chordAt(double beat) const;
    ResolvedScale keyAt(double beat) const;
};
} // namespace Corvane
