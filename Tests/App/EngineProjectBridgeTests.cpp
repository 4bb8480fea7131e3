#include "App/ProgramTestSupport.h"
#include "Engine/TrackRenderTestSupport.h"

#include "Corvane/App/EngineProjectBridge.h"
#include "Corvane/Project/Persistence/StateStoreProjectPersistence.h"

#include <gtest/gtest.h>

namespace
{
using ProjectPersistence::PluginSlotKind;
using Persistence = CorvaneStore::StateStoreProjectPersistence;

int clipCount(const HostAudioProcessor& engine, int slot)
{
    const auto& track = engine.trackSlots[static_cast<size_t>(slot)];
    return track != nullptr ? track->contents.size() : -1;
}

juce::Result load(const juce::File& file, HostAudioProcessor& engine, CorvaneStore::AppState& state)
{
    Corvane::EngineProjectBridge bridge(engine);
    juce::AudioPluginFormatManager formats;
    ProjectPersistence::LoadIssues issues;
    return Persistence::loadProject(file, state, bridge, formats, &issues, {}, nullptr, true, true);
}

TEST(EngineProjectBridge, SlotCountsFollowTheEngine)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 256);
    EngineTest::addSampleClip(engine, 2, EngineTest::makeSource(4800), 48000.0, 0.0, 1.0);
    EngineTest::addTrackEffect(engine, 2,
                               std::make_unique<EngineTest::TestEffect>(EngineTest::TestEffect::Mode::gain));
    Corvane::EngineProjectBridge bridge(engine);
    // The engine makes its 128 track slots with it.
    EXPECT_TRUE(bridge.hasTrack(2));
    EXPECT_TRUE(bridge.hasTrack(127));
    EXPECT_FALSE(bridge.hasTrack(128));
    EXPECT_FALSE(bridge.hasTrack(-1));
    EXPECT_EQ(bridge.slotCount(PluginSlotKind::instrument, 2), 1);
    EXPECT_EQ(bridge.slotCount(PluginSlotKind::effect, 2), 1);
    EXPECT_EQ(bridge.slotCount(PluginSlotKind::midiEffect, 2), 0);
    EXPECT_EQ(bridge.slotCount(PluginSlotKind::instrument, 128), 0);
    EXPECT_EQ(bridge.slotCount(PluginSlotKind::effect, 1), 0);
    EXPECT_EQ(bridge.slotCount(PluginSlotKind::masterEffect, -1), 0);
    // A built-in effect is no plug-in instance: nothing to save as a record.
    EXPECT_EQ(bridge.slotView({PluginSlotKind::effect, 2, 0}).instance, nullptr);
    EXPECT_EQ(bridge.slotView({PluginSlotKind::instrument, 2, 0}).instance, nullptr);
    EXPECT_EQ(bridge.slotView({PluginSlotKind::effect, 2, 5}).instance, nullptr);
    EXPECT_EQ(&bridge.engineMutex(), &engine.engineMutex);
}

// A refused file leaves the engine with the project it plays; an accepted
// one replaces it, and the engine leaves its loading mode either way.
TEST(EngineProjectBridge, OnlyAnAcceptedFileResetsTheEngine)
{
    AppTest::TempFolder temp;
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 256);
    EngineTest::addSampleClip(engine, 0, EngineTest::makeSource(4800), 48000.0, 0.0, 1.0);
    CorvaneStore::AppState state;
    state.projectTitle = "Playing";

    const auto newer = temp.folder.getChildFile("newer.corv");
    newer.replaceWithText(R"({"version": 2, "projectTitle": "Newer", "tracks": []})");
    const auto broken = temp.folder.getChildFile("broken.corv");
    broken.replaceWithText("{\"version\": 1, \"tracks\": [");
    for (const auto& file : {newer, broken})
    {
        EXPECT_TRUE(load(file, engine, state).failed()) << file.getFileName();
        EXPECT_EQ(clipCount(engine, 0), 1) << file.getFileName();
        EXPECT_EQ(state.projectTitle, "Playing");
        EXPECT_FALSE(engine.projectLoading.load());
    }

    const auto empty = temp.folder.getChildFile("empty.corv");
    empty.replaceWithText(R"({"version": 1, "projectTitle": "Empty", "tracks": []})");
    ASSERT_TRUE(load(empty, engine, state).wasOk());
    EXPECT_EQ(state.projectTitle, "Empty");
    EXPECT_LE(clipCount(engine, 0), 0);
    EXPECT_FALSE(engine.projectLoading.load());
}
} // namespace
