#include "Corvane/Common/JsonEquals.h"
#include "Corvane/Music/Generators/GeneratorNotes.h"
#include "Corvane/Music/Generators/LeadGenerator.h"
#include "Corvane/Music/MeterMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace Corvane;

namespace
{
struct Note
{
    int pitch;
    int velocity;
    double start;
    double duration;
};

std::vector<Note> readNotes(const juce::var& notes)
{
    std::vector<Note> result;
    if (const auto* list = notes.getArray())
        for (const auto& n : *list)
            result.push_back({static_cast<int>(n["note"]), static_cast<int>(n["velocity"]),
                              static_cast<double>(n["start"]), static_cast<double>(n["duration"])});
    return result;
}

juce::var leadSettings(std::initializer_list<std::pair<const char*, juce::var>> values)
{
    auto settings = defaultLeadSettings();
    for (const auto& [key, value] : values)
        settings.getDynamicObject()->setProperty(key, value);
    return settings;
}

std::vector<GeneratorBar> fourFourBars(int count)
{
    std::vector<GeneratorBar> bars;
    for (int i = 0; i < count; ++i)
        bars.push_back({4.0 * i, 4.0, 4, 4});
    return bars;
}

HarmonyChordEvent chord(double start, double length, int root, const char* quality = "maj")
{
    HarmonyChordEvent c;
    c.id = static_cast<juce::int64>(start * 16.0) + 1;
    c.startBeat = start;
    c.lengthBeats = length;
    c.root = root;
    c.quality = quality;
    return c;
}

// Bars from content time 0 in C major.
juce::var lead(const juce::var& settings, int barCount, const std::vector<HarmonyChordEvent>& chords = {})
{
    return generateLeadLine(settings, fourFourBars(barCount), 0, majorScale, {}, chords, 4.0 * barCount, 0.0,
                            0.0);
}

std::vector<Note> notesOfBar(const std::vector<Note>& notes, int bar)
{
    std::vector<Note> result;
    for (const auto& n : notes)
        if (n.start >= 4.0 * bar - 1.0e-9 && n.start < 4.0 * (bar + 1) - 1.0e-9)
            result.push_back(n);
    return result;
}

// Onsets of one bar, in beats from its start.
std::vector<double> barOnsets(const std::vector<Note>& notes, int bar)
{
    std::vector<double> onsets;
    for (const auto& n : notesOfBar(notes, bar))
        onsets.push_back(n.start - 4.0 * bar);
    return onsets;
}

using Rhythms = std::vector<std::vector<double>>;

const Rhythms sparseRhythms{{0, 2}, {0, 2.5, 3}, {0, 1.5, 3}, {0.5, 1, 3}};
const Rhythms mediumRhythms{
    {0, 1, 1.5, 2}, {0, 0.5, 1, 2.5, 3}, {0, 1.5, 2, 2.5}, {0.5, 1, 1.5, 2, 3}, {0, 1, 2, 2.5, 3}};
const Rhythms denseRhythms{{0, 0.5, 1, 1.5, 2, 2.5, 3},
                           {0, 0.5, 0.75, 1, 1.5, 2.5, 3, 3.5},
                           {0, 0.5, 1, 1.25, 1.75, 2, 2.5},
                           {0.5, 1, 1.5, 1.75, 2, 2.5, 3, 3.5},
                           {0, 0.25, 0.75, 1, 1.5, 2, 2.5, 2.75, 3}};
const Rhythms phraseEndingRhythms{{0, 1, 2}, {0, 0.5, 1, 2}, {0, 1.5, 2}};

bool isOneOf(const std::vector<double>& onsets, const Rhythms& rhythms)
{
    return std::find(rhythms.begin(), rhythms.end(), onsets) != rhythms.end();
}

bool hasClass(const std::vector<int>& classes, int pitch)
{
    return std::find(classes.begin(), classes.end(), ((pitch % 12) + 12) % 12) != classes.end();
}

void expectNote(const Note& note, int pitch, int velocity, double start, double duration)
{
    EXPECT_EQ(note.pitch, pitch);
    EXPECT_EQ(note.velocity, velocity);
    EXPECT_NEAR(note.start, start, 1.0e-9);
    EXPECT_NEAR(note.duration, duration, 1.0e-6);
}

GeneratedNote generated(double start, int pitch, double duration,
                        double endBound = GeneratedNote::unlimitedEnd)
{
    GeneratedNote n;
    n.start = start;
    n.gridTime = start;
    n.pitch = pitch;
    n.velocity = 100;
    n.duration = duration;
    n.endBound = endBound;
    return n;
}
} // namespace

