#include "Corvane/Music/Generators/BassLineGenerator.h"

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Music/Generators/DrumPatternGenerator.h"
#include "Corvane/Music/Generators/GeneratorNotes.h"
#include "Corvane/Music/MeterMap.h"
#include "Corvane/Music/Scales.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr double barLineTolerance = 1.0e-4;
constexpr double stepTolerance = 1.0e-6;
constexpr double sameStartTolerance = 1.0e-9;
constexpr double nearChordChange = 0.06;

int pitchClassOf(int value) noexcept
{
    const auto r = value % 12;
    return r < 0 ? r + 12 : r;
}

bool containsClass(const std::vector<int>& pitchClasses, int pitch)
{
    return std::find(pitchClasses.begin(), pitchClasses.end(), pitchClassOf(pitch)) != pitchClasses.end();
}

enum class BassRole
{
    root,
    octave,
    fifth,
    lowFifth,
    third,
    seventh,
    stepUp,
    stepDown,
    approach,
    anticipation,
    fill
};

// One step of a pattern style before its pitch is chosen.
struct BassStep
{
    double position = 0.0;
    BassRole role = BassRole::root;
    float velocity = 0.0f;
    float threshold = 0.0f;
    bool ghost = false;
    int fillIndex = 0; // 4..1 counting down towards the next bar; 0 outside fills
};

// One row per entry of the bass style catalogue, in its order.
struct BassStyle
{
    int fillKind; // 0 none, 1 one approach note, 2 a run into the next bar
    double maxLength;
    double lengthOffset;
    double shuffle;
    bool octaveJumps;
    std::array<const char*, 4> patterns; // all null for the rule-played style
};

constexpr double shuffle = 1.0 / 6.0;

// clang-format off
const std::array<BassStyle, 15> bassStyles{{
    // Classic
    {0, 1.0, 0.0, 0.0, true, {nullptr, nullptr, nullptr, nullptr}},
    // Rock
    {2, 1.0, 0.0, 0.0, true,
     {"R.r. r.r. r.r. r.r+", "R..g ..r. R..g r.r.", "R.r. r.r. r.r. 5.7.", "R.rr r.rr r.rr r.rr"}},
    // Pop
    {1, 2.0, 0.0, 0.0, true,
     {"R... ..r. R... ..r.", "R..r ..r. R..r ..r.", "R.r. r.r. r.r. r.5.", "R... ..+. R..r ..5."}},
    // Funk
    {2, 0.75, -0.1, 0.0, true,
     {"R..r ..o. .r.g o...", "R.g. o..r .r.o ..7.", "R... g.ro .g7. o.r.", "R.rg .o.r g.r. 7.o."}},
    // Soul
    {2, 1.5, 0.0, 0.0, true,
     {"R... ..5. o... ..5.", "R..r ..5. 7... 5...", "R... 3... 5... 7...", "R.r. ..5. r..g 5.3."}},
    // Disco
    {2, 0.5, -0.05, 0.0, true,
     {"R.o. r.o. r.o. r.o.", "R.or r.or r.or r.or", "R.o. r.o. 5.o. 7.o.", "R.r. o.o. r.r. o.o."}},
    // House
    {1, 0.75, 0.0, 0.0, true,
     {"..r. ..r. ..r. ..r.", "..r. ..r. ..r. ..ro", "R..r ..r. .r.. r.o.", "R... ..r. ..5. ..o."}},
    // Techno
    {0, 0.5, -0.1, 0.0, true,
     {"Rrrr rrrr rrrr rrrr", ".rrr .rrr .rrr .rrr", ".r.r .r.r .r.r .rrr", "R.ro .r.o r.7. or.o"}},
    // Trap
    {1, 16.0, 0.35, 0.0, false,
     {"R... .... .... ....", "R... ...r .... ..r.", "R... .... ..r. o...",
      "R... .... .... .... r... ...r ..5. ...."}},
    // Drum & Bass
    {1, 4.0, 0.2, 0.0, true,
     {"R... .... ..r. ....", "R... ..5. ..r. ..7.", "R.r. .... ..r. r...",
      "R... .... ..r. .... 7... .... ..5. ...."}},
    // Reggae
    {1, 1.0, 0.1, 0.0, true,
     {"R.r. .... 3.5. ....", ".... r.r. ..5. r...", "R... ..r. 5.5. 3...", "R.r. 5.5. 3.3. 5.5."}},
    // Latin
    {0, 2.5, 0.2, 0.0, false,
     {"R... ..5. .... n... .... ..5. .... n...", "R... ..5. .... n...", "R... ..5. 5... ..r.",
      "R... ..5. o... n..."}},
    // Shuffle
    {2, 1.0, 0.0, shuffle, true,
     {"R.r. 3.3. 5.5. 7.7.", "R.r. 3.3. 5.5. 7.7. o.o. 7.7. 5.5. 3.3.", "R.r. r.r. r.r. r.r.",
      "R.r. 5.5. 7.7. 5.5."}},
    // Jazz
    {2, 1.0, 0.3, shuffle, true,
     {"R... u... u... a...", "R... d... d... a...", "R... 3... 5... a...", "R... .... 5... ...."}},
    // Country
    {2, 1.0, -0.05, 0.0, true,
     {"R... .... v... ....", "R... .... 5... ....", "R... ..r. v... ..v.", "R... 3... 5... 3..."}},
}};
// clang-format on

