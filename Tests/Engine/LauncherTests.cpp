// The clip launcher's audio-thread side: launch quantisation, the scheduler
// with a small host of its own, the clip player's passes and chases, the
// transition declick, and a seeded random schedule checked against a small
// model of the note-ons it must produce.

#include "Corvane/Engine/LaunchQuantisation.h"
#include "Corvane/Engine/LauncherClipPlayer.h"
#include "Corvane/Engine/LauncherDeclick.h"
#include "Corvane/Engine/LauncherScheduler.h"
#include "Corvane/Music/MeterMap.h"
#include "Corvane/Music/TempoMap.h"
#include "LauncherTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace LauncherTest;

namespace
{
Corvane::LauncherNoteEvent noteEvent(double beat, int status, int note, int velocity)
{
    Corvane::LauncherNoteEvent e;
    e.beat = beat;
    e.data[0] = static_cast<std::uint8_t>(status);
    e.data[1] = static_cast<std::uint8_t>(note);
    e.data[2] = static_cast<std::uint8_t>(velocity);
    e.size = 3;
    return e;
}

struct MidiEntry
{
    int sample;
    int status;
    int note;
};

std::vector<MidiEntry> entries(const juce::MidiBuffer& midi)
{
    std::vector<MidiEntry> out;
    for (const auto metadata : midi)
        out.push_back(
            {metadata.samplePosition, metadata.data[0], metadata.numBytes > 1 ? metadata.data[1] : 0});
    return out;
}
} // namespace

//==============================================================================
TEST(LaunchQuantisation, BoundariesOfBarAndBeatGrids)
{
    const Corvane::MeterMap fourFour(4, 4);
    Corvane::MeterMap sevenEight;
    sevenEight.setPoints({{0, 7, 8}});
    struct Case
    {
        const Corvane::MeterMap* meter;
        int code;
        double beat;
        double expected;
    };
    const Case cases[] = {
        {&fourFour, 4, 5.0, 8.0},
        {&fourFour, 4, 4.0000005, 4.0},
        {&fourFour, 4, 10.0, 12.0},
        {&fourFour, 1, 12.0, 32.0},     // bar 3 -> bar 8
        {&fourFour, 1, 32.0, 32.0},     // on bar 8
        {&fourFour, 1, 32.00001, 64.0}, // past the tolerance -> bar 16
        {&fourFour, 6, 2.3, 3.0},
        {&fourFour, 8, 1.01, 1.25},
        {&fourFour, 0, 5.3, 5.3},
        {&fourFour, 9, 5.3, 5.3},
        {&fourFour, -1, 5.3, 5.3},
        {&fourFour, 4, -3.0, 0.0}, // negative positions count as 0
        {&sevenEight, 6, 3.5 + 2.5, 3.5 + 3.0},
        {&sevenEight, 6, 3.5 + 3.2, 7.0}, // the last step ends at the bar line
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Corvane::nextLaunchBeat(c.code, *c.meter, c.beat, 1e-6), c.expected, 1e-9)
            << c.code << " " << c.beat;
}

//==============================================================================
TEST(LauncherDeclick, RampLengthsAndARampThatSpansBlocks)
{
    for (auto [rate, length] : {std::pair{48000.0, 144}, {44100.0, 132}, {500.0, 2}})
    {
        Corvane::LauncherDeclickState state;
        juce::AudioBuffer<float> buffer(1, 8);
        buffer.clear();
        Corvane::applyLauncherDeclick(state, buffer, true, 1, 5, 0.0, rate);
        EXPECT_EQ(state.rampLength, length) << rate;
    }

    Corvane::LauncherDeclickState state;
    juce::AudioBuffer<float> buffer(16, 64);
    auto fill = [&](float value)
    {
        for (int c = 0; c < 16; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, 64);
    };
    fill(1.0f);
    Corvane::applyLauncherDeclick(state, buffer, true, 0, 0, 0.0, 48000.0); // arrangement, no switch
    EXPECT_FLOAT_EQ(buffer.getSample(0, 0), 1.0f);
    fill(0.0f);
    Corvane::applyLauncherDeclick(state, buffer, true, 1, 7, 2.0, 48000.0); // switch to a clip
    EXPECT_FLOAT_EQ(buffer.getSample(0, 0), 1.0f);                          // starts at the held value
    EXPECT_NEAR(buffer.getSample(0, 63), 1.0f - 63.0f / 143.0f, 1e-6f);
    EXPECT_FLOAT_EQ(buffer.getSample(12, 0), 0.0f); // channel 13 passes unchanged
    EXPECT_EQ(state.rampRemaining, 80);
    fill(0.0f);
    Corvane::applyLauncherDeclick(state, buffer, true, 1, 7, 2.0, 48000.0);
    EXPECT_NEAR(buffer.getSample(0, 0), 1.0f - 64.0f / 143.0f, 1e-6f);
    fill(0.0f);
    Corvane::applyLauncherDeclick(state, buffer, true, 1, 7, 2.0, 48000.0);
    EXPECT_NEAR(buffer.getSample(0, 15), 0.0f, 1e-6f); // the last ramp sample is the new signal
    EXPECT_EQ(state.rampRemaining, 0);
    // A relaunch with a new start beat crossfades again; stopping clears all.
    fill(0.5f);
    Corvane::applyLauncherDeclick(state, buffer, true, 1, 7, 6.0, 48000.0);
    EXPECT_EQ(state.rampRemaining, 144 - 64);
    Corvane::applyLauncherDeclick(state, buffer, false, 1, 7, 6.0, 48000.0);
    EXPECT_EQ(state.rampRemaining, 0);
    EXPECT_EQ(state.lastOutput[0], 0.0f);
}

