#include "Corvane/Music/Generators/KeysGenerator.h"

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Music/Generators/GeneratorNotes.h"
#include "Corvane/Music/MeterMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace Corvane
{
namespace
{
struct KeysPattern
{
    const char* name;
    const char* line;
};

constexpr std::array<KeysPattern, 15> keysPatterns{{
    {"Sustained", "X... .... .... ...."},
    {"Half Notes", "X... .... x... ...."},
    {"Quarter Notes", "X... x... x... x..."},
    {"Eighth Notes", "X.x. x.x. x.x. x.x."},
    {"Offbeats", "..x. ..x. ..x. ..x."},
    {"Syncopated", "X..x ..x. ..g. x.g."},
    {"Charleston", "X... ..x. .... ..g."},
    {"Funk Comping", "X..x g.x. .x.g x.x+"},
    {"Ballad", "B... x... x... x..."},
    {"Stride", "B... x... f... x..."},
    {"Oom-Pah", "B.x. f.x. B.x. f.x."},
    {"Arpeggio Up", "1.2. 3.4. 1.2. 3.4."},
    {"Arpeggio Up-Down", "1.2. 3.4. 5.4. 3.2."},
    {"Alberti", "1.3. 2.3. 1.3. 2.3."},
    {"Sixteenth Arpeggio", "1234 1234 1234 1234"},
}};

constexpr std::array<const char*, 3> voicingNames{"Close Voicing", "Open Voicing", "With Bass Note"};

constexpr double stepTolerance = 1.0e-6;
constexpr double sameTime = 1.0e-4;
constexpr double minimumDuration = 0.03125;

struct Step
{
    double time = 0.0;
    KeysStep step;
    bool octave = false;
};

int pitchClassOf(int value) noexcept
{
    const auto r = value % 12;
    return r < 0 ? r + 12 : r;
}

juce::String patternCharacters(const char* line)
{
    return juce::String(line).removeCharacters(" ").substring(0, 32);
}

// The grid bar holding a time: the last one starting at or before it.
const GeneratorBar& barContaining(const std::vector<GeneratorBar>& bars, double time)
{
    const auto after = std::upper_bound(bars.begin(), bars.end(), time + 1.0e-9,
                                        [](double t, const GeneratorBar& bar) { return t < bar.start; });
    return after == bars.begin() ? bars.front() : *(after - 1);
}

// Bass and fifth steps form one line, chord and tone steps the other.
bool isLowLine(KeysStepKind kind)
{
    return kind == KeysStepKind::bass || kind == KeysStepKind::fifth;
}

// The first four chord classes inside [base, base + 11], further classes
// stacked above the top note.
std::vector<int> voiceChord(const std::vector<int>& chord, int base, int voicing)
{
    std::vector<int> pitches;
    for (size_t i = 0; i < chord.size() && i < 4; ++i)
        pitches.push_back(base + pitchClassOf(chord[i] - base));
    std::sort(pitches.begin(), pitches.end());
    for (size_t i = 4; i < chord.size(); ++i)
    {
        int pitch = pitches.back() + 1;
        while (pitchClassOf(pitch) != pitchClassOf(chord[i]))
            ++pitch;
        pitches.push_back(pitch);
    }
    if (voicing == 1 && pitches.size() >= 3)
    {
        pitches[pitches.size() - 2] -= 12;
        std::sort(pitches.begin(), pitches.end());
    }
    return pitches;
}
} // namespace

KeysStep keysStepFromChar(juce::juce_wchar character)
{
    switch (character)
    {
    case 'X':
        return {KeysStepKind::chord, 0, 0.86f, 0.0f};
    case 'x':
        return {KeysStepKind::chord, 0, 0.72f, 0.0f};
    case '+':
        return {KeysStepKind::chord, 0, 0.64f, 0.6f};
    case 'g':
        return {KeysStepKind::chord, 0, 0.46f, 0.35f};
    case 'B':
        return {KeysStepKind::bass, 0, 0.84f, 0.0f};
    case 'f':
        return {KeysStepKind::fifth, 0, 0.74f, 0.0f};
    case '1':
        return {KeysStepKind::tone, 0, 0.74f, 0.0f};
    case '2':
    case '3':
    case '4':
    case '5':
        return {KeysStepKind::tone, static_cast<int>(character - '1'), 0.66f, 0.0f};
    default:
        return {};
    }
}

juce::String keysPatternName(int index)
{
    return keysPatterns[static_cast<size_t>(std::clamp(index, 0, 14))].name;
}

int keysVoicingCount()
{
    return static_cast<int>(voicingNames.size());
}

juce::String keysVoicingName(int index)
{
    return voicingNames[static_cast<size_t>(std::clamp(index, 0, 2))];
}

juce::var generateKeysPart(const juce::var& settings, const std::vector<GeneratorBar>& bars, int scaleRoot,
                           int scaleType, const std::vector<HarmonyScaleEvent>& scaleEvents,
                           const std::vector<HarmonyChordEvent>& chordEvents, double windowLength,
                           double startBeat, double contentStartOffset)
{
    if (!generatorWindowUsable(bars, windowLength, startBeat, contentStartOffset))
        return {};
    const auto s = sanitizeKeysSettings(settings);
    if (!s.isObject())
        return {};

    const double L = windowLength;
    const float complexity = readFloatProperty(s, "complexity", 0.45f);
    const float intensity = readFloatProperty(s, "intensity", 0.7f);
    const float noteLength = readFloatProperty(s, "noteLength", 0.55f);
    const float registerValue = readFloatProperty(s, "register", 0.5f);
    const float swing = readFloatProperty(s, "swing", 0.0f);
    const float feel = readFloatProperty(s, "feel", 0.0f);
    const float humanize = readFloatProperty(s, "humanize", 0.0f);
    const int seed = readIntProperty(s, "seed", 0);
    const int voicing = readIntProperty(s, "voicing", 0);
    const int patternIndex = std::max(readIntProperty(s, "keysPattern", 0), 0) % 15;

    const int band = std::clamp(static_cast<int>(std::lroundf(registerValue * 2.0f)), 0, 2);
    const int base = 43 + 12 * band;
    const auto pattern = patternCharacters(keysPatterns[static_cast<size_t>(patternIndex)].line);

    int chordSteps = 0;
    for (const auto c : pattern)
    {
        const auto kind = keysStepFromChar(c).kind;
        if (kind == KeysStepKind::chord || kind == KeysStepKind::bass || kind == KeysStepKind::fifth)
            ++chordSteps;
    }

    const juce::int64 seedBase = static_cast<juce::int64>(std::max(seed, 0)) * 1000003 + 17;
    const bool anticipations = chordSteps >= 3 && seed >= 1;

    std::vector<Step> steps;
    for (size_t j = 0; j < bars.size(); ++j)
    {
        const double barStart = bars[j].start;
        const double len = bars[j].length;
        juce::Random random(seedBase + static_cast<juce::int64>(j) * 7919);
        const size_t firstStepOfBar = steps.size();

        for (int q = 0; q < len - stepTolerance; ++q)
        {
            for (int k = 0; k < 4 && q + 0.25 * k < len - stepTolerance; ++k)
            {
                const int index = 4 * (q % 4) + k;
                const auto step = keysStepFromChar(index < pattern.length() ? pattern[index] : '.');
                if (step.kind == KeysStepKind::rest)
                    continue;
                bool octave = false;
                if (step.kind == KeysStepKind::tone && seed >= 1)
                    octave = random.nextFloat() < 0.16f * complexity;
                const double time = barStart + q + 0.25 * k;
                if (time >= 0.0 && time < L && step.threshold <= complexity)
                    steps.push_back({time, step, octave});
            }
        }

        if (anticipations && len >= 1.0)
        {
            const double time = barStart + len - 0.5;
            const float r = random.nextFloat();
            // Earlier bars end before this bar's last half beat, so only its
            // own steps can lie there.
            const bool taken =
                std::any_of(steps.begin() + static_cast<std::ptrdiff_t>(firstStepOfBar), steps.end(),
                            [time](const Step& step) { return std::abs(step.time - time) <= sameTime; });
            if (r < 0.35f * complexity + 0.1f && time >= 0.0 && time < L && !taken)
                steps.push_back({time, {KeysStepKind::chord, 0, 0.5f, 0.0f}, false});
        }
    }

    // A chord change that no step plays within a beat gets its own hit.
    if (chordSteps > 0)
    {
        std::vector<double> changes{0.0};
        for (const auto& chord : chordEvents)
        {
            const double o = chord.startBeat - startBeat + contentStartOffset;
            if (o > stepTolerance && o < L)
                changes.push_back(o);
        }
        // Sorted lookups keep long windows with many chords cheap.
        std::vector<double> existing;
        existing.reserve(steps.size());
        for (const auto& step : steps)
            existing.push_back(step.time);
        std::sort(existing.begin(), existing.end());
        std::set<double> hits;
        const auto near = [&](double o)
        {
            const auto it = std::lower_bound(existing.begin(), existing.end(), o - sameTime);
            if (it != existing.end() && *it <= o + sameTime)
                return true;
            const auto hit = hits.lower_bound(o - sameTime);
            return hit != hits.end() && *hit <= o + sameTime;
        };
        for (const double o : changes)
        {
            const auto it = std::lower_bound(existing.begin(), existing.end(), o - stepTolerance);
            const double next = it != existing.end() ? *it : L + 2.0;
            if (next - o > 1.000001 && !near(o))
            {
                steps.push_back({o, {KeysStepKind::chord, 0, 0.72f, 0.0f}, false});
                hits.insert(o);
            }
        }
    }

    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.time < b.time; });

    const GeneratorHarmony harmony(scaleRoot, scaleType, scaleEvents, chordEvents);
    const auto& view = harmony.view();
    const float velocityScale = 0.65f * intensity + 0.35f;
    const double toneLength = 1.6 * noteLength + 0.4;
    const double chordLength = 0.75 * noteLength + 0.25;

    std::vector<GeneratedNote> notes;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& step = steps[i];
        const double t = step.time;
        const double x = t - contentStartOffset + startBeat;
        const auto tones = harmonyTonesAt(view, x);
        const auto voiced = voiceChord(tones.chord, base, voicing);
        if (voiced.empty())
            continue;

        const double endBound = std::min(harmonySegmentEnd(view, x) - startBeat + contentStartOffset, L);
        double end = endBound;
        for (size_t n = i + 1; n < steps.size(); ++n)
        {
            if (steps[n].time > t + stepTolerance &&
                isLowLine(steps[n].step.kind) == isLowLine(step.step.kind))
            {
                end = std::min(end, steps[n].time);
                break;
            }
        }
        const double span = std::max(end - t, 0.1);
        const double duration =
            std::max(span * (step.step.kind == KeysStepKind::tone ? toneLength : chordLength), 0.08);

        const double delay = offBeatDelay(t - barContaining(bars, t).start, swing * 0.12, swing * 0.06);
        const double start = clampToWindow(t + feel * 0.03 + delay, L);
        const int velocity = generatorVelocity(step.step.velocity, velocityScale);

        const int bassPitch = pitchClassBelow(tones.bass, voiced.front());
        std::vector<int> pitches;
        switch (step.step.kind)
        {
        case KeysStepKind::chord:
            if (voicing == 2)
                pitches.push_back(bassPitch);
            pitches.insert(pitches.end(), voiced.begin(), voiced.end());
            break;
        case KeysStepKind::bass:
            pitches.push_back(bassPitch);
            break;
        case KeysStepKind::fifth:
            pitches.push_back(pitchClassBelow(tones.fifth, voiced.front()));
            break;
        case KeysStepKind::tone:
        {
            auto list = voiced;
            if (voicing == 2)
                list.insert(list.begin(), bassPitch);
            const int n = static_cast<int>(list.size());
            const int tone = step.step.toneIndex;
            pitches.push_back(list[static_cast<size_t>(tone % n)] + 12 * (tone / n) + (step.octave ? 12 : 0));
            break;
        }
        case KeysStepKind::rest:
            break;
        }

        for (const int pitch : pitches)
            notes.push_back({start, t, std::clamp(pitch, 0, 127), velocity, duration, endBound});
    }

    humanizeGeneratedNotes(notes, seed, humanize, L);

    const auto tooShort = [](const GeneratedNote& n) { return !(n.duration >= minimumDuration); };
    for (auto& note : notes)
        note.duration = std::min(note.duration, note.endBound - 0.02 - note.start);
    notes.erase(std::remove_if(notes.begin(), notes.end(), tooShort), notes.end());

    // One pitch never sounds twice at once: equal onsets merge, and each note
    // ends before the next one of its pitch.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const GeneratedNote& a, const GeneratedNote& b)
                     {
                         if (a.pitch != b.pitch)
                             return a.pitch < b.pitch;
                         return a.start < b.start;
                     });
    std::vector<GeneratedNote> distinct;
    distinct.reserve(notes.size());
    for (const auto& note : notes)
    {
        if (!distinct.empty() && distinct.back().pitch == note.pitch &&
            std::abs(distinct.back().start - note.start) < 1.0e-9)
            continue;
        distinct.push_back(note);
    }
    for (size_t i = 0; i + 1 < distinct.size(); ++i)
        if (distinct[i + 1].pitch == distinct[i].pitch)
            distinct[i].duration =
                std::min(distinct[i].duration, distinct[i + 1].start - distinct[i].start - 0.02);
    distinct.erase(std::remove_if(distinct.begin(), distinct.end(), tooShort), distinct.end());

    std::stable_sort(distinct.begin(), distinct.end(),
                     [](const GeneratedNote& a, const GeneratedNote& b)
                     {
                         if (std::abs(a.start - b.start) > 1.0e-9)
                             return a.start < b.start;
                         return a.pitch < b.pitch;
                     });
    return notesToVar(distinct);
}

juce::var generateKeysPartForMeter(const juce::var& settings, int numerator, int denominator, int scaleRoot,
                                   int scaleType, const std::vector<HarmonyScaleEvent>& scaleEvents,
                                   const std::vector<HarmonyChordEvent>& chordEvents, double windowLength,
                                   double startBeat, double contentStartOffset)
{
    const MeterMap meter(clampMeterNumerator(numerator), validMeterDenominator(denominator));
    const auto bars = generatorBarGrid(meter, windowLength, startBeat - contentStartOffset);
    return generateKeysPart(settings, bars, scaleRoot, scaleType, scaleEvents, chordEvents, windowLength,
                            startBeat, contentStartOffset);
}
} // namespace Corvane
