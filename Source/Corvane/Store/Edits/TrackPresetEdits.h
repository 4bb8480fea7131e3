#pragma once

#include "Corvane/Store/RecordJson.h"

#include "Corvane/Store/StateStore.h"

#include <functional>

namespace CorvaneStore
{
// Putting a track preset (one track object in the project file's format)
// into the project: onto an existing track, or as a new track.

// "instrument", "sample", "beats" or "bus"; "instrument" for any other number.
juce::String trackTypeName(juce::int32 type);

// The preset's track in place of `current`: settings, devices, automation and
// mix from the preset, legacy device names refreshed; identity, clips, folder,
// mute, solo, monitor, launcher record length and colour kept from `current`,
// which stays armed only when the new track is not a bus. Slot ids are derived
// from the kept track uid, as for any copied track.
TrackState trackStateFromPreset(const juce::var& presetTrack, const TrackState& current, int index);

// Replaces the track's settings by the preset (one undo step) and makes it the
// only selected track. Nothing happens for an index out of range.
void loadTrackPreset(StateStore& store, int trackIndex, const juce::var& presetTrack);

// As one undo step: appends a track of the preset's type, calls applyPreset
// with its index (the caller loads the preset there), names it when `name` is
// not empty and moves it into the folder `folderId` when that folder exists.
// Returns the track's final index; negative when no track was added or
// applyPreset is empty (then nothing is dispatched).
juce::int32 insertTrackPreset(StateStore& store, const juce::var& presetTrack, const juce::String& name,
                              const std::function<void(int)>& applyPreset, juce::int64 folderId);
} // namespace CorvaneStore
