#include "PersistenceFakes.h"

#include "Corvane/Project/Persistence/ProjectInputSecurity.h"
#include "Corvane/Project/Persistence/ProjectLoader.h"
#include "Support/MessageLoopThread.h"

#include <gtest/gtest.h>

using PersistenceTest::FakeEngine;
using PersistenceTest::FakeFormat;
using PersistenceTest::FakeInstance;

namespace
{
struct Outcome
{
    juce::WaitableEvent done;
    bool ok = false;
    juce::String error;
    CorvaneStore::AppState state;
    juce::Array<ProjectPersistence::LoadIssue> issues;
    std::vector<juce::String> progress;
};

std::unique_ptr<ProjectLoader> startLoad(FakeEngine& engine, juce::AudioPluginFormatManager& formats,
                                         const juce::File& file, Outcome& outcome)
{
    ProjectLoadRequest request;
    request.file = file;
    auto loader = std::make_unique<ProjectLoader>(
        engine, formats, std::move(request),
        [&outcome](const juce::String& text, int, int) { outcome.progress.push_back(text); },
        [&outcome](ProjectLoadRequest, juce::Result result, CorvaneStore::AppState state,
                   juce::Array<ProjectPersistence::LoadIssue> issues)
        {
            outcome.ok = result.wasOk();
            outcome.error = result.getErrorMessage();
            outcome.state = std::move(state);
            outcome.issues = std::move(issues);
            outcome.done.signal();
        });
    loader->startThread();
    return loader;
}
} // namespace

TEST(ProjectLoader, PluginsThatNeedTheMessageThreadAreNeverCreatedOnTheLoadThread)
{
    Corvane::ProjectInputSecurity::setSkipPluginScreening(true);
    const auto folder = juce::File::createTempFile("loader");
    folder.createDirectory();
    const auto plugin = folder.getChildFile("Keys.fake");
    plugin.replaceWithText("fake:Keys\nfake:Chorus\n");

    CorvaneTest::MessageLoopThread loop;
    juce::AudioPluginFormatManager formats;
    // "VST3" is created on the message thread only; "Async" through a free one;
    // "Plain" anywhere.
    auto* vst3 = new FakeFormat("VST3");
    auto* async = new FakeFormat("Async", true);
    auto* plain = new FakeFormat("Plain");
    formats.addFormat(vst3);
    formats.addFormat(async);
    formats.addFormat(plain);

    const auto path = plugin.getFullPathName();
    const auto record = [&](const char* name, const char* format, const char* state)
    {
        juce::MemoryBlock bytes(state, std::strlen(state));
        return juce::String(R"({"name": ")") + name + R"(", "id": 0, "identifier": ")" + path +
               R"(", "format": ")" + format + R"(", "state": ")" + bytes.toBase64Encoding() + "\"}";
    };
    const auto file = folder.getChildFile("p.corv");
    file.replaceWithText(R"({"version": 1, "tracks": [{"trackId": 1, "index": 0, "instrumentPluginPath": ")" +
                         path + R"(", "effects": [{"uid": "a", "pluginPath": ")" + path +
                         R"("}, {"uid": "b", "pluginPath": ")" + path +
                         R"("}]}], "plugins": {"0": {"instrument": )" + record("Keys", "VST3", "keys-state") +
                         R"(, "effects": [)" + record("Chorus", "Async", "chorus-state") + ", " +
                         record("Chorus", "Plain", "plain-state") + "]}}}");

    FakeEngine engine;
    // The message thread is never asked to create a plug-in while the load
    // holds the engine lock (it could be waiting for that lock).
    std::atomic<int> createdUnderLock{0};
    for (auto* format : {vst3, async, plain})
        format->onCreate = [&]
        {
            if (!engine.mutex.tryEnter())
                ++createdUnderLock;
            else
                engine.mutex.exit();
        };
    Outcome outcome;
    auto loader = startLoad(engine, formats, file, outcome);
    ASSERT_TRUE(outcome.done.wait(20000));
    loader->stopThread(2000);

    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(0, createdUnderLock.load());
    for (auto* format : {vst3, async, plain})
    {
        EXPECT_EQ(1, format->createdOnMessageThread.load()) << format->getName();
        EXPECT_EQ(0, format->createdElsewhere.load()) << format->getName();
    }
    auto* keys = dynamic_cast<FakeInstance*>(engine.tracks[0].instrument.view.instance);
    auto* chorus = dynamic_cast<FakeInstance*>(engine.tracks[0].effects[0].view.instance);
    auto* plainChorus = dynamic_cast<FakeInstance*>(engine.tracks[0].effects[1].view.instance);
    ASSERT_NE(nullptr, keys);
    ASSERT_NE(nullptr, chorus);
    ASSERT_NE(nullptr, plainChorus);
    EXPECT_EQ("keys-state", keys->state.toString());
    EXPECT_EQ("chorus-state", chorus->state.toString());
    EXPECT_EQ("plain-state", plainChorus->state.toString());
    EXPECT_TRUE(keys->stateSetOnMessageThread);
    EXPECT_TRUE(plainChorus->stateSetOnMessageThread);
    EXPECT_EQ(1, engine.layoutCalls);
    EXPECT_FALSE(outcome.progress.empty());
    folder.deleteRecursively();
    Corvane::ProjectInputSecurity::setSkipPluginScreening(false);
}

TEST(ProjectLoader, ANewerFormatReachesTheFinishedHandlerAsAFailure)
{
    const auto file = juce::File::createTempFile(".corv");
    file.replaceWithText(R"({"version": 2})");
    CorvaneTest::MessageLoopThread loop;
    juce::AudioPluginFormatManager formats;
    FakeEngine engine;
    Outcome outcome;
    auto loader = startLoad(engine, formats, file, outcome);
    ASSERT_TRUE(outcome.done.wait(20000));
    loader->stopThread(2000);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.error.startsWith("This project uses file format version 2"));
    EXPECT_TRUE(outcome.issues.isEmpty());
    EXPECT_EQ(0, engine.beginLoads);
    EXPECT_EQ(0, engine.layoutCalls);
    file.deleteFile();
}
