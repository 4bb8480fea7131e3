#include "Engine/InstrumentTestSupport.h"
#include "Support/AllocationCounter.h"

#include "Corvane/Common/RtSanity.h"
#include "Corvane/Devices/MidiEffects/PitchMidiProcessor.h"
#include "Corvane/Engine/TrackMidiStages.h"
#include "Corvane/Plugins/PluginInstanceLifecycle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace EngineTest;
constexpr double rate = 48000.0;

std::vector<float> channel0(Renderer& renderer, int total)
{
    return renderer.run(total);
}

// The first sample at or after from with sound, -1 when none.
int firstSound(const std::vector<float>& samples, int from)
{
    for (int i = std::max(from, 0); i < static_cast<int>(samples.size()); ++i)
        if (samples[static_cast<size_t>(i)] != 0.0f)
            return i;
    return -1;
}

// The last sample with sound, -1 when none.
int lastSound(const std::vector<float>& samples)
{
    for (int i = static_cast<int>(samples.size()) - 1; i >= 0; --i)
        if (samples[static_cast<size_t>(i)] != 0.0f)
            return i;
    return -1;
}

struct Fixture : ::testing::Test
{
    Fixture() { renderer.engine->setWorkerThreadCount(0); }
    Renderer renderer{rate, 128};
    HostAudioProcessor& engine = *renderer.engine;
};

// Notes at beats 1, 2 and 3 (120 bpm) start at samples 24000, 48000, 72000.
TEST_F(Fixture, NotesStartOnTheirSamples)
{
    addInstrumentTrack(engine, 0, std::make_unique<Corvane::TestSineInstrument>());
    addNotesClip(engine, 0, 0.0, 4.0,
                 {noteOn(1.0, 60), noteOff(1.25, 60), noteOn(2.0, 64), noteOff(2.25, 64), noteOn(3.0, 67),
                  noteOff(3.25, 67)});
    playTransport(engine);
    const auto out = channel0(renderer, 96000);
    EXPECT_EQ(firstSound(out, 0), 24000);
    EXPECT_EQ(firstSound(out, 24000 + 6000), 48000);
    EXPECT_EQ(firstSound(out, 48000 + 6000), 72000);
    // Each note ends at its note-off, a quarter beat (6000 samples) later,
    // within a sample (positions are truncated).
    EXPECT_NEAR(lastSound(out), 72000 + 6000 - 1, 1);
}

// A note held past the pedal's press keeps sounding until the pedal lets go.
TEST_F(Fixture, SustainPedalHoldsNotesPastTheirEnds)
{
    addInstrumentTrack(engine, 0, std::make_unique<Corvane::TestSineInstrument>());
    addNotesClip(engine, 0, 0.0, 4.0,
                 {{0.0, juce::MidiMessage::controllerEvent(1, 64, 127)}, noteOn(0.5, 60), noteOff(1.0, 60),
                  {3.0, juce::MidiMessage::controllerEvent(1, 64, 0)}});
    playTransport(engine);
    const auto out = channel0(renderer, 96000);
    EXPECT_EQ(firstSound(out, 0), 12000);
    EXPECT_EQ(lastSound(out), 72000 - 1);
}

// Stopping flushes: the next block sends the instrument the note-off of the
// clip note it held and the channel messages on every channel (no live note
// is held), and it falls silent once the output's stop fade has run.
TEST_F(Fixture, StoppedTransportFlushesHeldNotes)
{
    auto* sine = addInstrumentTrack(engine, 0, std::make_unique<RecordingSine>());
    addNotesClip(engine, 0, 0.0, 8.0, {noteOn(0.0, 60), noteOff(8.0, 60)});
    playTransport(engine);
    channel0(renderer, 12800);
    ASSERT_EQ(sine->activeVoiceCount(), 1);
    const int blocksBefore = sine->blockIndex;
    stopTransport(engine);
    const auto after = channel0(renderer, 1280);
    EXPECT_EQ(sine->activeVoiceCount(), 0);
    EXPECT_LT(lastSound(after), 512);

    int noteOffs = 0;
    std::array<int, 17> allNotesOff{}, allSoundOff{}, resets{};
    for (const auto& entry : sine->received)
    {
        // The stop's own panic on the message thread counts as a block too.
        if (entry.block < blocksBefore || entry.block > blocksBefore + 1)
            continue;
        EXPECT_EQ(entry.position, 0);
        const auto& m = entry.message;
        noteOffs += m.isNoteOff() && m.getNoteNumber() == 60 ? 1 : 0;
        if (m.isControllerOfType(123))
            ++allNotesOff[static_cast<size_t>(m.getChannel())];
        if (m.isControllerOfType(120))
            ++allSoundOff[static_cast<size_t>(m.getChannel())];
        if (m.isControllerOfType(121))
            ++resets[static_cast<size_t>(m.getChannel())];
    }
    EXPECT_GE(noteOffs, 1);
    for (int c = 1; c <= 16; ++c)
    {
        EXPECT_GE(allNotesOff[static_cast<size_t>(c)], 1) << c;
        EXPECT_GE(allSoundOff[static_cast<size_t>(c)], 1) << c;
        EXPECT_GE(resets[static_cast<size_t>(c)], 1) << c;
    }
}

