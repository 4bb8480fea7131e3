#include "Corvane/Music/Generators/LeadGenerator.h"

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Music/Generators/GeneratorNotes.h"
#include "Corvane/Music/MeterMap.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Corvane
{
namespace
{
struct LeadStyle
{
    const char* name;
    float stepProbability;
    float leapProbability;
    bool riff;
};

constexpr std::array<LeadStyle, 4> leadStyles{{
    {"Melodic", 0.62f, 0.26f, false},
    {"Stepwise", 0.88f, 0.0f, false},
    {"Arpeggiated", 0.18f, 0.74f, false},
    {"Riff", 0.58f, 0.26f, true},
}};

constexpr std::array<const char*, 4> sparseLines{
    "x... .... x... ....",
    "x... .... ..x. x...",
    "x... ..x. .... x...",
    "..x. x... .... x...",
};

constexpr std::array<const char*, 5> mediumLines{
    "x... x.x. x... ....", "x.x. x... ..x. x...", "x... ..x. x.x. ....",
    "..x. x.x. x... x...", "x... x... x.x. x...",
};

constexpr std::array<const char*, 5> denseLines{
    "x.x. x.x. x.x. x...", "x.xx x.x. ..x. x.x.", "x.x. xx.x x.x. ....",
    "..x. x.xx x.x. x.x.", "xx.x x.x. x.xx x...",
};

constexpr std::array<const char*, 3> phraseEndingLines{
    "x... x... x... ....",
    "x.x. x... x... ....",
    "x... ..x. x... ....",
};

constexpr double stepTolerance = 1.0e-6;

int pitchClassOf(int value) noexcept
{
    const auto r = value % 12;
    return r < 0 ? r + 12 : r;
}

bool hasClass(const std::vector<int>& pitchClasses, int pitch)
{
    return std::find(pitchClasses.begin(), pitchClasses.end(), pitchClassOf(pitch)) != pitchClasses.end();
}

// Onset positions (beats from the bar start) of a rhythm line in a bar of
// the given length; the line's 16 steps repeat every four beats.
std::vector<double> rhythmOnsets(const char* line, double barLength)
{
    const auto steps = juce::String(line).removeCharacters(" ").substring(0, 32);
    std::vector<double> onsets;
    if (steps.length() < 16 || !(barLength - stepTolerance > 0.0))
        return onsets;
    for (int q = 0; q < barLength - stepTolerance; ++q)
        for (int k = 0; k < 4 && q + 0.25 * k < barLength - stepTolerance; ++k)
            if (steps[4 * (q % 4) + k] == 'x')
                onsets.push_back(q + 0.25 * k);
    return onsets;
}

template <size_t N> const char* pickLine(const std::array<const char*, N>& lines, juce::Random& random)
{
    return lines[static_cast<size_t>(random.nextInt(static_cast<int>(N)))];
}

bool nearEvenBeat(double position)
{
    return std::abs(position - 2.0 * std::round(position / 2.0)) <= stepTolerance;
}

bool nearWholeBeat(double position)
{
    return std::abs(position - std::round(position)) <= stepTolerance;
}
} // namespace

int leadStyleCount()
{
    return static_cast<int>(leadStyles.size());
}

juce::String leadStyleName(int index)
{
    return leadStyles[static_cast<size_t>(std::clamp(index, 0, 3))].name;
}

juce::var generateLeadLine(const juce::var& settings, const std::vector<GeneratorBar>& bars, int scaleRoot,
                           int scaleType, const std::vector<HarmonyScaleEvent>& scaleEvents,
                           const std::vector<HarmonyChordEvent>& chordEvents, double windowLength,
                           double startBeat, double contentStartOffset)
{
    if (!generatorWindowUsable(bars, windowLength, startBeat, contentStartOffset))
        return {};
    const auto s = sanitizeLeadSettings(settings);
    if (!s.isObject())
        return {};

    const double L = windowLength;
    const float complexity = readFloatProperty(s, "complexity", 0.45f);
    const float intensity = readFloatProperty(s, "intensity", 0.7f);
    const float rhythmDensity = readFloatProperty(s, "rhythmDensity", 0.5f);
    const float noteLength = readFloatProperty(s, "noteLength", 0.55f);
    const float registerValue = readFloatProperty(s, "register", 0.5f);
    const float swing = readFloatProperty(s, "swing", 0.0f);
    const float feel = readFloatProperty(s, "feel", 0.0f);
    const float humanize = readFloatProperty(s, "humanize", 0.0f);
    const int seed = std::max(readIntProperty(s, "seed", 0), 0);
    const int phraseBarsRead = readIntProperty(s, "phraseBars", 4);
    const auto& style = leadStyles[static_cast<size_t>(std::max(readIntProperty(s, "leadStyle", 0), 0) & 3)];

    const float density = std::clamp(0.65f * rhythmDensity + 0.35f * complexity, 0.0f, 1.0f);
    const bool dense = density >= 0.7f;
    const bool sparse = density < 0.36f;
    const float leap = (0.8f * complexity + 0.6f) * style.leapProbability;

    const int band = std::clamp(static_cast<int>(std::lroundf(registerValue * 2.0f)), 0, 2);
    const int e = 12 * band;
    const int low = 46 + e;
    const int high = 65 + e;
    const int centre = 55 + e;
    const int upper = 60 + e;
    const int lower = 50 + e;

    const int P = std::clamp(phraseBarsRead, 1, 16);
    const juce::int64 seedBase = static_cast<juce::int64>(seed) * 1000003 + 17;

    const GeneratorHarmony harmony(scaleRoot, scaleType, scaleEvents, chordEvents);
    const auto& view = harmony.view();
    const float velocityScale = 0.65f * intensity + 0.35f;
    const double closingLength = 0.45 * noteLength + 0.55;
    const double otherLength = 0.65 * noteLength + 0.35;

    // The melodic state runs on across bars; the random generator does not.
    bool hasPrevious = false;
    int previousPitch = centre;
    int running = 1;
    bool repeated = false;

    std::vector<GeneratedNote> notes;
    for (size_t j = 0; j < bars.size(); ++j)
    {
        const double barStart = bars[j].start;
        const double len = bars[j].length;
        const int bar = static_cast<int>(j);
        const int m = bar % P;
        const int phrase = bar / P;
        const bool endsPhrase = phraseBarsRead < 2 ? (bar % 2 == 1) : (m == P - 1);

        int rhythmSeed = 0;
        if (endsPhrase)
            rhythmSeed = 100 + phrase % 2;
        else if (!style.riff)
            rhythmSeed = (m % 2) + 2 * ((m / 4) % 2);
        juce::Random random(seedBase + static_cast<juce::int64>(rhythmSeed + 1000) * 7919);

        const char* line = endsPhrase ? pickLine(phraseEndingLines, random)
                           : dense    ? pickLine(denseLines, random)
                           : sparse   ? pickLine(sparseLines, random)
                                      : pickLine(mediumLines, random);
        const auto onsets = rhythmOnsets(line, len);

        const int baseDirection = random.nextBool() ? 1 : -1;
        if (hasPrevious && previousPitch > upper)
            running = -1;
        else if (hasPrevious && previousPitch < lower)
            running = 1;
        else
            running = baseDirection;

        const size_t n = onsets.size();
        for (size_t i = 0; i < n; ++i)
        {
            // Three draws per onset, used or not, so skipped onsets never
            // shift the choices of the others.
            const float r1 = random.nextFloat();
            const float r2 = random.nextFloat();
            const float r3 = random.nextFloat();

            const double a = onsets[i];
            const double t = barStart + a;
            if (t < 0.0 || t >= L)
                continue;
            const double x = t - contentStartOffset + startBeat;
            const auto tones = harmonyTonesAt(view, x);

            const bool strong = i == 0 || nearEvenBeat(a);
            const bool closing = i == n - 1 && endsPhrase;
            int dir = r2 < 0.28f ? -running : running;
            const int F = previousPitch;

            int G = F;
            std::vector<int> H;
            if (!hasPrevious)
            {
                H = tones.chord;
                G = nearestAllowedPitch(H, centre);
            }
            else if (closing)
            {
                H = phrase % 2 == 1 ? std::vector<int>{tones.chord.front()} : tones.chord;
                G = nearestAllowedPitch(H, F);
            }
            else
            {
                if (strong)
                {
                    H = tones.chord;
                    const int I = nearestAllowedPitch(H, F);
                    G = r3 < (I == F ? 0.55f : 0.2f) ? stepToAllowedPitch(H, I, dir) : I;
                }
                else if (r1 < style.stepProbability)
                {
                    H = tones.candidates;
                    G = stepToAllowedPitch(H, F, dir);
                }
                else if (r1 < style.stepProbability + leap)
                {
                    H = tones.chord;
                    G = stepToAllowedPitch(H, F, dir);
                }
                else
                {
                    H = tones.candidates;
                    G = nearestAllowedPitch(H, F);
                }
                // A third equal pitch in a row moves on.
                if (G == F && repeated)
                    G = stepToAllowedPitch(H, F, dir);
            }

            if (G > high)
            {
                G = stepToAllowedPitch(H, F, -1);
                dir = -1;
            }
            else if (G < low)
            {
                G = stepToAllowedPitch(H, F, 1);
                dir = 1;
            }
            if (G < low || G > high)
                G = nearestAllowedPitch(H, centre);

            const double next = i + 1 < n ? onsets[i + 1] : len;
            const double span = std::max(next - a, 0.1) * (closing ? closingLength : otherLength);

            const double delay = offBeatDelay(a, swing * 0.12, swing * 0.06);
            const double start = clampToWindow(t + feel * 0.03 + delay, L);

            // A note may sound on across the next harmony change only when
            // it belongs to the chord that follows.
            double endBound = GeneratedNote::unlimitedEnd;
            const double segmentEnd = harmonySegmentEnd(view, x);
            const double contentEnd = segmentEnd - startBeat + contentStartOffset;
            if (contentEnd < L && !hasClass(harmonyTonesAt(view, segmentEnd + 1.0e-6).chord, G))
                endBound = contentEnd;

            const double duration = span < 0.08 ? 0.08 : std::min(span, std::max(L - start, 0.08));

            float factor = 0.66f;
            if (closing)
                factor = 0.8f;
            else if (std::abs(a) < stepTolerance)
                factor = 0.86f;
            else if (nearWholeBeat(a))
                factor = 0.76f;

            notes.push_back({start, t, std::clamp(G, 0, 127), generatorVelocity(factor, velocityScale),
                             duration, endBound});
            repeated = hasPrevious && G == F;
            hasPrevious = true;
            previousPitch = G;
            running = dir;
        }
    }

    humanizeGeneratedNotes(notes, seed, humanize, L);
    return notesToVar(tidyGeneratedNotes(std::move(notes), L));
}

juce::var generateLeadLineForMeter(const juce::var& settings, int numerator, int denominator, int scaleRoot,
                                   int scaleType, const std::vector<HarmonyScaleEvent>& scaleEvents,
                                   const std::vector<HarmonyChordEvent>& chordEvents, double windowLength,
                                   double startBeat, double contentStartOffset)
{
    const MeterMap meter(clampMeterNumerator(numerator), validMeterDenominator(denominator));
    const auto bars = generatorBarGrid(meter, windowLength, startBeat - contentStartOffset);
    return generateLeadLine(settings, bars, scaleRoot, scaleType, scaleEvents, chordEvents, windowLength,
                            startBeat, contentStartOffset);
}
} // namespace Corvane
