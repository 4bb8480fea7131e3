#include "Corvane/Store/Action.h"
#include "Corvane/Store/StateQueries.h"
#include "Corvane/Store/StateStore.h"
#include "Corvane/Store/ActionInfo.h"
#include "Corvane/Store/UndoEntry.h"

#include <gtest/gtest.h>

using namespace CorvaneStore;

namespace
{
// A store whose history clock the test moves by hand.
struct ClockedStore
{
    juce::int64 nowMs = 1'000'000;
    StateStore store;

    ClockedStore()
    {
        store.setClock([this] { return nowMs; });
    }

    float volumeOf(int track) const { return store.getState().tracks[(size_t)track].volume; }
};

SetTrackVolumeAction volume(int track, float value, bool coalesce = true)
{
    SetTrackVolumeAction action;
    action.trackIndex = track;
    action.volume = value;
    action.metadata.coalesce = coalesce;
    return action;
}

SetBpmAction bpm(double value)
{
    SetBpmAction action;
    action.bpm = value;
    return action;
}
} // namespace

TEST(UndoHistory, RepeatedEditsMergeOnlyWithinTheWindowAndOnTheSameTarget)
{
    struct Case
    {
        const char* name;
        std::vector<std::tuple<juce::int64, int, bool>> steps; // delay, track, coalesce
        size_t expectedEntries;
    };
    const Case cases[] = {
        {"200 ms apart merge", {{0, 3, true}, {200, 3, true}}, 1},
        {"600 ms apart do not", {{0, 3, true}, {600, 3, true}}, 2},
        {"other tracks never", {{0, 3, true}, {50, 4, true}, {50, 3, true}, {50, 4, true}}, 4},
        {"coalesce flag clear never", {{0, 3, true}, {10, 3, false}}, 2},
        {"a long gesture stays one step", {{0, 3, true}, {400, 3, true}, {400, 3, true}, {400, 3, true}}, 1},
    };
    for (const auto& c : cases)
    {
        ClockedStore s;
        float value = 0.1f;
        for (const auto& [delay, track, coalesce] : c.steps)
        {
            s.nowMs += delay;
            s.store.dispatch(volume(track, value, coalesce));
            value += 0.1f;
        }
        EXPECT_EQ(s.store.undoCount(), c.expectedEntries) << c.name;
    }
}

TEST(UndoHistory, OneUndoOfAMergedRunRestoresTheValueBeforeIt)
{
    ClockedStore s;
    s.store.dispatch(volume(3, 0.2f));
    s.nowMs += 200;
    s.store.dispatch(volume(3, 0.4f));
    s.store.dispatch(UndoAction{});
    EXPECT_FLOAT_EQ(s.volumeOf(3), 1.0f);
    s.store.dispatch(RedoAction{});
    EXPECT_FLOAT_EQ(s.volumeOf(3), 0.4f);
}

TEST(UndoHistory, MergeThatChangesNothingKeepsTheEntryTime)
{
    ClockedStore s;
    s.store.dispatch(volume(3, 0.2f));
    const auto firstTime = s.store.undoHistory().front().timeMs;
    s.nowMs += 400;
    s.store.dispatch(volume(3, 0.2f));
    s.nowMs += 400;
    s.store.dispatch(volume(3, 0.3f));
    // The no-op did not renew the entry's time, so 800 ms is outside the window.
    EXPECT_EQ(s.store.undoCount(), 2u);
    EXPECT_EQ(s.store.undoHistory().front().timeMs, firstTime);
}

TEST(UndoHistory, FiftyOneChangesKeepFiftyAndLoseTheStart)
{
    ClockedStore s;
    for (int i = 0; i < 51; ++i)
    {
        s.nowMs += 1000;
        s.store.dispatch(bpm(60 + i));
    }
    EXPECT_EQ(s.store.undoCount(), 50u);
    EXPECT_FALSE(s.store.initialStateReachable());
    for (int i = 0; i < 60; ++i)
        s.store.dispatch(UndoAction{});
    EXPECT_EQ(s.store.getState().global.bpm, 60);
}

