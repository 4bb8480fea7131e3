#pragma once

#include "Corvane/Store/ActionFwd.h"

#include <juce_core/juce_core.h>

namespace CorvaneStore
{
// The payload object of an action: its own fields only, never the undo
// label, time stamp or flags.
juce::var actionToVar(const Action& action);

// Builds an action from its type name and payload. An unknown name sets
// knownType to false and gives a "Deselect all" action. Names are matched
// exactly; a name without the "Action" suffix is accepted too.
Action actionFromVar(const juce::String& typeName, const juce::var& payload, bool& knownType);
Action actionFromVar(const juce::String& typeName, const juce::var& payload);

// Same alternative and equal own fields; the metadata is not compared.
bool actionsHaveEqualFields(const Action& a, const Action& b);
} // namespace CorvaneStore
