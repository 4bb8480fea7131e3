#include "Engine/InstrumentTestSupport.h"

#include "Corvane/Engine/BrowserPreviewPlayback.h"
#include "Corvane/Engine/EnginePreviewState.h"

#include <gtest/gtest.h>

namespace
{
using namespace Corvane;
using namespace EngineTest;

struct Played
{
    int position;
    bool on;
    int note;
};

std::vector<Played> eventsOf(const juce::MidiBuffer& midi)
{
    std::vector<Played> out;
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        out.push_back({metadata.samplePosition, m.isNoteOn(false), m.getNoteNumber()});
    }
    return out;
}

bool operator==(const Played& a, const Played& b)
{
    return a.position == b.position && a.on == b.on && a.note == b.note;
}

void start(BrowserMidiPreviewState& preview, const std::vector<std::pair<double, juce::MidiMessage>>& events,
           bool synced = false, bool loops = false, double endBeat = -1.0)
{
    preview.acquire();
    preview.resetLocked(synced, loops, true);
    for (const auto& [beat, message] : events)
        preview.events.push_back({beat, message});
    preview.endBeat = endBeat;
    preview.active.store(true);
    preview.release();
}

BrowserPreviewBlock freeBlock(int n = 512)
{
    BrowserPreviewBlock block;
    block.sampleRate = 48000.0;
    block.numSamples = n;
    block.freeTempo = 120.0;
    block.syncedTempo = 120.0;
    return block;
}

TEST(BrowserPreviewPlayback, FreeRunningPlacementAndRunOut)
{
    BrowserMidiPreviewState preview;
    TrackMask ring;
    ring.set(3);
    preview.touchedTracks.publish(ring);
    // 512 samples at 120 bpm span 512 / 24000 beats.
    const double d = 512.0 / 24000.0;
    start(preview,
          {noteOn(0.0, 60), noteOn(d / 2, 62, 90, 2), noteOff(d / 2, 60), noteOn(d, 64), noteOff(3.9, 64)});
    juce::MidiBuffer live;
    TrackMask touched;
    ASSERT_TRUE(playBrowserMidiPreview(preview, freeBlock(), live, touched));
    EXPECT_EQ(eventsOf(live), (std::vector<Played>{{0, true, 60}, {256, true, 62}, {256, false, 60}}));
    EXPECT_DOUBLE_EQ(preview.playhead.load(), d);
    EXPECT_EQ(preview.heldNotes[62], 1u << 1);
    EXPECT_EQ(preview.heldNotes[60], 0u);
    EXPECT_TRUE(preview.active.load());

    // The rest is played through; when it runs out, what still sounds stops
    // on the last sample and the preview's tracks are reached.
    int blocks = 0;
    while (preview.active.load() && blocks < 1000)
    {
        live.clear();
        playBrowserMidiPreview(preview, freeBlock(), live, touched);
        ++blocks;
    }
    EXPECT_FALSE(preview.active.load());
    EXPECT_EQ(blocks, static_cast<int>(std::floor(3.9 / d)));
    const auto last = eventsOf(live);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back(), (Played{511, false, 62}));
    EXPECT_TRUE(touched.test(3));
    EXPECT_EQ(preview.heldNotes[62], 0u);
    EXPECT_DOUBLE_EQ(preview.endBeat, -1.0);
}

TEST(BrowserPreviewPlayback, LoopWrapAndSyncedQuantisedStart)
{
    // The loop end falls inside the block: events after the wrap come after
    // the consumed part.
    BrowserMidiPreviewState preview;
    start(preview, {noteOn(0.0, 60), noteOff(0.5, 60)}, false, false, 1.0);
    preview.restartRequested.store(false);
    preview.playhead.store(0.99);
    preview.readIndex = 2;
    auto block = freeBlock();
    block.loopEnabled = true;
    juce::MidiBuffer live;
    TrackMask touched;
    playBrowserMidiPreview(preview, block, live, touched);
    EXPECT_EQ(eventsOf(live), (std::vector<Played>{{240, true, 60}}));
    EXPECT_NEAR(preview.playhead.load(), 512.0 / 24000.0 - 0.01, 1e-12);
    EXPECT_TRUE(preview.active.load());

    // A synced looping preview started at beat 7.5 waits for beat 8: its
    // first event sounds half a beat (12,000 samples) after the start.
    BrowserMidiPreviewState synced;
    start(synced, {noteOn(0.0, 67), noteOff(0.5, 67)}, true, true, 2.0);
    auto rolling = freeBlock(512);
    rolling.rolling = true;
    rolling.startBeats = 7.5;
    rolling.quantisedStart = 8.0;
    int heard = -1;
    for (int b = 0; b < 40 && heard < 0; ++b)
    {
        live.clear();
        playBrowserMidiPreview(synced, rolling, live, touched);
        for (const auto& e : eventsOf(live))
            if (e.on)
                heard = b * 512 + e.position;
        rolling.startBeats += 512.0 / 24000.0;
    }
    EXPECT_EQ(heard, 12000);
}

