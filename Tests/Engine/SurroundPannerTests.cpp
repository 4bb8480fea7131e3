#include "Corvane/Engine/MasterOutputLayouts.h"
#include "Corvane/Engine/SurroundPanner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Corvane::computeSurroundPanGains;
using Corvane::SurroundPanGains;

float powerOf(const float (&gains)[12], int channels)
{
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c)
        sum += gains[c] * gains[c];
    return sum;
}

TEST(SurroundPanner, NeutralSettingsPassStereoThroughOnEveryLayout)
{
    for (int layout = 0; layout < Corvane::masterLayoutCount; ++layout)
    {
        SurroundPanGains gains;
        computeSurroundPanGains(gains, layout, 0.0f, 0.0f, 60.0f, 0.0f);
        EXPECT_TRUE(gains.stereoPassthrough) << layout;
        EXPECT_EQ(gains.channelCount, Corvane::masterLayoutDescriptor(layout).channelCount);
        for (int c = 0; c < 12; ++c)
        {
            EXPECT_EQ(gains.leftGains[c], c == 0 ? 1.0f : 0.0f) << layout << " " << c;
            EXPECT_EQ(gains.rightGains[c], c == 1 ? 1.0f : 0.0f) << layout << " " << c;
        }
    }
}

TEST(SurroundPanner, FlatLayoutsPanPairwiseWithConstantPower)
{
    SurroundPanGains gains;
    // Stereo, azimuth 10, width 60: the left channel sits at -20 degrees.
    computeSurroundPanGains(gains, 0, 10.0f, 0.0f, 60.0f, 0.0f);
    EXPECT_FALSE(gains.stereoPassthrough);
    EXPECT_NEAR(gains.leftGains[0], 0.9659f, 1e-4f);
    EXPECT_NEAR(gains.leftGains[1], 0.2588f, 1e-4f);

    // 5.1 straight behind: halfway between Ls (-110) and Rs (110) across the rear.
    float direction[12];
    Corvane::panDirectionGains(direction, 1, 180.0f, 0.0f);
    EXPECT_NEAR(direction[4], 0.70710677f, 1e-5f);
    EXPECT_NEAR(direction[5], 0.70710677f, 1e-5f);
    EXPECT_EQ(direction[2], 0.0f);
    EXPECT_EQ(direction[3], 0.0f);

    // Width 180 with azimuth 0: the channels go to -90 and +90.
    computeSurroundPanGains(gains, 2, 0.0f, 0.0f, 180.0f, 0.0f);
    EXPECT_NEAR(gains.leftGains[6], 1.0f, 1e-5f);  // Lss
    EXPECT_NEAR(gains.rightGains[7], 1.0f, 1e-5f); // Rss
    EXPECT_NEAR(powerOf(gains.leftGains, 8), 1.0f, 1e-5f);
}

TEST(SurroundPanner, LfeSendAddsHalfToTheLfeChannelOnly)
{
    SurroundPanGains gains;
    computeSurroundPanGains(gains, 1, 0.0f, 0.0f, 60.0f, 1.0f);
    EXPECT_FALSE(gains.stereoPassthrough);
    EXPECT_NEAR(gains.leftGains[3], 0.5f, 1e-6f);
    EXPECT_NEAR(gains.rightGains[3], 0.5f, 1e-6f);
    EXPECT_NEAR(gains.leftGains[0], 1.0f, 1e-5f);

    computeSurroundPanGains(gains, 0, 0.0f, 0.0f, 60.0f, 1.0f);
    EXPECT_NEAR(powerOf(gains.leftGains, 2), 1.0f, 1e-5f);
    EXPECT_NEAR(gains.leftGains[0], 1.0f, 1e-5f);
}

TEST(SurroundPanner, HeightLayoutsPanOverTrianglesAtUnitPower)
{
    for (int layout : {3, 4})
    {
        EXPECT_GT(Corvane::speakerTriangulation(layout).count, 0) << layout;
        float up[12];
        Corvane::panDirectionGains(up, layout, 0.0f, 90.0f);
        EXPECT_NEAR(powerOf(up, 12), 1.0f, 1e-4f);
        // Straight up is shared by the four height speakers, nothing below.
        const int firstHeight = layout == 3 ? 6 : 8;
        for (int c = 0; c < firstHeight; ++c)
            EXPECT_NEAR(up[c], 0.0f, 1e-4f) << layout << " " << c;

        // Elevation below 0 counts as 0.
        SurroundPanGains low, flat;
        computeSurroundPanGains(low, layout, 20.0f, -20.0f, 40.0f, 0.0f);
        computeSurroundPanGains(flat, layout, 20.0f, 0.0f, 40.0f, 0.0f);
        for (int c = 0; c < 12; ++c)
            EXPECT_FLOAT_EQ(low.leftGains[c], flat.leftGains[c]);

        // A direction at a speaker goes to that speaker alone.
        float atTfl[12];
        Corvane::panDirectionGains(atTfl, layout, -45.0f, 45.0f);
        EXPECT_NEAR(atTfl[firstHeight], 1.0f, 1e-3f);
    }
    EXPECT_EQ(Corvane::speakerTriangulation(1).count, 0);
}
} // namespace
