#include "Corvane/Project/Persistence/TrackPresets.h"

#include "Corvane/Devices/InternalEffectPresetManager.h"

#include <gtest/gtest.h>

using namespace Corvane;

namespace
{
struct TrackPresets : ::testing::Test
{
    juce::File root = juce::File::createTempFile("presets");
    void SetUp() override
    {
        root.getChildFile("factory").createDirectory();
        setUserPresetsFolderOverride(root.getChildFile("user"));
        setFactoryPresetFolderOverride(root.getChildFile("factory"));
    }
    void TearDown() override
    {
        setUserPresetsFolderOverride({});
        setFactoryPresetFolderOverride({});
        root.deleteRecursively();
    }
};

juce::var trackObject()
{
    return juce::JSON::parse(
        R"({"trackId": 4, "index": 2, "type": 0, "name": "Lead", "trackUid": "u", "volume": 0.5,
        "mute": true, "solo": true, "armed": true, "monitor": true, "colorIndex": 3, "customColor": "FF00FF00",
        "contentIds": [1], "automationLanes": [], "automationVisible": true, "visibleAutomationParam": "pan",
        "launcherRecordLengthBars": 4, "contents": [],
        "internalInstrumentId": "synth", "instrumentName": "Synth",
        "midiEffects": [{"name": "", "internalPluginId": "arp"}],
        "effects": [{"name": "Effect", "isInternal": true, "internalPluginId": "eq"},
                    {"name": "", "pluginPath": "/usr/lib/vst3/Verb.vst3"}, {"name": ""}]})");
}
} // namespace

TEST_F(TrackPresets, SavedTrackLosesProjectKeysAndListsWithItsDevices)
{
    const auto original = trackObject();
    ASSERT_TRUE(
        saveTrackPreset("Lead", "Synths/Mono", {"bright", "mono"}, "desc", "instrument", original).wasOk());
    const auto file = userTrackPresetsFolder().getChildFile("Synths/Mono/Lead.json");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_TRUE(file.loadFileAsString().contains("\r\n"));
    const auto track = readTrackPresetTrack(file);
    for (const auto* key : {"trackId", "index", "trackUid", "contentIds", "mute", "solo", "armed", "monitor",
                            "colorIndex", "customColor", "automationLanes", "automationVisible",
                            "visibleAutomationParam", "launcherRecordLengthBars", "contents"})
    {
        EXPECT_FALSE(track.hasProperty(key)) << key;
        EXPECT_TRUE(original.hasProperty(key)) << key;
    }
    EXPECT_EQ("Lead", track.getProperty("name", {}).toString());

    const std::vector<TrackPresetDevice> expected{
        {"inst", "Synth"}, {"midi-fx", "arp"}, {"int-fx", "eq"}, {"fx", "Verb"}, {"fx", "Effect"}};
    EXPECT_EQ(expected, readFolderPresetTracks(file));

    const auto entries = listTrackPresets();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Synths/Mono", entries[0].category);
    EXPECT_EQ(juce::StringArray({"bright", "mono"}), entries[0].tags);
    EXPECT_EQ("Instrument Track", trackPresetTypeLabel(entries[0]));
}

TEST_F(TrackPresets, NamesCategoriesAndFolderPresetsAreChecked)
{
    const auto track = trackObject();
    EXPECT_TRUE(saveTrackPreset(juce::String::repeatedString("a", 96), "", {}, "", "bus", track).wasOk());
    const auto tooLong = saveTrackPreset(juce::String::repeatedString("a", 97), "", {}, "", "bus", track);
    EXPECT_TRUE(tooLong.getErrorMessage().startsWith("Invalid preset name: ")) << tooLong.getErrorMessage();
    for (const auto* category : {"a//b", "/a", "a/"})
        EXPECT_TRUE(saveTrackPreset("X", category, {}, "", "bus", track)
                        .getErrorMessage()
                        .startsWith("Invalid preset category: "))
            << category;
    EXPECT_EQ("The folder holds no track",
              saveFolderPreset("F", "", {}, "", juce::JSON::parse(R"({"name": "F", "tracks": []})"))
                  .getErrorMessage());
    EXPECT_FALSE(userTrackPresetsFolder().getChildFile("F.json").exists());

    ASSERT_TRUE(saveFolderPreset("Band", "", {}, "", juce::JSON::parse(R"({"name": "Band", "folders": [],
        "tracks": [{"name": "Bass"}, 5, {"name": ""}]})"))
                    .wasOk());
    const auto file = userTrackPresetsFolder().getChildFile("Band.json");
    const std::vector<TrackPresetDevice> members{{"track", "Bass"}, {"track", "Track 3"}};
    EXPECT_EQ(members, readFolderPresetTracks(file));
    const auto entry = readTrackPresetEntry(file);
    EXPECT_EQ(3, entry.trackCount);
    EXPECT_EQ("Band (3 tracks)", trackPresetDisplayName(entry));
    EXPECT_EQ("Folder - 3 tracks", trackPresetTypeLabel(entry));
}

TEST_F(TrackPresets, OverwriteKeepsCreationTimeAndUserPresetsReplaceFactoryOnes)
{
    const auto track = trackObject();
    ASSERT_TRUE(saveTrackPreset("Pad", "", {}, "", "instrument", track).wasOk());
    const auto file = userTrackPresetsFolder().getChildFile("Pad.json");
    auto root = juce::JSON::parse(file.loadFileAsString());
    root["meta"].getDynamicObject()->setProperty("createdAt", "2001-01-01T00:00:00.000Z");
    file.replaceWithText(juce::JSON::toString(root));
    ASSERT_TRUE(saveTrackPreset("Pad", "", {}, "new", "instrument", track).wasOk());
    const auto meta = juce::JSON::parse(file.loadFileAsString())["meta"];
    EXPECT_EQ("2001-01-01T00:00:00.000Z", meta["createdAt"].toString());
    EXPECT_NE("2001-01-01T00:00:00.000Z", meta["modifiedAt"].toString());

    const auto factory = factoryTrackPresetsFolder();
    factory.getChildFile("Factory").createDirectory();
    factory.getChildFile("Factory/Pad.json")
        .replaceWithText(R"({"format": "morwick-track-preset", "meta": {"name": "Old Pad"}, "track": {}})");
    factory.getChildFile("Factory/Keys").createDirectory();
    factory.getChildFile("Factory/Keys/Piano.json")
        .replaceWithText(R"({"format": "corvane-track-preset", "meta": {"name": "piano"}, "track": {}})");
    factory.getChildFile("Factory/Keys/alpha.json").replaceWithText(R"({"meta": {"name": "ignored"}})");
    factory.getChildFile("B").createDirectory();
    factory.getChildFile("B/x.json")
        .replaceWithText(
            R"({"format": "corvane-track-preset", "meta": {"name": "X", "trackType": "folder"}, "folder": {}})");

    const auto entries = listTrackPresets();
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ("", entries[0].category);
    EXPECT_EQ("Pad", entries[0].name);
    EXPECT_FALSE(entries[0].isFactory);
    EXPECT_EQ("B", entries[1].category);
    EXPECT_EQ(0, entries[1].trackCount);
    EXPECT_EQ("X (0 tracks)", trackPresetDisplayName(entries[1]));
    EXPECT_EQ("Keys", entries[2].category);
    EXPECT_EQ("alpha", entries[2].name);
    EXPECT_EQ("", entries[2].trackType);
    EXPECT_EQ("piano", entries[3].name);
    EXPECT_TRUE(entries[3].isFactory);
}
