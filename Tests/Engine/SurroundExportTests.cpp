#include "Engine/TrackRenderTestSupport.h"

#include "Corvane/Common/RtSanity.h"
#include "Corvane/Engine/TransportMutationGuard.h"
#include "Support/AllocationCounter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using EngineTest::addSampleClip;
using EngineTest::makeSource;

constexpr double rate = 48000.0;
constexpr float minus3dB = 0.70710677f;

class LineCollector : public juce::Logger
{
public:
    void logMessage(const juce::String& message) override { lines.add(message); }
    juce::StringArray lines;
};

struct SurroundExport : ::testing::Test
{
    SurroundExport()
    {
        folder.createDirectory();
        engine.prepareToPlay(rate, 256);
        engine.applyMasterLayout(1); // 5.1
        // Three clips: one in the front pair, one at the centre, one at the left surround.
        addSampleClip(engine, 0, makeSource(9600, 2, 0.3f), rate, 0.0, 0.5);
        addSampleClip(engine, 1, makeSource(9600, 2, 0.2f), rate, 0.0, 0.5);
        addSampleClip(engine, 2, makeSource(9600, 2, 0.1f), rate, 0.0, 0.5);
        engine.trackSlots[1]->surroundWidthDeg.store(0.0f);
        engine.trackSlots[2]->surroundAzimuthDeg.store(-110.0f);
        engine.trackSlots[2]->surroundWidthDeg.store(0.0f);
        engine.publishEngineGraph();
    }
    ~SurroundExport() override
    {
        juce::Logger::setCurrentLogger(nullptr);
        folder.deleteRecursively();
    }

    juce::AudioBuffer<float> exportWith(HostAudioProcessor::ExportFold fold, const juce::String& name)
    {
        const auto file = folder.getChildFile(name);
        juce::String error;
        EXPECT_TRUE(engine.exportSongToWavFile(file, {}, error, 0.0, -1.0, 32, rate, false, false, 128000, -1,
                                               false, fold, false))
            << error;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(file.createInputStream().release(), true));
        juce::AudioBuffer<float> buffer;
        if (reader != nullptr)
        {
            buffer.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
            reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
        }
        return buffer;
    }

    juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getChildFile("corvane-surround-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
    HostAudioProcessor engine;
};

TEST_F(SurroundExport, FivePointOneExportsSixChannelsAndFoldsToStereoWithTheDownmix)
{
    const auto discrete = exportWith(HostAudioProcessor::ExportFold::keep, "discrete.wav");
    ASSERT_EQ(discrete.getNumChannels(), 6);
    juce::ChildProcess soxi;
    ASSERT_TRUE(
        soxi.start(juce::StringArray{"soxi", "-c", folder.getChildFile("discrete.wav").getFullPathName()},
                   juce::ChildProcess::wantStdOut));
    EXPECT_EQ(soxi.readAllProcessOutput().trim(), "6");
    // The panner put the centre clip on C and the surround clip on Ls.
    EXPECT_GT(discrete.getMagnitude(2, 0, 9000), 0.05f);
    EXPECT_GT(discrete.getMagnitude(4, 0, 9000), 0.02f);
    EXPECT_EQ(discrete.getMagnitude(3, 0, discrete.getNumSamples()), 0.0f);

    const auto folded = exportWith(HostAudioProcessor::ExportFold::stereo, "folded.wav");
    ASSERT_EQ(folded.getNumChannels(), 2);
    ASSERT_EQ(folded.getNumSamples(), discrete.getNumSamples());
    for (int i = 0; i < folded.getNumSamples(); i += 7)
    {
        const float left = discrete.getSample(0, i) + minus3dB * discrete.getSample(2, i) +
                           minus3dB * discrete.getSample(4, i);
        const float right = discrete.getSample(1, i) + minus3dB * discrete.getSample(2, i) +
                            minus3dB * discrete.getSample(5, i);
        ASSERT_NEAR(folded.getSample(0, i), left, 1e-6f) << i;
        ASSERT_NEAR(folded.getSample(1, i), right, 1e-6f) << i;
    }
}

TEST_F(SurroundExport, BinauralWithoutItsDataFileFallsBackToTheFoldAndSaysSo)
{
    LineCollector log;
    juce::Logger::setCurrentLogger(&log);
    const auto binaural = exportWith(HostAudioProcessor::ExportFold::binaural, "binaural.wav");
    juce::Logger::setCurrentLogger(nullptr);
    EXPECT_TRUE(
        log.lines.contains("[Export] Binaural stereo fold requested but the KEMAR HRTF dataset is "
                           "unavailable - the file is being written with the plain BS.775 fold instead."));
    const auto folded = exportWith(HostAudioProcessor::ExportFold::stereo, "folded.wav");
    ASSERT_EQ(binaural.getNumChannels(), 2);
    ASSERT_EQ(binaural.getNumSamples(), folded.getNumSamples());
    for (int i = 0; i < folded.getNumSamples(); i += 5)
        ASSERT_EQ(binaural.getSample(0, i), folded.getSample(0, i)) << i;

    // The live master in binaural mode falls back silently.
    LineCollector live;
    juce::Logger::setCurrentLogger(&live);
    engine.surroundRenderer.setMode(Corvane::foldModeBinaural);
    EXPECT_TRUE(engine.surroundRenderer.isBinauralFallbackActive());
    juce::Logger::setCurrentLogger(nullptr);
    EXPECT_TRUE(live.lines.isEmpty());
}
TEST_F(SurroundExport, LiveSurroundMasterAllocatesNothingAfterTheFirstBlock)
{
    {
        const Corvane::SanctionedMutationScope sanctioned;
        engine.play();
    }
    juce::AudioBuffer<float> buffer(6, 256);
    juce::MidiBuffer midi;
    const Corvane::RtSanity::RenderPathScope renderPath;
    buffer.clear();
    engine.processBlock(buffer, midi);
    CorvaneTest::AllocationCounter::Window window;
    for (int i = 0; i < 100; ++i)
    {
        buffer.clear();
        engine.processBlock(buffer, midi);
    }
    EXPECT_EQ(window.allocations(), 0u);
}
} // namespace
