#pragma once

#include "Corvane/Store/AppState.h"

#include <vector>

namespace CorvaneStore
{
class StateStore;

// One finished write pass as one undo step "Write automation": the written
// range of the lane is replaced by the points and the lane is switched on.
// A track lane named without its "track:" prefix still reaches the
// prefixed lane; controller lanes are written as steps.
void commitAutomationWrite(StateStore& store, int trackIndex, const juce::String& parameterId,
                           const std::vector<AutomationPointState>& points, double startBeat, double endBeat);
} // namespace CorvaneStore
