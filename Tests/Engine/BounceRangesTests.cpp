#include "Corvane/Engine/BounceRanges.h"
#include "Corvane/Music/MeterMap.h"
#include "Corvane/Music/TempoMap.h"

#include <gtest/gtest.h>

namespace
{
namespace Bounce = Corvane::Bounce;
constexpr double rate = 48000.0;

struct CaptureFixture
{
    // 120 bpm, 4/4: a beat is 24,000 samples.
    CaptureFixture(int samples, int offset = 0) : buffer(2, samples + offset)
    {
        buffer.clear();
        capture.buffer = &buffer;
        capture.offset = offset;
        capture.length = samples;
        capture.sampleRate = rate;
    }
    void fill(int from, int to, float value)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = from; i < to; ++i)
                buffer.setSample(c, capture.offset + i, value);
    }

    Corvane::TempoMap tempo{120.0};
    Corvane::MeterMap meter{4, 4};
    juce::AudioBuffer<float> buffer;
    Bounce::Capture capture;
};

TEST(BounceRanges, KeptRangeClipsAStartBeforeTheCapture)
{
    CaptureFixture f(96000);
    f.capture.startSample = 12000; // half a beat in
    const auto kept = Bounce::keptRange(f.tempo, f.capture, 0.0, 2.0);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.start, 0);
    EXPECT_EQ(kept.length, 48000 - 12000);
    EXPECT_EQ(kept.lengthBeats, 2.0);
    EXPECT_FALSE(Bounce::keptRange(f.tempo, f.capture, 0.0, 0.0).ok);
}

TEST(BounceRanges, KeptRangeFadesTheEndOnlyWhenSoundFollows)
{
    CaptureFixture ringing(96000);
    ringing.fill(0, 96000, 0.5f);
    const auto kept = Bounce::keptRange(ringing.tempo, ringing.capture, 0.0, 2.0);
    ASSERT_TRUE(kept.ok);
    // 480 samples of linear fade at the end of the kept 48,000.
    EXPECT_EQ(ringing.buffer.getSample(0, 48000 - 481), 0.5f);
    EXPECT_EQ(ringing.buffer.getSample(0, 48000 - 480), 0.5f);
    EXPECT_NEAR(ringing.buffer.getSample(1, 48000 - 240), 0.25f, 1e-6f);
    EXPECT_NEAR(ringing.buffer.getSample(0, 47999), 0.5f / 480.0f, 1e-7f);
    EXPECT_EQ(ringing.buffer.getSample(0, 48000), 0.5f);

    CaptureFixture silentAfter(96000);
    silentAfter.fill(0, 48000, 0.5f);
    Bounce::keptRange(silentAfter.tempo, silentAfter.capture, 0.0, 2.0);
    EXPECT_EQ(silentAfter.buffer.getSample(0, 47999), 0.5f);

    // Quiet last 10 ms: nothing to fade, even though loud audio follows.
    CaptureFixture quietEnd(96000);
    quietEnd.fill(0, 47000, 0.5f);
    quietEnd.fill(48000, 96000, 0.5f);
    EXPECT_FALSE(Bounce::fadeOutEndIfAudible(quietEnd.buffer, 0, 48000, 480, 0.001f));
    EXPECT_EQ(quietEnd.buffer.getSample(0, 46999), 0.5f);
}

TEST(BounceRanges, KeptLoopIsTheSecondPass)
{
    CaptureFixture f(200000, 300);
    const auto kept = Bounce::keptLoop(f.tempo, f.capture, 0.0, 4.0, 4.0);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.start, 96000);
    EXPECT_EQ(kept.length, 96000); // samples 96,000 to 191,999 of the valid region
    EXPECT_EQ(kept.loopLengthBeats, 4.0);
    EXPECT_FALSE(Bounce::keptLoop(f.tempo, f.capture, 0.0, 4.0, 0.0).ok);
}

TEST(BounceRanges, KeptWithTailExtendsToTheBarAfterTheRingOut)
{
    CaptureFixture f(14 * 24000);
    f.fill(0, static_cast<int>(9.5 * 24000), 0.2f); // rings until beat 9.5
    auto kept = Bounce::keptWithTail(f.tempo, f.meter, f.capture, 0.0, 8.0);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.lengthBeats, 12.0);
    EXPECT_EQ(kept.length, 12 * 24000);

    CaptureFixture early(14 * 24000);
    early.fill(0, 7 * 24000, 0.2f);
    kept = Bounce::keptWithTail(early.tempo, early.meter, early.capture, 0.0, 8.0);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.lengthBeats, 8.0);
}

TEST(BounceRanges, AudibleBarsOfAFourBarRange)
{
    // Sound from beat 1 to beat 13.5: bars 0 to 3 widened to four whole bars.
    CaptureFixture f(20 * 24000, 1000);
    f.fill(24000, static_cast<int>(13.5 * 24000), 0.3f);
    auto kept = Bounce::keptAudibleBars(f.tempo, f.meter, f.capture, false, 0.0, 0.0);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.startBeat, 0.0);
    EXPECT_EQ(kept.lengthBeats, 16.0);
    EXPECT_EQ(kept.start, 0);
    EXPECT_EQ(kept.length, 16 * 24000);

    CaptureFixture silent(8 * 24000);
    EXPECT_FALSE(Bounce::keptAudibleBars(silent.tempo, silent.meter, silent.capture, false, 0, 0).ok);
    kept = Bounce::keptAudibleBars(silent.tempo, silent.meter, silent.capture, true, 5.0, 5.0);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.startBeat, 4.0);
    EXPECT_EQ(kept.lengthBeats, 4.0);
}

TEST(BounceRanges, BarLinesAndTailEnd)
{
    Corvane::TempoMap tempo(120.0);
    Corvane::MeterMap meter(4, 4);
    EXPECT_EQ(Bounce::tailEndBar(tempo, meter, 14.0), 20.0);
    EXPECT_EQ(Bounce::barLineAtOrAfter(meter, 8.0), 8.0);
    EXPECT_EQ(Bounce::barLineAtOrAfter(meter, 8.0000001), 12.0);
    const auto range = Bounce::barAlignedRange(meter, true, true, 6.0, 7.0, 9.0, 10.0);
    ASSERT_TRUE(range.ok);
    EXPECT_EQ(range.startBeat, 4.0);
    EXPECT_EQ(range.endBeat, 12.0);
    EXPECT_FALSE(Bounce::barAlignedRange(meter, false, false, 0, 4, 0, 4).ok);
}
} // namespace
