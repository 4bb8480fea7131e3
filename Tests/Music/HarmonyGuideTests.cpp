#include "Corvane/Music/HarmonyGuide.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Corvane;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

HarmonyChordEvent chord(juce::int64 id, double start, double length, int root, const char* quality)
{
    HarmonyChordEvent c;
    c.id = id;
    c.startBeat = start;
    c.lengthBeats = length;
    c.root = root;
    c.quality = quality;
    return c;
}

HarmonyTimeline timeline(std::vector<HarmonyScaleEvent> scales, std::vector<HarmonyChordEvent> chords)
{
    HarmonyTimeline t;
    t.setEvents(std::move(scales), std::move(chords));
    return t;
}

struct Span
{
    double start;
    double end;
};

void expectSpans(const std::vector<HarmonySegment>& segments, const std::vector<Span>& expected)
{
    ASSERT_EQ(segments.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(segments[i].start, expected[i].start);
        EXPECT_DOUBLE_EQ(segments[i].end, expected[i].end);
    }
}

const std::vector<int> cMajorClasses{0, 2, 4, 5, 7, 9, 11};
} // namespace

TEST(HarmonyGuide, ModeIdsLabelsAndParsing)
{
    struct Case
    {
        int mode;
        const char* id;
        const char* label;
    };
    for (const auto& c : std::vector<Case>{{0, "off", "Off"},
                                           {1, "scale", "Scale"},
                                           {2, "chords", "Chords"},
                                           {3, "both", "Both"},
                                           {7, "scale", "Scale"},
                                           {-1, "scale", "Scale"}})
    {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(harmonyGuideModeId(c.mode), c.id);
        EXPECT_EQ(harmonyGuideModeLabel(c.mode), c.label);
    }
    for (int mode = 0; mode <= 3; ++mode)
        EXPECT_EQ(parseHarmonyGuideMode(harmonyGuideModeId(mode), 9), mode);
    // Ids match exactly; anything else gives the caller's default.
    EXPECT_EQ(parseHarmonyGuideMode("Scale", 1), 1);
    EXPECT_EQ(parseHarmonyGuideMode("Chords", 1), 1);
    EXPECT_EQ(parseHarmonyGuideMode(" both", 0), 0);
    EXPECT_EQ(parseHarmonyGuideMode("", 2), 2);
}

TEST(HarmonyGuide, ContextFollowsScaleAndChordEvents)
{
    // Project key A minor; D dorian from beat 8; C6 over [0, 4), F over [8, 12).
    const auto harmony =
        timeline({{8.0, 2, "dorian"}}, {chord(1, 0.0, 4.0, 0, "6"), chord(2, 8.0, 4.0, 5, "maj")});

    const auto before = harmonyContextAt(harmony, 9, naturalMinorScale, harmonyGuideScale, 2.0);
    EXPECT_TRUE(before.hasScale);
    EXPECT_TRUE(before.isProjectDefault);
    EXPECT_EQ(before.scale.root, 9);
    EXPECT_EQ(before.scale.scaleId, "minor");
    EXPECT_EQ(before.scalePitchClasses, (std::vector<int>{9, 11, 0, 2, 4, 5, 7}));
    ASSERT_TRUE(before.hasChord);
    EXPECT_EQ(before.chord.id, 1);
    EXPECT_EQ(before.chordPitchClasses, (std::vector<int>{0, 4, 7, 9}));

    const auto after = harmonyContextAt(harmony, 9, naturalMinorScale, harmonyGuideBoth, 8.0);
    EXPECT_FALSE(after.isProjectDefault);
    EXPECT_EQ(after.scale.root, 2);
    EXPECT_EQ(after.scale.scaleId, "dorian");
    EXPECT_EQ(after.scalePitchClasses, (std::vector<int>{2, 4, 5, 7, 9, 11, 0}));
    ASSERT_TRUE(after.hasChord);
    EXPECT_EQ(after.chordPitchClasses, (std::vector<int>{5, 9, 0}));

    // Between chords and at a chord's end there is no chord.
    EXPECT_FALSE(harmonyContextAt(harmony, 9, naturalMinorScale, harmonyGuideBoth, 4.0).hasChord);
    EXPECT_FALSE(harmonyContextAt(harmony, 9, naturalMinorScale, harmonyGuideBoth, 12.0).hasChord);

    // Off: the project key everywhere, chords still filled in.
    const auto off = harmonyContextAt(harmony, 9, naturalMinorScale, harmonyGuideOff, 9.0);
    EXPECT_TRUE(off.isProjectDefault);
    EXPECT_EQ(off.scale.root, 9);
    EXPECT_EQ(off.scale.scaleId, "minor");
    EXPECT_TRUE(off.hasChord);
    EXPECT_EQ(off.chord.id, 2);

    // The project key is clamped and an unknown kind is major.
    const auto odd = harmonyContextAt(harmony, 14, 99, harmonyGuideOff, 0.0);
    EXPECT_EQ(odd.scale.root, 11);
    EXPECT_EQ(odd.scale.scaleId, "major");

    // A beat that is not a number: the project key and no chord.
    const auto unknown = harmonyContextAt(harmony, 9, naturalMinorScale, harmonyGuideBoth, notANumber);
    EXPECT_TRUE(unknown.hasScale);
    EXPECT_TRUE(unknown.isProjectDefault);
    EXPECT_EQ(unknown.scale.root, 9);
    EXPECT_FALSE(unknown.hasChord);
}

