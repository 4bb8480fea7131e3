#include "Corvane/Music/TempoMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Corvane::TempoMap;
using Corvane::TempoPoint;

namespace
{
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

TempoPoint point(double beat, double bpm, bool ramp = false, float curve = 0.0f, bool scurve = false)
{
    TempoPoint p;
    p.beat = beat;
    p.bpm = bpm;
    p.ramp = ramp;
    p.curve = curve;
    p.scurve = scurve;
    return p;
}

TempoMap mapOf(std::vector<TempoPoint> points)
{
    TempoMap map;
    map.setPoints(std::move(points));
    return map;
}

// Reference for curved ramps: seconds over the whole ramp, integrating
// 60 / tempo with a fine midpoint rule over the ramp's shape.
double shapedRampSeconds(double lengthBeats, double c0, double c1, float curve, bool scurve)
{
    const double p = std::exp2(3.0 * curve);
    const int steps = 400000;
    double sum = 0.0;
    for (int i = 0; i < steps; ++i)
    {
        const double u = (i + 0.5) / steps;
        const double shaped =
            scurve ? (u < 0.5 ? 0.5 * std::pow(2.0 * u, p) : 1.0 - 0.5 * std::pow(2.0 - 2.0 * u, p))
                   : std::pow(u, p);
        sum += 1.0 / (c0 + shaped * (c1 - c0));
    }
    return 60.0 * lengthBeats * sum / steps;
}
} // namespace

TEST(TempoMapSetup, ConstantMapsHoldOneSanitisedTempo)
{
    const TempoMap byDefault;
    ASSERT_EQ(byDefault.getPoints().size(), 1u);
    EXPECT_EQ(byDefault.getPoints()[0], point(0.0, 120.0));
    EXPECT_DOUBLE_EQ(byDefault.beatsToSeconds(8.0), 4.0);

    struct Case
    {
        double bpm;
        double expected;
    };
    const Case cases[] = {{90.0, 90.0}, {0.0, 120.0},    {-5.0, 120.0},    {notANumber, 120.0},
                          {0.5, 1.0},   {5000.0, 999.0}, {infinity, 999.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bpm);
        TempoMap fromConstructor(c.bpm);
        TempoMap fromSetConstant = mapOf({point(0, 60, true), point(4, 90)});
        fromSetConstant.setConstant(c.bpm);

        for (const auto* map : {&fromConstructor, &fromSetConstant})
        {
            ASSERT_EQ(map->getPoints().size(), 1u);
            EXPECT_EQ(map->getPoints()[0], point(0.0, c.expected));
            EXPECT_DOUBLE_EQ(map->startTempo(), c.expected);
            EXPECT_DOUBLE_EQ(map->beatsToSeconds(8.0), 8.0 * 60.0 / c.expected);
            EXPECT_DOUBLE_EQ(map->secondsToBeats(3.0), 3.0 * c.expected / 60.0);
        }
    }
}

TEST(TempoMapSetPoints, SanitisesBpmBeatAndCurve)
{
    struct BpmCase
    {
        double bpm;
        double expected;
    };
    for (const auto& c : {BpmCase{0.0, 120.0}, BpmCase{-3.0, 120.0}, BpmCase{notANumber, 120.0},
                          BpmCase{0.5, 1.0}, BpmCase{5000.0, 999.0}, BpmCase{250.0, 250.0}})
    {
        SCOPED_TRACE(c.bpm);
        const auto map = mapOf({point(0, 100), point(4, c.bpm)});
        ASSERT_EQ(map.getPoints().size(), 2u);
        EXPECT_DOUBLE_EQ(map.getPoints()[1].bpm, c.expected);
    }

    struct CurveCase
    {
        float curve;
        float expected;
    };
    for (const auto& c : {CurveCase{3.0f, 1.0f}, CurveCase{-3.0f, -1.0f},
                          CurveCase{std::numeric_limits<float>::quiet_NaN(), 0.0f}, CurveCase{0.25f, 0.25f}})
    {
        SCOPED_TRACE(c.curve);
        const auto map = mapOf({point(0, 100, true, c.curve), point(4, 140)});
        EXPECT_EQ(map.getPoints()[0].curve, c.expected);
    }

    // Negative and non-numeric beats move to the start; an infinite one
    // would poison every time after it.
    for (const double beat : {-2.0, notANumber, infinity})
    {
        SCOPED_TRACE(beat);
        const auto map = mapOf({point(beat, 100), point(4, 140)});
        ASSERT_EQ(map.getPoints().size(), 2u);
        EXPECT_EQ(map.getPoints()[0], point(0, 100));
        EXPECT_DOUBLE_EQ(map.beatsToSeconds(6.0), 4 * 0.6 + 2 * 60.0 / 140.0);
    }
}

