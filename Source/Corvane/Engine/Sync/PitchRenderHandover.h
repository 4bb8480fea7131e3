#pragma once

#include "Corvane/AI/PitchRenderScheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class HostAudioProcessor;
class Track;
class TrackContent;

namespace CorvaneStore
{
// The content repository's side of background pitch renders: sample clips
// with a pitch plan play uncorrected while the scheduler renders them; each
// result comes back to the message thread and is swapped in only when it
// still answers the clip's latest request. Before an offline render the
// shell settles every outstanding job at once. Message thread, except the
// scheduler's own worker.
class PitchRenderHandover
{
public:
    // What a result in flight holds: the owner is cleared, under the mutex,
    // before the scheduler goes away.
    struct AsyncPitchState
    {
        std::mutex mutex;
        PitchRenderHandover* owner = nullptr;
    };

    // Results reach the message thread through post (by default
    // juce::MessageManager::callAsync).
    explicit PitchRenderHandover(HostAudioProcessor& engine,
                                 std::function<void(std::function<void()>)> post = {});
    ~PitchRenderHandover();

    PitchRenderHandover(const PitchRenderHandover&) = delete;
    PitchRenderHandover& operator=(const PitchRenderHandover&) = delete;

    // After fresh audio was installed on a sample clip.
    void requestPitchRender(Track* track, TrackContent* clip);
    void applyPitchRenderResult(Corvane::PitchRenderResult result);
    // Renders every pending clip now, on this thread; returns the count.
    int settlePendingPitchRenders();

    // Answers true while results must be dropped (a project load).
    std::function<bool()> pitchResultsBlocked;
    std::function<void(std::int64_t)> onPitchRenderApplied;

private:
    // Null when the clip needs no job (its pending job is cancelled).
    bool makeRequest(TrackContent& clip, Corvane::PitchRenderRequest& request);
    bool acceptOnTrack(Track& track, TrackContent& clip, Corvane::PitchRenderResult& result);

    HostAudioProcessor& engine;
    std::function<void(std::function<void()>)> post;
    std::shared_ptr<AsyncPitchState> asyncState;
    std::unique_ptr<Corvane::PitchRenderScheduler> scheduler;
};
} // namespace CorvaneStore