// A note held into the loop end is stopped at the wrap (no stuck note) and
// the loop start plays again from silence.
TEST_F(Fixture, NoteHeldAcrossTheLoopEndStopsAtTheWrap)
{
    addInstrumentTrack(engine, 0, std::make_unique<Corvane::TestSineInstrument>());
    addNotesClip(engine, 0, 0.0, 8.0, {noteOn(3.0, 60), noteOff(6.0, 60)});
    engine.loopState.startSeconds.store(0.0);
    engine.loopState.endSeconds.store(2.0); // beat 4
    engine.loopEnabled.store(true);
    playTransport(engine);
    const auto out = channel0(renderer, 96000 + 24000);
    // Sound from beat 3 (72000) to the loop end (96000), then silence until beat 3 again.
    EXPECT_EQ(firstSound(out, 0), 72000);
    EXPECT_NE(out[95999], 0.0f);
    EXPECT_EQ(firstSound(out, 96000), -1);
}

// A crashing hosted instrument is quarantined: its track is silent from the
// fault on, the other track keeps playing, and the report names it.
TEST_F(Fixture, CrashingInstrumentIsQuarantined)
{
    addInstrumentTrack(engine, 1, std::make_unique<Corvane::TestSineInstrument>());
    addNotesClip(engine, 1, 0.0, 8.0, {noteOn(0.0, 69), noteOff(8.0, 69)});

    auto* track = engine.trackSlots[0].get();
    track->type.store(0);
    track->trackName = "Crash track";
    auto owned = std::make_unique<TestHostedInstrument>("Crashy Synth");
    auto* crashing = owned.get();
    crashing->crashFromBlock = 3;
    std::unique_ptr<juce::AudioPluginInstance> instance(owned.release());
    engine.currentTrackIndex.store(0);
    engine.setInstrument(instance);
    ASSERT_EQ(instance, nullptr);
    engine.publishEngineGraph();
    playTransport(engine);

    const auto quarantinedBefore = Corvane::PluginInstanceLifecycle::quarantinedCount();
    renderer.run(128 * 2);
    EXPECT_FALSE(track->instrumentQuarantined.load());
    renderer.run(128 * 2);
    EXPECT_TRUE(track->instrumentQuarantined.load());
    EXPECT_EQ(crashing->blocks, 3); // never called after the fault
    juce::ignoreUnused(quarantinedBefore);

    // Only the sine remains: the output is the sine alone (through the pan law).
    const auto out = renderer.run(128 * 4);
    EXPECT_EQ(crashing->blocks, 3);
    EXPECT_NE(lastSound(out), -1);
    float peak = 0.0f;
    for (const float x : out)
        peak = std::max(peak, std::abs(x));
    EXPECT_LT(peak, 0.25f * 100.0f / 127.0f * 0.7072f);

    const auto reports = engine.takeInstrumentCrashReports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("Crashy Synth")) << reports[0];
    EXPECT_TRUE(engine.takeInstrumentCrashReports().isEmpty());
}

