#include "App/ProgramTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using AppTest::runCorvane;

TEST(RenderFailures, RefusalsBeforeAnyRenderKeepTheirMessages)
{
    AppTest::TempFolder temp;
    temp.folder.getChildFile("newer.corv").replaceWithText(R"({"version": 2, "tracks": []})");
    temp.folder.getChildFile("empty.corv")
        .replaceWithText(
            R"({"version": 1, "tracks": [{"trackId": 1, "index": 0, "name": "Idle", "type": 3}]})");
    temp.folder.getChildFile("blocker").replaceWithText("a file where a folder should be");

    auto result = runCorvane({"render", "newer.corv"}, temp.folder);
    EXPECT_EQ(result.exitCode, 1);
    ASSERT_EQ(result.err.size(), 1);
    EXPECT_TRUE(result.err[0].startsWith("Load failed: This project uses file format version "))
        << result.errText;

    result = runCorvane({"render", "empty.corv", "--output", "blocker/out.wav"}, temp.folder);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, juce::StringArray{"Could not create output directory: " +
                                            temp.folder.getChildFile("blocker").getFullPathName()});

    result = runCorvane({"rendertracks", "empty.corv", "--output-dir", "blocker/tracks"}, temp.folder);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, juce::StringArray{"Could not create output directory: " +
                                            temp.folder.getChildFile("blocker/tracks").getFullPathName()});

    result = runCorvane({"rendertracks", "empty.corv"}, temp.folder);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, juce::StringArray{"No renderable tracks found."});

    result = runCorvane({"render", "empty.corv", "--quiet"}, temp.folder);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              juce::StringArray{"Render failed: No content to export. Add some notes or samples first."});
    EXPECT_FALSE(temp.folder.getChildFile("empty.wav").exists());
}
} // namespace
