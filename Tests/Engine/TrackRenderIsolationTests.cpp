#include "Engine/InstrumentTestSupport.h"

#include "Corvane/Engine/Track.h"
#include "Corvane/Music/TempoMap.h"

#include <gtest/gtest.h>

namespace
{
using namespace EngineTest;

TrackContent* addClip(Track& track, std::int64_t id, int type, double start, double length, double loop,
                      int scene = -1)
{
    Track::ContentsModifyGuard guard(&track);
    auto* clip = new TrackContent();
    clip->uniqueId = id;
    clip->type = type;
    clip->startBeat = start;
    clip->lengthBeats = length;
    clip->loopLengthBeats = loop;
    clip->launcherScene = scene;
    clip->fadeInBeats = 0.25;
    clip->fadeOutBeats = 0.5;
    track.contents.add(clip);
    return clip;
}

void addNote(TrackContent& clip, double beat, double length, int note)
{
    clip.notes.addEvent(
        juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)).withTimeStamp(beat));
    clip.notes.addEvent(juce::MidiMessage::noteOff(1, note).withTimeStamp(beat + length));
    clip.notes.updateMatchedPairs();
}

std::vector<double> noteOnTimes(const juce::MidiMessageSequence& sequence)
{
    std::vector<double> times;
    for (int i = 0; i < sequence.getNumEvents(); ++i)
        if (sequence.getEventPointer(i)->message.isNoteOn(false))
            times.push_back(sequence.getEventPointer(i)->message.getTimeStamp());
    return times;
}

const Corvane::TempoMap tempo120(120.0);

TEST(TrackRenderIsolation, ArrangementClipAloneWithItsNotesRepeatedAndCut)
{
    Track track;
    auto* other = addClip(track, 7, 0, 0.0, 4.0, 0.0);
    addNote(*other, 0.0, 0.5, 48);
    auto* clip = addClip(track, 9, 0, 8.0, 4.0, 1.0);
    addNote(*clip, 0.0, 0.5, 60);
    // A preview override of the clip never reaches the render.
    track.setPreviewNotesOverride(9, juce::MidiMessageSequence());

    auto isolation = track.makeRenderIsolation(9, tempo120, 0.0);
    ASSERT_NE(isolation, nullptr);
    ASSERT_EQ(isolation->snapshot->arrangementClips.size(), 1u);
    EXPECT_TRUE(isolation->snapshot->launcherClips.empty());
    EXPECT_EQ(isolation->snapshot->arrangementClips[0].clipId, 9);
    EXPECT_DOUBLE_EQ(isolation->snapshot->endBeat, 12.0);
    // Four passes of the one-beat loop, from beat 8 (4 s at 120 bpm).
    EXPECT_EQ(noteOnTimes(isolation->notes->notes), (std::vector<double>{4.0, 4.5, 5.0, 5.5}));
    EXPECT_EQ(isolation->notes->noteEvents.events.size(), 8u);
    EXPECT_DOUBLE_EQ(isolation->notes->loopWindowStartSeconds, 0.0);
    EXPECT_DOUBLE_EQ(isolation->notes->loopWindowEndSeconds, -1.0);
    EXPECT_EQ(isolation->notes->sustainedNotes.getNumEvents(), 0);

    auto cut = track.makeRenderIsolation(9, tempo120, 2.0);
    ASSERT_NE(cut, nullptr);
    EXPECT_DOUBLE_EQ(cut->snapshot->endBeat, 10.0);
    EXPECT_DOUBLE_EQ(cut->snapshot->arrangementClips[0].lengthBeats, 2.0);
    EXPECT_EQ(noteOnTimes(cut->notes->notes), (std::vector<double>{4.0, 4.5}));
}

TEST(TrackRenderIsolation, RenderedAudioOffsetAndWrongKinds)
{
    Track track;
    auto* rendered = addClip(track, 3, 0, 2.0, 2.0, 0.0);
    addNote(*rendered, 0.0, 1.0, 60);
    auto audio = std::make_shared<juce::AudioBuffer<float>>(2, 100);
    audio->clear();
    rendered->renderedAudio = audio;
    auto* launcher = addClip(track, 4, 0, 0.0, 2.0, 0.0, 1);
    addNote(*launcher, 0.5, 0.5, 62);
    auto* plain = addClip(track, 5, 0, 4.0, 2.0, 0.0);
    addNote(*plain, 1.0, 0.5, 64);

    auto isolation = track.makeRenderIsolation(3, tempo120, 0.0);
    ASSERT_NE(isolation, nullptr);
    EXPECT_EQ(isolation->snapshot->arrangementClips[0].renderedAudio, audio);
    EXPECT_TRUE(isolation->snapshot->hasRenderedAudio);
    EXPECT_EQ(isolation->notes->notes.getNumEvents(), 0);

    // A playback offset of -20 ms moves every note 0.02 s earlier.
    track.midiPlaybackOffsetMs = -20;
    auto shifted = track.makeRenderIsolation(5, tempo120, 0.0);
    ASSERT_NE(shifted, nullptr);
    ASSERT_EQ(noteOnTimes(shifted->notes->notes).size(), 1u);
    EXPECT_NEAR(noteOnTimes(shifted->notes->notes)[0], 2.5 - 0.02, 1e-12);
    EXPECT_DOUBLE_EQ(shifted->notes->offsetSeconds, -0.02);

    // Each builder only finds clips of its own kind.
    EXPECT_EQ(track.makeRenderIsolation(4, tempo120, 0.0), nullptr);
    EXPECT_EQ(track.makeLauncherSlotRenderIsolation(5, true, tempo120), nullptr);
    EXPECT_EQ(track.makeRenderIsolation(99, tempo120, 0.0), nullptr);
    EXPECT_NE(track.makeLauncherSlotRenderIsolation(4, false, tempo120), nullptr);
}

