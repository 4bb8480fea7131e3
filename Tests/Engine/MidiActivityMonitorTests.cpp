#include "Engine/InstrumentTestSupport.h"

#include "Corvane/Devices/MidiEffects/InternalMidiEffectProcessor.h"
#include "Corvane/Engine/MidiActivityMonitor.h"
#include "Corvane/Engine/MidiEffectSlot.h"

#include <gtest/gtest.h>

namespace
{
using Corvane::MidiActivityMonitor;
using namespace EngineTest;

void record(MidiActivityMonitor& monitor, const juce::MidiMessage& message)
{
    monitor.record(message.getRawData(), message.getRawDataSize());
}

juce::MidiMessage on(int note, int velocity, int channel = 1)
{
    return juce::MidiMessage::noteOn(channel, note, static_cast<juce::uint8>(velocity));
}

juce::MidiMessage off(int note, int channel = 1)
{
    return juce::MidiMessage::noteOff(channel, note, static_cast<juce::uint8>(0));
}

TEST(MidiActivityMonitor, HeldNotesCountsAndChannelSilence)
{
    MidiActivityMonitor monitor;
    record(monitor, on(60, 127));
    record(monitor, on(60, 64));
    record(monitor, off(60));
    EXPECT_EQ(monitor.heldCount(60), 1);
    EXPECT_FLOAT_EQ(monitor.heldVelocity(60), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(monitor.peakLevel(60), 1.0f);
    record(monitor, off(60));
    EXPECT_EQ(monitor.heldCount(60), 0);
    EXPECT_EQ(monitor.heldVelocity(60), 0.0f);
    // A note-off without a note-on, and a zero-velocity note-on.
    record(monitor, off(61));
    record(monitor, on(62, 0));
    EXPECT_EQ(monitor.heldCount(61), 0);
    EXPECT_EQ(monitor.heldCount(62), 0);

    // All-notes-off on channel 2 clears only the notes last struck there.
    record(monitor, on(40, 100, 2));
    record(monitor, on(41, 100, 3));
    record(monitor, juce::MidiMessage::channelPressureChange(3, 127));
    EXPECT_FLOAT_EQ(monitor.pressure(41), 1.0f);
    EXPECT_EQ(monitor.pressure(40), 0.0f);
    record(monitor, juce::MidiMessage::allNotesOff(2));
    EXPECT_EQ(monitor.heldCount(40), 0);
    EXPECT_EQ(monitor.heldCount(41), 1);
    EXPECT_EQ(monitor.noteChannel(41), 3);
    // Reset-all-controllers clears the channel's pressures and controllers.
    record(monitor, juce::MidiMessage::controllerEvent(3, 1, 127));
    record(monitor, juce::MidiMessage::controllerEvent(3, 84, 64));
    EXPECT_FLOAT_EQ(monitor.modulationWheel(3), 1.0f);
    EXPECT_EQ(monitor.portamentoOn(3), 1);
    EXPECT_FLOAT_EQ(monitor.portamentoTime(3), 64.0f / 127.0f);
    record(monitor, juce::MidiMessage::controllerEvent(3, 65, 63));
    EXPECT_EQ(monitor.portamentoOn(3), 0);
    record(monitor, juce::MidiMessage::controllerEvent(3, 65, 64));
    record(monitor, juce::MidiMessage::controllerEvent(3, 121, 0));
    EXPECT_EQ(monitor.modulationWheel(3), 0.0f);
    EXPECT_EQ(monitor.portamentoOn(3), 0);
    EXPECT_EQ(monitor.pressure(41), 0.0f);
    EXPECT_EQ(monitor.heldCount(41), 1);

    monitor.clear();
    EXPECT_EQ(monitor.heldCount(41), 0);
    EXPECT_FLOAT_EQ(monitor.peakLevel(41), 100.0f / 127.0f);
    monitor.reset();
    EXPECT_EQ(monitor.peakLevel(41), 0.0f);
}

TEST(MidiActivityMonitor, PitchWheelPackingAndDecay)
{
    MidiActivityMonitor monitor;
    for (const auto& [value, expected] :
         std::vector<std::pair<int, float>>{{0, -1.0f}, {8192, 0.0f}, {16383, 0.9998779f}})
    {
        record(monitor, juce::MidiMessage::pitchWheel(5, value));
        EXPECT_NEAR(monitor.pitchBend(5), expected, 1e-7) << value;
    }

    struct Case
    {
        juce::MidiMessage message;
        std::uint64_t packed;
    };
    const std::uint8_t sysex[] = {0xF0, 1, 2, 3, 0xF7};
    for (const auto& c :
         {Case{on(60, 100, 2), 0 | 2u << 8 | 60u << 16 | 100u << 24},
          Case{on(60, 0, 2), 1 | 2u << 8 | 60u << 16},
          Case{juce::MidiMessage::noteOff(16, 61, static_cast<juce::uint8>(30)),
               1 | 16u << 8 | 61u << 16 | 30u << 24},
          Case{juce::MidiMessage::controllerEvent(1, 7, 99), 2 | 1u << 8 | 7u << 16 | 99u << 24},
          Case{juce::MidiMessage::pitchWheel(3, 16383), 3 | 3u << 8 | 16383ull << 32},
          Case{juce::MidiMessage::aftertouchChange(4, 70, 33), 4 | 4u << 8 | 70u << 16 | 33u << 24},
          Case{juce::MidiMessage::channelPressureChange(6, 90), 5 | 6u << 8 | 90u << 16},
          Case{juce::MidiMessage::programChange(7, 12), 6 | 7u << 8 | 12u << 16},
          Case{juce::MidiMessage(sysex, 5), 7 | 3ull << 48},
          Case{juce::MidiMessage::midiClock(), 8 | 0xF0u << 16}})
        EXPECT_EQ(MidiActivityMonitor::pack(c.message.getRawData(), c.message.getRawDataSize()), c.packed)
            << c.message.getDescription();

    // A peak of 1.0 reaches 0 after 88 decays of 0.9; pressure falls by 0.96.
    record(monitor, on(10, 127));
    record(monitor, juce::MidiMessage::aftertouchChange(1, 10, 127));
    for (int i = 0; i < 87; ++i)
        monitor.decay(0.9f);
    EXPECT_GT(monitor.peakLevel(10), 0.0f);
    monitor.decay(0.9f);
    EXPECT_EQ(monitor.peakLevel(10), 0.0f);
    EXPECT_NEAR(monitor.pressure(10), std::pow(0.96, 88), 1e-5); // the given factor plays no role
}

TEST(MidiActivityMonitor, ReaderBehindKeepsTheLastRing)
{
    MidiActivityMonitor monitor;
    std::int32_t cursor = 0;
    std::vector<MidiActivityMonitor::Event> events;
    for (int i = 0; i < 200; ++i)
        record(monitor, juce::MidiMessage::controllerEvent(1, 7, i % 128));
    monitor.readEvents(cursor, events);
    ASSERT_EQ(events.size(), 128u);
    EXPECT_EQ(cursor, 200);
    EXPECT_EQ((events.front().low >> 24) & 0xFF, static_cast<std::uint64_t>(72 % 128));
    EXPECT_EQ((events.back().low >> 24) & 0xFF, static_cast<std::uint64_t>(199 % 128));
    events.clear();
    record(monitor, on(1, 1));
    monitor.readEvents(cursor, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].low & 0xFF, 0u);
    EXPECT_EQ(events[0].high, 0u);
    monitor.readEvents(cursor, events);
    EXPECT_EQ(events.size(), 1u);
}
} // namespace

