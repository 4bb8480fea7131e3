#include "Corvane/Music/Scales.h"

#include <gtest/gtest.h>

using namespace Corvane;

namespace
{
HarmonyChordEvent chord(int root, const char* quality, int bass = -1, int inversion = 0)
{
    HarmonyChordEvent c;
    c.root = root;
    c.quality = quality;
    c.bass = bass;
    c.inversion = inversion;
    return c;
}

HarmonyScaleEvent key(int root, const char* scaleId)
{
    return HarmonyScaleEvent(0.0, root, scaleId);
}
} // namespace

TEST(Scales, ScaleTableRowsAndIntervals)
{
    struct Row
    {
        const char* id;
        const char* name;
        int kind;
        std::vector<int> intervals;
    };
    const std::vector<Row> expected{{"major", "Major", 0, {0, 2, 4, 5, 7, 9, 11}},
                                    {"minor", "Natural Minor", 1, {0, 2, 3, 5, 7, 8, 10}},
                                    {"harmonic-minor", "Harmonic Minor", 2, {0, 2, 3, 5, 7, 8, 11}},
                                    {"melodic-minor", "Melodic Minor", 3, {0, 2, 3, 5, 7, 9, 11}},
                                    {"dorian", "Dorian", 7, {0, 2, 3, 5, 7, 9, 10}},
                                    {"phrygian", "Phrygian", 8, {0, 1, 3, 5, 7, 8, 10}},
                                    {"lydian", "Lydian", 9, {0, 2, 4, 6, 7, 9, 11}},
                                    {"mixolydian", "Mixolydian", 10, {0, 2, 4, 5, 7, 9, 10}},
                                    {"locrian", "Locrian", 11, {0, 1, 3, 5, 6, 8, 10}},
                                    {"major-pentatonic", "Major Pentatonic", 4, {0, 2, 4, 7, 9}},
                                    {"minor-pentatonic", "Minor Pentatonic", 5, {0, 3, 5, 7, 10}},
                                    {"blues", "Blues", 6, {0, 3, 5, 6, 7, 10}},
                                    {"chromatic", "Chromatic", 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};

    const auto& table = scaleDefinitions();
    ASSERT_EQ(table.size(), expected.size());
    ASSERT_EQ(scaleIntervalsByKind().size(), 13u);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(table[i].id, expected[i].id);
        EXPECT_EQ(table[i].name, expected[i].name);
        EXPECT_EQ(table[i].kind, expected[i].kind);
        EXPECT_EQ(scaleIntervals(expected[i].id), expected[i].intervals);
        EXPECT_EQ(scaleIntervalsByKind()[(size_t)expected[i].kind], expected[i].intervals);
        EXPECT_EQ(findScaleById(expected[i].id), &table[i]);
        EXPECT_EQ(findScaleByKind(expected[i].kind), &table[i]);
    }

    EXPECT_EQ(findScaleById("Major"), nullptr); // case-sensitive
    EXPECT_EQ(findScaleByKind(13), nullptr);
    EXPECT_EQ(scaleIntervals("no-such-scale"), scaleIntervals("major"));
}

TEST(Scales, ChordQualityTable)
{
    const auto& table = chordQualities();
    ASSERT_EQ(table.size(), 20u);
    const char* ids[] = {"maj",  "min",  "dim",     "aug", "5",    "sus2", "sus4", "maj7",  "min7", "7",
                         "dim7", "m7b5", "minmaj7", "9",   "maj9", "min9", "add9", "madd9", "6",    "min6"};
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(table[i].id, ids[i]);
        EXPECT_EQ(findChordQuality(ids[i]), &table[i]);
    }

    const auto* minorMajor = findChordQuality("minmaj7");
    ASSERT_NE(minorMajor, nullptr);
    EXPECT_EQ(minorMajor->name, "Minor-major 7");
    EXPECT_EQ(minorMajor->symbol, "m(maj7)");
    EXPECT_EQ(minorMajor->romanSuffix, "(maj7)");
    EXPECT_EQ(minorMajor->group, "Sevenths");
    EXPECT_EQ(minorMajor->intervals, (std::vector<int>{0, 3, 7, 11}));
    EXPECT_TRUE(minorMajor->minorNumeral);

    EXPECT_EQ(chordIntervals("madd9"), (std::vector<int>{0, 3, 7, 14}));
    EXPECT_EQ(chordIntervals("5"), (std::vector<int>{0, 7}));
    EXPECT_EQ(chordIntervals("unknown"), (std::vector<int>{0, 4, 7}));
    EXPECT_EQ(findChordQuality("unknown"), nullptr);
}

