#include "App/ProgramTestSupport.h"

#include "Corvane/App/DemoProject.h"

#include <gtest/gtest.h>

namespace
{
using AppTest::linesStartingWith;
using AppTest::runCorvane;
using AppTest::soxi;
using AppTest::soxStat;

struct RenderFixture : ::testing::Test
{
    void SetUp() override
    {
        juce::String error;
        demo = Corvane::DemoProject::write(temp.folder.getChildFile("demo"), error);
        ASSERT_TRUE(demo.existsAsFile()) << error;
    }

    AppTest::TempFolder temp;
    juce::File demo;
};

// Progress lines of one file: from 0 to 100 in steps of at least 10.
void expectProgressLines(const juce::StringArray& lines, const juce::String& prefix)
{
    ASSERT_GE(lines.size(), 2) << prefix;
    EXPECT_EQ(lines[0], prefix + "0%");
    EXPECT_EQ(lines[lines.size() - 1], prefix + "100%");
    int previous = -10;
    for (const auto& line : lines)
    {
        const auto value =
            line.fromLastOccurrenceOf(" ", false, false).upToFirstOccurrenceOf("%", false, false);
        ASSERT_TRUE(value.containsOnly("0123456789")) << line;
        const int percent = value.getIntValue();
        EXPECT_GE(percent, previous + 10) << line;
        previous = percent;
    }
}

TEST_F(RenderFixture, RenderWritesTheMixWithProgress)
{
    const auto output = temp.folder.getChildFile("out.wav");
    const auto result = runCorvane({"render", demo.getFullPathName(), "--output", "out.wav"}, temp.folder);
    ASSERT_EQ(result.exitCode, 0) << result.outText << result.errText;
    EXPECT_TRUE(result.out.contains("Rendering demo.corv -> " + output.getFullPathName()));
    expectProgressLines(linesStartingWith(result.out, "Progress: "), "Progress: ");
    ASSERT_EQ(result.out[result.out.size() - 1], "Rendered: " + output.getFullPathName());
    EXPECT_LT(result.out.indexOf("Rendering demo.corv -> " + output.getFullPathName()),
              result.out.indexOf("Progress: 0%"));

    // 44.1 kHz, 24 bits, stereo: the four bars (8 s) and the 2 s tail.
    ASSERT_TRUE(output.existsAsFile());
    EXPECT_EQ(soxi(output, "-r"), "44100");
    EXPECT_EQ(soxi(output, "-c"), "2");
    EXPECT_EQ(soxi(output, "-b"), "24");
    EXPECT_NEAR(soxStat(output, "Length (seconds)"), 10.0, 0.01);
    EXPECT_GT(soxStat(output, "RMS     amplitude"), 0.02);
    EXPECT_LT(soxStat(output, "Maximum amplitude"), 1.0);
}

// The demo without its instrument tracks: every sound is a sample read
// before the render, so two runs render the same audio.
void keepOnlySampleTracks(const juce::File& project)
{
    auto document = juce::JSON::parse(project.loadFileAsString());
    auto* tracks = document.getProperty("tracks", {}).getArray();
    auto* contents = document.getProperty("contents", {}).getArray();
    ASSERT_TRUE(tracks != nullptr && contents != nullptr);
    tracks->removeIf([](const juce::var& track)
                     { return static_cast<int>(track.getProperty("type", 0)) != 1; });
    contents->removeIf([](const juce::var& content)
                       { return static_cast<int>(content.getProperty("type", 0)) != 1; });
    ASSERT_EQ(tracks->size(), 4);
    ASSERT_TRUE(project.replaceWithText(juce::JSON::toString(document)));
}

// Each track alone, summed, is the mix (no master processing in the demo).
TEST_F(RenderFixture, TrackFilesAreNamedBySlotAndSumToTheMix)
{
    keepOnlySampleTracks(demo);
    const auto mix = temp.folder.getChildFile("mix.wav");
    const auto exact = juce::StringArray{"--bit-depth", "32", "--no-dither"};
    auto arguments =
        juce::StringArray{"render", demo.getFullPathName(), "--output", mix.getFullPathName(), "--quiet"};
    arguments.addArray(exact);
    const auto mixRun = runCorvane(arguments, temp.folder);
    ASSERT_EQ(mixRun.exitCode, 0) << mixRun.errText;
    EXPECT_TRUE(linesStartingWith(mixRun.out, "Progress").isEmpty());
    EXPECT_TRUE(mixRun.out.contains("Rendered: " + mix.getFullPathName()));

    arguments = juce::StringArray{"rendertracks", demo.getFullPathName()};
    arguments.addArray(exact);
    const auto result = runCorvane(arguments, temp.folder);
    ASSERT_EQ(result.exitCode, 0) << result.outText << result.errText;
    const auto folder = demo.getSiblingFile("demo_tracks");
    const auto rendered = linesStartingWith(result.out, "Rendered track: ");
    ASSERT_EQ(rendered.size(), 4);
    EXPECT_TRUE(result.out.contains("Rendering " + juce::String(rendered.size()) + " track(s) to " +
                                    folder.getFullPathName()));
    EXPECT_EQ(result.out[result.out.size() - 1], "Rendered " + juce::String(rendered.size()) + " track(s).");
    const juce::StringArray names = {"demo_01_Kick.wav", "demo_02_Snare.wav", "demo_03_Hats.wav",
                                     "demo_04_Tones.wav"};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(rendered[i], "Rendered track: " + folder.getChildFile(names[i]).getFullPathName());
    expectProgressLines(linesStartingWith(result.out, "Kick: "), "Kick: ");
    expectProgressLines(linesStartingWith(result.out, "Tones: "), "Tones: ");

    juce::StringArray sum{"sox", "-m"};
    for (int i = 0; i < rendered.size(); ++i)
    {
        const juce::File file(rendered[i].fromFirstOccurrenceOf(": ", false, false));
        ASSERT_TRUE(file.existsAsFile()) << rendered[i];
        EXPECT_GT(soxStat(file, "RMS     amplitude"), 0.001) << rendered[i];
        sum.addArray(juce::StringArray{"-v", "1", file.getFullPathName()});
    }
    const auto summed = temp.folder.getChildFile("sum.wav");
    sum.addArray(juce::StringArray{"-b", "32", summed.getFullPathName()});
    AppTest::runTool(sum);
    const auto difference = temp.folder.getChildFile("difference.wav");
    AppTest::runTool({"sox", "-m", "-v", "1", mix.getFullPathName(), "-v", "-1", summed.getFullPathName(),
                      difference.getFullPathName()});
    EXPECT_GT(soxStat(mix, "Maximum amplitude"), 0.1);
    EXPECT_LT(soxStat(difference, "Maximum amplitude"), 1.0e-4);
}

TEST_F(RenderFixture, DefaultOutputIsBesideTheProjectAndFlacFollowsTheExtension)
{
    auto result = runCorvane({"render", "demo/demo.corv", "--quiet", "--end", "2"}, temp.folder);
    ASSERT_EQ(result.exitCode, 0) << result.errText;
    const auto wav = demo.getSiblingFile("demo.wav");
    EXPECT_TRUE(result.out.contains("Rendered: " + wav.getFullPathName()));
    EXPECT_NEAR(soxStat(wav, "Length (seconds)"), 4.0, 0.01);

    result = runCorvane({"render", "demo/demo.corv", "--quiet", "--output", "sub/dir/mix.flac",
                         "--sample-rate", "48000", "--bit-depth", "16"},
                        temp.folder);
    ASSERT_EQ(result.exitCode, 0) << result.errText;
    const auto flac = temp.folder.getChildFile("sub/dir/mix.flac");
    EXPECT_EQ(soxi(flac, "-t"), "flac");
    EXPECT_EQ(soxi(flac, "-r"), "48000");
    EXPECT_EQ(soxi(flac, "-b"), "16");
}
} // namespace
