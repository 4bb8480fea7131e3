#include "App/ProgramTestSupport.h"

#include "Corvane/App/DemoProject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using AppTest::runCorvane;
using AppTest::soxStat;

// The demo's Bass and Keys tracks play generated notes on the built-in
// orchestra from SFZ files the demo writes: loaded from the file and
// rendered alone, each is heard, and two renders give the same audio.
TEST(InstrumentTrackRender, DemoInstrumentTracksAreHeardAndRenderTheSameEveryTime)
{
    AppTest::TempFolder temp;
    juce::String error;
    const auto demo = Corvane::DemoProject::write(temp.folder.getChildFile("demo"), error);
    ASSERT_TRUE(demo.existsAsFile()) << error;

    juce::MemoryBlock first[2];
    for (int run = 0; run < 2; ++run)
    {
        const auto folder = temp.folder.getChildFile("run" + juce::String(run));
        const auto result =
            runCorvane({"rendertracks", demo.getFullPathName(), "--output-dir", folder.getFullPathName(),
                        "--bit-depth", "32", "--no-dither", "--quiet"},
                       temp.folder);
        ASSERT_EQ(result.exitCode, 0) << result.outText << result.errText;
        const juce::StringArray names{"demo_05_Bass.wav", "demo_06_Keys.wav"};
        for (int i = 0; i < names.size(); ++i)
        {
            SCOPED_TRACE(names[i]);
            const auto file = folder.getChildFile(names[i]);
            ASSERT_TRUE(file.existsAsFile()) << result.outText;
            const double rms = soxStat(file, "RMS     amplitude");
            ASSERT_GT(rms, 0.0);
            EXPECT_GT(20.0 * std::log10(rms), -40.0);
            EXPECT_LT(soxStat(file, "Maximum amplitude"), 1.0);
            juce::MemoryBlock data;
            ASSERT_TRUE(file.loadFileAsData(data));
            if (run == 0)
                first[i] = data;
            else
                EXPECT_TRUE(data == first[i]) << "the second render differs";
        }
    }
}
} // namespace
