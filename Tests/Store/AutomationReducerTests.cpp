#include "Corvane/Store/Action.h"
#include "Corvane/Store/Reducer/AutomationHandlers.h"
#include "Corvane/Store/Reducer/Reducer.h"
#include "Corvane/Store/StateComparison.h"
#include "Corvane/Store/StateQueries.h"
#include "Corvane/Store/StateStore.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace CorvaneStore;

namespace
{
template <class A> AppState apply(const AppState& state, A action)
{
    return reduce(state, Action(std::move(action)));
}

struct P
{
    double beat;
    float value;
    float curve = 0.0f;
    juce::int32 shape = 0;
};

SharedAutomationPoints pointsFrom(const std::vector<P>& list)
{
    auto points = std::make_shared<AutomationPoints>();
    for (const auto& p : list)
        points->push_back({p.beat, p.value, p.curve, p.shape});
    return points;
}

AutomationLaneState lane(const char* id, const std::vector<P>& list, bool enabled = true)
{
    AutomationLaneState result;
    result.parameterId = id;
    result.points = pointsFrom(list);
    result.enabled = enabled;
    return result;
}

// Two saved tracks; track 1 and the master bus hold lanes.
AppState project()
{
    auto state = makeDefaultAppState(2);
    state.tracks.edit(1).automationLanes = {lane("volume", {{0.0, 0.2}, {4.0, 0.8}}),
                                            lane("pan", {{1.0, 0.5}}, false)};
    state.global.masterAutomationLanes = {lane("master:volume", {{2.0, 0.4}})};
    state.isDirty = false;
    return state;
}

const std::vector<AutomationLaneState>& lanesOf(const AppState& state, juce::int32 trackIndex)
{
    return *automationLanesFor(state, trackIndex);
}

std::vector<std::string> laneIds(const AppState& state, juce::int32 trackIndex)
{
    std::vector<std::string> ids;
    for (const auto& l : lanesOf(state, trackIndex))
        ids.push_back(l.parameterId.toStdString());
    return ids;
}

const AutomationLaneState* laneNamed(const AppState& state, juce::int32 trackIndex, const char* id)
{
    for (const auto& l : lanesOf(state, trackIndex))
        if (l.parameterId == id)
            return &l;
    return nullptr;
}

void expectPoints(const AutomationLaneState* l, const std::vector<P>& expected)
{
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->points->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& p = (*l->points)[i];
        EXPECT_DOUBLE_EQ(p.beatPosition, expected[i].beat) << "point " << i;
        EXPECT_FLOAT_EQ(p.value, expected[i].value) << "point " << i;
        EXPECT_FLOAT_EQ(p.curve, expected[i].curve) << "point " << i;
        EXPECT_EQ(p.shape, expected[i].shape) << "point " << i;
    }
}

void expectUnchanged(const AppState& before, const AppState& after)
{
    EXPECT_FALSE(statesDiffer(before, after));
    EXPECT_EQ(after.isDirty, before.isDirty);
}

RenameAutomationLaneAction rename(juce::int32 track, const char* from, const char* to)
{
    RenameAutomationLaneAction action;
    action.trackIndex = track;
    action.oldParameterId = from;
    action.newParameterId = to;
    return action;
}
} // namespace

TEST(AutomationRenameLane, RenamesInPlaceWhenTheNewIdIsFree)
{
    const auto before = project();
    const auto after = apply(before, rename(1, "volume", "effect:0:mix"));

    EXPECT_EQ(laneIds(after, 1), (std::vector<std::string>{"effect:0:mix", "pan"}));
    const auto* renamed = laneNamed(after, 1, "effect:0:mix");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->points, lanesOf(before, 1)[0].points) << "the points move along without a copy";
    EXPECT_TRUE(after.isDirty);
    EXPECT_EQ(laneIds(before, 1), (std::vector<std::string>{"volume", "pan"}));
    EXPECT_EQ(&after.tracks[0], &before.tracks[0]) << "other tracks stay shared";
}