struct DecodedStep
{
    bool sounds = false;
    BassRole role = BassRole::root;
    float velocity = 0.0f;
    float threshold = 0.0f;
    bool ghost = false;
};

DecodedStep decodeBassCharacter(juce::juce_wchar c)
{
    switch (c)
    {
    case 'R':
        return {true, BassRole::root, 0.92f, 0.0f, false};
    case 'r':
        return {true, BassRole::root, 0.78f, 0.0f, false};
    case '+':
        return {true, BassRole::root, 0.66f, 0.6f, false};
    case 'g':
        return {true, BassRole::root, 0.44f, 0.35f, true};
    case 'O':
        return {true, BassRole::octave, 0.86f, 0.0f, false};
    case 'o':
        return {true, BassRole::octave, 0.74f, 0.0f, false};
    case '5':
        return {true, BassRole::fifth, 0.76f, 0.0f, false};
    case 'v':
        return {true, BassRole::lowFifth, 0.76f, 0.0f, false};
    case '3':
        return {true, BassRole::third, 0.72f, 0.0f, false};
    case '7':
        return {true, BassRole::seventh, 0.72f, 0.0f, false};
    case 'u':
        return {true, BassRole::stepUp, 0.76f, 0.0f, false};
    case 'd':
        return {true, BassRole::stepDown, 0.76f, 0.0f, false};
    case 'a':
        return {true, BassRole::approach, 0.74f, 0.0f, false};
    case 'n':
        return {true, BassRole::anticipation, 0.86f, 0.0f, false};
    default:
        return {};
    }
}

struct BassSettings
{
    float complexity = 0.45f;
    float intensity = 0.7f;
    float rhythmDensity = 0.5f;
    float noteLength = 0.55f;
    float registerAmount = 0.35f;
    float swing = 0.0f;
    float feel = 0.0f;
    float humanize = 0.0f;
    float fills = 0.2f;
    int seed = 1;
    int pattern = 0;
    int phraseBars = 4;
    int style = 0;
};

