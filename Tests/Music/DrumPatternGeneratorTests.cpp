#include "Corvane/Music/Generators/DrumPatternGenerator.h"
#include "Corvane/Music/Generators/GeneratorSettings.h"
#include "Corvane/Music/MeterMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using Corvane::GeneratorBar;

namespace
{
constexpr double tolerance = 1.0e-9;
constexpr double third = 1.0 / 6.0; // the shuffle styles' own swing

struct Note
{
    int note = 0;
    int velocity = 0;
    double start = 0.0;
};

std::vector<Note> notesOf(const juce::var& result)
{
    std::vector<Note> notes;
    if (const auto* list = result.getArray())
        for (const auto& item : *list)
            notes.push_back({static_cast<int>(item["note"]), static_cast<int>(item["velocity"]),
                             static_cast<double>(item["start"])});
    return notes;
}

std::vector<double> startsOf(const std::vector<Note>& notes, int note)
{
    std::vector<double> starts;
    for (const auto& n : notes)
        if (n.note == note)
            starts.push_back(n.start);
    return starts;
}

void expectNotes(const std::vector<Note>& actual, const std::vector<Note>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(testing::Message()
                     << "note " << i << " expected " << expected[i].note << " at " << expected[i].start);
        EXPECT_EQ(actual[i].note, expected[i].note);
        EXPECT_EQ(actual[i].velocity, expected[i].velocity);
        EXPECT_NEAR(actual[i].start, expected[i].start, tolerance);
    }
}

void expectStarts(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "index " << i;
}

using Overrides = std::initializer_list<std::pair<const char*, juce::var>>;

// A plain drummer: no seed, fills or humanizing, full intensity so that a
// velocity factor v is written as round(v x 127).
juce::var drummer(Overrides overrides = {})
{
    auto* object = new juce::DynamicObject();
    object->setProperty("seed", 0);
    object->setProperty("fills", 0.0);
    object->setProperty("humanize", 0.0);
    object->setProperty("intensity", 1.0);
    for (const auto& [key, value] : overrides)
        object->setProperty(key, value);
    return juce::var(object);
}

std::vector<GeneratorBar> bars(int count, double firstStart = 0.0, double length = 4.0, int numerator = 4,
                               int denominator = 4)
{
    std::vector<GeneratorBar> grid;
    for (int i = 0; i < count; ++i)
        grid.push_back({firstStart + i * length, length, numerator, denominator});
    return grid;
}

std::vector<Note> generate(const juce::var& settings, const std::vector<GeneratorBar>& grid, double length,
                           const juce::var& context = {})
{
    return notesOf(Corvane::generateDrumPattern(settings, grid, context, length));
}

juce::var slotsContext(std::initializer_list<juce::var> slots)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("slots", juce::Array<juce::var>(slots));
    return juce::var(object);
}

bool sameNote(const Note& a, const Note& b)
{
    return a.note == b.note && a.velocity == b.velocity && std::abs(a.start - b.start) <= tolerance;
}
} // namespace

TEST(DrumPulses, FollowSimpleCompoundAndAdditiveMeters)
{
    struct Case
    {
        int numerator;
        int denominator;
        std::vector<double> pulses;
    };
    const std::vector<Case> cases{
        {4, 4, {0, 1, 2, 3}},
        {3, 4, {0, 1, 2}},
        {5, 4, {0, 1, 2, 3, 4}},
        {6, 4, {0, 1, 2, 3, 4, 5}},
        {2, 2, {0, 2}},
        {6, 8, {0, 1.5}},
        {9, 8, {0, 1.5, 3}},
        {12, 8, {0, 1.5, 3, 4.5}},
        {7, 8, {0, 1, 2}},
        {5, 8, {0, 1}},
        {11, 8, {0, 1, 2, 3, 4}},
        {7, 16, {0, 0.5, 1}},
        {4, 8, {0, 0.5, 1, 1.5}},
        {3, 8, {0, 0.5, 1}},
        {1, 1, {0}},
        {0, 4, {0}},
        {2, 0, {0, 4}}, // a denominator below 2 counts as 1
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator);
        expectStarts(Corvane::barPulsePositions({0.0, 4.0, c.numerator, c.denominator}), c.pulses);
    }
}

TEST(DrumPattern, RockBuiltInBarAtDefaultIntensity)
{
    // Velocities scale by 0.7 x 0.65 + 0.35 = 0.805; the low tom of the
    // built-in percussion (threshold 0.62) is gated at complexity 0.45.
    const auto notes = generate(drummer({{"intensity", 0.7}}), bars(1), 4.0);
    expectNotes(notes, {{36, 97, 0.0},
                        {42, 59, 0.0},
                        {42, 59, 0.5},
                        {38, 92, 1.0},
                        {42, 59, 1.0},
                        {42, 59, 1.5},
                        {36, 90, 2.0},
                        {42, 59, 2.0},
                        {42, 59, 2.5},
                        {38, 94, 3.0},
                        {42, 59, 3.0},
                        {42, 59, 3.5}});
    const auto result = Corvane::generateDrumPattern(drummer(), bars(1), {}, 4.0);
    for (const auto& item : *result.getArray())
        EXPECT_DOUBLE_EQ(static_cast<double>(item["duration"]), 0.12);
}

