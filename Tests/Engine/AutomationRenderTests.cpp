#include "Engine/EngineTestSupport.h"
#include "Engine/TrackRenderTestSupport.h"
#include "Support/AllocationCounter.h"

#include "Corvane/Common/RtSanity.h"
#include "Corvane/Engine/TransportMutationGuard.h"
#include "Corvane/Plugins/ProgrammaticParameterWrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double samplesPerBeat = 24000.0; // 120 bpm
constexpr float centre = 0.70710677f;
constexpr double twoPi = 6.283185307179586;

void play(HostAudioProcessor& engine)
{
    const Corvane::SanctionedMutationScope sanctioned;
    engine.play();
}

std::shared_ptr<juce::AudioBuffer<float>> constantSource(int length, float value)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>>(2, length);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(buffer->getWritePointer(c), value, length);
    return buffer;
}

void setLanes(Track& track, std::vector<AutomationLane> lanes)
{
    {
        const juce::SpinLock::ScopedLockType scoped(track.automationLanesLock);
        track.automationLanes = std::move(lanes);
    }
    track.publishAutomationLanes();
}

AutomationLane lane(const juce::String& id, std::initializer_list<AutomationPoint> points)
{
    AutomationLane result;
    result.parameterId = id;
    result.points = points;
    return result;
}

// A built-in effect with one linear parameter "gain" (0..2) that multiplies
// the signal and remembers the value each block saw.
class GainParameterEffect : public EngineTest::TestEffect
{
public:
    GainParameterEffect() { addParameter("gain", &gain, 0, 0.0f, 2.0f); }
    void process(juce::AudioBuffer<float>& buffer) override
    {
        seen.push_back(gain);
        buffer.applyGain(gain);
    }
    float gain = 1.0f;
    std::vector<float> seen;
};

// A hosted parameter that records whether the engine marked its writes as
// the program's own.
class FlagRecordingParameter : public EngineTest::FakeParameter
{
public:
    FlagRecordingParameter() : FakeParameter(0) {}
    void setValue(float newValue) override
    {
        FakeParameter::setValue(newValue);
        ++writes;
        if (!Corvane::programmaticParameterWrite)
            ++unflaggedWrites;
    }
    int writes = 0;
    int unflaggedWrites = 0;
};

class RecordingPlugin : public EngineTest::FakePlugin
{
public:
    RecordingPlugin() : FakePlugin(std::make_shared<EngineTest::PluginCalls>())
    {
        auto owned = std::make_unique<FlagRecordingParameter>();
        parameter = owned.get();
        addHostedParameter(std::move(owned));
        parameter->setValue(0.2f);
        parameter->writes = 0;
        parameter->unflaggedWrites = 0;
    }
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        seen.push_back(parameter->getValue());
    }
    FlagRecordingParameter* parameter = nullptr;
    std::vector<float> seen;
};

// A volume lane from 1.0 to 0.0 over 4 beats: each block's track gain is 2 v
// at the block's first beat, and the output stage ramps to it across the
// block, so every output sample is known exactly.
TEST(AutomationRender, VolumeLaneGivesTheLaneGainAtEveryBlockEdge)
{
    EngineTest::Renderer renderer(rate, 512);
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    engine.idleSkipEnabled = false;
    EngineTest::addSampleClip(engine, 2, constantSource(120000, 0.5f), rate, 0.0, 5.0);
    auto& track = *engine.trackSlots[2];
    setLanes(track, {lane("volume", {{0.0, 1.0f, 0.0f, 0}, {4.0, 0.0f, 0.0f, 0}})});
    play(engine);

    auto gainAt = [](int sample)
    {
        const double beat = sample / samplesPerBeat;
        const double v = beat >= 4.0 ? 0.0 : 1.0 - beat / 4.0;
        return static_cast<float>(2.0 * v) * centre;
    };
    float from = gainAt(0);
    const int blocks = 96000 / 512 + 3;
    for (int k = 0; k < blocks; ++k)
    {
        const auto& out = renderer.block();
        const float to = gainAt(k * 512);
        for (int j = 0; j < 512; ++j)
        {
            const float expected = 0.5f * (from + (to - from) * static_cast<float>(j) / 512.0f);
            // The ramp accumulates in single precision: exact at the edge, close inside.
            const float tolerance = j == 0 ? 1e-6f : 5e-5f;
            ASSERT_NEAR(out.getSample(0, j), expected, tolerance) << "block " << k << " sample " << j;
            ASSERT_NEAR(out.getSample(1, j), expected, tolerance) << "block " << k << " sample " << j;
        }
        from = to;
    }
    EXPECT_EQ(engine.renderScratch[2].automation.count, 1);
}

