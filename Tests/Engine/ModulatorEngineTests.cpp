#include "Engine/EngineTestSupport.h"

#include "Corvane/Engine/ModulatorEngine.h"
#include "Corvane/Engine/Track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586;

using Slot = ModulatorEngine::SlotSettings;

struct Modulators
{
    Modulators()
    {
        engine.prepare(rate);
        settings = std::make_shared<ModulatorEngine::Settings>();
    }

    // Republishes the settings after edit changed them.
    void set(int slot, const std::function<void(Slot&)>& edit)
    {
        auto next = std::make_shared<ModulatorEngine::Settings>(*settings);
        edit(next->slots[slot]);
        settings = next;
        engine.publishSettings(next);
    }

    void block(int n, const juce::MidiBuffer& midi = {})
    {
        engine.processMidi(midi);
        engine.advanceBlock(n);
    }

    ModulatorEngine engine;
    std::shared_ptr<ModulatorEngine::Settings> settings;
};

juce::MidiBuffer midiOf(std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (const auto& m : messages)
        midi.addEvent(m, position++);
    return midi;
}

TEST(ModulatorEngine, PointCountsFollowTheBlockLength)
{
    Modulators m;
    m.set(0, [](Slot& s) { s.type = ModulatorEngine::oscillator; });
    for (const auto& [n, points] : {std::pair{512, 9}, {4096, 33}, {10, 2}, {0, 0}, {8192, 33}, {65, 3}})
    {
        m.engine.advanceBlock(n);
        EXPECT_EQ(m.engine.pointCount(), points) << n;
    }
}

TEST(ModulatorEngine, OscillatorsFreeAndLockedToTheSong)
{
    Modulators m;
    m.set(0,
          [](Slot& s)
          {
              s.type = ModulatorEngine::oscillator;
              s.waveform = 3;
              s.rate = 2.0f;
          });
    // 2 Hz over 480 samples at 48 kHz: 0.02 of a cycle, reported at its middle.
    m.block(480);
    EXPECT_NEAR(m.engine.slotValue(0), std::sin(twoPi * 0.01), 1e-6);
    EXPECT_NEAR(m.engine.curve(0)[0], 0.0f, 1e-6);
    EXPECT_NEAR(m.engine.curve(0)[m.engine.pointCount() - 1], std::sin(twoPi * 0.02), 1e-6);
    m.block(480);
    EXPECT_NEAR(m.engine.curve(0)[0], std::sin(twoPi * 0.02), 1e-6);

    // Synced to 1/4 at 120 bpm it runs at 2 Hz; playing without retrigger its
    // phase at beat 10.25 is 0.25.
    m.set(1,
          [](Slot& s)
          {
              s.type = ModulatorEngine::oscillator;
              s.waveform = 2;
              s.tempoSync = 1;
              s.syncDivision = 16;
          });
    m.engine.setTransport(120.0f, 10.25, true);
    m.block(480);
    EXPECT_NEAR(m.engine.curve(1)[0], 2.0f * 0.25f - 1.0f, 1e-6);
    EXPECT_NEAR(m.engine.slotValue(1), 2.0f * 0.26f - 1.0f, 1e-5); // 0.02 cycles: middle at 0.26

    // Polarity: unipolar turns the bipolar saw into 0..1.
    m.set(1, [](Slot& s) { s.polarity = 1; });
    m.block(480);
    EXPECT_NEAR(m.engine.slotValue(1), 0.26f, 1e-5);

    // A disabled slot reports nothing.
    m.set(1, [](Slot& s) { s.disabled = 1; });
    m.block(480);
    EXPECT_EQ(m.engine.slotValue(1), 0.0f);
    EXPECT_EQ(m.engine.curve(1)[3], 0.0f);
}