TEST(TempoMapSetPoints, NormalisesThePointList)
{
    {
        const auto map = mapOf({});
        ASSERT_EQ(map.getPoints().size(), 1u);
        EXPECT_EQ(map.getPoints()[0], point(0, 120));
    }
    {
        SCOPED_TRACE("a lone point keeps no ramp settings");
        const auto map = mapOf({point(0, 90, true, 0.7f, true)});
        ASSERT_EQ(map.getPoints().size(), 1u);
        EXPECT_EQ(map.getPoints()[0], point(0, 90));
    }
    {
        SCOPED_TRACE("a late first point is copied to beat 0");
        const auto map = mapOf({point(8, 140, true, 0.5f, true), point(12, 100)});
        ASSERT_EQ(map.getPoints().size(), 3u);
        EXPECT_EQ(map.getPoints()[0], point(0, 140, true, 0.5f, true));
        EXPECT_EQ(map.getPoints()[1], point(8, 140, true, 0.5f, true));
        EXPECT_DOUBLE_EQ(map.beatsToSeconds(8.0), 8.0 * 60.0 / 140.0);
        EXPECT_DOUBLE_EQ(map.tempoAtBeat(3.0), 140.0);
    }
    {
        SCOPED_TRACE("of several points at beat 0 the last survives");
        const auto map = mapOf({point(0, 100), point(0, 110), point(0, 120)});
        ASSERT_EQ(map.getPoints().size(), 1u);
        EXPECT_DOUBLE_EQ(map.getPoints()[0].bpm, 120.0);
    }
    {
        SCOPED_TRACE("a near duplicate replaces the earlier point whole");
        const auto map =
            mapOf({point(0, 90), point(4, 100), point(4 + 5e-10, 100 + 5e-10, true, 0.5f), point(8, 120)});
        ASSERT_EQ(map.getPoints().size(), 3u);
        EXPECT_EQ(map.getPoints()[1], point(4 + 5e-10, 100 + 5e-10, true, 0.5f));
        EXPECT_TRUE(map.isRampSegment(1));
    }
    {
        SCOPED_TRACE("sorted by beat, equal beats in input order");
        const auto map = mapOf({point(8, 150), point(4, 100), point(4, 140), point(0, 90)});
        const std::vector<TempoPoint> expected = {point(0, 90), point(4, 100), point(4, 140), point(8, 150)};
        EXPECT_EQ(map.getPoints(), expected);
    }
    {
        SCOPED_TRACE("a first point within the tolerance of 0 sits exactly on 0");
        const auto map = mapOf({point(5e-10, 100), point(4, 140)});
        EXPECT_EQ(map.getPoints()[0].beat, 0.0);
        EXPECT_EQ(map.beatsToSeconds(0.0), 0.0);
    }
}

TEST(TempoMapStraightRamp, FollowsTheExactLinearTempoCourse)
{
    // 60 BPM at beat 0 gliding to 120 BPM at beat 4, then holding.
    const auto map = mapOf({point(0, 60, true), point(4, 120)});
    const double ln2 = std::log(2.0);

    EXPECT_NEAR(map.beatsToSeconds(4.0), 2.772588722239781, 1e-12);
    EXPECT_NEAR(map.beatsToSeconds(2.0), 4.0 * std::log(1.5), 1e-12);
    EXPECT_NEAR(map.beatsToSeconds(6.0), 4.0 * ln2 + 1.0, 1e-12);
    EXPECT_NEAR(map.secondsToBeats(4.0 * std::log(1.5)), 2.0, 1e-12);
    EXPECT_NEAR(map.secondsToBeats(4.0 * ln2), 4.0, 1e-12);
    EXPECT_NEAR(map.secondsToBeats(4.0 * ln2 + 1.0), 6.0, 1e-12);

    EXPECT_DOUBLE_EQ(map.tempoAtBeat(2.0), 90.0);
    EXPECT_DOUBLE_EQ(map.tempoAtBeat(4.0), 120.0);
    EXPECT_DOUBLE_EQ(map.tempoAtBeat(9.0), 120.0);
    EXPECT_NEAR(map.tempoAtSeconds(1.0), 60.0 * std::exp(0.25), 1e-12);
    EXPECT_NEAR(map.tempoAtSeconds(1.0), 77.04, 0.005);
    EXPECT_DOUBLE_EQ(map.tempoAtSeconds(10.0), 120.0);

    EXPECT_TRUE(map.rampAtBeat(0.0));
    EXPECT_TRUE(map.rampAtBeat(3.99));
    EXPECT_FALSE(map.rampAtBeat(4.0));
    EXPECT_FALSE(map.rampAtBeat(100.0));
}