TEST(BrowserPreviewPlayback, StopRequestsTransportAndTheBusyLock)
{
    BrowserMidiPreviewState preview;
    start(preview, {noteOn(0.0, 60, 100, 3), noteOff(3.0, 60, 3)});
    juce::MidiBuffer live;
    TrackMask touched;
    playBrowserMidiPreview(preview, freeBlock(), live, touched);
    // The message side asks for a stop: note-offs at sample 0 for what it listed.
    preview.acquire();
    TrackMask targets;
    targets.set(9);
    preview.touchedTracks.publish(targets);
    preview.releaseRunning();
    preview.resetLocked(false, false, false);
    preview.release();
    live.clear();
    touched.reset();
    playBrowserMidiPreview(preview, freeBlock(), live, touched);
    EXPECT_EQ(eventsOf(live), (std::vector<Played>{{0, false, 60}}));
    EXPECT_TRUE(touched.test(9));
    EXPECT_FALSE(preview.stopRequested.load());

    // A free-running preview ends when the transport starts; a synced one
    // stops its notes when recording starts.
    start(preview, {noteOn(0.0, 61), noteOff(3.0, 61)});
    auto block = freeBlock();
    block.rolling = true;
    live.clear();
    playBrowserMidiPreview(preview, block, live, touched);
    EXPECT_FALSE(preview.active.load());
    EXPECT_TRUE(live.isEmpty());

    start(preview, {noteOn(0.0, 62), noteOff(3.0, 62)}, true);
    playBrowserMidiPreview(preview, block, live, touched);
    live.clear();
    block.recording = true;
    playBrowserMidiPreview(preview, block, live, touched);
    EXPECT_EQ(eventsOf(live), (std::vector<Played>{{0, false, 62}}));
    EXPECT_FALSE(preview.active.load());

    // A busy lock skips the block.
    start(preview, {noteOn(0.0, 63)});
    preview.acquire();
    live.clear();
    EXPECT_FALSE(playBrowserMidiPreview(preview, freeBlock(), live, touched));
    EXPECT_TRUE(live.isEmpty());
    preview.release();
}

// Through the engine: the preview plays on the tracks it was started for,
// even when another track has the focus.
TEST(BrowserPreviewPlayback, EnginePlaysItOnItsTargetTracks)
{
    Renderer renderer{48000.0, 256};
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    addInstrumentTrack(engine, 0, std::make_unique<Corvane::TestSineInstrument>());
    auto* target = addInstrumentTrack(engine, 3, std::make_unique<RecordingSine>());
    engine.currentTrackIndex.store(0);
    engine.publishBrowserPreviewTargets({3});
    ASSERT_TRUE(engine.startBrowserMidiPreview(
        {{0.0, juce::MidiMessage::noteOn(1, 72, static_cast<juce::uint8>(100))},
         {0.5, juce::MidiMessage::noteOff(1, 72)}},
        false, -1.0));
    for (int b = 0; b < 60; ++b)
        renderer.block();
    std::vector<std::pair<int, bool>> notes;
    for (const auto& r : target->received)
        if (r.message.isNoteOnOrOff())
            notes.push_back({r.block * 256 + r.position, r.message.isNoteOn()});
    // Note-on at sample 0, note-off half a beat (12,000 samples) later.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], std::make_pair(0, true));
    EXPECT_EQ(notes[1], std::make_pair(12000, false));
    EXPECT_FALSE(engine.browserMidiPreview.active.load());
}
} // namespace