TEST(ModulatorEngine, WaveformTable)
{
    struct Case
    {
        int waveform;
        double phase;
        float value;
    };
    const Case cases[] = {
        {1, 0.2, 1.0f},
        {1, 0.7, -1.0f},
        {2, 0.75, 0.5f},
        {3, 0.25, 1.0f},
        {99, 0.25, 1.0f},
        {4, 0.0, 0.3f},
        {4, 0.99, -0.1f},
        {5, 0.0, -0.0625f},
        {6, 0.25, 0.9375f},
        {7, 0.75, 0.0f},
        {7, 0.25, 1.0f},
        {8, 0.0, 1.0f},
        {10, 0.0, 0.0f},
        {10, 0.75, 1.0f},
        {11, 0.25, std::sin(3.0f)},
        {12, 0.25, std::sin(6.2831853f * 0.25f + 2.0f * std::sin(6.2831853f * 0.5f))},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ModulatorEngine::oscillatorValue(c.waveform, c.phase), c.value, 1e-5)
            << c.waveform << " at " << c.phase;
}

TEST(ModulatorEngine, EnvelopeFollowsHeldNotes)
{
    Modulators m;
    m.set(2,
          [](Slot& s)
          {
              s.type = ModulatorEngine::envelope;
              s.attackMs = 0.0f;
              s.decayMs = 100.0f;
              s.sustain = 0.5f;
              s.releaseMs = 50.0f;
          });
    m.block(128, midiOf({juce::MidiMessage::noteOn(1, 60, 0.8f), juce::MidiMessage::noteOn(1, 64, 0.8f)}));
    // Attack 0: at the top in the first advance, decaying from the next.
    EXPECT_EQ(m.engine.curve(2)[0], 0.0f);
    EXPECT_EQ(m.engine.curve(2)[1], 1.0f);
    EXPECT_LT(m.engine.curve(2)[2], 1.0f);
    EXPECT_EQ(m.engine.heldNoteCount(), 2);
    for (int i = 0; i < 400; ++i)
        m.block(128);
    EXPECT_EQ(m.engine.slotValue(2), 0.5f);

    // One of two notes released: still sustaining; the second starts the release.
    m.block(128, midiOf({juce::MidiMessage::noteOff(1, 60)}));
    EXPECT_EQ(m.engine.slotValue(2), 0.5f);
    m.block(128, midiOf({juce::MidiMessage::noteOff(1, 64)}));
    EXPECT_LT(m.engine.slotValue(2), 0.5f);
    EXPECT_EQ(m.engine.heldNoteCount(), 0);
    for (int i = 0; i < 200; ++i)
        m.block(128);
    EXPECT_EQ(m.engine.slotValue(2), 0.0f);
}

TEST(ModulatorEngine, MidiFollowersPolarityAndLearnEvents)
{
    Modulators m;
    m.set(0,
          [](Slot& s)
          {
              s.type = ModulatorEngine::midiController;
              s.midiSource = 2; // pitch bend
              s.polarity = 1;
          });
    m.set(1,
          [](Slot& s)
          {
              s.type = ModulatorEngine::midiController;
              s.midiSource = 7;
              s.midiCc = 7;
              s.polarity = 2;
          });
    m.set(3,
          [](Slot& s)
          {
              s.type = ModulatorEngine::midiController;
              s.midiSource = 0;
              s.midiChannel = 2; // only channel 2
          });
    m.block(64, midiOf({juce::MidiMessage::pitchWheel(1, 8192), juce::MidiMessage::controllerEvent(1, 7, 64),
                        juce::MidiMessage::controllerEvent(1, 1, 127)}));
    EXPECT_NEAR(m.engine.slotValue(0), 0.5f, 1e-6);
    EXPECT_NEAR(m.engine.slotValue(1), 0.0f, 1e-6);
    EXPECT_EQ(m.engine.slotValue(3), 0.0f);
    m.block(64, midiOf({juce::MidiMessage::controllerEvent(2, 1, 127)}));
    EXPECT_EQ(m.engine.slotValue(3), 1.0f);

    // Learn: the last controller event, with its serial, kind and channel.
    const auto word = m.engine.lastControllerEventWord();
    EXPECT_EQ(word >> 32, 4u);
    EXPECT_EQ((word >> 16) & 7u, 0u);
    EXPECT_EQ((word >> 8) & 31u, 2u);
    EXPECT_EQ(word & 0x7fu, 1u);

    // All notes off clears the held notes and records no event.
    m.block(64, midiOf({juce::MidiMessage::noteOn(1, 60, 0.5f)}));
    EXPECT_EQ(m.engine.heldNoteCount(), 1);
    m.block(64, midiOf({juce::MidiMessage::allNotesOff(1)}));
    EXPECT_EQ(m.engine.heldNoteCount(), 0);
    EXPECT_EQ(m.engine.lastControllerEventWord(), word);

    // A reset returns a follower to its rest value; an injection sets it.
    m.set(1, [](Slot& s) { s.resetCounter = 1; });
    m.block(64);
    EXPECT_NEAR(m.engine.slotValue(1), 0.0f, 1e-6); // rest 64/127 is bipolar 0
    m.set(1,
          [](Slot& s)
          {
              s.injectedValue = 1.0f;
              s.injectionCounter = 1;
          });
    m.block(64);
    EXPECT_NEAR(m.engine.slotValue(1), 1.0f, 1e-6);
}