TEST(DrumPattern, PhraseEndFillTakesTheLastHalfBeat)
{
    // fills 0.2 gives two sixteenth steps; without a seed the fill kind is 0:
    // a high tom, then the closing snare. The hat under the fill goes.
    const auto notes =
        generate(drummer({{"intensity", 0.7}, {"fills", 0.2}, {"phraseBars", 4}}), bars(8), 32.0);
    std::vector<Note> expected;
    for (int bar = 0; bar < 8; ++bar)
    {
        const double s = bar * 4.0;
        const bool fill = bar % 4 == 3;
        const std::vector<Note> plain{{36, 97, s},     {42, 59, s},     {42, 59, s + 0.5},
                                      {38, 92, s + 1}, {42, 59, s + 1}, {42, 59, s + 1.5},
                                      {36, 90, s + 2}, {42, 59, s + 2}, {42, 59, s + 2.5},
                                      {38, 94, s + 3}, {42, 59, s + 3}};
        expected.insert(expected.end(), plain.begin(), plain.end());
        if (fill)
        {
            expected.push_back({50, 82, s + 3.5});
            expected.push_back({38, 92, s + 3.75});
        }
        else
            expected.push_back({42, 59, s + 3.5});
    }
    expectNotes(notes, expected);
}

TEST(DrumPattern, HipHopFullFillAlternatesAndReplacesTheSameStep)
{
    // fills 1 gives eight steps from beat 2; kind 0 in "HipHop" alternates
    // tom 43 and snare. The built-in snare at 2.75 is replaced by the fill's.
    const auto notes = generate(
        drummer({{"style", 2}, {"complexity", 0.5}, {"fills", 1.0}, {"phraseBars", 1}}), bars(1), 4.0);
    expectNotes(notes, {{36, 121, 0.0},
                        {42, 74, 0.0},
                        {42, 74, 0.5},
                        {36, 89, 0.75},
                        {38, 114, 1.0},
                        {42, 74, 1.0},
                        {42, 74, 1.5},
                        {36, 112, 2.0},
                        {43, 92, 2.0},
                        {38, 95, 2.25},
                        {43, 98, 2.5},
                        {38, 102, 2.75},
                        {38, 117, 3.0},
                        {43, 105, 3.0},
                        {38, 108, 3.25},
                        {43, 111, 3.5},
                        {38, 114, 3.75}});
}

TEST(DrumPattern, ShuffleFillsUseHalfAsManyEighthsAndSwing)
{
    // The style's own swing (1/6 beat) delays every off-beat eighth; fills
    // 0.2 leaves one eighth step, the closing snare.
    const auto notes = generate(drummer({{"style", 16}, {"fills", 0.2}, {"phraseBars", 1}}), bars(1), 4.0);
    expectNotes(notes, {{36, 119, 0.0},
                        {42, 91, 0.0},
                        {42, 74, 0.5 + third},
                        {38, 119, 1.0},
                        {42, 91, 1.0},
                        {54, 76, 1.0},
                        {42, 74, 1.5 + third},
                        {36, 109, 2.0},
                        {42, 91, 2.0},
                        {42, 74, 2.5 + third},
                        {38, 119, 3.0},
                        {42, 91, 3.0},
                        {54, 76, 3.0},
                        {38, 114, 3.5 + third}});

    // At full fills eight straight steps become four eighths from beat 2:
    // toms 50, 47, 43, then the snare. The hats from beat 2 on are cleared.
    const auto full = generate(drummer({{"style", 16}, {"fills", 1.0}, {"phraseBars", 1}}), bars(1), 4.0);
    expectStarts(startsOf(full, 50), {2.0});
    expectStarts(startsOf(full, 47), {2.5 + third});
    expectStarts(startsOf(full, 43), {3.0});
    expectStarts(startsOf(full, 38), {1.0, 3.0, 3.5 + third});
    expectStarts(startsOf(full, 42), {0, 0.5 + third, 1, 1.5 + third});
}

TEST(DrumPattern, PatternChoicesWrapOverVariantsAndTableEntries)
{
    struct Case
    {
        int style;
        int kickPattern;
        double complexity;
        int note;
        std::vector<double> starts;
    };
    const std::vector<Case> cases{
        {0, 0, 0.45, 36, {0, 2}},                   // built-in variant 0
        {0, 1, 0.45, 36, {0, 1.75}},                // variant 1 kicks a sixteenth early
        {0, 2, 0.45, 36, {0, 2.5}},                 // variant 2 an eighth late
        {0, 3, 0.45, 38, {1, 3}},                   // variant 3's extra snare needs 0.62
        {0, 3, 0.62, 38, {1, 2.75, 3}},             // ... and a complexity of 0.62 is enough
        {0, 4, 0.45, 36, {0, 1.5, 2}},              // table groove 0
        {20, 11, 0.45, 36, {0, 1.5, 2}},            // style 20 is "Rock"; 11 is table groove 7
        {0, 12, 0.45, 36, {0, 2}},                  // 12 wraps to variant 0
        {3, 0, 0.45, 36, {0, 1.5, 2}},              // "Pop" adds a kick at threshold 0.45
        {1, 0, 0.45, 40, {1.5}},                    // "Electronic" adds an electric snare
        {2, 0, 0.45, 36, {0, 0.75, 2}},             // "HipHop" adds a kick after the one
        {2, 0, 0.45, 38, {1, 3}},                   // ... its snare needs 0.5
        {2, 0, 0.5, 38, {1, 2.75, 3}},              //
        {4, 9, 0.45, 36, {0, 0.5, 1.5, 2.5, 3.25}}, // "Funk" has no variants: 9 is groove 1
        {4, 1, 0.45, 36, {0, 0.5, 1.5, 2.5, 3.25}},
        {12, 0, 0.45, 36, {2}},                       // "Reggae" one drop
        {14, 0, 0.45, 38, {0, 0.75, 1.5, 2.5, 3.25}}, // "Latin" side snares ("s")
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "style " << c.style << " kick " << c.kickPattern << " complexity " << c.complexity);
        const auto notes = generate(
            drummer({{"style", c.style}, {"kickPattern", c.kickPattern}, {"complexity", c.complexity}}),
            bars(1), 4.0);
        expectStarts(startsOf(notes, c.note), c.starts);
    }
}