// Where a loop wrap splits a block, each segment reads the lane at its own
// first beat: the segment after the wrap starts again at the loop start.
TEST(AutomationRender, EachSegmentReadsTheLaneAtItsOwnStart)
{
    EngineTest::Renderer renderer(rate, 512);
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    engine.idleSkipEnabled = false;
    EngineTest::addSampleClip(engine, 0, constantSource(48000, 0.5f), rate, 0.0, 2.0);
    auto& track = *engine.trackSlots[0];
    setLanes(track, {lane("track:volume", {{0.0, 1.0f, 0.0f, 0}, {4.0, 0.0f, 0.0f, 0}})});
    engine.loopEnabled = true;
    engine.loopState.setRange(0.0, 1000.0 / rate);
    play(engine);

    int global = 0;
    int wraps = 0;
    for (int k = 0; k < 12; ++k)
    {
        renderer.block();
        ASSERT_GE(engine.segmentCount, 1);
        const auto& last = engine.segmentContexts[static_cast<size_t>(engine.segmentCount - 1)];
        // The timeline sample of the last segment's start, from the loop.
        const int segmentStart = global + last.segmentOffset;
        const int timeline = segmentStart % 1000;
        EXPECT_NEAR(last.startBeats, timeline / samplesPerBeat, 1e-9) << k;
        const auto& list = engine.renderScratch[0].automation;
        ASSERT_EQ(list.count, 1);
        EXPECT_EQ(list.entries[0].cursor.laneBeat, last.startBeats);
        EXPECT_FLOAT_EQ(list.entries[0].value, static_cast<float>(1.0 - last.startBeats / 4.0)) << k;
        wraps += engine.segmentCount > 1 ? 1 : 0;
        global += 512;
    }
    EXPECT_GE(wraps, 5);
}

// An oscillator on a built-in effect parameter: each block the parameter is
// its base position plus depth x the oscillator's value at the block's
// middle phase, as a fraction of the range, and it returns to its base after.
TEST(AutomationRender, OscillatorOnAnEffectParameterFollowsTheModulationCurve)
{
    EngineTest::Renderer renderer(rate, 512);
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    engine.idleSkipEnabled = false;
    EngineTest::addSampleClip(engine, 1, constantSource(96000, 0.5f), rate, 0.0, 4.0);
    auto* slot = EngineTest::addTrackEffect(engine, 1, std::make_unique<GainParameterEffect>());
    auto* effect = static_cast<GainParameterEffect*>(slot->internalProcessor.get());

    auto settings = std::make_shared<ModulatorEngine::Settings>();
    settings->slots[0].type = ModulatorEngine::oscillator;
    settings->slots[0].waveform = 3;
    settings->slots[0].rate = 5.0f;
    slot->modulatorEngine.publishSettings(settings);
    auto table = std::make_shared<ModulatorEngine::TargetTable>();
    table->rows[0].targets[0] = {&effect->gain, 0.25f, 0.0f, 2.0f, 1, nullptr, 0};
    table->rows[0].count = 1;
    slot->modulatorEngine.publishTargets(table);
    play(engine);

    const double h = 5.0 / rate * 512.0;
    double phase = 0.0;
    for (int k = 0; k < 40; ++k)
    {
        renderer.block();
        ASSERT_EQ(effect->seen.size(), static_cast<size_t>(k + 1));
        const double middle = std::fmod(phase + h / 2.0, 1.0);
        const double expected = std::clamp(0.25 * std::sin(twoPi * middle) + 0.5, 0.0, 1.0) * 2.0;
        EXPECT_NEAR(effect->seen.back(), expected, 1e-5) << k;
        EXPECT_EQ(effect->gain, 1.0f) << k;
        phase = std::fmod(phase + h, 1.0);
    }
}