TEST(AutomationRenameLane, OntoAnExistingIdTheTargetTakesThePointsAndKeepsItsPlace)
{
    auto before = project();
    before.tracks.edit(1).automationLanes = {lane("a", {{0.0, 0.1}}), lane("b", {{1.0, 0.9}, {2.0, 0.3}}),
                                             lane("c", {{5.0, 0.5}}, false), lane("a", {{7.0, 0.7}})};
    const auto after = apply(before, rename(1, "c", "a"));

    // The target kept its place (first), the renamed lane went away.
    EXPECT_EQ(laneIds(after, 1), (std::vector<std::string>{"a", "b", "a"}));
    expectPoints(&lanesOf(after, 1)[0], {{5.0, 0.5}});
    EXPECT_FALSE(lanesOf(after, 1)[0].enabled);

    // Renaming "a" onto "b" removes every lane that carried "a".
    const auto merged = apply(before, rename(1, "a", "b"));
    EXPECT_EQ(laneIds(merged, 1), (std::vector<std::string>{"b", "c"}));
    expectPoints(laneNamed(merged, 1, "b"), {{0.0, 0.1}});
}

TEST(AutomationRenameLane, RefusalsLeaveTheStateAlone)
{
    const auto before = project();
    expectUnchanged(before, apply(before, rename(1, "volume", "volume")));
    expectUnchanged(before, apply(before, rename(1, "missing", "x")));
    expectUnchanged(before, apply(before, rename(0, "volume", "x")));
    expectUnchanged(before, apply(before, rename(2, "volume", "x")));
    expectUnchanged(before, apply(before, rename(-2, "volume", "x")));
    expectUnchanged(before, apply(before, rename(1, "Volume", "x"))); // ids compare exactly
}

TEST(AutomationRenameLane, MasterLanesAreAddressedByMinusOne)
{
    const auto before = project();
    const auto after = apply(before, rename(-1, "master:volume", "master_effect:0:mix"));
    EXPECT_EQ(laneIds(after, -1), (std::vector<std::string>{"master_effect:0:mix"}));
    EXPECT_TRUE(after.tracks.sharesTableWith(before.tracks));
}

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

AddAutomationPointAction add(juce::int32 track, const char* id, double beat, float value)
{
    AddAutomationPointAction action;
    action.trackIndex = track;
    action.parameterId = id;
    action.beatPosition = beat;
    action.value = value;
    return action;
}

MoveAutomationPointAction move(juce::int32 track, const char* id, juce::int32 index, double beat, float value)
{
    MoveAutomationPointAction action;
    action.trackIndex = track;
    action.parameterId = id;
    action.pointIndex = index;
    action.newBeatPosition = beat;
    action.newValue = value;
    return action;
}

ReplaceAutomationRangeAction replaceRange(juce::int32 track, const char* id, double start, double end,
                                          const std::vector<P>& points)
{
    ReplaceAutomationRangeAction action;
    action.trackIndex = track;
    action.parameterId = id;
    action.startBeat = start;
    action.endBeat = end;
    action.points = *pointsFrom(points);
    return action;
}

DeleteAutomationPointAction deletePoint(juce::int32 track, const char* id, double beat,
                                        juce::int32 index = -1)
{
    DeleteAutomationPointAction action;
    action.trackIndex = track;
    action.parameterId = id;
    action.beatPosition = beat;
    action.pointIndex = index;
    return action;
}

// One track whose "volume" lane holds the given points.
AppState withVolumeLane(const std::vector<P>& points)
{
    auto state = project();
    state.tracks.edit(1).automationLanes[0] = lane("volume", points);
    return state;
}

const AutomationLaneState* volumeLane(const AppState& state)
{
    return laneNamed(state, 1, "volume");
}
} // namespace