TEST(UndoHistory, UndoGroupIsOneEntryWithTheOuterLabel)
{
    ClockedStore s;
    s.store.beginUndoGroup("X");
    s.store.beginUndoGroup("inner label is ignored");
    s.store.dispatch(volume(0, 0.5f, false));
    s.store.dispatch(volume(1, 0.5f, false));
    s.store.endUndoGroup();
    EXPECT_TRUE(s.store.isInUndoGroup());
    EXPECT_EQ(s.store.undoCount(), 0u);
    s.store.dispatch(bpm(90));
    s.store.endUndoGroup();

    ASSERT_EQ(s.store.undoCount(), 1u);
    EXPECT_EQ(s.store.undoLabels(), std::vector<juce::String>{"X"});
    s.store.dispatch(UndoAction{});
    const auto state = s.store.getState();
    EXPECT_EQ(state.global.bpm, 120);
    EXPECT_FLOAT_EQ(state.tracks[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(state.tracks[1].volume, 1.0f);
}

TEST(UndoHistory, GroupWithoutADocumentChangeLeavesNoEntryAndKeepsRedo)
{
    ClockedStore s;
    s.store.dispatch(bpm(90));
    s.store.dispatch(UndoAction{});
    ASSERT_EQ(s.store.redoCount(), 1u);

    s.store.beginUndoGroup("Selection only");
    SelectTrackAction select;
    select.trackIndex = 2;
    s.store.dispatch(select);
    s.store.endUndoGroup();

    EXPECT_EQ(s.store.undoCount(), 0u);
    EXPECT_EQ(s.store.redoCount(), 1u);
}

TEST(UndoHistory, EmptyGroupLabelShowsUndo)
{
    ClockedStore s;
    s.store.beginUndoGroup({});
    s.store.dispatch(bpm(90));
    s.store.endUndoGroup();
    EXPECT_EQ(s.store.undoLabels(), std::vector<juce::String>{"Undo"});
}

TEST(UndoHistory, UndoAndRedoDoNothingInsideAGroupOrWithEmptyStacks)
{
    ClockedStore s;
    int heard = 0;
    s.store.addListener([&](const Action&, const AppState&, const AppState&) { ++heard; });
    s.store.dispatch(UndoAction{});
    s.store.dispatch(RedoAction{});
    EXPECT_EQ(heard, 0);

    s.store.dispatch(bpm(90));
    s.store.beginUndoGroup("open");
    s.store.dispatch(UndoAction{});
    EXPECT_EQ(s.store.getState().global.bpm, 90);
    s.store.endUndoGroup();
    EXPECT_EQ(heard, 1);
}

TEST(UndoHistory, UnmatchedEndKeepsTheDepthAtZero)
{
    ClockedStore s;
    s.store.endUndoGroup();
    EXPECT_FALSE(s.store.isInUndoGroup());
    // Merging still works, which it would not with a negative depth.
    s.store.dispatch(volume(3, 0.2f));
    s.nowMs += 100;
    s.store.dispatch(volume(3, 0.3f));
    EXPECT_EQ(s.store.undoCount(), 1u);
    s.store.beginUndoGroup("G");
    s.store.dispatch(bpm(80));
    s.store.endUndoGroup();
    EXPECT_EQ(s.store.undoLabels().front(), "G");
}

TEST(UndoHistory, UndoNeverChangesTheTransport)
{
    ClockedStore s;
    s.store.dispatch(PlayAction{});
    s.store.dispatch(bpm(90));
    s.store.dispatch(PauseAction{});
    s.store.dispatch(UndoAction{});
    const auto state = s.store.getState();
    EXPECT_EQ(state.global.bpm, 120);
    EXPECT_FALSE(state.transport.isPlaying);
}

TEST(UndoHistory, UndoIsAnnouncedAsTheUndoActionWithBothStates)
{
    ClockedStore s;
    s.store.dispatch(bpm(90));
    std::vector<std::pair<double, double>> seen;
    double subscriberBpm = 0;
    s.store.addListener(
        [&](const Action& a, const AppState& before, const AppState& after)
        {
            if (a.holds<UndoAction>())
                seen.emplace_back(before.global.bpm, after.global.bpm);
        });
    s.store.subscribe([&](const AppState& st) { subscriberBpm = st.global.bpm; });
    s.store.dispatch(UndoAction{});
    EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{{90.0, 120.0}}));
    EXPECT_EQ(subscriberBpm, 120);
}

TEST(UndoHistory, ListingsAndTimes)
{
    ClockedStore s;
    s.store.dispatch(bpm(90));
    s.nowMs += 1000;
    auto labelled = volume(0, 0.5f, false);
    labelled.metadata.description = "Fader";
    s.store.dispatch(labelled);
    EXPECT_EQ(s.store.undoLabels(), (std::vector<juce::String>{"Fader", "Set BPM"}));
    const auto items = s.store.undoHistory();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].label, "Set BPM");
    EXPECT_EQ(items[0].sequence, 0);
    EXPECT_EQ(items[1].sequence, 1);
    EXPECT_EQ(s.store.oldestUndoTime(), 1'000'000);

    s.store.dispatch(UndoAction{});
    s.store.dispatch(UndoAction{});
    EXPECT_EQ(s.store.redoLabels(), (std::vector<juce::String>{"Set BPM", "Fader"}));
    EXPECT_TRUE(s.store.initialStateReachable());
}

