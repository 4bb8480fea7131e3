#include "Corvane/Store/Reducer/TrackHandlers.h"

#include <cmath>

namespace CorvaneStore::Handlers
{
AppState reduceAction(const AppState& state, const SetTrackVolumeAction& action)
{
    if (action.trackIndex < 0 || static_cast<size_t>(action.trackIndex) >= state.tracks.size() ||
        !std::isfinite(action.volume))
        return state;
    auto next = state;
    next.tracks.edit(static_cast<size_t>(action.trackIndex)).volume = juce::jlimit(0.0f, 2.0f, action.volume);
    next.isDirty = true;
    return next;
}
} // namespace CorvaneStore::Handlers