TEST(TrackRenderIsolation, LauncherSlotCycles)
{
    Track track;
    auto* sample = addClip(track, 11, 1, 16.0, 4.0, 1.0, 0);
    juce::ignoreUnused(sample);
    addClip(track, 12, 1, 0.0, 3.0, 0.05, 2);
    addClip(track, 13, 1, 0.0, 0.0, 0.0, 1);
    auto* notes = addClip(track, 14, 0, 4.0, 2.0, 1.0, 3);
    addNote(*notes, 0.25, 0.25, 67);

    struct Case
    {
        std::int64_t id;
        bool loop;
        double length, loopLength, crossfade;
    };
    for (const auto& c : {Case{11, true, 2.0, 1.0, 0.005}, Case{11, false, 1.0, 0.0, 0.0},
                          Case{12, false, 3.0, 0.0, 0.0}, Case{12, true, 6.0, 3.0, 0.005}})
    {
        auto isolation = track.makeLauncherSlotRenderIsolation(c.id, c.loop, tempo120);
        ASSERT_NE(isolation, nullptr) << c.id;
        ASSERT_EQ(isolation->snapshot->arrangementClips.size(), 1u);
        const auto& entry = isolation->snapshot->arrangementClips[0];
        EXPECT_DOUBLE_EQ(entry.startBeat, 0.0);
        EXPECT_DOUBLE_EQ(entry.fadeInBeats, 0.0);
        EXPECT_DOUBLE_EQ(entry.fadeOutBeats, 0.0);
        EXPECT_DOUBLE_EQ(entry.lengthBeats, c.length) << c.id << c.loop;
        EXPECT_DOUBLE_EQ(entry.loopLengthBeats, c.loopLength) << c.id << c.loop;
        EXPECT_DOUBLE_EQ(entry.loopCrossfadeSeconds, c.crossfade) << c.id << c.loop;
        EXPECT_DOUBLE_EQ(isolation->snapshot->endBeat, c.length);
        EXPECT_EQ(entry.launcherScene, -1);
    }
    // A zero cycle gives nothing to render.
    EXPECT_EQ(track.makeLauncherSlotRenderIsolation(13, true, tempo120), nullptr);

    // A looping notes slot: two passes of its cycle from the timeline start.
    auto looped = track.makeLauncherSlotRenderIsolation(14, true, tempo120);
    ASSERT_NE(looped, nullptr);
    EXPECT_EQ(noteOnTimes(looped->notes->notes), (std::vector<double>{0.125, 0.625}));
    auto once = track.makeLauncherSlotRenderIsolation(14, false, tempo120);
    EXPECT_EQ(noteOnTimes(once->notes->notes), (std::vector<double>{0.125}));
}

// Installed in a track, the isolation is all an offline capture hears of
// its clips: the other clip's note stays silent.
TEST(TrackRenderIsolation, CaptureHearsOnlyTheIsolatedClip)
{
    Renderer renderer{48000.0, 256};
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    addInstrumentTrack(engine, 0, std::make_unique<Corvane::TestSineInstrument>());
    addNotesClip(engine, 0, 0.0, 2.0, {noteOn(0.0, 60), noteOff(1.0, 60)});
    addNotesClip(engine, 0, 2.0, 2.0, {noteOn(0.0, 64), noteOff(1.0, 64)});
    auto* track = engine.trackSlots[0].get();
    const auto secondId = track->contents[1]->uniqueId;

    auto isolation = track->makeRenderIsolation(secondId, Corvane::TempoMap(120.0), 0.0);
    ASSERT_NE(isolation, nullptr);
    HostAudioProcessor::TrackCapture capture;
    juce::String error;
    ASSERT_TRUE(engine.renderTrackCapture(0, 0.0, 2.0, isolation, {}, error, capture)) << error;
    ASSERT_NE(capture.buffer, nullptr);
    const auto* samples = capture.buffer->getReadPointer(0) + capture.offset;
    float first = 0.0f, second = 0.0f;
    for (int i = 0; i < 24000; ++i)
        first = std::max(first, std::abs(samples[i]));
    for (int i = 48000; i < 72000; ++i)
        second = std::max(second, std::abs(samples[i]));
    EXPECT_EQ(first, 0.0f);
    EXPECT_GT(second, 0.05f);
    EXPECT_EQ(track->renderIsolation.load(), nullptr);
}
} // namespace
