#pragma once

#include "Corvane/Store/StateStore.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace Corvane
{
class MeterMap;
}

namespace CorvaneStore
{
struct ContentState;
struct ResizeContentAction;
struct SetContentNotesAction;

// How much of a clip is heard: its window (left edge and length), growth of a
// notes clip when notes are written past its end, fades and sample gain.
// Window start and length are in content beats: the start is the new content
// offset, the length the new span (the loop when the clip loops).

// Empty on success, else why the edit was refused (nothing is dispatched).
// Out-of-range values are clamped, not refused.
juce::String resizeClip(StateStore& store, juce::int64 contentId, double windowLength);
juce::String resizeClipStart(StateStore& store, juce::int64 contentId, double windowStart);

// A sample clip never grows past its audio at the given tempo (bpm 0: no
// limit). A looping clip keeps its outer length and changes its loop.
ResizeContentAction makeResizeClipLengthAction(const ContentState& content, double windowLength, double bpm);
// At least a quarter beat of the span remains; the offset stays >= 0 and an
// arrangement clip does not move before beat 0.
ResizeContentAction makeResizeClipStartAction(const ContentState& content, double windowStart);

// Dispatches the notes change; when extendClip is set and new notes end past
// the visible end of a clip whose length does not follow its notes, the clip
// is grown to a bar-aligned length in the same undo step. True when it grew.
bool setContentNotesExtending(StateStore& store, const SetContentNotesAction& action, bool extendClip);

// (new length, new loop length) a clip needs for notes that were added past
// its visible end; nothing when it needs no growth.
std::optional<std::pair<double, double>> notesGrowLength(const ContentState& content,
                                                         const juce::var& oldNotes, const juce::var& newNotes,
                                                         const Corvane::MeterMap& meter);

// (start, duration) of the notes that end after beat, in list order.
std::vector<std::pair<double, double>> notesEndingAfter(const juce::var& notes, double beat);

// The shortest length from startBeat that covers neededLength beats and ends
// at the same place within its bar as the start.
double barAlignedLength(const Corvane::MeterMap& meter, double startBeat, double neededLength);

// Keeps the automatic mark of each side; changing the length of an automatic
// fade makes it user-sized so that later crossfade passes keep it.
void setClipFades(StateStore& store, juce::int64 contentId, double fadeIn, double fadeOut, float fadeInCurveY,
                  float fadeOutCurveY);

// Clamped to -30..+30 dB; nothing for a normalised clip or an unchanged gain.
void setSampleGain(StateStore& store, juce::int64 contentId, float gain);
} // namespace CorvaneStore