//==============================================================================
TEST(LauncherClipPlayer, WindowsOfLoopingAndOneShotClips)
{
    Corvane::LauncherTrackState state;
    state.playingClipId = 3;
    state.clipStartBeat = 10.0;
    state.clipLoops = 1;
    Corvane::LauncherClipWindow window;
    ASSERT_TRUE(Corvane::computeLauncherClipWindow(state, 4.0, 15.0, 100.0, 100.5, window));
    EXPECT_DOUBLE_EQ(window.originBeat, 99.0);
    EXPECT_DOUBLE_EQ(window.windowEndBeats, 4.0 + 0.5 + 1.0);
    EXPECT_TRUE(window.wrapped);
    state.clipLoops = 0;
    EXPECT_FALSE(Corvane::computeLauncherClipWindow(state, 4.0, 15.0, 100.0, 100.5, window));
    ASSERT_TRUE(Corvane::computeLauncherClipWindow(state, 8.0, 15.0, 100.0, 100.5, window));
    EXPECT_DOUBLE_EQ(window.originBeat, 95.0);
    EXPECT_DOUBLE_EQ(window.cycleBeats, 0.0);
    EXPECT_FALSE(Corvane::computeLauncherClipWindow(state, 0.0, 15.0, 100.0, 100.5, window));
}

TEST(LauncherClipPlayer, PassesOfShortLoopsContinueTheirSamplePositions)
{
    Corvane::LauncherNoteList list = {noteEvent(0.0, 0x90, 60, 100), noteEvent(0.5, 0x80, 60, 0)};
    const auto hash = Corvane::hashLauncherNoteList(list);
    Corvane::LauncherTrackState state;
    state.launcherMode = 1;
    state.playingClipId = 1;
    state.clipLoops = 1;
    juce::MidiBuffer midi;
    Corvane::renderLauncherClipMidi(state, &list, hash, {0.0, 8.0, 800, 0}, midi, 1.0);
    const auto got = entries(midi);
    ASSERT_EQ(got.size(), 16u);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(got[static_cast<size_t>(2 * k)].sample, 100 * k);
        EXPECT_EQ(got[static_cast<size_t>(2 * k + 1)].sample, 100 * k + 50);
    }

    // A loop of 0.01 beats over 8 beats: only the last 64 passes (736 to 799),
    // the first of them at beat 7.36.
    midi.clear();
    Corvane::LauncherTrackState tiny;
    tiny.playingClipId = 2;
    tiny.clipLoops = 1;
    Corvane::LauncherNoteList blip = {noteEvent(0.0, 0x90, 61, 100), noteEvent(0.005, 0x80, 61, 0)};
    Corvane::renderLauncherClipMidi(tiny, &blip, Corvane::hashLauncherNoteList(blip), {0.0, 8.0, 80000, 0},
                                    midi, 0.01);
    int ons = 0;
    int firstOn = -1;
    for (const auto& e : entries(midi))
        if ((e.status & 0xf0) == 0x90)
        {
            firstOn = firstOn < 0 ? e.sample : firstOn;
            ++ons;
        }
    int lastOn = -1;
    for (const auto& e : entries(midi))
        if ((e.status & 0xf0) == 0x90)
            lastOn = e.sample;
    EXPECT_EQ(ons, 64);
    EXPECT_EQ(firstOn, 73600); // the skipped beats still count in the samples
    EXPECT_NEAR(lastOn, 79900, 1); // the passes add up in floating point
}

