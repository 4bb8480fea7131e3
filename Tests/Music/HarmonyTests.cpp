#include "Corvane/Music/Harmony.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Corvane;

namespace
{
HarmonyChordEvent chord(juce::int64 id, double start, double length, int root = 0,
                        const char* quality = "maj")
{
    HarmonyChordEvent c;
    c.id = id;
    c.startBeat = start;
    c.lengthBeats = length;
    c.root = root;
    c.quality = quality;
    return c;
}

struct Span
{
    juce::int64 id;
    double start;
    double length;
};

void expectSpans(const std::vector<HarmonyChordEvent>& chords, const std::vector<Span>& expected)
{
    ASSERT_EQ(chords.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(chords[i].id, expected[i].id);
        EXPECT_NEAR(chords[i].startBeat, expected[i].start, 1e-12);
        EXPECT_NEAR(chords[i].lengthBeats, expected[i].length, 1e-12);
    }
}
} // namespace

TEST(Harmony, ScaleEventsAreNormalised)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto events = normalizeScaleEvents({{8.0, 7, "dorian"},
                                              {4.0, 2, "major"},
                                              {4.00005, -8, "minor"},
                                              {nan, 14, ""},
                                              {-3.0, 1, "blues"},
                                              {std::numeric_limits<double>::infinity(), 0, "major"}});
    // NaN and -3 both land on 0; the later of the two wins, as does E minor
    // over D major at 4.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].startBeat, 0.0);
    EXPECT_EQ(events[0].root, 1);
    EXPECT_EQ(events[0].scaleId, "blues");
    EXPECT_EQ(events[1].startBeat, 4.00005);
    EXPECT_EQ(events[1].root, 4);
    EXPECT_EQ(events[1].scaleId, "minor");
    EXPECT_EQ(events[2].startBeat, 8.0);
    EXPECT_EQ(events[2].scaleId, "dorian");

    const auto defaults = normalizeScaleEvents({{1.0, 14, ""}});
    EXPECT_EQ(defaults[0].root, 2);
    EXPECT_EQ(defaults[0].scaleId, "major");
}

TEST(Harmony, ChordFieldsAreNormalised)
{
    auto odd = chord(1, -2.0, 2.0, -13, "");
    odd.bass = 14;
    odd.inversion = -1;
    auto noBass = chord(2, 4.0, 1.0);
    noBass.bass = -7;

    const auto chords = normalizeChordEvents({noBass, odd, chord(3, 6.0, 0.00005), chord(4, 8.0, 0.0001)});
    ASSERT_EQ(chords.size(), 3u);
    EXPECT_EQ(chords[0].startBeat, 0.0);
    EXPECT_EQ(chords[0].root, 11);
    EXPECT_EQ(chords[0].bass, 2);
    EXPECT_EQ(chords[0].inversion, 0);
    EXPECT_EQ(chords[0].quality, "maj");
    EXPECT_EQ(chords[1].bass, -1);
    EXPECT_EQ(chords[2].id, 4); // 0.0001 beats is long enough, 0.00005 is not
}

TEST(Harmony, ChordsAreCutReplacedAndRenumbered)
{
    expectSpans(normalizeChordEvents({chord(1, 0.0, 8.0), chord(2, 4.0, 4.0)}),
                {{1, 0.0, 4.0}, {2, 4.0, 4.0}});

    const auto replaced = normalizeChordEvents({chord(7, 2.0, 1.0, 0), chord(9, 2.00001, 3.0, 5)});
    expectSpans(replaced, {{9, 2.00001, 3.0}});
    EXPECT_EQ(replaced[0].root, 5);

    // The largest input id is 5; fresh ids count up from it in start order.
    expectSpans(normalizeChordEvents(
                    {chord(5, 2.0, 1.0), chord(0, 0.0, 1.0), chord(-3, 6.0, 1.0), chord(5, 4.0, 1.0)}),
                {{6, 0.0, 1.0}, {5, 2.0, 1.0}, {7, 4.0, 1.0}, {8, 6.0, 1.0}});

    // A dropped chord's id still counts, so fresh ids never reuse it.
    expectSpans(normalizeChordEvents({chord(0, 0.0, 1.0), chord(40, 2.0, 0.0)}), {{41, 0.0, 1.0}});
}

TEST(Harmony, UnplaceableChordsAreDropped)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    const auto chords = normalizeChordEvents({chord(1, 0.0, nan), chord(2, 1.0, inf), chord(3, inf, 1.0),
                                              chord(4, nan, 1.0), chord(5, -inf, 1.0)});
    // A start that is not a number reads as 0, like a negative one; the later
    // of the two chords at 0 wins.
    expectSpans(chords, {{5, 0.0, 1.0}});
}

TEST(Harmony, FreshIdsNeverOverflow)
{
    const auto top = std::numeric_limits<juce::int64>::max();
    const auto chords = normalizeChordEvents(
        {chord(top, 0.0, 1.0), chord(0, 2.0, 1.0), chord(1, 4.0, 1.0), chord(top, 6.0, 1.0)});
    expectSpans(chords, {{top, 0.0, 1.0}, {2, 2.0, 1.0}, {1, 4.0, 1.0}, {3, 6.0, 1.0}});
}

