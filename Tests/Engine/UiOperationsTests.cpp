#include "Engine/RenderTestSupport.h"

#include "Corvane/Common/RtSanity.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
using Corvane::BrowserPreviewEvent;

std::vector<BrowserPreviewEvent> notes(std::initializer_list<double> beats)
{
    std::vector<BrowserPreviewEvent> events;
    for (const double beat : beats)
        events.push_back({beat, juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100))});
    return events;
}

TEST(BrowserMidiPreview, StartSortsEventsAndRefusesWhatCannotPlay)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 256);
    auto& preview = engine.browserMidiPreview;
    ASSERT_TRUE(engine.startBrowserMidiPreview(notes({2.0, -1.0, 0.0, 1.0}), true, 8.0));
    ASSERT_EQ(preview.events.size(), 3u);
    EXPECT_EQ(preview.events[0].beat, 0.0);
    EXPECT_EQ(preview.events[2].beat, 2.0);
    EXPECT_EQ(preview.endBeat, 8.0);
    EXPECT_FALSE(preview.synced.load()); // transport stopped: free-running, no loop
    EXPECT_FALSE(preview.loops.load());
    EXPECT_TRUE(preview.restartRequested.load());
    EXPECT_EQ(engine.browserPreviewPlayhead(), 0.0);

    EXPECT_FALSE(engine.startBrowserMidiPreview(notes({-2.0, -0.5}), false, -1.0));
    EXPECT_FALSE(preview.active.load());
    EXPECT_TRUE(preview.events.empty());
    EXPECT_EQ(engine.browserPreviewPlayhead(), -1.0);

    // While recording with the song playing: refused, the running preview untouched.
    ASSERT_TRUE(engine.startBrowserMidiPreview(notes({0.0}), false, -1.0));
    engine.playing.store(true);
    engine.recording.store(true);
    EXPECT_FALSE(engine.startBrowserMidiPreview(notes({0.0, 1.0}), false, -1.0));
    EXPECT_TRUE(preview.active.load());
    EXPECT_EQ(preview.events.size(), 1u);
    engine.recording.store(false);
    ASSERT_TRUE(engine.startBrowserMidiPreview(notes({0.0}), true, -1.0));
    EXPECT_TRUE(preview.synced.load());
    EXPECT_TRUE(preview.loops.load());
    engine.playing.store(false);
}

TEST(BrowserMidiPreview, ANewPreviewReleasesTheNotesOfTheRunningOne)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 256);
    auto& preview = engine.browserMidiPreview;
    EXPECT_EQ(engine.publishBrowserPreviewTargets({3, 130}), 1ull << 3);
    ASSERT_TRUE(engine.startBrowserMidiPreview(notes({0.0}), false, -1.0));
    preview.heldNotes[60] = 0b101; // channels 1 and 3, as the audio side records them
    ASSERT_TRUE(engine.startBrowserMidiPreview(notes({0.0}), false, -1.0));
    EXPECT_EQ(preview.notesToRelease[60], 0b101);
    EXPECT_EQ(preview.heldNotes[60], 0);
    EXPECT_EQ(preview.releaseTrackMask.words[0], 1ull << 3);
    EXPECT_TRUE(preview.stopRequested.load());
}

TEST(BrowserMidiPreview, StopsReleaseOwnNotesOrLeaveThemToTheEngineFlush)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 256);
    auto& preview = engine.browserMidiPreview;
    engine.publishBrowserPreviewTargets({5});
    ASSERT_TRUE(engine.startBrowserMidiPreview(notes({0.0}), false, -1.0));
    preview.heldNotes[64] = 1;
    engine.stopBrowserMidiPreview(true); // free-running, not forced: the engine flush
    EXPECT_EQ(preview.notesToRelease[64], 0);
    EXPECT_TRUE(engine.noteFlushRequested.exchange(false));
    EXPECT_FALSE(preview.active.load());
    EXPECT_FALSE(engine.newestPreviewTrackMask().any()); // marked read

    engine.publishBrowserPreviewTargets({9});
    ASSERT_TRUE(engine.startBrowserMidiPreview(notes({0.0}), false, -1.0));
    preview.heldNotes[64] = 1;
    engine.forceStopBrowserMidiPreview();
    EXPECT_EQ(preview.notesToRelease[64], 1);
    EXPECT_TRUE(preview.releaseTrackMask.test(9));
    EXPECT_FALSE(engine.noteFlushRequested.load());
}