TEST(LauncherClipPlayer, OneShotsEndWithTheirNoteOffsAndUnheldNoteOffsAreNotWritten)
{
    Corvane::LauncherNoteList list = {noteEvent(0.0, 0x90, 60, 100), noteEvent(2.0, 0x80, 60, 0),
                                      noteEvent(2.0, 0x80, 64, 0)};
    const auto hash = Corvane::hashLauncherNoteList(list);
    Corvane::LauncherTrackState state;
    state.playingClipId = 1;
    state.clipLoops = 0;
    juce::MidiBuffer midi;
    Corvane::renderLauncherClipMidi(state, &list, hash, {0.0, 3.0, 300, 10}, midi, 2.0);
    const auto got = entries(midi);
    ASSERT_EQ(got.size(), 2u);      // the note-off of 64 was never held
    EXPECT_EQ(got[0].status, 0x99); // forced onto channel 10
    EXPECT_EQ(got[1].sample, 200);
    EXPECT_EQ(state.activeNotes[9][60], 0);
    midi.clear();
    Corvane::renderLauncherClipMidi(state, &list, hash, {3.0, 1.0, 100, 0}, midi, 2.0);
    EXPECT_TRUE(midi.isEmpty());
}

TEST(LauncherClipPlayer, AnEditOfThePlayingClipReleasesAndChasesAtTheCurrentPosition)
{
    Corvane::LauncherNoteList first = {noteEvent(0.0, 0x90, 60, 100), noteEvent(3.0, 0x80, 60, 0)};
    Corvane::LauncherNoteList second = {noteEvent(0.0, 0x90, 62, 90), noteEvent(3.0, 0x80, 62, 0)};
    Corvane::LauncherTrackState state;
    state.playingClipId = 1;
    state.clipLoops = 1;
    juce::MidiBuffer midi;
    Corvane::renderLauncherClipMidi(state, &first, Corvane::hashLauncherNoteList(first), {0.0, 1.0, 100, 0},
                                    midi, 4.0);
    EXPECT_EQ(state.activeNotes[0][60], 1);
    midi.clear();
    Corvane::renderLauncherClipMidi(state, &second, Corvane::hashLauncherNoteList(second), {1.0, 1.0, 100, 0},
                                    midi, 4.0);
    const auto got = entries(midi);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].status, 0x80);
    EXPECT_EQ(got[0].note, 60);
    EXPECT_EQ(got[1].status, 0x90);
    EXPECT_EQ(got[1].note, 62);
    EXPECT_EQ(got[1].sample, 0);

    // Leaving launcher mode releases the launcher's notes and asks for a chase.
    midi.clear();
    state.launcherModeLeft = 1;
    state.notesResetRequested = 1;
    EXPECT_EQ(Corvane::arbitrateLauncherPlayback(state, false, false, midi),
              Corvane::launcherPlayArrangement | Corvane::launcherChaseArrangement);
    EXPECT_EQ(entries(midi).size(), 1u);
    state.launcherModeEntered = 1;
    EXPECT_EQ(Corvane::arbitrateLauncherPlayback(state, true, false, midi),
              Corvane::launcherSilenceArrangement);
    EXPECT_EQ(Corvane::arbitrateLauncherPlayback(state, true, false, midi), 0);
}

//==============================================================================
namespace
{
struct SchedulerRig
{
    SchedulerRig() : host(3), scheduler(state, host)
    {
        host.cycles = {{1, 4.0}, {2, 2.0}, {3, 4.0}};
        state.captureEnabled = true;
    }

