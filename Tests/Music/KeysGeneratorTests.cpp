#include "Corvane/Common/JsonEquals.h"
#include "Corvane/Music/Generators/GeneratorNotes.h"
#include "Corvane/Music/Generators/KeysGenerator.h"
#include "Corvane/Music/MeterMap.h"

#include <gtest/gtest.h>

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

std::vector<Note> notesStartingAt(const std::vector<Note>& notes, double start)
{
    std::vector<Note> result;
    for (const auto& n : notes)
        if (std::abs(n.start - start) < 1.0e-9)
            result.push_back(n);
    return result;
}

std::vector<int> pitchesAt(const std::vector<Note>& notes, double start)
{
    std::vector<int> result;
    for (const auto& n : notesStartingAt(notes, start))
        result.push_back(n.pitch);
    return result;
}

juce::var keysSettings(std::initializer_list<std::pair<const char*, juce::var>> values)
{
    auto settings = defaultKeysSettings();
    for (const auto& [key, value] : values)
        settings.getDynamicObject()->setProperty(key, value);
    return settings;
}

std::vector<GeneratorBar> fourFourBars(int count, double firstStart = 0.0)
{
    std::vector<GeneratorBar> bars;
    for (int i = 0; i < count; ++i)
        bars.push_back({firstStart + 4.0 * i, 4.0, 4, 4});
    return bars;
}

HarmonyChordEvent chord(double start, double length, int root, const char* quality = "maj", int bass = -1,
                        int inversion = 0)
{
    HarmonyChordEvent c;
    c.id = static_cast<juce::int64>(start * 16.0) + 1;
    c.startBeat = start;
    c.lengthBeats = length;
    c.root = root;
    c.quality = quality;
    c.bass = bass;
    c.inversion = inversion;
    return c;
}

// Bars from content time 0, C major unless chords say otherwise.
juce::var keys(const juce::var& settings, int barCount, const std::vector<HarmonyChordEvent>& chords = {},
               const std::vector<HarmonyScaleEvent>& scales = {})
{
    return generateKeysPart(settings, fourFourBars(barCount), 0, majorScale, scales, chords, 4.0 * barCount,
                            0.0, 0.0);
}

void expectNote(const Note& note, int pitch, int velocity, double start, double duration)
{
    EXPECT_EQ(note.pitch, pitch);
    EXPECT_EQ(note.velocity, velocity);
    EXPECT_NEAR(note.start, start, 1.0e-9);
    EXPECT_NEAR(note.duration, duration, 1.0e-6);
}

// Chord steps last (0.75 x 0.55 + 0.25) of their span at the default note length.
constexpr double chordFactor = 0.6625;
} // namespace

TEST(KeysHarmonyTones, FollowsChordEventsAndFallsBackToTheScaleTriad)
{
    const std::vector<HarmonyScaleEvent> scales{{8.0, 9, "minor"}, {16.0, 11, "locrian"}};
    const std::vector<HarmonyChordEvent> chords{chord(0.0, 2.0, 2, "min7"), chord(2.0, 2.0, 0, "maj", 7),
                                                chord(4.0, 2.0, 0, "maj", -1, 1), chord(6.0, 1.0, 0, "9")};
    const GeneratorHarmony harmony(0, majorScale, scales, chords);

    struct Case
    {
        double beat;
        std::vector<int> chord;
        std::vector<int> candidates;
        int bass;
        int fifth;
    };
    const std::vector<Case> cases{
        // Dm7 in C major: E clashes with F, B with C.
        {0.5, {2, 5, 9, 0}, {2, 5, 9, 0, 7}, 2, 9},
        // C/G: the fifth would be the bass, so the root stands in.
        {2.0, {0, 4, 7}, {0, 4, 7, 2, 9}, 7, 0},
        // First inversion: E in the bass.
        {5.0, {0, 4, 7}, {0, 4, 7, 2, 9}, 4, 7},
        // C9: the ninth folds to D; A clashes with the seventh.
        {6.0, {0, 4, 7, 10, 2}, {0, 4, 7, 10, 2}, 0, 7},
        // After the chords, before the first scale event: the project key.
        {7.5, {0, 4, 7}, {0, 4, 7, 2, 9}, 0, 7},
        // A minor from beat 8.
        {8.0, {9, 0, 4}, {9, 0, 4, 2, 7}, 9, 4},
        // B locrian: a diminished triad, its flat fifth stands as the fifth.
        {20.0, {11, 2, 5}, {11, 2, 5, 7, 9}, 11, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.beat);
        const auto tones = harmonyTonesAt(harmony.view(), c.beat);
        EXPECT_EQ(tones.chord, c.chord);
        EXPECT_EQ(tones.candidates, c.candidates);
        EXPECT_EQ(tones.bass, c.bass);
        EXPECT_EQ(tones.fifth, c.fifth);
    }
}

