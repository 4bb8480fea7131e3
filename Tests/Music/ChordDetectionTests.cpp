#include "Corvane/Music/ChordDetection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

using namespace Corvane;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Pitches held together over [start, start + length).
std::vector<ChordDetectionNote> held(const std::vector<int>& pitches, double start, double length)
{
    std::vector<ChordDetectionNote> notes;
    for (auto pitch : pitches)
        notes.push_back({start, length, pitch});
    return notes;
}

void append(std::vector<ChordDetectionNote>& notes, const std::vector<ChordDetectionNote>& more)
{
    notes.insert(notes.end(), more.begin(), more.end());
}

struct Expected
{
    double start;
    double length;
    int root;
    const char* quality;
    int bass;
};

void expectChords(const std::vector<DetectedChord>& chords, const std::vector<Expected>& expected)
{
    ASSERT_EQ(chords.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(chords[i].startBeat, expected[i].start, 1e-9);
        EXPECT_NEAR(chords[i].lengthBeats, expected[i].length, 1e-9);
        EXPECT_EQ(chords[i].root, expected[i].root);
        EXPECT_EQ(chords[i].quality, expected[i].quality);
        EXPECT_EQ(chords[i].bass, expected[i].bass);
    }
}

// A project harmony with key changes; the view points into it.
struct KeyedHarmony
{
    HarmonyTimeline timeline;
    HarmonyView view;

    KeyedHarmony(int defaultRoot, int defaultKind, std::vector<HarmonyScaleEvent> scales)
    {
        timeline.setEvents(std::move(scales), {});
        view.harmony = &timeline;
        view.defaultRoot = defaultRoot;
        view.defaultScaleKind = defaultKind;
    }
};

PitchClassWindow wholeWindow(const std::vector<ChordDetectionNote>& notes)
{
    return pitchClassHistogram(notes, 0.0, 1.0);
}
} // namespace

