#pragma once

#include "Corvane/Store/AppState.h"

#include <functional>
#include <vector>

// A folder with every sub-folder and track inside it, as the object a track
// preset file keeps under "folder": {"name", "folders", "tracks"}. Ids in it
// only tie the preset's own records together; a loader never reuses them.
namespace CorvaneStore
{
// A preset as read back: the root folder first, then the others by depth.
struct FolderPreset
{
    std::vector<TrackFolderState> folders;
    std::vector<TrackState> tracks;
};

// Supplies the state to save for the track at an index (the application
// fills in the current states of live plug-ins).
using FolderPresetTrackProvider = std::function<TrackState(juce::int32)>;

// One entry of the project's "trackFolders" list. Optional keys are written
// only when set ("parentId", "customColor", "folded", "anchorTrackId",
// "busTrackId"); reading gives 0, empty or false for missing keys.
juce::var trackFolderToVar(const TrackFolderState& folder);
TrackFolderState trackFolderFromVar(const juce::var& value);

// The preset object of the folder; void when there is no such folder or it
// holds no track at any depth. References to tracks outside the folder are
// dropped. Without a provider the project's own track states are saved.
juce::var makeFolderPresetVar(const AppState& state, juce::int64 folderId,
                              const FolderPresetTrackProvider& trackProvider);

// Reads a preset object and repairs its structure: unique positive folder
// ids, parents that exist and lead to the root without cycles, tracks in
// listed folders. Always holds at least the root folder.
FolderPreset parseFolderPreset(const juce::var& preset);

// Number of "tracks" entries that are objects.
int countFolderPresetTracks(const juce::var& preset);

// Drops what belongs to the project rather than to the track: clips,
// automation, mute/solo/arm/monitor, launcher record length and freezing.
void clearTrackSessionState(TrackState& track);
} // namespace CorvaneStore