TEST(Harmony, LookupsAtBeats)
{
    HarmonyTimeline timeline;
    timeline.setEvents({{4.0, 2, "major"}, {0.0, 9, "minor"}}, {chord(1, 0.0, 2.0), chord(2, 4.0, 4.0)});
    ASSERT_EQ(timeline.scaleEvents.size(), 2u);
    EXPECT_EQ(timeline.scaleEvents[0].root, 9);

    EXPECT_EQ(timeline.chordAt(0.0)->id, 1);
    EXPECT_EQ(timeline.chordAt(1.999)->id, 1);
    EXPECT_EQ(timeline.chordAt(2.0), nullptr); // end exclusive
    EXPECT_EQ(timeline.chordAt(3.0), nullptr); // gap
    EXPECT_EQ(timeline.chordAt(7.5)->id, 2);
    EXPECT_EQ(timeline.chordAt(-1.0), nullptr);
    EXPECT_EQ(timeline.findChordById(2), &timeline.chordEvents[1]);
    EXPECT_EQ(timeline.findChordById(3), nullptr);

    EXPECT_EQ(scaleEventAt(timeline.scaleEvents, 3.9)->root, 9);
    EXPECT_EQ(scaleEventAt(timeline.scaleEvents, 4.0)->root, 2);
    EXPECT_EQ(scaleEventAt({}, 4.0), nullptr);

    HarmonyTimeline later;
    later.setEvents({{4.0, 2, "lydian"}}, {});
    const auto before = resolveScaleAt(later, 7, minorPentatonicScale, 3.0);
    EXPECT_TRUE(before.fromProjectDefault);
    EXPECT_EQ(before.scale.root, 7);
    EXPECT_EQ(before.scale.scaleId, "minor-pentatonic");
    const auto at = resolveScaleAt(later, 7, minorPentatonicScale, 4.0);
    EXPECT_FALSE(at.fromProjectDefault);
    EXPECT_EQ(at.scale.scaleId, "lydian");
}

TEST(Harmony, ViewWithoutListsUsesTheDefaultKey)
{
    const HarmonyView empty{nullptr, nullptr, 5, 99};
    EXPECT_TRUE(empty.timeline().scaleEvents.empty());
    EXPECT_TRUE(empty.chordList().empty());
    EXPECT_EQ(empty.chordAt(0.0), nullptr);
    const auto key = empty.keyAt(10.0);
    EXPECT_TRUE(key.fromProjectDefault);
    EXPECT_EQ(key.scale.root, 5);
    EXPECT_EQ(key.scale.scaleId, "major"); // unknown kind

    HarmonyTimeline timeline;
    timeline.setEvents({{0.0, 3, "phrygian"}}, {chord(1, 0.0, 4.0)});
    const std::vector<HarmonyChordEvent> followed{chord(8, 2.0, 2.0)};
    const HarmonyView view{&timeline, &followed, 0, 0};
    EXPECT_EQ(view.chordAt(1.0), nullptr); // the followed list, not the timeline's
    EXPECT_EQ(view.chordAt(3.0)->id, 8);
    EXPECT_EQ(view.keyAt(1.0).scale.scaleId, "phrygian");
}

TEST(Harmony, ReplaceChordsInRanges)
{
    const std::vector<HarmonyChordEvent> existing{chord(3, 0.0, 8.0)};
    struct Case
    {
        const char* name;
        std::vector<BeatRange> ranges;
        std::vector<Span> spans;
        juce::int64 counter;
    };
    const Case cases[] = {
        {"split", {{2.0, 4.0}}, {{3, 0.0, 2.0}, {10, 4.0, 4.0}}, 11},
        {"covering", {{-1.0, 9.0}}, {}, 10},
        {"after", {{8.0, 12.0}}, {{3, 0.0, 8.0}}, 10},
        {"touching ranges merge", {{4.00005, 6.0}, {2.0, 4.0}}, {{3, 0.0, 2.0}, {10, 6.0, 2.0}}, 11},
        {"apart", {{2.0, 4.0}, {4.001, 6.0}}, {{3, 0.0, 2.0}, {10, 4.0, 0.001}, {11, 6.0, 2.0}}, 12},
        {"empty range", {{5.0, 5.00005}}, {{3, 0.0, 8.0}}, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::int64 counter = 10;
        expectSpans(replaceChordEventsInRanges(existing, {}, c.ranges, counter), c.spans);
        EXPECT_EQ(counter, c.counter);
    }
}

TEST(Harmony, IncomingChordsCutTheExistingOnes)
{
    juce::int64 counter = 10;
    const auto result = replaceChordEventsInRanges(
        {chord(3, 0.0, 8.0)}, {chord(0, 4.0, 2.0, 7), chord(4, 9.0, 0.00005)}, {}, counter);
    expectSpans(result, {{3, 0.0, 4.0}, {11, 4.0, 2.0}, {10, 6.0, 2.0}});
    EXPECT_EQ(result[1].root, 7);
    EXPECT_EQ(counter, 12);

    // A counter behind the ids in use ends past them.
    juce::int64 low = 1;
    replaceChordEventsInRanges({chord(50, 0.0, 1.0)}, {chord(60, 2.0, 1.0)}, {}, low);
    EXPECT_EQ(low, 61);
}

TEST(Harmony, ChordIdCounter)
{
    resetChordIds();
    EXPECT_EQ(nextChordId(), 1);
    EXPECT_EQ(nextChordId(), 1); // not reserved
    noteChordIdsInUse({chord(4, 0.0, 1.0), chord(12, 1.0, 1.0), chord(7, 2.0, 1.0)});
    EXPECT_EQ(nextChordId(), 13);
    noteChordIdsInUse({chord(3, 0.0, 1.0)});
    noteChordIdsInUse({});
    EXPECT_EQ(nextChordId(), 13);
    resetChordIds();
    EXPECT_EQ(nextChordId(), 1);
}