TEST(DrumPattern, ReportedPatternCountsWrapToTheFirstChoice)
{
    // The counts the panel offers must be exactly the cycle the drummer uses.
    for (int style = 0; style < Corvane::drummerStyleCount(); ++style)
    {
        SCOPED_TRACE(testing::Message() << "style " << style);
        const auto first = juce::JSON::toString(
            Corvane::generateDrumPattern(drummer({{"style", style}, {"complexity", 1.0}}), bars(2), {}, 8.0));
        for (const auto* key : {"kickPattern", "hihatPattern", "percussionPattern"})
        {
            const int part = std::string(key) == "kickPattern"    ? 0
                             : std::string(key) == "hihatPattern" ? 1
                                                                  : 2;
            const int count = Corvane::drummerPatternCount(style, part);
            const auto wrapped = Corvane::generateDrumPattern(
                drummer({{"style", style}, {"complexity", 1.0}, {key, count}}), bars(2), {}, 8.0);
            EXPECT_EQ(juce::JSON::toString(wrapped), first) << key;
        }
    }
}

TEST(DrumPattern, LongLinesAlternateHalvesByGridBar)
{
    // "Rock" table groove 7 is a two-bar line.
    const auto settings = drummer({{"kickPattern", 11}});
    const auto twoBars = generate(settings, bars(2), 8.0);
    expectStarts(startsOf(twoBars, 36), {0, 1.5, 2, 4, 5.5, 6, 6.5, 7.5});
    expectStarts(startsOf(twoBars, 38), {1, 3, 5, 7, 7.75});

    const auto oneBar = generate(settings, bars(1), 4.0);
    expectStarts(startsOf(oneBar, 36), {0, 1.5, 2});
    expectStarts(startsOf(oneBar, 38), {1, 3});

    // The parity counts from the first bar of the grid, even when that bar
    // lies before the content start.
    const auto late = generate(settings, bars(2, -4.0), 4.0);
    expectStarts(startsOf(late, 36), {0, 1.5, 2, 2.5, 3.5});
    expectStarts(startsOf(late, 38), {1, 3, 3.75});
}

TEST(DrumPattern, SixEightGroovesFollowPulsesWhileHatsFollowBeats)
{
    // Table entry 0 of "Rock" for groove, hats and percussion.
    const auto notes = generate(drummer({{"kickPattern", 4}, {"hihatPattern", 4}, {"percussionPattern", 4}}),
                                bars(1, 0.0, 3.0, 6, 8), 3.0);
    expectNotes(notes, {{36, 119, 0.0},
                        {42, 91, 0.0},
                        {42, 74, 0.5},
                        {42, 91, 1.0},
                        {54, 76, 1.0},
                        {38, 119, 1.5},
                        {42, 74, 1.5},
                        {36, 109, 2.0},
                        {42, 91, 2.0},
                        {42, 74, 2.5}});
}

