#pragma once

#include "Corvane/Store/Actions/TrackActions.h"

namespace CorvaneStore::Handlers
{
AppState reduceAction(const AppState& state, const SetTrackVolumeAction& action);
} // namespace CorvaneStore::Handlers