TEST(TempoMapStraightRamp, ExtrapolatesBeforeTheStartWithoutFallingBelowOneBpm)
{
    const auto map = mapOf({point(0, 60, true), point(4, 120)});

    // 15 BPM per beat back from 60: beat -2 runs at 30 BPM, and from beat -4
    // on the integrated tempo is held at 1 BPM.
    EXPECT_DOUBLE_EQ(map.tempoAtBeat(-2.0), 30.0);
    EXPECT_DOUBLE_EQ(map.tempoAtBeat(-8.0), 1.0);
    EXPECT_NEAR(map.beatsToSeconds(-2.0), 4.0 * std::log(0.5), 1e-12);
    EXPECT_NEAR(map.beatsToSeconds(-8.0), 4.0 * std::log(1.0 / 60.0), 1e-12);
    EXPECT_TRUE(std::isfinite(map.beatsToSeconds(-1e6)));

    // Times before the ramp's start map to its first beat.
    EXPECT_EQ(map.secondsToBeats(-1.0), 0.0);
    EXPECT_EQ(map.tempoAtSeconds(-1.0), 60.0);
}

TEST(TempoMapCurvedRamp, TimesFollowTheShapedTempo)
{
    // The ramp tables integrate with Simpson's rule on 64 steps: about 1e-6
    // relative for positive curves, but slow to converge where a negative
    // curve leaves its start with a vertical tangent.
    struct Case
    {
        float curve;
        bool scurve;
        double relativeTolerance;
    };
    const Case cases[] = {{1.0f, false, 1e-5},
                          {0.5f, false, 1e-5},
                          {0.7f, true, 1e-5},
                          {-0.5f, false, 1e-3},
                          {-0.3f, true, 1e-3}};
    for (const auto& c : cases)
    {
        for (const auto& [c0, c1] : {std::pair{60.0, 150.0}, std::pair{180.0, 70.0}})
        {
            SCOPED_TRACE(testing::Message()
                         << "curve " << c.curve << " s " << c.scurve << " " << c0 << "->" << c1);
            const auto map = mapOf({point(0, 100), point(2, c0, true, c.curve, c.scurve), point(10, c1)});
            const double rampStart = 2 * 0.6;
            const double rampSeconds = shapedRampSeconds(8.0, c0, c1, c.curve, c.scurve);
            const double tolerance = c.relativeTolerance * rampSeconds;
            EXPECT_NEAR(map.beatsToSeconds(10.0), rampStart + rampSeconds, tolerance);
            EXPECT_NEAR(map.beatsToSeconds(12.0), rampStart + rampSeconds + 2 * 60.0 / c1, tolerance);
            EXPECT_NEAR(map.nextPointAfterSeconds(rampStart), rampStart + rampSeconds, tolerance);
            EXPECT_TRUE(map.rampAtBeat(5.0));
        }
    }
}

