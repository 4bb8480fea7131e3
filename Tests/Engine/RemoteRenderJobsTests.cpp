#include "Corvane/Engine/RemoteRenderJobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace
{
using Corvane::RemoteAudioExport;
using Corvane::RemoteTrackFreeze;

template <typename Job> void waitUntilFinished(const Job& job)
{
    for (int i = 0; i < 5000 && job.state.load() == Corvane::remoteJobRunning; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

juce::File tempFile(const juce::String& name)
{
    return juce::File::getSpecialLocation(juce::File::tempDirectory)
        .getChildFile("corvane-remote-" + juce::String(juce::Random::getSystemRandom().nextInt64()) + name);
}

TEST(RemoteAudioExport, FileIsHandedOutOnceAndDeletedWhenNeverTaken)
{
    const auto file = tempFile("a.wav");
    {
        RemoteAudioExport job(
            1, file, "a.wav",
            [](const juce::File& target, const std::function<bool(double)>& progress, juce::String&)
            {
                progress(0.5);
                return target.replaceWithText("audio");
            });
        job.start();
        waitUntilFinished(job);
        EXPECT_EQ(juce::String(RemoteAudioExport::stateName(job.state.load())), "done");
        EXPECT_EQ(job.progress.load(), 1.0);
        EXPECT_EQ(job.takeFile(), file);
        EXPECT_EQ(job.takeFile(), juce::File());
    }
    EXPECT_TRUE(file.existsAsFile());
    file.deleteFile();

    const auto untaken = tempFile("b.wav");
    {
        RemoteAudioExport job(2, untaken, "b.wav",
                              [](const juce::File& target, const std::function<bool(double)>&, juce::String&)
                              { return target.replaceWithText("audio"); });
        job.start();
        waitUntilFinished(job);
        EXPECT_TRUE(untaken.existsAsFile());
    }
    EXPECT_FALSE(untaken.exists());
}

TEST(RemoteAudioExport, CancelAndFailureStatesAndTexts)
{
    const auto file = tempFile("c.wav");
    std::atomic<bool> sawFalse{false};
    RemoteAudioExport job(3, file, "c.wav",
                          [&sawFalse](const juce::File& target, const std::function<bool(double)>& progress,
                                      juce::String& error)
                          {
                              target.replaceWithText("partial");
                              for (int i = 0; i < 5000; ++i)
                              {
                                  if (!progress(i / 5000.0))
                                  {
                                      sawFalse = true;
                                      error = "Export cancelled.";
                                      return false;
                                  }
                                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              }
                              return true;
                          });
    job.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(job.errorText(), "");
    job.cancel();
    waitUntilFinished(job);
    EXPECT_EQ(juce::String(RemoteAudioExport::stateName(job.state.load())), "cancelled");
    EXPECT_TRUE(sawFalse.load());
    EXPECT_EQ(job.errorText(), "");
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(job.takeFile(), juce::File());

    RemoteAudioExport empty(4, tempFile("d.wav"), "d.wav", {});
    empty.start();
    waitUntilFinished(empty);
    EXPECT_EQ(empty.state.load(), Corvane::remoteJobFailed);
    EXPECT_EQ(empty.errorText(), "The export failed.");
    EXPECT_EQ(juce::String(RemoteAudioExport::stateName(7)), "failed");
}

TEST(RemoteTrackFreeze, ASecondFailureStopsTheJobAndDeletesEveryFile)
{
    juce::MessageManager::getInstance(); // the completion is posted to it
    std::vector<RemoteTrackFreeze::Item> items(3);
    for (int i = 0; i < 3; ++i)
    {
        items[static_cast<size_t>(i)].trackIndex = i + 4;
        items[static_cast<size_t>(i)].freezeFile = tempFile("freeze" + juce::String(i) + ".wav");
    }
    int rendered = 0;
    RemoteTrackFreeze job(5, items,
                          [&rendered](RemoteTrackFreeze::Item& item,
                                      const std::function<bool(double)>& progress, juce::String& error)
                          {
                              ++rendered;
                              item.freezeFile.replaceWithText("audio");
                              progress(1.0);
                              if (item.trackIndex == 5)
                              {
                                  error = "Error writing the audio file.";
                                  return false;
                              }
                              return true;
                          });
    bool finished = false;
    job.onFinished = [&finished](RemoteTrackFreeze&) { finished = true; };
    EXPECT_EQ(job.trackIndices(), (std::vector<int>{4, 5, 6}));
    job.start();
    waitUntilFinished(job);
    EXPECT_EQ(rendered, 2);
    EXPECT_EQ(juce::String(RemoteTrackFreeze::stateName(job.state.load())), "failed");
    EXPECT_EQ(job.errorText(), "Error writing the audio file.");
    EXPECT_TRUE(job.items[0].ok);
    EXPECT_FALSE(job.items[1].ok);
    for (const auto& item : job.items)
        EXPECT_FALSE(item.freezeFile.exists());
    job.handleUpdateNowIfNeeded();
    EXPECT_TRUE(finished);
}

TEST(RemoteTrackFreeze, ProgressPerItemAndAnEmptyListFails)
{
    std::vector<RemoteTrackFreeze::Item> items(4);
    std::vector<double> seen;
    std::mutex seenLock;
    RemoteTrackFreeze* self = nullptr;
    RemoteTrackFreeze job(
        6, items,
        [&](RemoteTrackFreeze::Item&, const std::function<bool(double)>& progress, juce::String&)
        {
            for (double x : {0.0, 0.5, 1.0})
            {
                progress(x);
                const std::lock_guard<std::mutex> hold(seenLock);
                seen.push_back(self->progress.load());
            }
            return true;
        });
    self = &job;
    job.start();
    waitUntilFinished(job);
    EXPECT_EQ(job.state.load(), Corvane::remoteJobDone);
    EXPECT_EQ(job.progress.load(), 1.0);
    const std::vector<double> expected{0.0, 0.125, 0.25, 0.25, 0.375, 0.5,
                                       0.5, 0.625, 0.75, 0.75, 0.875, 1.0};
    EXPECT_EQ(seen, expected);

    RemoteTrackFreeze none(7, {},
                           [](RemoteTrackFreeze::Item&, const std::function<bool(double)>&, juce::String&)
                           { return true; });
    none.start();
    waitUntilFinished(none);
    EXPECT_EQ(none.state.load(), Corvane::remoteJobFailed);
    EXPECT_EQ(none.errorText(), "The freeze failed.");
}
} // namespace
