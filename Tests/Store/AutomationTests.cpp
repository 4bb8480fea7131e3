#include "Corvane/Store/Action.h"
#include "Corvane/Store/Automation/AutomationGeometry.h"
#include "Corvane/Store/Automation/AutomationLanes.h"
#include "Corvane/Store/Automation/AutomationWriteEdits.h"
#include "Corvane/Store/StateComparison.h"
#include "Corvane/Store/StateQueries.h"
#include "Corvane/Store/StateStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace CorvaneStore;
namespace Editor = CorvaneStore::TimelineAutomationEditor;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr juce::int32 bend = AutomationShape::bend;
constexpr juce::int32 hold = AutomationShape::hold;
constexpr juce::int32 sCurve = AutomationShape::sCurve;

struct P
{
    double beat;
    float value;
    float curve = 0.0f;
    juce::int32 shape = bend;
};

AutomationPoints pointsFrom(const std::vector<P>& list)
{
    AutomationPoints points;
    for (const auto& p : list)
        points.push_back({p.beat, p.value, p.curve, p.shape});
    return points;
}

AutomationLaneState laneOf(const std::vector<P>& list, const char* id = "volume", bool enabled = true)
{
    AutomationLaneState lane;
    lane.parameterId = id;
    lane.points = std::make_shared<AutomationPoints>(pointsFrom(list));
    lane.enabled = enabled;
    return lane;
}

void expectPoints(const AutomationPoints& actual, const std::vector<P>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(actual[i].beatPosition, expected[i].beat, 1e-12) << "point " << i;
        EXPECT_FLOAT_EQ(actual[i].value, expected[i].value) << "point " << i;
        EXPECT_FLOAT_EQ(actual[i].curve, expected[i].curve) << "point " << i;
        EXPECT_EQ(actual[i].shape, expected[i].shape) << "point " << i;
    }
}
} // namespace

// ---------------------------------------------------------------------------
// Value at a beat

TEST(AutomationValue, EmptyAndSinglePointLanesAreFlat)
{
    const AutomationPoints none;
    const auto one = pointsFrom({{3.0, 0.8f}});
    for (double beat : {-5.0, 0.0, 3.0, 100.0})
    {
        EXPECT_FLOAT_EQ(automationValueAtBeat(none, beat), 0.5f) << beat;
        EXPECT_FLOAT_EQ(automationValueAtBeat(one, beat), 0.8f) << beat;
    }
    AutomationLaneState withoutList;
    withoutList.points = nullptr;
    EXPECT_FLOAT_EQ(automationValueAtBeat(withoutList, 1.0), 0.5f);
}

