#pragma once

#include "Corvane/Store/AppState.h"

namespace CorvaneStore
{
struct StateInvariantViolation
{
    juce::String code;
    juce::String message;
};

// Repairs the selections a state is most likely to leave stale; the store
// runs it on every state it installs.
AppState normalizeState(const AppState& state);

// Reports every breach of the structural rules; changes nothing.
std::vector<StateInvariantViolation> validateStateInvariants(const AppState& state);
} // namespace CorvaneStore
