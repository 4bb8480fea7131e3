#pragma once

#include "Corvane/Store/AppState.h"

#include <vector>

namespace CorvaneStore
{
// Reorders the tracks: entry i of `order` is the old index of the track that
// ends at position i. Rewrites every track's own index, clip track indices
// and selected track indices, and marks the project dirty. Anything but a
// permutation of all track indices, or the identity, changes nothing.
void applyTrackOrder(AppState& state, const std::vector<juce::int32>& order);

// Moves the tracks at `trackIndices` (any order; repeats and out-of-range
// entries are ignored) as one block, ascending, so that `targetIndex`
// tracks that do not move come before it (clamped). Keeps empty folders
// anchored on moved tracks in place; track folder ids are left to the caller.
void moveTracksTo(AppState& state, const std::vector<juce::int32>& trackIndices, juce::int32 targetIndex);

// Before the tracks with `movingTrackIds` move to `targetIndex` (a position
// among the tracks that stay), re-anchors the empty folders anchored on them.
void reanchorFoldersForMove(AppState& state, const std::vector<juce::int64>& movingTrackIds,
                            juce::int32 targetIndex);

// Where tracks dropped into folder `folderId` (0 = top level) land, before
// track `beforeTrackId` (0 = at the end of the folder): a position among the
// tracks that are not moving, to be passed to moveTracksTo.
juce::int32 folderInsertionIndex(const AppState& state, const std::vector<juce::int64>& movingTrackIds,
                                 juce::int64 folderId, juce::int64 beforeTrackId);

// The folder a track placed at `trackIndex` must belong to given its
// neighbours (0 = top level).
juce::int64 folderForTrackAt(const AppState& state, juce::int32 trackIndex);

// Moves the folder's bus track to the top of the folder and makes it a
// direct member. Takes the record by value because the move rewrites the
// folder list.
void placeFolderBusFirst(AppState& state, TrackFolderState folder);

// True when the folder's bus track is a direct member and directly precedes
// the folder's first other track (or the folder has no other track).
bool folderBusLeadsFolder(const AppState& state, const TrackFolderState& folder);
} // namespace CorvaneStore