BassSettings readBassSettings(const juce::var& object)
{
    BassSettings s;
    s.complexity = readFloatProperty(object, "complexity", s.complexity);
    s.intensity = readFloatProperty(object, "intensity", s.intensity);
    s.rhythmDensity = readFloatProperty(object, "rhythmDensity", s.rhythmDensity);
    s.noteLength = readFloatProperty(object, "noteLength", s.noteLength);
    s.registerAmount = readFloatProperty(object, "register", s.registerAmount);
    s.swing = readFloatProperty(object, "swing", s.swing);
    s.feel = readFloatProperty(object, "feel", s.feel);
    s.humanize = readFloatProperty(object, "humanize", s.humanize);
    s.fills = readFloatProperty(object, "fills", s.fills);
    s.seed = std::max(0, readIntProperty(object, "seed", s.seed));
    s.pattern = std::max(0, readIntProperty(object, "pattern", s.pattern));
    s.phraseBars = readIntProperty(object, "phraseBars", s.phraseBars);
    s.style =
        std::max(0, readIntProperty(object, "bassStyle", s.style)) % static_cast<int>(bassStyles.size());
    return s;
}

// What both ways of playing share for one call.
struct BassCall
{
    const std::vector<GeneratorBar>& bars;
    const HarmonyView& view;
    double windowLength = 0.0;
    double startBeat = 0.0;
    double contentOffset = 0.0;
    BassSettings settings;
    int basePitch = 36;
    int phraseLength = 4;
    float density = 0.0f;
    float velocityScale = 0.0f;
    double feelOffset = 0.0;

    double songBeat(double position) const { return position - contentOffset + startBeat; }

    bool isFillBar(size_t index) const
    {
        if (!(settings.fills > 0.05f))
            return false;
        const auto p = static_cast<size_t>(phraseLength);
        return settings.phraseBars < 2 || index % p == p - 1;
    }

    // Each bar draws from its own sequence, so no bar shifts another's draws.
    juce::Random barRandom(size_t index) const
    {
        const juce::int64 seedBase = static_cast<juce::int64>(settings.seed) * 1000003 + 17;
        return juce::Random(seedBase + static_cast<juce::int64>(index) * 7919);
    }

    bool barStartsNear(double position) const
    {
        return std::any_of(bars.begin(), bars.end(),
                           [position](const GeneratorBar& bar)
                           { return std::abs(bar.start - position) <= barLineTolerance; });
    }

    int velocity(float factor) const { return generatorVelocity(factor, velocityScale); }
};

// The pitch of class bassClass in the player's register, at most a tritone
// above or a fourth below the key root, so roots stay near one another.
int rootPitch(int basePitch, int keyRoot, int bassClass)
{
    const int d = pitchClassOf(bassClass - keyRoot);
    const int r = basePitch + keyRoot + (d < 7 ? d : d - 12);
    return r < 24 ? r + 12 : r;
}

int foldIntoBassRange(int pitch)
{
    while (pitch < 24)
        pitch += 12;
    while (pitch > 96)
        pitch -= 12;
    return pitch;
}

//==============================================================================
// The rule-played way.

struct ClassicNote
{
    GeneratedNote note;
    int priority = 0; // 0 ordinary, 1 fill or approach, 2 chord change
};

struct ClassicRules
{
    double swingAmount = 0.0;
    double noteLength = 0.0;
};

