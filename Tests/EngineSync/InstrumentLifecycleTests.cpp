#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Devices/Effects/InternalEffectRegistry.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Engine/BeatsEngine.h"
#include "Corvane/Engine/Sync/BeatsKitLoading.h"
#include "Corvane/Engine/Sync/JsonEquals.h"

using namespace CorvaneStore;

namespace
{
constexpr double rate = 48000.0;

struct InstrumentLifecycleFixture : ::testing::Test
{
    InstrumentLifecycleFixture()
    {
        engine.prepareToPlay(rate, 256);
        progress.report = [this](const juce::String& line) { progressLines.add(line); };
    }

    void apply(bool pluginStatesPending = false)
    {
        sync.apply(state, progress, pluginStatesPending, false);
        SyncTest::drainCommands(engine);
    }
    TrackState& track(int index) { return state.tracks.edit(static_cast<size_t>(index)); }
    Track& engineTrack(int index) { return *engine.trackSlots[static_cast<size_t>(index)]; }

    SyncTest::LogCapture log;
    HostAudioProcessor engine;
    StateStoreSync sync{engine};
    AppState state = makeDefaultAppState(3);
    SyncProgress progress;
    juce::StringArray progressLines;
};

// A plug-in that cannot be made is remembered with its error and not tried
// again until the store names another path; while plug-in states are pending
// the hosted instrument is left alone and the built-in one is still synced.
TEST_F(InstrumentLifecycleFixture, FailedHostedInstrumentIsRememberedAndPendingStatesLeaveItAlone)
{
    const auto missing = juce::File::getSpecialLocation(juce::File::tempDirectory)
                             .getChildFile("NoSuchSynth.vst3")
                             .getFullPathName();
    track(2).name = {};
    track(2).instrumentPluginPath = missing;
    apply();
    ASSERT_EQ(progressLines.size(), 1);
    EXPECT_EQ(progressLines[0], "Loading plugin: NoSuchSynth (Track 3)");
    EXPECT_EQ(engineTrack(2).instrument, nullptr);
    EXPECT_TRUE(engineTrack(2).instrumentLoadFailed);
    EXPECT_TRUE(engineTrack(2).instrumentLoadError.isNotEmpty());
    EXPECT_EQ(log.count("[PluginLoad] instrument load failed path=" + missing), 1);

    track(2).instrumentPluginStateBase64 = "c3RhdGU=";
    apply();
    EXPECT_EQ(log.count("[PluginLoad] instrument load failed"), 1);
    EXPECT_EQ(progressLines.size(), 1);

    track(2).instrumentPluginPath = missing + "x";
    track(2).internalInstrumentId = "sync-test-instrument";
    apply(true);
    EXPECT_EQ(log.count("[PluginLoad] instrument load failed"), 1);
    EXPECT_EQ(engineTrack(2).instrumentDescription.fileOrIdentifier, missing);
    ASSERT_NE(engineTrack(2).internalInstrument, nullptr);

    track(2).instrumentPluginPath = {};
    apply();
    EXPECT_FALSE(engineTrack(2).instrumentLoadFailed);
    EXPECT_TRUE(engineTrack(2).instrumentLoadError.isEmpty());
    EXPECT_EQ(engineTrack(2).instrumentDescription.fileOrIdentifier, juce::String());
}

// Built-in instruments: an unknown id is remembered and not tried again, a
// kept instrument takes only an object state that differs, an empty id
// removes it.
TEST_F(InstrumentLifecycleFixture, BuiltInInstrumentFollowsItsIdAndState)
{
    auto objectState = [](int value)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty("value", value);
        return juce::var(o);
    };
    track(0).internalInstrumentId = "sync-test-instrument";
    track(0).internalInstrumentState = objectState(1);
    apply();
    auto* first = engineTrack(0).internalInstrument.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Corvane::jsonEquals(first->getState(), objectState(1)));
    EXPECT_EQ(sync.lastPassStats().instrumentsReplaced, 1);

    const struct
    {
        const char* what;
        juce::var state;
        int expected;
    } kept[] = {{"void", juce::var(), 1},
                {"array", juce::var(juce::Array<juce::var>{1, 2}), 1},
                {"same object", objectState(1), 1},
                {"new object", objectState(2), 2}};
    for (const auto& c : kept)
    {
        SCOPED_TRACE(c.what);
        track(0).internalInstrumentState = c.state;
        apply();
        EXPECT_EQ(engineTrack(0).internalInstrument.get(), first);
        EXPECT_EQ(sync.lastPassStats().instrumentsReplaced, 0);
        EXPECT_TRUE(Corvane::jsonEquals(first->getState(), objectState(c.expected)));
    }

    track(0).internalInstrumentId = "no-such-instrument";
    apply();
    EXPECT_EQ(engineTrack(0).internalInstrument, nullptr);
    EXPECT_EQ(engineTrack(0).internalInstrumentId, "no-such-instrument");
    apply();
    EXPECT_EQ(sync.lastPassStats().instrumentsReplaced, 0);
    EXPECT_EQ(log.count("'no-such-instrument'"), 1);

    track(0).internalInstrumentId = "sync-test-instrument";
    apply();
    ASSERT_NE(engineTrack(0).internalInstrument, nullptr);
    EXPECT_TRUE(engineTrack(0).hasInstrument.load());
    track(0).internalInstrumentId = {};
    apply();
    EXPECT_EQ(engineTrack(0).internalInstrument, nullptr);
    EXPECT_TRUE(engineTrack(0).internalInstrumentId.isEmpty());
    EXPECT_FALSE(engineTrack(0).hasInstrument.load());
    EXPECT_EQ(log.count("[SFZ] syncToProcessor remove 'sync-test-instrument'"), 1);
}