TEST(BrowserMidiPreview, StartingDuringAContentPreviewStopsTheTransport)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 256);
    engine.playing.store(true);
    engine.loopState.previewActive.store(1);
    engine.loopState.previewKind.store(2);
    ASSERT_TRUE(engine.startBrowserMidiPreview(notes({0.0}), true, -1.0));
    EXPECT_FALSE(engine.playing.load());
    EXPECT_FALSE(engine.browserMidiPreview.synced.load());
    EXPECT_FALSE(engine.browserMidiPreview.loops.load());
}

TEST(UiOperations, AddressedNotesCancelBeforeTheBlockAndHeldNotesAreTracked)
{
    HostAudioProcessor engine;
    const auto on = juce::MidiMessage::noteOn(2, 60, static_cast<juce::uint8>(127));
    const auto off = juce::MidiMessage::noteOff(2, 60);
    engine.sendMidiToTrack(4, 0, on);
    engine.sendMidiToTrack(4, 0, off);
    EXPECT_TRUE(engine.addressedMidiProducer.empty());
    EXPECT_TRUE(engine.uiHeldNotes.empty());

    engine.sendMidiToTrack(4, 0, off); // its note-on was consumed already
    EXPECT_EQ(engine.addressedMidiProducer.size(), 1u);

    engine.sendMidiToTrack(4, 0, on);
    engine.sendMidiToTrack(4, 0, on);
    ASSERT_EQ(engine.uiHeldNotes.size(), 1u);
    float velocities[128] = {}, maxima[128] = {};
    int channels[128] = {};
    engine.collectUiHeldNotes(4, 0, velocities, channels, maxima);
    EXPECT_EQ(velocities[60], 1.0f);
    EXPECT_EQ(channels[60], 2);
    EXPECT_EQ(maxima[60], 1.0f);
    engine.sendMidiToTrack(4, 3, juce::MidiMessage::allNotesOff(2));
    EXPECT_TRUE(engine.uiHeldNotes.empty());

    for (int i = 0; i < 257; ++i)
        engine.sendMidiToTrack(
            i / 100, 0, juce::MidiMessage::noteOn(1 + (i / 128) % 16, i % 128, static_cast<juce::uint8>(64)));
    ASSERT_EQ(engine.uiHeldNotes.size(), 256u);
    EXPECT_EQ(engine.uiHeldNotes.front().note, 1); // the first record went
}

TEST(UiOperations, GlobalValuesReadingsAndTheScopeRing)
{
    HostAudioProcessor engine;
    engine.setPreEffectGainDb(-100.0f);
    EXPECT_EQ(engine.preEffectGain.load(), 0.0f);
    engine.setPreEffectGainDb(0.0f);
    EXPECT_EQ(engine.preEffectGain.load(), 1.0f);
    engine.requestNoteFlushAndRelocate();
    EXPECT_TRUE(engine.noteFlushRequested.load());
    EXPECT_TRUE(engine.relocateRequested.load());
    engine.referenceTonePhase.store(0.3);
    engine.startReferenceTone();
    EXPECT_EQ(engine.referenceTonePhase.load(), 0.0);
    EXPECT_EQ(engine.referenceToneEnabled.load(), 1);

    EXPECT_EQ(engine.getTrackPeak(200), (std::pair<float, float>{0.0f, 0.0f}));
    EXPECT_EQ(engine.getTrackBufferPeak(static_cast<std::uint32_t>(-1)),
              (std::pair<float, float>{0.0f, 0.0f}));
    EXPECT_FALSE(engine.masterLaneHasPoints("volume"));
    EXPECT_EQ(engine.findTrackByObjectId(0), nullptr);

    std::vector<float> left(40000), right(40000);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = static_cast<float>(i);
    engine.outputScope->write(left.data(), right.data(), 40000);
    std::uint64_t cursor = 0;
    std::vector<float> outLeft(40000), outRight(40000);
    const int count = engine.readScopeRing(cursor, outLeft.data(), outRight.data(), 40000);
    EXPECT_EQ(count, 32768);
    EXPECT_EQ(outLeft[0], 40000.0f - 32768.0f);
    EXPECT_EQ(cursor, 40000u);
    EXPECT_EQ(engine.readScopeRing(cursor, outLeft.data(), nullptr, 10), 0);
}

