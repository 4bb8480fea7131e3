#pragma once

#include "Corvane/Engine/TrackFreezeRender.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

namespace Corvane
{
// States of the control API's background render jobs.
constexpr int remoteJobRunning = 0;
constexpr int remoteJobDone = 1;
constexpr int remoteJobFailed = 2;
constexpr int remoteJobCancelled = 3;

// "running", "done", "failed", "cancelled"; any other value "failed".
const char* remoteJobStateName(int state) noexcept;

// Renders the song to a file that the client downloads later; the file is
// deleted unless it was handed out.
class RemoteAudioExport : public juce::Thread
{
public:
    using Job = std::function<bool(const juce::File& target, const std::function<bool(double)>& progress,
                                   juce::String& error)>;

    RemoteAudioExport(int jobId, const juce::File& outputFile, const juce::String& fileName, Job job);
    ~RemoteAudioExport() override;

    void start() { startThread(); }
    void cancel();
    juce::String errorText() const;
    juce::File takeFile();
    static const char* stateName(int state) noexcept { return remoteJobStateName(state); }

    const int jobId;
    const juce::File outputFile;
    const juce::String fileName;
    std::atomic<int> state{remoteJobRunning};
    std::atomic<double> progress{0.0};
    std::atomic<bool> cancelRequested{false};

private:
    void run() override;

    Job job;
    juce::String error;
    std::atomic<bool> fileTaken{false};
};

// Freezes tracks one after another and hands the results to the message
// thread for committing.
class RemoteTrackFreeze : public juce::Thread, public juce::AsyncUpdater
{
public:
    struct Item
    {
        int trackIndex = -1;
        std::int64_t trackId = 0;
        juce::String trackName;
        juce::File freezeFile;
        std::int64_t freezeSignature = 0;
        double sampleRate = 0.0;
        double lengthSeconds = 0.0;
        std::vector<TrackFreezeRender::Slot> slots;
        bool ok = false;
    };
    using RenderItem =
        std::function<bool(Item& item, const std::function<bool(double)>& progress, juce::String& error)>;

    RemoteTrackFreeze(int jobId, std::vector<Item> items, RenderItem renderItem);
    ~RemoteTrackFreeze() override;

    void start() { startThread(); }
    void cancel();
    juce::String errorText() const;
    std::vector<int> trackIndices() const;
    static const char* stateName(int state) noexcept { return remoteJobStateName(state); }

    std::function<void(RemoteTrackFreeze&)> onFinished;
    std::vector<int> committedTracks;
    const int jobId;
    std::vector<Item> items;
    std::atomic<int> state{remoteJobRunning};
    std::atomic<double> progress{0.0};
    std::atomic<bool> cancelRequested{false};

private:
    void run() override;
    void handleAsyncUpdate() override;
    void deleteOutputFiles();

    RenderItem renderItem;
    juce::String error;
    bool finishedHandled = false;
};
} // namespace Corvane