TEST(AutomationPointHandlers, AddReplacesPointsWithinAThousandthOfABeatAndClamps)
{
    const auto before = withVolumeLane({{4.0, 0.3f, 0.5f, 1}});
    expectPoints(volumeLane(apply(before, add(1, "volume", 4.0005, 0.6f))), {{4.0005, 0.6f}});
    expectPoints(volumeLane(apply(before, add(1, "volume", 4.002, 0.6f))),
                 {{4.0, 0.3f, 0.5f, 1}, {4.002, 0.6f}});
    expectPoints(volumeLane(apply(before, add(1, "volume", -2.0, 1.7f))),
                 {{0.0, 1.0f}, {4.0, 0.3f, 0.5f, 1}});
    // Left of beat 0 the point lands on 0 and replaces the point there.
    const auto atZero = withVolumeLane({{0.0, 0.3f}, {0.0015, 0.4f}});
    expectPoints(volumeLane(apply(atZero, add(1, "volume", -2.0, -0.5f))), {{0.0, 0.0f}, {0.0015, 0.4f}});

    const auto after = apply(before, add(1, "volume", 1.0, 0.5f));
    EXPECT_TRUE(after.isDirty);
    EXPECT_EQ(&after.tracks[0], &before.tracks[0]) << "other tracks stay shared";
}

TEST(AutomationPointHandlers, AddCreatesAMissingLaneOnTracksAndTheMaster)
{
    const auto before = project();
    const auto onTrack = apply(before, add(0, "track:pan", 2.0, 0.25f));
    ASSERT_EQ(lanesOf(onTrack, 0).size(), 1u);
    EXPECT_EQ(lanesOf(onTrack, 0)[0].parameterId, "track:pan");
    EXPECT_TRUE(lanesOf(onTrack, 0)[0].enabled);
    expectPoints(&lanesOf(onTrack, 0)[0], {{2.0, 0.25f}});
    EXPECT_TRUE(emptyAutomationPoints()->empty());

    const auto onMaster = apply(before, add(-1, "master:volume", 3.0, 0.9f));
    expectPoints(laneNamed(onMaster, -1, "master:volume"), {{2.0, 0.4f}, {3.0, 0.9f}});
    EXPECT_TRUE(onMaster.tracks.sharesTableWith(before.tracks));
}

TEST(AutomationPointHandlers, MoveReordersStablyAndKeepsTheShape)
{
    const auto before = withVolumeLane({{0.0, 0.1f, 0.4f, 2}, {1.0, 0.2f}, {2.0, 0.3f}});
    expectPoints(volumeLane(apply(before, move(1, "volume", 0, 3.0, 0.9f))),
                 {{1.0, 0.2f}, {2.0, 0.3f}, {3.0, 0.9f, 0.4f, 2}});
    // Onto another point's beat: the stable sort keeps the former order.
    expectPoints(volumeLane(apply(before, move(1, "volume", 0, 1.0, 0.5f))),
                 {{1.0, 0.5f, 0.4f, 2}, {1.0, 0.2f}, {2.0, 0.3f}});
    expectPoints(volumeLane(apply(before, move(1, "volume", 2, 1.0, 0.5f))),
                 {{0.0, 0.1f, 0.4f, 2}, {1.0, 0.2f}, {1.0, 0.5f}});
    expectPoints(volumeLane(apply(before, move(1, "volume", 1, -4.0, -3.0f))),
                 {{0.0, 0.1f, 0.4f, 2}, {0.0, 0.0f}, {2.0, 0.3f}});
}

TEST(AutomationPointHandlers, CurveAndShapeAreClampedAndNotSorted)
{
    const auto before = withVolumeLane({{0.0, 0.1f}, {1.0, 0.2f}});
    SetAutomationPointCurveAction curve;
    curve.trackIndex = 1;
    curve.parameterId = "volume";
    curve.pointIndex = 1;
    curve.curve = -3.0f;
    expectPoints(volumeLane(apply(before, curve)), {{0.0, 0.1f}, {1.0, 0.2f, -1.0f}});

    SetAutomationPointShapeAction shape;
    shape.trackIndex = 1;
    shape.parameterId = "volume";
    shape.pointIndex = 0;
    for (auto [given, stored] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {7, 2}, {-4, 0}})
    {
        shape.shape = given;
        EXPECT_EQ((*volumeLane(apply(before, shape))->points)[0].shape, stored) << given;
    }
}

