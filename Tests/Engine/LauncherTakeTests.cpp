// Launcher takes: the MIDI take's note bookkeeping (early notes, the pedal,
// retriggers, late note-offs, overdub folding, room for held notes, the
// pre-roll and the live feed), preparation, and MIDI and audio takes
// recorded through the engine with their events; and the arrangement's MIDI
// recording capture with its count-in.

#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/LauncherTake.h"
#include "Corvane/Engine/MidiRecordingCapture.h"
#include "RenderTestSupport.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using Corvane::LauncherTake;

namespace
{
struct Ev
{
    double beat;
    int status;
    int note;
    int velocity;
};

std::vector<Ev> eventsOf(const LauncherTake& take)
{
    std::vector<Ev> out;
    for (const auto& e : take.events)
        out.push_back({e.beat, e.data[0], e.data[1], e.data[2]});
    return out;
}

void expectEvents(const LauncherTake& take, const std::vector<Ev>& expected)
{
    const auto got = eventsOf(take);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].beat, expected[i].beat, 1e-9) << "event " << i;
        EXPECT_EQ(got[i].status, expected[i].status) << "event " << i;
        EXPECT_EQ(got[i].note, expected[i].note) << "event " << i;
        EXPECT_EQ(got[i].velocity, expected[i].velocity) << "event " << i;
    }
}

void send(LauncherTake& take, int status, int data1, int data2, double beat)
{
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                                   static_cast<std::uint8_t>(data2)};
    take.recordMidiEvent(bytes, 3, beat);
}

// A new-clip MIDI take that records from beat 0.
void recordingTake(LauncherTake& take)
{
    take.prepareMidi(0, 0, true, 0.25);
    take.beginWaiting(1, 1, -1, false, 0.0);
    take.setState(LauncherTake::recording);
}
} // namespace

//==============================================================================
TEST(LauncherTake, PreparationClampsItsValuesAndThePoolHasEightSlots)
{
    struct Case
    {
        double early;
        int bars;
        double expectedEarly;
        int expectedBars;
    };
    const Case cases[] = {{std::numeric_limits<double>::quiet_NaN(), 33, 0.25, 0},
                          {std::numeric_limits<double>::infinity(), -2, 0.25, 0},
                          {-1.0, 32, 0.0, 32},
                          {0.5, 4, 0.5, 4}};
    auto take = std::make_unique<LauncherTake>();
    for (const auto& c : cases)
    {
        take->prepareMidi(64, c.bars, true, c.early);
        EXPECT_EQ(take->earlyWindowBeats, c.expectedEarly);
        EXPECT_EQ(take->recordLengthBars, c.expectedBars);
        EXPECT_GE(take->events.capacity(), 16384u);
        EXPECT_FALSE(take->overdub);
    }
    take->prepareMidi(10);
    EXPECT_TRUE(take->overdub);
    EXPECT_FALSE(take->launchWhenDone);
    EXPECT_EQ(take->earlyWindowBeats, 0.25);

    // An audio take with a capacity of 0 arms a one-sample lane.
    ASSERT_TRUE(take->prepareAudio({0, 0, false}, 0, -5, 2, true));
    EXPECT_EQ(take->lane.getCapacity(), 1);
    EXPECT_EQ(take->latencySamples, 0);
    EXPECT_EQ(take->audioArmCount.load(), 1);
    take->releaseStorage();
    EXPECT_EQ(take->lane.getCapacity(), 0);

    HostAudioProcessor engine;
    EXPECT_EQ(engine.launcherTakeAt(8), nullptr);
    EXPECT_EQ(engine.launcherTakeAt(-1), nullptr);
    EXPECT_NE(engine.launcherTakeAt(7), nullptr);
}