TEST(LeadGenerator, StyleCatalogue)
{
    EXPECT_EQ(leadStyleCount(), 4);
    const std::vector<std::pair<int, const char*>> cases{{0, "Melodic"}, {1, "Stepwise"}, {2, "Arpeggiated"},
                                                         {3, "Riff"},    {-2, "Melodic"}, {9, "Riff"}};
    for (const auto& [index, name] : cases)
        EXPECT_EQ(leadStyleName(index), name) << index;
}

TEST(LeadPitchSteps, NearestAndSteppedPitchesThroughASet)
{
    const std::vector<int> triad{0, 4, 7};
    struct Case
    {
        std::vector<int> set;
        int pitch;
        int expected;
    };
    const std::vector<Case> nearest{
        {triad, 60, 60}, {triad, 62, 60},        {triad, 66, 67}, {{0}, 66, 60},
        {{}, 61, 61},    {{2, 5, 9, 0}, 67, 65}, {{11}, 0, -1},   {{6}, 0, -6},
    };
    for (const auto& c : nearest)
        EXPECT_EQ(nearestAllowedPitch(c.set, c.pitch), c.expected) << c.pitch;

    struct StepCase
    {
        std::vector<int> set;
        int pitch;
        int direction;
        int expected;
    };
    const std::vector<StepCase> steps{
        {triad, 60, 1, 64}, {triad, 60, -1, 55}, {triad, 60, 0, 64}, {{0}, 60, 1, 72},
        {{0}, 60, -5, 48},  {{}, 60, 1, 60},     {triad, 65, 1, 67}, {{2, 9}, 60, -1, 57},
    };
    for (const auto& c : steps)
        EXPECT_EQ(stepToAllowedPitch(c.set, c.pitch, c.direction), c.expected)
            << c.pitch << " dir " << c.direction;
}

TEST(LeadPitchSteps, TidyingMakesTheLineMonophonic)
{
    const std::vector<GeneratedNote> input{
        generated(1.0, 60, 1.0),  generated(0.0, 64, 2.0),       generated(0.0, 62, 0.5),
        generated(1.02, 65, 1.0), generated(2.0, 67, 1.0, 2.04), // cannot sound before its bound
        generated(2.5, 71, 0.02),                                // too short from the start
        generated(3.98, 69, 1.0), generated(3.999, 70, 1.0),     // pushed past the window
    };
    const auto tidy = tidyGeneratedNotes(input, 4.0);
    struct Expected
    {
        int pitch;
        double start;
        double duration;
    };
    const std::vector<Expected> expected{
        {62, 0.0, 0.04}, {64, 0.06, 0.92}, {60, 1.0, 0.04}, {65, 1.06, 1.0}, {69, 3.98, 1.0},
    };
    ASSERT_EQ(tidy.size(), expected.size());
    for (size_t i = 0; i < tidy.size(); ++i)
    {
        EXPECT_EQ(tidy[i].pitch, expected[i].pitch) << i;
        EXPECT_NEAR(tidy[i].start, expected[i].start, 1.0e-9) << i;
        EXPECT_NEAR(tidy[i].duration, expected[i].duration, 1.0e-9) << i;
    }
    EXPECT_TRUE(tidyGeneratedNotes({}, 4.0).empty());
}

TEST(LeadGenerator, OneBarMelodyFromTheDefaultSettings)
{
    // Seed 1, medium rhythm "x... x... x.x. x...", rising from the chord tone
    // nearest the register centre.
    const auto notes = readNotes(lead(defaultLeadSettings(), 1));
    ASSERT_EQ(notes.size(), 5u);
    expectNote(notes[0], 67, 88, 0.0, 0.7075);
    expectNote(notes[1], 69, 78, 1.0, 0.7075);
    expectNote(notes[2], 67, 78, 2.0, 0.35375);
    expectNote(notes[3], 69, 67, 2.5, 0.35375);
    expectNote(notes[4], 72, 78, 3.0, 0.7075);
}

