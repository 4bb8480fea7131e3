#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Devices/Effects/InternalEffectRegistry.h"
#include "Corvane/Engine/Sync/ChannelTrackControls.h"
#include "Corvane/Engine/Sync/EngineAutomationRanges.h"
#include "Corvane/Engine/Sync/InputChannelNames.h"

using namespace CorvaneStore;

namespace
{
TEST(InputChannelNames, LabelsAndPackedIndices)
{
    const auto labels = Corvane::makeInputChannelLabels({"Mic", "", "Line"}, {});
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].label, "Mic");
    EXPECT_EQ(labels[1].label, "In 2");
    EXPECT_EQ(labels[2].label, "Line");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(labels[static_cast<size_t>(i)].packedIndex, i);

    juce::BigInteger mask;
    mask.setBit(1);
    mask.setBit(3);
    EXPECT_EQ(Corvane::inputChannelToPackedIndex(mask, 3), 1);
    EXPECT_EQ(Corvane::inputChannelToPackedIndex(mask, 2), -1);
    EXPECT_EQ(Corvane::inputChannelToPackedIndex(mask, -1), -1);
    EXPECT_EQ(Corvane::packedIndexToInputChannel(mask, 1, 4), 3);
    EXPECT_EQ(Corvane::packedIndexToInputChannel(mask, 2, 4), -1);
    EXPECT_EQ(Corvane::packedIndexToInputChannel({}, 3, 4), 3);
    EXPECT_EQ(Corvane::packedIndexToInputChannel({}, 4, 4), -1);
    const auto masked = Corvane::makeInputChannelLabels({"a", "b", "c", "d"}, mask);
    ASSERT_EQ(masked.size(), 2u);
    EXPECT_EQ(masked[1].channel, 3);
    EXPECT_EQ(masked[1].packedIndex, 1);
}

TEST(InputChannelNames, ListenerMapOfSampleTracks)
{
    auto state = makeDefaultAppState(0);
    const auto add =
        [&](TrackState::Type type, int channel, bool stereo, bool armed, const juce::String& name)
    {
        TrackState t;
        t.type = type;
        t.index = static_cast<int>(state.tracks.size());
        t.audioInputChannelIndex = channel;
        t.audioInputStereo = stereo;
        t.armed = armed;
        t.name = name;
        state.tracks.push_back(t);
    };
    add(TrackState::Type::Sample, -1, true, true, "Auto");
    add(TrackState::Type::Sample, 5, false, false, "Far");
    add(TrackState::Type::Sample, 2, true, false, "");
    add(TrackState::Type::Instrument, 0, false, true, "Keys");
    const auto map = Corvane::makeInputListenerMap(state, {0, 1, 2, 3});
    ASSERT_EQ(map.at(0).size(), 1u);
    EXPECT_EQ(map.at(0)[0].role, 1);
    EXPECT_TRUE(map.at(0)[0].autoChannel);
    EXPECT_EQ(map.at(1)[0].role, 2);
    ASSERT_EQ(map.at(2).size(), 1u);
    EXPECT_EQ(map.at(2)[0].name, "Track 3");
    EXPECT_EQ(map.at(3)[0].role, 2);
    EXPECT_EQ(map.count(5), 0u);
    EXPECT_TRUE(Corvane::makeInputListenerMap(state, {}).empty());
}