void emitClassicBassNote(std::vector<ClassicNote>& notes, const BassCall& call, const ClassicRules& rules,
                         int interval, int priority, double x, float velocity, float threshold)
{
    if (x < 0.0 || threshold > call.settings.complexity || x >= call.windowLength)
        return;

    const auto& bar = call.bars[generatorBarIndexAt(call.bars, x)];
    const double delay = offBeatDelay(x - bar.start, rules.swingAmount, rules.swingAmount * 0.5);

    const double y = call.songBeat(x);
    const auto key = call.view.keyAt(y).scale;
    const int k = pitchClassOf(key.root);
    const auto& intervals = scaleIntervals(key.scaleId);

    int n = 0;
    if (const auto* chord = call.view.chordAt(y))
    {
        auto allowed = chordPitchClasses(*chord);
        const auto chordClasses = allowed;
        for (const int scaleInterval : intervals)
        {
            const int pc = pitchClassOf(k + scaleInterval);
            const bool clashes = std::any_of(chordClasses.begin(), chordClasses.end(),
                                             [pc](int c)
                                             {
                                                 const int d = std::abs(pc - c);
                                                 return d == 1 || d == 11;
                                             });
            if (!clashes)
                allowed.push_back(pc);
        }
        const int wanted =
            std::clamp(rootPitch(call.basePitch, k, pitchClassOf(chord->root)) + interval, 0, 127);
        n = wanted;
        while (n >= 0 && !containsClass(allowed, n))
            --n;
        if (n < 0)
            n = wanted;
    }
    else
    {
        n = snapPitchDownToScale(std::clamp(call.basePitch + k + interval, 0, 127), k, intervals);
    }

    ClassicNote out;
    out.note.pitch = std::clamp(n, 24, 96);
    out.note.start = clampToWindow(x + delay + call.feelOffset, call.windowLength);
    out.note.gridTime = x;
    out.note.velocity = call.velocity(velocity);
    out.note.duration = rules.noteLength;
    out.note.endBound = GeneratedNote::unlimitedEnd;
    out.priority = priority;
    notes.push_back(out);
}

// Notes of lower priority within 0.06 (grid) of a higher one give way to it.
std::vector<ClassicNote> dropOutrankedNotes(const std::vector<ClassicNote>& notes)
{
    std::array<std::vector<double>, 3> higherGrids; // grid times of notes above priority p
    for (const auto& n : notes)
        for (int p = 0; p < std::clamp(n.priority, 0, 3); ++p)
            higherGrids[static_cast<size_t>(p)].push_back(n.note.gridTime);
    for (auto& list : higherGrids)
        std::sort(list.begin(), list.end());

    std::vector<ClassicNote> kept;
    kept.reserve(notes.size());
    for (const auto& n : notes)
    {
        const auto& list = higherGrids[static_cast<size_t>(std::clamp(n.priority, 0, 2))];
        const double x = n.note.gridTime;
        const auto it = std::upper_bound(list.begin(), list.end(), x - nearChordChange);
        if (it != list.end() && std::abs(*it - x) < nearChordChange)
            continue;
        kept.push_back(n);
    }
    return kept;
}

