#include "Corvane/Store/TrackState.h"

namespace CorvaneStore
{
juce::String newUidText()
{
    return juce::Uuid().toString().toLowerCase();
}

const SharedAutomationPoints& emptyAutomationPoints()
{
    static const SharedAutomationPoints none = std::make_shared<const AutomationPoints>();
    return none;
}

AutomationPoints& makeUniqueAutomationPoints(SharedAutomationPoints& points)
{
    if (points == nullptr || points.use_count() > 1 || points == emptyAutomationPoints())
        points = std::make_shared<AutomationPoints>(points ? *points : AutomationPoints{});
    // Every list that reaches here was made non-const by the line above or by
    // an earlier call, so writing through it is sound.
    return const_cast<AutomationPoints&>(*points);
}
} // namespace CorvaneStore
