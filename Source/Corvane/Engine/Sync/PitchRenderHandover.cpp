#include "Corvane/Engine/Sync/PitchRenderHandover.h"

#include "Corvane/Common/RtSanity.h"
#include "Corvane/Engine/HostAudioProcessor.h"

#include <juce_events/juce_events.h>

namespace CorvaneStore
{
PitchRenderHandover::PitchRenderHandover(HostAudioProcessor& e,
                                         std::function<void(std::function<void()>)> poster)
    : engine(e), post(std::move(poster)), asyncState(std::make_shared<AsyncPitchState>())
{
    if (!post)
        post = [](std::function<void()> message) { juce::MessageManager::callAsync(std::move(message)); };
    asyncState->owner = this;
    // The worker does no work with a result: it goes to the message thread
    // with its own reference to the shared state.
    scheduler = std::make_unique<Corvane::PitchRenderScheduler>(
        [state = asyncState, poster = post](Corvane::PitchRenderResult&& result)
        {
            auto shared = std::make_shared<Corvane::PitchRenderResult>(std::move(result));
            poster(
                [state, shared]
                {
                    const std::lock_guard<std::mutex> lock(state->mutex);
                    if (state->owner != nullptr)
                        state->owner->applyPitchRenderResult(std::move(*shared));
                });
        });
}

PitchRenderHandover::~PitchRenderHandover()
{
    {
        const std::lock_guard<std::mutex> lock(asyncState->mutex);
        asyncState->owner = nullptr;
    }
    scheduler.reset();
}

bool PitchRenderHandover::makeRequest(TrackContent& clip, Corvane::PitchRenderRequest& request)
{
    const auto plan = Corvane::PitchRenderPlan::fromVar(clip.pitchEdits);
    const auto signature = clip.pitchSourceSignature();
    if (!plan.needsRender() || plan.renderSignature != signature || clip.sampleBuffer == nullptr ||
        clip.sampleBuffer->getNumSamples() <= 0)
    {
        clip.cancelPitchRender();
        return false;
    }
    request.ownerId = clip.uniqueId;
    request.analysisOwnerId = clip.identity();
    request.requestSerial = clip.beginPitchRender();
    request.signature = signature;
    request.source = clip.sampleBuffer;
    request.sampleRate = clip.sampleRate;
    request.plan = plan;
    return true;
}

void PitchRenderHandover::requestPitchRender(Track* track, TrackContent* clip)
{
    if (track == nullptr || clip == nullptr || scheduler == nullptr)
        return;
    Corvane::PitchRenderRequest request;
    if (makeRequest(*clip, request))
        scheduler->enqueue(std::move(request));
}

bool PitchRenderHandover::acceptOnTrack(Track& track, TrackContent& clip, Corvane::PitchRenderResult& result)
{
    const Track::ContentsLockedModifier modifier(&track);
    return clip.acceptPitchRender(result.requestSerial, result.signature, std::move(result.source),
                                  std::move(result.rendered));
}

void PitchRenderHandover::applyPitchRenderResult(Corvane::PitchRenderResult result)
{
    if (result.source == nullptr)
        return;
    if (pitchResultsBlocked && pitchResultsBlocked())
        return;
    for (auto& slot : engine.trackSlots)
    {
        auto* track = slot.get();
        if (track == nullptr)
            continue;
        TrackContent* found = nullptr;
        {
            const juce::SpinLock::ScopedLockType scoped(track->contentsLock);
            for (auto* clip : track->contents)
                if (clip != nullptr && clip->uniqueId == result.ownerId)
                {
                    found = clip;
                    break;
                }
        }
        if (found == nullptr)
            continue;
        const auto id = found->uniqueId;
        if (acceptOnTrack(*track, *found, result) && onPitchRenderApplied)
            onPitchRenderApplied(id);
        return;
    }
}

int PitchRenderHandover::settlePendingPitchRenders()
{
    Corvane::RtSanity::check("ContentRepository::settlePendingPitchRenders");
    int rendered = 0;
    for (auto& slot : engine.trackSlots)
    {
        auto* track = slot.get();
        if (track == nullptr)
            continue;
        for (int i = 0; i < track->contents.size(); ++i)
        {
            auto* clip = track->contents[i];
            if (clip == nullptr || !clip->pitchRenderPending.value)
                continue;
            Corvane::PitchRenderRequest request;
            if (!makeRequest(*clip, request))
                continue;
            auto result = Corvane::PitchRenderScheduler::renderNow(std::move(request));
            const auto id = clip->uniqueId;
            if (acceptOnTrack(*track, *clip, result) && onPitchRenderApplied)
                onPitchRenderApplied(id);
            ++rendered;
        }
    }
    return rendered;
}
} // namespace CorvaneStore