TEST(HarmonyGuide, SegmentsSplitWhereTheShownHarmonyChanges)
{
    // C6 [0, 8) and Am7 [8, 16) have the same notes; F [16, 24) differs.
    const auto harmony = timeline(
        {}, {chord(1, 0.0, 8.0, 0, "6"), chord(2, 8.0, 8.0, 9, "min7"), chord(3, 16.0, 8.0, 5, "maj")});

    const auto chordsOnly = buildHarmonySegments(harmony, 0, majorScale, harmonyGuideChords, 24.0, 0.0, 0.0);
    expectSpans(chordsOnly, {{0.0, 16.0}, {16.0, 24.0}});
    EXPECT_EQ(chordsOnly[0].context.chord.id, 1);
    EXPECT_EQ(chordsOnly[1].context.chord.id, 3);

    // The scale alone never changes here.
    expectSpans(buildHarmonySegments(harmony, 0, majorScale, harmonyGuideScale, 24.0, 0.0, 0.0),
                {{0.0, 24.0}});

    // The clip sits at timeline 12 showing content from 2: local = timeline - 10.
    const auto shifted = buildHarmonySegments(harmony, 0, majorScale, harmonyGuideBoth, 8.0, 12.0, 2.0);
    expectSpans(shifted, {{0.0, 6.0}, {6.0, 8.0}});
    EXPECT_EQ(shifted[0].context.chord.id, 2); // taken at timeline 13
    EXPECT_EQ(shifted[1].context.chord.id, 3);

    // A chord end 0.00005 after a scale change adds no boundary of its own.
    const auto close = timeline({{4.0, 7, "major"}}, {chord(1, 0.0, 4.00005, 0, "maj")});
    const auto closeSegments = buildHarmonySegments(close, 0, majorScale, harmonyGuideBoth, 8.0, 0.0, 0.0);
    expectSpans(closeSegments, {{0.0, 4.0}, {4.0, 8.0}});
    EXPECT_TRUE(closeSegments[0].context.hasChord);
    EXPECT_FALSE(closeSegments[1].context.hasChord);
    EXPECT_EQ(closeSegments[1].context.scale.root, 7);
}

TEST(HarmonyGuide, OffModeGivesOneSegmentWithTheProjectKey)
{
    const auto harmony =
        timeline({{2.0, 2, "dorian"}}, {chord(1, 0.0, 2.0, 0, "maj"), chord(2, 2.0, 4.0, 7, "7")});
    const auto segments = buildHarmonySegments(harmony, 0, majorScale, harmonyGuideOff, 8.0, 0.0, 0.0);
    expectSpans(segments, {{0.0, 8.0}});
    EXPECT_TRUE(segments[0].context.isProjectDefault);
    EXPECT_EQ(segments[0].context.scale.scaleId, "major");
    // The chord of the clip's middle (beat 4).
    ASSERT_TRUE(segments[0].context.hasChord);
    EXPECT_EQ(segments[0].context.chord.id, 2);
}

TEST(HarmonyGuide, SegmentsOfUnusableClips)
{
    const auto harmony = timeline({{2.0, 2, "dorian"}}, {chord(1, 0.0, 4.0, 0, "maj")});
    for (double length : {0.0, -4.0, notANumber, infinity})
    {
        SCOPED_TRACE(length);
        EXPECT_TRUE(buildHarmonySegments(harmony, 0, majorScale, harmonyGuideBoth, length, 0.0, 0.0).empty());
    }

    // A clip that cannot be placed shows the project key over its whole length.
    for (const auto& [origin, offset] : std::vector<std::pair<double, double>>{
             {notANumber, 0.0}, {0.0, notANumber}, {infinity, 0.0}, {0.0, -infinity}})
    {
        SCOPED_TRACE(::testing::Message() << origin << " " << offset);
        const auto segments =
            buildHarmonySegments(harmony, 0, majorScale, harmonyGuideBoth, 4.0, origin, offset);
        expectSpans(segments, {{0.0, 4.0}});
        EXPECT_TRUE(segments[0].context.isProjectDefault);
        EXPECT_FALSE(segments[0].context.hasChord);
    }
}

