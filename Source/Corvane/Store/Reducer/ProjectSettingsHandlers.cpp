#include "Corvane/Store/Reducer/ProjectSettingsHandlers.h"

#include "Corvane/Store/StateQueries.h"

#include <cmath>

namespace CorvaneStore
{
bool isLauncherAudioClip(const ContentState& content)
{
    return content.launcherScene >= 0 && content.type == ContentType::sample;
}

ContentState rescaleLauncherAudioClip(const ContentState& content, double oldBpm, double newBpm)
{
    auto copy = content;
    if (oldBpm > 0.0 && newBpm > 0.0 && oldBpm != newBpm && isLauncherAudioClip(content))
    {
        copy.contentStartOffset = std::max(0.0, content.contentStartOffset * newBpm / oldBpm);
        copy.lengthBeats = std::max(0.000001, content.lengthBeats * newBpm / oldBpm);
    }
    return copy;
}

AppState applyTempoChange(const AppState& state, const GlobalSettings& global)
{
    auto next = withGlobalSettings(state, global);
    const auto oldBpm = state.global.bpm;
    const auto newBpm = global.bpm;
    if (!(oldBpm > 0.0) || newBpm == oldBpm)
        return next;

    std::vector<juce::int64> launcherAudio;
    for (const auto& [id, content] : next.contents)
        if (isLauncherAudioClip(content))
            launcherAudio.push_back(id);
    for (auto id : launcherAudio)
        next.contents.set(id, rescaleLauncherAudioClip(next.contents.at(id), oldBpm, newBpm));
    return next;
}

namespace Handlers
{
AppState reduceAction(const AppState& state, const SetBpmAction& action)
{
    // A tempo that is not a number changes nothing.
    if (!std::isfinite(action.bpm))
        return state;
    const auto bpm = juce::jlimit(1.0, 999.0, action.bpm);
    auto global = state.global;
    global.bpm = bpm;
    if (!global.tempoPoints.empty())
        global.tempoPoints.front().bpm = bpm;
    return applyTempoChange(state, global);
}
} // namespace Handlers
} // namespace CorvaneStore
