#include "Corvane/Music/Generators/BassLineGenerator.h"
#include "Corvane/Music/MeterMap.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Corvane;

namespace
{
struct Note
{
    double start = 0.0;
    int pitch = 0;
    int velocity = 0;
    double duration = 0.0;
};

std::vector<Note> notesOf(const juce::var& notes)
{
    std::vector<Note> out;
    if (auto* list = notes.getArray())
        for (const auto& n : *list)
            out.push_back({static_cast<double>(n["start"]), static_cast<int>(n["note"]),
                           static_cast<int>(n["velocity"]), static_cast<double>(n["duration"])});
    return out;
}

// Default bassist settings with "seed" 0 unless given, then the overrides.
juce::var settingsWith(std::initializer_list<std::pair<const char*, juce::var>> overrides = {})
{
    auto settings = defaultBassistSettings();
    settings.getDynamicObject()->setProperty("seed", 0);
    for (const auto& [key, value] : overrides)
        settings.getDynamicObject()->setProperty(key, value);
    return settings;
}

HarmonyChordEvent chord(double start, double length, int root, const char* quality = "maj")
{
    HarmonyChordEvent c;
    c.id = static_cast<juce::int64>(start * 1000.0) + 1;
    c.startBeat = start;
    c.lengthBeats = length;
    c.root = root;
    c.quality = quality;
    return c;
}

// C major project key, no scale events; the window's origin at song beat
// startBeat.
juce::var play(const juce::var& settings, double windowLength,
               const std::vector<HarmonyChordEvent>& chords = {}, int numerator = 4, int denominator = 4,
               double startBeat = 0.0)
{
    return generateBassLineForMeter(numerator, denominator, 0, 0, settings, windowLength, startBeat, 0.0, {},
                                    chords);
}

void expectNotes(const juce::var& result, const std::vector<Note>& expected)
{
    const auto notes = notesOf(result);
    ASSERT_EQ(notes.size(), expected.size()) << juce::JSON::toString(result, true);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE("note " + std::to_string(i));
        EXPECT_NEAR(notes[i].start, expected[i].start, 1e-9);
        EXPECT_EQ(notes[i].pitch, expected[i].pitch);
        EXPECT_EQ(notes[i].velocity, expected[i].velocity);
        EXPECT_NEAR(notes[i].duration, expected[i].duration, 1e-6);
    }
}

std::vector<Note> notesFrom(const std::vector<Note>& notes, double from, double to)
{
    std::vector<Note> out;
    for (const auto& n : notes)
        if (n.start >= from - 1e-9 && n.start < to - 1e-9)
            out.push_back(n);
    return out;
}
} // namespace

TEST(BassLineGenerator, ClassicDefaultBar)
{
    // Density 0.4825 gives eighth steps; the off-beats (threshold 0.425) sound.
    expectNotes(play(settingsWith(), 4.0), {{0.0, 36, 94, 0.3155},
                                            {0.5, 38, 67, 0.3155},
                                            {1.0, 43, 82, 0.3155},
                                            {1.5, 38, 67, 0.3155},
                                            {2.0, 43, 82, 0.3155},
                                            {2.5, 38, 67, 0.3155},
                                            {3.0, 43, 82, 0.3155},
                                            {3.5, 38, 67, 0.3155}});

    // The register picks the octave; pattern 2 ("Sevenths") plays the minor
    // seventh on the beats, snapped into C major.
    const auto high = notesOf(play(settingsWith({{"register", 1.0}}), 4.0));
    ASSERT_EQ(high.size(), 8u);
    EXPECT_EQ(high[0].pitch, 48);
    EXPECT_EQ(high[2].pitch, 55);
    const auto sevenths = notesOf(play(settingsWith({{"pattern", 2}}), 4.0));
    ASSERT_EQ(sevenths.size(), 8u);
    EXPECT_EQ(sevenths[1].pitch, 38); // off-beat +3 = 39 snaps down to D
    EXPECT_EQ(sevenths[2].pitch, 45); // on-beat +10 = 46 snaps down to A
}

