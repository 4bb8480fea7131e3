#include "Corvane/Common/CrashBreadcrumbs.h"
#include "Corvane/Common/RtSanity.h"
#include "Corvane/Store/Action.h"
#include "Corvane/Store/ActionInfo.h"
#include "Corvane/Store/StateQueries.h"
#include "Corvane/Store/StateStore.h"

#include <gtest/gtest.h>

using namespace CorvaneStore;

namespace
{
struct Recorder
{
    std::vector<juce::String> heard;
    int subscriberCalls = 0;
};

SetBpmAction bpm(double value)
{
    SetBpmAction action;
    action.bpm = value;
    return action;
}

SetTrackVolumeAction volume(int track, float value, bool coalesce = true)
{
    SetTrackVolumeAction action;
    action.trackIndex = track;
    action.volume = value;
    action.metadata.coalesce = coalesce;
    return action;
}
} // namespace

TEST(StateStore, NewStoreHoldsEightDefaultTracksAndNormalisedSelection)
{
    StateStore store;
    const auto state = store.getState();
    ASSERT_EQ(state.tracks.size(), 8u);
    EXPECT_EQ(state.tracks[7].name, "Track 8");
    EXPECT_EQ(state.view.selectedTrackIndices, std::vector<juce::int32>{0});
    EXPECT_FALSE(store.canUndo());
}

TEST(StateStore, ActionThatChangesNothingIsDroppedSilently)
{
    StateStore store;
    store.dispatch(bpm(100));
    store.dispatch(UndoAction{});
    ASSERT_EQ(store.redoCount(), 1u);

    Recorder recorder;
    store.addListener([&](const Action& a, const AppState&, const AppState&)
                      { recorder.heard.push_back(actionTypeName(a)); });
    store.subscribe([&](const AppState&) { ++recorder.subscriberCalls; });
    const auto revision = store.getHistoryRevision();

    store.dispatch(bpm(120));       // already 120
    store.dispatch(bpm(120.00005)); // within the tolerance

    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(recorder.subscriberCalls, 0);
    EXPECT_EQ(store.undoCount(), 0u);
    EXPECT_EQ(store.redoCount(), 1u);
    EXPECT_EQ(store.getHistoryRevision(), revision);
}

TEST(StateStore, ChangeIsAnnouncedToListenersThenHookThenSubscribers)
{
    StateStore store;
    std::vector<std::string> order;
    double beforeBpm = 0, afterBpm = 0;
    store.addListener(
        [&](const Action& a, const AppState& before, const AppState& after)
        {
            order.push_back("listener:" + actionTypeName(a).toStdString());
            beforeBpm = before.global.bpm;
            afterBpm = after.global.bpm;
        });
    store.onUndoEntryAdded = [&](const AppState&, const AppState&) { order.push_back("added"); };
    store.subscribe([&](const AppState& s)
                    { order.push_back("subscriber:" + std::to_string((int)s.global.bpm)); });

    store.dispatch(bpm(90));

    EXPECT_EQ(order, (std::vector<std::string>{"listener:SetBpmAction", "added", "subscriber:90"}));
    EXPECT_EQ(beforeBpm, 120);
    EXPECT_EQ(afterBpm, 90);
    EXPECT_TRUE(store.getState().isDirty);
}

TEST(StateStore, MiddlewareVetoStopsEverythingIncludingTheBreadcrumb)
{
    StateStore store;
    store.setMiddleware([](const Action& a) { return !a.holds<SetBpmAction>(); });
    Corvane::recordCrashBreadcrumb("before the veto");

    auto vetoed = bpm(77);
    vetoed.metadata.description = "vetoed tempo change";
    store.dispatch(vetoed);
    EXPECT_EQ(store.getState().global.bpm, 120);
    EXPECT_EQ(Corvane::recentCrashBreadcrumbs().back().text, "before the veto");

    store.dispatch(volume(1, 0.5f));
    EXPECT_FLOAT_EQ(store.getState().tracks[1].volume, 0.5f);
    EXPECT_EQ(Corvane::recentCrashBreadcrumbs().back().text, "Set track volume");

    store.setMiddleware({});
    store.dispatch(bpm(77));
    EXPECT_EQ(store.getState().global.bpm, 77);
}

TEST(StateStore, NonUndoableChangeIsAnnouncedButLeavesHistoryAlone)
{
    StateStore store;
    store.dispatch(bpm(99));
    int heard = 0;
    store.addListener([&](const Action&, const AppState&, const AppState&) { ++heard; });
    auto select = SelectTrackAction{};
    select.trackIndex = 3;
    store.dispatch(select);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(store.getState().view.selectedTrackIndices, std::vector<juce::int32>{3});
    EXPECT_EQ(store.undoCount(), 1u);
}

