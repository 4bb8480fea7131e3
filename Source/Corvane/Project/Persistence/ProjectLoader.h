#pragma once

#include "Corvane/Project/Persistence/StateStoreProjectPersistence.h"

#include <functional>

// One project load, as it reaches the lifecycle controller.
struct ProjectLoadRequest
{
    juce::File file;
    bool syncClipboard = false;
    bool notifyOpened = false;
    bool useSavedTrackColours = true;
    std::function<void()> onFinished;
    bool rememberPath = true;
    bool fromCloud = false;
    bool openAsNewProject = false;
    std::function<void(juce::Result)> onComplete;
};

// The worker that performs one load: holds the engine lock while the project
// is read into a fresh state and the engine is rebuilt, releases it, then has
// the message thread create the plug-ins that must be made there, apply the
// saved plug-in states one at a time and re-assert the hosted layouts, and
// hands the outcome to the message thread. One object per load.
class ProjectLoader : public juce::Thread
{
public:
    using ProgressHandler = std::function<void(const juce::String&, int, int)>;
    using FinishedHandler = std::function<void(ProjectLoadRequest, juce::Result, CorvaneStore::AppState,
                                               juce::Array<ProjectPersistence::LoadIssue>)>;

    ProjectLoader(ProjectPersistence::ProjectEngine& engine, juce::AudioPluginFormatManager& formats,
                  ProjectLoadRequest request, ProgressHandler progressHandler,
                  FinishedHandler finishedHandler);

    void run() override;

private:
    // Runs the call on the message thread and waits for it; false when the
    // thread was asked to stop first (the owner is waiting for it).
    bool runOnMessageThreadAndWait(std::function<void()> call);

    ProjectPersistence::ProjectEngine& engine;
    juce::AudioPluginFormatManager& formats;
    ProjectLoadRequest request;
    ProgressHandler progressHandler;
    FinishedHandler finishedHandler;
};
