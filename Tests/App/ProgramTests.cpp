#include "App/ProgramTestSupport.h"

#include "Corvane/App/DemoProject.h"

#include <gtest/gtest.h>

namespace
{
using AppTest::linesStartingWith;
using AppTest::runCorvane;

const juce::StringArray usageLines = {
    "Corvane headless commands",
    "",
    "  corvane render <project.corv> --output <file> [--format wav|flac|mp3]",
    "      [--sample-rate 44100] [--bit-depth 16|24|32] [--start seconds] [--end seconds]",
    "      [--no-dither]   (16/24-bit TPDF dither is ON by default)",
    "      [--fold none|stereo|binaural]   (fold a surround master to stereo; default none)",
    "",
    "  corvane rendertracks <project.corv> --output-dir <dir> [--format wav|flac|mp3]",
    "      [--base-name name] [--sample-rate 44100] [--bit-depth 16|24|32] [--no-dither]",
    "",
    "  corvane inspect <project.corv>"};

bool endsWithUsage(const juce::StringArray& lines)
{
    if (lines.size() < usageLines.size())
        return false;
    for (int i = 0; i < usageLines.size(); ++i)
        if (lines[lines.size() - usageLines.size() + i] != usageLines[i])
            return false;
    return true;
}

TEST(Program, OtherArgumentsPrintTheUsageAndFail)
{
    AppTest::TempFolder temp;
    for (const auto& arguments :
         {juce::StringArray{}, juce::StringArray{"song.corv"}, juce::StringArray{"--verbose"},
          juce::StringArray{"--autoplay", "render", "x"}, juce::StringArray{"renders", "x.corv"}})
    {
        const auto result = runCorvane(arguments, temp.folder);
        EXPECT_EQ(result.exitCode, 1) << arguments.joinIntoString(" ");
        EXPECT_EQ(result.out, usageLines) << arguments.joinIntoString(" ");
    }
}

TEST(Program, HelpPrintsTheUsageAndSucceeds)
{
    AppTest::TempFolder temp;
    for (const auto& arguments :
         {juce::StringArray{"help"}, juce::StringArray{"HELP", "render"},
          juce::StringArray{"render", "missing.corv", "--help"}, juce::StringArray{"inspect", "-H"}})
    {
        const auto result = runCorvane(arguments, temp.folder);
        EXPECT_EQ(result.exitCode, 0) << arguments.joinIntoString(" ");
        EXPECT_TRUE(endsWithUsage(result.out)) << result.outText;
        EXPECT_EQ(result.errText, "");
    }
    // "--help" renders nothing.
    EXPECT_FALSE(temp.folder.getChildFile("missing.wav").exists());
}

TEST(Program, ParseErrorsGoToTheErrorStreamWithTheUsage)
{
    AppTest::TempFolder temp;
    const std::vector<std::pair<juce::StringArray, juce::String>> cases = {
        {{"render", "--output", "x.wav"}, "Missing project file."},
        {{"render", "a.corv", "--bit-depth", "12"}, "Bit depth must be 16, 24, or 32."},
        {{"RenderTracks", "a.corv", "--frobnicate"}, "Unknown option: --frobnicate"}};
    for (const auto& [arguments, message] : cases)
    {
        const auto result = runCorvane(arguments, temp.folder);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, juce::StringArray{message});
        EXPECT_TRUE(endsWithUsage(result.out)) << result.outText;
    }
}

TEST(Program, MissingProjectsFailWithTheirMessages)
{
    AppTest::TempFolder temp;
    const auto missing = temp.folder.getChildFile("nowhere.corv").getFullPathName();
    for (const juce::String command : {"render", "rendertracks"})
    {
        const auto result = runCorvane({command, "nowhere.corv"}, temp.folder);
        EXPECT_EQ(result.exitCode, 1) << command;
        EXPECT_EQ(result.err, juce::StringArray{"Load failed: Project file does not exist: " + missing});
    }
    for (const juce::String command : {"inspect", "dump-state"})
    {
        const auto result = runCorvane({command, "nowhere.corv"}, temp.folder);
        EXPECT_EQ(result.exitCode, 1) << command;
        EXPECT_EQ(result.err, juce::StringArray{"Project file does not exist: " + missing});
    }
    EXPECT_EQ(temp.folder.findChildFiles(juce::File::findFilesAndDirectories, false).size(), 0);
}

TEST(Program, InspectOfTextThatIsNoJsonFails)
{
    AppTest::TempFolder temp;
    temp.folder.getChildFile("broken.corv").replaceWithText("{\"version\": 1, ");
    const auto result = runCorvane({"inspect", "broken.corv"}, temp.folder);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, juce::StringArray{"Failed to parse project JSON."});
}

