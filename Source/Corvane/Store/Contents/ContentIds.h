#pragma once

#include "Corvane/Store/AppState.h"

#include <optional>

namespace CorvaneStore
{
// Ids above this stay out of nextContentId: the store hands out ids from 2^52
// on, and the counter must keep counting the small ids of the project itself.
inline constexpr juce::int64 largestCountedContentId = (juce::int64(1) << 52) - 1;

// The id a new content takes. A requested id (not 0) is used as it is unless a
// content already holds it or it is negative, in which case there is none: the
// action must leave the state unchanged rather than overwrite a clip. Without
// a request the next free value from nextContentId is taken and the counter
// moves past it.
std::optional<juce::int64> claimContentId(AppState& state, juce::int64 requestedId);

// Ids for several new contents at once (pastes, splits, duplicates): each is
// free in the state and distinct from the others; the counter moves past them.
std::vector<juce::int64> claimFreshContentIds(AppState& state, size_t count);

// Raises nextContentId past an id stored in the project (upserts, loads).
void countContentId(AppState& state, juce::int64 id);
} // namespace CorvaneStore
