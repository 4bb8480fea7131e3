#pragma once

#include "Corvane/Store/Actions/FolderActions.h"
#include "Corvane/Store/Actions/TrackActions.h"

namespace CorvaneStore
{
// A project never holds more tracks than this.
constexpr juce::int32 maxTrackCount = 128;

// After contents with the given ids were removed: each alias group that lost
// its source gets the first remaining member, in track order, as new source.
void reassignAliasSources(AppState& state, const std::vector<juce::int64>& removedSourceIds);
} // namespace CorvaneStore

namespace CorvaneStore::Handlers
{
AppState reduceAction(const AppState& state, const AddTrackAction& action);
AppState reduceAction(const AppState& state, const RemoveTrackAction& action);
AppState reduceAction(const AppState& state, const RemoveTracksAction& action);
AppState reduceAction(const AppState& state, const DuplicateTrackAction& action);
AppState reduceAction(const AppState& state, const ReplaceTrackStateAction& action);
} // namespace CorvaneStore::Handlers
