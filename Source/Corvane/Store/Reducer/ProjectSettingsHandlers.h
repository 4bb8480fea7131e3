#pragma once

#include "Corvane/Store/Actions/ContentActions.h"
#include "Corvane/Store/Actions/ContentEditingActions.h"
#include "Corvane/Store/Actions/ProjectSettingsActions.h"

namespace CorvaneStore
{
// Stores new global settings and keeps launcher audio clips at their
// duration in seconds when the tempo changed.
AppState applyTempoChange(const AppState& state, const GlobalSettings& global);

namespace Handlers
{
AppState reduceAction(const AppState& state, const SetBpmAction& action);
AppState reduceAction(const AppState& state, const SetMasterVolumeAction& action);
AppState reduceAction(const AppState& state, const SetMasterPanAction& action);
AppState reduceAction(const AppState& state, const SetMasterLayoutAction& action);
AppState reduceAction(const AppState& state, const SetTuningFrequencyAction& action);
AppState reduceAction(const AppState& state, const SetTimeSignatureAction& action);
AppState reduceAction(const AppState& state, const SetTempoMapAction& action);
AppState reduceAction(const AppState& state, const SetMeterMapAction& action);
AppState reduceAction(const AppState& state, const SetMarkersAction& action);
AppState reduceAction(const AppState& state, const SetSongBoundsAction& action);
AppState reduceAction(const AppState& state, const SetHarmonyScaleEventsAction& action);
AppState reduceAction(const AppState& state, const SetHarmonyChordEventsAction& action);
AppState reduceAction(const AppState& state, const SetProjectScaleRootAction& action);
AppState reduceAction(const AppState& state, const SetProjectScaleTypeAction& action);
AppState reduceAction(const AppState& state, const SetLoopEnabledAction& action);
AppState reduceAction(const AppState& state, const SetLoopRangeAction& action);
AppState reduceAction(const AppState& state, const SetMetronomeAction& action);
AppState reduceAction(const AppState& state, const SetMetronomeAccentAction& action);
AppState reduceAction(const AppState& state, const SetRecordAutomationAction& action);
AppState reduceAction(const AppState& state, const SetAutomationModeAction& action);
AppState reduceAction(const AppState& state, const SetLauncherQuantizeAction& action);
AppState reduceAction(const AppState& state, const SetBeatsEditorSettingsAction& action);
} // namespace Handlers
} // namespace CorvaneStore
