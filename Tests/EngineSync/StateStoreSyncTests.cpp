#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Engine/TrackContent.h"

#include <cmath>

using namespace CorvaneStore;

namespace
{
constexpr double rate = 48000.0;

struct SyncFixture : ::testing::Test
{
    SyncFixture() { engine.prepareToPlay(rate, 256); }
    ~SyncFixture() override { folder.deleteRecursively(); }

    void apply(const AppState& state)
    {
        sync.apply(state);
        SyncTest::drainCommands(engine);
    }

    // One block through the engine as the device would run it.
    juce::AudioBuffer<float>& block()
    {
        buffer.setSize(2, 256, false, false, true);
        buffer.clear();
        engine.processBlock(buffer, midi);
        return buffer;
    }

    juce::File folder = SyncTest::tempFolder();
    HostAudioProcessor engine;
    StateStoreSync sync{engine};
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// A project made by store actions: one sample track with one clip of a
// constant level from beat 0.
struct StoreProject
{
    explicit StoreProject(const juce::File& sample) : store(makeDefaultAppState(0))
    {
        AddTrackAction add;
        add.trackType = TrackState::Type::Sample;
        add.trackUid = "sample-track";
        add.name = "Loop";
        store.dispatch(add);
        CreateContentAction clip;
        clip.trackIndex = 0;
        clip.type = ContentType::sample;
        clip.startBeat = 0.0;
        clip.lengthBeats = 8.0;
        clip.sampleFilePath = sample.getFullPathName();
        clip.sampleRate = rate;
        clip.sampleLengthSeconds = 4.0;
        clip.sampleLoaded = true;
        store.dispatch(clip);
    }

    void setVolume(float volume)
    {
        SetTrackVolumeAction action;
        action.trackIndex = 0;
        action.volume = volume;
        action.metadata.coalesce = false;
        store.dispatch(action);
    }