TEST(LeadGenerator, PhraseEndingBarClosesOnTheRoot)
{
    // With one-bar phrases bar 1 ends an odd phrase: rhythm
    // "x.x. x... x... ....", falling, one repeat allowed, then the root.
    const auto notes = readNotes(lead(leadSettings({{"phraseBars", 1}}), 2));
    ASSERT_EQ(notes.size(), 9u);
    expectNote(notes[0], 67, 88, 0.0, 0.7075);
    expectNote(notes[4], 72, 78, 3.0, 0.7075);
    expectNote(notes[5], 67, 88, 4.0, 0.35375);
    expectNote(notes[6], 67, 67, 4.5, 0.35375);
    expectNote(notes[7], 64, 78, 5.0, 0.7075);
    expectNote(notes[8], 60, 82, 6.0, 1.595);
}

TEST(LeadGenerator, FirstNoteIsTheChordToneNearestTheRegisterCentre)
{
    struct Case
    {
        float reg;
        std::vector<HarmonyChordEvent> chords;
        int pitch;
    };
    const std::vector<Case> cases{
        {0.0f, {}, 55},
        {0.5f, {}, 67},
        {1.0f, {}, 79},
        {0.0f, {chord(0.0, 8.0, 9, "min")}, 57},
        {0.5f, {chord(0.0, 8.0, 9, "min")}, 69},
        {1.0f, {chord(0.0, 8.0, 9, "min")}, 81},
        // F and A lie two semitones from G: the lower one wins.
        {0.5f, {chord(0.0, 8.0, 2, "min")}, 65},
    };
    for (const auto& c : cases)
        for (int seed = 0; seed < 5; ++seed)
        {
            SCOPED_TRACE(juce::String(c.reg) + " seed " + juce::String(seed));
            const auto notes =
                readNotes(lead(leadSettings({{"register", c.reg}, {"seed", seed}}), 2, c.chords));
            ASSERT_FALSE(notes.empty());
            EXPECT_EQ(notes[0].pitch, c.pitch);
        }
}

TEST(LeadGenerator, PhraseEndingsUseTheirRhythmsAndLandOnChordTones)
{
    const std::vector<HarmonyChordEvent> chords{
        chord(0, 4, 0),  chord(4, 4, 9, "min"),  chord(8, 4, 5),         chord(12, 4, 7),
        chord(16, 4, 0), chord(20, 4, 2, "min"), chord(24, 4, 4, "min"), chord(28, 4, 5)};
    const std::vector<std::vector<int>> chordClasses{{0, 4, 7}, {9, 0, 4}, {5, 9, 0},  {7, 11, 2},
                                                     {0, 4, 7}, {2, 5, 9}, {4, 7, 11}, {5, 9, 0}};
    for (int seed = 0; seed < 12; ++seed)
    {
        for (const int style : {0, 1, 2, 3})
        {
            SCOPED_TRACE(juce::String(seed) + " style " + juce::String(style));
            const auto four =
                readNotes(lead(leadSettings({{"seed", seed}, {"leadStyle", style}}), 8, chords));
            for (int bar = 0; bar < 8; ++bar)
                EXPECT_EQ(isOneOf(barOnsets(four, bar), phraseEndingRhythms), bar == 3 || bar == 7) << bar;
            // Even phrases end on a chord tone, odd ones on the chord's root.
            const auto end3 = notesOfBar(four, 3);
            const auto end7 = notesOfBar(four, 7);
            ASSERT_FALSE(end3.empty() || end7.empty());
            EXPECT_TRUE(hasClass(chordClasses[3], end3.back().pitch)) << end3.back().pitch;
            EXPECT_TRUE(hasClass({5}, end7.back().pitch)) << end7.back().pitch;
            EXPECT_EQ(end3.back().velocity, 82);

            const auto one = readNotes(
                lead(leadSettings({{"seed", seed}, {"leadStyle", style}, {"phraseBars", 1}}), 8, chords));
            for (int bar = 0; bar < 8; ++bar)
            {
                EXPECT_EQ(isOneOf(barOnsets(one, bar), phraseEndingRhythms), bar % 2 == 1) << bar;
                if (bar % 2 == 1)
                {
                    // One-bar phrases: every ending phrase number is odd.
                    const auto last = notesOfBar(one, bar);
                    ASSERT_FALSE(last.empty());
                    EXPECT_TRUE(hasClass({chordClasses[static_cast<size_t>(bar)][0]}, last.back().pitch))
                        << bar;
                }
            }
        }
    }
}

