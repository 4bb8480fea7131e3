#include "Corvane/Music/MeterMap.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using Corvane::MeterMap;
using Corvane::MeterPoint;

namespace
{
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();
constexpr int barLimit = 1073741823;

MeterPoint meter(int bar, int numerator, int denominator, int color = 0)
{
    return MeterPoint{bar, numerator, denominator, color};
}

MeterMap mapOf(std::vector<MeterPoint> points)
{
    MeterMap map;
    map.setPoints(std::move(points));
    return map;
}

// 4/4 for bars 0 and 1, 6/8 from bar 2 (at beat 8) on.
class FourFourThenSixEight : public testing::Test
{
protected:
    const MeterMap map = mapOf({meter(0, 4, 4), meter(2, 6, 8)});
};
} // namespace

TEST(MeterSanitising, NumeratorsAndDenominators)
{
    struct Case
    {
        int value;
        int expected;
    };
    for (const auto& c :
         {Case{-5, 1}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{7, 7}, Case{32, 32}, Case{33, 32},
          Case{std::numeric_limits<int>::max(), 32}, Case{std::numeric_limits<int>::min(), 1}})
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Corvane::clampMeterNumerator(c.value), c.expected);
    }
    for (const auto& c : {Case{1, 1}, Case{2, 2}, Case{4, 4}, Case{8, 8}, Case{16, 16}, Case{32, 32},
                          Case{0, 4}, Case{-4, 4}, Case{3, 4}, Case{6, 4}, Case{64, 4}})
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Corvane::validMeterDenominator(c.value), c.expected);
    }
}

TEST(MeterMapSetup, ConstructorsAndResetHoldOneSanitisedMeter)
{
    EXPECT_EQ(MeterMap().getPoints(), std::vector<MeterPoint>{meter(0, 4, 4)});
    EXPECT_EQ(MeterMap(7, 8).getPoints(), std::vector<MeterPoint>{meter(0, 7, 8)});
    EXPECT_EQ(MeterMap(0, 3).getPoints(), std::vector<MeterPoint>{meter(0, 1, 4)});

    auto map = mapOf({meter(0, 3, 4, 9), meter(4, 5, 8)});
    map.reset(40, 64);
    EXPECT_EQ(map.getPoints(), std::vector<MeterPoint>{meter(0, 32, 4)});
    EXPECT_DOUBLE_EQ(map.barToBeats(3), 3 * 32.0);
}