TEST(UndoHistory, RewindMakesEveryStepRedoableInOrder)
{
    ClockedStore s;
    const auto opening = s.store.getState();
    for (double value : {90.0, 100.0, 110.0})
    {
        s.nowMs += 1000;
        s.store.dispatch(bpm(value));
    }
    s.store.dispatch(UndoAction{});
    s.store.rewindToState(opening);

    EXPECT_EQ(s.store.undoCount(), 0u);
    EXPECT_EQ(s.store.redoCount(), 3u);
    EXPECT_EQ(s.store.getState().global.bpm, 120);
    std::vector<double> redone;
    for (int i = 0; i < 3; ++i)
    {
        s.store.dispatch(RedoAction{});
        redone.push_back(s.store.getState().global.bpm);
    }
    EXPECT_EQ(redone, (std::vector<double>{90, 100, 110}));
    EXPECT_TRUE(s.store.initialStateReachable());
}

TEST(UndoHistory, TruncateAndDropTrimTheRightEnds)
{
    ClockedStore s;
    for (int i = 0; i < 5; ++i)
    {
        s.nowMs += 1000;
        s.store.dispatch(bpm(90 + i));
    }
    s.store.truncateUndoHistory(7);
    EXPECT_EQ(s.store.undoCount(), 5u);
    s.store.truncateUndoHistory(2);
    ASSERT_EQ(s.store.undoCount(), 2u);
    EXPECT_EQ(s.store.undoHistory().back().sequence, 1);
    EXPECT_TRUE(s.store.initialStateReachable());

    EXPECT_EQ(s.store.dropOldestUndoEntries(0), 0u);
    EXPECT_EQ(s.store.dropOldestUndoEntries(1), 1u);
    EXPECT_EQ(s.store.undoHistory().front().sequence, 1);
    EXPECT_FALSE(s.store.initialStateReachable());
    EXPECT_EQ(s.store.dropOldestUndoEntries(5), 1u);
    EXPECT_FALSE(s.store.initialStateReachable());
    s.store.clearHistory();
    EXPECT_TRUE(s.store.initialStateReachable());
}

TEST(UndoHistory, HooksFireForPushGroupAndMerge)
{
    ClockedStore s;
    int added = 0, merged = 0;
    s.store.onUndoEntryAdded = [&](const AppState&, const AppState&) { ++added; };
    s.store.onUndoEntryMerged = [&](const AppState&, const AppState&) { ++merged; };
    s.store.dispatch(volume(0, 0.2f));
    s.store.dispatch(volume(0, 0.3f));
    s.store.beginUndoGroup("G");
    s.store.dispatch(bpm(80));
    s.store.endUndoGroup();
    EXPECT_EQ(added, 2);
    EXPECT_EQ(merged, 1);
}

TEST(UndoHistory, MergeTargetsFollowEachKindsIdentifyingFields)
{
    auto effect = [](int track, int slot, float mix)
    {
        SetEffectPropertiesAction a;
        a.trackIndex = track;
        a.slotIndex = slot;
        a.mixLevel = mix;
        return Action(a);
    };
    auto point = [](const char* parameter, int index, double beat)
    {
        MoveAutomationPointAction a;
        a.parameterId = parameter;
        a.pointIndex = index;
        a.newBeatPosition = beat;
        return Action(a);
    };
    auto drum = [](int row, const char* param)
    {
        SetBeatsDrumParamAction a;
        a.drumTrack = row;
        a.param = param;
        return Action(a);
    };
    struct Case
    {
        Action previous;
        Action next;
        bool merges;
    };
    const Case cases[] = {
        {effect(1, 2, 0.1f), effect(1, 2, 0.9f), true},
        {effect(1, 2, 0.1f), effect(1, 3, 0.1f), false},
        {effect(1, 2, 0.1f), effect(0, 2, 0.1f), false},
        {point("volume", 4, 1.0), point("volume", 4, 2.0), true},
        {point("volume", 4, 1.0), point("pan", 4, 1.0), false},
        {point("volume", 4, 1.0), point("volume", 5, 1.0), false},
        {drum(3, "volume"), drum(3, "volume"), true},
        {drum(3, "volume"), drum(3, "pitch"), false},
        {Action(bpm(90)), Action(bpm(100)), true},
        {Action(bpm(90)), Action(volume(0, 0.5f)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(actionsShareMergeTarget(c.previous, c.next), c.merges)
            << actionTypeName(c.previous) << " -> " << actionTypeName(c.next);
}

TEST(UndoHistory, NewProjectStartsWithEmptyHistory)
{
    ClockedStore s;
    s.store.dispatch(bpm(90));
    s.store.dispatch(bpm(100));
    s.store.dispatch(UndoAction{});
    int added = 0;
    s.store.onUndoEntryAdded = [&](const AppState&, const AppState&) { ++added; };

    NewProjectAction fresh;
    fresh.numTracks = 2;
    s.store.dispatch(fresh);

    EXPECT_EQ(s.store.getState().tracks.size(), 2u);
    EXPECT_FALSE(s.store.canUndo());
    EXPECT_FALSE(s.store.canRedo());
    EXPECT_TRUE(s.store.initialStateReachable());
    EXPECT_EQ(added, 0);
    s.store.dispatch(UndoAction{});
    EXPECT_EQ(s.store.getState().tracks.size(), 2u);
}