TEST(AutomationValue, FollowsTheShapeOfTheSegmentThatLeavesEachPoint)
{
    struct Case
    {
        const char* name;
        std::vector<P> points;
        double beat;
        float expected;
    };
    const std::vector<P> holdStep{{1.0, 0.0f, 0.0f, hold}, {2.0, 1.0f}};
    const std::vector<P> bendUp{{0.0, 0.0f, 1.0f}, {1.0, 1.0f}};
    const std::vector<P> bendDown{{0.0, 0.0f, -1.0f}, {1.0, 1.0f}};
    const std::vector<P> sUp{{0.0, 0.0f, 1.0f, sCurve}, {1.0, 1.0f}};
    // A bent segment into a hold point, then the hold to the last point.
    const std::vector<P> bendThenHold{{0.0, 0.2f, 0.5f}, {2.0, 0.8f, 0.0f, hold}, {3.0, 0.4f}};
    const std::vector<Case> cases{
        {"before a hold", holdStep, 0.5, 0.0f},
        {"hold start", holdStep, 1.0, 0.0f},
        {"inside hold", holdStep, 1.999, 0.0f},
        {"hold end", holdStep, 2.0, 1.0f},
        {"after hold", holdStep, 7.0, 1.0f},
        {"bend +1", bendUp, 0.5, static_cast<float>(std::pow(0.5, 8.0))},
        {"bend -1", bendDown, 0.5, static_cast<float>(std::pow(0.5, 1.0 / 8.0))},
        {"s-curve quarter", sUp, 0.25, static_cast<float>(0.5 * std::pow(0.5, 8.0))},
        {"s-curve middle", sUp, 0.5, 0.5f},
        {"s-curve three quarters", sUp, 0.75, static_cast<float>(1.0 - 0.5 * std::pow(0.5, 8.0))},
        {"bend into hold", bendThenHold, 1.0,
         0.2f + 0.6f * static_cast<float>(std::pow(0.5, std::pow(2.0, 1.5)))},
        {"on the hold point", bendThenHold, 2.0, 0.8f},
        {"leaving the hold", bendThenHold, 2.75, 0.8f},
        {"after the hold", bendThenHold, 3.0, 0.4f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(automationValueAtBeat(pointsFrom(c.points), c.beat), c.expected, 1e-6) << c.name;
}

TEST(AutomationValue, SecondOfTwoPointsOnOneBeatStartsTheNextSegment)
{
    const auto points = pointsFrom({{0.0, 0.0f}, {1.0, 0.2f}, {1.0, 0.6f}, {2.0, 1.0f}});
    EXPECT_FLOAT_EQ(automationValueAtBeat(points, 1.0), 0.6f);
    EXPECT_FLOAT_EQ(automationValueAtBeat(points, 1.5), 0.8f);
    // Approaching the beat the value runs towards the first of the two.
    EXPECT_NEAR(automationValueAtBeat(points, 0.999), 0.1998f, 1e-6);
}

// ---------------------------------------------------------------------------
// Point edits

TEST(AutomationPointEdits, SettingReplacesPointsCloserThanAThousandthOfABeat)
{
    auto points = pointsFrom({{4.0, 0.3f, 0.7f, sCurve}});
    setAutomationPointAt(points, bend, 4.0005, 0.6f);
    expectPoints(points, {{4.0005, 0.6f}});

    setAutomationPointAt(points, hold, 4.0015, 1.7f);
    setAutomationPointAt(points, bend, 1.0, -0.3f);
    expectPoints(points, {{1.0, 0.0f}, {4.0005, 0.6f}, {4.0015, 1.0f, 0.0f, hold}});

    // Unknown shapes are kept within the three known ones.
    setAutomationPointAt(points, 9, 2.0, 0.5f);
    EXPECT_EQ(points[1].shape, sCurve);
}

TEST(AutomationPointEdits, NonFiniteInputChangesNothing)
{
    auto points = pointsFrom({{1.0, 0.3f}, {2.0, 0.4f}});
    const auto before = points;
    setAutomationPointAt(points, bend, notANumber, 0.5f);
    setAutomationPointAt(points, bend, 1.0, std::numeric_limits<float>::quiet_NaN());
    expectPoints(points, {{1.0, 0.3f}, {2.0, 0.4f}});
}

TEST(AutomationPointEdits, LaneEditsLeaveASharedListAlone)
{
    auto lane = laneOf({{1.0, 0.3f}, {2.0, 0.4f}, {2.0005, 0.9f}});
    const auto earlier = lane.points;

    EXPECT_FALSE(removeAutomationPointsNear(lane, 5.0, 0.001));
    EXPECT_EQ(lane.points, earlier) << "nothing to remove, nothing copied";
    EXPECT_TRUE(removeAutomationPointsNear(lane, 2.0, 0.001));
    expectPoints(*lane.points, {{1.0, 0.3f}});
    EXPECT_EQ(earlier->size(), 3u);

    const auto second = lane.points;
    EXPECT_FALSE(removeAutomationPointAt(lane, 1));
    EXPECT_FALSE(removeAutomationPointAt(lane, -1));
    EXPECT_TRUE(removeAutomationPointAt(lane, 0));
    EXPECT_TRUE(lane.points->empty());
    EXPECT_EQ(second->size(), 1u);

    setAutomationPointAt(lane, bend, 3.0, 0.5f);
    EXPECT_EQ(lane.points->size(), 1u);
    EXPECT_TRUE(emptyAutomationPoints()->empty()) << "the shared empty list stays empty";
}

TEST(AutomationPointEdits, FindReturnsTheLowestIndexStrictlyWithinTheTolerance)
{
    const auto points = pointsFrom({{1.0, 0.1f}, {1.0004, 0.2f}, {3.0, 0.3f}});
    EXPECT_EQ(findAutomationPointNear(points, 1.0003, 0.001), 0);
    EXPECT_EQ(findAutomationPointNear(points, 3.0, 0.001), 2);
    EXPECT_EQ(findAutomationPointNear(points, 4.0, 1.0), -1) << "exactly the tolerance away is no match";
}

// ---------------------------------------------------------------------------
// Simplify

TEST(AutomationSimplify, TooFewPointsOrNoToleranceRemoveNothing)
{
    auto two = pointsFrom({{0.0, 0.0f}, {1.0, 1.0f}});
    EXPECT_EQ(simplifyAutomationPoints(two, true, 0.01), 0);
    auto ramp = pointsFrom({{0.0, 0.0f}, {1.0, 0.5f}, {2.0, 1.0f}});
    for (double tolerance : {0.0, -1.0, notANumber, std::numeric_limits<double>::infinity()})
    {
        EXPECT_EQ(simplifyAutomationPoints(ramp, true, tolerance), 0) << tolerance;
        EXPECT_EQ(ramp.size(), 3u) << tolerance;
    }
}

TEST(AutomationSimplify, StraightRampKeepsOnlyItsEnds)
{
    std::vector<P> ramp;
    for (int i = 0; i <= 8; ++i)
        ramp.push_back({i * 0.5, i / 8.0f});
    auto points = pointsFrom(ramp);
    EXPECT_EQ(simplifyAutomationPoints(points, false, 0.01), 7);
    expectPoints(points, {{0.0, 0.0f}, {4.0, 1.0f}});
}

TEST(AutomationSimplify, ShapedPointsAndThePointsEndingTheirSegmentsStay)
{
    // Flat line; only the shaped point and its successor are held back.
    auto points = pointsFrom({{0.0, 0.5f},
                              {1.0, 0.5f},
                              {2.0, 0.5f, 0.3f},
                              {3.0, 0.5f},
                              {4.0, 0.5f},
                              {5.0, 0.5f, 0.0f, hold},
                              {6.0, 0.5f},
                              {7.0, 0.5f}});
    EXPECT_EQ(simplifyAutomationPoints(points, false, 0.01), 2);
    expectPoints(
        points,
        {{0.0, 0.5f}, {2.0, 0.5f, 0.3f}, {3.0, 0.5f}, {5.0, 0.5f, 0.0f, hold}, {6.0, 0.5f}, {7.0, 0.5f}});
}

TEST(AutomationSimplify, EscalationRetriesWithDoubledTolerance)
{
    const auto zigzag = pointsFrom({{0.0, 0.0f}, {1.0, 0.1f}, {2.0, 0.0f}, {3.0, 0.1f}, {4.0, 0.0f}});

    auto plain = zigzag;
    EXPECT_EQ(simplifyAutomationPoints(plain, false, 0.01), 0);
    EXPECT_EQ(plain.size(), 5u);

    // 0.01, 0.02 and 0.04 keep every point; at 0.08 the points at beats 2 and
    // 3 lie within 0.067 of the line from beat 1 to beat 4.
    auto escalated = zigzag;
    EXPECT_EQ(simplifyAutomationPoints(escalated, true, 0.01), 2);
    expectPoints(escalated, {{0.0, 0.0f}, {1.0, 0.1f}, {4.0, 0.0f}});

    // A swing larger than 0.5 survives every pass.
    auto wide = pointsFrom({{0.0, 0.0f}, {1.0, 0.9f}, {2.0, 0.0f}});
    EXPECT_EQ(simplifyAutomationPoints(wide, true, 0.01), 0);
}

TEST(AutomationSimplify, LaneIsReplacedOnlyWhenPointsWent)
{
    auto lane = laneOf({{0.0, 0.0f}, {1.0, 0.9f}, {2.0, 0.0f}});
    const auto earlier = lane.points;
    EXPECT_EQ(simplifyAutomationPoints(lane, false, 0.01), 0);
    EXPECT_EQ(lane.points, earlier);

    lane = laneOf({{0.0, 0.0f}, {1.0, 0.5f}, {2.0, 1.0f}});
    const auto shared = lane.points;
    EXPECT_EQ(simplifyAutomationPoints(lane, false, 0.01), 1);
    EXPECT_EQ(shared->size(), 3u);
    EXPECT_EQ(lane.points->size(), 2u);
}

// ---------------------------------------------------------------------------
// Quantize

TEST(AutomationQuantize, SnapsHalvesAwayFromZeroAndNeverBelowZero)
{
    auto points = pointsFrom({{-0.4, 0.1f}, {0.13, 0.2f}, {0.87, 0.3f}, {1.125, 0.4f}});
    EXPECT_EQ(quantizeAutomationPoints(points, 0.25), 0);
    expectPoints(points, {{0.0, 0.1f}, {0.25, 0.2f}, {0.75, 0.3f}, {1.25, 0.4f}});

    auto low = pointsFrom({{0.12, 0.5f}});
    quantizeAutomationPoints(low, 0.25);
    EXPECT_DOUBLE_EQ(low[0].beatPosition, 0.0);
}

TEST(AutomationQuantize, PointsThatMeetMergeAndAShapedOneIsNotLostToAPlainOne)
{
    struct Case
    {
        const char* name;
        std::vector<P> points;
        std::vector<P> expected;
    };
    const std::vector<Case> cases{
        {"later wins", {{0.2, 0.1f}, {0.3, 0.9f}}, {{0.25, 0.9f}}},
        {"shaped earlier stays", {{0.2, 0.1f, 0.5f}, {0.3, 0.9f}}, {{0.25, 0.1f, 0.5f}}},
        {"hold earlier stays", {{0.2, 0.1f, 0.0f, hold}, {0.3, 0.9f}}, {{0.25, 0.1f, 0.0f, hold}}},
        {"shaped later wins", {{0.2, 0.1f, 0.5f}, {0.3, 0.9f, 0.0f, sCurve}}, {{0.25, 0.9f, 0.0f, sCurve}}},
        {"three into one", {{0.2, 0.1f}, {0.25, 0.5f}, {0.3, 0.9f}}, {{0.25, 0.9f}}},
    };
    for (const auto& c : cases)
    {
        auto points = pointsFrom(c.points);
        EXPECT_EQ(quantizeAutomationPoints(points, 0.25),
                  static_cast<juce::int32>(c.points.size() - c.expected.size()))
            << c.name;
        SCOPED_TRACE(c.name);
        expectPoints(points, c.expected);
    }
}

TEST(AutomationQuantize, NoGridChangesNothing)
{
    auto points = pointsFrom({{0.2, 0.1f}, {0.3, 0.9f}});
    for (double grid : {0.0, -1.0, notANumber, std::numeric_limits<double>::infinity()})
    {
        EXPECT_EQ(quantizeAutomationPoints(points, grid), 0) << grid;
        expectPoints(points, {{0.2, 0.1f}, {0.3, 0.9f}});
    }
}

TEST(AutomationLaneEquality, ToleratesOnlyRoundingNoise)
{
    const auto base = laneOf({{1.0, 0.5f, 0.2f, sCurve}, {2.0, 0.7f}});
    EXPECT_TRUE(automationLanesEqual(base, laneOf({{1.0 + 1e-10, 0.5f, 0.2f, sCurve}, {2.0, 0.7f}})));
    struct Case
    {
        const char* name;
        AutomationLaneState other;
    };
    for (const auto& c : std::vector<Case>{
             {"beat", laneOf({{1.0 + 1e-8, 0.5f, 0.2f, sCurve}, {2.0, 0.7f}})},
             {"value", laneOf({{1.0, 0.50001f, 0.2f, sCurve}, {2.0, 0.7f}})},
             {"curve", laneOf({{1.0, 0.5f, 0.20001f, sCurve}, {2.0, 0.7f}})},
             {"shape", laneOf({{1.0, 0.5f, 0.2f, hold}, {2.0, 0.7f}})},
             {"count", laneOf({{1.0, 0.5f, 0.2f, sCurve}})},
             {"id case", laneOf({{1.0, 0.5f, 0.2f, sCurve}, {2.0, 0.7f}}, "Volume")},
             {"enabled", laneOf({{1.0, 0.5f, 0.2f, sCurve}, {2.0, 0.7f}}, "volume", false)},
         })
        EXPECT_FALSE(automationLanesEqual(base, c.other)) << c.name;

    const auto withNaN = laneOf({{1.0, std::numeric_limits<float>::quiet_NaN()}});
    EXPECT_FALSE(automationLanesEqual(withNaN, withNaN));
}

// ---------------------------------------------------------------------------
// Geometry

namespace
{
// Lane at x 100 (beat 0), 20 px per beat, y 10 to 112 (usable height 100).
Editor::LaneView laneView()
{
    Editor::LaneView view;
    view.pixelsPerBeat = 20.0;
    view.left = 100;
    view.right = 500;
    view.top = 10;
    view.height = 102;
    return view;
}
} // namespace

TEST(AutomationGeometry, ValuesMapOntoTheUsableHeight)
{
    const auto view = laneView();
    EXPECT_FLOAT_EQ(Editor::valueToY(view, 1.0f), 10.0f);
    EXPECT_FLOAT_EQ(Editor::valueToY(view, 0.0f), 110.0f);
    EXPECT_FLOAT_EQ(Editor::valueToY(view, 0.25f), 85.0f);
    EXPECT_FLOAT_EQ(Editor::valueToY(view, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(Editor::yToValue(view, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(Editor::yToValue(view, 110.0f), 0.0f);
    EXPECT_FLOAT_EQ(Editor::yToValue(view, 85.0f), 0.25f);
    EXPECT_FLOAT_EQ(Editor::yToValue(view, -50.0f), 1.0f);
    EXPECT_FLOAT_EQ(Editor::yToValue(view, 500.0f), 0.0f);

    auto flat = view;
    flat.height = 3;
    EXPECT_FLOAT_EQ(Editor::usableHeight(flat), 1.0f);
    EXPECT_FLOAT_EQ(Editor::valueToY(flat, 0.0f), 11.0f);
}

TEST(AutomationGeometry, PixelsToBeatsWithAndWithoutGrid)
{
    const auto view = laneView();
    EXPECT_DOUBLE_EQ(Editor::xToBeat(view, 50.0f, 0.0), 0.0) << "left of beat 0";
    EXPECT_NEAR(Editor::xToBeat(view, 130.0f, 0.0), 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(Editor::xToBeat(view, 100.0f + 0.37f * 20.0f, 0.25), 0.25);
    EXPECT_DOUBLE_EQ(Editor::xToBeat(view, 100.0f + 0.38f * 20.0f, 0.25), 0.5);
    EXPECT_DOUBLE_EQ(Editor::xToBeat(view, 100.0f + 0.125f * 20.0f, 0.25), 0.25) << "halves away from zero";

    // Grid lines every beat, 20 px apart.
    EXPECT_DOUBLE_EQ(Editor::gridBeatNearX(view, 126.0f, 1.0, 6.0f), 1.0);
    EXPECT_DOUBLE_EQ(Editor::gridBeatNearX(view, 126.5f, 1.0, 6.0f), -1.0);
    EXPECT_DOUBLE_EQ(Editor::gridBeatNearX(view, 95.0f, 1.0, 6.0f), 0.0);
    EXPECT_DOUBLE_EQ(Editor::gridBeatNearX(view, 120.0f, 0.0, 6.0f), -1.0);
}

TEST(AutomationGeometry, PointHitIsASquareStrictlyInsideTheRadius)
{
    const auto view = laneView();
    // Points at (120, 60) and (140, 35).
    const auto lane = laneOf({{1.0, 0.5f}, {2.0, 0.75f}});
    struct Case
    {
        float x, y;
        juce::int32 expected;
    };
    for (const auto& c : std::vector<Case>{{120.0f, 60.0f, 0},
                                           {127.9f, 67.9f, 0},
                                           {128.0f, 60.0f, -1},
                                           {120.0f, 52.0f, -1},
                                           {141.0f, 33.0f, 1},
                                           {130.0f, 47.0f, -1}})
        EXPECT_EQ(Editor::hitTestPoint(&lane, view, {c.x, c.y}, 8.0f), c.expected) << c.x << ", " << c.y;

    // Two points under the cursor: the first in list order.
    const auto stacked = laneOf({{1.0, 0.5f}, {1.1, 0.52f}});
    EXPECT_EQ(Editor::hitTestPoint(&stacked, view, {121.0f, 59.0f}, 8.0f), 0);
    EXPECT_EQ(Editor::hitTestPoint(nullptr, view, {120.0f, 60.0f}, 8.0f), -1);
}

TEST(AutomationGeometry, SegmentHitFollowsTheCurveAndTheJumpOfAHold)
{
    const auto view = laneView();
    // Lines from (100, 110) to (120, 10) to (140, 90), then a hold at 0.2
    // jumping to 0.8 at beat 3.
    const auto lane = laneOf({{0.0, 0.0f}, {1.0, 1.0f}, {2.0, 0.2f, 0.0f, hold}, {3.0, 0.8f}});
    struct Case
    {
        float x, y;
        juce::int32 expected;
    };
    for (const auto& c : std::vector<Case>{{110.0f, 60.0f, 0},
                                           {110.0f, 68.0f, 0}, // exactly the radius away
                                           {110.0f, 68.5f, -1},
                                           {130.0f, 50.0f, 1},
                                           {150.0f, 90.0f, 2}, // on the held level
                                           {150.0f, 50.0f, -1},
                                           {158.0f, 60.0f, 2}, // on the jump between the levels
                                           {160.0f, 30.0f, 2},
                                           {160.0f, 99.0f, -1}, // below the lower level plus radius
                                           {170.0f, 30.0f, -1}})
        EXPECT_EQ(Editor::hitTestSegment(&lane, view, {c.x, c.y}, 8.0f), c.expected) << c.x << ", " << c.y;

    const auto single = laneOf({{1.0, 0.5f}});
    EXPECT_EQ(Editor::hitTestSegment(&single, view, {120.0f, 60.0f}, 8.0f), -1);
    EXPECT_EQ(Editor::hitTestSegment(nullptr, view, {120.0f, 60.0f}, 8.0f), -1);
}

TEST(AutomationGeometry, CurveHandlesSitOnTheCurveOfBendableSegments)
{
    const auto view = laneView();
    const auto lane = laneOf({{0.0, 0.0f, 0.5f},
                              {2.0, 1.0f, -0.5f, sCurve},
                              {4.0, 0.0f, 0.0f, hold},
                              {5.0, 1.0f},
                              {6.0, 1.005f}, // clamped to 1: no rise
                              {7.0, 0.99f}});
    EXPECT_EQ(Editor::curveHandleCount(lane, 0, view), 1);
    EXPECT_EQ(Editor::curveHandleCount(lane, 1, view), 2);
    EXPECT_EQ(Editor::curveHandleCount(lane, 2, view), 0) << "hold";
    EXPECT_EQ(Editor::curveHandleCount(lane, 3, view), 0) << "no rise";
    EXPECT_EQ(Editor::curveHandleCount(lane, 4, view), 0) << "1 px rise";
    EXPECT_EQ(Editor::curveHandleCount(lane, 5, view), 0) << "no segment";
    EXPECT_FLOAT_EQ(Editor::segmentPixelRise(lane, 0, view), 100.0f);
    EXPECT_FLOAT_EQ(Editor::segmentPixelRise(lane, 5, view), 0.0f);

    const auto bendHandle = Editor::curveHandlePosition(lane, 0, view, 0);
    EXPECT_FLOAT_EQ(bendHandle.x, 120.0f);
    EXPECT_NEAR(bendHandle.y, Editor::valueToY(view, automationValueAtBeat(lane, 1.0)), 1e-4);
    const auto first = Editor::curveHandlePosition(lane, 1, view, 0);
    const auto second = Editor::curveHandlePosition(lane, 1, view, 1);
    EXPECT_FLOAT_EQ(first.x, 150.0f);
    EXPECT_FLOAT_EQ(second.x, 170.0f);
    EXPECT_NEAR(second.y, Editor::valueToY(view, automationValueAtBeat(lane, 3.5)), 1e-4);

    const auto hit = Editor::hitTestCurveHandle(&lane, view, {second.x + 3.0f, second.y - 3.0f}, 8.0f);
    EXPECT_EQ(hit.segment, 1);
    EXPECT_EQ(hit.handle, 1);
    const auto miss = Editor::hitTestCurveHandle(&lane, view, {second.x + 8.0f, second.y}, 8.0f);
    EXPECT_EQ(miss.segment, -1);
    EXPECT_EQ(miss.handle, 0);
    EXPECT_EQ(Editor::hitTestCurveHandle(nullptr, view, first, 8.0f).segment, -1);
}

TEST(AutomationGeometry, DraggedHandleCurveInvertsTheValueRule)
{
    struct Case
    {
        const char* name;
        juce::int32 shape, handle;
        float target, start, end, expected;
    };
    for (const auto& c : std::vector<Case>{
             {"bend halfway", bend, 0, 0.5f, 0.0f, 1.0f, 0.0f},
             {"s-curve quarter", sCurve, 0, 0.25f, 0.0f, 1.0f, 0.0f},
             {"s-curve three quarters", sCurve, 1, 0.75f, 0.0f, 1.0f, 0.0f},
             {"at the start", bend, 0, 0.0f, 0.0f, 1.0f, 1.0f},
             {"beyond the start", bend, 0, 0.9f, 0.8f, 0.2f, 1.0f},
             {"at the end", bend, 0, 1.0f, 0.0f, 1.0f, -1.0f},
             {"s-curve at the end", sCurve, 0, 1.0f, 0.0f, 1.0f, -1.0f},
             {"flat segment", bend, 0, 0.9f, 0.4f, 0.4f, 0.0f},
             {"not a number", bend, 0, std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, 0.0f},
         })
        EXPECT_NEAR(Editor::curveForHandleValue(c.shape, c.handle, c.target, c.start, c.end), c.expected,
                    1e-6)
            << c.name;

    // Dragging a handle to where a curve puts it gives that curve back.
    for (float curve : {-0.6f, -0.2f, 0.3f, 0.8f})
    {
        const auto bent = pointsFrom({{0.0, 0.2f, curve}, {1.0, 0.9f}});
        EXPECT_NEAR(Editor::curveForHandleValue(bend, 0, automationValueAtBeat(bent, 0.5), 0.2f, 0.9f), curve,
                    1e-4);
        const auto eased = pointsFrom({{0.0, 0.9f, curve, sCurve}, {1.0, 0.2f}});
        EXPECT_NEAR(Editor::curveForHandleValue(sCurve, 0, automationValueAtBeat(eased, 0.25), 0.9f, 0.2f),
                    curve, 1e-4);
        EXPECT_NEAR(Editor::curveForHandleValue(sCurve, 1, automationValueAtBeat(eased, 0.75), 0.9f, 0.2f),
                    curve, 1e-4);
    }
}

// ---------------------------------------------------------------------------
// Write edits

namespace
{
AppState writeProject()
{
    auto state = makeDefaultAppState(2);
    state.tracks.edit(0).automationLanes = {
        laneOf({{0.0, 0.1f}, {2.0, 0.2f}, {4.0, 0.3f}, {8.0, 0.4f}}, "track:volume", false)};
    state.global.masterAutomationLanes = {laneOf({{1.0, 0.5f}}, "track:volume")};
    state.isDirty = false;
    return state;
}

const AutomationLaneState* laneNamed(const std::vector<AutomationLaneState>& lanes, const char* id)
{
    for (const auto& l : lanes)
        if (l.parameterId == id)
            return &l;
    return nullptr;
}
} // namespace

TEST(AutomationWrite, ReachesThePrefixedTrackLaneOnlyWhenThePlainOneIsMissing)
{
    const auto written = pointsFrom({{3.0, 0.9f, 0.25f, sCurve}});
    {
        StateStore store(writeProject());
        commitAutomationWrite(store, 0, "volume", written, 1.0, 4.0);
        const auto& lanes = store.getState().tracks[0].automationLanes;
        ASSERT_EQ(lanes.size(), 1u);
        EXPECT_EQ(lanes[0].parameterId, "track:volume");
        EXPECT_TRUE(lanes[0].enabled);
        expectPoints(*lanes[0].points, {{0.0, 0.1f}, {3.0, 0.9f, 0.25f, sCurve}, {8.0, 0.4f}});
    }
    {
        auto project = writeProject();
        project.tracks.edit(0).automationLanes.push_back(laneOf({}, "volume"));
        StateStore store(project);
        commitAutomationWrite(store, 0, "volume", written, 1.0, 4.0);
        const auto& lanes = store.getState().tracks[0].automationLanes;
        expectPoints(*laneNamed(lanes, "volume")->points, {{3.0, 0.9f, 0.25f, sCurve}});
        EXPECT_EQ(laneNamed(lanes, "track:volume")->points->size(), 4u);
    }
    {
        StateStore store(writeProject());
        commitAutomationWrite(store, 1, "volume", written, 1.0, 4.0);
        const auto* created = laneNamed(store.getState().tracks[1].automationLanes, "volume");
        ASSERT_NE(created, nullptr);
        expectPoints(*created->points, {{3.0, 0.9f, 0.25f, sCurve}});
    }
    {
        // The master's lanes are never looked up under the track prefix.
        StateStore store(writeProject());
        commitAutomationWrite(store, -1, "volume", written, 0.0, 4.0);
        const auto& lanes = store.getState().global.masterAutomationLanes;
        ASSERT_EQ(lanes.size(), 2u);
        EXPECT_EQ(lanes[1].parameterId, "volume");
        EXPECT_EQ(lanes[0].points->size(), 1u);
    }
}

TEST(AutomationWrite, ControllerLanesAreWrittenAsSteps)
{
    const auto written = pointsFrom({{1.0, 0.2f, 0.5f, bend}, {2.0, 0.4f, 0.0f, sCurve}});
    struct Case
    {
        const char* id;
        bool steps;
    };
    for (const auto& c : std::vector<Case>{{"instrument:midi:cc:74", true},
                                           {"instrument:midi:cc:0", true},
                                           {"instrument:midi:cc:127", true},
                                           {"instrument:midi:modwheel", true},
                                           {"instrument:midi:cc:128", false},
                                           {"instrument:midi:cc:200", false},
                                           {"instrument:midi:cc:", false},
                                           {"instrument:midi:cc:7a", false},
                                           {"instrument:midi:cc:99999999999999999999", false}})
    {
        StateStore store(writeProject());
        commitAutomationWrite(store, 1, c.id, written, 0.0, 4.0);
        const auto* lane = laneNamed(store.getState().tracks[1].automationLanes, c.id);
        ASSERT_NE(lane, nullptr) << c.id;
        SCOPED_TRACE(c.id);
        if (c.steps)
            expectPoints(*lane->points, {{1.0, 0.2f, 0.5f, hold}, {2.0, 0.4f, 0.0f, hold}});
        else
            expectPoints(*lane->points, {{1.0, 0.2f, 0.5f, bend}, {2.0, 0.4f, 0.0f, sCurve}});
    }
}

TEST(AutomationWrite, OneUndoStepTakesBackThePointsAndTheSwitchedOnLane)
{
    const auto project = writeProject();
    StateStore store(project);
    const auto undoBefore = store.undoCount();

    // No points: the range is cleared and the disabled lane switched on.
    commitAutomationWrite(store, 0, "track:volume", {}, 2.0, 4.0);
    const auto& lane = store.getState().tracks[0].automationLanes[0];
    EXPECT_TRUE(lane.enabled);
    expectPoints(*lane.points, {{0.0, 0.1f}, {8.0, 0.4f}});
    ASSERT_EQ(store.undoCount(), undoBefore + 1);
    EXPECT_EQ(store.undoLabels().back(), "Write automation");
    EXPECT_FALSE(store.isInUndoGroup());

    store.dispatch(UndoAction{});
    const auto restored = store.getState();
    EXPECT_TRUE(
        automationLaneListsEqual(restored.tracks[0].automationLanes, project.tracks[0].automationLanes));
    EXPECT_FALSE(restored.tracks[0].automationLanes[0].enabled);

    // A track that does not exist adds no step.
    commitAutomationWrite(store, 7, "volume", pointsFrom({{1.0, 0.5f}}), 0.0, 4.0);
    EXPECT_EQ(store.undoCount(), undoBefore);
    EXPECT_FALSE(store.isInUndoGroup());
}