// Instrument modulators are bound when their list or their target changes,
// kept when the list is not an array, and bound again after the effect
// chain was replaced.
TEST_F(InstrumentLifecycleFixture, InstrumentModulatorsBindOnlyWhenListOrTargetChanges)
{
    auto lfo = [](double rateHz)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty("type", 1);
        o->setProperty("rateHz", rateHz);
        o->setProperty("connections", juce::Array<juce::var>{});
        return juce::var(juce::Array<juce::var>{juce::var(o)});
    };
    auto& modulators = engineTrack(1).modulatorEngine;
    track(1).internalInstrumentId = "sync-test-instrument";
    track(1).instrumentModulatorSlots = lfo(2.0);
    apply();
    const auto* bound = modulators.targetTable.current();
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(modulators.settings.current()->slots[0].type, 1);
    EXPECT_EQ(engineTrack(1).instrumentModulationOwner, engineTrack(1).internalInstrument.get());

    apply();
    EXPECT_EQ(modulators.targetTable.current(), bound);
    track(1).instrumentModulatorSlots = juce::var();
    apply();
    EXPECT_EQ(modulators.targetTable.current(), bound);
    EXPECT_EQ(modulators.settings.current()->slots[0].type, 1);

    track(1).instrumentModulatorSlots = lfo(3.0);
    apply();
    const auto* rebound = modulators.targetTable.current();
    EXPECT_NE(rebound, bound);
    EXPECT_FLOAT_EQ(modulators.settings.current()->slots[0].rate, 3.0f);

    // A new effect chain: bound again although the list is the same.
    Corvane::registerAllInternalEffects();
    EffectSlotState effect;
    effect.uid = "gain";
    effect.isInternal = true;
    effect.internalPluginId = "compressor";
    track(1).effects.push_back(effect);
    apply();
    EXPECT_NE(modulators.targetTable.current(), rebound);

    // Another instrument: the binding follows it.
    track(1).internalInstrumentId = {};
    apply();
    EXPECT_EQ(engineTrack(1).instrumentModulationOwner, &engineTrack(1));
}
} // namespace