TEST(StateStore, NestedDispatchFromListenerCompletesBeforeRemainingListeners)
{
    StateStore store;
    std::vector<std::string> order;
    store.addListener(
        [&](const Action& a, const AppState&, const AppState& after)
        {
            order.push_back("first:" + actionTypeName(a).toStdString());
            if (a.holds<SetBpmAction>() && after.global.bpm == 90)
                store.dispatch(volume(0, 0.25f));
        });
    store.addListener([&](const Action& a, const AppState&, const AppState&)
                      { order.push_back("second:" + actionTypeName(a).toStdString()); });

    store.dispatch(bpm(90));

    EXPECT_EQ(order, (std::vector<std::string>{"first:SetBpmAction", "first:SetTrackVolumeAction",
                                               "second:SetTrackVolumeAction", "second:SetBpmAction"}));
}

TEST(StateStore, ListenerAndSubscriberRemoval)
{
    StateStore store;
    int listenerCalls = 0, subscriberCalls = 0;
    const auto listener =
        store.addListener([&](const Action&, const AppState&, const AppState&) { ++listenerCalls; });
    const auto subscriber = store.subscribe([&](const AppState&) { ++subscriberCalls; });
    store.removeListener(9999);
    store.unsubscribe(9999);
    store.dispatch(bpm(100));
    store.removeListener(listener);
    store.unsubscribe(subscriber);
    store.dispatch(bpm(101));
    EXPECT_EQ(listenerCalls, 1);
    EXPECT_EQ(subscriberCalls, 1);
}

TEST(StateStore, ReplaceStateClearsHistoryStopsTransportAndTellsSubscribersOnce)
{
    StateStore store;
    store.dispatch(bpm(100));
    store.dispatch(bpm(110));
    store.dispatch(UndoAction{});
    int subscriberCalls = 0, listenerCalls = 0;
    store.subscribe([&](const AppState&) { ++subscriberCalls; });
    store.addListener([&](const Action&, const AppState&, const AppState&) { ++listenerCalls; });

    auto replacement = makeDefaultAppState(2);
    replacement.transport.isPlaying = true;
    replacement.transport.isRecording = true;
    store.replaceState(replacement, true);

    EXPECT_FALSE(store.canUndo());
    EXPECT_FALSE(store.canRedo());
    EXPECT_TRUE(store.initialStateReachable());
    EXPECT_EQ(subscriberCalls, 1);
    EXPECT_EQ(listenerCalls, 0);
    const auto state = store.getState();
    EXPECT_FALSE(state.transport.isPlaying);
    EXPECT_FALSE(state.transport.isRecording);
    EXPECT_EQ(state.tracks.size(), 2u);
    EXPECT_EQ(state.view.selectedTrackIndices, std::vector<juce::int32>{0});
}

TEST(StateStore, GeneratedIdsStartAtTheBaseAndStayInTheSafeJsonRange)
{
    StateStore first;
    StateStore second;
    for (auto* store : {&first, &second})
    {
        const auto base = static_cast<juce::int64>(store->getIdBase());
        EXPECT_EQ(store->generateId(), base);
        EXPECT_EQ(store->generateId(), base + 1);
        for (int i = 0; i < 100; ++i)
        {
            const auto id = store->generateId();
            EXPECT_GE(id, juce::int64(1) << 52);
            EXPECT_LT(id, juce::int64(1) << 53);
            EXPECT_EQ(static_cast<juce::int64>(static_cast<double>(id)), id);
        }
    }
}

TEST(StateStore, ApplySelectionFiltersAndSkipsNoChange)
{
    auto initial = makeDefaultAppState(3);
    ContentState clip;
    clip.id = 7;
    clip.trackIndex = 0;
    initial.contents.set(7, clip);
    initial.tracks.edit(0).contentIds = {7};
    StateStore store(initial);
    int calls = 0;
    store.subscribe([&](const AppState&) { ++calls; });

    store.applySelection({7, 99}, {2, 5, -1});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store.getState().view.selectedContentIds, std::vector<juce::int64>{7});
    EXPECT_EQ(store.getState().view.selectedTrackIndices, std::vector<juce::int32>{2});
    EXPECT_FALSE(store.getState().isDirty);

    store.applySelection({7}, {2});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store.undoCount(), 0u);
}

TEST(StateStore, SetTrackArmStatesArmsNamedTracksAndDisarmsTheRest)
{
    StateStore store(makeDefaultAppState(3));
    int calls = 0;
    store.subscribe([&](const AppState&) { ++calls; });
    const auto ids = store.getState();
    store.setTrackArmStates({{ids.tracks[2].trackId, true}, {ids.tracks[2].trackId, false}});
    const auto state = store.getState();
    EXPECT_FALSE(state.tracks[0].armed);
    EXPECT_FALSE(state.tracks[1].armed);
    EXPECT_TRUE(state.tracks[2].armed);
    EXPECT_EQ(calls, 1);
    store.setTrackArmStates({{ids.tracks[2].trackId, true}});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store.undoCount(), 0u);
}

TEST(StateStore, DispatchOnTheRenderPathOnlyWarns)
{
    StateStore store;
    const auto before = Corvane::RtSanity::violationCount();
    {
        Corvane::RtSanity::RenderPathScope scope;
        store.dispatch(bpm(130));
    }
    EXPECT_EQ(Corvane::RtSanity::violationCount(), before + 1);
    EXPECT_EQ(store.getState().global.bpm, 130);
}