TEST(TempoMapCurvedRamp, TempoFollowsThePowerAndSShapes)
{
    // Ramps from 60 to 124 BPM over beats 0 to 8.
    const auto late = mapOf({point(0, 60, true, 1.0f), point(8, 124)});
    const auto early = mapOf({point(0, 60, true, -1.0f), point(8, 124)});
    const auto eased = mapOf({point(0, 60, true, 1.0f, true), point(8, 124)});

    EXPECT_NEAR(late.tempoAtBeat(4.0), 60.0 + 64.0 * std::pow(0.5, 8.0), 1e-12);
    EXPECT_NEAR(early.tempoAtBeat(4.0), 60.0 + 64.0 * std::pow(0.5, 0.125), 1e-12);
    EXPECT_NEAR(eased.tempoAtBeat(2.0), 60.0 + 64.0 * 0.5 * std::pow(0.5, 8.0), 1e-12);
    EXPECT_NEAR(eased.tempoAtBeat(4.0), 92.0, 1e-12);
    EXPECT_NEAR(eased.tempoAtBeat(6.0), 124.0 - 64.0 * 0.5 * std::pow(0.5, 8.0), 1e-12);

    // A positive curve holds the first tempo longer, so the ramp takes
    // longer than a straight one; a negative one gets there sooner.
    const auto straight = mapOf({point(0, 60, true), point(8, 124)});
    EXPECT_GT(late.beatsToSeconds(8.0), straight.beatsToSeconds(8.0));
    EXPECT_LT(early.beatsToSeconds(8.0), straight.beatsToSeconds(8.0));

    // An S-curve flag on a straight ramp changes nothing.
    const auto flagged = mapOf({point(0, 60, true, 0.0f, true), point(8, 124)});
    EXPECT_DOUBLE_EQ(flagged.beatsToSeconds(5.0), straight.beatsToSeconds(5.0));
    EXPECT_DOUBLE_EQ(flagged.tempoAtBeat(5.0), straight.tempoAtBeat(5.0));
}

TEST(TempoMapConversions, SecondsAndBeatsRoundTripOnEverySegmentKind)
{
    const std::vector<std::vector<TempoPoint>> maps = {
        {point(0, 120), point(3, 90), point(7.5, 174)},
        {point(0, 60, true), point(4, 120), point(6, 200, true), point(9, 40)},
        {point(0, 80, true, 1.0f), point(5, 190, true, -1.0f), point(11, 45)},
        {point(0, 140, true, 0.6f, true), point(6, 70, true, -0.8f, true), point(12, 999, true, 0.2f),
         point(14, 1)},
        {point(0, 100), point(4, 60, true, 0.5f), point(4, 180, true), point(10, 90)},
    };
    for (size_t m = 0; m < maps.size(); ++m)
    {
        SCOPED_TRACE(m);
        const auto map = mapOf(maps[m]);
        double previousSeconds = -infinity;
        for (double beat = 0.0; beat <= 20.0; beat += 0.173)
        {
            SCOPED_TRACE(beat);
            const double seconds = map.beatsToSeconds(beat);
            EXPECT_GT(seconds, previousSeconds);
            previousSeconds = seconds;
            EXPECT_NEAR(map.secondsToBeats(seconds), beat, 1e-9);
            EXPECT_NEAR(map.tempoAtSeconds(seconds), map.tempoAtBeat(beat), 1e-6 * map.tempoAtBeat(beat));
        }
    }
}