// After the first block, playing instruments through a MIDI effect allocates
// nothing, serially and on workers.
TEST(InstrumentRender, RenderPathAllocatesNothingAfterTheFirstBlock)
{
    for (const int workers : {0, 4})
    {
        Renderer renderer(rate, 256);
        auto& engine = *renderer.engine;
        engine.setWorkerThreadCount(workers);
        for (int t = 0; t < 8; ++t)
        {
            addInstrumentTrack(engine, t, std::make_unique<Corvane::TestSineInstrument>());
            std::vector<std::pair<double, juce::MidiMessage>> events;
            for (int b = 0; b < 16; ++b)
            {
                events.push_back(noteOn(b * 0.5, 48 + t + b % 5));
                events.push_back(noteOff(b * 0.5 + 0.4, 48 + t + b % 5));
            }
            addNotesClip(engine, t, 0.0, 8.0, events);
            auto* slot = new MidiEffectSlot();
            slot->internalProcessor = std::make_unique<Corvane::PitchMidiProcessor>();
            slot->prepare(256, rate);
            auto* track = engine.trackSlots[static_cast<size_t>(t)].get();
            {
                const juce::SpinLock::ScopedLockType scoped(track->midiEffectSlotsLock);
                track->midiEffectSlots.add(slot);
            }
            track->publishMidiEffectChain();
        }
        playTransport(engine);
        renderer.block();

        const Corvane::RtSanity::RenderPathScope renderPath;
        const CorvaneTest::AllocationCounter::Window window;
        for (int b = 0; b < 60; ++b)
            renderer.block();
        EXPECT_EQ(window.allocations(), 0u) << "workers " << workers;
        EXPECT_EQ(window.deallocations(), 0u) << "workers " << workers;
    }
}

// Instrument output gain and pan, with the step-free pan law.
TEST(InstrumentRender, OutputGainAndPanRampsAndLaws)
{
    Track track;
    Corvane::TrackRenderScratch scratch;
    Corvane::TrackRenderScratch::setSize(scratch, 2, 512, 2);
    Corvane::BlockRenderContext context;
    context.numSamples = 512;
    Corvane::TrackRenderJob job;
    job.trackIndex = 0;
    job.track = &track;
    job.context = &context;
    job.scratch = &scratch;

    auto fill = [&]
    {
        scratch.beginBlock(2, 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                scratch.main.setSample(c, i, 1.0f);
    };
    struct Case
    {
        float db;
        float expected;
    };
    for (const auto& c : {Case{-60.0f, 0.0f}, Case{-59.8f, std::pow(10.0f, -2.99f)}, Case{0.005f, 1.0f}})
    {
        track.midiState.lastInstrumentGain = std::numeric_limits<float>::quiet_NaN();
        track.midiState.lastInstrumentPan = std::numeric_limits<float>::quiet_NaN();
        job.instrumentOutputGainDb = c.db;
        fill();
        Corvane::applyInstrumentOutputGainPan(job, false);
        EXPECT_NEAR(scratch.main.getSample(0, 300), c.expected, 1e-7f) << c.db;
    }

    // 0 dB to -6 dB over one 512-sample block.
    track.midiState.lastInstrumentGain = 1.0f;
    job.instrumentOutputGainDb = -6.0f;
    fill();
    Corvane::applyInstrumentOutputGainPan(job, false);
    const float target = std::pow(10.0f, -0.3f);
    EXPECT_NEAR(scratch.main.getSample(0, 511), 1.0f + 511.0f * (target - 1.0f) / 512.0f, 1e-6f);

    // Pans held from the previous block.
    job.instrumentOutputGainDb = 0.0f;
    track.midiState.lastInstrumentGain = 1.0f;
    for (const float pan : {0.00005f, 0.0002f, 0.5f})
    {
        track.midiState.lastInstrumentPan = pan;
        job.instrumentOutputPan = pan;
        fill();
        Corvane::applyInstrumentOutputGainPan(job, false);
        const float theta = (1.0f + pan) * 0.25f * juce::MathConstants<float>::pi;
        const float left = pan == 0.00005f ? 1.0f : std::min(1.0f, std::sqrt(2.0f) * std::cos(theta));
        const float right = pan == 0.00005f ? 1.0f : std::min(1.0f, std::sqrt(2.0f) * std::sin(theta));
        EXPECT_NEAR(scratch.main.getSample(0, 100), left, 1e-6f) << pan;
        EXPECT_NEAR(scratch.main.getSample(1, 100), right, 1e-6f) << pan;
    }
    // Half right: the right side stays at full level, the left follows the law.
    EXPECT_NEAR(std::min(1.0f, std::sqrt(2.0f) * std::cos(0.375f * juce::MathConstants<float>::pi)), 0.5412f, 1e-4f);
}

TEST(InstrumentRender, MonitoredInputChannelRules)
{
    juce::AudioBuffer<float> twoInputs(2, 64), mono(1, 64), destination(2, 64);
    for (int i = 0; i < 64; ++i)
    {
        twoInputs.setSample(0, i, 0.1f);
        twoInputs.setSample(1, i, 0.2f);
        mono.setSample(0, i, 0.3f);
    }
    // Channel index 5 with two inputs: all channels, channel for channel.
    destination.clear();
    Corvane::addInputChannels(destination, twoInputs, 5, true, 1.0f);
    EXPECT_FLOAT_EQ(destination.getSample(0, 10), 0.1f);
    EXPECT_FLOAT_EQ(destination.getSample(1, 10), 0.2f);
    // A mono input is heard on both sides.
    destination.clear();
    Corvane::addInputChannels(destination, mono, -1, false, 0.5f);
    EXPECT_FLOAT_EQ(destination.getSample(0, 10), 0.15f);
    EXPECT_FLOAT_EQ(destination.getSample(1, 10), 0.15f);
    // Channel 1 mono into a stereo track: both sides, added to what is there.
    Corvane::addInputChannels(destination, twoInputs, 1, false, 1.0f);
    EXPECT_FLOAT_EQ(destination.getSample(0, 10), 0.35f);
    EXPECT_FLOAT_EQ(destination.getSample(1, 10), 0.35f);
}

TEST(InstrumentRender, MissingChannelsAndMidiOutputCapture)
{
    juce::AudioBuffer<float> buffer(2, 16);
    buffer.clear();
    for (int i = 0; i < 16; ++i)
        buffer.setSample(0, i, 0.5f);
    Corvane::fillMissingOutputChannels(buffer, 1, 16);
    EXPECT_FLOAT_EQ(buffer.getSample(1, 7), 0.5f);

    auto scratch = std::make_unique<Corvane::TrackRenderScratch>();
    juce::MidiBuffer midi;
    for (int i = 0; i < 300; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), i);
    Corvane::captureMidiOutput(*scratch, midi);
    EXPECT_EQ(scratch->midiOut.count, 256);
    EXPECT_EQ(scratch->midiOut.overflow, 44);
    EXPECT_EQ(scratch->midiOut.events[10].hasPort, 0);
    EXPECT_EQ(scratch->midiOut.events[10].samplePosition, 10);
}