TEST(ChordDetection, WindowRecordSumsOverlapsAndFindsTheLowestPitch)
{
    std::vector<ChordDetectionNote> notes{{0.0, 1.0, 60},         // C4 whole window
                                          {0.5, 1.0, 52},         // E3 half inside
                                          {0.0, 0.25, 52},        // E3 again: same bass pitch
                                          {-1.0, 1.5, 67},        // G4 from before the window
                                          {0.2, 0.0, 40},         // no length: ignored
                                          {1.0 - 1e-10, 1.0, 36}, // overlap below 1e-9: ignored
                                          {notANumber, 1.0, 38},  {0.0, notANumber, 39}, {0.0, infinity, 41}};
    const auto window = pitchClassHistogram(notes, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(window.weights[0], 1.0);
    EXPECT_DOUBLE_EQ(window.weights[4], 0.75);
    EXPECT_DOUBLE_EQ(window.weights[7], 0.5);
    EXPECT_DOUBLE_EQ(window.totalWeight, 2.25);
    for (int pc : {1, 2, 3, 5})
        EXPECT_EQ(window.weights[static_cast<size_t>(pc)], 0.0) << pc;
    EXPECT_EQ(window.bassPitchClass, 4);
    EXPECT_DOUBLE_EQ(window.bassWeight, 0.75);
    EXPECT_DOUBLE_EQ(window.windowLength, 1.0);
    EXPECT_EQ(window.keyRoot, -1);
    EXPECT_EQ(window.keyMask, 0);

    const auto empty = pitchClassHistogram({}, 2.0, 3.5);
    EXPECT_EQ(empty.bassPitchClass, -1);
    EXPECT_EQ(empty.totalWeight, 0.0);
    EXPECT_DOUBLE_EQ(empty.windowLength, 1.5);

    // Negative pitches reduce to their class the mathematical way.
    EXPECT_EQ(pitchClassHistogram({{0.0, 1.0, -1}}, 0.0, 1.0).bassPitchClass, 11);
}

TEST(ChordDetection, TemplateMatchingNamesTheWindowsChord)
{
    const ChordDetectionSettings settings;
    struct Case
    {
        const char* name;
        std::vector<ChordDetectionNote> notes;
        int root;
        const char* quality;
        int bass;
        double confidence;
    };
    auto over = [](std::vector<ChordDetectionNote> notes, ChordDetectionNote extra)
    {
        notes.push_back(extra);
        return notes;
    };
    const auto cMajor = held({60, 64, 67}, 0.0, 1.0);
    const std::vector<Case> cases{
        // Coverage 1, completeness 1, the bass bonus 1.2 clamped to 1.
        {"root position triad", cMajor, 0, "maj", -1, 1.0},
        {"E3 below for the whole window", over(cMajor, {0.0, 1.0, 52}), 0, "maj", 4, 1.0},
        {"E3 below for 20 %", over(cMajor, {0.0, 0.2, 52}), 0, "maj", 4, 1.0},
        {"E3 below for 10 %: no slash", over(cMajor, {0.0, 0.1, 52}), 0, "maj", -1, 1.0},
        // "6" on C and "min7" on A both score 1; C comes first in the root loop.
        {"E G A C without a key", held({52, 55, 57, 60}, 0.0, 1.0), 0, "6", 4, 1.0},
        {"A minor triad over its root", held({45, 60, 64}, 0.0, 1.0), 9, "min", -1, 1.0},
        {"G7 over B", held({47, 50, 53, 55}, 0.0, 1.0), 7, "7", 11, 1.0},
        // G sounds 10 %: presence 1/3, completeness 7/9, times 1.2.
        {"thin fifth", over(held({60, 64}, 0.0, 1.0), {0.0, 0.1, 67}), 0, "maj", -1, 1.2 * 7.0 / 9.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int root = -5;
        juce::String quality = "x";
        double confidence = -1.0;
        int bass = 99;
        ASSERT_TRUE(matchChordTemplates(wholeWindow(c.notes), settings, root, quality, confidence, &bass));
        EXPECT_EQ(root, c.root);
        EXPECT_EQ(quality, c.quality);
        EXPECT_EQ(bass, c.bass);
        EXPECT_NEAR(confidence, c.confidence, 1e-12);
    }

    // Without a bass output the chord is still found.
    int root = 0;
    juce::String quality;
    double confidence = 0.0;
    EXPECT_TRUE(
        matchChordTemplates(wholeWindow(over(cMajor, {0.0, 1.0, 52})), settings, root, quality, confidence));
    EXPECT_EQ(quality, "maj");
}

TEST(ChordDetection, KeyPreferenceBreaksTiesOnly)
{
    auto window = wholeWindow(held({52, 55, 57, 60}, 0.0, 1.0));
    int root = 0;
    juce::String quality;
    double confidence = 0.0;
    int bass = -1;

    // A minor: "min7" on A has preference 7 against 3 for "6" on C.
    window.keyRoot = 9;
    window.keyMask = 0b101010110101; // A B C D E F G, as C major
    ASSERT_TRUE(matchChordTemplates(window, {}, root, quality, confidence, &bass));
    EXPECT_EQ(root, 9);
    EXPECT_EQ(quality, "min7");
    EXPECT_EQ(bass, 4);

    // C major prefers C, the first candidate anyway.
    window.keyRoot = 0;
    window.keyMask = 0b101010110101; // C D E F G A B
    ASSERT_TRUE(matchChordTemplates(window, {}, root, quality, confidence, &bass));
    EXPECT_EQ(root, 0);
    EXPECT_EQ(quality, "6");

    // A key never lifts a weaker chord over a stronger one.
    auto triad = wholeWindow(held({60, 64, 67}, 0.0, 1.0));
    triad.keyRoot = 9;
    triad.keyMask = 0b101010110101;
    ASSERT_TRUE(matchChordTemplates(triad, {}, root, quality, confidence, &bass));
    EXPECT_EQ(root, 0);
    EXPECT_EQ(quality, "maj");
}

TEST(ChordDetection, TemplateMatchingFailures)
{
    int root = 7;
    juce::String quality = "min";
    double confidence = 0.5;
    int bass = 3;

    // Empty window: every output reset.
    EXPECT_FALSE(matchChordTemplates(wholeWindow({}), {}, root, quality, confidence, &bass));
    EXPECT_EQ(root, 0);
    EXPECT_EQ(quality, "");
    EXPECT_EQ(confidence, 0.0);
    EXPECT_EQ(bass, -1);

    // A single note: the best candidate is the power chord on C at 0.5 x 1.2.
    const auto single = wholeWindow({{0.0, 1.0, 60}});
    EXPECT_FALSE(matchChordTemplates(single, {}, root, quality, confidence, &bass));
    EXPECT_EQ(root, 0);
    EXPECT_EQ(quality, "");
    EXPECT_NEAR(confidence, 0.6, 1e-12);
    ChordDetectionSettings lenient;
    lenient.minConfidence = 0.5;
    ASSERT_TRUE(matchChordTemplates(single, lenient, root, quality, confidence, &bass));
    EXPECT_EQ(quality, "5");

    // The total weight must exceed the minimum; the window must have a length.
    const auto triad = wholeWindow(held({60, 64, 67}, 0.0, 1.0));
    ChordDetectionSettings strict;
    strict.minTotalWeight = 3.0;
    EXPECT_FALSE(matchChordTemplates(triad, strict, root, quality, confidence, &bass));
    auto noLength = triad;
    noLength.windowLength = 0.0;
    EXPECT_FALSE(matchChordTemplates(noLength, {}, root, quality, confidence, &bass));
    noLength.windowLength = notANumber;
    EXPECT_FALSE(matchChordTemplates(noLength, {}, root, quality, confidence, &bass));

    // Settings that are not finite numbers read as the defaults.
    ChordDetectionSettings broken{notANumber, notANumber, infinity, -infinity, notANumber, notANumber};
    EXPECT_FALSE(matchChordTemplates(single, broken, root, quality, confidence, &bass));
    EXPECT_NEAR(confidence, 0.6, 1e-12);
    ASSERT_TRUE(matchChordTemplates(triad, broken, root, quality, confidence, &bass));
    EXPECT_EQ(quality, "maj");
    EXPECT_EQ(confidence, 1.0);
}

TEST(ChordDetection, RangeJoinsEqualNeighboursAndCutsTheLastWindow)
{
    // Window 1: C E G (confidence 1); window 2: the same with a thin G.
    auto notes = held({60, 64, 67}, 0.0, 1.0);
    append(notes, held({60, 64}, 1.0, 1.0));
    notes.push_back({1.0, 0.1, 67});
    // Window 3 and the half window 4: A minor over A.
    append(notes, held({57, 60, 64}, 2.0, 1.5));

    const auto chords = detectChordsInRange(notes, {}, nullptr, 3.5, 0.0);
    expectChords(chords, {{0.0, 2.0, 0, "maj", -1}, {2.0, 1.5, 9, "min", -1}});
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_NEAR(chords[0].confidence, 1.2 * 7.0 / 9.0, 1e-12);
    EXPECT_EQ(chords[1].confidence, 1.0);

    // The same chord with a different slash bass is a new chord.
    auto slash = held({60, 64, 67}, 0.0, 2.0);
    slash.push_back({1.0, 1.0, 52});
    expectChords(detectChordsInRange(slash, {}, nullptr, 2.0, 0.0),
                 {{0.0, 1.0, 0, "maj", -1}, {1.0, 1.0, 0, "maj", 4}});

    // A window without a chord keeps its neighbours apart.
    auto apart = held({60, 64, 67}, 0.0, 1.0);
    append(apart, held({60, 64, 67}, 2.0, 1.0));
    expectChords(detectChordsInRange(apart, {}, nullptr, 3.0, 0.0),
                 {{0.0, 1.0, 0, "maj", -1}, {2.0, 1.0, 0, "maj", -1}});
}

TEST(ChordDetection, RangeLooksTheKeyUpAtTheTimelinePosition)
{
    // C major by default, A minor from beat 100.
    KeyedHarmony harmony(0, majorScale, {{100.0, 9, "minor"}});
    const auto notes = held({52, 55, 57, 60}, 0.0, 1.0);

    expectChords(detectChordsInRange(notes, {}, &harmony.view, 1.0, 0.0), {{0.0, 1.0, 0, "6", 4}});
    expectChords(detectChordsInRange(notes, {}, &harmony.view, 1.0, 100.0), {{0.0, 1.0, 9, "min7", 4}});
    // A view without a timeline gives the default key.
    HarmonyView bare;
    bare.defaultRoot = 9;
    bare.defaultScaleKind = naturalMinorScale;
    expectChords(detectChordsInRange(notes, {}, &bare, 1.0, 0.0), {{0.0, 1.0, 9, "min7", 4}});
}

TEST(ChordDetection, RangeRefusesEmptyOrUnusableInput)
{
    const auto triad = held({60, 64, 67}, 0.0, 1.0);
    ChordDetectionSettings tinyWindows;
    tinyWindows.windowBeats = 1e-12;
    ChordDetectionSettings brokenWindows;
    brokenWindows.windowBeats = notANumber; // reads as 1 beat

    EXPECT_TRUE(detectChordsInRange({}, {}, nullptr, 4.0, 0.0).empty());
    EXPECT_TRUE(detectChordsInRange(triad, {}, nullptr, 0.0, 0.0).empty());
    EXPECT_TRUE(detectChordsInRange(triad, {}, nullptr, notANumber, 0.0).empty());
    EXPECT_TRUE(detectChordsInRange(triad, {}, nullptr, -4.0, 0.0).empty());
    EXPECT_TRUE(detectChordsInRange(triad, tinyWindows, nullptr, 4.0, 0.0).empty());
    EXPECT_TRUE(detectChordsInRange({{notANumber, 1.0, 60}, {0.0, infinity, 64}, {infinity, 1.0, 67}}, {},
                                    nullptr, 4.0, 0.0)
                    .empty());

    expectChords(detectChordsInRange(triad, brokenWindows, nullptr, 4.0, 0.0), {{0.0, 1.0, 0, "maj", -1}});
    // An endless range still ends with the notes.
    expectChords(detectChordsInRange(triad, {}, nullptr, infinity, 0.0), {{0.0, 1.0, 0, "maj", -1}});
    // An unknown origin finds no key event: the project key (A minor) decides.
    KeyedHarmony harmony(9, naturalMinorScale, {{0.0, 0, "major"}});
    expectChords(detectChordsInRange(held({52, 55, 57, 60}, 0.0, 1.0), {}, &harmony.view, 1.0, notANumber),
                 {{0.0, 1.0, 9, "min7", 4}});
}

TEST(ChordDetection, ClipsNameAProgression)
{
    // One 8-beat clip: C, Am, F, G7/B, two beats each, voiced over a bass.
    ChordDetectionClip clip;
    clip.startBeat = 16.0;
    clip.lengthBeats = 8.0;
    append(clip.notes, held({48, 64, 67, 72}, 0.0, 2.0));
    append(clip.notes, held({45, 64, 69, 72}, 2.0, 2.0));
    append(clip.notes, held({41, 65, 69, 72}, 4.0, 2.0));
    append(clip.notes, held({47, 65, 67, 74}, 6.0, 2.0));

    const auto result = detectChordsFromClips({clip}, {}, nullptr);
    EXPECT_TRUE(result.hadNotes);
    ASSERT_EQ(result.coveredSpans.size(), 1u);
    EXPECT_EQ(result.coveredSpans[0], BeatRange(16.0, 24.0));
    expectChords(result.chords, {{16.0, 2.0, 0, "maj", -1},
                                 {18.0, 2.0, 9, "min", -1},
                                 {20.0, 2.0, 5, "maj", -1},
                                 {22.0, 2.0, 7, "7", 11}});
    for (const auto& chord : result.chords)
        EXPECT_EQ(chord.confidence, 1.0);
}

TEST(ChordDetection, LoopedContentRepeatsPerPass)
{
    // A one-beat loop in a 3.5-beat clip: passes at 0, 1, 2 and 3, the last
    // cut at 0.5. Quarter-beat windows show each pass.
    ChordDetectionClip clip;
    clip.startBeat = 0.0;
    clip.lengthBeats = 3.5;
    clip.loopLengthBeats = 1.0;
    clip.notes = held({60, 64, 67}, 0.0, 0.75);
    ChordDetectionSettings settings;
    settings.windowBeats = 0.25;

    const auto looped = detectChordsFromClips({clip}, settings, nullptr);
    expectChords(looped.chords, {{0.0, 0.75, 0, "maj", -1},
                                 {1.0, 0.75, 0, "maj", -1},
                                 {2.0, 0.75, 0, "maj", -1},
                                 {3.0, 0.5, 0, "maj", -1}});

    // Loops under 1/16 beat, or not shorter than the clip, play once.
    for (double loop : {0.05, 3.5, notANumber, infinity, -1.0})
    {
        SCOPED_TRACE(loop);
        clip.loopLengthBeats = loop;
        expectChords(detectChordsFromClips({clip}, settings, nullptr).chords, {{0.0, 0.75, 0, "maj", -1}});
    }
}

TEST(ChordDetection, ContentOffsetDropsNotesThatStartBeforeIt)
{
    ChordDetectionClip clip;
    clip.startBeat = 4.0;
    clip.lengthBeats = 2.0;
    clip.contentOffset = 1.0;
    // A C major triad from content 0.5 reaches into the clip but is dropped
    // whole; an A minor triad at content 1 sounds at the clip's start.
    clip.notes = held({60, 64, 67}, 0.5, 2.5);
    append(clip.notes, held({57, 60, 64}, 1.0, 1.0));

    const auto result = detectChordsFromClips({clip}, {}, nullptr);
    expectChords(result.chords, {{4.0, 1.0, 9, "min", -1}});

    // Only the dropped triad: nothing to read chords from.
    clip.notes = held({60, 64, 67}, 0.5, 2.5);
    const auto nothing = detectChordsFromClips({clip}, {}, nullptr);
    EXPECT_FALSE(nothing.hadNotes);
    EXPECT_TRUE(nothing.chords.empty());
    EXPECT_EQ(nothing.coveredSpans.size(), 1u);
}

TEST(ChordDetection, ChordsStayInsideTheClipsOnAGridOfWholeWindows)
{
    // Clip 1 at 2.5: C until beat 4, then F; clip 2 at 4.75: F. The window
    // grid starts at 2, so the window [4, 5) holds both clips' F and is
    // split at the gap.
    ChordDetectionClip first;
    first.startBeat = 2.5;
    first.lengthBeats = 1.75;
    first.notes = held({48, 64, 67, 72}, 0.0, 1.5);
    append(first.notes, held({53, 65, 69, 72}, 1.5, 0.25));
    ChordDetectionClip second;
    second.startBeat = 4.75;
    second.lengthBeats = 1.25;
    second.notes = held({53, 65, 69, 72}, 0.0, 1.25);

    const auto result = detectChordsFromClips({second, first}, {}, nullptr);
    EXPECT_TRUE(result.hadNotes);
    ASSERT_EQ(result.coveredSpans.size(), 2u);
    EXPECT_EQ(result.coveredSpans[0], BeatRange(4.75, 6.0));
    EXPECT_EQ(result.coveredSpans[1], BeatRange(2.5, 4.25));
    expectChords(result.chords,
                 {{2.5, 1.5, 0, "maj", -1}, {4.0, 0.25, 5, "maj", -1}, {4.75, 1.25, 5, "maj", -1}});

    // Overlapping clips form one span: the chord is not cut.
    ChordDetectionClip a;
    a.lengthBeats = 2.0;
    a.notes = held({60, 64, 67}, 0.0, 2.0);
    ChordDetectionClip b;
    b.startBeat = 1.0;
    b.lengthBeats = 3.0;
    b.notes = held({60, 64, 67}, 1.0, 2.0);
    expectChords(detectChordsFromClips({a, b}, {}, nullptr).chords, {{0.0, 4.0, 0, "maj", -1}});
}

TEST(ChordDetection, ClipsWithoutNotesReportNoNotes)
{
    ChordDetectionClip empty;
    empty.lengthBeats = 4.0;
    ChordDetectionClip zeroLength;
    zeroLength.lengthBeats = 1e-10;
    zeroLength.notes = held({60, 64, 67}, 0.0, 1.0);
    ChordDetectionClip silentNotes;
    silentNotes.lengthBeats = 4.0;
    silentNotes.notes = {{0.0, 0.0, 60}, {0.0, -1.0, 64}, {5.0, 1.0, 67}};

    struct Case
    {
        const char* name;
        std::vector<ChordDetectionClip> clips;
        size_t spans;
    };
    for (const auto& c : std::vector<Case>{{"no clips", {}, 0},
                                           {"an empty clip", {empty}, 1},
                                           {"a clip of no length", {zeroLength}, 0},
                                           {"notes that never sound", {silentNotes}, 1}})
    {
        SCOPED_TRACE(c.name);
        const auto result = detectChordsFromClips(c.clips, {}, nullptr);
        EXPECT_FALSE(result.hadNotes);
        EXPECT_TRUE(result.chords.empty());
        EXPECT_EQ(result.coveredSpans.size(), c.spans);
    }

    // A single note: notes were found, but no confident chord.
    ChordDetectionClip single;
    single.lengthBeats = 4.0;
    single.notes = {{0.0, 4.0, 60}};
    const auto result = detectChordsFromClips({single}, {}, nullptr);
    EXPECT_TRUE(result.hadNotes);
    EXPECT_TRUE(result.chords.empty());
}

TEST(ChordDetection, NonFiniteClipsAndNotesAreLeftOut)
{
    ChordDetectionClip good;
    good.startBeat = 8.0;
    good.lengthBeats = 2.0;
    good.notes = held({60, 64, 67}, 0.0, 2.0);
    good.notes.push_back({notANumber, 1.0, 40});
    good.notes.push_back({0.0, infinity, 41});
    good.notes.push_back({infinity, 1.0, 42});

    auto at = [](double start, double length, double offset)
    {
        ChordDetectionClip clip;
        clip.startBeat = start;
        clip.lengthBeats = length;
        clip.contentOffset = offset;
        clip.notes = held({57, 60, 64}, 0.0, 2.0);
        return clip;
    };
    const std::vector<ChordDetectionClip> clips{good,
                                                at(notANumber, 2.0, 0.0),
                                                at(-infinity, 2.0, 0.0),
                                                at(0.0, infinity, 0.0),
                                                at(0.0, notANumber, 0.0),
                                                at(0.0, 2.0, notANumber),
                                                at(2.0, 2.0, -infinity)};
    const ChordDetectionSettings broken{notANumber, notANumber, notANumber,
                                        notANumber, notANumber, notANumber};
    const auto result = detectChordsFromClips(clips, broken, nullptr);
    EXPECT_TRUE(result.hadNotes);
    // The clips with an unknown offset still cover their span but play nothing.
    ASSERT_EQ(result.coveredSpans.size(), 3u);
    EXPECT_EQ(result.coveredSpans[0], BeatRange(8.0, 10.0));
    EXPECT_EQ(result.coveredSpans[1], BeatRange(0.0, 2.0));
    EXPECT_EQ(result.coveredSpans[2], BeatRange(2.0, 4.0));
    expectChords(result.chords, {{8.0, 2.0, 0, "maj", -1}});
}

TEST(ChordDetection, FarApartClipsAreReadWithoutWalkingTheGap)
{
    ChordDetectionClip near;
    near.lengthBeats = 1.0;
    near.notes = held({60, 64, 67}, 0.0, 1.0);
    ChordDetectionClip far;
    far.startBeat = 1.0e15;
    far.lengthBeats = 1.0;
    far.notes = held({55, 59, 62}, 0.0, 1.0);

    const auto started = std::chrono::steady_clock::now();
    const auto result = detectChordsFromClips({near, far}, {}, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    expectChords(result.chords, {{0.0, 1.0, 0, "maj", -1}, {1.0e15, 1.0, 7, "maj", -1}});

    // Where the position is too large for the windows to advance, the walk
    // still ends.
    ChordDetectionClip lost;
    lost.startBeat = 1.0e17;
    lost.lengthBeats = 64.0;
    lost.notes = held({60, 64, 67}, 0.0, 64.0);
    const auto ended = detectChordsFromClips({near, lost}, {}, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_TRUE(ended.hadNotes);
    ASSERT_FALSE(ended.chords.empty());
    EXPECT_EQ(ended.chords.front().startBeat, 0.0);
}

TEST(ChordIdentification, NamesSelectedPitches)
{
    struct Case
    {
        std::vector<int> pitches;
        int root;
        const char* quality;
        int bass;
    };
    const std::vector<Case> cases{
        {{52, 55, 60}, 0, "maj", 4},      // C/E: E and G fail as roots first
        {{60, 64, 67}, 0, "maj", 0},      // root position
        {{64, 55, 60}, 0, "maj", 7},      // C/G, given unsorted
        {{57, 60, 64, 67}, 9, "min7", 9}, // Am7
        {{52, 55, 57, 60}, 9, "min7", 4}, // Am7/E: the lowest root that fits
        {{48, 52, 55, 57}, 0, "6", 0},    // C6: the same notes over C
        {{47, 50, 53, 55}, 7, "7", 11},   // G7/B
        {{55, 60, 62}, 7, "sus4", 7},     // Gsus4, not Csus2/G
        {{60, 62, 67}, 0, "sus2", 0},
        {{36, 43}, 0, "5", 0},
        {{48, 60, 64, 67, 72, 76}, 0, "maj", 0}, // doubled tones
        {{60, 62, 64, 67}, 0, "add9", 0},        // a ninth folds into the octave
        {{-12, -8, -5}, 0, "maj", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.pitches));
        int root = -1;
        juce::String quality;
        int bass = -2;
        ASSERT_TRUE(identifyChord(c.pitches, root, quality, &bass));
        EXPECT_EQ(root, c.root);
        EXPECT_EQ(quality, c.quality);
        EXPECT_EQ(bass, c.bass);
    }

    int root = 0;
    juce::String quality;
    EXPECT_TRUE(identifyChord({64, 67, 72}, root, quality));
    EXPECT_EQ(quality, "maj");
}

TEST(ChordIdentification, FailsForNonChordsAndLeavesOutputs)
{
    for (const auto& pitches :
         std::vector<std::vector<int>>{{}, {60}, {60, 72}, {60, 61}, {60, 62, 64, 65, 67}, {60, 61, 62}})
    {
        SCOPED_TRACE(::testing::PrintToString(pitches));
        int root = 5;
        juce::String quality = "keep";
        int bass = 3;
        EXPECT_FALSE(identifyChord(pitches, root, quality, &bass));
        EXPECT_EQ(root, 5);
        EXPECT_EQ(quality, "keep");
        EXPECT_EQ(bass, 3);
    }
}

TEST(ChordIdentification, QualityForIntervals)
{
    struct Case
    {
        std::vector<int> intervals;
        const char* quality;
    };
    for (const auto& c : std::vector<Case>{{{0, 4, 7}, "maj"},
                                           {{7, 12, 4, 0}, "maj"},
                                           {{0, -8, -5}, "maj"},
                                           {{0, 3, 6, 9}, "dim7"},
                                           {{0, 4, 7, 10, 14}, "9"},
                                           {{0, 14, 4, 7}, "add9"},
                                           {{0, 2, 4, 7}, "add9"},
                                           {{4, 7}, ""},
                                           {{0}, ""},
                                           {{}, ""},
                                           {{0, 1, 2}, ""}})
    {
        SCOPED_TRACE(::testing::PrintToString(c.intervals));
        EXPECT_EQ(chordQualityForIntervals(c.intervals), c.quality);
    }
}

TEST(ChordIdentification, DisplayNameAndRomanNumeral)
{
    struct NameCase
    {
        int root;
        const char* quality;
        int bass;
        const char* text;
    };
    for (const auto& c : std::vector<NameCase>{{0, "maj", 4, "C/E"},
                                               {0, "maj", -1, "C"},
                                               {0, "maj", 12, "C"},
                                               {9, "min7", 4, "Am7/E"},
                                               {10, "7", 2, "A#7/D"},
                                               {-3, "min", -1, "Am"},
                                               {13, "maj", 1, "C#"},
                                               {1, "", 5, "C#"},
                                               {-1, "", -1, "B"}})
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(identifiedChordName(c.root, c.quality, c.bass), c.text);
    }

    HarmonyTimeline none;
    const auto cMajor = harmonyContextAt(none, 0, majorScale, harmonyGuideScale, 0.0);
    struct RomanCase
    {
        int root;
        const char* quality;
        const char* text;
    };
    for (const auto& c : std::vector<RomanCase>{{7, "7", "V7"},
                                                {9, "min", "vi"},
                                                {2, "min7", "ii7"},
                                                {10, "maj", "bVII"},
                                                {-5, "maj", "V"},
                                                {0, "", ""}})
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(identifiedChordRoman(c.root, c.quality, cMajor), c.text);
    }
    EXPECT_EQ(identifiedChordRoman(7, "maj", HarmonyContext{}), "");
    const auto pentatonic = harmonyContextAt(none, 0, majorPentatonicScale, harmonyGuideScale, 0.0);
    EXPECT_EQ(identifiedChordRoman(7, "maj", pentatonic), "");
}
