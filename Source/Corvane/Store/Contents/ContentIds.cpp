#include "Corvane/Store/Contents/ContentIds.h"

namespace CorvaneStore
{
namespace
{
juce::int64 takeNextFree(AppState& state)
{
    auto id = std::max<juce::int64>(state.nextContentId, 1);
    while (state.contents.contains(id))
        ++id;
    state.nextContentId = id + 1;
    return id;
}
} // namespace

std::optional<juce::int64> claimContentId(AppState& state, juce::int64 requestedId)
{
    if (requestedId == 0)
        return takeNextFree(state);
    if (requestedId < 0 || state.contents.contains(requestedId))
        return std::nullopt;
    return requestedId;
}

std::vector<juce::int64> claimFreshContentIds(AppState& state, size_t count)
{
    std::vector<juce::int64> ids;
    ids.reserve(count);
    for (size_t i = 0; i < count; ++i)
        ids.push_back(takeNextFree(state));
    return ids;
}

void countContentId(AppState& state, juce::int64 id)
{
    if (id >= state.nextContentId && id <= largestCountedContentId)
        state.nextContentId = id + 1;
}
} // namespace CorvaneStore
