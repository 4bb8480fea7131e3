#pragma once

#include "Corvane/Store/Actions/SessionActions.h"

namespace CorvaneStore::Handlers
{
AppState reduceAction(const AppState& state, const DeselectAllAction& action);
AppState reduceAction(const AppState& state, const SelectTrackAction& action);
AppState reduceAction(const AppState& state, const PlayAction& action);
AppState reduceAction(const AppState& state, const PauseAction& action);
} // namespace CorvaneStore::Handlers