// A project of every clip kind and every form of note data.
TEST(Program, InspectPrintsTheSummary)
{
    AppTest::TempFolder temp;
    const auto project = temp.folder.getChildFile("Song Sketch.corv");
    project.replaceWithText(R"({
      "version": 1, "projectTitle": "",
      "global": {"bpm": 90.0},
      "tracks": [
        {"trackId": 1, "index": 0, "name": "Lead", "contentIds": [1, 2, 99]},
        {"trackId": 2, "index": 1, "name": "Drums", "type": 2, "contentIds": [3, 4]},
        {"trackId": 3, "index": 2, "name": "Empty", "contentIds": []}
      ],
      "contents": [
        {"id": 1, "trackIndex": 0, "type": 0, "startBeat": 0, "lengthBeats": 4,
         "notesData": [{"note": 60, "velocity": 100, "start": 0, "duration": 1},
                       {"note": 62, "velocity": 100, "start": 1, "duration": 1}]},
        {"id": 2, "trackIndex": 0, "type": 0, "startBeat": 4, "lengthBeats": 4,
         "notesData": {"notes": [{"note": 64}, {"note": 65}, {"note": 67}]}},
        {"id": 3, "trackIndex": 1, "type": 3, "startBeat": 0, "lengthBeats": 8},
        {"id": 4, "trackIndex": 1, "type": 2, "startBeat": 2, "lengthBeats": 2},
        {"id": 5, "trackIndex": 2, "type": 1, "startBeat": 10, "lengthBeats": 2, "launcherScene": 1,
         "sampleFilePath": "project:Samples/x.wav"},
        {"id": 6, "trackIndex": 2, "type": 0, "startBeat": 0, "lengthBeats": 1, "notesData": "C4"}
      ]})");
    const auto result = runCorvane({"inspect", project.getFileName()}, temp.folder);
    ASSERT_EQ(result.exitCode, 0) << result.errText;
    EXPECT_EQ(result.errText, "");
    const juce::StringArray expected = {
        "Project: " + project.getFullPathName(), "Title: Song Sketch", "BPM: 90.00", "Tracks: 3",
        "Contents: 6 (3 notes, 1 samples, 1 beats, 1 automation)", "Note events: 6",
        // 12 beats, launcher clip included, at 90 bpm
        "Estimated duration: 8.00 seconds", "  [0] Lead - 2 clip(s) [notes,notes]",
        "  [1] Drums - 2 clip(s) [beats,automation]", "  [2] Empty - 0 clip(s)"};
    const auto first = result.out.indexOf(expected[0]);
    ASSERT_GE(first, 0) << result.outText;
    juce::StringArray printed;
    for (int i = first; i < result.out.size(); ++i)
        printed.add(result.out[i]);
    EXPECT_EQ(printed, expected);
}

TEST(Program, InspectOfAProjectWithoutContents)
{
    AppTest::TempFolder temp;
    temp.folder.getChildFile("empty.corv")
        .replaceWithText(R"({"version": 1, "projectTitle": "Nothing Yet"})");
    const auto result = runCorvane({"dump-state", "empty.corv"}, temp.folder);
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.contains("Title: Nothing Yet"));
    EXPECT_TRUE(result.out.contains("BPM: 120.00"));
    EXPECT_TRUE(result.out.contains("Tracks: 0"));
    EXPECT_TRUE(result.out.contains("Contents: 0 (0 notes, 0 samples, 0 beats, 0 automation)"));
    EXPECT_TRUE(result.out.contains("Note events: 0"));
    EXPECT_TRUE(result.out.contains("Estimated duration: 0.00 seconds"));
}

TEST(Program, InspectOfTheDemo)
{
    AppTest::TempFolder temp;
    juce::String error;
    const auto demo = Corvane::DemoProject::write(temp.folder.getChildFile("demo"), error);
    ASSERT_TRUE(demo.existsAsFile()) << error;
    const auto result = runCorvane({"inspect", demo.getFullPathName()}, temp.folder);
    ASSERT_EQ(result.exitCode, 0) << result.errText;
    // Four bars: 5 kicks, 2 snares, 8 hats and a chord tone per bar, a bass
    // and a keys clip; 16 beats at 120 bpm.
    EXPECT_TRUE(result.out.contains("Title: Corvane Demo"));
    EXPECT_TRUE(result.out.contains("BPM: 120.00"));
    EXPECT_TRUE(result.out.contains("Tracks: 6"));
    EXPECT_TRUE(result.out.contains("Contents: 66 (2 notes, 64 samples, 0 beats, 0 automation)"));
    EXPECT_TRUE(result.out.contains("Estimated duration: 8.00 seconds"));
    EXPECT_TRUE(result.out.contains("  [4] Bass - 1 clip(s) [notes]"));
    EXPECT_TRUE(result.out.contains("  [5] Keys - 1 clip(s) [notes]"));
    EXPECT_EQ(linesStartingWith(result.out, "  [0] Kick - 20 clip(s) [sample,").size(), 1);
    const auto noteLine = linesStartingWith(result.out, "Note events: ");
    ASSERT_EQ(noteLine.size(), 1);
    EXPECT_GT(noteLine[0].fromFirstOccurrenceOf(": ", false, false).getIntValue(), 8);
}
} // namespace
