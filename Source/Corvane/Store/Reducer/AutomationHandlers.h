#pragma once

#include "Corvane/Store/Actions/AutomationActions.h"
#include "Corvane/Store/Actions/DeviceActions.h"
#include "Corvane/Store/Actions/MidiEffectAndMasterActions.h"

namespace CorvaneStore
{
// The lane list a track index addresses: -1 the master bus, 0 and up a
// track; null for any other index.
const std::vector<AutomationLaneState>* automationLanesFor(const AppState& state, juce::int32 trackIndex);
} // namespace CorvaneStore

namespace CorvaneStore::Handlers
{
// Points of one lane.
AppState reduceAction(const AppState& state, const AddAutomationPointAction& action);
AppState reduceAction(const AppState& state, const MoveAutomationPointAction& action);
AppState reduceAction(const AppState& state, const SetAutomationPointCurveAction& action);
AppState reduceAction(const AppState& state, const SetAutomationPointShapeAction& action);
AppState reduceAction(const AppState& state, const ReplaceAutomationRangeAction& action);
AppState reduceAction(const AppState& state, const DeleteAutomationPointAction& action);
AppState reduceAction(const AppState& state, const CollapseColocatedAutomationPointsAction& action);
AppState reduceAction(const AppState& state, const SimplifyAutomationLaneAction& action);
AppState reduceAction(const AppState& state, const QuantizeAutomationLaneAction& action);

// Which lane a track shows.
AppState reduceAction(const AppState& state, const SetAutomationVisibleAction& action);
AppState reduceAction(const AppState& state, const SetVisibleAutomationParamAction& action);

// Whole lanes.
AppState reduceAction(const AppState& state, const ClearAutomationLaneAction& action);
AppState reduceAction(const AppState& state, const SetAutomationLaneEnabledAction& action);
AppState reduceAction(const AppState& state, const RenameAutomationLaneAction& action);
} // namespace CorvaneStore::Handlers