TEST(HarmonyGuide, SegmentLookup)
{
    const auto harmony = timeline({}, {chord(1, 0.0, 8.0, 0, "maj"), chord(2, 8.0, 8.0, 7, "maj")});
    const auto segments = buildHarmonySegments(harmony, 0, majorScale, harmonyGuideChords, 16.0, 0.0, 0.0);
    ASSERT_EQ(segments.size(), 2u);

    EXPECT_EQ(harmonySegmentAt({}, 1.0), nullptr);
    struct Case
    {
        double beat;
        size_t index;
    };
    for (const auto& c : std::vector<Case>{{-1.0, 0},
                                           {0.0, 0},
                                           {7.9998, 0},
                                           {7.99995, 1}, // within 1e-4 of the boundary
                                           {8.0, 1},
                                           {16.0, 1},
                                           {100.0, 1},
                                           {notANumber, 1}})
    {
        SCOPED_TRACE(c.beat);
        EXPECT_EQ(harmonySegmentAt(segments, c.beat), &segments[c.index]);
    }
}

TEST(HarmonyGuide, ContextComparisons)
{
    const auto harmony = timeline({{0.0, 0, "major"}, {8.0, 9, "minor"}},
                                  {chord(1, 0.0, 4.0, 0, "6"), chord(2, 4.0, 4.0, 9, "min7")});
    const auto c6 = harmonyContextAt(harmony, 0, majorScale, harmonyGuideBoth, 1.0);
    const auto am7 = harmonyContextAt(harmony, 0, majorScale, harmonyGuideBoth, 5.0);
    const auto aMinorKey = harmonyContextAt(harmony, 0, majorScale, harmonyGuideBoth, 9.0);

    // Same notes, different chord events: equal under every mode, not as data.
    for (int mode = 0; mode <= 3; ++mode)
        EXPECT_TRUE(sameHarmonyUnderMode(c6, am7, mode)) << mode;
    EXPECT_FALSE(sameHarmonyContext(c6, am7));
    EXPECT_TRUE(sameHarmonyContext(c6, c6));

    // A minor has C major's notes but another root; it also has no chord.
    EXPECT_FALSE(sameHarmonyUnderMode(am7, aMinorKey, harmonyGuideScale));
    EXPECT_FALSE(sameHarmonyUnderMode(am7, aMinorKey, harmonyGuideOff));
    EXPECT_FALSE(sameHarmonyUnderMode(am7, aMinorKey, harmonyGuideChords));
    auto noChord = am7;
    noChord.hasChord = false;
    EXPECT_TRUE(sameHarmonyUnderMode(am7, noChord, harmonyGuideScale));
    EXPECT_FALSE(sameHarmonyUnderMode(am7, noChord, harmonyGuideBoth));

    // Field by field, beats within 1e-4.
    struct Change
    {
        const char* name;
        void (*apply)(HarmonyContext&);
        bool same;
    };
    for (const auto& c :
         std::vector<Change>{
             {"scale beat nudged", [](HarmonyContext& x) { x.scale.startBeat += 0.00005; }, true},
             {"scale beat moved", [](HarmonyContext& x) { x.scale.startBeat += 0.001; }, false},
             {"scale root", [](HarmonyContext& x) { x.scale.root = 2; }, false},
             {"scale id", [](HarmonyContext& x) { x.scale.scaleId = "lydian"; }, false},
             {"project default", [](HarmonyContext& x) { x.isProjectDefault = !x.isProjectDefault; }, false},
             {"chord id", [](HarmonyContext& x) { x.chord.id = 9; }, false},
             {"chord length nudged", [](HarmonyContext& x) { x.chord.lengthBeats += 0.00005; }, true},
             {"chord length", [](HarmonyContext& x) { x.chord.lengthBeats += 0.01; }, false},
             {"chord beat", [](HarmonyContext& x) { x.chord.startBeat += 0.01; }, false},
             {"chord quality", [](HarmonyContext& x) { x.chord.quality = "maj"; }, false},
             {"chord bass", [](HarmonyContext& x) { x.chord.bass = 4; }, false},
             {"chord inversion", [](HarmonyContext& x) { x.chord.inversion = 1; }, false},
             {"chord dropped", [](HarmonyContext& x) { x.hasChord = false; }, false},
         })
    {
        SCOPED_TRACE(c.name);
        auto changed = c6;
        c.apply(changed);
        EXPECT_EQ(sameHarmonyContext(c6, changed), c.same);
    }

    EXPECT_EQ(normalizePitchClassSet({14, -1, 2, 11, 26}), (std::vector<int>{2, 11}));
    EXPECT_TRUE(normalizePitchClassSet({}).empty());
}

