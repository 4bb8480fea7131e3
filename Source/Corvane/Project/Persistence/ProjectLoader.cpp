#include "Corvane/Project/Persistence/ProjectLoader.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}
} // namespace

ProjectLoader::ProjectLoader(ProjectPersistence::ProjectEngine& engineToUse,
                             juce::AudioPluginFormatManager& formatsToUse, ProjectLoadRequest requestToRun,
                             ProgressHandler progress, FinishedHandler finished)
    : juce::Thread("ProjectLoadThread"), engine(engineToUse), formats(formatsToUse),
      request(std::move(requestToRun)), progressHandler(std::move(progress)),
      finishedHandler(std::move(finished))
{
}

namespace
{
// What posted calls share with the run; they hold it, so a call that runs
// after an abandoned run finds it alive, sees the flag and does nothing.
struct RunShared
{
    CorvaneStore::AppState state;
    juce::Array<ProjectPersistence::LoadIssue> issues;
    std::vector<CorvaneStore::StateStoreProjectPersistence::DeferredPluginState> deferred;
    std::atomic<bool> abandoned{false};
};
} // namespace

bool ProjectLoader::runOnMessageThreadAndWait(std::function<void()> call)
{
    auto done = std::make_shared<juce::WaitableEvent>();
    juce::MessageManager::callAsync(
        [call = std::move(call), done]
        {
            call();
            done->signal();
        });
    // Waits without a deadline, but gives up when the owner asks the thread
    // to stop: the message loop may be the one waiting for this thread.
    while (!done->wait(50))
        if (threadShouldExit())
            return false;
    return true;
}

void ProjectLoader::run()
{
    auto shared = std::make_shared<RunShared>();
    auto result = juce::Result::ok();
    const auto progress = progressHandler;
    const auto finished = finishedHandler;
    auto requestCopy = request;

    const ProjectPersistence::ProgressFunction forward =
        [progress](const juce::String& text, int current, int total)
    {
        if (progress)
            juce::MessageManager::callAsync([progress, text, current, total]
                                            { progress(text, current, total); });
    };

    log("[ProjectLoad] acquiring processBlock lock...");
    {
        const juce::ScopedLock lock(engine.engineMutex());
        log("[ProjectLoad] lock acquired, calling loadProject...");
        result = CorvaneStore::StateStoreProjectPersistence::loadProject(
            requestCopy.file, shared->state, engine, formats, &shared->issues, forward, &shared->deferred,
            requestCopy.useSavedTrackColours, !requestCopy.fromCloud);
        log("[ProjectLoad] loadProject returned, releasing lock...");
    }
    log("[ProjectLoad] lock released");

    bool abandoned = false;
    if (result.wasOk() && !shared->deferred.empty())
    {
        // Plug-ins whose format must be created on the message thread are made
        // there now, with the engine lock taken only around each installation.
        bool anyPending = false;
        for (const auto& entry : shared->deferred)
            anyPending = anyPending || entry.pendingRecord.isObject();
        auto* engineToUse = &engine;
        auto* formatsToUse = &formats;
        if (anyPending)
            CorvaneStore::StateStoreProjectPersistence::createPendingPlugins(
                shared->deferred, shared->state, engine, formats, &shared->issues);
        if (anyPending)
            abandoned = !runOnMessageThreadAndWait(
                [shared, engineToUse, formatsToUse]
                {
                    if (!shared->abandoned)
                        CorvaneStore::StateStoreProjectPersistence::createPendingPlugins(
                            shared->deferred, shared->state, *engineToUse, *formatsToUse, &shared->issues);
                });

        if (!abandoned)
        {
            log("[ProjectLoad] restoring state for " +
                juce::String(static_cast<int>(shared->deferred.size())) + " plugin(s)...");
            for (size_t i = 0; i < shared->deferred.size() && !abandoned; ++i)
            {
                const auto& entry = shared->deferred[i];
                if (entry.instance == nullptr || entry.stateData.isEmpty())
                    continue;
                log("[ProjectLoad]   setStateInformation '" + entry.instance->getName() + "' (" +
                    juce::String(static_cast<juce::int64>(entry.stateData.getSize())) + " bytes)...");
                abandoned = !runOnMessageThreadAndWait(
                    [shared, i]
                    {
                        if (shared->abandoned)
                            return;
                        auto& item = shared->deferred[i];
                        item.instance->setStateInformation(item.stateData.getData(),
                                                           static_cast<int>(item.stateData.getSize()));
                    });
                if (!abandoned)
                    log("[ProjectLoad]   done");
            }
        }
        if (!abandoned)
        {
            log("[ProjectLoad] all plugin states restored");
            abandoned = !runOnMessageThreadAndWait(
                [shared, engineToUse]
                {
                    if (!shared->abandoned)
                        engineToUse->reapplyHostedLayouts();
                });
            if (!abandoned)
                log("[ProjectLoad] hosted sidechain configs re-asserted");
        }
    }
    if (abandoned)
    {
        // The owner is shutting down and waits for this thread: what is still
        // queued does nothing, and no result is handed over.
        shared->abandoned = true;
        log("[ProjectLoad] stopped while the message thread was needed; the result is dropped");
        return;
    }

    log("[ProjectLoad] posting finishedHandler to message thread...");
    juce::MessageManager::callAsync(
        [finished, requestCopy = std::move(requestCopy), result, shared]() mutable
        {
            log("[ProjectLoad] finishedHandler executing on message thread");
            if (!finished)
            {
                log("[ProjectLoad] WARNING: finishedHandler is null!");
                return;
            }
            finished(std::move(requestCopy), result, std::move(shared->state), std::move(shared->issues));
            log("[ProjectLoad] finishedHandler completed");
        });
}