std::vector<GeneratedNote> playClassic(const BassCall& call)
{
    const auto& s = call.settings;
    const double step = call.density >= 0.78f ? 0.25 : (call.density >= 0.38f ? 0.5 : 1.0);
    ClassicRules rules;
    rules.swingAmount = 0.12 * s.swing;
    rules.noteLength = std::clamp((0.82 * s.noteLength + 0.18) * step, 0.08, 1.4);

    // "Root & Fifth", "Root & Fourth", "Sevenths", "Stepwise".
    constexpr std::array<int, 4> onBeatIntervals{7, 5, 10, 2};
    constexpr std::array<int, 4> offBeatIntervals{2, 9, 3, 7};
    const auto p = static_cast<size_t>(s.pattern % 4);
    const float offBeatThreshold = 0.45f * (1.0f - s.rhythmDensity) + 0.2f;

    std::vector<ClassicNote> notes;
    const auto emit = [&](int interval, int priority, double x, float velocity, float threshold)
    { emitClassicBassNote(notes, call, rules, interval, priority, x, velocity, threshold); };

    for (size_t i = 0; i < call.bars.size(); ++i)
    {
        const double start = call.bars[i].start;
        const double length = call.bars[i].length;
        auto random = call.barRandom(i);

        emit(0, 0, start, 0.92f, 0.0f);
        for (int m = 1;; ++m)
        {
            const double t = m * step;
            if (!(t < length - stepTolerance && start + t < call.windowLength))
                break;
            if (start < -1.0e-9 && std::abs(start + t) < stepTolerance)
            {
                // The window starts inside this bar: open it on the root.
                emit(0, 0, start + t, 0.92f, 0.0f);
            }
            else if (t - std::trunc(t) < 1.0e-4)
            {
                emit(onBeatIntervals[p], 0, start + t, 0.80f, 0.0f);
            }
            else
            {
                int interval = offBeatIntervals[p];
                if (s.seed > 0 && random.nextFloat() < 0.25f * s.complexity)
                    interval += 12;
                emit(interval, 0, start + t, 0.66f, offBeatThreshold);
            }
        }

        if (step >= 1.0 && s.rhythmDensity >= 0.35f)
        {
            if (length - stepTolerance > 0.5)
                emit(7, 0, start + 0.5, 0.64f, 0.1f);
            if (length - stepTolerance > 2.5)
                emit(9, 0, start + 2.5, 0.60f, 0.25f);
        }

        if (call.isFillBar(i))
        {
            const double f = start + std::max(0.0, length - 0.5);
            emit(10, 1, f, 0.75f, 0.25f);
            emit(7, 1, f + 0.25, 0.80f, 0.30f);
        }
        else if (s.seed > 0 && length >= 1.0)
        {
            if (random.nextFloat() < 0.35f * s.complexity)
                emit(-1, 1, start + length - 0.5, 0.70f, 0.0f);
        }
    }

    for (const auto& chord : call.view.chordList())
    {
        const double position = chord.startBeat - call.startBeat + call.contentOffset;
        if (position > stepTolerance && position < call.windowLength && !call.barStartsNear(position))
            emit(0, 2, position, 0.88f, 0.0f);
    }

    std::stable_sort(notes.begin(), notes.end(),
                     [](const ClassicNote& a, const ClassicNote& b)
                     {
                         if (std::abs(a.note.start - b.note.start) > sameStartTolerance)
                             return a.note.start < b.note.start;
                         return a.note.pitch < b.note.pitch;
                     });
    notes = dropOutrankedNotes(notes);

    std::vector<GeneratedNote> result;
    result.reserve(notes.size());
    for (const auto& n : notes)
    {
        if (!result.empty() && std::abs(result.back().start - n.note.start) <= sameStartTolerance &&
            result.back().pitch == n.note.pitch)
            continue;
        result.push_back(n.note);
    }
    return result;
}

//==============================================================================
// The pattern way.

struct PatternPlayer
{
    const BassCall& call;
    const BassStyle& style;
    juce::String pattern;
    std::vector<BassStep> steps;

    int keyRootAt(double songBeat) const { return pitchClassOf(call.view.keyAt(songBeat).scale.root); }

    // The root pitch of the harmony in force at a window position.
    int chordRootPitchAt(double position) const
    {
        const double y = call.songBeat(position);
        return rootPitch(call.basePitch, keyRootAt(y), harmonyTonesAt(call.view, y).bass);
    }

    // End of the first bar that reaches past the position, else of the last.
    double barEndAfter(double position) const
    {
        for (const auto& bar : call.bars)
            if (bar.start + bar.length - stepTolerance > position)
                return bar.start + bar.length;
        return call.bars.back().start + call.bars.back().length;
    }

    bool inWindow(double position) const { return position >= 0.0 && position < call.windowLength; }

    void addStep(double position, BassRole role, float velocity, float threshold = 0.0f, bool ghost = false,
                 int fillIndex = 0)
    {
        steps.push_back({position, role, velocity, threshold, ghost, fillIndex});
    }