TEST(ModulatorEngine, StepSequencerAtRestAndRunning)
{
    Modulators m;
    m.set(4,
          [](Slot& s)
          {
              s.type = ModulatorEngine::stepSequencer;
              s.rate = 0.0f;
              s.stepCount = 4;
              s.steps[0] = 0.1f;
              s.steps[1] = 0.4f;
              s.steps[2] = 0.7f;
              s.steps[3] = 1.0f;
          });
    m.block(512);
    EXPECT_EQ(m.engine.slotCurrentStep(4), 0);
    for (int j = 0; j < m.engine.pointCount(); ++j)
        EXPECT_EQ(m.engine.curve(4)[j], 0.1f);

    // 4 steps per second for a quarter second: one full step.
    m.set(4, [](Slot& s) { s.rate = 4.0f; });
    m.block(12000);
    EXPECT_EQ(m.engine.slotCurrentStep(4), 0);
    m.block(12000);
    EXPECT_EQ(m.engine.slotCurrentStep(4), 1);
    EXPECT_EQ(m.engine.slotValue(4), 0.4f);
}

//==============================================================================
struct Targets
{
    Targets()
    {
        modulators.set(0, [](Slot& s) { inject(s, 0.5f); });
        modulators.set(1, [](Slot& s) { inject(s, 0.5f); });
    }

    static void inject(Slot& s, float value)
    {
        s.type = ModulatorEngine::midiController;
        s.injectedValue = value;
        s.injectionCounter += 1;
    }

    void connect(int slot, float* target, float depth, float min, float max, int scale = 0)
    {
        auto next = std::make_shared<ModulatorEngine::TargetTable>(table);
        auto& row = next->rows[slot];
        row.targets[row.count++] = {target, depth, min, max, 1, nullptr, scale};
        table = *next;
        modulators.engine.publishTargets(next);
    }

    void evaluate()
    {
        modulators.block(256);
        modulators.engine.applyToTargets();
    }

    Modulators modulators;
    ModulatorEngine::TargetTable table;
};

TEST(ModulationTargets, OffsetsAddUpWithinTheRange)
{
    Targets t;
    float linear = 0.3f;
    float frequency = 200.0f;
    t.connect(0, &linear, 0.4f, 0.0f, 1.0f);
    t.connect(1, &linear, 0.4f, 0.0f, 1.0f);
    t.connect(0, &frequency, 0.4f, 20.0f, 20000.0f, 1);
    t.connect(1, &frequency, 0.4f, 20.0f, 20000.0f, 1);
    t.evaluate();
    EXPECT_NEAR(linear, 0.7f, 1e-6);
    EXPECT_NEAR(frequency, 20.0 * std::exp((1.0 / 3.0 + 0.4) * std::log(1000.0)), 0.05);
    EXPECT_NEAR(frequency, 3170.0f, 1.0f);
    EXPECT_EQ(t.modulators.engine.accumulatorsInUse(), 2);

    // Untouched targets return to their base; one moved meanwhile keeps its value.
    frequency = 555.0f;
    t.modulators.engine.restoreTargets();
    EXPECT_EQ(linear, 0.3f);
    EXPECT_EQ(frequency, 555.0f);
    EXPECT_EQ(t.modulators.engine.accumulatorsInUse(), 0);
}

