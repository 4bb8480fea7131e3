#pragma once

#include "Corvane/Store/Actions/ContentActions.h"
#include "Corvane/Store/Actions/ContentEditingActions.h"

namespace CorvaneStore
{
// Stores a clip into the launcher slot named by its trackIndex and
// launcherScene: a clip already in that slot is removed (a slot holds one
// clip), the clip is stored under its id and listed on its track, and the
// project is marked changed. The caller has checked the track index.
void placeLauncherClip(AppState& state, const ContentState& content);

namespace Handlers
{
AppState reduceAction(const AppState& state, const CopyContentToLauncherSlotAction& action);
AppState reduceAction(const AppState& state, const MoveLauncherClipAction& action);
AppState reduceAction(const AppState& state, const CopyLauncherClipToArrangementAction& action);
AppState reduceAction(const AppState& state, const CreateLauncherClipAction& action);
AppState reduceAction(const AppState& state, const PlaceClipInLauncherSlotAction& action);
AppState reduceAction(const AppState& state, const SetLauncherClipSettingsAction& action);
AppState reduceAction(const AppState& state, const SetLauncherSceneNameAction& action);
AppState reduceAction(const AppState& state, const InsertLauncherSceneAction& action);
AppState reduceAction(const AppState& state, const RemoveLauncherSceneAction& action);
AppState reduceAction(const AppState& state, const SetTrackLauncherRecordLengthAction& action);
} // namespace Handlers
} // namespace CorvaneStore