    // One block of n samples from the timeline beat; returns the split count.
    int block(double beat, int n = 512, bool playing = true, double bpm = 120.0)
    {
        Corvane::LauncherBlockInput input;
        input.playing = playing;
        input.timelineBeat = beat;
        input.bpm = bpm;
        input.sampleRate = 48000.0;
        input.numSamples = n;
        tempo.setConstant(bpm);
        input.tempoMap = &tempo;
        input.meterMap = &meter;
        std::int32_t offsets[4] = {};
        std::int32_t count = 0;
        scheduler.processBlock(input, offsets, count);
        if (!playing)
            return count;
        std::int32_t cuts[6] = {0};
        int cutCount = 1;
        for (int i = 0; i < count; ++i)
            cuts[cutCount++] = offsets[i];
        cuts[cutCount] = n;
        const double perSample = bpm / 60.0 / 48000.0;
        for (int s = 0; s < cutCount; ++s)
        {
            const double start = beat + cuts[s] * perSample;
            const double end = beat + cuts[s + 1] * perSample;
            state.segmentOffset = cuts[s];
            scheduler.processSegment(state.launcherBeat, start, bpm, 48000.0, s == 0 && state.justStarted,
                                     false);
            scheduler.advanceClock(start, end);
        }
        lastSplits.assign(offsets, offsets + count);
        return count;
    }

    std::vector<Corvane::LauncherEvent> events()
    {
        std::vector<Corvane::LauncherEvent> out;
        Corvane::LauncherEvent e;
        while (state.readCaptureEvent(e))
            out.push_back(e);
        return out;
    }

    Corvane::LauncherSchedulerState state;
    FakeHost host;
    Corvane::LauncherScheduler scheduler;
    Corvane::TempoMap tempo;
    Corvane::MeterMap meter{4, 4};
    std::vector<std::int32_t> lastSplits;
};
} // namespace

TEST(LauncherScheduler, ALaunchFiresOnTheNextBarAtTheExactSample)
{
    SchedulerRig rig;
    rig.block(9.0); // transport starts at beat 9
    ASSERT_TRUE(rig.state.postCommand(launch(100, 1)));
    // Blocks of 512 from beat 10: bar 12 falls 96000 samples later.
    double beat = 10.0;
    rig.state.launcherBeat = beat;
    int fired = -1;
    for (int b = 0; b < 200 && fired < 0; ++b)
    {
        rig.block(beat);
        if (rig.host.states[0].playingClipId == 1)
            fired = b;
        else
            beat += 512 / 24000.0;
    }
    ASSERT_GE(fired, 0);
    // Two beats are 48000 samples: the launch splits block 93 at sample 384.
    EXPECT_EQ(fired, 93);
    ASSERT_EQ(rig.lastSplits.size(), 1u);
    EXPECT_EQ(rig.lastSplits[0], 384);
    EXPECT_NEAR(rig.host.states[0].clipStartBeat, 12.0, 1e-9);
    const auto events = rig.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, 0);
    EXPECT_NEAR(events[0].timelineBeat, 12.0, 1e-9);
}

TEST(LauncherScheduler, ImmediateLaunchesTogglesLegatoAndTransportStops)
{
    SchedulerRig rig;
    rig.block(0.0);
    rig.state.postCommand(launch(100, 1, 0));
    rig.block(0.1);
    EXPECT_EQ(rig.host.states[0].playingClipId, 1); // quantisation 0 fires in the block it is read

    // A toggle of the playing clip becomes a quantised stop; toggling a
    // queued clip cancels its queue.
    auto toggle = launch(100, 1);
    toggle.toggle = 1;
    rig.state.postCommand(toggle);
    rig.block(0.2);
    EXPECT_EQ(rig.host.states[0].queued, 1);
    EXPECT_EQ(rig.host.states[0].pending.kind, 1);
    auto other = launch(101, 2);
    other.toggle = 1;
    rig.state.postCommand(other);
    rig.block(0.3);
    EXPECT_EQ(rig.host.states[1].queued, 1);
    rig.state.postCommand(other);
    rig.block(0.4);
    EXPECT_EQ(rig.host.states[1].queued, 0);

    // Legato: 1.5 beats into the second loop of a 4-beat clip, a 2-beat clip starts at phase 1.5.
    SchedulerRig legato;
    legato.block(0.0);
    legato.state.postCommand(launch(100, 1, 0));
    legato.block(0.0);
    auto next = launch(100, 2, 0);
    next.legato = 1;
    legato.state.postCommand(next);
    legato.state.launcherBeat = 5.5;
    legato.block(5.5);
    EXPECT_EQ(legato.host.states[0].playingClipId, 2);
    EXPECT_NEAR(5.5 - legato.host.states[0].clipStartBeat, 1.5, 1e-9);

    // A transport stop parks the clip; the next start relaunches it from its beginning.
    legato.events();
    legato.block(6.0, 512, false);
    EXPECT_EQ(legato.host.states[0].playingClipId, 0);
    EXPECT_EQ(legato.host.states[0].resumeClipId, 2);
    legato.block(20.0);
    EXPECT_EQ(legato.host.states[0].playingClipId, 2);
    EXPECT_NEAR(legato.host.states[0].clipStartBeat, 20.0, 1e-9);
    const auto events = legato.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, 1);
    EXPECT_EQ(events[1].kind, 0);
    EXPECT_NEAR(events[1].timelineBeat, 20.0, 1e-9);
}

