#pragma once

#include "Corvane/Store/Actions/ContentActions.h"
#include "Corvane/Store/Actions/ContentEditingActions.h"

// Bringing clips into being, replacing, removing, merging and splitting them.
namespace CorvaneStore::Handlers
{
AppState reduceAction(const AppState& state, const CreateContentAction& action);
AppState reduceAction(const AppState& state, const DeleteContentAction& action);
AppState reduceAction(const AppState& state, const UpsertContentAction& action);
AppState reduceAction(const AppState& state, const SetContentSampleHashAction& action);
AppState reduceAction(const AppState& state, const SetContentSamplePathLocalAction& action);
AppState reduceAction(const AppState& state, const DeleteSelectedContentsAction& action);
AppState reduceAction(const AppState& state, const MergeSelectedClipsAction& action);
AppState reduceAction(const AppState& state, const SplitSelectedClipsAction& action);
AppState reduceAction(const AppState& state, const SplitContentAction& action);
} // namespace CorvaneStore::Handlers