TEST(LeadGenerator, RhythmSetFollowsDensityAndBarsShareTheirRhythmSeeds)
{
    struct Case
    {
        double rhythmDensity;
        double complexity;
        const Rhythms* rhythms;
    };
    const std::vector<Case> cases{
        {0.0, 0.0, &sparseRhythms}, {0.4, 0.25, &sparseRhythms}, {0.5, 0.45, &mediumRhythms},
        {0.8, 0.5, &mediumRhythms}, {1.0, 0.15, &denseRhythms},  {1.0, 1.0, &denseRhythms},
    };
    for (const auto& c : cases)
        for (int seed = 0; seed < 8; ++seed)
        {
            SCOPED_TRACE(juce::String(c.rhythmDensity) + "/" + juce::String(c.complexity) + " seed " +
                         juce::String(seed));
            const auto notes = readNotes(lead(leadSettings({{"rhythmDensity", c.rhythmDensity},
                                                            {"complexity", c.complexity},
                                                            {"seed", seed},
                                                            {"phraseBars", 16}}),
                                              8));
            for (int bar = 0; bar < 8; ++bar)
                EXPECT_TRUE(isOneOf(barOnsets(notes, bar), *c.rhythms)) << bar;
        }

    for (int seed = 0; seed < 8; ++seed)
    {
        SCOPED_TRACE(seed);
        // Four-bar phrases: bars 0, 2, 4 and 6 share a rhythm seed, 1 and 5 too.
        const auto melodic = readNotes(lead(leadSettings({{"seed", seed}}), 8));
        EXPECT_EQ(barOnsets(melodic, 0), barOnsets(melodic, 2));
        EXPECT_EQ(barOnsets(melodic, 0), barOnsets(melodic, 4));
        EXPECT_EQ(barOnsets(melodic, 0), barOnsets(melodic, 6));
        EXPECT_EQ(barOnsets(melodic, 1), barOnsets(melodic, 5));
        // A riff plays one rhythm in every bar that does not end a phrase.
        const auto riff = readNotes(lead(leadSettings({{"seed", seed}, {"leadStyle", 3}}), 8));
        for (const int bar : {1, 2, 4, 5, 6})
            EXPECT_EQ(barOnsets(riff, bar), barOnsets(riff, 0)) << bar;
    }
}

TEST(LeadGenerator, MelodyStaysInItsRegisterMonophonicAndInsideTheHarmony)
{
    // Changes fall inside bars so that held notes meet them.
    const std::vector<HarmonyChordEvent> chords{chord(0, 2.5, 0), chord(2.5, 3.5, 9, "min7"),
                                                chord(6, 3.25, 5), chord(9.25, 4.75, 7, "7"),
                                                chord(14, 2, 2, "dim")};
    const std::vector<double> changes{2.5, 6.0, 9.25, 14.0};
    const std::vector<std::vector<int>> nextClasses{{9, 0, 4, 7}, {5, 9, 0}, {7, 11, 2, 5}, {2, 5, 8}};
    for (int band = 0; band < 3; ++band)
        for (int style = 0; style < 4; ++style)
            for (int seed = 0; seed < 10; ++seed)
            {
                SCOPED_TRACE(juce::String(band) + "/" + juce::String(style) + "/" + juce::String(seed));
                const bool humanized = seed % 3 == 2;
                const auto settings = leadSettings({{"register", 0.5 * band},
                                                    {"leadStyle", style},
                                                    {"seed", seed},
                                                    {"noteLength", 1.0},
                                                    {"rhythmDensity", seed % 2 == 0 ? 1.0 : 0.3},
                                                    {"humanize", humanized ? 1.0 : 0.0}});
                const auto notes = readNotes(lead(settings, 4, chords));
                ASSERT_FALSE(notes.empty());
                for (size_t i = 0; i < notes.size(); ++i)
                {
                    const auto& n = notes[i];
                    EXPECT_GE(n.pitch, 46 + 12 * band);
                    EXPECT_LE(n.pitch, 65 + 12 * band);
                    EXPECT_GE(n.duration, 0.03125);
                    EXPECT_TRUE(n.velocity >= 1 && n.velocity <= 127);
                    EXPECT_TRUE(n.start >= 0.0 && n.start < 16.0);
                    if (i + 1 < notes.size())
                    {
                        EXPECT_GE(notes[i + 1].start - n.start, 0.06 - 1.0e-9);
                        EXPECT_LE(n.start + n.duration, notes[i + 1].start - 0.02 + 1.0e-9);
                    }
                    // Humanizing may move a note across a change; the rest are
                    // held across one only when the next chord has them.
                    if (humanized)
                        continue;
                    for (size_t c = 0; c < changes.size(); ++c)
                        if (n.start < changes[c])
                        {
                            if (n.start + n.duration > changes[c] - 0.02 + 1.0e-9)
                            {
                                EXPECT_TRUE(hasClass(nextClasses[c], n.pitch)) << n.start << " " << n.pitch;
                            }
                            break;
                        }
                }
            }
}