TEST(AutomationPointHandlers, ReplaceRangeClearsBothEndsAndAddsFittedPoints)
{
    const auto before = withVolumeLane({{2.0, 0.1f}, {4.0, 0.2f}, {6.0, 0.3f}, {8.0, 0.4f}, {9.0, 0.5f}});
    expectUnchanged(before, apply(before, replaceRange(1, "volume", 8.0, 4.0, {{5.0, 1.0f}})));

    const auto after =
        apply(before, replaceRange(1, "volume", 4.0, 8.0,
                                   {{7.0, 1.5f, 2.0f, 5}, {-1.0, 0.6f, -0.2f, 1}, {5.0, 0.7f}}));
    expectPoints(volumeLane(after),
                 {{0.0, 0.6f, -0.2f, 1}, {2.0, 0.1f}, {5.0, 0.7f}, {7.0, 1.0f, 1.0f, 2}, {9.0, 0.5f}});

    expectPoints(volumeLane(apply(before, replaceRange(1, "volume", 4.0, 8.0, {}))),
                 {{2.0, 0.1f}, {9.0, 0.5f}});

    const auto created = apply(before, replaceRange(-1, "master:pan", 0.0, 1.0, {{0.5, 0.5f}}));
    expectPoints(laneNamed(created, -1, "master:pan"), {{0.5, 0.5f}});
}

TEST(AutomationPointHandlers, DeleteByIndexOrByTheNearestBeat)
{
    const auto before = withVolumeLane({{1.0, 0.1f}, {2.0, 0.2f}, {2.0008, 0.3f}, {3.0, 0.4f}});
    expectPoints(volumeLane(apply(before, deletePoint(1, "volume", 99.0, 3))),
                 {{1.0, 0.1f}, {2.0, 0.2f}, {2.0008, 0.3f}});
    expectPoints(volumeLane(apply(before, deletePoint(1, "volume", 1.0009))),
                 {{2.0, 0.2f}, {2.0008, 0.3f}, {3.0, 0.4f}});
    expectPoints(volumeLane(apply(before, deletePoint(1, "volume", 2.0005))),
                 {{1.0, 0.1f}, {2.0, 0.2f}, {3.0, 0.4f}});
    // Equally near: the first in lane order.
    expectPoints(volumeLane(apply(before, deletePoint(1, "volume", 2.0004))),
                 {{1.0, 0.1f}, {2.0008, 0.3f}, {3.0, 0.4f}});
    expectUnchanged(before, apply(before, deletePoint(1, "volume", 3.0011)));
    // Exactly a thousandth away is not near enough.
    const auto atZero = withVolumeLane({{0.0, 0.1f}});
    expectUnchanged(atZero, apply(atZero, deletePoint(1, "volume", 0.001)));
    expectPoints(volumeLane(apply(atZero, deletePoint(1, "volume", 0.0009))), {});
    expectUnchanged(before, apply(before, deletePoint(1, "volume", 5.0, 4)));
}

TEST(AutomationPointHandlers, CollapseRemovesOnlyPlainDuplicatesOfTheKeptPoint)
{
    const auto before = withVolumeLane({{0.9995, 0.5f},
                                        {1.0, 0.5004f, 0.3f},
                                        {1.0, 0.5f, 0.0f, 1},
                                        {1.0, 0.5f},
                                        {1.0005, 0.5008f},
                                        {1.0, 0.6f},
                                        {1.002, 0.5f}});
    CollapseColocatedAutomationPointsAction collapse;
    collapse.trackIndex = 1;
    collapse.parameterId = "volume";
    collapse.beatPosition = 1.0;
    collapse.keepPointIndex = 3;
    expectPoints(volumeLane(apply(before, collapse)),
                 {{1.0, 0.5004f, 0.3f}, {1.0, 0.5f, 0.0f, 1}, {1.0, 0.5f}, {1.0, 0.6f}, {1.002, 0.5f}});

    // Only shaped points or points elsewhere: nothing to do.
    collapse.keepPointIndex = 6;
    collapse.beatPosition = 1.002;
    expectUnchanged(before, apply(before, collapse));
    collapse.keepPointIndex = 7;
    expectUnchanged(before, apply(before, collapse));
}