TEST(MeterMapSetPoints, NormalisesThePointList)
{
    struct Case
    {
        const char* name;
        std::vector<MeterPoint> input;
        std::vector<MeterPoint> expected;
    };
    const Case cases[] = {
        {"empty", {}, {meter(0, 4, 4)}},
        {"late first point copied to bar 0", {meter(8, 3, 4, 5)}, {meter(0, 3, 4, 5), meter(8, 3, 4, 5)}},
        {"later point on one bar wins",
         {meter(0, 4, 4), meter(4, 7, 8, 1), meter(4, 5, 4, 2)},
         {meter(0, 4, 4), meter(4, 5, 4, 2)}},
        {"sorted by bar",
         {meter(6, 3, 4), meter(2, 5, 8), meter(0, 2, 2)},
         {meter(0, 2, 2), meter(2, 5, 8), meter(6, 3, 4)}},
        {"sanitised",
         {meter(-3, 0, 3), meter(1, 40, 0), meter(2, 5, 64), meter(3, 2, 1)},
         {meter(0, 1, 4), meter(1, 32, 4), meter(2, 5, 4), meter(3, 2, 1)}},
        {"negative bar joins bar 0 in input order", {meter(0, 3, 4), meter(-1, 5, 8)}, {meter(0, 5, 8)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mapOf(c.input).getPoints(), c.expected);
    }
}

TEST_F(FourFourThenSixEight, BarsAndBeatsFollowEachMeter)
{
    struct BarCase
    {
        int bar;
        double start;
        double length;
    };
    for (const auto& c : {BarCase{-1, -4.0, 4.0}, BarCase{0, 0.0, 4.0}, BarCase{1, 4.0, 4.0},
                          BarCase{2, 8.0, 3.0}, BarCase{3, 11.0, 3.0}, BarCase{5, 17.0, 3.0}})
    {
        SCOPED_TRACE(c.bar);
        EXPECT_DOUBLE_EQ(map.barToBeats(c.bar), c.start);
        EXPECT_DOUBLE_EQ(map.barLengthInBeats(c.bar), c.length);
    }

    EXPECT_EQ(map.meterAtBar(-1), meter(0, 4, 4));
    EXPECT_EQ(map.meterAtBar(1), meter(0, 4, 4));
    EXPECT_EQ(map.meterAtBar(2), meter(2, 6, 8));
    EXPECT_EQ(map.meterAtBar(1000), meter(2, 6, 8));
    EXPECT_EQ(map.pointIndexAtBar(-1), 0);
    EXPECT_EQ(map.pointIndexAtBar(2), 1);
    EXPECT_EQ(map.pointIndexAtBeat(7.9), 0);
    EXPECT_EQ(map.pointIndexAtBeat(8.0 - 5e-10), 1);
    EXPECT_EQ(map.pointIndexAtBeat(notANumber), 0);
}

TEST_F(FourFourThenSixEight, BeatPositionsSplitIntoBarAndBeatInBar)
{
    struct Case
    {
        double beat;
        int bar;
        double beatInBar;
        int numerator;
        int denominator;
    };
    const Case cases[] = {
        {-1.0, 0, 0.0, 4, 4},        {0.0, 0, 0.0, 4, 4},
        {5.0, 1, 1.0, 4, 4},         {8.0 - 1e-6, 1, 4.0 - 1e-6, 4, 4},
        {8.0 - 5e-10, 2, 0.0, 6, 8}, {8.0, 2, 0.0, 6, 8},
        {9.5, 2, 3.0, 6, 8},         {12.25, 3, 2.5, 6, 8},
        {notANumber, 0, 0.0, 4, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.beat);
        const auto position = map.beatToBarPosition(c.beat);
        EXPECT_EQ(position.bar, c.bar);
        EXPECT_NEAR(position.beatInBar, c.beatInBar, 1e-12);
        EXPECT_EQ(position.numerator, c.numerator);
        EXPECT_EQ(position.denominator, c.denominator);
    }
}

TEST(MeterMapPositions, ShortAndLongBeatUnitsCountInTheirOwnNoteValues)
{
    // 4/4 bar 0 (beats 0-4), 7/16 bars 1-2 (1.75 each), 3/2 from bar 3 (6 each, at 7.5).
    const auto map = mapOf({meter(0, 4, 4), meter(1, 7, 16), meter(3, 3, 2)});
    EXPECT_DOUBLE_EQ(map.barToBeats(2), 5.75);
    EXPECT_DOUBLE_EQ(map.barToBeats(3), 7.5);
    EXPECT_DOUBLE_EQ(map.barToBeats(4), 13.5);

    const auto sixteenths = map.beatToBarPosition(6.0);
    EXPECT_EQ(sixteenths.bar, 2);
    EXPECT_DOUBLE_EQ(sixteenths.beatInBar, 1.0);
    EXPECT_EQ(sixteenths.denominator, 16);

    const auto halves = map.beatToBarPosition(14.5);
    EXPECT_EQ(halves.bar, 4);
    EXPECT_DOUBLE_EQ(halves.beatInBar, 0.5);
    EXPECT_EQ(halves.numerator, 3);
    EXPECT_EQ(halves.denominator, 2);
}

TEST(MeterMapBarAlignedEnd, RoundsUpToABarLineAndKeepsOneBar)
{
    const MeterMap fourFour;
    struct Case
    {
        double beat;
        double explicitEnd;
        double expected;
    };
    const Case cases[] = {
        {8.000001, -1.0, 12.0}, {8.0, -1.0, 8.0},        {8.0000000001, -1.0, 8.0}, {0.0, -1.0, 4.0},
        {-5.0, -1.0, 4.0},      {6.0, 2.0, 4.0},         {6.0, 10.0, 10.0},         {6.0, 0.0, 4.0},
        {6.0, notANumber, 8.0}, {notANumber, -1.0, 4.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.beat << " " << c.explicitEnd);
        EXPECT_DOUBLE_EQ(fourFour.barAlignedEnd(c.beat, c.explicitEnd), c.expected);
    }

    const auto mixed = mapOf({meter(0, 4, 4), meter(2, 6, 8)});
    EXPECT_DOUBLE_EQ(mixed.barAlignedEnd(9.0, -1.0), 11.0);
    EXPECT_DOUBLE_EQ(mixed.barAlignedEnd(11.0, -1.0), 11.0);
}

TEST(MeterMapExtremes, HugePositionsAndBarsStayInRange)
{
    const MeterMap fourFour;
    const auto far = fourFour.beatToBarPosition(1e300);
    EXPECT_EQ(far.bar, barLimit);
    EXPECT_DOUBLE_EQ(fourFour.barAlignedEnd(1e300, -1.0), 1e300);

    const auto infinite = fourFour.beatToBarPosition(infinity);
    EXPECT_EQ(infinite.bar, barLimit);

    // The last bar that is still counted, and the one past it.
    const double lastCounted = 4.0 * barLimit;
    EXPECT_EQ(fourFour.beatToBarPosition(lastCounted - 4.0).bar, barLimit - 1);
    EXPECT_EQ(fourFour.beatToBarPosition(lastCounted + 8.0).bar, barLimit);

    const int maxBar = std::numeric_limits<int>::max();
    const int minBar = std::numeric_limits<int>::min();
    const auto late = mapOf({meter(0, 4, 4), meter(maxBar, 3, 4)});
    EXPECT_DOUBLE_EQ(late.barToBeats(maxBar), 4.0 * maxBar);
    EXPECT_DOUBLE_EQ(late.barToBeats(minBar), 4.0 * minBar);
    EXPECT_EQ(late.beatToBarPosition(4.0 * maxBar + 1.0).bar, barLimit);
    EXPECT_EQ(late.meterAtBar(maxBar), meter(maxBar, 3, 4));
}