TEST(LeadGenerator, NoPitchSoundsThreeTimesInARowOutsidePhraseEnds)
{
    for (int style = 0; style < 4; ++style)
        for (int seed = 0; seed < 30; ++seed)
        {
            SCOPED_TRACE(juce::String(style) + "/" + juce::String(seed));
            const auto notes = readNotes(
                lead(leadSettings(
                         {{"leadStyle", style}, {"seed", seed}, {"phraseBars", 16}, {"rhythmDensity", 1.0}}),
                     8));
            for (size_t i = 2; i < notes.size(); ++i)
                EXPECT_FALSE(notes[i].pitch == notes[i - 1].pitch && notes[i].pitch == notes[i - 2].pitch)
                    << notes[i].start;
        }
}

TEST(LeadGenerator, SameInputsGiveSameNotesAndSeedsVary)
{
    const std::vector<HarmonyChordEvent> chords{chord(0, 4, 9, "min"), chord(4, 4, 5), chord(8, 8, 7, "7")};
    const auto settings = leadSettings({{"seed", 0}, {"humanize", 0.4}, {"swing", 0.3}});
    const auto first = lead(settings, 4, chords);
    EXPECT_TRUE(jsonEquals(first, lead(settings, 4, chords)));

    // Seed 0 is a seed like any other, and -5 is read as 0.
    EXPECT_TRUE(
        jsonEquals(first, lead(leadSettings({{"seed", -5}, {"humanize", 0.4}, {"swing", 0.3}}), 4, chords)));
    EXPECT_FALSE(
        jsonEquals(first, lead(leadSettings({{"seed", 1}, {"humanize", 0.4}, {"swing", 0.3}}), 4, chords)));
    auto sorted = readNotes(first);
    std::sort(sorted.begin(), sorted.end(), [](const Note& a, const Note& b) { return a.pitch < b.pitch; });
    ASSERT_FALSE(sorted.empty());
    EXPECT_LT(sorted.front().pitch, sorted.back().pitch);
}

TEST(LeadGenerator, SwingAndFeelShiftStartsOnly)
{
    const auto straight = readNotes(lead(leadSettings({{"seed", 4}}), 4));
    const auto swung = readNotes(lead(leadSettings({{"seed", 4}, {"swing", 1.0}}), 4));
    const auto pushed = readNotes(lead(leadSettings({{"seed", 4}, {"feel", 1.0}}), 4));
    ASSERT_EQ(swung.size(), straight.size());
    ASSERT_EQ(pushed.size(), straight.size());
    for (size_t i = 0; i < straight.size(); ++i)
    {
        const double inBeat = straight[i].start - std::floor(straight[i].start);
        double delay = 0.0;
        if (std::abs(inBeat - 0.5) < 1.0e-9)
            delay = 0.12;
        else if (std::abs(inBeat - 0.25) < 1.0e-9 || std::abs(inBeat - 0.75) < 1.0e-9)
            delay = 0.06;
        EXPECT_NEAR(swung[i].start - straight[i].start, delay, 1.0e-6) << straight[i].start;
        EXPECT_NEAR(pushed[i].start - straight[i].start, 0.03, 1.0e-6) << straight[i].start;
        EXPECT_EQ(swung[i].pitch, straight[i].pitch);
        EXPECT_EQ(pushed[i].pitch, straight[i].pitch);
    }
}

