#pragma once

#include "Corvane/Store/Actions/ContentActions.h"
#include "Corvane/Store/Actions/ContentEditingActions.h"

#include <vector>

namespace CorvaneStore
{
// Re-runs the pattern generator of the listed clips that lie in the
// arrangement and generate their notes automatically; the others are left
// alone. Used wherever clips appear at a new place (duplicates, pastes,
// clips taken from the launcher).
void regenerateGeneratedClips(AppState& state, const std::vector<juce::int64>& contentIds);

namespace Handlers
{
AppState reduceAction(const AppState& state, const MoveContentAction& action);
AppState reduceAction(const AppState& state, const MoveContentToTrackAction& action);
AppState reduceAction(const AppState& state, const ResizeContentAction& action);
AppState reduceAction(const AppState& state, const SetContentLoopAction& action);
AppState reduceAction(const AppState& state, const ResetContentLengthToAutoAction& action);
AppState reduceAction(const AppState& state, const ConvertAliasContentsAction& action);
AppState reduceAction(const AppState& state, const RenameContentAction& action);
AppState reduceAction(const AppState& state, const SetContentColorAction& action);
AppState reduceAction(const AppState& state, const DuplicateContentAction& action);
AppState reduceAction(const AppState& state, const DuplicateContentToTrackAction& action);
} // namespace Handlers
} // namespace CorvaneStore
