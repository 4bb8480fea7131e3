#include "Corvane/App/HeadlessRender.h"

#include <gtest/gtest.h>

namespace
{
using namespace Corvane::HeadlessRender;

juce::StringArray words(const juce::String& line)
{
    return juce::StringArray::fromTokens(line, " ", "");
}

juce::String parseError(const juce::String& line)
{
    CommandOptions options;
    return checkCommandLine(words(line), options);
}

CommandOptions parsed(const juce::String& line)
{
    CommandOptions options;
    const auto error = checkCommandLine(words(line), options);
    EXPECT_EQ(error, "") << line;
    return options;
}

TEST(HeadlessCommandLine, CommandWordIsTheFirstArgumentBesidesVerbose)
{
    const std::vector<std::pair<juce::String, int>> cases = {{"render a.corv", 0},
                                                             {"RENDER a.corv", 0},
                                                             {"--verbose inspect a.corv", 1},
                                                             {"--verbose --verbose help", 2},
                                                             {"dump-state a.corv", 0},
                                                             {"rendertracks a.corv", 0},
                                                             {"a.corv render", -1},
                                                             {"--verbose", -1},
                                                             {"", -1},
                                                             {"--autoplay render x", -1},
                                                             {"renders a.corv", -1}};
    for (const auto& [line, index] : cases)
    {
        EXPECT_EQ(findCommandIndex(words(line)), index) << line;
        EXPECT_EQ(isHeadlessCommand(words(line)), index >= 0) << line;
    }
}

TEST(HeadlessCommandLine, RefusedCommandLinesGiveTheirMessages)
{
    const std::vector<std::pair<juce::String, juce::String>> cases = {
        {"render", "Missing project file."},
        {"render --output x.wav", "Missing project file."},
        {"render a.corv --format ogg", "Unsupported export format: ogg"},
        {"render a.corv --output", "Missing value for --output"},
        {"render a.corv --OUTPUT", "Missing value for --OUTPUT"},
        {"render a.corv --sample-rate 7999.9", "Sample rate must be between 8000 and 384000 Hz."},
        {"render a.corv --sample-rate 384001", "Sample rate must be between 8000 and 384000 Hz."},
        {"render a.corv --sample-rate 44100Hz", "Sample rate must be a finite number."},
        {"render a.corv --sample-rate nan", "Sample rate must be a finite number."},
        {"render a.corv --sample-rate inf", "Sample rate must be a finite number."},
        {"render a.corv --sample-rate 1e999", "Sample rate must be a finite number."},
        {"render a.corv --bit-depth 20", "Bit depth must be 16, 24, or 32."},
        {"render a.corv --bit-depth 24.0", "Bit depth must be 16, 24, or 32."},
        {"render a.corv --mp3-bitrate 16", "MP3 bitrate must be between 32 and 320 kbps."},
        {"render a.corv --mp3-bitrate 400", "MP3 bitrate must be between 32 and 320 kbps."},
        {"render a.corv --mp3-bitrate 999999999999", "MP3 bitrate must be between 32 and 320 kbps."},
        {"render a.corv --start -1", "Start time must be non-negative seconds."},
        {"render a.corv --start x", "Start time must be a finite number of seconds."},
        {"render a.corv --end -0.5", "End time must be non-negative seconds."},
        {"render a.corv --end 3s", "End time must be a finite number of seconds."},
        {"render a.corv --start 10 --end 5", "End time must be greater than start time."},
        {"render a.corv --start 5 --end 5", "End time must be greater than start time."},
        {"render a.corv --fold Surround", "Invalid --fold value 'Surround' (use none|stereo|binaural)"},
        {"render a.corv --loud", "Unknown option: --loud"},
        {"render a.corv extra.corv", "Unknown option: extra.corv"},
    };
    for (const auto& [line, message] : cases)
        EXPECT_EQ(parseError(line), message) << line;
}

TEST(HeadlessCommandLine, AcceptedValuesAndTheirEffects)
{
    EXPECT_EQ(parsed("render a.corv --sample-rate 8000").sampleRate, 8000.0);
    EXPECT_EQ(parsed("render a.corv --sample-rate 384000").sampleRate, 384000.0);
    CommandOptions spaced;
    EXPECT_EQ(checkCommandLine(juce::StringArray{"render", "a.corv", "--sample-rate", " 48000 "}, spaced),
              "");
    EXPECT_EQ(spaced.sampleRate, 48000.0);
    EXPECT_EQ(parsed("render a.corv --mp3-bitrate 192").mp3Bitrate, 192000);
    EXPECT_EQ(parsed("render a.corv --mp3-bitrate 192000").mp3Bitrate, 192000);
    EXPECT_EQ(parsed("render a.corv --bit-depth 16").bitDepth, 16);
    EXPECT_EQ(parsed("render a.corv --end 5").endSeconds, 5.0);
    EXPECT_EQ(parsed("render a.corv --end 5").startSeconds, -1.0);
    EXPECT_EQ(parsed("render a.corv --fold BINAURAL").fold, "binaural");
    EXPECT_FALSE(parsed("render a.corv --quiet").progress);
    EXPECT_TRUE(parsed("render a.corv --quiet --progress").progress);
    EXPECT_FALSE(parsed("render a.corv --no-dither").dither);
    EXPECT_TRUE(parsed("render a.corv --no-dither --dither").dither);
    EXPECT_EQ(parsed("Inspect a.corv").kind, CommandKind::inspect);
    EXPECT_EQ(parsed("dump-state a.corv").kind, CommandKind::inspect);
    EXPECT_EQ(parsed("dump-state a.corv").command, "dump-state");
    EXPECT_EQ(parsed("--verbose render a.corv --verbose --help -h").kind, CommandKind::render);
    const auto help = parsed("help RENDER");
    EXPECT_EQ(help.kind, CommandKind::help);
    EXPECT_EQ(help.command, "render");

    for (const auto& typed : {"flac", ".FLAC", " Flac "})
    {
        CommandOptions options;
        EXPECT_EQ(checkCommandLine(juce::StringArray{"render", "a.corv", "--format", typed}, options), "");
        EXPECT_EQ(options.format, ExportFormat::flac);
        EXPECT_TRUE(options.formatGiven);
    }
}

TEST(HeadlessCommandLine, OutputNamesFollowTheProjectAndTheFormat)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    auto options = parsed("render song.corv");
    EXPECT_EQ(options.projectPath, cwd.getChildFile("song.corv").getFullPathName());
    EXPECT_EQ(options.outputFile, cwd.getChildFile("song.wav").getFullPathName());
    EXPECT_EQ(options.format, ExportFormat::wav);
    EXPECT_EQ(options.sampleRate, 44100.0);
    EXPECT_EQ(options.bitDepth, 24);
    EXPECT_TRUE(options.dither);