TEST(TempoMapJumps, PointsSharingABeatSwitchTheTempoThere)
{
    const auto map = mapOf({point(0, 120), point(4, 60, true), point(4, 180)});
    ASSERT_EQ(map.getPoints().size(), 3u);

    // A ramp flag on a jump's first point has no length to ramp over.
    EXPECT_FALSE(map.isRampSegment(1));

    EXPECT_DOUBLE_EQ(map.beatsToSeconds(4.0), 2.0);
    EXPECT_EQ(map.segmentIndexAtBeat(4.0), 2);
    EXPECT_EQ(map.segmentIndexAtSeconds(2.0), 2);
    EXPECT_DOUBLE_EQ(map.tempoAtBeat(4.0), 180.0);
    EXPECT_DOUBLE_EQ(map.tempoAtBeat(3.999), 120.0);
    EXPECT_DOUBLE_EQ(map.tempoAtSeconds(2.0), 180.0);
    EXPECT_DOUBLE_EQ(map.beatsToSeconds(5.0), 2.0 + 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(map.secondsToBeats(2.0), 4.0);
    EXPECT_DOUBLE_EQ(map.secondsToBeats(2.0 + 1.0 / 3.0), 5.0);

    EXPECT_DOUBLE_EQ(map.nextPointAfterSeconds(1.0), 2.0);
    EXPECT_EQ(map.nextPointAfterSeconds(2.0), -1.0);
}

TEST(TempoMapQueries, SearchesAndNextPointUseTheirTolerances)
{
    // Points at 0, 2 and 6 seconds.
    const auto map = mapOf({point(0, 120), point(4, 60), point(8, 120)});

    struct Case
    {
        double seconds;
        double expected;
    };
    const Case cases[] = {{-1.0, 0.0},        {0.0, 2.0}, {1.9, 2.0},  {2.0 - 2e-9, 2.0},
                          {2.0 - 5e-10, 6.0}, {2.0, 6.0}, {6.0, -1.0}, {notANumber, -1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(map.nextPointAfterSeconds(c.seconds), c.expected);
    }

    EXPECT_EQ(map.segmentIndexAtBeat(-3.0), 0);
    EXPECT_EQ(map.segmentIndexAtBeat(notANumber), 0);
    EXPECT_EQ(map.segmentIndexAtBeat(3.999), 0);
    EXPECT_EQ(map.segmentIndexAtBeat(4.0), 1);
    EXPECT_EQ(map.segmentIndexAtBeat(1e9), 2);
    EXPECT_EQ(map.segmentIndexAtSeconds(notANumber), 0);
    EXPECT_EQ(map.segmentIndexAtSeconds(5.9), 1);
    EXPECT_EQ(map.segmentIndexAtSeconds(6.0), 2);
}

TEST(TempoMapQueries, RampsNeedARampFlagAndATempoChange)
{
    const auto map = mapOf({point(0, 100, true), point(4, 100 + 5e-10, true), point(8, 140, true)});

    EXPECT_FALSE(map.isRampSegment(-1));
    EXPECT_FALSE(map.isRampSegment(0));
    EXPECT_TRUE(map.isRampSegment(1));
    EXPECT_FALSE(map.isRampSegment(2));
    EXPECT_FALSE(map.isRampSegment(3));

    EXPECT_FALSE(map.rampAtBeat(2.0));
    EXPECT_TRUE(map.rampAtBeat(6.0));
    EXPECT_FALSE(map.rampAtBeat(8.0));
    EXPECT_DOUBLE_EQ(map.beatsToSeconds(4.0), 2.4);
    EXPECT_DOUBLE_EQ(map.tempoAtBeat(2.0), 100.0);
}

TEST(TempoMapBeforeStart, ConstantExtrapolatesAndCurvedRampsClampToTheStart)
{
    const auto constant = mapOf({point(0, 120), point(4, 60)});
    EXPECT_DOUBLE_EQ(constant.beatsToSeconds(-2.0), -1.0);
    EXPECT_DOUBLE_EQ(constant.secondsToBeats(-1.0), -2.0);
    EXPECT_DOUBLE_EQ(constant.tempoAtBeat(-2.0), 120.0);

    for (const bool scurve : {false, true})
    {
        SCOPED_TRACE(scurve);
        const auto curved = mapOf({point(0, 60, true, 0.5f, scurve), point(4, 120)});
        EXPECT_EQ(curved.beatsToSeconds(-1.0), 0.0);
        EXPECT_EQ(curved.secondsToBeats(-0.5), 0.0);
        EXPECT_EQ(curved.tempoAtSeconds(-0.5), 60.0);
        // A fractional power of a negative fraction has no real value; the
        // ramp's first tempo stands in for it.
        EXPECT_EQ(curved.tempoAtBeat(-1.0), 60.0);
    }
}

TEST(TempoPointEquality, ToleratesRoundingNoiseOnly)
{
    const TempoPoint base = point(4, 120, true, 0.5f, false);
    struct Case
    {
        const char* name;
        TempoPoint other;
        bool equal;
    };
    const Case cases[] = {
        {"same", base, true},
        {"beat within 1e-9", point(4 + 5e-10, 120, true, 0.5f), true},
        {"beat beyond 1e-9", point(4 + 2e-9, 120, true, 0.5f), false},
        {"bpm within 1e-9", point(4, 120 + 5e-10, true, 0.5f), true},
        {"bpm beyond 1e-9", point(4, 120 + 2e-9, true, 0.5f), false},
        {"ramp", point(4, 120, false, 0.5f), false},
        {"curve within 1e-6", point(4, 120, true, 0.5f + 4e-7f), true},
        {"curve beyond 1e-6", point(4, 120, true, 0.5f + 3e-6f), false},
        {"scurve", point(4, 120, true, 0.5f, true), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base == c.other, c.equal);
        EXPECT_EQ(c.other == base, c.equal);
    }
}
