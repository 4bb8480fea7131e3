#include "Corvane/Music/Scales.h"

#include <algorithm>

namespace Corvane
{
namespace
{
// Remainder into 0..11, also for negative values; 64-bit so that a root
// near the int range plus an interval cannot overflow.
int pitchClassOf(juce::int64 value) noexcept
{
    const auto r = value % 12;
    return static_cast<int>(r < 0 ? r + 12 : r);
}

const char* const sharpNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const flatNames[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
const char* const romanNumerals[7] = {"I", "II", "III", "IV", "V", "VI", "VII"};

// Pitch class of a note letter, or -1.
int letterPitchClass(juce::juce_wchar c) noexcept
{
    switch (c)
    {
    case 'A':
        return 9;
    case 'B':
        return 11;
    case 'C':
        return 0;
    case 'D':
        return 2;
    case 'E':
        return 4;
    case 'F':
        return 5;
    case 'G':
        return 7;
    default:
        return -1;
    }
}

// A letter and an optional accidental, the whole text; -1 when it is not one.
int parseNoteName(const juce::String& text) noexcept
{
    if (text.isEmpty() || text.length() > 2)
        return -1;
    const auto letter = letterPitchClass(text[0]);
    if (letter < 0)
        return -1;
    if (text.length() == 1)
        return letter;
    if (text[1] == '#')
        return pitchClassOf(letter + 1);
    if (text[1] == 'b')
        return pitchClassOf(letter - 1);
    return -1;
}

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

int indexOf(const std::vector<int>& list, int value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}
} // namespace

HarmonyScaleEvent::HarmonyScaleEvent(int rootPitchClass, ScaleKind kind)
    : startBeat(0.0), root(juce::jlimit(0, 11, rootPitchClass))
{
    const auto* row = findScaleByKind(static_cast<int>(kind));
    if (row == nullptr)
        row = findScaleByKind(0);
    scaleId = row->id;
}

const std::vector<std::vector<int>>& scaleIntervalsByKind()
{
    static const std::vector<std::vector<int>> table{{0, 2, 4, 5, 7, 9, 11}, // major
                                                     {0, 2, 3, 5, 7, 8, 10}, // natural minor
                                                     {0, 2, 3, 5, 7, 8, 11}, // harmonic minor
                                                     {0, 2, 3, 5, 7, 9, 11}, // melodic minor
                                                     {0, 2, 4, 7, 9},        // major pentatonic
                                                     {0, 3, 5, 7, 10},       // minor pentatonic
                                                     {0, 3, 5, 6, 7, 10},    // blues
                                                     {0, 2, 3, 5, 7, 9, 10}, // dorian
                                                     {0, 1, 3, 5, 7, 8, 10}, // phrygian
                                                     {0, 2, 4, 6, 7, 9, 11}, // lydian
                                                     {0, 2, 4, 5, 7, 9, 10}, // mixolydian
                                                     {0, 1, 3, 5, 6, 8, 10}, // locrian
                                                     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}; // chromatic
    return table;
}

const std::vector<ScaleDefinition>& scaleDefinitions()
{
    static const std::vector<ScaleDefinition> table{{"major", "Major", 0},
                                                    {"minor", "Natural Minor", 1},
                                                    {"harmonic-minor", "Harmonic Minor", 2},
                                                    {"melodic-minor", "Melodic Minor", 3},
                                                    {"dorian", "Dorian", 7},
                                                    {"phrygian", "Phrygian", 8},
                                                    {"lydian", "Lydian", 9},
                                                    {"mixolydian", "Mixolydian", 10},
                                                    {"locrian", "Locrian", 11},
                                                    {"major-pentatonic", "Major Pentatonic", 4},
                                                    {"minor-pentatonic", "Minor Pentatonic", 5},
                                                    {"blues", "Blues", 6},
                                                    {"chromatic", "Chromatic", 12}};
    return table;
}

const std::vector<ChordQuality>& chordQualities()
{
    static const std::vector<ChordQuality> table{
        {"maj", "Major", "", "", "Triads", {0, 4, 7}, false},
        {"min", "Minor", "m", "", "Triads", {0, 3, 7}, true},
        {"dim", "Diminished", "dim", "o", "Triads", {0, 3, 6}, true},
        {"aug", "Augmented", "aug", "+", "Triads", {0, 4, 8}, false},
        {"5", "Power (no 3rd)", "5", "5", "Triads", {0, 7}, false},
        {"sus2", "Sus2", "sus2", "sus2", "Suspended", {0, 2, 7}, false},
        {"sus4", "Sus4", "sus4", "sus4", "Suspended", {0, 5, 7}, false},
        {"maj7", "Major 7", "maj7", "maj7", "Sevenths", {0, 4, 7, 11}, false},
        {"min7", "Minor 7", "m7", "7", "Sevenths", {0, 3, 7, 10}, true},
        {"7", "Dominant 7", "7", "7", "Sevenths", {0, 4, 7, 10}, false},
        {"dim7", "Diminished 7", "dim7", "o7", "Sevenths", {0, 3, 6, 9}, true},
        {"m7b5", "Half-diminished 7", "m7b5", "7b5", "Sevenths", {0, 3, 6, 10}, true},
        {"minmaj7", "Minor-major 7", "m(maj7)", "(maj7)", "Sevenths", {0, 3, 7, 11}, true},
        {"9", "Dominant 9", "9", "9", "Ninths", {0, 4, 7, 10, 14}, false},
        {"maj9", "Major 9", "maj9", "maj9", "Ninths", {0, 4, 7, 11, 14}, false},
        {"min9", "Minor 9", "m9", "9", "Ninths", {0, 3, 7, 10, 14}, true},
        {"add9", "Add 9", "add9", "add9", "Added-tone", {0, 4, 7, 14}, false},
        {"madd9", "Minor add 9", "m(add9)", "add9", "Added-tone", {0, 3, 7, 14}, true},
        {"6", "6", "6", "6", "Added-tone", {0, 4, 7, 9}, false},
        {"min6", "Minor 6", "m6", "6", "Added-tone", {0, 3, 7, 9}, true}};
    return table;
}

const ScaleDefinition* findScaleById(const juce::String& id)
{
    for (const auto& row : scaleDefinitions())
        if (row.id == id)
            return &row;
    return nullptr;
}

const ScaleDefinition* findScaleByKind(int kind)
{
    for (const auto& row : scaleDefinitions())
        if (row.kind == kind)
            return &row;
    return nullptr;
}

const ChordQuality* findChordQuality(const juce::String& id)
{
    for (const auto& row : chordQualities())
        if (row.id == id)
            return &row;
    return nullptr;
}

const std::vector<int>& scaleIntervals(const juce::String& scaleId)
{
    const auto& byKind = scaleIntervalsByKind();
    const auto* row = findScaleById(scaleId);
    if (row == nullptr || row->kind < 0 || row->kind >= static_cast<int>(byKind.size()))
        return byKind.front();
    return byKind[static_cast<size_t>(row->kind)];
}

const std::vector<int>& chordIntervals(const juce::String& qualityId)
{
    static const std::vector<int> fallback{0, 4, 7};
    const auto* row = findChordQuality(qualityId);
    return row != nullptr ? row->intervals : fallback;
}

std::vector<int> chordPitchClasses(const HarmonyChordEvent& chord)
{
    std::vector<int> pcs;
    for (auto interval : chordIntervals(chord.quality))
    {
        const auto pc = pitchClassOf(static_cast<juce::int64>(chord.root) + interval);
        if (!contains(pcs, pc))
            pcs.push_back(pc);
    }
    return pcs;
}

int chordBassPitchClass(const HarmonyChordEvent& chord)
{
    if (chord.bass >= 0 && chord.bass <= 11)
        return chord.bass;
    if (chord.inversion <= 0)
        return pitchClassOf(chord.root);
    const auto& intervals = chordIntervals(chord.quality);
    const auto index = std::min(static_cast<size_t>(chord.inversion), intervals.size() - 1);
    return pitchClassOf(static_cast<juce::int64>(chord.root) + intervals[index]);
}

std::vector<int> chordVoicing(const HarmonyChordEvent& chord, int baseNote)
{
    const auto bass = chordBassPitchClass(chord);
    auto pcs = chordPitchClasses(chord);
    pcs.erase(std::remove(pcs.begin(), pcs.end(), bass), pcs.end());

    // 104 + 11 + 11 keeps every note within MIDI range.
    const auto first = std::min(std::max(baseNote, 0), 104) + bass;
    std::vector<int> notes{first};
    for (auto pc : pcs)
        notes.push_back(first + pitchClassOf(pc - bass + 12));
    return notes;
}

bool isPitchClassInScale(int note, const HarmonyScaleEvent& scale)
{
    const auto degree = pitchClassOf(static_cast<juce::int64>(note) - scale.root);
    return contains(scaleIntervals(scale.scaleId), degree);
}

juce::String pitchClassName(int pitchClass, bool useFlats)
{
    const auto pc = pitchClassOf(pitchClass);
    return useFlats ? flatNames[pc] : sharpNames[pc];
}

juce::String chordDisplayName(const HarmonyChordEvent& chord, bool useFlats)
{
    const auto* quality = findChordQuality(chord.quality);
    auto text = pitchClassName(chord.root, useFlats) + (quality != nullptr ? quality->symbol : chord.quality);
    const auto bass = chordBassPitchClass(chord);
    if (bass != pitchClassOf(chord.root))
        text << "/" << pitchClassName(bass, useFlats);
    return text;
}

juce::String formatScaleName(const HarmonyScaleEvent& scale, bool useFlats)
{
    const auto* row = findScaleById(scale.scaleId);
    return pitchClassName(scale.root, useFlats) + " " + (row != nullptr ? row->name : scale.scaleId);
}

juce::String romanNumeral(const HarmonyChordEvent& chord, const HarmonyScaleEvent& key)
{
    const auto* quality = findChordQuality(chord.quality);
    if (quality == nullptr || findScaleById(key.scaleId) == nullptr)
        return {};
    const auto& intervals = scaleIntervals(key.scaleId);
    if (intervals.size() != 7)
        return {};

    const auto d = pitchClassOf(static_cast<juce::int64>(chord.root) - key.root);
    juce::String prefix;
    auto degree = indexOf(intervals, d);
    if (degree < 0)
    {
        // The flat reading wins over the sharp one.
        degree = indexOf(intervals, pitchClassOf(d + 1));
        prefix = "b";
        if (degree < 0)
        {
            degree = indexOf(intervals, pitchClassOf(d - 1));
            prefix = "#";
        }
        if (degree < 0)
            return {};
    }

    juce::String numeral(romanNumerals[degree]);
    if (quality->minorNumeral)
        numeral = numeral.toLowerCase();
    return prefix + numeral + quality->romanSuffix;
}

bool parseChordSymbol(const juce::String& text, int& root, juce::String& qualityId, int& bass)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;

    auto parsedRoot = letterPitchClass(trimmed[0]);
    if (parsedRoot < 0)
        return false;
    int consumed = 1;
    if (trimmed.length() > 1 && (trimmed[1] == '#' || trimmed[1] == 'b'))
    {
        parsedRoot = pitchClassOf(parsedRoot + (trimmed[1] == '#' ? 1 : -1));
        consumed = 2;
    }

    auto qualityText = trimmed.substring(consumed);
    int parsedBass = -1;
    const auto slash = qualityText.indexOfChar('/');
    if (slash >= 0)
    {
        parsedBass = parseNoteName(qualityText.substring(slash + 1));
        if (parsedBass < 0)
            return false;
        qualityText = qualityText.substring(0, slash);
    }

    for (const auto& row : chordQualities())
    {
        if (row.symbol == qualityText || row.id == qualityText)
        {
            root = parsedRoot;
            qualityId = row.id;
            bass = parsedBass;
            return true;
        }
    }
    return false;
}
} // namespace Corvane