TEST(LauncherScheduler, OneShotsEndStaleCommandsDropAndAFullCaptureRingCounts)
{
    SchedulerRig rig;
    rig.block(0.0);
    rig.state.postCommand(launch(100, 1, 0, false));
    double beat = 0.0;
    for (int b = 0; b < 400; ++b, beat += 512 / 24000.0)
        rig.block(beat);
    EXPECT_EQ(rig.host.states[0].playingClipId, 0);
    EXPECT_EQ(rig.host.states[0].launcherMode, 1); // silent in launcher mode

    auto record = launch(100, 9);
    record.kind = 4;
    record.recordSlot = 3;
    rig.state.postCommand(record);
    rig.state.postCommand(launch(101, 2, 0));
    rig.state.invalidateQueuedCommands();
    rig.block(beat);
    EXPECT_EQ(rig.host.states[1].playingClipId, 0);
    Corvane::LauncherEvent refused;
    ASSERT_TRUE(rig.state.readTakeEvent(refused));
    EXPECT_EQ(refused.kind, 4);
    EXPECT_EQ(refused.clipId, 9);
    EXPECT_EQ(refused.slot, 3);

    rig.events();
    for (int i = 0; i < 1100; ++i)
    {
        Corvane::LauncherEvent e;
        e.kind = 0;
        rig.state.pushCaptureEvent(e);
    }
    EXPECT_EQ(rig.state.droppedCaptureEvents.load(), 1100 - 1023);
}

//==============================================================================
// A seeded random schedule of launches, stops, scene launches, tempo and
// loop changes. The rig renders the clip player's MIDI per segment as the
// engine does; the model keeps its own launcher clock and predicts every
// note-on's sample.
namespace
{
struct ModelTrack
{
    std::int64_t playing = 0;
    double clipStart = 0.0;
    bool loops = true;
    bool queued = false;
    Corvane::LauncherCommand pending;
    double fireBeat = 0.0;
};

struct ClipDef
{
    double cycle;
    std::vector<double> onsets;
    Corvane::LauncherNoteList list;
    std::uint64_t hash = 0;
};
} // namespace