TEST(LauncherTake, EarlyNotesPedalRetriggersAndLateNoteOffs)
{
    auto take = std::make_unique<LauncherTake>();
    // A take waiting for a quantised start records what is played just before.
    take->prepareMidi(0, 0, true, 0.25);
    take->beginWaiting(1, 1, -1, false, 4.0);
    send(*take, 0x90, 60, 100, -0.1); // moved to 0, shifted by 0.1
    send(*take, 0x90, 61, 90, -0.3);  // too early: ignored, and so is its note-off
    take->setState(LauncherTake::recording);
    send(*take, 0x80, 60, 0, 1.0);
    send(*take, 0x80, 61, 0, 1.2);
    expectEvents(*take, {{0.0, 0x90, 60, 100}, {1.1, 0x80, 60, 0}});

    // The pedal holds a released note until it comes up.
    recordingTake(*take);
    send(*take, 0xB0, 64, 127, 0.5);
    send(*take, 0x90, 60, 100, 1.0);
    send(*take, 0x80, 60, 0, 1.5);
    EXPECT_EQ(take->heldNotes, 1);
    send(*take, 0xB0, 64, 0, 2.5);
    // A retrigger ends the first instance at the new note-on, note-off first.
    send(*take, 0x90, 62, 80, 3.0);
    send(*take, 0x90, 62, 81, 3.5);
    send(*take, 0x80, 62, 0, 3.6);
    // Held at the end of a 4-beat take: note-off at 4, then the real one at
    // 3.9 arrives while the take finishes and moves it there.
    send(*take, 0x90, 64, 70, 3.75);
    take->loopBeats = 4.0;
    take->closeHeldNotes(4.0);
    take->setState(LauncherTake::finishing);
    send(*take, 0x80, 64, 0, 3.9);
    send(*take, 0x90, 65, 70, 4.5); // after the take: ignored
    expectEvents(*take, {{1.0, 0x90, 60, 100},
                         {2.5, 0x80, 60, 0},
                         {3.0, 0x90, 62, 80},
                         {3.5, 0x80, 62, 0},
                         {3.5, 0x90, 62, 81},
                         {3.6, 0x80, 62, 0},
                         {3.75, 0x90, 64, 70},
                         {3.9, 0x80, 64, 0}});
    EXPECT_EQ(take->heldNotes, 0);
}

TEST(LauncherTake, OverdubNotesFoldIntoTheCycleAndAreCutAtItsEnd)
{
    auto take = std::make_unique<LauncherTake>();
    take->prepareMidi(0);
    take->beginOverdub(9, 1, 0, 0.0, 4.0);
    EXPECT_EQ(take->getState(), LauncherTake::recording);
    EXPECT_TRUE(take->playbackHold);
    send(*take, 0x90, 60, 100, 5.0);
    EXPECT_TRUE(take->events.empty()); // written as a pair when the note ends
    send(*take, 0x80, 60, 0, 5.5);
    send(*take, 0x90, 62, 90, 3.5);
    send(*take, 0x80, 62, 0, 4.5);
    expectEvents(*take, {{1.0, 0x90, 60, 100}, {1.5, 0x80, 60, 0}, {3.5, 0x90, 62, 90}, {4.0, 0x80, 62, 0}});

    // A negative length finishes with a length of 0.
    take->finishOverdub(-2.0);
    EXPECT_EQ(take->overdubLengthBeats, 0.0);
    EXPECT_EQ(take->getState(), LauncherTake::finishing);

    // A waiting overdub whose clip starts a beat late keeps its held notes in
    // place on the launcher clock.
    take->prepareMidi(0);
    take->beginOverdubWaiting(9, 1, 0, false, 8.0, 4.0);
    send(*take, 0x90, 60, 100, 0.0);
    take->startOverdub(9.0);
    EXPECT_EQ(take->noteStart[0][60], -1.0);
    EXPECT_EQ(take->startBeat, 9.0);
    EXPECT_EQ(take->getState(), LauncherTake::recording);
}

