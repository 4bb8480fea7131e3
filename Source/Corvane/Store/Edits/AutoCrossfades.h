#pragma once

#include "Corvane/Store/StateStore.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace CorvaneStore
{
// Overlapping arrangement sample clips on a track fade the earlier one out and
// the later one in across the overlap. Fades set by hand keep their length
// until an overlap needs the side; automatic fades the user resized keep their
// length while the overlap lasts.

// The user's "crossfade overlapping clips" switch, one value for the process
// (on by default, as in a fresh settings file). The settings code sets it.
void setClipAutoCrossfadeEnabled(bool enabled) noexcept;
bool isClipAutoCrossfadeEnabled() noexcept;

struct CrossfadeClip
{
    juce::int64 contentId = 0;
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
    bool isSample = false;
    bool fadeInIsAuto = false;
    bool fadeOutIsAuto = false;
    bool fadeInUserSized = false;
    bool fadeOutUserSized = false;
};

struct CrossfadeChange
{
    juce::int64 contentId = 0;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
    bool fadeInIsAuto = false;
    bool fadeOutIsAuto = false;
    bool fadeInUserSized = false;
    bool fadeOutUserSized = false;
};

// The fades of the clips that change, in timeline order.
std::vector<CrossfadeChange> computeAutoCrossfades(std::vector<CrossfadeClip> clips);

// Recomputes the crossfades of the listed tracks (each once; indices outside
// the track list are skipped) while the switch is on. Changes of a call are
// one undo step, or part of the caller's open group.
void applyAutoCrossfades(StateStore& store, const std::vector<int>& trackIndices);
} // namespace CorvaneStore