namespace
{
// A hosted MIDI plug-in that swallows the MIDI it is given and remembers
// its block lengths and the messages it saw.
class SwallowingMidiPlugin : public TestHostedInstrument
{
public:
    SwallowingMidiPlugin() : TestHostedInstrument("Swallower") {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        lengths.push_back(buffer.getNumSamples());
        for (const auto metadata : midi)
            seen.push_back(metadata.getMessage());
        midi.clear();
    }
    bool producesMidi() const override { return makesMidi; }
    bool makesMidi = false;
    std::vector<int> lengths;
    std::vector<juce::MidiMessage> seen;
};

class CountingMidiEffect : public Corvane::InternalMidiEffectProcessor
{
public:
    void prepare(double, int) override {}
    void process(juce::MidiBuffer&, int, double, double) override {}
    void reset() override { ++resets; }
    void setState(const juce::var&) override {}
    juce::var getState() const override { return {}; }
    int resets = 0;
};

TEST(MidiEffectSlotOperations, HostedProcessFlushAndSizes)
{
    MidiEffectSlot slot;
    auto* plugin = new SwallowingMidiPlugin();
    slot.plugin = plugin;
    slot.builtIn = false;
    slot.internalProcessor = std::make_unique<CountingMidiEffect>();
    slot.prepare(256, 48000.0);
    // 4 x the block size, and the parameter bridge bound.
    EXPECT_EQ(slot.scratchAudio.getNumSamples(), 1024);
    ASSERT_NE(slot.modulationBridge, nullptr);
    EXPECT_EQ(slot.modulationBridge->getInstance(), plugin);

    juce::MidiBuffer midi;
    midi.addEvent(on(60, 100), 10);
    midi.addEvent(off(60), 900);
    ASSERT_TRUE(slot.processHosted(midi, 1024));
    // It made no MIDI: the track's events pass unchanged; it saw them.
    EXPECT_EQ(midi.getNumEvents(), 2);
    EXPECT_EQ(plugin->seen.size(), 2u);
    EXPECT_EQ(plugin->lengths.back(), 1024);
    plugin->makesMidi = true;
    ASSERT_TRUE(slot.processHosted(midi, 512));
    EXPECT_TRUE(midi.isEmpty());

    // A flush runs the channel silence over at most 64 samples.
    plugin->seen.clear();
    slot.activityMonitor.record(on(5, 100).getRawData(), 3);
    slot.flushNotes(true, 512);
    EXPECT_EQ(plugin->lengths.back(), 64);
    EXPECT_EQ(plugin->seen.size(), 48u);
    EXPECT_EQ(slot.activityMonitor.heldCount(5), 0);
    EXPECT_EQ(slot.activityMonitor.peakLevel(5), 0.0f);
    EXPECT_EQ(static_cast<CountingMidiEffect*>(slot.internalProcessor.get())->resets, 1);
    slot.flushNotes(true, 16);
    EXPECT_EQ(plugin->lengths.back(), 16);
    const auto calls = plugin->lengths.size();
    slot.flushNotes(false, 16);
    EXPECT_EQ(plugin->lengths.size(), calls);

    // A crashed plug-in is never called again; the built-in part still resets.
    slot.crashed.store(true);
    slot.flushNotes(true, 256);
    EXPECT_EQ(plugin->lengths.size(), calls);
    EXPECT_EQ(static_cast<CountingMidiEffect*>(slot.internalProcessor.get())->resets, 4);
}

// In the render: a flush mark set by the sync is taken before the slot's
// next block, and what the slot passes on reaches its monitor.
TEST(MidiEffectSlotOperations, RenderTakesTheFlushMarkAndRecordsActivity)
{
    Renderer renderer{48000.0, 256};
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    addInstrumentTrack(engine, 0, std::make_unique<Corvane::TestSineInstrument>());
    addNotesClip(engine, 0, 0.0, 4.0, {noteOn(0.0, 64, 90), noteOff(2.0, 64)});
    auto* slot = new MidiEffectSlot();
    auto effect = std::make_unique<CountingMidiEffect>();
    auto* counting = effect.get();
    slot->internalProcessor = std::move(effect);
    slot->prepare(256, 48000.0);
    auto* track = engine.trackSlots[0].get();
    {
        const juce::SpinLock::ScopedLockType scoped(track->midiEffectSlotsLock);
        track->midiEffectSlots.add(slot);
    }
    track->publishMidiEffectChain();
    playTransport(engine);
    renderer.block();
    EXPECT_EQ(slot->activityMonitor.heldCount(64), 1);
    EXPECT_FLOAT_EQ(slot->activityMonitor.heldVelocity(64), 90.0f / 127.0f);
    const float peak = slot->activityMonitor.peakLevel(64);
    renderer.block();
    EXPECT_FLOAT_EQ(slot->activityMonitor.peakLevel(64), peak * 0.9f);

    const int resets = counting->resets;
    slot->noteFlushMark.store(true);
    renderer.block();
    EXPECT_FALSE(slot->noteFlushMark.load());
    EXPECT_EQ(counting->resets, resets + 1);
    EXPECT_EQ(slot->activityMonitor.heldCount(64), 0);
    std::int32_t cursor = 0;
    std::vector<MidiActivityMonitor::Event> events;
    slot->activityMonitor.readEvents(cursor, events);
    EXPECT_FALSE(events.empty());
}
} // namespace
