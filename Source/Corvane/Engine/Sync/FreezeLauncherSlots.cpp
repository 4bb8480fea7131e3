#include "Corvane/Engine/Sync/FreezeLauncherSlots.h"

#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Store/AppState.h"
#include "Corvane/Store/StateQueries.h"

namespace CorvaneStore
{
std::vector<Corvane::TrackFreezeRender::Slot>
collectFreezeLauncherSlots(HostAudioProcessor& engine, const AppState& state, int trackIndex,
                           const std::function<juce::File()>& makeFile)
{
    const int trackCount = static_cast<int>(state.tracks.size());
    std::vector<Corvane::TrackFreezeRender::LauncherClip> clips;
    if (trackIndex >= 0 && trackIndex < trackCount)
        for (const auto id : state.tracks[static_cast<size_t>(trackIndex)].contentIds)
            if (const auto* content = findContentById(state, id))
                clips.push_back({content->id, content->launcherScene, content->launcherLoop,
                                 content->lengthBeats, content->loopLengthBeats});
    return Corvane::TrackFreezeRender::collectLauncherSlots(engine, trackCount, trackIndex, clips, makeFile);
}
} // namespace CorvaneStore
