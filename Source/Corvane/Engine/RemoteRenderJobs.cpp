#include "Corvane/Engine/RemoteRenderJobs.h"

namespace Corvane
{
namespace
{
constexpr int stopTimeoutMs = 30000;
}

const char* remoteJobStateName(int state) noexcept
{
    switch (state)
    {
    case remoteJobRunning:
        return "running";
    case remoteJobDone:
        return "done";
    case remoteJobCancelled:
        return "cancelled";
    default:
        return "failed";
    }
}

//==============================================================================
RemoteAudioExport::RemoteAudioExport(int id, const juce::File& file, const juce::String& name, Job render)
    : juce::Thread("Remote Audio Export"), jobId(id), outputFile(file), fileName(name), job(std::move(render))
{
}

RemoteAudioExport::~RemoteAudioExport()
{
    cancelRequested.store(true);
    signalThreadShouldExit();
    stopThread(stopTimeoutMs);
    if (!fileTaken.load())
        outputFile.deleteFile();
}

void RemoteAudioExport::cancel()
{
    cancelRequested.store(true);
    signalThreadShouldExit();
}

juce::String RemoteAudioExport::errorText() const
{
    return state.load(std::memory_order_acquire) != remoteJobRunning ? error : juce::String();
}

juce::File RemoteAudioExport::takeFile()
{
    if (state.load(std::memory_order_acquire) != remoteJobDone)
        return {};
    bool expected = false;
    if (!fileTaken.compare_exchange_strong(expected, true))
        return {};
    return outputFile;
}

void RemoteAudioExport::run()
{
    auto goOn = [this] { return !threadShouldExit() && !cancelRequested.load(); };
    juce::String e;
    bool ok = false;
    if (goOn() && job)
    {
        const std::function<bool(double)> report = [this, goOn](double x)
        {
            progress.store(juce::jlimit(0.0, 1.0, x));
            return goOn();
        };
        ok = job(outputFile, report, e);
    }
    if (goOn() && ok)
    {
        progress.store(1.0);
        state.store(remoteJobDone, std::memory_order_release);
        return;
    }
    const bool cancelled = !goOn();
    outputFile.deleteFile();
    error = cancelled ? juce::String() : (e.isNotEmpty() ? e : juce::String("The export failed."));
    state.store(cancelled ? remoteJobCancelled : remoteJobFailed, std::memory_order_release);
}

//==============================================================================
RemoteTrackFreeze::RemoteTrackFreeze(int id, std::vector<Item> freezeItems, RenderItem render)
    : juce::Thread("Remote Track Freeze"), jobId(id), items(std::move(freezeItems)),
      renderItem(std::move(render))
{
}

RemoteTrackFreeze::~RemoteTrackFreeze()
{
    cancelRequested.store(true);
    signalThreadShouldExit();
    stopThread(stopTimeoutMs);
    cancelPendingUpdate();
    if (state.load() == remoteJobDone && !finishedHandled)
        deleteOutputFiles();
}

void RemoteTrackFreeze::cancel()
{
    cancelRequested.store(true);
    signalThreadShouldExit();
}

juce::String RemoteTrackFreeze::errorText() const
{
    return state.load(std::memory_order_acquire) != remoteJobRunning ? error : juce::String();
}

std::vector<int> RemoteTrackFreeze::trackIndices() const
{
    std::vector<int> indices;
    for (const auto& item : items)
        indices.push_back(item.trackIndex);
    return indices;
}

void RemoteTrackFreeze::deleteOutputFiles()
{
    for (const auto& item : items)
    {
        item.freezeFile.deleteFile();
        TrackFreezeRender::deleteSlotFiles(item.slots);
    }
}

void RemoteTrackFreeze::run()
{
    auto goOn = [this] { return !threadShouldExit() && !cancelRequested.load(); };
    juce::String e;
    bool ok = false;
    if (renderItem)
    {
        const auto n = items.size();
        for (size_t i = 0; i < n; ++i)
        {
            if (!goOn())
            {
                ok = false;
                break;
            }
            const std::function<bool(double)> report = [this, goOn, i, n](double x)
            {
                progress.store((juce::jlimit(0.0, 1.0, x) + static_cast<double>(i)) / static_cast<double>(n));
                return goOn();
            };
            items[i].ok = renderItem(items[i], report, e);
            ok = items[i].ok;
            if (!ok)
                break;
        }
    }
    if (goOn() && ok)
    {
        progress.store(1.0);
        state.store(remoteJobDone, std::memory_order_release);
    }
    else
    {
        const bool cancelled = !goOn();
        deleteOutputFiles();
        error = cancelled ? juce::String() : (e.isNotEmpty() ? e : juce::String("The freeze failed."));
        state.store(cancelled ? remoteJobCancelled : remoteJobFailed, std::memory_order_release);
    }
    triggerAsyncUpdate();
}

void RemoteTrackFreeze::handleAsyncUpdate()
{
    finishedHandled = true;
    if (onFinished)
        onFinished(*this);
}
} // namespace Corvane