TEST(LauncherTake, ANoteOnNeedsRoomForTheNoteOffsOfEveryHeldNote)
{
    auto take = std::make_unique<LauncherTake>();
    recordingTake(*take);
    for (int i = 0; i < 8189; ++i)
    {
        send(*take, 0x90, 60, 100, i * 0.01);
        send(*take, 0x80, 60, 0, i * 0.01 + 0.005);
    }
    send(*take, 0x90, 70, 100, 100.0);
    send(*take, 0x90, 71, 100, 100.0);
    send(*take, 0x90, 72, 100, 100.0); // 16381 events, 3 held
    EXPECT_FALSE(take->eventsOverflowed);
    send(*take, 0x90, 73, 100, 100.0);
    EXPECT_TRUE(take->eventsOverflowed);
    EXPECT_EQ(take->events.size(), 16381u);
    take->closeHeldNotes(200.0);
    EXPECT_EQ(take->events.size(), 16384u); // every held note still got its note-off
    EXPECT_EQ(take->events.capacity(), 16384u);
}

TEST(LauncherTake, PreRollKeepsTheLatestSixtyFourAndReplaysThemInTimeOrder)
{
    auto take = std::make_unique<LauncherTake>();
    take->prepareMidi(0, 0, true, 0.25);
    take->beginWaiting(1, 1, -1, true, 0.0);
    const std::uint8_t program[2] = {0xC0, 5};
    take->rememberPreRollEvent(program, 2, 10.0);
    EXPECT_EQ(take->preRollCount, 0);
    for (int i = 0; i < 65; ++i)
    {
        const std::uint8_t on[3] = {0x90, static_cast<std::uint8_t>(i), 100};
        take->rememberPreRollEvent(on, 3, i);
    }
    EXPECT_EQ(take->preRollCount, 64);
    EXPECT_EQ(take->preRoll[0].bytes[1], 1); // the first was dropped

    take->beginWaiting(1, 1, -1, true, 0.0);
    const std::uint8_t on60[3] = {0x90, 60, 100};
    const std::uint8_t on61[3] = {0x90, 61, 90};
    const std::uint8_t off61[3] = {0x80, 61, 0};
    take->rememberPreRollEvent(on60, 3, 900.0);
    take->rememberPreRollEvent(off61, 3, 950.0);
    take->rememberPreRollEvent(on61, 3, 800.0);
    take->flushPreRoll(0.001, 1000.0); // still waiting: nothing
    EXPECT_EQ(take->preRollCount, 3);
    take->setState(LauncherTake::recording);
    take->flushPreRoll(0.001, 1000.0);
    EXPECT_EQ(take->preRollCount, 0);
    expectEvents(*take, {{0.0, 0x90, 61, 90}, {0.0, 0x90, 60, 100}, {0.15, 0x80, 61, 0}});
}

TEST(LauncherTake, TheLiveFeedOpensAndClosesNotesAndSkipsWhatFellBehind)
{
    auto take = std::make_unique<LauncherTake>();
    recordingTake(*take);
    send(*take, 0x90, 60, 100, 0.5);
    LauncherTake::FeedNote notes[600];
    ASSERT_EQ(take->readNoteFeed(notes, 600), 1);
    EXPECT_EQ(notes[0].note, 60);
    EXPECT_EQ(notes[0].velocity, 100);
    EXPECT_EQ(notes[0].endBeat, -1.0);
    send(*take, 0x80, 60, 0, 1.25);
    ASSERT_EQ(take->readNoteFeed(notes, 600), 1);
    EXPECT_EQ(notes[0].startBeat, 0.5);
    EXPECT_EQ(notes[0].endBeat, 1.25);

    for (int i = 0; i < 300; ++i)
    {
        send(*take, 0x90, 40, 100, 2.0 + i);
        send(*take, 0x80, 40, 0, 2.5 + i);
    }
    EXPECT_EQ(take->readNoteFeed(notes, 600), 512); // the oldest 88 were overwritten
    EXPECT_EQ(notes[511].endBeat, 301.5);
}

//==============================================================================
namespace
{
struct TakeEngine
{
    TakeEngine() : renderer(48000.0, 480)
    {
        engine.launcherSchedulerState->captureEnabled = true;
        auto& track = *engine.trackSlots[0];
        track.recordArmed.store(true);
        trackId = track.trackId;
        engine.publishEngineGraph();
    }