TEST(KeysHarmonyTones, PitchClassBelowSkipsTheNearestTwoSemitones)
{
    const std::vector<std::pair<std::pair<int, int>, int>> cases{
        {{0, 55}, 48}, {{7, 55}, 43},   {{4, 55}, 52},  {{6, 55}, 42},
        {{5, 55}, 41}, {{-12, 60}, 48}, {{14, 60}, 50},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(pitchClassBelow(input.first, input.second), expected)
            << input.first << " below " << input.second;
}

TEST(KeysHarmonyTones, NotesToVarWritesEveryNoteWithAMinimumDuration)
{
    EXPECT_TRUE(notesToVar({}).isArray());
    EXPECT_EQ(notesToVar({}).size(), 0);

    GeneratedNote shortNote;
    shortNote.start = 1.5;
    shortNote.pitch = 64;
    shortNote.velocity = 90;
    shortNote.duration = 0.01;
    GeneratedNote longNote = shortNote;
    longNote.start = 0.25;
    longNote.duration = 2.0;
    const auto written = notesToVar({shortNote, longNote});
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written[0]["note"].isInt());
    EXPECT_TRUE(written[0]["velocity"].isInt());
    EXPECT_DOUBLE_EQ(static_cast<double>(written[0]["duration"]), 0.03125);
    EXPECT_DOUBLE_EQ(static_cast<double>(written[1]["start"]), 0.25);
    EXPECT_DOUBLE_EQ(static_cast<double>(written[1]["duration"]), 2.0);
}