TEST(AutomationLaneHandlers, SimplifyRemovesRedundantPointsOrChangesNothing)
{
    SimplifyAutomationLaneAction simplify;
    simplify.trackIndex = 1;
    simplify.parameterId = "volume";

    const auto ramp = withVolumeLane({{0.0, 0.0f}, {1.0, 0.25f}, {2.0, 0.5f}, {3.0, 0.75f}, {4.0, 1.0f}});
    const auto simplified = apply(ramp, simplify);
    expectPoints(volumeLane(simplified), {{0.0, 0.0f}, {4.0, 1.0f}});
    EXPECT_TRUE(simplified.isDirty);
    EXPECT_EQ(volumeLane(ramp)->points->size(), 5u);

    // No tolerance given: 0.01, escalated; a 0.03 bump goes at 0.04.
    simplify.epsilon = 0.0;
    expectPoints(volumeLane(apply(withVolumeLane({{0.0, 0.5f}, {1.0, 0.53f}, {2.0, 0.5f}}), simplify)),
                 {{0.0, 0.5f}, {2.0, 0.5f}});

    const auto twoPoints = withVolumeLane({{0.0, 0.0f}, {1.0, 1.0f}});
    expectUnchanged(twoPoints, apply(twoPoints, simplify));
    const auto peak = withVolumeLane({{0.0, 0.0f}, {1.0, 1.0f}, {2.0, 0.0f}});
    expectUnchanged(peak, apply(peak, simplify));
    simplify.epsilon = notANumber;
    expectUnchanged(ramp, apply(ramp, simplify));
}

TEST(AutomationLaneHandlers, QuantizeSnapsMergesAndLeavesAlignedLanesClean)
{
    QuantizeAutomationLaneAction quantize;
    quantize.trackIndex = 1;
    quantize.parameterId = "volume";
    quantize.snapBeats = 1.0;

    const auto before = withVolumeLane({{-0.4, 0.1f}, {2.5, 0.2f}, {3.8, 0.3f}, {4.3, 0.4f}});
    const auto after = apply(before, quantize);
    expectPoints(volumeLane(after), {{0.0, 0.1f}, {3.0, 0.2f}, {4.0, 0.4f}});
    EXPECT_TRUE(after.isDirty);

    // Only the earlier point is shaped: it survives the merge.
    const auto shaped = withVolumeLane({{3.8, 0.3f, 0.5f}, {4.3, 0.4f}});
    expectPoints(volumeLane(apply(shaped, quantize)), {{4.0, 0.3f, 0.5f}});

    const auto aligned = withVolumeLane({{1.0, 0.1f}, {2.00005, 0.2f}});
    expectUnchanged(aligned, apply(aligned, quantize));

    // Nothing moved, but two points share a beat: they merge.
    const auto doubled = withVolumeLane({{1.0, 0.1f}, {1.0, 0.2f}});
    expectPoints(volumeLane(apply(doubled, quantize)), {{1.0, 0.2f}});

    for (double snap : {0.0, -1.0, notANumber})
    {
        quantize.snapBeats = snap;
        expectUnchanged(before, apply(before, quantize));
    }
}