    // Blocks of 480 samples: 50 per beat at 120 bpm.
    void render(int blocks, const std::function<float(std::int64_t)>& input = {})
    {
        for (int b = 0; b < blocks; ++b)
        {
            renderer.buffer.setSize(2, 480, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 480; ++i)
                    renderer.buffer.setSample(c, i, input ? input(rendered + i) : 0.0f);
            engine.processBlock(renderer.buffer, renderer.midi);
            rendered += 480;
        }
    }

    Corvane::LauncherCommand record(int kind, std::int64_t clip, int slot)
    {
        Corvane::LauncherCommand command;
        command.kind = static_cast<std::uint8_t>(kind);
        command.trackId = trackId;
        command.clipId = clip;
        command.quantize = 4;
        command.recordSlot = slot;
        command.recordScene = 0;
        return command;
    }

    std::vector<Corvane::LauncherEvent> takeEvents()
    {
        std::vector<Corvane::LauncherEvent> out;
        Corvane::LauncherEvent event;
        while (engine.launcherSchedulerState->readTakeEvent(event))
            out.push_back(event);
        return out;
    }

    EngineTest::Renderer renderer;
    HostAudioProcessor& engine = *renderer.engine;
    std::int64_t trackId = 0;
    std::int64_t rendered = 0;
};
} // namespace

TEST(LauncherTakeEngine, AMidiTakeStartsOnTheBarRecordsItsNotesAndPlaysWhenDone)
{
    TakeEngine fixture;
    auto& engine = fixture.engine;
    auto* take = engine.launcherTakeAt(2);
    take->prepareMidi(0, 1, true, 0.25);
    engine.play();
    fixture.render(100); // beat 2
    ASSERT_TRUE(engine.launcherSchedulerState->postCommand(fixture.record(4, 900, 2)));
    fixture.render(1);
    EXPECT_EQ(take->getState(), LauncherTake::waiting);
    EXPECT_EQ(take->startBeat, 4.0);
    EXPECT_EQ(engine.trackSlots[0]->launcherState.takeSlot, 2);

    std::uint64_t allocations = 0;
    auto renderCounted = [&](int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            const CorvaneTest::AllocationCounter::Window window;
            fixture.render(1);
            allocations += window.allocations();
        }
    };
    renderCounted(149); // up to beat 5
    EXPECT_EQ(take->getState(), LauncherTake::recording);
    engine.queueUiMidi(juce::MidiMessage::noteOn(1, 60, static_cast<std::uint8_t>(100)));
    renderCounted(50);
    engine.queueUiMidi(juce::MidiMessage::noteOff(1, 60));
    engine.queueUiMidi(juce::MidiMessage::programChange(1, 3));
    renderCounted(25);
    engine.queueUiMidi(juce::MidiMessage::noteOn(1, 64, static_cast<std::uint8_t>(90))); // held past the end
    renderCounted(80); // past beat 8: the one bar ends, the take settles
    EXPECT_EQ(allocations, 0u);

    expectEvents(*take, {{1.0, 0x90, 60, 100}, {2.0, 0x80, 60, 0}, {2.5, 0x90, 64, 90}, {4.0, 0x80, 64, 0}});
    EXPECT_EQ(take->getState(), LauncherTake::done);
    EXPECT_TRUE(take->playbackHold);
    const auto events = fixture.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, 2);
    EXPECT_EQ(events[0].clipId, 900);
    EXPECT_EQ(events[0].slot, 2);
    EXPECT_EQ(events[0].loopBeats, 4.0);
    EXPECT_EQ(events[0].startBeat, 4.0);
    // The finished take plays at once from its own storage.
    const auto& state = engine.trackSlots[0]->launcherState;
    EXPECT_EQ(state.playingClipId, 900);
    EXPECT_EQ(state.clipStartBeat, 4.0);
    EXPECT_EQ(state.takePlaybackEntry, &take->playbackEntry);
    Corvane::LauncherEvent started;
    ASSERT_TRUE(engine.launcherSchedulerState->readCaptureEvent(started));
    EXPECT_EQ(started.kind, 0);
    EXPECT_NEAR(started.timelineBeat, 4.0, 1e-9);

    // A stop of the transport releases the hold; the take is released (3).
    engine.stop();
    fixture.render(2);
    const auto released = fixture.takeEvents();
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].kind, 3);
    EXPECT_EQ(take->getState(), LauncherTake::idle);
    EXPECT_EQ(state.takeSlot, -1);
    EXPECT_EQ(state.takePlaybackEntry, nullptr);
}