// Lanes of effect-slot mix and of a built-in effect parameter, and a
// master lane for the master chain's effect and the master volume.
TEST(AutomationRender, EffectAndMasterLanesReachTheirTargets)
{
    EngineTest::Renderer renderer(rate, 256);
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    engine.idleSkipEnabled = false;
    EngineTest::addSampleClip(engine, 3, constantSource(96000, 0.5f), rate, 0.0, 4.0);
    auto* slot = EngineTest::addTrackEffect(engine, 3, std::make_unique<GainParameterEffect>());
    auto* effect = static_cast<GainParameterEffect*>(slot->internalProcessor.get());
    auto& track = *engine.trackSlots[3];
    setLanes(track, {lane("effect:0:gain", {{0.0, 0.75f, 0.0f, 0}}),
                     lane("effect:0:slot_mix", {{0.0, 0.25f, 0.0f, 0}}),
                     lane("effect:7:gain", {{0.0, 0.1f, 0.0f, 0}})});

    auto master = std::make_unique<GainParameterEffect>();
    auto* masterEffect = master.get();
    auto* masterSlot = EngineTest::addMasterEffect(engine, std::move(master));
    masterSlot->prepare(256, rate);
    {
        const juce::SpinLock::ScopedLockType scoped(engine.masterAutomationLanesLock);
        engine.masterAutomationLanes = {lane("master_effect:0:gain", {{0.0, 0.25f, 0.0f, 0}}),
                                        lane("master:volume", {{0.0, 1.0f, 0.0f, 0}})};
    }
    engine.publishMasterAutomationLanes();
    play(engine);

    renderer.block();
    ASSERT_FALSE(effect->seen.empty());
    EXPECT_FLOAT_EQ(effect->seen.back(), 1.5f);
    EXPECT_FLOAT_EQ(effect->modulationOverrides[0], 0.75f);
    EXPECT_FLOAT_EQ(slot->appliedMix.load(), 0.25f);
    EXPECT_TRUE(std::isnan(slot->pendingMix.load()));
    ASSERT_FALSE(masterEffect->seen.empty());
    EXPECT_FLOAT_EQ(masterEffect->seen.back(), 0.5f);
    EXPECT_FLOAT_EQ(engine.automatedMasterVolume.load(), 1.5f);

    // v = 2/3 gives 1.0, the master volume itself: nothing to report.
    {
        const juce::SpinLock::ScopedLockType scoped(engine.masterAutomationLanesLock);
        engine.masterAutomationLanes = {lane("master:volume", {{0.0, 2.0f / 3.0f, 0.0f, 0}})};
    }
    engine.publishMasterAutomationLanes();
    // Without its lane the effect parameter is no longer automated.
    setLanes(track, {});
    renderer.block();
    EXPECT_FLOAT_EQ(engine.automatedMasterVolume.load(), -1.0f);
    EXPECT_EQ(effect->modulationOverrides[0], -1.0f);
    EXPECT_EQ(slot->appliedMix.load(), -1.0f);
}

