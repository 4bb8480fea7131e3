#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Engine/Sync/FreezeLauncherSlots.h"

using namespace CorvaneStore;

namespace
{
TEST(FreezeLauncherSlots, TheTracksListedLauncherClipsBecomeSlotsWithTheirIsolation)
{
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    auto state = makeDefaultAppState(2);
    for (const auto& [id, scene, loop] :
         {std::tuple{1, 0, 1.0}, std::tuple{2, -1, 0.0}, std::tuple{3, 2, 0.0}})
    {
        ContentState clip;
        clip.id = id;
        clip.trackIndex = 0;
        clip.lengthBeats = 4.0;
        clip.loopLengthBeats = loop;
        clip.launcherScene = scene;
        clip.launcherLoop = id == 1;
        clip.notesData = SyncTest::makeNotes(2, 60);
        state.contents.set(id, clip);
    }
    state.nextContentId = 4;
    // The track's own list decides the order; an id without a clip is passed over.
    state.tracks.edit(0).contentIds = {3, 99, 2, 1};
    sync.apply(state);

    const auto folder = SyncTest::tempFolder();
    int named = 0;
    const auto makeFile = [&] { return folder.getChildFile("slot" + juce::String(++named) + ".wav"); };
    const auto slots = collectFreezeLauncherSlots(engine, state, 0, makeFile);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].contentId, 3);
    EXPECT_EQ(slots[0].lengthBeats, 4.0);
    EXPECT_FALSE(slots[0].loop);
    EXPECT_EQ(slots[1].contentId, 1);
    EXPECT_EQ(slots[1].lengthBeats, 1.0);
    EXPECT_TRUE(slots[1].loop);
    for (const auto& slot : slots)
    {
        ASSERT_NE(slot.isolation, nullptr);
        ASSERT_NE(slot.isolation->snapshot, nullptr);
        EXPECT_EQ(slot.isolation->snapshot->arrangementClips.size(), 1u);
    }
    EXPECT_TRUE(collectFreezeLauncherSlots(engine, state, 2, makeFile).empty());
    EXPECT_TRUE(collectFreezeLauncherSlots(engine, state, -1, makeFile).empty());
    folder.deleteRecursively();
}
} // namespace