namespace
{
// A beats track gets a drum machine while it is one, prepared and holding a
// kit (the first one found when the track names none); another type removes it.
TEST_F(InstrumentLifecycleFixture, BeatsTrackHasADrumMachineOnlyWhileItIsOne)
{
    track(1).type = TrackState::Type::Beats;
    apply();
    auto* beats = engineTrack(1).beatsEngine.get();
    ASSERT_NE(beats, nullptr);
    EXPECT_EQ(beats->getSampleRate(), rate);
    EXPECT_GE(beats->getDrumCount(), 1);
    apply();
    EXPECT_EQ(engineTrack(1).beatsEngine.get(), beats);

    track(1).beatsKitName = "No Such Kit";
    apply();
    EXPECT_EQ(log.count("[StateStoreSync][Beats] load existing kit='No Such Kit' loaded=false"), 1);

    track(2).type = TrackState::Type::Beats;
    track(2).beatsKitName = "No Such Kit";
    apply();
    EXPECT_EQ(log.count("[StateStoreSync][Beats] init load kit='No Such Kit' loaded=false"), 1);

    track(1).type = TrackState::Type::Instrument;
    apply();
    EXPECT_EQ(engineTrack(1).beatsEngine, nullptr);
    EXPECT_NE(engineTrack(2).beatsEngine, nullptr);
}

// A kit's instruments become the engine's rows: level, pan, pitch, trigger
// note (36 up when the kit gives none), velocity layers with the samples
// read relative to the kit folder; unreadable files are left out and the
// rows past the kit are emptied.
TEST(BeatsKitLoading, KitInstrumentsBecomeRowsWithTheirLayers)
{
    const auto folder = SyncTest::tempFolder();
    SyncTest::writeConstantWav(folder.getChildFile("kick.wav"), 0.5f, 4800, rate);
    SyncTest::writeConstantWav(folder.getChildFile("kick_hard.wav"), 0.9f, 2400, rate);
    Corvane::DrumKit kit;
    kit.name = "Test Kit";
    kit.folder = folder.getFullPathName();
    kit.volumes = {0.7f, 0.5f};
    kit.pans = {-0.5f, 0.25f};
    kit.pitches = {2.0f, 0.0f};
    kit.notes = {38, -1};
    kit.layers = {{{0.0f, {"kick.wav", "missing.wav"}}, {0.8f, {"kick_hard.wav"}}},
                  {{0.0f, {"missing.wav"}}}};

    BeatsEngine beats;
    beats.prepareToPlay(rate, 256);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto stale = beats.rowAt(5);
    stale.gain = 0.1f;
    beats.setRow(5, stale);
    loadKitIntoBeatsEngine(beats, kit, formats);

    EXPECT_EQ(beats.getDrumCount(), 2);
    const auto& first = beats.rowAt(0);
    EXPECT_FLOAT_EQ(first.gain, 0.7f);
    EXPECT_FLOAT_EQ(first.pan, -0.5f);
    EXPECT_FLOAT_EQ(first.pitch, 2.0f);
    EXPECT_EQ(first.triggerNote, 38);
    ASSERT_EQ(first.layers.size(), 2u);
    ASSERT_EQ(first.layers[0].variants.size(), 1u);
    EXPECT_EQ(first.layers[0].variants[0].buffer->getNumSamples(), 4800);
    EXPECT_NEAR(first.layers[0].variants[0].buffer->getSample(0, 100), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(first.layers[1].minimumVelocity, 0.8f);
    EXPECT_EQ(first.layers[1].variants[0].buffer->getNumSamples(), 2400);
    EXPECT_EQ(beats.rowAt(1).triggerNote, 37);
    EXPECT_TRUE(beats.rowAt(1).layers.empty());
    EXPECT_FLOAT_EQ(beats.rowAt(5).gain, 1.0f);
    folder.deleteRecursively();
}
} // namespace
