#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Devices/MidiEffects/InternalMidiEffectProcessor.h"
#include "Corvane/Devices/MidiEffects/InternalMidiEffectRegistry.h"
#include "Corvane/Store/Devices/DeviceCatalogue.h"

using namespace CorvaneStore;

namespace
{
struct MidiChainFixture : ::testing::Test
{
    MidiChainFixture()
    {
        Corvane::registerAllInternalMidiEffects();
        for (const auto& entry : internalMidiEffectCatalogue())
            if (Corvane::InternalMidiEffectRegistry::createProcessor(entry.id) != nullptr)
                ids.add(entry.id);
        state = makeDefaultAppState(1);
    }

    MidiEffectSlotState builtIn(const juce::String& uid, const juce::String& id)
    {
        MidiEffectSlotState s;
        s.uid = uid;
        s.internalPluginId = id;
        s.name = id;
        return s;
    }

    void setMidiEffects(std::vector<MidiEffectSlotState> effects)
    {
        auto track = state.tracks[0];
        track.midiEffects = std::move(effects);
        state = withTrackAt(state, 0, track);
        sync.apply(state);
        SyncTest::drainCommands(engine);
    }

    Track& track() { return *engine.trackSlots[0]; }
    const void* published() { return track().midiEffectChain.current(); }

    juce::StringArray ids;
    HostAudioProcessor engine;
    StateStoreSync sync{engine};
    AppState state;
};
} // namespace

TEST_F(MidiChainFixture, ReorderKeepsProcessorsAndAnUnchangedChainIsNotRepublished)
{
    ASSERT_GE(ids.size(), 2);
    setMidiEffects({builtIn("a", ids[0]), builtIn("b", ids[1])});
    ASSERT_EQ(track().midiEffectSlots.size(), 2);
    auto* slotA = track().midiEffectSlots[0];
    auto* slotB = track().midiEffectSlots[1];
    ASSERT_NE(slotA->internalProcessor, nullptr);
    const auto* processorA = slotA->internalProcessor.get();

    setMidiEffects({builtIn("b", ids[1]), builtIn("a", ids[0])});
    EXPECT_EQ(track().midiEffectSlots[0], slotB);
    EXPECT_EQ(track().midiEffectSlots[1], slotA);
    EXPECT_EQ(slotA->internalProcessor.get(), processorA);

    const auto* before = published();
    ASSERT_NE(before, nullptr);
    setMidiEffects(state.tracks[0].midiEffects);
    EXPECT_EQ(published(), before);

    // A new uid is a new device of the same kind.
    setMidiEffects({builtIn("b", ids[1]), builtIn("c", ids[0])});
    EXPECT_NE(track().midiEffectSlots[1], slotA);
    EXPECT_EQ(track().midiEffectSlots[1]->uid, "c");
    EXPECT_NE(published(), before);
}

TEST_F(MidiChainFixture, BypassAndSoloReleaseHeldNotesAndRepublish)
{
    ASSERT_GE(ids.size(), 3);
    setMidiEffects({builtIn("a", ids[0]), builtIn("b", ids[1]), builtIn("c", ids[2])});
    for (auto* slot : track().midiEffectSlots)
        slot->noteFlushMark.store(false);
    track().stopNotesRequested.store(0);

    auto effects = state.tracks[0].midiEffects;
    effects[0].bypass = true;
    const auto* before = published();
    setMidiEffects(effects);
    EXPECT_NE(published(), before);
    EXPECT_EQ(track().midiEffectSlots[0]->noteFlushMark.load(), true);
    EXPECT_EQ(track().midiEffectSlots[1]->noteFlushMark.load(), false);
    EXPECT_EQ(track().stopNotesRequested.load(), 1);

    for (auto* slot : track().midiEffectSlots)
        slot->noteFlushMark.store(false);
    track().stopNotesRequested.store(0);
    effects[0].bypass = false;
    effects[2].solo = true;
    setMidiEffects(effects);
    // Slot 0 came back and went out again (solo elsewhere), so its activity is unchanged.
    EXPECT_EQ(track().midiEffectSlots[0]->noteFlushMark.load(), false);
    EXPECT_EQ(track().midiEffectSlots[1]->noteFlushMark.load(), true);
    EXPECT_EQ(track().midiEffectSlots[2]->noteFlushMark.load(), false);
    EXPECT_EQ(track().stopNotesRequested.load(), 1);
}

TEST_F(MidiChainFixture, PendingPluginGetsAnEmptySlotAndAMissingPluginIsMarkedFailed)
{
    MidiEffectSlotState hosted;
    hosted.uid = "h";
    hosted.pluginPath = "/nonexistent/midi-effect.so";
    hosted.name = "Hosted";
    auto track0 = state.tracks[0];
    track0.midiEffects = {hosted};
    state = withTrackAt(state, 0, track0);
    sync.apply(state, {}, true);
    ASSERT_EQ(track().midiEffectSlots.size(), 1);
    EXPECT_FALSE(track().midiEffectSlots[0]->builtIn);
    EXPECT_EQ(track().midiEffectSlots[0]->plugin, nullptr);

    SyncTest::LogCapture log;
    sync.apply(state);
    ASSERT_EQ(track().midiEffectSlots.size(), 1);
    auto* slot = track().midiEffectSlots[0];
    EXPECT_EQ(slot->plugin, nullptr);
    EXPECT_EQ(slot->uid, "h");
    EXPECT_EQ(log.count("MIDI effect load failed path=/nonexistent/midi-effect.so"), 1);
    // Not retried while nothing changes.
    sync.apply(state);
    EXPECT_EQ(track().midiEffectSlots[0], slot);
    EXPECT_EQ(log.count("MIDI effect load failed"), 1);
}
