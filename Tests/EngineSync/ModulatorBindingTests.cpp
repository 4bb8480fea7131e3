#include "Corvane/Engine/ModulatorEngine.h"
#include "Corvane/Engine/Sync/ModulatorSlotBinding.h"
#include "Corvane/Engine/VstModulationBridge.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CorvaneStore;

namespace
{
// A plug-in with n float parameters, enough for the parameter bridge.
class ParameterPlugin : public juce::AudioPluginInstance
{
public:
    explicit ParameterPlugin(int n)
    {
        for (int i = 0; i < n; ++i)
            juce::AudioProcessor::addParameter(
                new juce::AudioParameterFloat(juce::ParameterID("p" + juce::String(i), 1),
                                              "P" + juce::String(i), 0.0f, 1.0f, 0.25f * (i % 4)));
    }
    const juce::String getName() const override { return "Parameters"; }
    void fillInPluginDescription(juce::PluginDescription& d) const override { d.name = getName(); }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

juce::var connection(const juce::String& paramId, double depth, int scope = -1)
{
    auto* o = new juce::DynamicObject();
    o->setProperty("paramId", paramId);
    o->setProperty("depth", depth);
    o->setProperty("scopeRootIndex", scope);
    return juce::var(o);
}

juce::var modulator(int type, juce::Array<juce::var> connections, int slot = -1)
{
    auto* o = new juce::DynamicObject();
    o->setProperty("type", type);
    o->setProperty("rateHz", 2.5);
    o->setProperty("connections", connections);
    if (slot >= 0)
        o->setProperty("slot", slot);
    return juce::var(o);
}

juce::var list(juce::Array<juce::var> items)
{
    return juce::var(items);
}

struct BridgeFixture : ::testing::Test
{
    BridgeFixture() : plugin(16) { bridge.bind(&plugin); }

    const VstModulationBridge::ActiveFlagSet* flags() const { return bridge.activeFlags.load().get(); }

    ParameterPlugin plugin;
    VstModulationBridge bridge;
    ModulatorEngine engine;
};
} // namespace

TEST_F(BridgeFixture, BoundPluginParameterPublishesRowCountsAndItsActiveFlag)
{
    ModulationTargetContext context;
    context.pluginBridge = &bridge;
    bindModulatorSlots(engine,
                       list({modulator(1, {connection("vst:12", 0.4), connection("vst:3", 0.2)}),
                             modulator(2, {connection("vst:5", 1.0)}, 4)}),
                       context);

    const auto table = engine.targetTable.load();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows[0].count, 2);
    EXPECT_EQ(table->rows[4].count, 1);
    for (int row : {1, 2, 3, 5, 6, 7})
        EXPECT_EQ(table->rows[row].count, 0) << row;
    const auto& first = table->rows[0].targets[0];
    EXPECT_EQ(first.target, &bridge.values[12]);
    EXPECT_FLOAT_EQ(first.depth, 0.4f);
    EXPECT_FLOAT_EQ(first.min, 0.0f);
    EXPECT_FLOAT_EQ(first.max, 1.0f);
    EXPECT_EQ(first.active, 1);
    EXPECT_FALSE(table->rows[0].targets[2].active);

    const auto settings = engine.settings.load();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->slots[0].type, 1);
    EXPECT_FLOAT_EQ(settings->slots[0].rate, 2.5f);
    EXPECT_EQ(settings->slots[4].type, 2);
    // Rows no element names take the empty defaults.
    EXPECT_EQ(settings->slots[1].type, 0);
    EXPECT_EQ(settings->slots[1].waveform, 9);
    EXPECT_EQ(settings->slots[1].syncDivision, 8);
    EXPECT_EQ(settings->slots[1].tempoSync, 1);

    ASSERT_NE(flags(), nullptr);
    ASSERT_EQ(flags()->flags.size(), 16u);
    EXPECT_EQ(flags()->setCount, 3);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(flags()->flags[i] != 0, i == 12 || i == 3 || i == 5) << i;

    // Rebinding with fewer connections clears the flags it no longer uses.
    bindModulatorSlots(engine, list({modulator(1, {connection("vst:12", 0.4)})}), context);
    EXPECT_EQ(flags()->setCount, 1);
    EXPECT_NE(flags()->flags[12], 0);
    EXPECT_EQ(engine.targetTable.load()->rows[4].count, 0);
}

