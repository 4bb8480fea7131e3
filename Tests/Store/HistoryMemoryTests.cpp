#include "Corvane/Store/Action.h"
#include "Corvane/Store/StateQueries.h"
#include "Corvane/Store/StateStore.h"

#include <gtest/gtest.h>

using namespace CorvaneStore;

namespace
{
juce::var bigNotes(int count)
{
    juce::Array<juce::var> notes;
    for (int i = 0; i < count; ++i)
    {
        auto* n = new juce::DynamicObject();
        n->setProperty("note", 60 + i % 12);
        n->setProperty("start", i * 0.25);
        n->setProperty("duration", 0.25);
        notes.add(juce::var(n));
    }
    return notes;
}

AppState projectWithClips(int clips, int notesPerClip)
{
    auto state = makeDefaultAppState(8);
    for (int i = 1; i <= clips; ++i)
    {
        ContentState c;
        c.id = i;
        c.trackIndex = i % 8;
        c.name = "Clip " + juce::String(i);
        c.notesData = bigNotes(notesPerClip);
        state.contents.set(i, c);
        state.tracks.edit((size_t)c.trackIndex).contentIds.push_back(i);
    }
    state.nextContentId = clips + 1;
    return state;
}

struct ClockedStore
{
    juce::int64 nowMs = 0;
    StateStore store;
    explicit ClockedStore(const AppState& initial) : store(initial)
    {
        store.setClock([this] { return nowMs += 1000; });
    }
};

SetTrackVolumeAction volume(int track, float value)
{
    SetTrackVolumeAction action;
    action.trackIndex = track;
    action.volume = value;
    return action;
}
} // namespace

TEST(HistoryMemory, EmptyHistoryRetainsNothing)
{
    StateStore store;
    const auto usage = store.historyMemoryUsage();
    EXPECT_EQ(usage.entryCount, 0u);
    EXPECT_EQ(usage.bytes, 0u);
}

TEST(HistoryMemory, SnapshotsThatDifferInOneVolumeShareTheirClips)
{
    ClockedStore s(projectWithClips(200, 100));
    for (int i = 0; i < 10; ++i)
        s.store.dispatch(volume(i % 8, 0.1f * (float)i));
    const auto usage = s.store.historyMemoryUsage();
    EXPECT_EQ(usage.entryCount, 10u);
    // Each step keeps a state record, one track and the small tables; the
    // 20,000 notes are shared with the live project.
    EXPECT_LT(usage.bytes, 10u * 16 * 1024);
    EXPECT_GT(usage.bytes, 10u * sizeof(TrackState));
}

TEST(HistoryMemory, TrimStopsAtTheMinimumEntryCount)
{
    ClockedStore s(makeDefaultAppState(2));
    for (int i = 0; i < 4; ++i)
        s.store.dispatch(volume(0, 0.1f * (float)(i + 1)));
    EXPECT_EQ(s.store.trimHistoryToMemoryBudget(0, 4), 0u);
    EXPECT_EQ(s.store.trimHistoryToMemoryBudget(0, 2), 2u);
    EXPECT_EQ(s.store.undoCount(), 2u);
    EXPECT_FALSE(s.store.initialStateReachable());
}

TEST(HistoryMemory, TrimDropsTheOldEntryThatAloneHoldsALargeValue)
{
    auto initial = projectWithClips(1, 5000);
    ClockedStore s(initial);
    // After the first step the big clip is replaced outside the history, so
    // its notes stay alive only in the oldest snapshot.
    auto small = initial.contents.at(1);
    small.notesData = bigNotes(1);
    s.store.dispatch(volume(0, 0.5f));
    auto replaced = s.store.getState();
    replaced.contents.set(1, small);
    s.store.replaceState(replaced, false);
    for (int i = 0; i < 3; ++i)
        s.store.dispatch(volume(1, 0.2f * (float)(i + 1)));

    const auto before = s.store.historyMemoryUsage().bytes;
    ASSERT_GT(before, 5000u * 64);
    const auto removed = s.store.trimHistoryToMemoryBudget(before / 2, 1);
    EXPECT_EQ(removed, 1u);
    EXPECT_LT(s.store.historyMemoryUsage().bytes, before / 10);
}