TEST(Scales, ScaleEventFromDefaultKey)
{
    const HarmonyScaleEvent dorian(14, dorianScale);
    EXPECT_EQ(dorian.startBeat, 0.0);
    EXPECT_EQ(dorian.root, 11); // clamped, not wrapped
    EXPECT_EQ(dorian.scaleId, "dorian");

    EXPECT_EQ(HarmonyScaleEvent(-3, bluesScale).root, 0);
    EXPECT_EQ(HarmonyScaleEvent(4, static_cast<ScaleKind>(40)).scaleId, "major");
}

TEST(Scales, PitchClassesAndBass)
{
    EXPECT_EQ(chordPitchClasses(chord(0, "maj9")), (std::vector<int>{0, 4, 7, 11, 2}));
    EXPECT_EQ(chordPitchClasses(chord(-1, "maj")), (std::vector<int>{11, 3, 6}));
    EXPECT_EQ(chordPitchClasses(chord(10, "add9")), (std::vector<int>{10, 2, 5, 0}));

    struct Case
    {
        HarmonyChordEvent chord;
        int bass;
    };
    const Case cases[] = {
        {chord(0, "maj"), 0},
        {chord(0, "maj", -1, 1), 4},
        {chord(0, "maj", -1, 5), 7}, // past the last tone: the last tone
        {chord(0, "maj", 11, 2), 11},
        {chord(0, "maj", 12, 1), 4}, // not a pitch class: the inversion decides
        {chord(14, "maj", -1, -2), 2},
        {chord(9, "maj9", -1, 4), 11}, // the ninth above A
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.chord.root << " " << c.chord.bass << " " << c.chord.inversion);
        EXPECT_EQ(chordBassPitchClass(c.chord), c.bass);
    }
}