TEST(LauncherTakeEngine, AnAudioTakeHoldsTheInputFromItsQuantisedStartSample)
{
    TakeEngine fixture;
    auto& engine = fixture.engine;
    auto* take = engine.launcherTakeAt(0);
    ASSERT_TRUE(take->prepareAudio({0, 0, false}, 48000 * 10, 0, 1, false));
    engine.play();
    const auto ramp = [](std::int64_t sample) { return static_cast<float>(sample % 100000) * 1e-5f; };
    fixture.render(110, ramp); // beat 2.2
    ASSERT_TRUE(engine.launcherSchedulerState->postCommand(fixture.record(4, 901, 0)));
    fixture.render(250, ramp); // beat 7.2: recording since beat 4
    EXPECT_EQ(take->getState(), LauncherTake::recording);
    fixture.render(60, ramp);                        // the bar ends at beat 8, the tail is captured
    EXPECT_EQ(take->getState(), LauncherTake::idle); // done and released without a hold
    const auto events = fixture.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, 2);
    EXPECT_EQ(events[0].lengthSamples, 96000);
    EXPECT_EQ(events[1].kind, 3);
    // The take's first sample is the input at sample 96,000 (beat 4).
    const int start = events[0].startSample;
    juce::AudioBuffer<float> audio(1, 96000);
    take->lane.copyRange(audio, 0, start, 96000);
    EXPECT_FLOAT_EQ(audio.getSample(0, 0), ramp(96000));
    EXPECT_FLOAT_EQ(audio.getSample(0, 95999), ramp(191999));
    Corvane::LauncherEvent capture;
    ASSERT_TRUE(engine.launcherSchedulerState->readCaptureEvent(capture));
    EXPECT_EQ(capture.kind, 0);
    ASSERT_TRUE(engine.launcherSchedulerState->readCaptureEvent(capture));
    EXPECT_EQ(capture.kind, 1); // not launched when done: the clip stops sounding
    EXPECT_NEAR(capture.timelineBeat, 8.0, 1e-9);
    take->releaseStorage();
}

TEST(LauncherTakeEngine, RefusedAndCancelledCommandsAnswerWithEventFour)
{
    TakeEngine fixture;
    auto& engine = fixture.engine;
    auto* take = engine.launcherTakeAt(1);
    take->prepareMidi(0, 0, true, 0.25);
    engine.play();
    fixture.render(10);
    auto unknownTrack = fixture.record(4, 910, 1);
    unknownTrack.trackId = 987654;
    auto overdubNotPlaying = fixture.record(8, 911, 1);
    auto busySlot = fixture.record(4, 912, 1);
    for (const auto& command : {unknownTrack, overdubNotPlaying})
        ASSERT_TRUE(engine.launcherSchedulerState->postCommand(command));
    fixture.render(1);
    auto events = fixture.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, 4);
    EXPECT_EQ(events[0].clipId, 910);
    EXPECT_EQ(events[1].kind, 4);
    EXPECT_EQ(events[1].clipId, 911);

    ASSERT_TRUE(engine.launcherSchedulerState->postCommand(fixture.record(4, 913, 1)));
    fixture.render(1);
    EXPECT_EQ(take->getState(), LauncherTake::waiting);
    ASSERT_TRUE(engine.launcherSchedulerState->postCommand(busySlot)); // slot 1 is busy: ignored
    fixture.render(1);
    EXPECT_TRUE(fixture.takeEvents().empty());
    ASSERT_TRUE(engine.launcherSchedulerState->postCommand(fixture.record(6, 913, 1)));
    fixture.render(1);
    events = fixture.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, 4);
    EXPECT_EQ(events[0].clipId, 913);
    EXPECT_EQ(take->getState(), LauncherTake::idle);
    EXPECT_EQ(engine.trackSlots[0]->launcherState.takeSlot, -1);
}

