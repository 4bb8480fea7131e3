#include "Corvane/Store/Reducer/SessionHandlers.h"

#include "Corvane/Store/StateQueries.h"

#include <algorithm>

namespace CorvaneStore::Handlers
{
AppState reduceAction(const AppState& state, const DeselectAllAction&)
{
    return withSelectedContentIds(state, {});
}

AppState reduceAction(const AppState& state, const SelectTrackAction& action)
{
    const auto trackCount = static_cast<juce::int32>(state.tracks.size());
    if (action.trackIndex < 0 || action.trackIndex >= trackCount)
    {
        if (trackCount == 0 && !state.view.selectedTrackIndices.empty())
        {
            auto next = state;
            next.view.selectedTrackIndices.clear();
            return next;
        }
        return state;
    }

    auto next = state;
    auto& selection = next.view.selectedTrackIndices;
    if (action.addToSelection)
    {
        const auto found = std::find(selection.begin(), selection.end(), action.trackIndex);
        if (found != selection.end())
            selection.erase(found);
        else
            selection.push_back(action.trackIndex);
    }
    else
    {
        selection = {action.trackIndex};
    }
    return next;
}

AppState reduceAction(const AppState& state, const PlayAction&)
{
    auto transport = state.transport;
    transport.isPlaying = true;
    return withTransportState(state, transport);
}

AppState reduceAction(const AppState& state, const PauseAction&)
{
    auto transport = state.transport;
    transport.isPlaying = false;
    return withTransportState(state, transport);
}
} // namespace CorvaneStore::Handlers