TEST(Scales, Voicing)
{
    struct Case
    {
        HarmonyChordEvent chord;
        int base;
        std::vector<int> notes;
    };
    const Case cases[] = {
        {chord(0, "maj9"), 48, {48, 52, 55, 59, 50}}, {chord(0, "maj", -1, 1), 48, {52, 60, 55}},
        {chord(0, "maj"), 120, {104, 108, 111}},      {chord(0, "maj"), -5, {0, 4, 7}},
        {chord(0, "maj", 6), 48, {54, 60, 64, 55}},   {chord(11, "maj7", 11), 127, {115, 119, 122, 126}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(chordVoicing(c.chord, c.base), c.notes);
    }
}

TEST(Scales, ScaleMembership)
{
    EXPECT_TRUE(isPitchClassInScale(61, key(2, "major")));
    EXPECT_FALSE(isPitchClassInScale(60, key(2, "major")));
    EXPECT_TRUE(isPitchClassInScale(-1, key(0, "major"))); // B
    EXPECT_TRUE(isPitchClassInScale(63, key(0, "blues")));
    EXPECT_FALSE(isPitchClassInScale(61, key(0, "unknown"))); // read as major
}

TEST(Scales, Names)
{
    EXPECT_EQ(pitchClassName(-1, false), "B");
    EXPECT_EQ(pitchClassName(13, true), "Db");
    EXPECT_EQ(pitchClassName(10, false), "A#");

    EXPECT_EQ(chordDisplayName(chord(1, "min7"), false), "C#m7");
    EXPECT_EQ(chordDisplayName(chord(0, "maj", -1, 1), false), "C/E");
    EXPECT_EQ(chordDisplayName(chord(9, "sus4", 2), true), "Asus4/D");
    EXPECT_EQ(chordDisplayName(chord(3, "min6", 10), true), "Ebm6/Bb");
    EXPECT_EQ(chordDisplayName(chord(2, "weird"), false), "Dweird");
    EXPECT_EQ(chordDisplayName(chord(0, "maj", 0), false), "C"); // bass equal to the root is not shown

    EXPECT_EQ(formatScaleName(key(2, "dorian"), false), "D Dorian");
    EXPECT_EQ(formatScaleName(key(3, "minor"), true), "Eb Natural Minor");
    EXPECT_EQ(formatScaleName(key(6, "custom"), false), "F# custom");
}

TEST(Scales, RomanNumerals)
{
    struct Case
    {
        HarmonyChordEvent chord;
        HarmonyScaleEvent key;
        const char* numeral;
    };
    const auto cMajor = key(0, "major");
    const auto aHarmonic = key(9, "harmonic-minor");
    const Case cases[] = {
        {chord(7, "7"), cMajor, "V7"},
        {chord(2, "min7"), cMajor, "ii7"},
        {chord(11, "m7b5"), cMajor, "vii7b5"},
        {chord(10, "maj"), cMajor, "bVII"},
        {chord(3, "maj"), cMajor, "bIII"},
        {chord(6, "dim"), cMajor, "bvo"},
        {chord(0, "maj"), cMajor, "I"},
        {chord(6, "min"), aHarmonic, "#vi"},
        {chord(4, "7"), aHarmonic, "V7"},
        {chord(9, "min"), aHarmonic, "i"},
        {chord(0, "maj"), key(0, "major-pentatonic"), ""},
        {chord(0, "maj"), key(0, "minor-pentatonic"), ""},
        {chord(0, "maj"), key(0, "blues"), ""},
        {chord(0, "maj"), key(0, "chromatic"), ""},
        {chord(0, "unknown"), cMajor, ""},
        {chord(0, "maj"), key(0, "unknown"), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.chord.root << c.chord.quality << " in " << c.key.root << c.key.scaleId);
        EXPECT_EQ(romanNumeral(c.chord, c.key), c.numeral);
    }
}

TEST(Scales, ParseChordSymbol)
{
    struct Case
    {
        const char* text;
        int root;
        const char* quality;
        int bass;
    };
    const Case parsed[] = {
        {"C#m7/G#", 1, "min7", 8},      {"Bbmaj7", 10, "maj7", -1}, {"  Fsus4 \t", 5, "sus4", -1},
        {"Dmin", 2, "min", -1},         {"C", 0, "maj", -1},        {"Cb", 11, "maj", -1},
        {"Am(add9)/Eb", 9, "madd9", 3}, {"G5", 7, "5", -1},         {"E/Cb", 4, "maj", 11},
    };
    for (const auto& c : parsed)
    {
        SCOPED_TRACE(c.text);
        int root = -5;
        juce::String quality = "x";
        int bass = -5;
        ASSERT_TRUE(parseChordSymbol(c.text, root, quality, bass));
        EXPECT_EQ(root, c.root);
        EXPECT_EQ(quality, c.quality);
        EXPECT_EQ(bass, c.bass);
    }

    for (const auto* text : {"", "   ", "Co", "Caug7", "C/H", "C/", "cm", "C/E#b", "C/Em", "H", "#C"})
    {
        SCOPED_TRACE(text);
        int root = -5;
        juce::String quality = "x";
        int bass = -5;
        EXPECT_FALSE(parseChordSymbol(text, root, quality, bass));
        EXPECT_EQ(root, -5);
        EXPECT_EQ(quality, "x");
        EXPECT_EQ(bass, -5);
    }
}
