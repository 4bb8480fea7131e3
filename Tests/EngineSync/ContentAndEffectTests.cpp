#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Devices/Effects/InternalEffectRegistry.h"
#include "Corvane/Engine/Sync/EffectChainRepository.h"
#include "Corvane/Engine/TrackContent.h"
#include "Corvane/Store/RecordJson.h"

using namespace CorvaneStore;

namespace
{
AppState largeProject(int tracks, int clips)
{
    auto state = makeDefaultAppState(tracks);
    for (int i = 1; i <= clips; ++i)
    {
        ContentState clip;
        clip.id = i;
        clip.trackIndex = i % tracks;
        clip.startBeat = (i / tracks) * 4.0;
        clip.notesData = SyncTest::makeNotes(16, 48);
        state.contents.set(i, clip);
    }
    state.nextContentId = clips + 1;
    return state;
}

TEST(ContentRepository, OneClipsNotesEditRebuildsOnlyThatClipAndItsTrack)
{
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    auto state = largeProject(128, 2000);
    sync.apply(state);
    EXPECT_EQ(sync.lastPassStats().clipsCreated, 2000);
    ASSERT_NE(sync.findEngineContent(777), nullptr);
    EXPECT_EQ(sync.findEngineContentAndTrack(777).first, 777 % 128);
    EXPECT_EQ(sync.findEngineContent(777)->notes.getNumEvents(), 32);

    StateStore store(state);
    SetContentNotesAction edit;
    edit.contentId = 777;
    edit.notesData = SyncTest::makeNotes(4, 60);
    store.dispatch(edit);
    const auto before = SyncTest::PublishedPointers::of(engine);
    const auto* oldSnapshot = engine.trackSlots[777 % 128]->clipSnapshot.current();
    sync.apply(*store.snapshot());
    const auto& stats = sync.lastPassStats();
    EXPECT_EQ(stats.clipsRefreshed, 1);
    EXPECT_EQ(stats.clipsCreated, 0);
    EXPECT_EQ(stats.clipsRemoved, 0);
    EXPECT_EQ(stats.clipSnapshotsPublished, 1);
    EXPECT_EQ(stats.graphPublishes, 0);
    EXPECT_NE(engine.trackSlots[777 % 128]->clipSnapshot.current(), oldSnapshot);
    EXPECT_EQ(sync.findEngineContent(777)->notes.getNumEvents(), 8);
    EXPECT_TRUE(sync.findEngineContent(777)->clipAutomationLanes.empty());

    // Clip automation of a notes clip becomes the engine clip's lanes.
    AutomationLaneState lane;
    lane.parameterId = "instrument:cutoff";
    makeUniqueAutomationPoints(lane.points) = {{0.0, 0.25f, 0.0f, 0}, {2.0, 0.75f, 0.0f, 1}};
    SetContentClipAutomationAction automation;
    automation.contentId = 777;
    automation.clipAutomationData = automationLanesToVar({lane});
    store.dispatch(automation);
    sync.apply(*store.snapshot());
    const auto& lanes = sync.findEngineContent(777)->clipAutomationLanes;
    ASSERT_EQ(lanes.size(), 1u);
    EXPECT_EQ(lanes[0].parameterId, "instrument:cutoff");
    ASSERT_EQ(lanes[0].points.size(), 2u);
    EXPECT_EQ(lanes[0].points[1].value, 0.75f);
    EXPECT_EQ(lanes[0].points[1].shape, 1);
    EXPECT_EQ(sync.lastPassStats().clipsRefreshed, 1);

    // Every other payload is the one published before.
    const auto after = SyncTest::PublishedPointers::of(engine);
    int differing = 0;
    for (size_t i = 0; i < before.pointers.size(); ++i)
        differing += before.pointers[i] != after.pointers[i] ? 1 : 0;
    EXPECT_EQ(differing, 1);
}

// The instrument plays the track's note list, not the clips: every pass that
// changes a notes clip, the tempo or the clip list must rebuild that list.
TEST(ContentRepository, NotesClipsBecomeTheTracksPlaybackNotesAndFollowTempoAndRemoval)
{
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    auto state = makeDefaultAppState(2);
    state.global.bpm = 120.0;
    ContentState clip;
    clip.id = 1;
    clip.trackIndex = 1;
    clip.startBeat = 4.0;
    clip.lengthBeats = 4.0;
    clip.notesData = SyncTest::makeNotes(1, 60);
    state.contents.set(1, clip);
    state.nextContentId = 2;
    sync.apply(state);

    const auto firstNoteOn = [&engine]() -> double
    {
        const auto* payload = engine.trackSlots[1]->effectivePlaybackNotes();
        if (payload == nullptr)
            return -1.0;
        for (const auto* event : payload->notes)
            if (event->message.isNoteOn())
                return event->message.getTimeStamp();
        return -1.0;
    };
    EXPECT_NEAR(firstNoteOn(), 2.0, 1e-9); // beat 4 at 120 bpm

    StateStore store(state);
    SetContentNotesAction edit;
    edit.contentId = 1;
    auto moved = SyncTest::makeNotes(1, 62);
    moved[0].getDynamicObject()->setProperty("start", 1.0);
    edit.notesData = moved;
    store.dispatch(edit);
    sync.apply(*store.snapshot());
    EXPECT_NEAR(firstNoteOn(), 2.5, 1e-9);

    auto slower = *store.snapshot();
    slower.global.bpm = 60.0;
    sync.apply(slower);
    EXPECT_NEAR(firstNoteOn(), 5.0, 1e-9);

    slower.contents = makeDefaultAppState(2).contents;
    sync.apply(slower);
    EXPECT_EQ(firstNoteOn(), -1.0);
}

TEST(ContentRepository, ClipsMoveBetweenTracksAndAreRemovedWithTheirRecord)
{
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    auto state = largeProject(4, 8);
    sync.apply(state);
    ASSERT_EQ(engine.trackSlots[1]->contents.size(), 2);

    StateStore store(state);
    MoveContentToTrackAction move;
    move.contentId = 5;
    move.newTrackIndex = 3;
    move.newStartBeat = 4.0;
    store.dispatch(move);
    DeleteContentAction remove;
    remove.contentId = 2;
    store.dispatch(remove);
    const auto next = store.getState();
    ASSERT_EQ(next.contents.find(5)->trackIndex, 3);
    sync.apply(next);
    EXPECT_EQ(sync.findEngineContentAndTrack(5).first, 3);
    EXPECT_EQ(sync.findEngineContent(2), nullptr);
    EXPECT_EQ(engine.trackSlots[1]->contents.size(), 1);
    EXPECT_EQ(engine.trackSlots[2]->contents.size(), 1);
    EXPECT_EQ(engine.trackSlots[3]->contents.size(), 3);
    EXPECT_EQ(sync.engineContentIndex().size(), 7u);
}

TEST(ContentRepository, FillsSampleClipsFromTheirFileAndReportsAMissingOne)
{
    auto folder = SyncTest::tempFolder();
    const auto sample = SyncTest::writeConstantWav(folder.getChildFile("a.wav"), 0.5f, 22050, 44100.0);
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    auto state = makeDefaultAppState(1);
    ContentState clip;
    clip.id = 1;
    clip.type = ContentType::sample;
    clip.sampleFilePath = sample.getFullPathName();
    clip.sampleGain = 0.5f;
    clip.fadeInBeats = 0.25;
    state.contents.set(1, clip);
    clip.id = 2;
    clip.sampleFilePath = folder.getChildFile("missing.wav").getFullPathName();
    state.contents.set(2, clip);
    SyncTest::LogCapture log;
    sync.apply(state);
    const auto* loaded = sync.findEngineContent(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->sampleLoaded);
    EXPECT_EQ(loaded->sampleRate, 44100.0);
    EXPECT_DOUBLE_EQ(loaded->sampleLengthSeconds, 0.5);
    EXPECT_EQ(loaded->sampleGain, 0.5f);
    EXPECT_EQ(loaded->fadeInBeats, 0.25);
    EXPECT_EQ(loaded->sourceContentId, 1);
    const auto* missing = sync.findEngineContent(2);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->sampleLoaded);
    EXPECT_EQ(log.count("missing.wav"), 1);
    folder.deleteRecursively();
}

