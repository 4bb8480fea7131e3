#pragma once

#include "Corvane/Store/Actions/ContentActions.h"
#include "Corvane/Store/Actions/ContentEditingActions.h"

namespace CorvaneStore::Handlers
{
// The drum step editor and the beats engine. Pattern changes reach every
// alias of the edited clip.
AppState reduceAction(const AppState& state, const SetBeatsStepAction& action);
AppState reduceAction(const AppState& state, const SetBeatsPatternAction& action);
AppState reduceAction(const AppState& state, const SetBeatsDrumParamAction& action);
AppState reduceAction(const AppState& state, const LoadBeatsKitAction& action);
AppState reduceAction(const AppState& state, const SetBeatsNumStepsAction& action);
AppState reduceAction(const AppState& state, const SetBeatsEngineStateAction& action);
} // namespace CorvaneStore::Handlers
