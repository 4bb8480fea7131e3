#pragma once

#include "Corvane/Store/AppState.h"

#include <vector>

namespace CorvaneStore
{
// Indices of the bus tracks of the folders around an instrument track,
// innermost folder first: their notes clips play through this track's
// instrument. Empty for other tracks and for an index out of range.
std::vector<juce::int32> enclosingFolderBusTracks(const AppState& state, juce::int32 trackIndex);

// One number for everything a frozen render of the track depends on: its
// instrument, device chain, automation and clips, the notes its folder buses
// send it, and the project's tempo and meter. A freeze stays current while
// this number is unchanged. The fader, sends, routing and what only shows on
// screen (names, colours, selection, open panels) do not count. 0 for an
// index out of range.
juce::int64 computeTrackFreezeSignature(const AppState& state, int trackIndex);
} // namespace CorvaneStore
