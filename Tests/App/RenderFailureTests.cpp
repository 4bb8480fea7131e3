#include "App/ProgramTestSupport.h"

#include "Corvane/App/DemoProject.h"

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
// A sample that cannot be read is a load problem: the render goes on.
TEST(RenderFailures, MissingSamplesAreWarnedAbout)
{
    AppTest::TempFolder temp;
    juce::String error;
    const auto demo = Corvane::DemoProject::write(temp.folder.getChildFile("demo"), error);
    ASSERT_TRUE(demo.existsAsFile()) << error;
    ASSERT_TRUE(demo.getSiblingFile("Samples").getChildFile("snare.wav").deleteFile());
    const auto result = runCorvane({"render", demo.getFullPathName(), "--quiet", "--end", "1"}, temp.folder);
    EXPECT_EQ(result.exitCode, 0) << result.errText;
    // One warning per snare clip, the first line of each naming the file.
    const auto warnings =
        AppTest::linesStartingWith(result.err, "Warning: Sample file not found or failed to load: ");
    EXPECT_EQ(warnings.size(), 8) << result.errText;
    for (const auto& line : warnings)
        EXPECT_EQ(line, "Warning: Sample file not found or failed to load: snare.wav Track: Snare");
    EXPECT_TRUE(result.out.contains("Rendered: " + demo.getSiblingFile("demo.wav").getFullPathName()));
}
} // namespace
