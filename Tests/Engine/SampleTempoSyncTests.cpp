#include "Corvane/Engine/SampleTempoSync.h"

#include <gtest/gtest.h>

namespace
{
using Corvane::planSampleTempoSync;

TEST(SampleTempoSync, LoopBeatsCoverTheLengthInWholeQuanta)
{
    struct Case
    {
        double lengthBeats;
        double loopBeats;
    };
    // At 60 bpm a second is a beat; no file or detected tempo, long enough to sync.
    for (const auto& c : {Case{7.9, 8.0}, Case{8.05, 8.0}, Case{8.1, 12.0}})
    {
        const auto plan = planSampleTempoSync(true, c.lengthBeats, 0.0, 0.0, 60.0, 4.0);
        EXPECT_TRUE(plan.synced);
        EXPECT_NEAR(plan.lengthBeats, c.lengthBeats, 1e-12);
        EXPECT_EQ(plan.loopBeats, c.loopBeats) << c.lengthBeats;
    }
    // Half a beat with a file tempo: one whole quantum.
    const auto shortLoop = planSampleTempoSync(true, 0.25, 120.0, 0.0, 120.0, 4.0);
    EXPECT_TRUE(shortLoop.synced);
    EXPECT_NEAR(shortLoop.lengthBeats, 0.5, 1e-12);
    EXPECT_EQ(shortLoop.loopBeats, 4.0);
}

TEST(SampleTempoSync, DetectedTempoIsTrustedOnlyForNearWholeBeats)
{
    const auto trusted = planSampleTempoSync(true, 4.1, 0.0, 58.5, 120.0, 4.0);
    EXPECT_TRUE(trusted.synced);
    EXPECT_DOUBLE_EQ(trusted.sourceTempo, 117.0);
    EXPECT_DOUBLE_EQ(trusted.stretchRatio, 120.0 / 117.0);
    EXPECT_NEAR(trusted.lengthBeats, 7.995, 1e-9);
    EXPECT_EQ(trusted.loopBeats, 8.0);

    const auto untrusted = planSampleTempoSync(true, 4.0, 0.0, 58.5, 120.0, 4.0);
    EXPECT_TRUE(untrusted.synced);
    EXPECT_EQ(untrusted.sourceTempo, 0.0);
    EXPECT_EQ(untrusted.stretchRatio, 1.0);
    EXPECT_DOUBLE_EQ(untrusted.lengthBeats, 8.0);
    EXPECT_EQ(untrusted.loopBeats, 8.0);
}

TEST(SampleTempoSync, ShortOneShotsAndRefusedRequestsAreNotSynced)
{
    EXPECT_FALSE(planSampleTempoSync(true, 1.2, 0.0, 120.0, 120.0, 4.0).synced);
    EXPECT_FALSE(planSampleTempoSync(false, 8.0, 120.0, 0.0, 120.0, 4.0).synced);
    EXPECT_FALSE(planSampleTempoSync(true, 8.0, 120.0, 0.0, 0.0, 4.0).synced);
    EXPECT_FALSE(planSampleTempoSync(true, 0.0, 120.0, 0.0, 120.0, 4.0).synced);
    const auto unsynced = planSampleTempoSync(true, 1.2, 0.0, 0.0, 120.0, 4.0);
    EXPECT_EQ(unsynced.stretchRatio, 1.0);
    EXPECT_EQ(unsynced.loopBeats, 0.0);

    // A file tempo within half a percent stretches nothing.
    EXPECT_EQ(planSampleTempoSync(true, 4.0, 120.4, 0.0, 120.0, 4.0).stretchRatio, 1.0);
    // A long file without a tempo is synced at the project tempo and never analysed.
    const auto longFile = planSampleTempoSync(true, 70.0, 0.0, 0.0, 120.0, 4.0);
    EXPECT_TRUE(longFile.synced);
    EXPECT_EQ(longFile.sourceTempo, 0.0);
    EXPECT_FALSE(Corvane::shouldDetectSampleTempo(70.0, 0.0));
    EXPECT_FALSE(Corvane::shouldDetectSampleTempo(1.2, 0.0));
    EXPECT_FALSE(Corvane::shouldDetectSampleTempo(10.0, 100.0));
    EXPECT_TRUE(Corvane::shouldDetectSampleTempo(2.5, 0.0));
}

TEST(SampleTempoSync, NearestOctaveTempo)
{
    EXPECT_EQ(Corvane::nearestOctaveTempo(90.0, 120.0), 90.0);
    EXPECT_EQ(Corvane::nearestOctaveTempo(240.0, 100.0), 120.0);
    EXPECT_EQ(Corvane::nearestOctaveTempo(30.0, 120.0), 120.0);
    EXPECT_EQ(Corvane::nearestOctaveTempo(-3.0, 120.0), -3.0);
    EXPECT_EQ(Corvane::nearestOctaveTempo(90.0, 0.0), 90.0);
}
} // namespace
