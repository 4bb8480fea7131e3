#pragma once

#include "Corvane/Store/ActionFwd.h"
#include "Corvane/Store/Actions/ActionMetadata.h"

#include <cstddef>

namespace CorvaneStore
{
// The common metadata of any action.
ActionMetadata& actionCommonTail(Action& action);
const ActionMetadata& actionCommonTail(const Action& action);
juce::String actionDescription(const Action& action);
bool actionIsUndoable(const Action& action);

// True when the action asks to coalesce and its kind may merge with the
// previous undo step.
bool actionCanCoalesce(const Action& action);

// Whether the alternative at this index may ever merge (43 kinds).
bool actionKindMayMerge(std::size_t alternativeIndex);

// "SetBpmAction" and so on: the record's unqualified name, suffix kept.
juce::String actionTypeName(const Action& action);
juce::String actionTypeNameAt(std::size_t alternativeIndex);

// {"type", "description", "timestamp", "undoable"}.
juce::var actionLogEntryToVar(const Action& action);

std::size_t actionIndex(const Action& action);
} // namespace CorvaneStore