TEST(ChannelTrackControls, ControllersAndProgramChangesAddressSlots)
{
    HostAudioProcessor engine;
    Corvane::ChannelTrackControl control;
    control.enabled = true;
    auto& slots = engine.trackSlots;
    using Result = Corvane::ChannelControlResult;

    EXPECT_EQ(Corvane::handleChannelController(control, juce::MidiMessage::controllerEvent(1, 7, 127), slots),
              (Result{true, false}));
    EXPECT_FLOAT_EQ(slots[0]->volume.load(), 1.0f);
    Corvane::handleChannelController(control, juce::MidiMessage::controllerEvent(1, 7, 64), slots);
    EXPECT_NEAR(slots[0]->volume.load(), 0.254f, 0.001f);
    Corvane::handleChannelController(control, juce::MidiMessage::controllerEvent(2, 10, 0), slots);
    EXPECT_EQ(slots[1]->pan.load(), -1.0f);
    Corvane::handleChannelController(control, juce::MidiMessage::controllerEvent(2, 10, 127), slots);
    EXPECT_EQ(slots[1]->pan.load(), 1.0f);
    Corvane::handleChannelController(control, juce::MidiMessage::controllerEvent(2, 10, 64), slots);
    EXPECT_EQ(slots[1]->pan.load(), 0.0f);
    EXPECT_EQ(
        Corvane::handleChannelController(control, juce::MidiMessage::controllerEvent(5, 64, 127), slots),
        (Result{true, true}));
    EXPECT_EQ(Corvane::handleChannelController(control, juce::MidiMessage::controllerEvent(5, 1, 3), slots),
              (Result{false, true}));

    control.controllerHook = [](int, int controller) { return controller == 7; };
    EXPECT_EQ(Corvane::handleChannelController(control, juce::MidiMessage::controllerEvent(1, 7, 0), slots),
              (Result{false, true}));
    EXPECT_NEAR(slots[0]->volume.load(), 0.254f, 0.001f);

    // No internal instrument on slot 1: the program change goes on.
    EXPECT_EQ(Corvane::handleChannelProgramChange(control, juce::MidiMessage::programChange(2, 5), slots),
              (Result{false, true}));

    // The next sync pass restores the project's volume.
    StateStoreSync sync(engine);
    const auto state = makeDefaultAppState(2);
    sync.apply(state);
    SyncTest::drainCommands(engine);
    EXPECT_EQ(slots[0]->volume.load(), 1.0f);
}

TEST(EngineAutomationRanges, DescribesBuiltInsAndMarksPlugInSlotsHosted)
{
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    Corvane::registerAllInternalEffects();
    juce::String id;
    for (const auto& candidate : Corvane::InternalEffectRegistry::instance().registrationOrder())
        if (auto p = Corvane::createInternalEffectProcessor(candidate);
            p != nullptr && !p->getParameters().empty())
        {
            id = candidate;
            break;
        }
    ASSERT_TRUE(id.isNotEmpty());
    auto state = makeDefaultAppState(2);
    auto track = state.tracks[0];
    EffectSlotState builtIn;
    builtIn.uid = "e1";
    builtIn.isInternal = true;
    builtIn.internalPluginId = id;
    EffectSlotState hosted;
    hosted.uid = "e2";
    hosted.pluginPath = "/nowhere/Plug.vst3";
    track.effects = {builtIn, hosted};
    track.internalInstrumentId = "sync-test-instrument";
    state = withTrackAt(state, 0, track);
    sync.apply(state);

    Corvane::EngineAutomationRanges ranges(engine);
    EXPECT_TRUE(ranges.hasTrack(0));
    EXPECT_FALSE(ranges.hasTrack(128));
    EXPECT_FALSE(ranges.hasTrack(-1));
    const auto effect = ranges.trackEffect(0, 0);
    ASSERT_TRUE(effect.has_value());
    EXPECT_FALSE(effect->hosted);
    const auto processor = Corvane::createInternalEffectProcessor(id);
    ASSERT_EQ(effect->parameters.size(), processor->getParameters().size());
    EXPECT_EQ(effect->parameters[0].id, processor->getParameters()[0].id);
    EXPECT_EQ(effect->parameters[0].max, processor->getParameters()[0].maxValue);
    const auto plugin = ranges.trackEffect(0, 1);
    ASSERT_TRUE(plugin.has_value());
    EXPECT_TRUE(plugin->hosted);
    EXPECT_FALSE(ranges.trackEffect(0, 2).has_value());
    EXPECT_FALSE(ranges.trackEffect(1, 0).has_value());
    EXPECT_FALSE(ranges.masterEffect(0).has_value());
    EXPECT_FALSE(ranges.trackMidiEffect(0, 0).has_value());
    ASSERT_TRUE(ranges.instrument(0).has_value());
    EXPECT_FALSE(ranges.instrument(1).has_value());

    // The store's migration runs over it; a current state is left alone.
    auto current = state;
    const auto counts = CorvaneStore::migrateAutomationValueSpace(current, ranges);
    EXPECT_EQ(counts.toWords(), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
}
} // namespace