struct EffectFixture : ::testing::Test
{
    EffectFixture()
    {
        Corvane::registerAllInternalEffects();
        for (const auto& id : Corvane::InternalEffectRegistry::instance().registrationOrder())
            if (auto processor = Corvane::createInternalEffectProcessor(id))
                ids.add(id);
        state = makeDefaultAppState(1);
    }

    EffectSlotState effect(const juce::String& uid, const juce::String& id)
    {
        EffectSlotState s;
        s.uid = uid;
        s.isInternal = true;
        s.internalPluginId = id;
        s.name = id;
        return s;
    }

    void setEffects(std::vector<EffectSlotState> effects)
    {
        auto track = state.tracks[0];
        track.effects = std::move(effects);
        state = withTrackAt(state, 0, track);
        sync.apply(state);
        SyncTest::drainCommands(engine);
    }

    Track& track() { return *engine.trackSlots[0]; }

    juce::StringArray ids;
    HostAudioProcessor engine;
    StateStoreSync sync{engine};
    AppState state;
};

TEST_F(EffectFixture, ReorderKeepsInstancesAndAChangedUidReloads)
{
    ASSERT_GE(ids.size(), 2);
    setEffects({effect("a", ids[0]), effect("b", ids[1])});
    ASSERT_EQ(track().effectSlots.size(), 2);
    auto* slotA = track().effectSlots[0];
    auto* slotB = track().effectSlots[1];
    const auto* processorA = slotA->internalProcessor.get();
    const auto* processorB = slotB->internalProcessor.get();
    ASSERT_NE(processorA, nullptr);
    ASSERT_NE(processorB, nullptr);
    EXPECT_EQ(slotA->uid, "a");

    setEffects({effect("b", ids[1]), effect("a", ids[0])});
    EXPECT_EQ(track().effectSlots[0], slotB);
    EXPECT_EQ(track().effectSlots[1], slotA);
    EXPECT_EQ(track().effectSlots[1]->internalProcessor.get(), processorA);
    EXPECT_EQ(sync.lastPassStats().effectSlotsRebuilt, 0);
    ASSERT_NE(track().effectChain.current(), nullptr);
    EXPECT_EQ(track().effectChain.current()->slots[0], slotB);

    // A new uid is a new device, even of the same kind.
    setEffects({effect("b", ids[1]), effect("c", ids[0])});
    EXPECT_EQ(track().effectSlots[0], slotB);
    EXPECT_NE(track().effectSlots[1], slotA);
    EXPECT_EQ(track().effectSlots[1]->uid, "c");
    EXPECT_NE(track().effectSlots[1]->internalProcessor.get(), nullptr);
    EXPECT_EQ(track().effectChain.current()->slots[1], track().effectSlots[1]);
}