TEST(LauncherScheduler, RandomScheduleMatchesAModelOfTheNoteOns)
{
    constexpr int trackCount = 3;
    constexpr double rate = 48000.0;
    std::mt19937 random(20261218);
    std::map<std::int64_t, ClipDef> clips;
    for (std::int64_t id = 1; id <= 6; ++id)
    {
        ClipDef clip;
        clip.cycle = id % 3 == 0 ? 4.0 : (id % 3 == 1 ? 2.0 : 3.0);
        for (double b = 0.0; b < clip.cycle; b += (id % 2 == 0 ? 0.75 : 0.5))
        {
            clip.onsets.push_back(b);
            clip.list.push_back(noteEvent(b, 0x90, static_cast<int>(40 + id), 100));
            clip.list.push_back(noteEvent(b + 0.25, 0x80, static_cast<int>(40 + id), 0));
        }
        std::stable_sort(clip.list.begin(), clip.list.end(), Corvane::launcherNoteEventBefore);
        clip.hash = Corvane::hashLauncherNoteList(clip.list);
        clips[id] = clip;
    }

    Corvane::LauncherSchedulerState state;
    FakeHost host(trackCount);
    for (const auto& [id, clip] : clips)
        host.cycles[id] = clip.cycle;
    Corvane::LauncherScheduler scheduler(state, host);
    Corvane::MeterMap meter(4, 4);

    std::array<ModelTrack, trackCount> model{};
    double modelClock = 0.0;
    bool modelActive = false, modelSounding = false;
    double timeline = 0.0;
    double bpm = 120.0;
    bool loopOn = false;
    double loopStart = 8.0, loopEnd = 16.0;
    std::int64_t blockStart = 0;
    std::vector<std::pair<std::int64_t, int>> expected, actual; // (sample, track * 1000 + note)

    auto queueInModel = [&](int t, const Corvane::LauncherCommand& command)
    {
        auto& m = model[static_cast<size_t>(t)];
        m.queued = true;
        m.pending = command;
        m.fireBeat =
            command.quantize != 0
                ? std::max(Corvane::nextLaunchBeat(command.quantize, meter, modelClock, 1e-6), modelClock)
                : modelClock;
    };

    for (int step = 0; step < 500; ++step)
    {
        // Between blocks: commands, tempo and loop changes.
        std::vector<std::pair<int, Corvane::LauncherCommand>> posted;
        const int action = static_cast<int>(random() % 10);
        const int quantizes[] = {0, 4, 6, 7};
        const int q = quantizes[random() % 4];
        if (action <= 2)
        {
            const int t = static_cast<int>(random() % trackCount);
            auto command = launch(100 + t, 1 + static_cast<std::int64_t>(random() % 6), q, random() % 4 != 0);
            posted.push_back({t, command});
        }
        else if (action == 3)
        {
            const int t = static_cast<int>(random() % trackCount);
            auto command = launch(100 + t, 0, q);
            command.kind = 1;
            posted.push_back({t, command});
        }
        else if (action == 4)
        {
            // A scene: one clip on every track.
            const std::int64_t scene = 1 + static_cast<std::int64_t>(random() % 3);
            for (int t = 0; t < trackCount; ++t)
                posted.push_back({t, launch(100 + t, scene + t, q)});
        }
        else if (action == 5)
        {
            bpm = 80.0 + static_cast<double>(random() % 100);
        }
        else if (action == 6)
        {
            loopOn = !loopOn;
            loopStart = static_cast<double>(random() % 8);
            loopEnd = loopStart + 2.0 + static_cast<double>(random() % 8);
            if (loopOn && timeline >= loopEnd)
                timeline = loopStart;
        }
        for (const auto& [t, command] : posted)
            ASSERT_TRUE(state.postCommand(command));

        const int n = 512 << (random() % 4);
        const double perSample = bpm / 60.0 / rate;
        Corvane::TempoMap tempo(bpm);
        Corvane::LauncherBlockInput input{true, timeline, bpm, rate, n, &tempo, &meter};

        // Model: positioning and commands.
        if (step == 0 || !modelActive)
            modelClock = timeline;
        else if (!modelSounding && std::abs(modelClock - timeline) > 1e-6)
        {
            modelClock = timeline;
            for (auto& m : model)
                if (m.queued)
                    m.fireBeat =
                        m.pending.quantize != 0
                            ? std::max(Corvane::nextLaunchBeat(m.pending.quantize, meter, modelClock, 1e-6),
                                       modelClock)
                            : modelClock;
        }
        for (const auto& [t, command] : posted)
            queueInModel(t, command);
        modelActive = modelSounding = false;
        for (const auto& m : model)
        {
            modelSounding = modelSounding || m.playing != 0;
            modelActive = modelActive || m.playing != 0 || m.queued;
        }

        // The rig: the scheduler's block pass and the segments.
        std::int32_t offsets[4] = {};
        std::int32_t count = 0;
        scheduler.processBlock(input, offsets, count);
        ASSERT_NEAR(state.launcherBeat, modelClock, 1e-9) << step;
        std::vector<int> cuts = {0};
        for (int i = 0; i < count; ++i)
            cuts.push_back(offsets[i]);
        int wrapAt = -1;
        if (loopOn && timeline < loopEnd && timeline + n * perSample > loopEnd)
        {
            wrapAt = static_cast<int>(std::ceil((loopEnd - timeline) / perSample - 1e-9));
            if (wrapAt > 0 && wrapAt < n)
                cuts.push_back(wrapAt);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        cuts.push_back(n);

        // Model: fire times and note-ons of this block.
        const double clockAtStart = modelClock;
        for (size_t s = 0; s + 1 < cuts.size(); ++s)
        {
            const double segmentClock = clockAtStart + cuts[s] * perSample;
            const double segmentBeats = (cuts[s + 1] - cuts[s]) * perSample;
            const double tol = Corvane::launcherTimingTolerance(bpm, rate);
            for (size_t t = 0; t < model.size(); ++t)
            {
                auto& m = model[t];
                if (m.queued && segmentClock + tol >= m.fireBeat)
                {
                    // The block is cut where the launch falls.
                    EXPECT_LE(segmentClock - m.fireBeat, tol) << "step " << step;
                    m.queued = false;
                    if (m.pending.kind == 0)
                    {
                        m.playing = m.pending.clipId;
                        m.clipStart = segmentClock;
                        m.loops = m.pending.loop != 0;
                    }
                    else
                    {
                        m.playing = 0;
                    }
                }
                if (m.playing != 0 && !m.loops && segmentClock - m.clipStart >= clips[m.playing].cycle - tol)
                    m.playing = 0;
                if (m.playing == 0)
                    continue;
                const auto& clip = clips[m.playing];
                const double from = segmentClock - m.clipStart;
                const double to = from + segmentBeats;
                const double firstCycle = std::floor(std::max(from, 0.0) / clip.cycle);
                for (double k = firstCycle; k * clip.cycle < to; k += 1.0)
                {
                    if (!m.loops && k >= 1.0)
                        break;
                    for (double onset : clip.onsets)
                    {
                        const double at = k * clip.cycle + onset;
                        if (at < from - 1e-9 || at >= to - 1e-9)
                            continue;
                        const auto sample =
                            static_cast<std::int64_t>(std::floor((at - from) / perSample + 1e-6));
                        expected.push_back({blockStart + cuts[s] + sample,
                                            static_cast<int>(t) * 1000 + 40 + static_cast<int>(m.playing)});
                    }
                }
            }
        }
        modelClock = clockAtStart + n * perSample;

        // The rig's segments with the clip player of every track.
        for (size_t s = 0; s + 1 < cuts.size(); ++s)
        {
            const bool wrapped = wrapAt > 0 && cuts[s] == wrapAt;
            double segmentStart = timeline + cuts[s] * perSample;
            double segmentEnd = timeline + cuts[s + 1] * perSample;
            if (wrapAt > 0 && cuts[s] >= wrapAt)
            {
                segmentStart = loopStart + (cuts[s] - wrapAt) * perSample;
                segmentEnd = loopStart + (cuts[s + 1] - wrapAt) * perSample;
            }
            state.segmentOffset = cuts[s];
            scheduler.processSegment(state.launcherBeat, segmentStart, bpm, rate, s == 0 && state.justStarted,
                                     wrapped);
            for (int t = 0; t < trackCount; ++t)
            {
                auto& ts = host.states[static_cast<size_t>(t)];
                juce::MidiBuffer midi;
                const auto found = clips.find(ts.playingClipId);
                const auto* clip = found != clips.end() ? &found->second : nullptr;
                Corvane::renderLauncherClipMidi(
                    ts, clip != nullptr ? &clip->list : nullptr, clip != nullptr ? clip->hash : 0,
                    {state.launcherBeat, segmentEnd - segmentStart, cuts[s + 1] - cuts[s], 0}, midi,
                    clip != nullptr ? clip->cycle : 0.0);
                for (const auto metadata : midi)
                    if ((metadata.data[0] & 0xf0) == 0x90 && metadata.data[2] > 0)
                        actual.push_back(
                            {blockStart + cuts[s] + metadata.samplePosition, t * 1000 + metadata.data[1]});
            }
            scheduler.advanceClock(segmentStart, segmentEnd);
        }
        timeline += n * perSample;
        if (wrapAt > 0 && wrapAt < n)
            timeline = loopStart + (n - wrapAt) * perSample;
        blockStart += n;
    }

    ASSERT_GT(expected.size(), 200u);
    // Match every note-on of the model with one of the rig within a sample.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    std::vector<bool> used(actual.size(), false);
    int unmatched = 0;
    for (const auto& [sample, key] : expected)
    {
        bool found = false;
        for (size_t i = 0; i < actual.size() && !found; ++i)
            if (!used[i] && actual[i].second == key && std::llabs(actual[i].first - sample) <= 1)
                found = used[i] = true;
        if (!found && ++unmatched <= 5)
            ADD_FAILURE() << "missing note-on " << key << " at " << sample;
    }
    int extra = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (!used[i] && ++extra <= 5)
            ADD_FAILURE() << "unexpected note-on " << actual[i].second << " at " << actual[i].first;
    EXPECT_EQ(unmatched, 0);
    EXPECT_EQ(expected.size(), actual.size());
}
