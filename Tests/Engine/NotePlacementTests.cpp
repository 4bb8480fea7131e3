#include "Corvane/Engine/AutomationLane.h"
#include "Corvane/Engine/NotePlacement.h"
#include "Corvane/Music/TempoMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace Corvane;

struct Placed
{
    double time;
    bool on;
    int note;
};

std::vector<Placed> eventsOf(const juce::MidiMessageSequence& sequence)
{
    std::vector<Placed> out;
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& m = sequence.getEventPointer(i)->message;
        out.push_back({m.getTimeStamp(), m.isNoteOn(false), m.getNoteNumber()});
    }
    return out;
}

juce::MidiMessageSequence clipOf(std::initializer_list<std::tuple<double, double, int>> notes)
{
    juce::MidiMessageSequence clip;
    for (const auto& [on, off, note] : notes)
    {
        clip.addEvent(juce::MidiMessage::noteOn(1, note, 0.8f).withTimeStamp(on));
        clip.addEvent(juce::MidiMessage::noteOff(1, note).withTimeStamp(off));
    }
    clip.updateMatchedPairs();
    return clip;
}

AutomationLane pedalLane(std::initializer_list<AutomationPoint> points)
{
    AutomationLane lane;
    lane.parameterId = "instrument:midi:cc:64";
    lane.points = points;
    return lane;
}

// 120 bpm: a beat is half a second.
TEST(NotePlacement, LoopedClipRepeatsAndCutsNotesAtEachPassEnd)
{
    const TempoMap tempo(120.0);
    juce::MidiMessageSequence out;
    // A note from content beat 3 to beat 5 in a 4-beat loop of a 16-beat clip.
    placeClipNotes(clipOf({{3.0, 5.0, 60}}), tempo, out, 8.0, 0.0, 16.0, 4.0);
    const auto events = eventsOf(out);
    ASSERT_EQ(events.size(), 8u);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_DOUBLE_EQ(events[static_cast<size_t>(2 * k)].time, (8.0 + 4.0 * k + 3.0) * 0.5);
        EXPECT_DOUBLE_EQ(events[static_cast<size_t>(2 * k + 1)].time, (8.0 + 4.0 * k + 4.0) * 0.5);
    }
}

TEST(NotePlacement, ContentOffsetAndEventsAtThePassEnd)
{
    const TempoMap tempo(120.0);
    juce::MidiMessageSequence out;
    // Offset 2 drops the first note; the note-on at the end (beat 4) is
    // dropped, while note-offs at or past it land on the end.
    placeClipNotes(clipOf({{0.0, 1.0, 50}, {2.5, 6.0, 62}, {6.0, 7.0, 64}}), tempo, out, 0.0, 2.0, 4.0, 0.0);
    const auto events = eventsOf(out);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].note, 62);
    EXPECT_TRUE(events[0].on);
    EXPECT_DOUBLE_EQ(events[0].time, 0.25);
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_FALSE(events[i].on);
        EXPECT_DOUBLE_EQ(events[i].time, 2.0);
    }
}

TEST(NotePlacement, SustainPedalExtendsNotesToItsRelease)
{
    EXPECT_TRUE(isPedalDown(0.5f)); // 63.5 rounds to 64
    EXPECT_FALSE(isPedalDown(0.49f));

    // Step shape: down from 0, up at 3.
    const auto step = pedalLane({{0.0, 1.0f, 0.0f, 1}, {3.0, 0.0f, 0.0f, 1}});
    EXPECT_NEAR(pedalReleaseTime(step, 2.0), 3.0, 1e-9);
    const auto extended = eventsOf(sustainExtendedNotes(clipOf({{1.0, 2.0, 60}}), step));
    ASSERT_EQ(extended.size(), 2u);
    EXPECT_NEAR(extended[1].time, 3.0, 1e-9);

    // Linear from 1.0 at beat 2 to 0.0 at beat 4: up where round(v x 127) drops below 64.
    const auto ramp = pedalLane({{0.0, 1.0f, 0.0f, 0}, {2.0, 1.0f, 0.0f, 0}, {4.0, 0.0f, 0.0f, 0}});
    const double release = pedalReleaseTime(ramp, 2.5);
    EXPECT_FALSE(isPedalDown(automationValueAt(ramp, release)));
    EXPECT_TRUE(isPedalDown(automationValueAt(ramp, release - 2e-9)));
    EXPECT_NEAR(release, 2.0 + 2.0 * (1.0 - 63.5 / 127.0), 1e-3);

    // Never up: the note ends at its pass end after placement.
    const auto stuck = pedalLane({{0.0, 1.0f, 0.0f, 1}});
    EXPECT_TRUE(std::isinf(pedalReleaseTime(stuck, 1.0)));
    juce::MidiMessageSequence placed;
    placeSustainedNotes(clipOf({{1.0, 2.0, 60}}), &stuck, TempoMap(120.0), placed, 0.0, 0.0, 4.0, 0.0);
    const auto events = eventsOf(placed);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_DOUBLE_EQ(events[1].time, 2.0);

    std::vector<AutomationLane> lanes{pedalLane({}), step};
    lanes.front().points.clear();
    EXPECT_EQ(findSustainPedalLane(lanes), &lanes[1]);
}