// Playback writes into hosted parameters (automation of an instrument and of
// an effect, modulation of an effect) always carry the programmatic flag,
// and the flag is restored afterwards.
TEST(AutomationRender, HostedParameterWritesAreMarkedAsProgrammatic)
{
    EngineTest::Renderer renderer(rate, 256);
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    engine.idleSkipEnabled = false;

    // Track 0: a hosted instrument automated through "instrument:0".
    auto& instrumentTrack = *engine.trackSlots[0];
    auto* instrument = new RecordingPlugin();
    instrumentTrack.type.store(0);
    instrumentTrack.instrument = instrument;
    instrumentTrack.hasInstrument.store(true);
    setLanes(instrumentTrack,
             {lane("instrument:0", {{0.0, 0.9f, 0.0f, 0}}), lane("instrument:5", {{0.0, 0.9f, 0.0f, 0}})});

    // Track 1: a hosted effect automated through "effect:0:0" and another
    // modulated through its bridge.
    EngineTest::addSampleClip(engine, 1, constantSource(96000, 0.5f), rate, 0.0, 4.0);
    auto& effectTrack = *engine.trackSlots[1];
    std::vector<RecordingPlugin*> plugins;
    for (int i = 0; i < 2; ++i)
    {
        auto* effectSlot = new EffectSlot();
        auto* plugin = new RecordingPlugin();
        plugins.push_back(plugin);
        effectSlot->plugin = plugin;
        effectSlot->isInternal = false;
        {
            const juce::SpinLock::ScopedLockType scoped(effectTrack.effectSlotsLock);
            effectTrack.effectSlots.add(effectSlot);
        }
        effectSlot->prepare(256, rate);
    }
    effectTrack.publishEffectChain();
    setLanes(effectTrack, {lane("effect:0:0", {{0.0, 0.7f, 0.0f, 0}})});

    auto* modulated = effectTrack.effectSlots[1];
    ASSERT_NE(modulated->modulationBridge, nullptr);
    modulated->modulationBridge->publishActiveFlags({1});
    auto settings = std::make_shared<ModulatorEngine::Settings>();
    settings->slots[0].type = ModulatorEngine::midiController;
    settings->slots[0].injectedValue = 0.5f;
    settings->slots[0].injectionCounter = 1;
    modulated->modulatorEngine.publishSettings(settings);
    auto table = std::make_shared<ModulatorEngine::TargetTable>();
    table->rows[0].targets[0] = {&modulated->modulationBridge->values[0], 0.5f, 0.0f, 1.0f, 1, nullptr, 0};
    table->rows[0].count = 1;
    modulated->modulatorEngine.publishTargets(table);
    play(engine);

    for (int k = 0; k < 4; ++k)
    {
        renderer.block();
        EXPECT_FALSE(Corvane::programmaticParameterWrite);
    }
    EXPECT_FLOAT_EQ(instrument->parameter->getValue(), 0.9f);
    EXPECT_GT(instrument->parameter->writes, 0);
    EXPECT_EQ(instrument->parameter->unflaggedWrites, 0);

    ASSERT_EQ(plugins[0]->seen.size(), 4u);
    EXPECT_FLOAT_EQ(plugins[0]->seen.back(), 0.7f);
    EXPECT_EQ(plugins[0]->parameter->unflaggedWrites, 0);

    // Modulated by 0.5 x 0.5 from its base 0.2 while it processes, back to
    // the base afterwards.
    ASSERT_EQ(plugins[1]->seen.size(), 4u);
    EXPECT_FLOAT_EQ(plugins[1]->seen.back(), 0.45f);
    EXPECT_FLOAT_EQ(plugins[1]->parameter->getValue(), 0.2f);
    EXPECT_GT(plugins[1]->parameter->writes, 0);
    EXPECT_EQ(plugins[1]->parameter->unflaggedWrites, 0);
}

// Instrument output automation becomes the instrument stage's gain and pan.
TEST(AutomationRender, InstrumentOutputLanesSetTheAutomatedGainAndPan)
{
    EngineTest::Renderer renderer(rate, 256);
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    engine.idleSkipEnabled = false;
    auto& track = *engine.trackSlots[4];
    auto* instrument = new RecordingPlugin();
    track.type.store(0);
    track.instrument = instrument;
    track.hasInstrument.store(true);
    struct Case
    {
        float volume, pan, gainDb, panValue;
    };
    for (const auto& c :
         {Case{0.0f, 0.5f, -60.0f, 0.0f}, Case{1.0f, 0.0f, 20.0f, -1.0f}, Case{0.75f, 1.0f, 0.0f, 1.0f}})
    {
        setLanes(track, {lane("instrument-post-volume", {{0.0, c.volume, 0.0f, 0}}),
                         lane("instrument-post-pan", {{0.0, c.pan, 0.0f, 0}})});
        renderer.block();
        // The instrument stage took them this block: shown as lane values.
        EXPECT_FLOAT_EQ(track.midiState.displayedInstrumentGain.load(), (c.gainDb + 60.0f) / 80.0f)
            << c.volume;
        EXPECT_FLOAT_EQ(track.midiState.displayedInstrumentPan.load(), (c.panValue + 1.0f) * 0.5f) << c.pan;
        EXPECT_FLOAT_EQ(track.midiState.effectiveInstrumentGainDb, c.gainDb);
        EXPECT_FLOAT_EQ(track.midiState.effectiveInstrumentPan, c.panValue);
    }
}