TEST_F(BridgeFixture, TargetEdgeCases)
{
    ModulationTargetContext context;
    context.pluginBridge = &bridge;
    juce::Array<juce::var> ten;
    for (int i = 0; i < 10; ++i)
        ten.add(connection("vst:" + juce::String(i), 0.5));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    bindModulatorSlots(engine,
                       list({modulator(1, ten),
                             modulator(1, {connection("", 1.0), connection("instrument-post-volume", 1.0),
                                           connection("vst:1", nan)}),
                             modulator(3, {connection("vst:2", 1.0)}, 9)}),
                       context);
    const auto table = engine.targetTable.load();
    // Eight targets at most; the last two connections are dropped.
    EXPECT_EQ(table->rows[0].count, 8);
    EXPECT_EQ(flags()->setCount, 8);
    EXPECT_EQ(flags()->flags[8], 0);
    // Empty ids and an instrument target on a slot without one are passed over; NaN depth is 0.
    EXPECT_EQ(table->rows[1].count, 1);
    EXPECT_EQ(table->rows[1].targets[0].target, &bridge.values[1]);
    EXPECT_EQ(table->rows[1].targets[0].depth, 0.0f);
    EXPECT_EQ(table->rows[1].targets[0].min, 0.0f);
    // Slot 9 is out of range: nothing changes.
    EXPECT_EQ(engine.settings.load()->slots[2].type, 0);

    // An empty list clears every row and every flag.
    bindModulatorSlots(engine, list({}), context);
    for (const auto& row : engine.targetTable.load()->rows)
    {
        EXPECT_EQ(row.count, 0);
        for (const auto& target : row.targets)
            EXPECT_FALSE(target.active);
    }
    EXPECT_EQ(flags()->setCount, 0);
}

TEST(ModulatorBinding, InstrumentOutputTargetsAndTheMidiSourceCounter)
{
    ModulatorEngine engine;
    float volume = 0.0f;
    float pan = 0.0f;
    ModulationTargetContext context;
    context.instrumentPostVolume = &volume;
    context.instrumentPostPan = &pan;
    auto element =
        modulator(3, {connection("instrument-post-volume", 0.5), connection("instrument-post-pan", 1.0)});
    bindModulatorSlots(engine, list({element}), context);
    auto table = engine.targetTable.load();
    EXPECT_EQ(table->rows[0].count, 2);
    EXPECT_EQ(table->rows[0].targets[0].target, &volume);
    EXPECT_FLOAT_EQ(table->rows[0].targets[0].min, -60.0f);
    EXPECT_FLOAT_EQ(table->rows[0].targets[0].max, 20.0f);
    EXPECT_EQ(table->rows[0].targets[1].target, &pan);
    EXPECT_FLOAT_EQ(table->rows[0].targets[1].min, -1.0f);
    const int counter = engine.settings.load()->slots[0].resetCounter;

    // A rate change leaves the MIDI source alone; a controller change moves it once.
    element.getDynamicObject()->setProperty("rateHz", 4.0);
    bindModulatorSlots(engine, list({element}), context);
    EXPECT_EQ(engine.settings.load()->slots[0].resetCounter, counter);
    element.getDynamicObject()->setProperty("midiCc", 74);
    bindModulatorSlots(engine, list({element}), context);
    EXPECT_EQ(engine.settings.load()->slots[0].resetCounter, counter + 1);
    EXPECT_EQ(engine.settings.load()->slots[0].midiCc, 74);

    clearModulatorTargets(engine, nullptr);
    EXPECT_EQ(engine.targetTable.load()->rows[0].count, 0);
    EXPECT_EQ(engine.settings.load()->slots[0].midiCc, 74);
}
