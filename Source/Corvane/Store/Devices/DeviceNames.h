#pragma once

#include "Corvane/Store/AppState.h"

// Older versions named built-in device slots by their id in capitals. These
// replace such names, and only those, by the current display names while a
// project or preset is read; user-typed names stay.
namespace CorvaneStore
{
// True when the id is not empty, changes under upper-casing, and the trimmed
// name equals the upper-cased id exactly.
bool isLegacyInternalEffectName(const juce::String& name, const juce::String& internalId);

// Renames the built-in effect and MIDI-effect slots of the track that still
// carry the legacy name. Returns the number of slots renamed.
int refreshTrackInternalEffectNames(TrackState& track);

// The same over the master chain and every track; tracks without a renamed
// slot stay shared with earlier states. Returns the number of slots renamed.
int refreshInternalEffectNames(AppState& state);
} // namespace CorvaneStore