TEST(ModulationTargets, ClampsAndIgnoresWhatCannotBeModulated)
{
    Targets t;
    float high = 0.9f, low = 0.1f, flat = 0.5f, inactive = 0.5f, disabled = 0.5f;
    t.connect(0, &high, 1.0f, 0.0f, 1.0f);
    t.connect(0, &low, -1.0f, 0.0f, 1.0f);
    t.connect(0, &flat, 1.0f, 0.5f, 0.5f);
    t.connect(0, &inactive, 1.0f, 0.0f, 1.0f);
    t.table.rows[0].targets[3].active = 0;
    t.modulators.engine.publishTargets(std::make_shared<ModulatorEngine::TargetTable>(t.table));
    t.modulators.set(2, [](Slot& s) { Targets::inject(s, 0.5f); });
    t.modulators.set(2, [](Slot& s) { s.disabled = 1; });
    t.connect(2, &disabled, 1.0f, 0.0f, 1.0f);
    t.evaluate();
    EXPECT_EQ(high, 1.0f);
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(flat, 0.5f);
    EXPECT_EQ(inactive, 0.5f);
    EXPECT_EQ(disabled, 0.5f);
}

TEST(ModulationTargets, AFullTableUsesEveryAccumulator)
{
    Targets t;
    std::array<float, 64> values{};
    ModulatorEngine::TargetTable table;
    for (int s = 0; s < 8; ++s)
    {
        t.modulators.set(s, [](Slot& slot) { Targets::inject(slot, 0.5f); });
        for (int k = 0; k < 8; ++k)
            table.rows[s].targets[k] = {
                &values[static_cast<size_t>(s * 8 + k)], 0.25f, 0.0f, 1.0f, 1, nullptr, 0};
        table.rows[s].count = 8;
    }
    t.modulators.engine.publishTargets(std::make_shared<ModulatorEngine::TargetTable>(table));
    t.evaluate();
    EXPECT_EQ(t.modulators.engine.accumulatorsInUse(), 64);
    EXPECT_EQ(values[63], 0.125f);

    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(values[static_cast<size_t>(k)], 0.125f) << k;
    t.modulators.engine.restoreTargets();
    EXPECT_EQ(values[0], 0.0f);
}

TEST(ModulationTargets, CurvesFollowThePointsInTheParameterUnits)
{
    Targets t;
    t.modulators.set(0,
                     [](Slot& s)
                     {
                         s = Slot{};
                         s.type = ModulatorEngine::oscillator;
                         s.waveform = 2;
                         s.rate = 1.0f;
                     });
    t.modulators.set(1, [](Slot& s) { s.type = ModulatorEngine::off; });
    float gain = 5.0f;
    ModulationCurve curve;
    auto table = std::make_shared<ModulatorEngine::TargetTable>();
    table->rows[0].targets[0] = {&gain, 0.5f, 0.0f, 10.0f, 1, &curve, 0};
    table->rows[0].count = 1;
    t.modulators.engine.publishTargets(table);
    t.evaluate();
    const int p = t.modulators.engine.pointCount();
    ASSERT_EQ(curve.valid, 1);
    ASSERT_EQ(curve.count, p);
    for (int k = 0; k < p; ++k)
        EXPECT_NEAR(curve.values[k], (0.5f + 0.5f * t.modulators.engine.curve(0)[k]) * 10.0f, 1e-4) << k;
    t.modulators.engine.restoreTargets();
    EXPECT_EQ(curve.valid, 0);
    EXPECT_EQ(gain, 5.0f);
}

// Resetting copies the published table and switches every connection off.
TEST(ModulationTargets, ResetKeepsTargetsButDisablesThem)
{
    Track track;
    float value = 0.0f;
    auto table = std::make_shared<ModulatorEngine::TargetTable>();
    for (auto& row : table->rows)
    {
        row.targets[0] = {&value, 0.5f, 0.0f, 1.0f, 1, nullptr, 0};
        row.count = 1;
    }
    track.modulatorEngine.publishTargets(table);
    track.resetModulationTargets();
    const auto* reset = track.modulatorEngine.targetTable.current();
    ASSERT_NE(reset, nullptr);
    ASSERT_NE(reset, table.get());
    for (const auto& row : reset->rows)
    {
        EXPECT_EQ(row.count, 0);
        EXPECT_EQ(row.targets[0].active, 0);
        EXPECT_EQ(row.targets[0].target, &value);
        EXPECT_EQ(row.targets[0].depth, 0.5f);
    }
}
} // namespace