//==============================================================================
namespace
{
std::vector<Corvane::MidiCaptureRing::Read> captured(HostAudioProcessor& engine, int slot,
                                                     std::uint32_t& cursor)
{
    std::vector<Corvane::MidiCaptureRing::Read> out(256);
    const int n = engine.trackSlots[static_cast<size_t>(slot)]->midiState.captureRing.readSince(
        cursor, out.data(), 256);
    out.resize(static_cast<size_t>(n));
    return out;
}
} // namespace

TEST(MidiRecordingCapture, CountInNotesLandBeforeTheRecordStart)
{
    TakeEngine fixture;
    auto& engine = fixture.engine;
    engine.setPlayPositionSeconds(2.0); // beat 4
    engine.midiRecording.serial.store(1);
    fixture.render(10);
    engine.queueUiMidi(juce::MidiMessage::noteOn(1, 60, static_cast<std::uint8_t>(100)));
    fixture.render(10); // the note is 4,800 samples (100 ms) before the end of the count-in
    engine.recording.store(true);
    engine.play();
    fixture.render(1);
    std::uint32_t cursor = 0;
    auto got = captured(engine, 0, cursor);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message & 0xFFFFFF, 0x643C90u);
    EXPECT_NEAR(got[0].beats, 4.0 - 0.2, 1e-9);

    // A new recording empties what the previous count-in kept.
    engine.recording.store(false);
    engine.stop();
    fixture.render(1);
    engine.midiRecording.serial.store(2);
    engine.queueUiMidi(juce::MidiMessage::noteOn(1, 61, static_cast<std::uint8_t>(100)));
    fixture.render(1);
    engine.midiRecording.serial.store(3);
    fixture.render(1);
    engine.recording.store(true);
    engine.play();
    fixture.render(1);
    EXPECT_TRUE(captured(engine, 0, cursor).empty());

    Corvane::CountInMidiBuffer buffer;
    for (int i = 0; i < 257; ++i)
        buffer.push({static_cast<double>(i), 0, {0x90, 60, 100}, 3});
    EXPECT_EQ(buffer.count, 256);
    EXPECT_EQ(buffer.records[0].time, 1.0); // the first was pushed out
}

TEST(MidiRecordingCapture, OnlyRecordableMessagesAndFilteredDevicesReachTheRing)
{
    TakeEngine fixture;
    auto& engine = fixture.engine;
    auto& track = *engine.trackSlots[0];
    engine.midiRecording.serial.store(1);
    engine.recording.store(true);
    engine.play();
    fixture.render(1);
    std::uint32_t cursor = track.midiState.captureRing.writeCount();

    engine.queueUiMidi(juce::MidiMessage::programChange(1, 4));
    engine.queueUiMidi(juce::MidiMessage::controllerEvent(1, 7, 90));
    engine.queueUiMidi(juce::MidiMessage::controllerEvent(1, 121, 0));
    fixture.render(1);
    auto got = captured(engine, 0, cursor);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message & 0xFFFF, 0x07B0u);
    EXPECT_EQ(got[0].hostTime, 0.0);

    track.midiState.inputFilter.publish(
        std::make_shared<const Corvane::MidiInputFilter>(Corvane::MidiInputFilter{{"KeysA", 0}}),
        engine.blockCounter());
    engine.queueDeviceMidi("KeysB", juce::MidiMessage::noteOn(1, 50, static_cast<std::uint8_t>(100)));
    engine.queueDeviceMidi("KeysA", juce::MidiMessage::noteOn(2, 51, static_cast<std::uint8_t>(100)));
    fixture.render(1);
    got = captured(engine, 0, cursor);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ((got[0].message >> 8) & 0xFF, 51u);
    EXPECT_GT(got[0].hostTime, 0.0);
    EXPECT_EQ(got[0].stampSampleRate, 48000.0);
    EXPECT_EQ(got[0].stampBlockLength, 480);
    EXPECT_TRUE(got[0].stampRolling);

    track.midiState.inputFilter.publish(std::make_shared<const Corvane::MidiInputFilter>(),
                                        engine.blockCounter());
    engine.queueDeviceMidi("KeysB", juce::MidiMessage::noteOn(1, 52, static_cast<std::uint8_t>(100)));
    fixture.render(1);
    got = captured(engine, 0, cursor);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ((got[0].message >> 8) & 0xFF, 52u);
}