// MIDI kinds go into the track MIDI on the forced channel (channel 1 when
// none is forced): the modulator engine of the instrument hears them.
TEST(AutomationRender, MidiLanesReachTheTrackMidi)
{
    EngineTest::Renderer renderer(rate, 256);
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    auto& track = *engine.trackSlots[5];
    auto* instrument = new RecordingPlugin();
    track.type.store(0);
    track.instrument = instrument;
    track.hasInstrument.store(true);
    auto settings = std::make_shared<ModulatorEngine::Settings>();
    settings->slots[0].type = ModulatorEngine::midiController;
    settings->slots[0].midiSource = 7;
    settings->slots[0].midiCc = 74;
    settings->slots[0].midiChannel = 1;
    track.modulatorEngine.publishSettings(settings);
    setLanes(track, {lane("instrument:midi:cc:74", {{0.0, 0.5f, 0.0f, 0}})});
    // The track is silent, so it is idle-skipped: its modulators still run
    // on the track MIDI.
    engine.idleSkipEnabled = true;
    for (int k = 0; k < 60; ++k)
        renderer.block();
    EXPECT_NEAR(track.modulatorEngine.slotValue(0), 64.0f / 127.0f, 1e-6);
    EXPECT_TRUE(std::isnan(track.midiState.automatedInstrumentGainDb.load()));
}

// With lanes, modulators and effect automation running, the render path
// neither allocates nor frees after the first block, serially and on workers.
TEST(AutomationRender, AutomatedRenderAllocatesNothingAfterTheFirstBlock)
{
    for (const int workers : {0, 4})
    {
        EngineTest::Renderer renderer(rate, 256);
        auto& engine = *renderer.engine;
        engine.setWorkerThreadCount(workers);
        engine.prepareToPlay(rate, 256);
        engine.idleSkipEnabled = false;
        for (int t = 0; t < 12; ++t)
        {
            EngineTest::addSampleClip(engine, t, constantSource(96000, 0.25f), rate, 0.0, 4.0);
            auto* slot = EngineTest::addTrackEffect(engine, t, std::make_unique<GainParameterEffect>());
            auto* effect = static_cast<GainParameterEffect*>(slot->internalProcessor.get());
            effect->seen.reserve(4096);
            auto settings = std::make_shared<ModulatorEngine::Settings>();
            settings->slots[0].type = ModulatorEngine::oscillator;
            settings->slots[1].type = ModulatorEngine::envelope;
            settings->slots[2].type = ModulatorEngine::stepSequencer;
            settings->slots[2].rate = 3.0f;
            slot->modulatorEngine.publishSettings(settings);
            auto table = std::make_shared<ModulatorEngine::TargetTable>();
            table->rows[0].targets[0] = {&effect->gain, 0.25f, 0.0f, 2.0f, 1, nullptr, 0};
            table->rows[0].count = 1;
            slot->modulatorEngine.publishTargets(table);
            setLanes(*engine.trackSlots[static_cast<size_t>(t)],
                     {lane("volume", {{0.0, 1.0f, 0.0f, 0}, {4.0, 0.0f, 0.5f, 2}}),
                      lane("effect:0:gain", {{0.0, 0.0f, 0.0f, 0}, {2.0, 1.0f, 0.0f, 0}}),
                      lane("effect:0:slot_pan", {{0.0, 0.5f, 0.0f, 0}}),
                      lane("instrument:midi:cc:11", {{0.0, 0.0f, 0.0f, 0}, {1.0, 1.0f, 0.0f, 0}})});
        }
        {
            const juce::SpinLock::ScopedLockType scoped(engine.masterAutomationLanesLock);
            engine.masterAutomationLanes = {
                lane("master:volume", {{0.0, 0.6f, 0.0f, 0}, {4.0, 0.1f, 0.0f, 0}})};
        }
        engine.publishMasterAutomationLanes();
        Corvane::AutomationWriteMask::Entry written{3, "pan"};
        engine.publishAutomationWriteMask({written});
        play(engine);
        renderer.block();

        const Corvane::RtSanity::RenderPathScope renderPath;
        const CorvaneTest::AllocationCounter::Window window;
        for (int b = 0; b < 40; ++b)
            renderer.block();
        EXPECT_EQ(window.allocations(), 0u) << "workers " << workers;
        EXPECT_EQ(window.deallocations(), 0u) << "workers " << workers;
    }
}
} // namespace