TEST(AutomationLaneHandlers, ClearEnableAndVisibility)
{
    const auto before = project();

    ClearAutomationLaneAction clear;
    clear.trackIndex = 1;
    clear.parameterId = "pan";
    const auto cleared = apply(before, clear);
    const auto* pan = laneNamed(cleared, 1, "pan");
    ASSERT_NE(pan, nullptr);
    EXPECT_TRUE(pan->points->empty());
    EXPECT_FALSE(pan->enabled);
    EXPECT_EQ(laneNamed(before, 1, "pan")->points->size(), 1u);
    clear.parameterId = "missing";
    expectUnchanged(before, apply(before, clear));

    SetAutomationLaneEnabledAction enable;
    enable.trackIndex = 1;
    enable.parameterId = "pan";
    enable.enabled = true;
    EXPECT_TRUE(laneNamed(apply(before, enable), 1, "pan")->enabled);
    enable.parameterId = "instrument:midi:modwheel";
    const auto created = apply(before, enable);
    EXPECT_EQ(laneIds(created, 1), (std::vector<std::string>{"volume", "pan", "instrument:midi:modwheel"}));
    EXPECT_TRUE(laneNamed(created, 1, "instrument:midi:modwheel")->points->empty());
    enable.enabled = false;
    expectUnchanged(before, apply(before, enable));
    enable.parameterId = "volume";
    EXPECT_FALSE(laneNamed(apply(before, enable), 1, "volume")->enabled);

    SetAutomationVisibleAction visible;
    visible.trackIndex = 0;
    visible.visible = true;
    EXPECT_TRUE(apply(before, visible).tracks[0].automationVisible);
    SetVisibleAutomationParamAction param;
    param.trackIndex = 0;
    param.parameterId = "no such lane";
    EXPECT_EQ(apply(before, param).tracks[0].visibleAutomationParam, "no such lane");
    for (juce::int32 index : {-1, 2})
    {
        visible.trackIndex = param.trackIndex = index;
        expectUnchanged(before, apply(before, visible));
        expectUnchanged(before, apply(before, param));
    }
}

TEST(AutomationHandlers, RefusedAddressesAndNonFiniteNumbersChangeNothing)
{
    const auto before = withVolumeLane({{1.0, 0.1f}, {2.0, 0.2f}});
    SetAutomationPointCurveAction curve;
    curve.trackIndex = 1;
    curve.parameterId = "volume";
    curve.curve = std::numeric_limits<float>::infinity();
    SetAutomationPointShapeAction shape;
    shape.trackIndex = 1;
    shape.parameterId = "volume";
    shape.pointIndex = 2;
    shape.shape = 1;

    const std::vector<std::pair<const char*, Action>> refused{
        {"add to track 2", Action(add(2, "volume", 1.0, 0.5f))},
        {"add to track -2", Action(add(-2, "volume", 1.0, 0.5f))},
        {"add NaN beat", Action(add(1, "volume", notANumber, 0.5f))},
        {"add NaN value", Action(add(1, "volume", 1.0, std::numeric_limits<float>::quiet_NaN()))},
        {"move missing lane", Action(move(1, "other", 0, 1.0, 0.5f))},
        {"move bad index", Action(move(1, "volume", 2, 1.0, 0.5f))},
        {"move negative index", Action(move(1, "volume", -1, 1.0, 0.5f))},
        {"move infinite beat", Action(move(1, "volume", 0, std::numeric_limits<double>::infinity(), 0.5f))},
        {"infinite curve", Action(curve)},
        {"shape bad index", Action(shape)},
        {"replace NaN end", Action(replaceRange(1, "volume", 0.0, notANumber, {}))},
        {"replace NaN point", Action(replaceRange(1, "volume", 0.0, 4.0, {{notANumber, 0.5f}}))},
        {"replace on track 5", Action(replaceRange(5, "volume", 0.0, 4.0, {{1.0, 0.5f}}))},
        {"delete missing lane", Action(deletePoint(1, "other", 1.0, 0))},
    };
    for (const auto& [name, action] : refused)
    {
        SCOPED_TRACE(name);
        expectUnchanged(before, reduce(before, action));
    }
}