    void collectBar(size_t index)
    {
        const auto& s = call.settings;
        const auto& bar = call.bars[index];
        const double start = bar.start;
        const double length = bar.length;
        const bool octaveJumps = s.seed > 0 && style.octaveJumps;
        auto random = call.barRandom(index);

        const bool hasFill = style.fillKind != 0 && call.isFillBar(index) && length >= 1.0;
        const double usable = !hasFill ? length : (style.fillKind == 1 ? length - 0.5 : length - 1.0);
        const int half = (index % 2 == 1 && pattern.length() > 16) ? 16 : 0;

        const auto pulses = barPulsePositions(bar);
        for (size_t j = 0; j < pulses.size(); ++j)
        {
            const double q = pulses[j];
            const double end = j + 1 < pulses.size() ? pulses[j + 1] : length;
            if (q >= end - stepTolerance)
                continue;
            for (int k = 0; k < 4 && q + 0.25 * k < end - stepTolerance; ++k)
            {
                const int characterIndex = half + 4 * static_cast<int>(j % 4) + k;
                const auto c =
                    characterIndex < pattern.length() ? pattern[characterIndex] : juce::juce_wchar('.');
                auto decoded = decodeBassCharacter(c);
                if (!decoded.sounds)
                    continue;
                if (c == 'r' && k >= 1 && octaveJumps)
                    decoded.role =
                        random.nextFloat() < 0.25f * s.complexity ? BassRole::octave : BassRole::root;

                const double offset = q + 0.25 * k;
                const double position = start + offset;
                if (inWindow(position) && decoded.threshold <= call.density &&
                    offset < usable - stepTolerance)
                    addStep(position, decoded.role, decoded.velocity, decoded.threshold, decoded.ghost);
            }
        }

        if (hasFill)
        {
            const double f = start + usable;
            const auto addFill = [this](double position, BassRole role, float velocity, int fillIndex)
            {
                if (inWindow(position))
                    addStep(position, role, velocity, 0.0f, false, fillIndex);
            };
            if (style.fillKind == 1)
            {
                addFill(f, BassRole::approach, 0.78f, 0);
            }
            else if (s.fills < 0.5f || style.shuffle > 0.1)
            {
                addFill(f, BassRole::fill, 0.76f, 2);
                addFill(f + 0.5, BassRole::fill, 0.82f, 1);
            }
            else
            {
                addFill(f, BassRole::fill, 0.72f, 4);
                addFill(f + 0.25, BassRole::fill, 0.76f, 3);
                addFill(f + 0.5, BassRole::fill, 0.80f, 2);
                addFill(f + 0.75, BassRole::fill, 0.84f, 1);
            }
        }
        else if (octaveJumps && length >= 1.0)
        {
            if (random.nextFloat() < 0.35f * s.complexity)
            {
                const double x = start + length - 0.5;
                const bool taken = std::any_of(steps.begin(), steps.end(),
                                               [x](const BassStep& step)
                                               { return std::abs(step.position - x) <= barLineTolerance; });
                if (inWindow(x) && !taken)
                    addStep(x, BassRole::approach, 0.70f);
            }
        }
    }

    void markChordChanges()
    {
        for (const auto& chord : call.view.chordList())
        {
            const double p = chord.startBeat - call.startBeat + call.contentOffset;
            if (!(p > stepTolerance && p < call.windowLength))
                continue;

            if (call.barStartsNear(p))
            {
                const auto first = std::find_if(steps.begin(), steps.end(),
                                                [p](const BassStep& step)
                                                { return std::abs(step.position - p) <= barLineTolerance; });
                if (first != steps.end() && first->role != BassRole::root && first->role != BassRole::octave)
                    first->role = BassRole::root;
                continue;
            }

            auto nearest = steps.end();
            double nearestDistance = nearChordChange;
            for (auto it = steps.begin(); it != steps.end(); ++it)
            {
                const double distance = std::abs(it->position - p);
                if (distance < nearestDistance)
                {
                    nearest = it;
                    nearestDistance = distance;
                }
            }
            if (nearest != steps.end())
                *nearest = BassStep{p, BassRole::root, 0.88f};
            else
                addStep(p, BassRole::root, 0.88f);
        }
    }

