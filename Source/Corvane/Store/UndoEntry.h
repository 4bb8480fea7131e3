#pragma once

#include "Corvane/Store/Action.h"
#include "Corvane/Store/AppState.h"

namespace CorvaneStore
{
// One step of history. On the undo stack the state is the project before
// the step; on the redo stack, the project after it.
struct UndoEntry
{
    AppState state;
    Action action;
    juce::int64 timeMs = 0;
    juce::int64 sequence = 0;
    // Empty for one action; the group's label for an undo group.
    juce::String label;
};

// Whether a coalescable action aims at the same target as the newest undo
// step's action, so the two may merge.
bool actionsShareMergeTarget(const Action& previous, const Action& next);
} // namespace CorvaneStore
