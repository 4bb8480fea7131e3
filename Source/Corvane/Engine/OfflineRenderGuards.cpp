#include "Corvane/Engine/OfflineRenderGuards.h"

namespace Corvane
{
ScopedOfflineRenderClaim::ScopedOfflineRenderClaim(HostAudioProcessor& owner) : engine(owner)
{
    bool expected = false;
    held = engine.offlineRenderBusy.compare_exchange_strong(expected, true);
}

ScopedOfflineRenderClaim::~ScopedOfflineRenderClaim()
{
    if (!held)
        return;
    engine.offlineRenderBusy.store(false);
    auto alive = engine.aliveFlag;
    auto* target = &engine;
    auto work = [alive, target]
    {
        if (!*alive)
            return;
        target->runDeferredPrepare();
        if (target->latencyRefreshPending.exchange(false))
            target->refreshLatencyPlanIfChanged();
    };
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && manager->isThisTheMessageThread())
        work();
    else if (manager == nullptr || !juce::MessageManager::callAsync(work))
        work();
}
} // namespace Corvane