TEST(HarmonyGuide, PitchRoles)
{
    // C major with D major (D F# A) in force.
    const auto harmony = timeline({}, {chord(1, 0.0, 4.0, 2, "maj")});
    const auto context = harmonyContextAt(harmony, 0, majorScale, harmonyGuideBoth, 0.0);
    ASSERT_EQ(context.scalePitchClasses, cMajorClasses);

    struct Case
    {
        int pitch;
        int off;
        int scale;
        int chords;
        int both;
    };
    for (const auto& c : std::vector<Case>{{66, 0, 0, 2, 2},   // F#: chord tone outside the key
                                           {62, 1, 1, 2, 2},   // D: both
                                           {60, 1, 1, 0, 1},   // C: scale only
                                           {61, 0, 0, 0, 0},   // C#: neither
                                           {-12, 1, 1, 0, 1}}) // a negative C
    {
        SCOPED_TRACE(c.pitch);
        EXPECT_EQ(guidePitchRole(c.pitch, context, harmonyGuideOff), c.off);
        EXPECT_EQ(guidePitchRole(c.pitch, context, harmonyGuideScale), c.scale);
        EXPECT_EQ(guidePitchRole(c.pitch, context, harmonyGuideChords), c.chords);
        EXPECT_EQ(guidePitchRole(c.pitch, context, harmonyGuideBoth), c.both);
    }
    EXPECT_EQ(guidePitchRole(62, HarmonyContext{}, harmonyGuideScale), 0);

    EXPECT_TRUE(isScaleTonic(72, context));
    EXPECT_TRUE(isScaleTonic(-24, context));
    EXPECT_FALSE(isScaleTonic(67, context));
    EXPECT_FALSE(isScaleTonic(60, HarmonyContext{}));

    EXPECT_EQ(tonicDominantRole(60, context), 1);
    EXPECT_EQ(tonicDominantRole(43, context), 2);
    EXPECT_EQ(tonicDominantRole(62, context), 0);
    EXPECT_EQ(tonicDominantRole(60, HarmonyContext{}), 0);
    // In C locrian G is not a scale note, so it is no dominant.
    const auto locrian = harmonyContextAt(harmony, 0, locrianScale, harmonyGuideScale, 0.0);
    EXPECT_EQ(tonicDominantRole(67, locrian), 0);
}

TEST(HarmonyGuide, ChordFitAndStacking)
{
    const HarmonyTimeline none;
    const auto cMajor = harmonyContextAt(none, 0, majorScale, harmonyGuideScale, 0.0);
    const std::vector<int> triad{0, 4, 7};

    struct FitCase
    {
        int root;
        int fit;
        const char* label;
    };
    for (const auto& c : std::vector<FitCase>{{60, 1, "in key"},     // C
                                              {62, 2, "borrowed"},   // D major: F# outside
                                              {61, 3, "out of key"}, // C# root
                                              {55, 1, "in key"}})    // G
    {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(chordFitInScale(c.root, triad, cMajor), c.fit);
        EXPECT_EQ(chordFitLabel(chordFitInScale(c.root, triad, cMajor)), c.label);
    }
    EXPECT_EQ(chordFitInScale(60, triad, HarmonyContext{}), 0);
    EXPECT_EQ(chordFitLabel(0), "");
    EXPECT_EQ(chordFitLabel(4), "");

    const auto chromatic = harmonyContextAt(none, 0, chromaticScale, harmonyGuideScale, 0.0);
    struct StackCase
    {
        int root;
        const HarmonyContext* context;
        int count;
        std::vector<int> intervals;
    };
    for (const auto& c : std::vector<StackCase>{
             {60, &cMajor, 4, {0, 4, 7, 11}},
             {61, &cMajor, 4, {0, 3, 6, 10}}, // the scale notes above a foreign root
             {60, &cMajor, 5, {0, 4, 7, 11, 14}},
             {62, &cMajor, 3, {0, 3, 7}},
             {60, &chromatic, 3, {0, 2, 4}},
             {60, &cMajor, 1, {0}},
             {60, &cMajor, 40, {0, 4, 7, 11, 14, 17, 21, 24, 28, 31, 35}}, // nothing above 36
         })
    {
        SCOPED_TRACE(::testing::Message() << c.root << " x" << c.count);
        EXPECT_EQ(stackChordInScale(c.root, *c.context, c.count), c.intervals);
    }
    EXPECT_EQ(stackChordInScale(60, HarmonyContext{}, 4), std::vector<int>{0});
}