TEST_F(EffectFixture, MixChangeIsACommandAndAnUnchangedChainIsNotRepublished)
{
    ASSERT_GE(ids.size(), 1);
    auto e = effect("m", ids[0]);
    setEffects({e});
    auto* slot = track().effectSlots[0];
    const auto* chain = track().effectChain.current();
    setEffects({e});
    EXPECT_EQ(track().effectChain.current(), chain);
    EXPECT_EQ(sync.lastPassStats().effectChainsPublished, 0);

    e.mixLevel = 0.25f;
    e.pan = -0.5f;
    const auto written = engine.commandChannel.getWriteCount();
    setEffects({e});
    EXPECT_EQ(track().effectChain.current(), chain);
    EXPECT_EQ(track().effectSlots[0], slot);
    EXPECT_EQ(slot->mixLevel.load(), 0.25f);
    EXPECT_EQ(slot->pan.load(), -0.5f);
    // Fourteen track commands and the two slot commands.
    EXPECT_EQ(engine.commandChannel.getWriteCount() - written, 16u);

    // Removing every effect retires the slots and publishes an empty chain.
    setEffects({});
    EXPECT_TRUE(track().effectSlots.isEmpty());
    ASSERT_NE(track().effectChain.current(), nullptr);
    EXPECT_TRUE(track().effectChain.current()->slots.empty());
}

TEST_F(EffectFixture, APluginThatFailsToLoadStaysInTheChainMarkedFailed)
{
    EffectSlotState hosted;
    hosted.uid = "h";
    hosted.pluginPath = "/nonexistent/Thing.vst3";
    SyncTest::LogCapture log;
    setEffects({hosted});
    ASSERT_EQ(track().effectSlots.size(), 1);
    const auto* record = sync.effects().recordOf(track().effectSlots[0]->serial);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->loadFailed);
    EXPECT_FALSE(record->loadError.isEmpty());
    EXPECT_EQ(log.count("[PluginLoad] effect load failed path=/nonexistent/Thing.vst3"), 1);
    // Not retried while the path stays.
    setEffects({hosted});
    EXPECT_EQ(log.count("[PluginLoad] effect load failed"), 1);
    EXPECT_EQ(sync.lastPassStats().effectSlotsRebuilt, 0);
}
TEST_F(EffectFixture, ASlotTheLoaderFillsIsNotReloadedByTheNextOrdinaryPass)
{
    EffectSlotState hosted;
    hosted.uid = "restored";
    hosted.pluginPath = "/nonexistent/Restored.vst3";
    auto track = state.tracks[0];
    track.effects = {hosted};
    state = withTrackAt(state, 0, track);
    SyncTest::LogCapture log;
    // The loader's pass: the plug-in is restored by the loader, not created here.
    sync.apply(state, {}, true, true);
    ASSERT_EQ(engine.trackSlots[0]->effectSlots.size(), 1);
    auto* slot = engine.trackSlots[0]->effectSlots[0];
    sync.apply(state);
    EXPECT_EQ(engine.trackSlots[0]->effectSlots[0], slot);
    EXPECT_EQ(sync.lastPassStats().effectSlotsRebuilt, 0);
    EXPECT_EQ(log.count("[PluginLoad]"), 0);
}
} // namespace
