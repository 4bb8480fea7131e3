#pragma once

#include "Corvane/Store/ContentState.h"

#include <juce_core/juce_core.h>

// Cutting clip material into windows: clip automation, single notes and the
// step rows of beats clips. Used when clips are split or merged.
namespace CorvaneStore
{
// The clip automation between beats a and b, re-based so that a becomes 0.
// Lanes that span an edge get a point there holding the lane's value; a lane
// with points but none near the window keeps its level at 0. A value that is
// no lane array is returned as it is.
juce::var sliceClipAutomation(const juce::var& clipAutomation, double from, double to);

// One note of a merged clip, before it is written.
struct MergedNote
{
    juce::int32 note = 60;
    juce::int32 velocity = 100;
    double start = 0.0;
    double duration = 0.0;
    bool hasPan = false;
    double pan = 0.0;
    bool muted = false;
    // The note's MIDI channel when it named one; void otherwise.
    juce::var channel;
};

// "note", "velocity", ["channel"], "start", "duration" (at least 1/32 beat),
// ["pan"], ["muted": true].
juce::var mergedNoteToVar(const MergedNote& note);

// A fresh note object with the pitch, velocity, channel, pan and mute of the
// given note and the new timing. A start within 1e-9 of 0 is written as 0;
// the duration is at least 1/32 beat.
juce::var retimeNoteObject(const juce::var& note, double start, double duration);

// A window of a beats pattern in sixteenth steps.
struct BeatsStepWindow
{
    juce::int32 firstStep = 0;
    juce::int32 stepCount = 4;
    double offsetBeats = 0.0;
};

// The steps of a pattern that cover beats [from, to): 4 to 64 of them, and
// how far `from` lies past the first one.
BeatsStepWindow beatsStepWindow(juce::int32 patternSteps, double from, double to);

// Cuts the source's step rows to the window and stores them, the step count
// and the window's offset in the target.
void applyBeatsStepWindow(const ContentState& source, ContentState& target, const BeatsStepWindow& window);

// Rows separated by "|", cells by ","; each row becomes the cells
// first .. first + count - 1, a missing or empty cell giving `fill`.
juce::String sliceBeatsCellRows(const juce::String& rows, juce::int32 first, juce::int32 count,
                                const juce::String& fill);
} // namespace CorvaneStore