TEST(DrumPattern, StepCharactersMapToDrumNotes)
{
    struct Case
    {
        const char* what;
        int style;
        int hihatPattern;
        int percussionPattern;
        double complexity;
        int note;
        std::vector<Note> expected;
    };
    const std::vector<Case> cases{
        {"jazz ride, swung",
         17,
         0,
         0,
         0.45,
         51,
         {{51, 74, 0}, {51, 74, 1}, {51, 74, 1.5 + third}, {51, 74, 2}, {51, 74, 3}, {51, 74, 3.5 + third}}},
        {"jazz pedal line", 17, 0, 0, 0.45, 44, {{44, 70, 1}, {44, 70, 3}}},
        {"rock crash opens a two-bar hat line", 0, 8, 4, 0.45, 49, {{49, 108, 0}}},
        {"rock open hats", 0, 9, 4, 0.45, 46, {{46, 79, 1.5}, {46, 79, 3.5}}},
        {"metal crash quarters", 18, 0, 0, 0.45, 49, {{49, 89, 0}, {49, 89, 1}, {49, 89, 2}, {49, 89, 3}}},
        {"latin open conga", 14, 0, 1, 0.45, 63, {{63, 76, 3}, {63, 76, 3.5}}},
        {"latin mute conga ghosts gated", 14, 0, 1, 0.45, 62, {{62, 76, 1}}},
        {"latin mute conga ghosts pass",
         14,
         0,
         1,
         0.5,
         62,
         {{62, 51, 0}, {62, 51, 0.5}, {62, 76, 1}, {62, 51, 1.5}, {62, 51, 2}, {62, 51, 2.5}}},
        // The crash of the hat line already holds beat 1: the percussion crash
        // on the same step is not doubled.
        {"same note and step is not doubled", 0, 8, 6, 0.45, 49, {{49, 108, 0}}},
        {"percussion crash alone", 0, 4, 6, 0.45, 49, {{49, 94, 0}}},
        {"hat sixteenths need 0.75",
         0,
         4,
         4,
         0.75,
         42,
         {{42, 91, 0},
          {42, 53, 0.25},
          {42, 74, 0.5},
          {42, 53, 0.75},
          {42, 91, 1},
          {42, 53, 1.25},
          {42, 74, 1.5},
          {42, 53, 1.75},
          {42, 91, 2},
          {42, 53, 2.25},
          {42, 74, 2.5},
          {42, 53, 2.75},
          {42, 91, 3},
          {42, 53, 3.25},
          {42, 74, 3.5},
          {42, 53, 3.75}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto all = generate(drummer({{"style", c.style},
                                           {"hihatPattern", c.hihatPattern},
                                           {"percussionPattern", c.percussionPattern},
                                           {"complexity", c.complexity}}),
                                  bars(1), 4.0);
        std::vector<Note> picked;
        std::copy_if(all.begin(), all.end(), std::back_inserter(picked),
                     [&c](const Note& n) { return n.note == c.note; });
        expectNotes(picked, c.expected);
    }
}

TEST(DrumPattern, BuiltInHatsAndPercussion)
{
    struct Case
    {
        const char* what;
        int hihatPattern;
        int percussionPattern;
        double complexity;
        std::vector<int> notes; // the notes picked out of the result
        std::vector<Note> expected;
    };
    const std::vector<Case> cases{
        {"open hat on beats 1 and 3",
         1,
         0,
         0.45,
         {42, 46},
         {{46, 70, 0},
          {42, 70, 0.5},
          {42, 70, 1},
          {42, 70, 1.5},
          {46, 70, 2},
          {42, 70, 2.5},
          {42, 70, 3},
          {42, 70, 3.5}}},
        {"pedal hat on the beats",
         3,
         0,
         0.45,
         {42, 44},
         {{44, 76, 0}, {44, 76, 1}, {44, 76, 2}, {44, 76, 3}}},
        {"sixteenth hats gated", 2, 0, 0.2, {42}, {}},
        {"sixteenth hats",
         2,
         0,
         0.25,
         {42},
         {{42, 70, 0},
          {42, 51, 0.25},
          {42, 70, 0.5},
          {42, 51, 0.75},
          {42, 70, 1},
          {42, 51, 1.25},
          {42, 70, 1.5},
          {42, 51, 1.75},
          {42, 70, 2},
          {42, 51, 2.25},
          {42, 70, 2.5},
          {42, 51, 2.75},
          {42, 70, 3},
          {42, 51, 3.25},
          {42, 70, 3.5},
          {42, 51, 3.75}}},
        {"busy settings add off-beat sixteenths",
         3,
         0,
         0.72,
         {42, 44},
         {{44, 76, 0},
          {42, 53, 0.25},
          {42, 53, 0.75},
          {44, 76, 1},
          {42, 53, 1.25},
          {42, 53, 1.75},
          {44, 76, 2},
          {42, 53, 2.25},
          {42, 53, 2.75},
          {44, 76, 3},
          {42, 53, 3.25},
          {42, 53, 3.75}}},
        {"percussion 0", 0, 0, 1.0, {43, 47, 50, 56}, {{47, 76, 3.5}}},
        {"percussion 1", 0, 1, 1.0, {43, 47, 50, 56}, {{43, 71, 1.75}, {47, 79, 3.5}}},
        {"percussion 2", 0, 2, 1.0, {43, 47, 50, 56}, {{56, 57, 0.5}, {56, 57, 2.5}}},
        {"percussion 3", 0, 3, 1.0, {43, 47, 50, 56}, {{50, 74, 1.5}, {43, 79, 3.5}}},
        {"percussion gated", 0, 3, 0.59, {43, 47, 50, 56}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto all = generate(drummer({{"hihatPattern", c.hihatPattern},
                                           {"percussionPattern", c.percussionPattern},
                                           {"complexity", c.complexity}}),
                                  bars(1), 4.0);
        std::vector<Note> picked;
        for (const auto& n : all)
            if (std::find(c.notes.begin(), c.notes.end(), n.note) != c.notes.end())
                picked.push_back(n);
        expectNotes(picked, c.expected);
    }
}

TEST(DrumPattern, ComplexityZeroKeepsOnlyFirmSteps)
{
    // Gated sixteenth hats, a percussion line of threshold 0.3 and the fill
    // steps (0.2) all fall silent; the fill still clears its hats.
    const auto quiet = generate(drummer({{"complexity", 0.0},
                                         {"hihatPattern", 2},
                                         {"percussionPattern", 4},
                                         {"fills", 0.2},
                                         {"phraseBars", 1}}),
                                bars(1), 4.0);
    expectNotes(quiet, {{36, 121, 0}, {38, 114, 1}, {36, 112, 2}, {38, 117, 3}});

    const auto cleared =
        generate(drummer({{"complexity", 0.0}, {"fills", 0.2}, {"phraseBars", 1}}), bars(1), 4.0);
    expectStarts(startsOf(cleared, 42), {0, 0.5, 1, 1.5, 2, 2.5, 3});
    EXPECT_TRUE(startsOf(cleared, 50).empty());
    expectStarts(startsOf(cleared, 38), {1, 3});
}

TEST(DrumPattern, WindowMapsTheGridToContentTime)
{
    // The grid's first bar began two beats before the content start: its
    // first half is dropped, the rest shifts by its start.
    const auto notes = generate(drummer(), bars(2, -2.0), 6.0);
    std::vector<Note> expected{{36, 112, 0},  {42, 74, 0},   {42, 74, 0.5}, {38, 117, 1},  {42, 74, 1},
                               {42, 74, 1.5}, {36, 121, 2},  {42, 74, 2},   {42, 74, 2.5}, {38, 114, 3},
                               {42, 74, 3},   {42, 74, 3.5}, {36, 112, 4},  {42, 74, 4},   {42, 74, 4.5},
                               {38, 117, 5},  {42, 74, 5},   {42, 74, 5.5}};
    expectNotes(notes, expected);

    // A step exactly at the window end is dropped.
    const auto cut = generate(drummer(), bars(1), 3.5);
    expectStarts(startsOf(cut, 42), {0, 0.5, 1, 1.5, 2, 2.5, 3});
}

TEST(DrumPattern, SwingAndFeelMoveTheGridTimes)
{
    const auto swung = generate(drummer({{"swing", 1.0}}), bars(1), 4.0);
    expectStarts(startsOf(swung, 42), {0, 0.62, 1, 1.62, 2, 2.62, 3, 3.62});
    expectStarts(startsOf(swung, 36), {0, 2});

    // Dragging cannot move the first hit before the window start.
    const auto dragged = generate(drummer({{"feel", -1.0}}), bars(1), 4.0);
    expectStarts(startsOf(dragged, 36), {0, 1.97});
    const auto pushed = generate(drummer({{"feel", 1.0}}), bars(1), 4.0);
    expectStarts(startsOf(pushed, 38), {1.03, 3.03});
}

TEST(DrumHitEmission, GateTimingAndVelocity)
{
    Corvane::DrumHitRules rules;
    rules.windowLength = 4.0;
    rules.complexity = 0.5f;
    rules.intensity = 1.0f;
    rules.swingAmount = 0.12;

    struct Case
    {
        const char* what;
        double barStart;
        double time;
        float velocity;
        float threshold;
        bool sounds;
        double start;
        int midiVelocity;
    };
    const std::vector<Case> cases{
        {"before the window", 0.0, -0.001, 0.5f, 0.0f, false, 0, 0},
        {"at the window end", 0.0, 4.0, 0.5f, 0.0f, false, 0, 0},
        {"not a number", 0.0, std::numeric_limits<double>::quiet_NaN(), 0.5f, 0.0f, false, 0, 0},
        {"on the beat", 0.0, 1.0, 0.5f, 0.0f, true, 1.0, 64}, // 63.5 rounds away from zero
        {"off-beat eighth swings", 0.0, 1.5, 0.5f, 0.0f, true, 1.62, 64},
        {"off-beat from its own bar", 0.25, 0.75, 0.5f, 0.0f, true, 0.87, 64},
        {"sixteenth stays", 0.0, 1.25, 0.5f, 0.0f, true, 1.25, 64},
        {"swing pushed past the end", 3.49, 3.99, 0.5f, 0.0f, true, 4.0 - 1.0e-6, 64},
        {"threshold equal to complexity", 0.0, 1.0, 0.5f, 0.5f, true, 1.0, 64},
        {"threshold above complexity", 0.0, 1.0, 0.5f, 0.51f, false, 0, 0},
        {"velocity floor", 0.0, 1.0, 0.0f, 0.0f, true, 1.0, 1},
        {"velocity ceiling", 0.0, 1.0, 2.0f, 0.0f, true, 1.0, 127},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Corvane::DrumHit> hits;
        Corvane::emitDrumHit(hits, rules, 38, c.barStart, c.time, c.velocity, c.threshold);
        ASSERT_EQ(hits.size(), c.sounds ? 1u : 0u);
        if (!c.sounds)
            continue;
        EXPECT_NEAR(hits[0].start, c.start, tolerance);
        EXPECT_EQ(hits[0].gridTime, c.time);
        EXPECT_EQ(hits[0].note, 38);
        EXPECT_EQ(hits[0].velocity, c.midiVelocity);
        EXPECT_EQ(hits[0].duration, 0.12);
    }
}

TEST(DrumHitEmission, ContextEasesBusySlotsAndSoftensEmptyOnes)
{
    Corvane::DrumHitRules rules;
    rules.windowLength = 8.0;
    rules.complexity = 0.3f;
    rules.intensity = 1.0f;
    rules.contextAmount = 1.0f;
    rules.context.slots[4] = 1.0f; // beat 1 of every bar is busy
    rules.context.active = true;

    std::vector<Corvane::DrumHit> hits;
    // Threshold 0.35 eases to 0.175 on a busy slot and rises to 0.525 on an
    // empty one; velocity factors are 1.5 and 0.65.
    Corvane::emitDrumHit(hits, rules, 42, 4.0, 5.0, 0.5f, 0.35f);
    Corvane::emitDrumHit(hits, rules, 42, 4.0, 6.0, 0.5f, 0.35f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gridTime, 5.0);
    EXPECT_EQ(hits[0].velocity, 95); // 0.75 x 127

    // A firm step always sounds, only softer.
    Corvane::emitDrumHit(hits, rules, 36, 4.0, 6.0, 0.5f, 0.0f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].velocity, 41); // 0.325 x 127
}

TEST(DrumContext, ProfileReading)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    juce::Array<juce::var> many;
    for (int i = 0; i < 70; ++i)
        many.add(i >= 64 ? 1.0 : 0.0);
    auto* manyObject = new juce::DynamicObject();
    manyObject->setProperty("slots", many);
    auto* notArray = new juce::DynamicObject();
    notArray->setProperty("slots", 0.5);

    struct Case
    {
        const char* what;
        juce::var context;
        bool enabled;
        bool active;
        std::vector<float> firstSlots;
    };
    const std::vector<Case> cases{
        {"void", {}, true, false, {0, 0}},
        {"disabled", slotsContext({1.0}), false, false, {0, 0}},
        {"slots not an array", juce::var(notArray), true, false, {0, 0}},
        {"an array instead of an object", juce::var(juce::Array<juce::var>{1.0}), true, false, {0, 0}},
        {"all zero", slotsContext({0.0, 0.0}), true, false, {0, 0}},
        {"too little weight", slotsContext({0.00005}), true, false, {0.00005f, 0}},
        {"short array", slotsContext({0.0, 0.3}), true, true, {0, 0.3f, 0}},
        {"clamped and non-finite", slotsContext({2.0, -1.0, nan, 0.5}), true, true, {1, 0, 0, 0.5f}},
        {"only 64 entries are read", juce::var(manyObject), true, false, {0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto profile = Corvane::drumContextProfile(c.context, c.enabled);
        EXPECT_EQ(profile.active, c.active);
        for (size_t i = 0; i < c.firstSlots.size(); ++i)
            EXPECT_FLOAT_EQ(profile.slots[i], c.firstSlots[i]) << "slot " << i;
        for (size_t i = c.firstSlots.size(); i < profile.slots.size(); ++i)
            EXPECT_EQ(profile.slots[i], 0.0f) << "slot " << i;
    }
}

TEST(DrumPattern, ContextShapesVelocities)
{
    // One busy slot (the downbeat); the other 63 are missing and count as 0.
    const auto settings = drummer({{"contextEnabled", true}, {"contextAmount", 1.0}});
    const auto notes = generate(settings, bars(1), 4.0, slotsContext({1.0}));
    expectNotes(notes, {{36, 127, 0.0},
                        {42, 110, 0.0},
                        {42, 48, 0.5},
                        {38, 74, 1.0},
                        {42, 48, 1.0},
                        {42, 48, 1.5},
                        {36, 73, 2.0},
                        {42, 48, 2.0},
                        {42, 48, 2.5},
                        {38, 76, 3.0},
                        {42, 48, 3.0},
                        {42, 48, 3.5}});

    // Switched off, or with nothing in it, the context changes nothing.
    const auto plain = Corvane::generateDrumPattern(drummer(), bars(1), {}, 4.0);
    EXPECT_EQ(
        juce::JSON::toString(Corvane::generateDrumPattern(drummer(), bars(1), slotsContext({1.0}), 4.0)),
        juce::JSON::toString(plain));
    EXPECT_EQ(juce::JSON::toString(Corvane::generateDrumPattern(settings, bars(1), slotsContext({0.0}), 4.0)),
              juce::JSON::toString(plain));
}

TEST(DrumPattern, SeedOnlyAddsPickUpsAndGhostSnares)
{
    // Without fills and humanizing, a seed adds kicks (0.72) and ghost snares
    // (0.38) to the plain pattern and never removes or changes a table note.
    int pickUps = 0;
    int ghosts = 0;
    for (const int style : {0, 4, 12, 16})
    {
        const auto plain = generate(drummer({{"style", style}, {"complexity", 1.0}}), bars(8), 32.0);
        ASSERT_FALSE(plain.empty());
        for (const int seed : {1, 2, 5, 9, 123})
        {
            SCOPED_TRACE(testing::Message() << "style " << style << " seed " << seed);
            const auto seeded =
                generate(drummer({{"style", style}, {"complexity", 1.0}, {"seed", seed}}), bars(8), 32.0);
            for (const auto& n : plain)
                EXPECT_TRUE(
                    std::any_of(seeded.begin(), seeded.end(), [&n](const Note& m) { return sameNote(n, m); }))
                    << "lost " << n.note << " at " << n.start;
            for (const auto& n : seeded)
            {
                if (std::any_of(plain.begin(), plain.end(), [&n](const Note& m) { return sameNote(n, m); }))
                    continue;
                const bool pickUp = n.note == 36 && n.velocity == 91;
                const bool ghost = n.note == 38 && n.velocity == 48;
                EXPECT_TRUE(pickUp || ghost) << "unexpected " << n.note << " at " << n.start;
                EXPECT_FALSE(pickUp && style == 12) << "\"Reggae\" takes no pick-ups";
                pickUps += pickUp ? 1 : 0;
                ghosts += ghost ? 1 : 0;
                // Straight styles ghost on sixteenths, swung ones on the "and".
                const double fraction = n.start - std::floor(n.start);
                if (ghost && style == 16)
                {
                    EXPECT_NEAR(fraction, 0.5 + third, tolerance);
                }
                else if (ghost)
                {
                    EXPECT_TRUE(std::abs(fraction - 0.25) < tolerance ||
                                std::abs(fraction - 0.75) < tolerance)
                        << n.start;
                }
            }
        }
    }
    EXPECT_GT(pickUps, 0);
    EXPECT_GT(ghosts, 0);
}

TEST(DrumPattern, SeededBarsDrawPickUpsGhostsAndFillKinds)
{
    // "Funk" groove 0 at full complexity over two bars, fills 0.5 (five
    // sixteenths from 2.75) at the end of the two-bar phrase. Each bar draws
    // from its own sequence seeded with seed x 1000003 + 17 + bar x 7919:
    // with seed 11, bar 0 takes a pick-up kick at 0.75 and a ghost snare at
    // 2.75, bar 1 a pick-up at 2.75 and fill kind 2 (snare and tom 43 in
    // turn); with seed 7, bar 1 draws fill kind 0 (toms 50, 47, 43).
    const auto drums = [](int seed)
    {
        const auto all = generate(drummer({{"style", 4},
                                           {"complexity", 1.0},
                                           {"fills", 0.5},
                                           {"phraseBars", 2},
                                           {"hihatPattern", 5},
                                           {"percussionPattern", 2},
                                           {"seed", seed}}),
                                  bars(2), 8.0);
        std::vector<Note> picked;
        for (const auto& n : all)
            if (n.note == 36 || n.note == 38 || n.note == 43 || n.note == 47 || n.note == 50)
                picked.push_back(n);
        return picked;
    };
    const std::vector<Note> firstBar{{36, 119, 0.0}, {38, 119, 1.0}, {36, 109, 1.5},
                                     {38, 51, 1.75}, {38, 51, 2.25}, {36, 109, 2.5}};
    auto eleven = firstBar;
    eleven.insert(eleven.begin() + 1, {36, 91, 0.75});
    eleven.insert(eleven.end(), {{38, 48, 2.75},
                                 {38, 119, 3.0},
                                 {38, 51, 3.75},
                                 {36, 119, 4.0},
                                 {38, 119, 5.0},
                                 {36, 109, 5.5},
                                 {38, 51, 5.75},
                                 {38, 51, 6.25},
                                 {36, 109, 6.5},
                                 {36, 91, 6.75},
                                 {38, 94, 6.75},
                                 {38, 119, 7.0},
                                 {43, 99, 7.0},
                                 {38, 104, 7.25},
                                 {43, 109, 7.5},
                                 {38, 114, 7.75}});
    expectNotes(drums(11), eleven);

    auto seven = firstBar;
    seven.insert(seven.end(), {{38, 119, 3.0},
                               {38, 51, 3.75},
                               {36, 119, 4.0},
                               {38, 119, 5.0},
                               {36, 109, 5.5},
                               {38, 51, 5.75},
                               {38, 51, 6.25},
                               {36, 109, 6.5},
                               {50, 94, 6.75},
                               {38, 119, 7.0},
                               {47, 99, 7.0},
                               {43, 104, 7.25},
                               {50, 109, 7.5},
                               {38, 114, 7.75}});
    expectNotes(drums(7), seven);
}

TEST(DrumPattern, SameInputsGiveIdenticalNotes)
{
    auto grid = bars(2);
    const auto sixEight = bars(3, 8.0, 3.0, 6, 8);
    grid.insert(grid.end(), sixEight.begin(), sixEight.end());
    grid.push_back({17.0, 3.5, 7, 8});
    const double length = 20.5;
    const auto context = slotsContext({1.0, 0.0, 0.5, 0.0, 0.8});

    const auto settingsFor = [](int seed)
    {
        return drummer({{"seed", seed},
                        {"style", 14},
                        {"complexity", 0.8},
                        {"fills", 0.6},
                        {"phraseBars", 2},
                        {"humanize", 0.7},
                        {"swing", 0.4},
                        {"feel", -0.3},
                        {"contextEnabled", true}});
    };
    const auto first =
        juce::JSON::toString(Corvane::generateDrumPattern(settingsFor(1234), grid, context, length));
    const auto second =
        juce::JSON::toString(Corvane::generateDrumPattern(settingsFor(1234), grid, context, length));
    EXPECT_EQ(first, second);
    EXPECT_NE(first,
              juce::JSON::toString(Corvane::generateDrumPattern(settingsFor(1235), grid, context, length)));
}

TEST(DrumPattern, HumanizeSpreadsWithinItsBounds)
{
    const auto plainSettings = drummer({{"seed", 5}, {"complexity", 0.9}, {"style", 9}});
    const auto humanSettings = drummer({{"seed", 5}, {"complexity", 0.9}, {"style", 9}, {"humanize", 1.0}});
    const auto plain = generate(plainSettings, bars(4), 16.0);
    const auto human = generate(humanSettings, bars(4), 16.0);
    ASSERT_EQ(human.size(), plain.size());
    EXPECT_EQ(juce::JSON::toString(Corvane::generateDrumPattern(humanSettings, bars(4), {}, 16.0)),
              juce::JSON::toString(Corvane::generateDrumPattern(humanSettings, bars(4), {}, 16.0)));

    int moved = 0;
    for (const auto& n : human)
    {
        EXPECT_GE(n.start, 0.0);
        EXPECT_LT(n.start, 16.0);
        const bool hasSource = std::any_of(plain.begin(), plain.end(),
                                           [&n](const Note& m)
                                           {
                                               return m.note == n.note &&
                                                      std::abs(m.start - n.start) <= 0.05 + tolerance &&
                                                      std::abs(m.velocity - n.velocity) <= 28;
                                           });
        EXPECT_TRUE(hasSource) << n.note << " at " << n.start;
        moved +=
            std::none_of(plain.begin(), plain.end(), [&n](const Note& m) { return sameNote(n, m); }) ? 1 : 0;
    }
    EXPECT_GT(moved, static_cast<int>(human.size()) / 2);
    for (size_t i = 1; i < human.size(); ++i)
        EXPECT_LE(human[i - 1].start, human[i].start + tolerance);
}

TEST(DrumPattern, HumanizeDrawsInHitOrderBeforeSorting)
{
    // One sequence seeded with seed x 48271 + 24301 moves the hits in the
    // order they were made (grooves, then hats), two draws per hit: the
    // kick at 0 is pulled below the window start and held at 0, its
    // velocity pushed past 127; the snare at 1 moves by 0.0210599.
    const auto notes = generate(drummer({{"seed", 3}, {"humanize", 1.0}}), bars(1), 4.0);
    expectNotes(notes, {{36, 127, 0.0},
                        {42, 95, 0.02274057688191533},
                        {42, 102, 0.5127889241091907},
                        {38, 127, 1.0210598940728233},
                        {42, 80, 1.0340414511971177},
                        {42, 58, 1.51516766208224},
                        {36, 127, 1.9586466105422005},
                        {42, 46, 2.041871010605246},
                        {42, 54, 2.545672282227315},
                        {38, 104, 3.0085862886626273},
                        {42, 72, 3.020136590441689},
                        {42, 92, 3.456706148479134}});
}

TEST(DrumPattern, UnusableWindowsGiveNothingAndBadSettingsTheirDefaults)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(Corvane::generateDrumPattern(drummer(), bars(1), {}, 0.0).isVoid());
    EXPECT_TRUE(Corvane::generateDrumPattern(drummer(), bars(1), {}, -4.0).isVoid());
    EXPECT_TRUE(Corvane::generateDrumPattern(drummer(), bars(1), {}, nan).isVoid());
    EXPECT_TRUE(Corvane::generateDrumPattern(drummer(), bars(1), {}, inf).isVoid());
    EXPECT_TRUE(Corvane::generateDrumPattern(drummer(), {}, {}, 4.0).isVoid());
    EXPECT_TRUE(Corvane::generateDrumPattern(drummer(), {{nan, 4.0, 4, 4}}, {}, 4.0).isVoid());
    EXPECT_TRUE(Corvane::generateDrumPattern(drummer(), {{0.0, inf, 4, 4}}, {}, 4.0).isVoid());

    // A window that holds no step still gives an (empty) note array.
    const auto empty = Corvane::generateDrumPattern(drummer(), bars(1, -4.0), {}, 0.001);
    ASSERT_TRUE(empty.isArray());
    EXPECT_TRUE(empty.getArray()->isEmpty());

    const auto defaults = juce::JSON::toString(
        Corvane::generateDrumPattern(Corvane::defaultDrummerSettings(), bars(4), {}, 16.0));
    EXPECT_EQ(juce::JSON::toString(Corvane::generateDrumPattern({}, bars(4), {}, 16.0)), defaults);
    EXPECT_EQ(juce::JSON::toString(
                  Corvane::generateDrumPattern(juce::var(juce::Array<juce::var>{1}), bars(4), {}, 16.0)),
              defaults);
    auto* broken = new juce::DynamicObject();
    broken->setProperty("complexity", nan);
    broken->setProperty("fills", inf);
    EXPECT_EQ(juce::JSON::toString(Corvane::generateDrumPattern(juce::var(broken), bars(4), {}, 16.0)),
              defaults);
}

TEST(DrumPattern, ForMeterRunsOverTheMetersOwnGrid)
{
    const auto settings = drummer({{"seed", 3}, {"fills", 0.5}, {"complexity", 0.7}});
    struct Case
    {
        int numerator;
        int denominator;
        int usedNumerator;
        int usedDenominator;
        double origin;
    };
    for (const auto& c : {Case{6, 8, 6, 8, 0.0}, Case{7, 8, 7, 8, 1.25}, Case{40, 4, 32, 4, 0.0},
                          Case{0, 3, 1, 4, 2.0}, Case{4, 4, 4, 4, -3.0}})
    {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator << " from " << c.origin);
        const Corvane::MeterMap meter(c.usedNumerator, c.usedDenominator);
        const auto expected = Corvane::generateDrumPattern(
            settings, Corvane::generatorBarGrid(meter, 24.0, c.origin), {}, 24.0);
        ASSERT_TRUE(expected.isArray());
        EXPECT_FALSE(expected.getArray()->isEmpty());
        EXPECT_EQ(juce::JSON::toString(Corvane::generateDrumPatternForMeter(c.numerator, c.denominator,
                                                                            settings, {}, 24.0, c.origin)),
                  juce::JSON::toString(expected));
    }
    EXPECT_TRUE(Corvane::generateDrumPatternForMeter(4, 4, settings, {}, 0.0, 0.0).isVoid());
}