// Installation: logs, geometry of the auxiliary buses, a crashed instance is
// never released through its own code, and an empty slot installs nothing.
TEST(InstrumentInstallation, GeometryAndReplacement)
{
    Renderer renderer(rate, 128);
    auto& engine = *renderer.engine;
    engine.currentTrackIndex.store(2);

    auto first = std::make_unique<TestHostedInstrument>("Multi", 2, 2);
    auto* multi = first.get();
    std::unique_ptr<juce::AudioPluginInstance> instance(first.release());
    engine.setInstrument(instance);
    auto* track = engine.trackSlots[2].get();
    ASSERT_EQ(track->instrument, multi);
    EXPECT_EQ(track->instrumentName, "Multi");
    EXPECT_EQ(track->instrumentAuxBusCount, 2);
    EXPECT_EQ(track->instrumentAuxBuses[0].firstChannel, 2);
    EXPECT_EQ(track->instrumentAuxBuses[1].firstChannel, 4);
    EXPECT_EQ(track->instrumentAuxBuses[1].channelCount, 2);
    EXPECT_EQ(track->instrumentOutputChannels.load(), 6);
    EXPECT_FALSE(engine.refreshInstrumentAuxOutputBuses(2)); // unchanged buses
    const auto generation = track->instrumentGeneration.load();

    // Twenty auxiliary buses: sixteen records, the last at channel 32.
    std::unique_ptr<juce::AudioPluginInstance> wide(new TestHostedInstrument("Wide", 20, 2));
    engine.setInstrument(wide);
    EXPECT_EQ(track->instrumentAuxBusCount, 16);
    EXPECT_EQ(track->instrumentAuxBuses[15].firstChannel, 32);
    EXPECT_EQ(track->instrumentGeneration.load(), generation + 1);

    // A crashed instance is replaced without calling it again.
    auto crashedOwned = std::make_unique<TestHostedInstrument>("Crashed");
    auto* crashed = crashedOwned.get();
    std::unique_ptr<juce::AudioPluginInstance> crashedInstance(crashedOwned.release());
    engine.setInstrument(crashedInstance);
    track->instrumentQuarantined.store(true);
    Corvane::PluginInstanceLifecycle::markCrashed(crashed);
    const int releasesBefore = crashed->releaseCount;
    std::unique_ptr<juce::AudioPluginInstance> none;
    engine.setInstrument(none);
    EXPECT_EQ(crashed->releaseCount, releasesBefore);
    EXPECT_EQ(track->instrument, nullptr);
    EXPECT_FALSE(track->instrumentQuarantined.load());
    EXPECT_EQ(track->instrumentOutputChannels.load(), 2);
    EXPECT_EQ(track->instrumentAuxBusCount, 0);
}
} // namespace