TEST(LauncherTakeEngine, TransportStopsRoundToWholeBeatsAndBarLengthsAndStopsScheduleTheEnd)
{
    // Recorded beats at the transport stop -> the take's length (0: ended
    // without a result). 50 blocks of 480 samples per beat.
    struct Case
    {
        int blocks;
        double expectedLength;
    };
    for (const auto& c : {Case{120, 2.0}, Case{126, 3.0}, Case{15, 1.0}, Case{2, 0.0}})
    {
        TakeEngine fixture;
        auto& engine = fixture.engine;
        auto* take = engine.launcherTakeAt(3);
        take->prepareMidi(0, 0, true, 0.25);
        engine.play();
        fixture.render(10);
        auto command = fixture.record(4, 920, 3);
        command.quantize = 0;
        ASSERT_TRUE(engine.launcherSchedulerState->postCommand(command));
        fixture.render(c.blocks);
        engine.stop();
        fixture.render(4);
        const auto events = fixture.takeEvents();
        if (c.expectedLength == 0.0)
        {
            ASSERT_EQ(events.size(), 1u) << c.blocks;
            EXPECT_EQ(events[0].kind, 4);
            continue;
        }
        ASSERT_EQ(events.size(), 2u) << c.blocks;
        EXPECT_EQ(events[0].kind, 2);
        EXPECT_EQ(events[0].loopBeats, c.expectedLength) << c.blocks;
        EXPECT_EQ(events[1].kind, 3);
        // Launched when done: the new clip plays when the transport starts again.
        EXPECT_EQ(engine.trackSlots[0]->launcherState.resumeClipId, 920);
    }

    // Two bars from beat 6 in 4/4 end at beat 14; stop commands only ever
    // move a scheduled end earlier, and a quantised one lands at least 1/16
    // beat after the start.
    TakeEngine fixture;
    auto& engine = fixture.engine;
    auto* take = engine.launcherTakeAt(0);
    take->prepareMidi(0, 2, false, 0.25);
    engine.play();
    fixture.render(300); // beat 6
    auto command = fixture.record(4, 921, 0);
    command.quantize = 0;
    ASSERT_TRUE(engine.launcherSchedulerState->postCommand(command));
    fixture.render(1);
    ASSERT_EQ(take->getState(), LauncherTake::recording);
    EXPECT_EQ(take->startBeat, 6.0);
    EXPECT_TRUE(take->endScheduled);
    EXPECT_EQ(take->endBeat, 14.0);
    ASSERT_TRUE(engine.launcherSchedulerState->postCommand(fixture.record(5, 921, 0))); // bar: 8
    fixture.render(1);
    EXPECT_EQ(take->endBeat, 8.0);
    auto later = fixture.record(5, 921, 0);
    later.quantize = 2; // every four bars: 16, later than 8
    ASSERT_TRUE(engine.launcherSchedulerState->postCommand(later));
    fixture.render(24); // beat 6.52
    EXPECT_EQ(take->endBeat, 8.0);
    auto now = fixture.record(5, 921, 0);
    now.quantize = 0;
    ASSERT_TRUE(engine.launcherSchedulerState->postCommand(now)); // earlier: at once
    fixture.render(1);
    EXPECT_NEAR(take->endBeat, 6.52, 1e-9);
    EXPECT_EQ(take->getState(), LauncherTake::finishing);
    fixture.render(3);
    const auto events = fixture.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, 2);
    EXPECT_NEAR(events[0].loopBeats, 0.52, 1e-9);
    EXPECT_EQ(events[1].kind, 3);
}