    StateStore store;
};

TEST_F(SyncFixture, StoreProjectExportsAtHalfGainAndUndoIsHeardAtTheNextBlock)
{
    const auto sample = SyncTest::writeConstantWav(folder.getChildFile("level.wav"), 0.5f, 4 * 48000, rate);
    StoreProject project(sample);
    project.setVolume(0.5f);
    ASSERT_EQ(project.store.getState().tracks.size(), 1u);
    StateStoreSync::applyNow(engine, *project.store.snapshot());
    EXPECT_EQ(engine.trackSlots[0]->volume.load(), 0.5f);

    juce::String error;
    const auto half = folder.getChildFile("half.wav");
    ASSERT_TRUE(engine.exportSongToWavFile(half, {}, error, 0.0, 1.0, 32, rate, false, false, 128000, -1,
                                           false, HostAudioProcessor::ExportFold::keep, false))
        << error;
    const auto halfAudio = SyncTest::readWav(half);
    ASSERT_GT(halfAudio.getNumSamples(), 24000);

    project.setVolume(1.0f);
    sync.apply(*project.store.snapshot());
    SyncTest::drainCommands(engine);
    const auto full = folder.getChildFile("full.wav");
    ASSERT_TRUE(engine.exportSongToWavFile(full, {}, error, 0.0, 1.0, 32, rate, false, false, 128000, -1,
                                           false, HostAudioProcessor::ExportFold::keep, false))
        << error;
    const auto fullAudio = SyncTest::readWav(full);
    ASSERT_EQ(fullAudio.getNumSamples(), halfAudio.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 4800; i < 24000; i += 997)
        {
            ASSERT_GT(std::abs(fullAudio.getSample(c, i)), 0.1f) << c << " " << i;
            EXPECT_NEAR(halfAudio.getSample(c, i), 0.5f * fullAudio.getSample(c, i), 1e-6f) << c << " " << i;
            EXPECT_NEAR(fullAudio.getSample(c, i), 0.5f * 0.70710677f, 1e-6f) << c << " " << i;
        }

    // Live: undo of a volume change is heard at the next block.
    project.setVolume(0.5f);
    sync.apply(*project.store.snapshot());
    engine.play();
    for (int i = 0; i < 4; ++i)
        block();
    const float atHalf = block().getSample(0, 255);
    ASSERT_GT(std::abs(atHalf), 0.05f);
    project.store.dispatch(UndoAction{});
    EXPECT_EQ(project.store.getState().tracks[0].volume, 1.0f);
    sync.apply(*project.store.snapshot());
    // The new gain is reached within the next block (a short ramp against clicks).
    const float afterUndo = block().getSample(0, 255);
    EXPECT_GT(afterUndo, 1.9f * atHalf);
    EXPECT_NEAR(block().getSample(0, 255), 2.0f * atHalf, 1e-5f);
    engine.stop();
}

TEST_F(SyncFixture, UnchangedStatePublishesNothingButSendsEveryMixCommand)
{
    auto state = makeDefaultAppState(4);
    auto track = state.tracks[1];
    AutomationLaneState lane;
    lane.parameterId = "volume";
    makeUniqueAutomationPoints(lane.points).push_back({1.0, 0.25f, 0.0f, 0});
    track.automationLanes.push_back(lane);
    EffectSlotState effect;
    effect.uid = "fx";
    effect.isInternal = true;
    effect.internalPluginId = "no-such-effect";
    track.effects.push_back(effect);
    state = withTrackAt(state, 1, track);
    ContentState clip;
    clip.id = 7;
    clip.trackIndex = 1;
    clip.notesData = SyncTest::makeNotes(4, 60);
    state.contents.set(7, clip);
    apply(state);
    ASSERT_NE(engine.trackSlots[1]->effectChain.current(), nullptr);
    ASSERT_NE(sync.findEngineContent(7), nullptr);

    const auto before = SyncTest::PublishedPointers::of(engine);
    const auto written = engine.commandChannel.getWriteCount();
    sync.apply(state);
    EXPECT_EQ(engine.commandChannel.getWriteCount() - written, 4u * 14u);
    EXPECT_EQ(sync.lastPassStats().commandsSent, 4 * 14);
    EXPECT_EQ(sync.lastPassStats().graphPublishes, 0);
    EXPECT_EQ(sync.lastPassStats().lanePublishes, 0);
    EXPECT_TRUE(SyncTest::PublishedPointers::of(engine) == before);

    // One volume: a command, nothing published, the value in the track after the next drain.
    track = state.tracks[2];
    track.volume = 0.3f;
    sync.apply(withTrackAt(state, 2, track));
    EXPECT_TRUE(SyncTest::PublishedPointers::of(engine) == before);
    block();
    EXPECT_EQ(engine.trackSlots[2]->volume.load(), 0.3f);
}

TEST_F(SyncFixture, StructuralChangesPublishTheGraphOnceAtTheEnd)
{
    auto state = makeDefaultAppState(3);
    apply(state);
    auto generation = engine.graphGeneration.load();

    auto track = state.tracks[1];
    track.instrumentSidechainInputName = "In 1";
    state = withTrackAt(state, 1, track);
    apply(state);
    EXPECT_EQ(engine.graphGeneration.load(), generation + 1);
    EXPECT_EQ(engine.trackSlots[1]->sidechainInputName, "In 1");

    // Routes name store ids; the engine holds the ids of its own tracks.
    generation = engine.graphGeneration.load();
    track = state.tracks[0];
    track.effectOutputBusTargets = {state.tracks[2].trackId};
    state = withTrackAt(state, 0, track);
    apply(state);
    EXPECT_EQ(engine.graphGeneration.load(), generation + 1);
    ASSERT_EQ(engine.trackSlots[0]->outputTargetIds.size(), 1u);
    EXPECT_EQ(engine.trackSlots[0]->outputTargetIds[0], engine.trackSlots[2]->trackId);
}

TEST_F(SyncFixture, RemovingTheLastTwoTracksResetsThemAndRepublishesTheGraph)
{
    const auto sample = SyncTest::writeConstantWav(folder.getChildFile("s.wav"), 0.25f, 4800, rate);
    auto state = makeDefaultAppState(5);
    for (int i = 0; i < 5; ++i)
    {
        ContentState clip;
        clip.id = 10 + i;
        clip.trackIndex = i;
        clip.type = ContentType::sample;
        clip.sampleFilePath = sample.getFullPathName();
        state.contents.set(clip.id, clip);
    }
    // Slot 6 is beyond the state and holds nothing: it is left alone.
    apply(state);
    ASSERT_EQ(engine.trackSlots[4]->contents.size(), 1);
    const auto uid6 = engine.trackSlots[6]->trackUid;

    auto smaller = state;
    smaller.tracks.erase(4);
    smaller.tracks.erase(3);
    smaller.contents.erase(13);
    smaller.contents.erase(14);
    const auto generation = engine.graphGeneration.load();
    apply(smaller);
    EXPECT_EQ(sync.lastPassStats().slotsCleaned, 2);
    EXPECT_EQ(engine.graphGeneration.load(), generation + 1);
    EXPECT_TRUE(engine.trackSlots[3]->contents.isEmpty());
    EXPECT_TRUE(engine.trackSlots[4]->contents.isEmpty());
    EXPECT_EQ(engine.trackSlots[2]->contents.size(), 1);
    EXPECT_EQ(engine.trackSlots[6]->trackUid, uid6);
    EXPECT_EQ(sync.findEngineContent(13), nullptr);
    EXPECT_NE(sync.findEngineContent(12), nullptr);
}

TEST_F(SyncFixture, MovingATrackKeepsItsEngineTrackAndInstrument)
{
    auto state = makeDefaultAppState(4);
    auto track = state.tracks[1];
    track.internalInstrumentId = "sync-test-instrument";
    state = withTrackAt(state, 1, track);
    apply(state);
    Track* moved = engine.trackSlots[1].get();
    const auto* instrument = moved->internalInstrument.get();
    const auto serial = moved->trackId;

    StateStore store(state);
    MoveTrackAction move;
    move.fromIndex = 1;
    move.toIndex = 3;
    store.dispatch(move);
    const auto after = store.getState();
    ASSERT_EQ(after.tracks[3].trackUid, state.tracks[1].trackUid);
    apply(after);
    EXPECT_EQ(engine.trackSlots[3].get(), moved);
    EXPECT_EQ(engine.trackSlots[3]->trackId, serial);
    EXPECT_EQ(engine.trackSlots[3]->internalInstrument.get(), instrument);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(engine.trackSlots[static_cast<size_t>(i)]->trackUid,
                  after.tracks[static_cast<size_t>(i)].trackUid);
    EXPECT_GE(sync.lastPassStats().tracksMoved, 1);
    EXPECT_EQ(sync.lastPassStats().instrumentsReplaced, 0);
}

TEST_F(SyncFixture, LoadingPassDefersTheGraphToTheNextOrdinaryPass)
{
    auto state = makeDefaultAppState(2);
    apply(state);
    auto track = state.tracks[0];
    track.instrumentSidechainInputName = "In 2";
    state = withTrackAt(state, 0, track);

    const auto generation = engine.graphGeneration.load();
    engine.setProjectLoading(true);
    {
        const juce::ScopedLock lock(engine.engineMutex);
        sync.apply(state, {}, false, true);
    }
    EXPECT_EQ(engine.graphGeneration.load(), generation);
    // Structural fields wait for the ordinary pass too.
    EXPECT_TRUE(engine.trackSlots[0]->sidechainInputName.isEmpty());
    engine.setProjectLoading(false);
    apply(state);
    EXPECT_EQ(engine.graphGeneration.load(), generation + 1);
    EXPECT_EQ(engine.trackSlots[0]->sidechainInputName, "In 2");
    apply(state);
    EXPECT_EQ(engine.graphGeneration.load(), generation + 1);
}

TEST_F(SyncFixture, MasterValuesAreClampedAndTheLoopRangeFollowsPreviewMode)
{
    auto state = makeDefaultAppState(1);
    state.global.masterPan = 1.7f;
    state.global.metronomeVolume = -0.2f;
    state.global.loopStartBeat = 4.0;
    state.global.loopEndBeat = 8.0;
    state.global.isLoopingEnabled = false;
    apply(state);
    EXPECT_EQ(engine.masterPan.load(), 1.0f);
    EXPECT_EQ(engine.metronomeVolume.load(), 0.0f);
    EXPECT_DOUBLE_EQ(engine.loopState.startSeconds.load(), 2.0);
    EXPECT_DOUBLE_EQ(engine.loopState.endSeconds.load(), 4.0);
    EXPECT_DOUBLE_EQ(engine.trackSlots[0]->loopWindowEndSeconds, -1.0);

    state.global.isLoopingEnabled = true;
    apply(state);
    EXPECT_DOUBLE_EQ(engine.trackSlots[0]->loopWindowStartSeconds, 2.0);
    EXPECT_DOUBLE_EQ(engine.trackSlots[0]->loopWindowEndSeconds, 4.0);

    state.global.loopEndBeat = -1.0;
    apply(state);
    EXPECT_DOUBLE_EQ(engine.loopState.endSeconds.load(), -1.0);
    state.global.loopEndBeat = 8.0;
    state.global.loopOwnerContentId = 5;
    apply(state);
    EXPECT_DOUBLE_EQ(engine.loopState.startSeconds.load(), 0.0);
    EXPECT_DOUBLE_EQ(engine.loopState.endSeconds.load(), -1.0);
}

TEST_F(SyncFixture, ArmedChangesAreTracedAndStopNotesWhileStopped)
{
    SyncTest::LogCapture log;
    auto state = makeDefaultAppState(2); // track 0 armed
    apply(state);
    EXPECT_EQ(log.count("[MIDI_TRACE][StateStoreSync] track 0 armed changed 0 -> 1 name='Track 1'"), 1);
    auto track = state.tracks[0];
    track.armed = false;
    engine.trackSlots[0]->stopNotesRequested.store(0);
    apply(withTrackAt(state, 0, track));
    EXPECT_EQ(log.count("track 0 armed changed 1 -> 0 name='Track 1'"), 1);
    EXPECT_EQ(engine.trackSlots[0]->stopNotesRequested.load(), 1);
}

TEST_F(SyncFixture, MissingTracksSlotsAndDevicesAreAppliedAsFarAsValidAndLoggedOnce)
{
    SyncTest::LogCapture log;
    auto state = makeDefaultAppState(2);
    auto track = state.tracks[0];
    track.volume = 0.4f;
    track.effectOutputBusTargets = {987654};
    EffectSlotState effect;
    effect.uid = "unknown-effect";
    effect.isInternal = true;
    effect.internalPluginId = "no-such-effect";
    track.effects.push_back(effect);
    state = withTrackAt(state, 0, track);
    TrackState stray;
    stray.trackId = 555;
    stray.index = 130;
    stray.trackUid = "stray";
    state.tracks.push_back(stray);
    ContentState orphan;
    orphan.id = 42;
    orphan.trackIndex = 200;
    state.contents.set(42, orphan);

    for (int pass = 0; pass < 3; ++pass)
        apply(state);
    EXPECT_EQ(engine.trackSlots[0]->volume.load(), 0.4f);
    ASSERT_EQ(engine.trackSlots[0]->outputTargetIds.size(), 1u);
    EXPECT_EQ(engine.trackSlots[0]->outputTargetIds[0], EngineIdMap::missingTrack);
    EXPECT_EQ(engine.trackSlots[0]->effectSlots.size(), 1);
    EXPECT_EQ(log.count("track index 130"), 1);
    EXPECT_EQ(log.count("track id 987654"), 1);
    EXPECT_EQ(log.count("'no-such-effect'"), 1);
    EXPECT_EQ(log.count("clip 42 names track index 200"), 1);

    // Mended, then broken again: logged again.
    auto fixed = withTrackAt(state, 0,
                             [&]
                             {
                                 auto t = state.tracks[0];
                                 t.effectOutputBusTargets = {0};
                                 return t;
                             }());
    apply(fixed);
    apply(state);
    EXPECT_EQ(log.count("track id 987654"), 2);
}
} // namespace
