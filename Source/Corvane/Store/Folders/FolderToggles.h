#pragma once

#include "Corvane/Store/StateStore.h"

#include <functional>

namespace CorvaneStore
{
// Edits of one track folder as a whole. Each dispatches ordinary actions
// inside one undo group named after the edit; the caller decides the value
// to set. Message thread only.

// Appends a bus track and links it as the folder's bus. Returns the new
// track's id; 0 when the folder has none or already has a bus, or when the
// track or the link was refused (an added track is then removed again).
juce::int64 addFolderBusTrack(StateStore& store, juce::int64 folderId);

// Unlinks the folder's bus; the track itself stays. True when the folder
// has no bus afterwards; false for a missing folder or one without a bus.
bool removeFolderBusTrack(StateStore& store, juce::int64 folderId);

// Sets mute (solo) on every track inside the folder at any depth; folder 0
// means every track of the project. True when there is such a track.
bool toggleTrackMute(StateStore& store, juce::int64 folderId, bool muted);
bool toggleTrackSolo(StateStore& store, juce::int64 folderId, bool soloed);

// Arms the folder's tracks (never a bus) or disarms them. Arming without
// `additive` also disarms the armed tracks outside the folder, except those
// for which `keepArmed` (track index) is true. True when anything was
// dispatched.
bool setTrackArmed(StateStore& store, juce::int64 folderId, bool armed, bool additive,
                   const std::function<bool(juce::int32)>& keepArmed);
} // namespace CorvaneStore