TEST(BassLineGenerator, RockPatternBar)
{
    // "R.r. r.r. r.r. r.r+": the "+" needs density 0.6 and is left out.
    expectNotes(play(settingsWith({{"bassStyle", 1}}), 4.0), {{0.0, 36, 94, 0.3155},
                                                              {0.5, 36, 80, 0.3155},
                                                              {1.0, 36, 80, 0.3155},
                                                              {1.5, 36, 80, 0.3155},
                                                              {2.0, 36, 80, 0.3155},
                                                              {2.5, 36, 80, 0.3155},
                                                              {3.0, 36, 80, 0.3155},
                                                              {3.5, 36, 80, 0.3155}});
}

TEST(BassLineGenerator, ClassicFillsEndThePhrase)
{
    // The fill's A (46 snapped to 45) and G replace the last off-beat; the
    // next fill note cuts the A short.
    const std::vector<Note> fill{{3.5, 45, 77, 0.23}, {3.75, 43, 82, 0.3155}};
    const auto everyBar = notesOf(play(settingsWith({{"phraseBars", 1}}), 8.0));
    ASSERT_EQ(everyBar.size(), 18u);
    for (const double barStart : {0.0, 4.0})
    {
        const auto tail = notesFrom(everyBar, barStart + 3.5, barStart + 4.0);
        ASSERT_EQ(tail.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_NEAR(tail[i].start, fill[i].start + barStart, 1e-9);
            EXPECT_EQ(tail[i].pitch, fill[i].pitch);
            EXPECT_EQ(tail[i].velocity, fill[i].velocity);
            // The G of the first bar stops before the next bar's root.
            const double duration = i == 1 && barStart == 0.0 ? 0.23 : fill[i].duration;
            EXPECT_NEAR(tail[i].duration, duration, 1e-6);
        }
    }

    // Four-bar phrases: only bar 3 ends with a fill; "fills" 0.05 has none.
    const auto phrase = notesOf(play(settingsWith(), 16.0));
    EXPECT_EQ(phrase.size(), 33u);
    for (const double barStart : {0.0, 4.0, 8.0})
        EXPECT_EQ(notesFrom(phrase, barStart + 3.5, barStart + 4.0).size(), 1u);
    EXPECT_EQ(notesFrom(phrase, 15.5, 16.0).size(), 2u);
    EXPECT_EQ(notesOf(play(settingsWith({{"fills", 0.05}}), 16.0)).size(), 32u);
}