    int pitchFor(const BassStep& step, size_t index, const HarmonyTones& tones, int root, int previous) const
    {
        const auto& chord = tones.chord;
        const auto& candidates = tones.candidates;
        switch (step.role)
        {
        case BassRole::root:
            return root;
        case BassRole::octave:
            return root + 12;
        case BassRole::fifth:
            return nearestAllowedPitch(chord, root + 7);
        case BassRole::lowFifth:
        {
            const int pitch = nearestAllowedPitch(chord, root - 5);
            return pitch < 28 ? pitch + 12 : pitch;
        }
        case BassRole::third:
            return stepToAllowedPitch(chord, root, 1);
        case BassRole::seventh:
            return stepToAllowedPitch(candidates, root + 12, -1);
        case BassRole::stepUp:
        {
            const int up = stepToAllowedPitch(candidates, previous, 1);
            return up > root + 14 ? stepToAllowedPitch(candidates, previous, -1) : up;
        }
        case BassRole::stepDown:
        {
            const int down = stepToAllowedPitch(candidates, previous, -1);
            return down < root - 7 ? stepToAllowedPitch(candidates, previous, 1) : down;
        }
        case BassRole::approach:
        {
            const double targetPosition =
                index + 1 < steps.size() ? steps[index + 1].position : barEndAfter(step.position);
            const int target = chordRootPitchAt(targetPosition);
            const int below = stepToAllowedPitch(candidates, target, -1);
            const int above = stepToAllowedPitch(candidates, target, 1);
            const bool chooseAbove = target - below > above - target;
            const int choice = chooseAbove ? above : below;
            if (choice == previous)
                return chooseAbove ? below : above;
            return choice;
        }
        case BassRole::anticipation:
            return chordRootPitchAt(barEndAfter(step.position));
        case BassRole::fill:
        {
            const int target = chordRootPitchAt(barEndAfter(step.position));
            const auto walk = [&candidates, target](int count, int direction)
            {
                int pitch = target;
                for (int i = 0; i < count; ++i)
                    pitch = stepToAllowedPitch(candidates, pitch, direction);
                return pitch;
            };
            if (previous < target)
            {
                const int down = walk(step.fillIndex, -1);
                return down > 27 ? down : walk(step.fillIndex, 1);
            }
            return walk(step.fillIndex, 1);
        }
        }
        return root;
    }

    std::vector<GeneratedNote> play()
    {
        const auto& s = call.settings;
        for (size_t i = 0; i < call.bars.size(); ++i)
            collectBar(i);
        markChordChanges();

        std::stable_sort(steps.begin(), steps.end(),
                         [](const BassStep& a, const BassStep& b) { return a.position < b.position; });
        if (!steps.empty() && call.bars.front().start < -1.0e-9)
        {
            // The window starts inside a bar: open it on the root.
            steps.front() = BassStep{steps.front().position, BassRole::root, 0.92f};
        }

        double swingAmount = 0.12 * s.swing;
        if (style.shuffle > 0.0)
            swingAmount = std::min(swingAmount + style.shuffle, 0.2);
        const double lengthFactor = std::clamp(0.82 * s.noteLength + 0.18 + style.lengthOffset, 0.1, 1.0);

        std::vector<GeneratedNote> notes;
        notes.reserve(steps.size());
        bool hasPrevious = false;
        int previous = 0;
        for (size_t i = 0; i < steps.size(); ++i)
        {
            const auto& step = steps[i];
            const double y = call.songBeat(step.position);
            const auto tones = harmonyTonesAt(call.view, y);
            const int root = rootPitch(call.basePitch, keyRootAt(y), tones.bass);
            if (!hasPrevious)
            {
                previous = root;
                hasPrevious = true;
            }

            const int pitch = foldIntoBassRange(pitchFor(step, i, tones, root, previous));
            previous = pitch;

            const double next = i + 1 < steps.size() ? steps[i + 1].position : call.windowLength;
            double length = std::min(std::max(next - step.position, 0.1), style.maxLength) * lengthFactor;
            if (step.ghost)
                length = std::min(length, 0.12);

            // A note that fits the next harmony may sound on into it.
            double limit = GeneratedNote::unlimitedEnd;
            const double segmentEnd = harmonySegmentEnd(call.view, y);
            if (segmentEnd < GeneratedNote::unlimitedEnd &&
                !containsClass(harmonyTonesAt(call.view, segmentEnd + 1.0e-6).chord, pitch))
                limit = segmentEnd - call.startBeat + call.contentOffset;

            const auto& bar = call.bars[generatorBarIndexAt(call.bars, step.position)];
            const double delay = offBeatDelay(step.position - bar.start, swingAmount, 0.0);

            GeneratedNote note;
            note.start = clampToWindow(step.position + call.feelOffset + delay, call.windowLength);
            note.gridTime = step.position;
            note.pitch = pitch;
            note.velocity = call.velocity(step.velocity);
            note.duration = length;
            note.endBound = limit;
            notes.push_back(note);
        }
        return notes;
    }
};
} // namespace

