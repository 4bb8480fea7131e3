#pragma once

#include "Corvane/Store/StateStore.h"

#include <functional>
#include <vector>

namespace CorvaneStore
{
// Where a folder preset goes.
struct PresetLoadPosition
{
    // 0 = top level.
    juce::int64 folderId = 0;
    // 0 = at the end of the folder.
    juce::int64 beforeTrackId = 0;
    // A track one preset track may take over; 0 = none.
    juce::int64 targetTrackId = 0;
};

struct FolderPresetInsertResult
{
    // The recreated root folder; 0 when none was created.
    juce::int64 folderId = 0;
    // The tracks that hold the preset's tracks, added or taken over, in
    // preset order.
    std::vector<juce::int64> trackIds;
    // The target track when a preset track took it over, else 0.
    juce::int64 replacedTrackId = 0;
};

// Called with a track's index just before its state is replaced (the
// application releases its live plug-ins there).
using PresetBeforeReplaceHook = std::function<void(juce::int32)>;
// True for a track that must stay armed (it records into a launcher slot).
using PresetKeepArmedTest = std::function<bool(juce::int32)>;

// Loads the preset as one undo step "Load track preset": adds its tracks
// (or lets one take the target over, keeping the target's clips), rewrites
// their references to each other, places them, recreates the folders with
// fresh ids, links folder buses, restores routing between the new tracks,
// arms them and selects the first. A preset without tracks, or one that
// would take the project above its track limit, dispatches nothing and
// gives an empty result. `rootFolderName` (may be empty) names the root.
FolderPresetInsertResult insertFolderPreset(StateStore& store, const juce::var& preset,
                                            const juce::String& rootFolderName,
                                            const PresetBeforeReplaceHook& beforeReplace,
                                            const PresetKeepArmedTest& keepArmed, juce::int64 folderId,
                                            juce::int64 beforeTrackId, juce::int64 targetTrackId);

// How many tracks loading the preset at that position would add.
int countFolderPresetNewTracks(const AppState& state, const juce::var& preset,
                               const PresetLoadPosition& position);

// The position that loads a preset onto the track at that index: right
// after it, inside its folder, with the track as the target. All zero for
// an index out of range.
PresetLoadPosition presetTargetPosition(const AppState& state, juce::int32 trackIndex);
} // namespace CorvaneStore