// A note held across the loop end: the offset moves it past the end, and its
// copy in the wrap sequence starts again just after the loop start.
TEST(NotePlacement, PlaybackOffsetWrapsNotesAcrossTheLoopEnd)
{
    juce::MidiMessageSequence notes = clipOf({{1.98, 1.99, 60}});
    juce::MidiMessageSequence wrap;
    const auto window = applyMidiPlaybackOffset(notes, 50, wrap, 0.0, 2.0);
    EXPECT_EQ(window, std::make_pair(0.0, 2.0));
    EXPECT_NEAR(notes.getEventTime(0), 2.03, 1e-9);
    const auto wrapped = eventsOf(wrap);
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_NEAR(wrapped[0].time, 0.03, 1e-9);
    EXPECT_NEAR(wrapped[1].time, 0.04, 1e-9);

    // A note crossing the loop end is split into its end part and its start part.
    juce::MidiMessageSequence crossing = clipOf({{1.5, 1.9, 62}});
    applyMidiPlaybackOffset(crossing, 200, wrap, 0.0, 2.0);
    const auto split = eventsOf(wrap);
    ASSERT_EQ(split.size(), 4u);
    EXPECT_NEAR(split[0].time, 0.0, 1e-9);
    EXPECT_NEAR(split[1].time, 0.1, 1e-9);
    EXPECT_NEAR(split[2].time, 1.7, 1e-9);
    EXPECT_NEAR(split[3].time, 2.0, 1e-9);

    // A negative offset pins a note to 0 and keeps its length.
    juce::MidiMessageSequence early = clipOf({{0.05, 0.55, 64}});
    applyMidiPlaybackOffset(early, -100, wrap, 0.0, -1.0);
    const auto moved = eventsOf(early);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_DOUBLE_EQ(moved[0].time, 0.0);
    EXPECT_NEAR(moved[1].time, 0.5, 1e-9);

    juce::MidiMessageSequence untouched = clipOf({{1.0, 2.0, 60}});
    EXPECT_EQ(applyMidiPlaybackOffset(untouched, 0, wrap, 0.0, 2.0), std::make_pair(0.0, -1.0));
}

TEST(NotePlacement, LoopDecisionsAndSmallHelpers)
{
    EXPECT_TRUE(noteWrapMatchesLoop(0.0, 2.0, true, false, 1.0, 0.0, 2.0));
    EXPECT_FALSE(noteWrapMatchesLoop(0.0, 2.0, true, true, 1.0, 0.0, 2.0));
    EXPECT_FALSE(noteWrapMatchesLoop(0.0, 2.0, true, false, 2.0, 0.0, 2.0));
    EXPECT_FALSE(noteWrapMatchesLoop(0.0, 2.5, true, false, 1.0, 0.0, 2.0));
    EXPECT_NEAR(offsetLookupTime(true, 0.01, 0.05, 0.0, 2.0), 1.96, 1e-12);
    EXPECT_NEAR(offsetLookupTime(false, 0.01, 0.05, 0.0, 2.0), -0.04, 1e-12);

    juce::MidiMessageSequence controllers;
    controllers.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100).withTimeStamp(1.0));
    EXPECT_EQ(lastNoteOnTime(controllers), -1.0);
    EXPECT_EQ(lastNoteOnTime(clipOf({{1.0, 2.0, 60}, {3.0, 4.0, 61}})), 3.0);

    const auto a = clipOf({{1.0, 2.0, 60}});
    const auto b = clipOf({{1.0, 2.5, 60}});
    const juce::MidiMessageSequence none;
    EXPECT_EQ(playbackNotesFingerprint(a, none, 0.0, -1.0), playbackNotesFingerprint(a, b, 0.0, -1.0));
    EXPECT_NE(playbackNotesFingerprint(a, none, 0.0, -1.0), playbackNotesFingerprint(b, none, 0.0, -1.0));
    EXPECT_NE(playbackNotesFingerprint(a, none, 0.0, 2.0), playbackNotesFingerprint(a, b, 0.0, 2.0));
    EXPECT_EQ(transportLoopSeconds(true, nullptr, TempoMap(120.0), 2.0, 6.0), std::make_pair(1.0, 3.0));
    EXPECT_EQ(transportLoopSeconds(true, &a, TempoMap(120.0), 2.0, 6.0), std::make_pair(0.0, -1.0));
    EXPECT_TRUE(rangeMatches(0.0, 2.0, 0.0, 2.0 + 1e-8));
}
} // namespace