TEST(KeysGenerator, CatalogueAndStepCharacters)
{
    EXPECT_EQ(keysPatternName(0), "Sustained");
    EXPECT_EQ(keysPatternName(9), "Stride");
    EXPECT_EQ(keysPatternName(14), "Sixteenth Arpeggio");
    EXPECT_EQ(keysPatternName(-4), "Sustained");
    EXPECT_EQ(keysPatternName(15), "Sixteenth Arpeggio");
    EXPECT_EQ(keysVoicingCount(), 3);
    EXPECT_EQ(keysVoicingName(1), "Open Voicing");
    EXPECT_EQ(keysVoicingName(-1), "Close Voicing");
    EXPECT_EQ(keysVoicingName(3), "With Bass Note");

    struct Case
    {
        char c;
        KeysStepKind kind;
        int tone;
        float velocity;
        float threshold;
    };
    const std::vector<Case> cases{
        {'X', KeysStepKind::chord, 0, 0.86f, 0.0f}, {'x', KeysStepKind::chord, 0, 0.72f, 0.0f},
        {'+', KeysStepKind::chord, 0, 0.64f, 0.6f}, {'g', KeysStepKind::chord, 0, 0.46f, 0.35f},
        {'B', KeysStepKind::bass, 0, 0.84f, 0.0f},  {'f', KeysStepKind::fifth, 0, 0.74f, 0.0f},
        {'1', KeysStepKind::tone, 0, 0.74f, 0.0f},  {'2', KeysStepKind::tone, 1, 0.66f, 0.0f},
        {'5', KeysStepKind::tone, 4, 0.66f, 0.0f},  {'6', KeysStepKind::rest, 0, 0.0f, 0.0f},
        {'.', KeysStepKind::rest, 0, 0.0f, 0.0f},   {'b', KeysStepKind::rest, 0, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        const auto step = keysStepFromChar(c.c);
        EXPECT_EQ(step.kind, c.kind) << c.c;
        EXPECT_EQ(step.toneIndex, c.tone) << c.c;
        EXPECT_FLOAT_EQ(step.velocity, c.velocity) << c.c;
        EXPECT_FLOAT_EQ(step.threshold, c.threshold) << c.c;
    }
}

TEST(KeysGenerator, SustainedTriadSitsInTheRegisterBand)
{
    const std::vector<std::pair<float, std::vector<int>>> cases{
        {0.0f, {43, 48, 52}}, {0.5f, {55, 60, 64}}, {1.0f, {67, 72, 76}}};
    for (const auto& [reg, pitches] : cases)
    {
        SCOPED_TRACE(reg);
        const auto notes = readNotes(keys(keysSettings({{"register", reg}}), 1));
        ASSERT_EQ(notes.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            expectNote(notes[i], pitches[i], 88, 0.0, 4.0 * chordFactor);
    }
}

TEST(KeysGenerator, VoicingsOpenTheChordOrAddTheBass)
{
    const auto close = keysSettings({{"voicing", 0}});
    const auto open = keysSettings({{"voicing", 1}});
    const auto withBass = keysSettings({{"voicing", 2}});
    // A ninth chord stacks its fifth class above the top note.
    const std::vector<HarmonyChordEvent> ninth{chord(0.0, 4.0, 0, "9")};

    struct Case
    {
        const char* name;
        juce::var settings;
        std::vector<HarmonyChordEvent> chords;
        std::vector<int> pitches;
    };
    const std::vector<Case> cases{
        {"close triad", close, {}, {55, 60, 64}},
        {"open triad", open, {}, {48, 55, 64}},
        {"triad with bass", withBass, {}, {48, 55, 60, 64}},
        {"close ninth", close, ninth, {55, 58, 60, 64, 74}},
        {"open ninth", open, ninth, {52, 55, 58, 60, 74}},
        {"slash chord with bass", withBass, {chord(0.0, 4.0, 0, "maj", 7)}, {43, 55, 60, 64}},
        // Voicing 7 is stored as 2.
        {"voicing out of range", keysSettings({{"voicing", 7}}), {}, {48, 55, 60, 64}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pitchesAt(readNotes(keys(c.settings, 1, c.chords)), 0.0), c.pitches);
    }
}

TEST(KeysGenerator, ArpeggioUpPlaysTheVoicedTonesThenTheRootAnOctaveUp)
{
    const auto notes = readNotes(keys(keysSettings({{"keysPattern", 11}, {"seed", 0}}), 1));
    const std::vector<int> pitches{55, 60, 64, 67, 55, 60, 64, 67};
    ASSERT_EQ(notes.size(), pitches.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        // Tone steps last (1.6 x 0.55 + 0.4) of the half beat to the next
        // tone; the last one stops 0.02 before the window end.
        const double duration = i + 1 < notes.size() ? 0.64 : 0.48;
        expectNote(notes[i], pitches[i], i % 4 == 0 ? 76 : 67, 0.5 * static_cast<double>(i), duration);
    }

    const auto withBass =
        readNotes(keys(keysSettings({{"keysPattern", 11}, {"seed", 0}, {"voicing", 2}}), 1));
    ASSERT_EQ(withBass.size(), 8u);
    EXPECT_EQ(withBass[0].pitch, 48);
    EXPECT_EQ(withBass[1].pitch, 55);
    EXPECT_EQ(withBass[2].pitch, 60);
    EXPECT_EQ(withBass[3].pitch, 64);
}

TEST(KeysGenerator, StrideStepsEndAtTheNextStepOfTheirLine)
{
    const auto notes = readNotes(keys(keysSettings({{"keysPattern", 9}, {"seed", 0}}), 1));
    ASSERT_EQ(notes.size(), 8u);
    // Bass on beat 1 lasts until the fifth on beat 3.
    expectNote(notes[0], 48, 86, 0.0, 2.0 * chordFactor);
    // The chords on beats 2 and 4 cut each other.
    expectNote(notes[1], 55, 74, 1.0, 2.0 * chordFactor);
    expectNote(notes[2], 60, 74, 1.0, 2.0 * chordFactor);
    expectNote(notes[3], 64, 74, 1.0, 2.0 * chordFactor);
    expectNote(notes[4], 43, 76, 2.0, 2.0 * chordFactor);
    expectNote(notes[5], 55, 74, 3.0, chordFactor);
    expectNote(notes[6], 60, 74, 3.0, chordFactor);
    expectNote(notes[7], 64, 74, 3.0, chordFactor);
}

TEST(KeysGenerator, ChordChangeWithoutANearbyStepGetsAHit)
{
    const std::vector<HarmonyChordEvent> chords{chord(0.0, 2.0, 0), chord(2.0, 2.0, 5)};
    const auto notes = readNotes(keys(keysSettings({}), 1, chords));
    ASSERT_EQ(notes.size(), 6u);
    for (size_t i = 0; i < 3; ++i)
        expectNote(notes[i], std::vector<int>{55, 60, 64}[i], 88, 0.0, 2.0 * chordFactor);
    for (size_t i = 3; i < 6; ++i)
        expectNote(notes[i], std::vector<int>{57, 60, 65}[i - 3], 74, 2.0, 2.0 * chordFactor);

    // A step one beat after the change is near enough: no hit, and the held
    // chord stops 0.02 before the change.
    const auto halfNotes = readNotes(keys(keysSettings({{"keysPattern", 1}, {"noteLength", 1.0}}), 1,
                                          {chord(0.0, 1.0, 0), chord(1.0, 3.0, 5)}));
    ASSERT_EQ(halfNotes.size(), 6u);
    EXPECT_TRUE(notesStartingAt(halfNotes, 1.0).empty());
    for (const auto& n : notesStartingAt(halfNotes, 0.0))
        EXPECT_NEAR(n.duration, 0.98, 1.0e-9);
    EXPECT_EQ(pitchesAt(halfNotes, 2.0), (std::vector<int>{57, 60, 65}));
}

TEST(KeysGenerator, ScaleChangeEndsTheHarmonySegment)
{
    const auto notes = readNotes(keys(keysSettings({{"noteLength", 1.0}}), 1, {}, {{2.0, 7, "major"}}));
    // No chord hit at a scale change; the held triad stops before it.
    ASSERT_EQ(notes.size(), 3u);
    for (const auto& n : notes)
        EXPECT_NEAR(n.duration, 1.98, 1.0e-9);
}

TEST(KeysGenerator, ContentTimeMapsToSongBeatsThroughStartAndOffset)
{
    // Clip at song beat 10 showing its content from beat 2: content time t is
    // song beat t + 8. The window opens inside a bar.
    const double startBeat = 10.0;
    const double offset = 2.0;
    const double L = 10.0;
    const std::vector<HarmonyChordEvent> chords{chord(0.0, 12.0, 9, "min"), chord(12.0, 8.0, 5)};
    const MeterMap meter(4, 4);
    const auto bars = generatorBarGrid(meter, L, startBeat - offset);
    ASSERT_EQ(bars.front().start, 0.0);

    const auto settings = keysSettings({});
    const auto result = generateKeysPart(settings, bars, 0, majorScale, {}, chords, L, startBeat, offset);
    const auto notes = readNotes(result);
    ASSERT_EQ(notes.size(), 9u);
    // Bar 2 (song 8..12) begins at content 0 under A minor; F takes over
    // with bar 3 at content 4.
    EXPECT_EQ(pitchesAt(notes, 0.0), (std::vector<int>{57, 60, 64}));
    EXPECT_EQ(notesStartingAt(notes, 0.0)[0].velocity, 88);
    EXPECT_EQ(pitchesAt(notes, 4.0), (std::vector<int>{57, 60, 65}));
    EXPECT_EQ(notesStartingAt(notes, 4.0)[0].velocity, 88);
    EXPECT_EQ(pitchesAt(notes, 8.0), (std::vector<int>{57, 60, 65}));
    for (const auto& n : notesStartingAt(notes, 8.0))
        EXPECT_NEAR(n.duration, 2.0 * chordFactor, 1.0e-6);

    const auto fromMeter =
        generateKeysPartForMeter(settings, 4, 4, 0, majorScale, {}, chords, L, startBeat, offset);
    EXPECT_TRUE(jsonEquals(fromMeter, result));
}

TEST(KeysGenerator, WindowStartingInsideABarGetsAHitAtItsStart)
{
    // Origin at song beat 6: the bar of 4..8 starts at content -2, its step
    // falls before the window, so content 0 gets a chord hit.
    const std::vector<HarmonyChordEvent> chords{chord(0.0, 10.0, 9, "min"), chord(10.0, 8.0, 5)};
    const auto notes = readNotes(
        generateKeysPartForMeter(keysSettings({}), 4, 4, 0, majorScale, {}, chords, 10.0, 8.0, 2.0));
    ASSERT_EQ(notes.size(), 12u);
    struct Expected
    {
        double start;
        std::vector<int> pitches;
        int velocity;
        double duration;
    };
    const std::vector<Expected> expected{
        {0.0, {57, 60, 64}, 74, 2.0 * chordFactor},
        {2.0, {57, 60, 64}, 88, 2.0 * chordFactor},
        {4.0, {57, 60, 65}, 74, 2.0 * chordFactor},
        {6.0, {57, 60, 65}, 88, 4.0 * chordFactor},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.start);
        const auto at = notesStartingAt(notes, e.start);
        ASSERT_EQ(at.size(), e.pitches.size());
        for (size_t i = 0; i < at.size(); ++i)
            expectNote(at[i], e.pitches[i], e.velocity, e.start, e.duration);
    }
}

TEST(KeysGenerator, FixedMeterBuildsItsOwnBars)
{
    // Quarter notes in 3/4: every third step opens a bar and is accented.
    const auto notes = readNotes(generateKeysPartForMeter(keysSettings({{"keysPattern", 2}}), 3, 4, 0,
                                                          majorScale, {}, {}, 6.0, 0.0, 0.0));
    std::vector<int> accents;
    for (int beat = 0; beat < 6; ++beat)
    {
        const auto at = notesStartingAt(notes, beat);
        ASSERT_EQ(at.size(), 3u) << beat;
        accents.push_back(at[0].velocity);
    }
    EXPECT_EQ(accents, (std::vector<int>{88, 74, 74, 88, 74, 74}));

    // Denominator 5 is no meter: 4/4 is played.
    EXPECT_TRUE(jsonEquals(generateKeysPartForMeter(keysSettings({{"keysPattern", 2}}), 4, 5, 0, majorScale,
                                                    {}, {}, 8.0, 0.0, 0.0),
                           keys(keysSettings({{"keysPattern", 2}}), 2)));
}

TEST(KeysGenerator, AnticipationsFollowTheSeededDrawOfEachBar)
{
    // With complexity 1 a bar is anticipated when its first draw is below
    // 0.45; for seed 5 that holds in bars 2, 3 and 6 of 0..7.
    const auto notes =
        readNotes(keys(keysSettings({{"keysPattern", 2}, {"seed", 5}, {"complexity", 1.0}}), 8));
    for (int bar = 0; bar < 8; ++bar)
    {
        const auto at = notesStartingAt(notes, 4.0 * bar + 3.5);
        const bool expected = bar == 2 || bar == 3 || bar == 6;
        ASSERT_EQ(at.size(), expected ? 3u : 0u) << "bar " << bar;
        if (expected)
        {
            EXPECT_EQ(at[0].velocity, 51);
        }
    }

    // Seed 0, or fewer than three chord steps: only the pattern's own steps.
    EXPECT_EQ(readNotes(keys(keysSettings({{"keysPattern", 2}, {"seed", 0}, {"complexity", 1.0}}), 8)).size(),
              8u * 4u * 3u);
    EXPECT_EQ(readNotes(keys(keysSettings({{"keysPattern", 1}, {"seed", 5}, {"complexity", 1.0}}), 8)).size(),
              8u * 2u * 3u);
}

TEST(KeysGenerator, ArpeggioOctaveJumpsFollowTheSeededDraws)
{
    // Seed 5, complexity 1: a tone jumps when its draw is below 0.16.
    const auto notes =
        readNotes(keys(keysSettings({{"keysPattern", 11}, {"seed", 5}, {"complexity", 1.0}}), 4));
    const std::vector<int> expected{
        55, 60, 64, 67, 67, 60, 64, 67, //
        55, 60, 76, 67, 55, 60, 64, 67, //
        55, 60, 64, 67, 55, 60, 76, 79, //
        67, 60, 64, 79, 55, 72, 64, 79,
    };
    ASSERT_EQ(notes.size(), expected.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ(notes[i].pitch, expected[i]) << i;
        EXPECT_NEAR(notes[i].start, 0.5 * static_cast<double>(i), 1.0e-9);
    }
    // The repeated 67 of bar 0 cuts the one before it.
    EXPECT_NEAR(notes[3].duration, 0.48, 1.0e-9);
    EXPECT_NEAR(notes[2].duration, 0.64, 1.0e-6);

    // Seed 0 never jumps.
    for (const auto& n :
         readNotes(keys(keysSettings({{"keysPattern", 11}, {"seed", 0}, {"complexity", 1.0}}), 4)))
        EXPECT_LE(n.pitch, 67);
}

TEST(KeysGenerator, TonePatternsGetNoChordChangeHits)
{
    const std::vector<HarmonyChordEvent> chords{chord(0.0, 2.25, 0), chord(2.25, 1.75, 5)};
    const auto notes = readNotes(keys(keysSettings({{"keysPattern", 11}, {"seed", 0}}), 1, chords));
    ASSERT_EQ(notes.size(), 8u);
    EXPECT_TRUE(notesStartingAt(notes, 2.25).empty());
    // Tones after the change come from F major (57, 60, 65).
    EXPECT_EQ(notes[5].pitch, 60);
    EXPECT_EQ(notes[6].pitch, 65);
    EXPECT_EQ(notes[7].pitch, 69);
    // The tone at 2 stops 0.02 before the change.
    EXPECT_NEAR(notes[4].duration, 0.23, 1.0e-9);
}

TEST(KeysGenerator, SwingFeelAndHumanizeMoveOnlyTheStarts)
{
    const auto straight = readNotes(keys(keysSettings({{"keysPattern", 14}, {"seed", 0}}), 2));
    const auto swung = readNotes(keys(keysSettings({{"keysPattern", 14}, {"seed", 0}, {"swing", 1.0}}), 2));
    ASSERT_EQ(straight.size(), 32u);
    ASSERT_EQ(swung.size(), straight.size());
    for (size_t i = 0; i < straight.size(); ++i)
    {
        const double delays[4]{0.0, 0.06, 0.12, 0.06};
        EXPECT_NEAR(swung[i].start - straight[i].start, delays[i % 4], 1.0e-6) << i;
        EXPECT_EQ(swung[i].pitch, straight[i].pitch);
    }

    // Feel pushes every note; the first cannot move before the window.
    const auto dragged = readNotes(keys(keysSettings({{"keysPattern", 2}, {"seed", 0}, {"feel", -1.0}}), 1));
    ASSERT_EQ(dragged.size(), 12u);
    EXPECT_DOUBLE_EQ(dragged[0].start, 0.0);
    EXPECT_NEAR(dragged[3].start, 0.97, 1.0e-6);

    const auto settings = keysSettings({{"keysPattern", 3}, {"humanize", 1.0}, {"seed", 9}});
    const auto plain = readNotes(keys(keysSettings({{"keysPattern", 3}, {"seed", 9}}), 4));
    const auto human = readNotes(keys(settings, 4));
    EXPECT_TRUE(jsonEquals(keys(settings, 4), keys(settings, 4)));
    ASSERT_EQ(human.size(), plain.size());
    bool moved = false;
    for (const auto& n : human)
    {
        // Every humanized note lies within 0.05 of its eighth-note step.
        EXPECT_LE(std::abs(n.start - 0.5 * std::round(n.start / 0.5)), 0.05 + 1.0e-9);
        EXPECT_GE(n.velocity, 1);
        EXPECT_LE(n.velocity, 127);
        moved = moved || std::abs(n.start - 0.5 * std::round(n.start / 0.5)) > 1.0e-9;
    }
    EXPECT_TRUE(moved);
}

TEST(KeysGenerator, SameInputsGiveSameNotesAndSeedsVary)
{
    const std::vector<HarmonyChordEvent> chords{chord(0.0, 4.0, 9, "min"), chord(4.0, 4.0, 5, "maj7"),
                                                chord(8.0, 6.0, 7, "7"), chord(14.0, 2.0, 0, "sus4")};
    for (int pattern = 0; pattern < 15; ++pattern)
    {
        SCOPED_TRACE(pattern);
        const auto settings = keysSettings({{"keysPattern", pattern}, {"seed", 12}, {"complexity", 0.9}});
        EXPECT_TRUE(jsonEquals(keys(settings, 4, chords), keys(settings, 4, chords)));
    }
    const auto a = keys(keysSettings({{"keysPattern", 13}, {"seed", 1}, {"complexity", 1.0}}), 8, chords);
    const auto b = keys(keysSettings({{"keysPattern", 13}, {"seed", 2}, {"complexity", 1.0}}), 8, chords);
    EXPECT_FALSE(jsonEquals(a, b));
}

TEST(KeysGenerator, SettingsAreSanitisedBeforeUse)
{
    struct Case
    {
        const char* name;
        juce::var given;
        juce::var meant;
    };
    const std::vector<Case> cases{
        {"void settings", juce::var(), defaultKeysSettings()},
        {"text settings", juce::var("keys"), defaultKeysSettings()},
        {"pattern above range", keysSettings({{"keysPattern", 99}}), keysSettings({{"keysPattern", 14}})},
        {"negative pattern", keysSettings({{"keysPattern", -3}}), keysSettings({{"keysPattern", 0}})},
        {"register above range", keysSettings({{"register", 5.0}}), keysSettings({{"register", 1.0}})},
        {"negative seed", keysSettings({{"seed", -5}, {"keysPattern", 11}, {"complexity", 1.0}}),
         keysSettings({{"seed", 0}, {"keysPattern", 11}, {"complexity", 1.0}})},
        {"not a number", keysSettings({{"complexity", std::numeric_limits<double>::quiet_NaN()}}),
         keysSettings({{"complexity", 0.45}})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto given = keys(c.given, 2);
        EXPECT_TRUE(given.isArray());
        EXPECT_TRUE(jsonEquals(given, keys(c.meant, 2)));
    }
}

TEST(KeysGenerator, UnusableWindowsGiveVoidAndBadHarmonyIsIgnored)
{
    const auto settings = keysSettings({});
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
        {"negative window", fourFourBars(1), -4.0, 0.0, 0.0},
        {"no bars", {}, 4.0, 0.0, 0.0},
        {"window not a number", fourFourBars(1), nan, 0.0, 0.0},
        {"endless window", fourFourBars(1), inf, 0.0, 0.0},
        {"start not a number", fourFourBars(1), 4.0, nan, 0.0},
        {"offset endless", fourFourBars(1), 4.0, 0.0, inf},
        {"bar not a number", {{nan, 4.0, 4, 4}}, 4.0, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(generateKeysPart(settings, c.bars, 0, majorScale, {}, {}, c.length, c.startBeat, c.offset)
                        .isVoid());
    }
    EXPECT_TRUE(generateKeysPartForMeter(settings, 4, 4, 0, majorScale, {}, {}, 4.0, nan, 0.0).isVoid());

    // Chords with broken times hold no beat; the scale triad plays.
    const auto broken = keys(settings, 1, {chord(nan, 4.0, 5), chord(0.0, nan, 5)});
    EXPECT_TRUE(jsonEquals(broken, keys(settings, 1)));
    const auto endless = readNotes(keys(settings, 1, {chord(0.0, inf, 9, "min")}));
    EXPECT_EQ(pitchesAt(endless, 0.0), (std::vector<int>{57, 60, 64}));
}

TEST(KeysGenerator, NotesStayPlayableAcrossPatternsAndSettings)
{
    const std::vector<HarmonyChordEvent> chords{chord(0.0, 3.0, 2, "min7"), chord(3.0, 3.5, 7, "9"),
                                                chord(6.5, 5.5, 0, "maj7"), chord(13.0, 3.0, 9, "min")};
    const std::vector<HarmonyScaleEvent> scales{{12.0, 9, "minor"}};
    for (int pattern = 0; pattern < 15; ++pattern)
    {
        for (int variant = 0; variant < 6; ++variant)
        {
            SCOPED_TRACE(juce::String(pattern) + "/" + juce::String(variant));
            const auto settings = keysSettings({{"keysPattern", pattern},
                                                {"seed", variant},
                                                {"voicing", variant % 3},
                                                {"register", 0.5 * (variant % 3)},
                                                {"complexity", variant < 3 ? 1.0 : 0.3},
                                                {"humanize", variant % 2 == 0 ? 0.0 : 1.0},
                                                {"swing", 0.5},
                                                {"noteLength", 1.0}});
            const double L = 16.0;
            const auto notes = readNotes(keys(settings, 4, chords, scales));
            ASSERT_FALSE(notes.empty());
            for (size_t i = 0; i < notes.size(); ++i)
            {
                const auto& n = notes[i];
                EXPECT_GE(n.start, 0.0);
                EXPECT_LT(n.start, L);
                EXPECT_GE(n.duration, 0.03125);
                EXPECT_TRUE(n.pitch >= 0 && n.pitch <= 127);
                EXPECT_TRUE(n.velocity >= 1 && n.velocity <= 127);
                if (i > 0)
                {
                    EXPECT_GE(n.start, notes[i - 1].start - 1.0e-9);
                }
                // A pitch ends before it sounds again.
                for (size_t k = i + 1; k < notes.size(); ++k)
                    if (notes[k].pitch == n.pitch)
                    {
                        EXPECT_LE(n.start + n.duration, notes[k].start - 0.02 + 1.0e-9);
                        break;
                    }
                // Nothing reaches into the next harmony segment (humanizing
                // may move a step across a change, so it is left out here).
                if (variant % 2 == 0)
                {
                    for (const double change : {3.0, 6.5, 12.0, 13.0})
                    {
                        if (n.start < change)
                        {
                            EXPECT_LE(n.start + n.duration, change - 0.02 + 1.0e-9);
                        }
                    }
                }
            }
        }
    }
}