TEST(LeadGenerator, ContentTimeMapsToSongBeatsThroughStartAndOffset)
{
    // Clip at song beat 10 showing its content from beat 2: content t is song
    // beat t + 8. A minor, then F from song beat 12 (content 4).
    const std::vector<HarmonyChordEvent> chords{chord(0, 12, 9, "min"), chord(12, 8, 5)};
    const MeterMap meter(4, 4);
    for (int seed = 0; seed < 6; ++seed)
    {
        SCOPED_TRACE(seed);
        const auto settings = leadSettings({{"seed", seed}, {"phraseBars", 1}});
        const auto bars = generatorBarGrid(meter, 8.0, 8.0);
        const auto result = generateLeadLine(settings, bars, 0, majorScale, {}, chords, 8.0, 10.0, 2.0);
        const auto notes = readNotes(result);
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.front().pitch, 69);
        // Bar 1 ends an odd phrase: its last note is F's root.
        const auto last = notesOfBar(notes, 1);
        ASSERT_FALSE(last.empty());
        EXPECT_TRUE(hasClass({5}, last.back().pitch));
        EXPECT_TRUE(jsonEquals(
            result, generateLeadLineForMeter(settings, 4, 4, 0, majorScale, {}, chords, 8.0, 10.0, 2.0)));
    }
}

TEST(LeadGenerator, WindowStartingInsideABarKeepsTheBarsRhythm)
{
    for (int seed = 0; seed < 6; ++seed)
    {
        SCOPED_TRACE(seed);
        const auto settings = leadSettings({{"seed", seed}});
        const auto whole = readNotes(lead(settings, 2));
        // Origin at song beat 2: the first bar starts at content -2.
        const auto part =
            readNotes(generateLeadLineForMeter(settings, 4, 4, 0, majorScale, {}, {}, 6.0, 2.0, 0.0));
        std::vector<double> expected;
        for (const auto& n : whole)
            if (n.start >= 2.0)
                expected.push_back(n.start - 2.0);
        std::vector<double> starts;
        for (const auto& n : part)
            starts.push_back(n.start);
        EXPECT_EQ(starts, expected);
        ASSERT_FALSE(part.empty());
        EXPECT_EQ(part.front().pitch, 67);
    }

    // A 3/4 bar cuts the rhythm lines after three beats.
    const auto threeFour = readNotes(generateLeadLineForMeter(leadSettings({{"rhythmDensity", 1.0}}), 3, 4, 0,
                                                              majorScale, {}, {}, 3.0, 0.0, 0.0));
    ASSERT_FALSE(threeFour.empty());
    for (const auto& n : threeFour)
        EXPECT_LT(n.start, 3.0);
}

TEST(LeadGenerator, UnusableInputsGiveVoidOrDefaults)
{
    const auto settings = defaultLeadSettings();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        std::vector<GeneratorBar> bars;
        double length;
        double startBeat;
        double offset;
    };
    const std::vector<Case> cases{
        {"empty window", fourFourBars(1), 0.0, 0.0, 0.0},
        {"no bars", {}, 4.0, 0.0, 0.0},
        {"window not a number", fourFourBars(1), nan, 0.0, 0.0},
        {"endless window", fourFourBars(1), inf, 0.0, 0.0},
        {"start endless", fourFourBars(1), 4.0, -inf, 0.0},
        {"bar endless", {{0.0, inf, 4, 4}}, 4.0, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(generateLeadLine(settings, c.bars, 0, majorScale, {}, {}, c.length, c.startBeat, c.offset)
                        .isVoid());
    }

    struct SettingsCase
    {
        const char* name;
        juce::var given;
        juce::var meant;
    };
    const std::vector<SettingsCase> sanitised{
        {"void", juce::var(), settings},
        {"array", juce::var(juce::Array<juce::var>{1, 2}), settings},
        {"style above range", leadSettings({{"leadStyle", 7}}), leadSettings({{"leadStyle", 3}})},
        {"phrase of 0 bars", leadSettings({{"phraseBars", 0}}), leadSettings({{"phraseBars", 1}})},
        {"register not a number", leadSettings({{"register", nan}}), leadSettings({{"register", 0.5}})},
    };
    for (const auto& c : sanitised)
    {
        SCOPED_TRACE(c.name);
        const auto given = lead(c.given, 4);
        EXPECT_TRUE(given.isArray());
        EXPECT_TRUE(jsonEquals(given, lead(c.meant, 4)));
    }

    // Broken chord times hold no beat.
    EXPECT_TRUE(jsonEquals(lead(settings, 2, {chord(nan, 4, 5), chord(0, nan, 5)}), lead(settings, 2)));
}