    options = parsed("render /tmp/p/song.corv --output /tmp/out/mix.flac");
    EXPECT_EQ(options.format, ExportFormat::flac);
    EXPECT_EQ(options.outputFile, "/tmp/out/mix.flac");

    options = parsed("render /tmp/p/song.corv --format mp3 --output /tmp/out/mix.wav");
    EXPECT_EQ(options.outputFile, "/tmp/out/mix.mp3");

    options = parsed("render /tmp/p/song.corv --format flac");
    EXPECT_EQ(options.outputFile, "/tmp/p/song.flac");

    options = parsed("render /tmp/p/song.corv --output /tmp/out/MIX.WAV");
    EXPECT_EQ(options.outputFile, "/tmp/out/MIX.WAV");

    options = parsed("rendertracks /tmp/p/song.corv --output /tmp/out/mix.flac");
    EXPECT_EQ(options.outputDir, "/tmp/p/song_tracks");
    EXPECT_EQ(options.baseName, "song");
    EXPECT_EQ(options.format, ExportFormat::wav); // never from an extension

    options = parsed("rendertracks /tmp/p/song.corv --output-dir stems --base-name take");
    EXPECT_EQ(options.outputDir, cwd.getChildFile("stems").getFullPathName());
    EXPECT_EQ(options.baseName, "take");

    CommandOptions quoted;
    EXPECT_EQ(checkCommandLine(juce::StringArray{"inspect", "\"/tmp/a b/song.corv\""}, quoted), "");
    EXPECT_EQ(quoted.projectPath, "/tmp/a b/song.corv");
    EXPECT_EQ(checkCommandLine(juce::StringArray{"inspect", "~/song.corv"}, quoted), "");
    EXPECT_EQ(quoted.projectPath, juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                      .getChildFile("song.corv")
                                      .getFullPathName());
}

TEST(HeadlessCommandLine, FormatHelpers)
{
    EXPECT_EQ(formatExtension(ExportFormat::wav), ".wav");
    EXPECT_EQ(formatExtension(ExportFormat::flac), ".flac");
    EXPECT_EQ(formatExtension(ExportFormat::mp3), ".mp3");
    EXPECT_EQ(formatFromFileExtension(juce::File("/a/b.FLAC")), ExportFormat::flac);
    EXPECT_EQ(formatFromFileExtension(juce::File("/a/b.Mp3")), ExportFormat::mp3);
    EXPECT_EQ(formatFromFileExtension(juce::File("/a/b.aiff")), ExportFormat::wav);
    EXPECT_EQ(formatFromFileExtension(juce::File("/a/b")), ExportFormat::wav);
    EXPECT_EQ(withFormatExtension(juce::File("/a/b"), ExportFormat::flac).getFullPathName(), "/a/b.flac");
    EXPECT_EQ(withFormatExtension(juce::File("/a/b.Wav"), ExportFormat::wav).getFullPathName(), "/a/b.Wav");
    EXPECT_EQ(foldModeFromName(" Stereo "), 1);
    EXPECT_EQ(foldModeFromName("binaural"), 2);
    EXPECT_EQ(foldModeFromName("none"), 0);
    EXPECT_EQ(foldModeFromName("other"), 0);

    double number = 0.0;
    EXPECT_TRUE(parseFiniteNumber(" 1.5e3 ", number));
    EXPECT_EQ(number, 1500.0);
    for (const auto* text : {"", " ", "1.5x", "nan", "-inf", "1e400", "0x"})
        EXPECT_FALSE(parseFiniteNumber(text, number)) << text;
    int whole = 0;
    EXPECT_TRUE(parseWholeNumber(" -12 ", whole));
    EXPECT_EQ(whole, -12);
    for (const auto* text : {"", "1.0", "2147483648", "12a"})
        EXPECT_FALSE(parseWholeNumber(text, whole)) << text;
}

TEST(HeadlessCommandLine, TrackFileStems)
{
    const std::vector<std::tuple<int, juce::String, juce::String>> cases = {
        {0, "Lead Synth!", "01_Lead_Synth"},
        {0, "!!!", "01_"},
        {2, "Track 3", "03_Track_3"},
        {99, "Bass", "100_Bass"},
        {8, " Pad\tTwo ", "09__Pad_Two"},
        {1, juce::String::fromUTF8("R\xc3\xa9-mix_2"), juce::String::fromUTF8("02_R\xc3\xa9-mix_2")},
        {4, "a/../b", "05_ab"}};
    for (const auto& [slot, name, stem] : cases)
        EXPECT_EQ(trackFileStem(slot, name), stem) << name;
}
} // namespace
