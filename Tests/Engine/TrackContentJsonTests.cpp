#include "Corvane/Engine/TrackContent.h"

#include <gtest/gtest.h>

namespace
{
juce::var parse(const char* json)
{
    return juce::JSON::parse(juce::String(json));
}

TEST(TrackContentJson, CommonKeysReadWithTheirDefaultsAndClamps)
{
    TrackContent content;
    ASSERT_TRUE(content.fromVar(parse(R"({"type": "notes", "launcherScene": 64})")));
    EXPECT_TRUE(content.lengthIsManual);
    EXPECT_EQ(content.launcherScene, -1);
    EXPECT_EQ(content.lengthBeats, 4.0);
    EXPECT_EQ(content.name, "Untitled");
    EXPECT_EQ(content.sourceContentId, content.uniqueId);
    const auto firstId = content.uniqueId;
    ASSERT_TRUE(content.fromVar(parse(R"({"launcherScene": 63, "loopLengthBeats": -2, "uniqueId": 77})")));
    EXPECT_EQ(content.launcherScene, 63);
    EXPECT_EQ(content.loopLengthBeats, 0.0);
    EXPECT_EQ(content.uniqueId, 77);
    // Every read takes an id from the counter, used or not.
    EXPECT_GT(TrackContent::takeContentId(), firstId + 1);

    EXPECT_FALSE(content.fromVar(juce::var(3)));
    EXPECT_EQ(content.uniqueId, 77);
    EXPECT_EQ(TrackContent::createFromVar(juce::var("text")), nullptr);
    EXPECT_NE(TrackContent::createFromVar(parse("{}")), nullptr);

    TrackContent own;
    own.sourceContentId = 0;
    const auto written = own.toVar();
    EXPECT_EQ(static_cast<juce::int64>(written["sourceContentId"]), own.uniqueId);
    EXPECT_FALSE(written.getDynamicObject()->hasProperty("loopLengthBeats"));
    EXPECT_FALSE(written.getDynamicObject()->hasProperty("launcherScene"));
    EXPECT_FALSE(written.getDynamicObject()->hasProperty("sampleFilePath"));
}

// A clip colour read from the record is normalised; text that is no colour is dropped.
TEST(TrackContentJson, CustomColourIsNormalised)
{
    for (const auto& [text, expected] : {std::pair<const char*, const char*>{" #a1b2c3 ", "FFA1B2C3"},
                                         {"0x80a1b2c3", "FFA1B2C3"},
                                         {"a1b2c3", "FFA1B2C3"},
                                         {"#a1b2c", ""},
                                         {"blue", ""}})
    {
        TrackContent content;
        auto object = new juce::DynamicObject();
        object->setProperty("customColor", juce::String(text));
        ASSERT_TRUE(content.fromVar(juce::var(object)));
        EXPECT_EQ(content.customColor, juce::String(expected)) << text;
    }
}

TEST(TrackContentJson, BeatsRowsStepsVelocitiesAndPans)
{
    TrackContent content;
    ASSERT_TRUE(content.fromVar(parse(R"({"type": "beats", "beatsNumSteps": 2,
        "beatsGrid": ["1010", "1111111111111111111111111111111111111111111111111111111111111111111111111111111"],
        "beatsVelocity": ["0.5,2,-1"], "beatsPan": ["-3,0.25"]})")));
    EXPECT_EQ(content.type, 3);
    EXPECT_EQ(content.beats.beatsNumSteps, 4);
    EXPECT_TRUE(content.beats.beatsGrid[0][0]);
    EXPECT_FALSE(content.beats.beatsGrid[0][1]);
    EXPECT_TRUE(content.beats.beatsGrid[0][2]);
    EXPECT_FALSE(content.beats.beatsGrid[0][3]);
    EXPECT_TRUE(content.beats.beatsGrid[1][63]);
    EXPECT_FLOAT_EQ(content.beats.beatsVelocity[0][0], 0.5f);
    EXPECT_FLOAT_EQ(content.beats.beatsVelocity[0][1], 1.0f);
    EXPECT_FLOAT_EQ(content.beats.beatsVelocity[0][2], 0.0f);
    EXPECT_FLOAT_EQ(content.beats.beatsVelocity[0][3], 1.0f);
    EXPECT_FLOAT_EQ(content.beats.beatsPan[0][0], -1.0f);
    EXPECT_FLOAT_EQ(content.beats.beatsPan[0][1], 0.25f);
    EXPECT_FLOAT_EQ(content.beats.beatsPan[0][2], 0.0f);

    ASSERT_TRUE(content.fromVar(parse(R"({"type": "beats", "beatsNumSteps": 100})")));
    EXPECT_EQ(content.beats.beatsNumSteps, 64);

    content.beats.beatsNumSteps = 4;
    content.beats.beatsGrid[2][1] = true;
    const auto written = content.toVar();
    EXPECT_EQ(written["beatsGrid"][0].toString(), "");
    EXPECT_EQ(written["beatsGrid"][2].toString().substring(0, 3), "010");
    EXPECT_EQ(written["beatsGrid"][2].toString().length(), 64);
    EXPECT_EQ(written["beatsVelocity"][0].toString(), "1.00,1.00,1.00,1.00");
    EXPECT_EQ(written["beatsPan"][0].toString(), "0.000,0.000,0.000,0.000");
}

TEST(TrackContentJson, NotesAndSampleClipsRoundTrip)
{
    TrackContent notes;
    const auto empty = notes.toVar();
    EXPECT_TRUE(empty["notes"].isVoid());
    TrackContent readBack;
    ASSERT_TRUE(readBack.fromVar(empty));
    EXPECT_EQ(readBack.notes.getNumEvents(), 0);

    notes.notes.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0.0);
    notes.notes.addEvent(juce::MidiMessage::noteOff(1, 60), 1.5);
    notes.notes.updateMatchedPairs();
    AutomationLane lane;
    lane.parameterId = "volume";
    lane.points.push_back({0.0, 0.25f, 0.5f, 2});
    notes.clipAutomationLanes.push_back(lane);
    const auto written = notes.toVar();
    ASSERT_TRUE(written["notes"].isArray());
    EXPECT_EQ(static_cast<int>(written["notes"][0]["note"]), 60);
    EXPECT_DOUBLE_EQ(static_cast<double>(written["notes"][0]["duration"]), 1.5);
    ASSERT_TRUE(readBack.fromVar(juce::JSON::parse(juce::JSON::toString(written))));
    EXPECT_EQ(readBack.notes.getNumEvents(), 2);
    ASSERT_EQ(readBack.clipAutomationLanes.size(), 1u);
    EXPECT_EQ(readBack.clipAutomationLanes[0].points[0].shape, 2);
    EXPECT_FLOAT_EQ(readBack.clipAutomationLanes[0].points[0].curve, 0.5f);

    TrackContent sample;
    sample.type = 1;
    sample.sampleFilePath = "/tmp/loop.wav";
    sample.sampleRate = 48000.0;
    sample.sampleLoaded = true;
    sample.slicePoints = {100, 2000};
    sample.sampleEditOps.push_back({1, 0.5, 1.0, 0.0f, 0});
    const auto sampleJson = juce::JSON::parse(juce::JSON::toString(sample.toVar()));
    EXPECT_TRUE(static_cast<bool>(sampleJson["sampleLoaded"]));
    EXPECT_FALSE(sampleJson.getDynamicObject()->hasProperty("pitchEdits"));
    TrackContent sampleBack;
    ASSERT_TRUE(sampleBack.fromVar(sampleJson));
    EXPECT_EQ(sampleBack.type, 1);
    EXPECT_FALSE(sampleBack.sampleLoaded);
    ASSERT_NE(sampleBack.sampleBuffer, nullptr);
    EXPECT_EQ(sampleBack.sampleBuffer->getNumSamples(), 0);
    EXPECT_EQ(sampleBack.sampleFilePath, "/tmp/loop.wav");
    EXPECT_EQ(sampleBack.sampleRate, 48000.0);
    EXPECT_EQ(sampleBack.sourceSampleRate, 44100.0); // written as stored
    TrackContent fallback;
    ASSERT_TRUE(
        fallback.fromVar(parse(R"({"type": "sample", "sampleRate": 22050, "sampleLengthSeconds": 2})")));
    EXPECT_EQ(fallback.sourceSampleRate, 22050.0);
    EXPECT_EQ(fallback.sourceSampleLengthSeconds, 2.0);
    EXPECT_EQ(sampleBack.slicePoints, (std::vector<std::int64_t>{100, 2000}));
    ASSERT_EQ(sampleBack.sampleEditOps.size(), 1u);
    EXPECT_EQ(sampleBack.sampleEditOps[0].type, 1);
}
} // namespace