TEST(UiOperations, LatencyReportAndObjectIdsFromThePublishedGraph)
{
    HostAudioProcessor fresh;
    const auto none = fresh.getLatencyReport();
    EXPECT_EQ(none.maxPathLatency, 0);
    EXPECT_EQ(none.ownLatency[0], 0);

    EngineTest::Renderer renderer;
    auto& engine = *renderer.engine;
    auto* track = engine.trackSlots[9].get();
    std::int32_t slot = -1;
    EXPECT_EQ(engine.findTrackByObjectId(static_cast<std::uint64_t>(track->trackId), &slot), track);
    EXPECT_EQ(slot, 9);
    engine.publishEngineGraph();
    const auto report = engine.getLatencyReport();
    EXPECT_EQ(report.maxPathLatency, engine.currentGraph()->maxPathLatency);
}

TEST(UiOperations, RebuildAllTrackNotesPlacesEveryTracksClipsWithTheEngineTempo)
{
    HostAudioProcessor engine;
    for (const int slot : {0, 5})
    {
        auto* track = engine.trackSlots[static_cast<size_t>(slot)].get();
        Track::ContentsModifyGuard guard(track);
        auto* clip = new TrackContent();
        clip->type = 0;
        clip->startBeat = 2.0 + slot;
        clip->lengthBeats = 4.0;
        clip->notes.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)).withTimeStamp(0.0));
        clip->notes.addEvent(juce::MidiMessage::noteOff(1, 60).withTimeStamp(1.0));
        clip->notes.updateMatchedPairs();
        track->contents.add(clip);
    }
    engine.tempoMap = Corvane::TempoMap(60.0); // one beat per second
    engine.rebuildAllTrackNotes();

    for (const int slot : {0, 5})
    {
        const auto& notes = engine.trackSlots[static_cast<size_t>(slot)]->noteSequence;
        ASSERT_EQ(notes.getNumEvents(), 2) << slot;
        EXPECT_NEAR(notes.getEventPointer(0)->message.getTimeStamp(), 2.0 + slot, 1e-9);
        EXPECT_NEAR(notes.getEventPointer(1)->message.getTimeStamp(), 3.0 + slot, 1e-9);
    }
    EXPECT_EQ(engine.trackSlots[1]->noteSequence.getNumEvents(), 0);
}
} // namespace

namespace
{
TEST(PitchToMidiSwitch, TrackerNotesJoinTheDeviceMidiOnlyWhileSwitchedOn)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(44100.0, 512);
    juce::AudioBuffer<float> input(1, 512);
    auto feed = [&](int blocks)
    {
        static int phase = 0;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 512; ++i, ++phase)
                input.setSample(0, i,
                                0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi *
                                                                   440.0 * phase / 44100.0)));
            engine.runPitchToMidi(input, 512);
        }
    };
    feed(40);
    EXPECT_TRUE(engine.deviceMidiProducer.empty());

    engine.setPitchToMidiEnabled(true);
    EXPECT_TRUE(engine.pitchTracker.enabled.load());
    {
        const Corvane::RtSanity::RenderPathScope renderPath;
        feed(1);
        CorvaneTest::AllocationCounter::Window window;
        feed(39);
        EXPECT_EQ(window.allocations(), 0u);
    }
    ASSERT_EQ(engine.deviceMidiProducer.size(), 1u);
    const auto& message = engine.deviceMidiProducer.front().message;
    EXPECT_TRUE(message.isNoteOn());
    EXPECT_EQ(message.getNoteNumber(), 69);
    EXPECT_EQ(engine.pitchTracker.lastNote.load(), 69);
}
} // namespace