// Every handler that changes points leaves the previous state's lanes as they
// were, so undo gets them back exactly.
TEST(AutomationHandlers, EarlierStatesKeepTheirPoints)
{
    auto before = withVolumeLane({{0.0, 0.0f}, {1.0, 0.25f}, {1.0, 0.25f}, {2.0, 0.5f}, {2.6, 0.9f}});
    before.global.masterAutomationLanes[0] = lane("master:volume", {{2.0, 0.4f}, {3.3, 0.5f}});
    const auto snapshot = withVolumeLane({{0.0, 0.0f}, {1.0, 0.25f}, {1.0, 0.25f}, {2.0, 0.5f}, {2.6, 0.9f}});

    SetAutomationPointCurveAction curve;
    curve.trackIndex = 1;
    curve.parameterId = "volume";
    curve.curve = 0.5f;
    SetAutomationPointShapeAction shape;
    shape.trackIndex = 1;
    shape.parameterId = "volume";
    shape.shape = 1;
    CollapseColocatedAutomationPointsAction collapse;
    collapse.trackIndex = 1;
    collapse.parameterId = "volume";
    collapse.beatPosition = 1.0;
    collapse.keepPointIndex = 1;
    SimplifyAutomationLaneAction simplify;
    simplify.trackIndex = 1;
    simplify.parameterId = "volume";
    QuantizeAutomationLaneAction quantize;
    quantize.trackIndex = -1;
    quantize.parameterId = "master:volume";
    quantize.snapBeats = 1.0;
    ClearAutomationLaneAction clear;
    clear.trackIndex = 1;
    clear.parameterId = "volume";

    const std::vector<std::pair<const char*, Action>> edits{
        {"add", Action(add(1, "volume", 1.5, 0.5f))},
        {"add master", Action(add(-1, "master:volume", 1.5, 0.5f))},
        {"move", Action(move(1, "volume", 0, 5.0, 0.5f))},
        {"curve", Action(curve)},
        {"shape", Action(shape)},
        {"replace", Action(replaceRange(1, "volume", 0.5, 2.0, {{1.5, 0.7f}}))},
        {"delete", Action(deletePoint(1, "volume", 0.0, 1))},
        {"collapse", Action(collapse)},
        {"simplify", Action(simplify)},
        {"quantize master", Action(quantize)},
        {"clear", Action(clear)},
        {"rename", Action(rename(1, "volume", "pan"))},
    };
    for (const auto& [name, action] : edits)
    {
        SCOPED_TRACE(name);
        const auto after = reduce(before, action);
        EXPECT_TRUE(statesDiffer(before, after));
        EXPECT_TRUE(automationLaneListsEqual(lanesOf(before, 1), lanesOf(snapshot, 1)));
        ASSERT_EQ(lanesOf(before, -1)[0].points->size(), 2u);
        EXPECT_DOUBLE_EQ((*lanesOf(before, -1)[0].points)[1].beatPosition, 3.3);
    }
}

TEST(AutomationHandlers, UndoRestoresTheLanesExactly)
{
    const auto initial = project();
    StateStore store(initial);
    store.coalesceWindowMs = -1;

    SimplifyAutomationLaneAction simplify;
    simplify.trackIndex = 1;
    simplify.parameterId = "volume";
    store.dispatch(add(1, "volume", 1.0, 0.4f));
    store.dispatch(add(1, "volume", 2.0, 0.6f));
    store.dispatch(move(1, "volume", 0, 3.0, 0.9f));
    store.dispatch(add(-1, "master:volume", 0.5, 0.1f));
    store.dispatch(replaceRange(1, "track:pan", 0.0, 4.0, {{1.0, 0.3f}}));
    store.dispatch(simplify);
    store.dispatch(rename(1, "pan", "volume"));
    ASSERT_GE(store.undoCount(), 7u);

    while (store.canUndo())
        store.dispatch(UndoAction{});
    const auto undone = store.getState();
    for (juce::int32 track : {-1, 0, 1})
        EXPECT_TRUE(automationLaneListsEqual(lanesOf(undone, track), lanesOf(initial, track))) << track;
    expectPoints(laneNamed(undone, 1, "volume"), {{0.0, 0.2f}, {4.0, 0.8f}});
    expectPoints(laneNamed(undone, -1, "master:volume"), {{2.0, 0.4f}});
}