int snapPitchDownToScale(int pitch, int root, const std::vector<int>& intervals)
{
    for (int n = pitch; n >= 0; --n)
        if (std::find(intervals.begin(), intervals.end(), pitchClassOf(n - root)) != intervals.end())
            return n;
    return pitch;
}

juce::var generateBassLine(const juce::var& settings, const std::vector<GeneratorBar>& bars, int scaleRoot,
                           int scaleType, const std::vector<HarmonyScaleEvent>& scaleEvents,
                           double windowLength, double startBeat, double contentOffset,
                           const std::vector<HarmonyChordEvent>& chordEvents)
{
    const auto sanitized = sanitizeBassistSettings(settings);
    if (sanitized.getDynamicObject() == nullptr)
        return {};
    if (!generatorWindowUsable(bars, windowLength, startBeat, contentOffset))
        return {};

    const GeneratorHarmony harmony(scaleRoot, scaleType, scaleEvents, chordEvents);
    BassCall call{bars, harmony.view()};
    call.windowLength = windowLength;
    call.startBeat = startBeat;
    call.contentOffset = contentOffset;
    call.settings = readBassSettings(sanitized);

    const auto& s = call.settings;
    call.basePitch = 24 + 12 * std::clamp(static_cast<int>(std::lroundf(2.0f * s.registerAmount)), 0, 2);
    call.phraseLength = std::clamp(s.phraseBars, 1, 16);
    call.density = std::clamp(0.65f * s.rhythmDensity + 0.35f * s.complexity, 0.0f, 1.0f);
    call.velocityScale = 0.65f * s.intensity + 0.35f;
    call.feelOffset = 0.03 * s.feel;

    const auto& style = bassStyles[static_cast<size_t>(s.style)];
    std::vector<GeneratedNote> notes;
    if (style.patterns[0] == nullptr)
    {
        notes = playClassic(call);
    }
    else
    {
        const auto count = static_cast<int>(std::count_if(style.patterns.begin(), style.patterns.end(),
                                                          [](const char* p) { return p != nullptr; }));
        auto pattern = juce::String(style.patterns[static_cast<size_t>(s.pattern % count)])
                           .removeCharacters(" ")
                           .substring(0, 32);
        if (pattern.length() < 16)
            return {};
        PatternPlayer player{call, style, std::move(pattern), {}};
        notes = player.play();
    }

    humanizeGeneratedNotes(notes, s.seed, s.humanize, windowLength);
    return notesToVar(tidyGeneratedNotes(std::move(notes), windowLength));
}

juce::var generateBassLineForMeter(int numerator, int denominator, int scaleRoot, int scaleType,
                                   const juce::var& settings, double windowLength, double startBeat,
                                   double contentOffset, const std::vector<HarmonyScaleEvent>& scaleEvents,
                                   const std::vector<HarmonyChordEvent>& chordEvents)
{
    const MeterMap meter(clampMeterNumerator(numerator), validMeterDenominator(denominator));
    const auto bars = generatorBarGrid(meter, windowLength, startBeat - contentOffset);
    return generateBassLine(settings, bars, scaleRoot, scaleType, scaleEvents, windowLength, startBeat,
                            contentOffset, chordEvents);
}
} // namespace Corvane
