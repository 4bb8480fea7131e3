#pragma once

#include "Corvane/Store/Actions/FolderActions.h"
#include "Corvane/Store/Actions/TrackActions.h"

#include <vector>

namespace CorvaneStore
{
// Positions of the listed tracks that exist, ascending, each once.
std::vector<juce::int32> trackIndicesForIds(const AppState& state, const std::vector<juce::int64>& trackIds);
} // namespace CorvaneStore

namespace CorvaneStore::Handlers
{
// Track folders: structure, properties and bus tracks.
AppState reduceAction(const AppState& state, const CreateTrackFolderAction& action);
AppState reduceAction(const AppState& state, const DeleteTrackFolderAction& action);
AppState reduceAction(const AppState& state, const SetTrackFolderPropertiesAction& action);
AppState reduceAction(const AppState& state, const SetTrackFolderFoldedAction& action);
AppState reduceAction(const AppState& state, const MoveTracksToFolderAction& action);
AppState reduceAction(const AppState& state, const MoveTrackFolderAction& action);
AppState reduceAction(const AppState& state, const SetTrackFolderBusAction& action);

// One track to a new position, and into a folder.
AppState reduceAction(const AppState& state, const MoveTrackAction& action);
} // namespace CorvaneStore::Handlers