TEST(BassLineGenerator, PatternFillsRunIntoTheNextBar)
{
    // Rock has two-step fills below "fills" 0.5 and four-step fills above,
    // both climbing through the candidates C D E G A towards the next root.
    struct Case
    {
        float fills;
        std::vector<Note> tail;
    };
    const Case cases[] = {
        {0.2f, {{14.5, 36, 80, 0.3155}, {15.0, 40, 78, 0.3155}, {15.5, 38, 84, 0.3155}}},
        {0.6f,
         {{14.5, 36, 80, 0.3155},
          {15.0, 45, 74, 0.1577500},
          {15.25, 43, 78, 0.1577500},
          {15.5, 40, 82, 0.1577500},
          {15.75, 38, 86, 0.1577500}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fills);
        const auto notes = notesOf(play(settingsWith({{"bassStyle", 1}, {"fills", c.fills}}), 16.0));
        const auto tail = notesFrom(notes, 14.5, 16.0);
        ASSERT_EQ(tail.size(), c.tail.size());
        for (size_t i = 0; i < tail.size(); ++i)
        {
            EXPECT_NEAR(tail[i].start, c.tail[i].start, 1e-9);
            EXPECT_EQ(tail[i].pitch, c.tail[i].pitch);
            EXPECT_EQ(tail[i].velocity, c.tail[i].velocity);
            EXPECT_NEAR(tail[i].duration, c.tail[i].duration, 1e-6);
        }
        // Bars 0 to 2 carry no fill.
        EXPECT_EQ(notesFrom(notes, 0.0, 12.0).size(), 24u);
    }

    const auto none = notesOf(play(settingsWith({{"bassStyle", 1}, {"fills", 0.05}}), 16.0));
    EXPECT_EQ(none.size(), 32u);
    for (const auto& n : none)
        EXPECT_EQ(n.pitch, 36);
}

TEST(BassLineGenerator, LongPatternsAlternateHalvesAndStyleIndexesWrap)
{
    // Trap pattern 3: "R... .... .... ...." in even bars, "r... ...r ..5. ...."
    // in odd ones; long notes up to the next step.
    const auto trap = play(settingsWith({{"bassStyle", 8}, {"pattern", 3}}), 8.0);
    expectNotes(trap, {{0.0, 36, 94, 4.0 * 0.981},
                       {4.0, 36, 80, 1.75 * 0.981},
                       {5.75, 36, 80, 0.73}, // 0.75 x 0.981, cut 0.02 before the next note
                       {6.5, 43, 78, 1.5 * 0.981}});

    EXPECT_EQ(juce::JSON::toString(play(settingsWith({{"bassStyle", 23}, {"pattern", 7}}), 8.0)),
              juce::JSON::toString(trap));
    EXPECT_EQ(juce::JSON::toString(play(settingsWith({{"bassStyle", 16}, {"pattern", 4}}), 4.0)),
              juce::JSON::toString(play(settingsWith({{"bassStyle", 1}}), 4.0)));
}

TEST(BassLineGenerator, PatternsFollowTheBarsPulses)
{
    // 5/4: the fifth pulse starts over with "R.r.".
    const auto five = notesOf(play(settingsWith({{"bassStyle", 1}}), 5.0, {}, 5, 4));
    ASSERT_EQ(five.size(), 10u);
    EXPECT_NEAR(five[8].start, 4.0, 1e-9);
    EXPECT_EQ(five[8].velocity, 94);
    EXPECT_NEAR(five[9].start, 4.5, 1e-9);

    // 6/8 has two dotted pulses, at 0 and 1.5, each reading four sixteenths.
    const auto compound = notesOf(play(settingsWith({{"bassStyle", 1}}), 3.0, {}, 6, 8));
    std::vector<double> starts;
    for (const auto& n : compound)
        starts.push_back(n.start);
    EXPECT_EQ(starts, (std::vector<double>{0.0, 0.5, 1.5, 2.0}));
}

TEST(BassLineGenerator, ChordChangeInsideABar)
{
    const std::vector<HarmonyChordEvent> chords{chord(0.0, 2.03, 0), chord(2.03, 1.97, 5)};

    // Classic: the off-beat D at 2.0 gives way to the F root at the change;
    // the F bar plays its fifth and its own steps from the allowed classes.
    expectNotes(play(settingsWith(), 4.0, chords), {{0.0, 36, 94, 0.3155},
                                                    {0.5, 38, 67, 0.3155},
                                                    {1.0, 43, 82, 0.3155},
                                                    {1.5, 38, 67, 0.3155},
                                                    {2.03, 41, 90, 0.3155},
                                                    {2.5, 43, 67, 0.3155},
                                                    {3.0, 48, 82, 0.3155},
                                                    {3.5, 43, 67, 0.3155}});

    // Pattern: the step at 2.0 moves onto the change.
    expectNotes(play(settingsWith({{"bassStyle", 1}}), 4.0, chords), {{0.0, 36, 94, 0.3155},
                                                                      {0.5, 36, 80, 0.3155},
                                                                      {1.0, 36, 80, 0.3155},
                                                                      {1.5, 36, 80, 0.53 * 0.631},
                                                                      {2.03, 41, 90, 0.47 * 0.631},
                                                                      {2.5, 41, 80, 0.3155},
                                                                      {3.0, 41, 80, 0.3155},
                                                                      {3.5, 41, 80, 0.3155}});
}

TEST(BassLineGenerator, StepAndApproachRolesFollowTheHarmony)
{
    // Jazz "R... u... u... a...": steps climb through the candidates; the
    // approach leans on the next root from the nearer side, but not onto
    // the pitch just played.
    const auto jazz = settingsWith({{"bassStyle", 13}});
    expectNotes(play(jazz, 4.0),
                {{0.0, 36, 94, 0.931}, {1.0, 38, 78, 0.931}, {2.0, 40, 78, 0.931}, {3.0, 38, 76, 0.931}});
    expectNotes(play(jazz, 8.0, {chord(4.0, 4.0, 5)}), {{0.0, 36, 94, 0.931},
                                                        {1.0, 38, 78, 0.931},
                                                        {2.0, 40, 78, 0.931},
                                                        {3.0, 43, 76, 0.931},
                                                        {4.0, 41, 94, 0.931},
                                                        {5.0, 43, 78, 0.931},
                                                        {6.0, 45, 78, 0.931},
                                                        {7.0, 38, 76, 0.931}});

    struct Case
    {
        const char* name;
        int style;
        int pattern;
        std::vector<HarmonyChordEvent> chords;
        std::vector<std::pair<double, int>> expected; // start, pitch
    };
    const Case cases[] = {
        // Third from the chord, seventh down from the octave through the
        // candidates (Bb of C7).
        {"Soul thirds and sevenths",
         4,
         2,
         {chord(0.0, 4.0, 0, "7")},
         {{0.0, 36}, {1.0, 40}, {2.0, 43}, {3.0, 46}}},
        // Without a chord B clashes with C, so the seventh falls to A.
        {"Soul over the scale triad", 4, 2, {}, {{0.0, 36}, {1.0, 40}, {2.0, 43}, {3.0, 45}}},
        {"Country low fifth", 14, 0, {}, {{0.0, 36}, {2.0, 31}}},
        // The anticipation plays the root of the next bar's G.
        {"Latin anticipation",
         11,
         1,
         {chord(0.0, 4.0, 0), chord(4.0, 4.0, 7)},
         {{0.0, 36}, {1.5, 43}, {3.0, 31}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto notes =
            notesOf(play(settingsWith({{"bassStyle", c.style}, {"pattern", c.pattern}}), 4.0, c.chords));
        ASSERT_EQ(notes.size(), c.expected.size());
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_NEAR(notes[i].start, c.expected[i].first, 1e-9);
            EXPECT_EQ(notes[i].pitch, c.expected[i].second);
        }
    }
}

TEST(BassLineGenerator, NotesStopBeforeAChordTheyDoNotFit)
{
    // House "..r. ..r. ..r. ..r." with full note length: the C at 3.5 would
    // last 0.75 beats.
    const auto settings = settingsWith({{"bassStyle", 6}, {"noteLength", 1.0}});
    const auto intoG = notesOf(play(settings, 8.0, {chord(0.0, 4.0, 0), chord(4.0, 4.0, 7)}));
    const auto intoAm = notesOf(play(settings, 8.0, {chord(0.0, 4.0, 0), chord(4.0, 4.0, 9, "min")}));
    ASSERT_EQ(intoG.size(), 8u);
    ASSERT_EQ(intoAm.size(), 8u);
    EXPECT_NEAR(intoG[3].start, 3.5, 1e-9);
    EXPECT_NEAR(intoG[3].duration, 0.48, 1e-9);
    EXPECT_NEAR(intoAm[3].duration, 0.75, 1e-9);
    // The roots of the second bar: G below C, A below C.
    EXPECT_EQ(intoG[4].pitch, 31);
    EXPECT_EQ(intoAm[4].pitch, 33);
}

TEST(BassLineGenerator, HarmonyIsLookedUpAtSongBeats)
{
    // A clip at song beat 6 whose content starts 2 beats in: window time t
    // lies at song beat t + 4, so the change at song beat 8 is window 4.
    const auto rock = settingsWith({{"bassStyle", 1}});
    const auto chords = notesOf(generateBassLineForMeter(4, 4, 0, 0, rock, 8.0, 6.0, 2.0, {},
                                                         {chord(4.0, 4.0, 0), chord(8.0, 4.0, 5)}));
    const auto keys = notesOf(
        generateBassLineForMeter(4, 4, 0, 0, rock, 8.0, 6.0, 2.0, {HarmonyScaleEvent(8.0, 2, "major")}, {}));
    ASSERT_EQ(chords.size(), 16u);
    ASSERT_EQ(keys.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(chords[i].pitch, i < 8 ? 36 : 41);
        EXPECT_EQ(keys[i].pitch, i < 8 ? 36 : 38);
    }
}

TEST(BassLineGenerator, WindowStartingInsideABarOpensOnTheRoot)
{
    // The window starts on beat 3 of a 4/4 bar.
    expectNotes(play(settingsWith(), 4.0, {}, 4, 4, 2.0), {{0.0, 36, 94, 0.3155},
                                                           {0.5, 38, 67, 0.3155},
                                                           {1.0, 43, 82, 0.3155},
                                                           {1.5, 38, 67, 0.3155},
                                                           {2.0, 36, 94, 0.3155},
                                                           {2.5, 38, 67, 0.3155},
                                                           {3.0, 43, 82, 0.3155},
                                                           {3.5, 38, 67, 0.3155}});

    // Rock pattern 1 "R..g ..r. R..g r.r." from beat 1: the first step (an
    // "r" at window 0.5) becomes the opening root.
    const auto pattern = notesOf(play(settingsWith({{"bassStyle", 1}, {"pattern", 1}}), 4.0, {}, 4, 4, 1.0));
    ASSERT_EQ(pattern.size(), 7u);
    EXPECT_NEAR(pattern[0].start, 0.5, 1e-9);
    EXPECT_EQ(pattern[0].pitch, 36);
    EXPECT_EQ(pattern[0].velocity, 94);
    // The ghost note keeps its soft velocity and short length.
    EXPECT_NEAR(pattern[2].start, 1.75, 1e-9);
    EXPECT_EQ(pattern[2].velocity, 45);
    EXPECT_NEAR(pattern[2].duration, 0.12, 1e-9);
}

TEST(BassLineGenerator, SwingFeelAndShuffleMoveStarts)
{
    struct Case
    {
        int style;
        float swing;
        float feel;
        std::vector<double> starts; // of the first three notes
    };
    const Case cases[] = {
        {1, 1.0f, 0.0f, {0.0, 0.62, 1.0}},   {1, 1.0f, -1.0f, {0.0, 0.59, 0.97}},
        {1, 0.0f, 1.0f, {0.03, 0.53, 1.03}}, {12, 0.0f, 0.0f, {0.0, 0.5 + 1.0 / 6.0, 1.0}}, // Shuffle
        {12, 1.0f, 0.0f, {0.0, 0.7, 1.0}}, // shuffle capped at 0.2
        {0, 1.0f, 0.0f, {0.0, 0.62, 1.0}}, // Classic
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.swing) + " " + std::to_string(c.feel));
        const auto notes =
            notesOf(play(settingsWith({{"bassStyle", c.style}, {"swing", c.swing}, {"feel", c.feel}}), 4.0));
        ASSERT_GE(notes.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(notes[i].start, c.starts[i], 1e-6);
    }
}

TEST(BassLineGenerator, ClassicSeedOnlyVariesOctavesAndApproaches)
{
    const auto reference = notesOf(play(settingsWith({{"complexity", 1.0}}), 16.0));
    bool sawOctave = false;
    bool sawApproach = false;
    for (int seed = 1; seed <= 30; ++seed)
    {
        SCOPED_TRACE(seed);
        const auto notes = notesOf(play(settingsWith({{"complexity", 1.0}, {"seed", seed}}), 16.0));
        ASSERT_EQ(notes.size(), reference.size());
        for (size_t i = 0; i < notes.size(); ++i)
        {
            ASSERT_NEAR(notes[i].start, reference[i].start, 1e-9);
            const double inBar = std::fmod(notes[i].start, 4.0);
            if (notes[i].pitch == reference[i].pitch)
                continue;
            if (notes[i].pitch == reference[i].pitch + 12)
                sawOctave = true;
            else if (std::abs(inBar - 3.5) < 1e-9 && notes[i].pitch == 35)
                sawApproach = true;
            else
                ADD_FAILURE() << "unexpected pitch " << notes[i].pitch << " at " << notes[i].start;
        }
    }
    EXPECT_TRUE(sawOctave);
    EXPECT_TRUE(sawApproach);
}

TEST(BassLineGenerator, OutputIsRepeatableAndWellFormed)
{
    const std::vector<HarmonyChordEvent> chords{chord(0.0, 3.0, 9, "min7"), chord(3.0, 2.5, 2, "min"),
                                                chord(5.5, 4.5, 7, "7"), chord(10.0, 6.0, 0, "maj7")};
    for (int style = 0; style < 15; ++style)
    {
        for (int pattern = 0; pattern < 4; ++pattern)
        {
            for (const int seed : {0, 3, 977})
            {
                SCOPED_TRACE(std::to_string(style) + "/" + std::to_string(pattern) + "/" +
                             std::to_string(seed));
                const auto settings = settingsWith({{"bassStyle", style},
                                                    {"pattern", pattern},
                                                    {"seed", seed},
                                                    {"complexity", 0.9},
                                                    {"rhythmDensity", 0.8},
                                                    {"humanize", 0.7},
                                                    {"swing", 0.4},
                                                    {"register", seed == 3 ? 1.0 : 0.0},
                                                    {"phraseBars", 2},
                                                    {"fills", seed == 977 ? 0.9 : 0.3}});
                const auto first = play(settings, 14.5, chords, 7, 8, 1.25);
                EXPECT_EQ(juce::JSON::toString(first),
                          juce::JSON::toString(play(settings, 14.5, chords, 7, 8, 1.25)));

                const auto notes = notesOf(first);
                EXPECT_FALSE(notes.empty());
                for (size_t i = 0; i < notes.size(); ++i)
                {
                    const auto& n = notes[i];
                    EXPECT_GE(n.pitch, 24);
                    EXPECT_LE(n.pitch, 96);
                    EXPECT_GE(n.velocity, 1);
                    EXPECT_LE(n.velocity, 127);
                    EXPECT_GE(n.start, 0.0);
                    EXPECT_LT(n.start, 14.5);
                    EXPECT_GE(n.duration, 0.03125);
                    if (i + 1 < notes.size())
                    {
                        EXPECT_GE(notes[i + 1].start - n.start, 0.06 - 1e-9);
                        EXPECT_LE(n.start + n.duration, notes[i + 1].start - 0.02 + 1e-9);
                    }
                }
            }
        }
    }
}

TEST(BassLineGenerator, UnusableInputs)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(play(settingsWith(), 0.0).isVoid());
    EXPECT_TRUE(play(settingsWith(), -4.0).isVoid());
    EXPECT_TRUE(play(settingsWith(), nan).isVoid());
    EXPECT_TRUE(play(settingsWith(), inf).isVoid());
    EXPECT_TRUE(play(settingsWith(), 4.0, {}, 4, 4, nan).isVoid());
    EXPECT_TRUE(generateBassLine(settingsWith(), {}, 0, 0, {}, 4.0, 0.0, 0.0, {}).isVoid());
    EXPECT_TRUE(generateBassLine(settingsWith(), {{0.0, 4.0, 4, 4}}, 0, 0, {}, 4.0, 0.0, inf, {}).isVoid());

    // Settings that are no object play the defaults (seed 1).
    auto defaults = defaultBassistSettings();
    EXPECT_EQ(juce::JSON::toString(play(juce::var(), 8.0)), juce::JSON::toString(play(defaults, 8.0)));
    // Not finite settings values fall back to their defaults.
    EXPECT_EQ(juce::JSON::toString(play(settingsWith({{"complexity", nan}, {"swing", inf}}), 8.0)),
              juce::JSON::toString(play(settingsWith(), 8.0)));

    // A window too short for any step is an empty list, not a void.
    const auto empty = play(settingsWith({{"bassStyle", 6}}), 0.4);
    ASSERT_TRUE(empty.isArray());
    EXPECT_EQ(empty.size(), 0);
}

TEST(BassLineGenerator, SnapPitchDownToScale)
{
    const std::vector<int> major{0, 2, 4, 5, 7, 9, 11};
    EXPECT_EQ(snapPitchDownToScale(61, 0, major), 60);
    EXPECT_EQ(snapPitchDownToScale(62, 0, major), 62);
    EXPECT_EQ(snapPitchDownToScale(61, 2, major), 61); // C# is in D major
    EXPECT_EQ(snapPitchDownToScale(3, 0, {5}), 3);     // nothing at or below fits
    EXPECT_EQ(snapPitchDownToScale(40, 0, {}), 40);
}
