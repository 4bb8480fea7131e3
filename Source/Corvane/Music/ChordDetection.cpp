#include "Corvane/Music/ChordDetection.h"

#include "Corvane/Music/Scales.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvane
{
namespace
{
constexpr double epsilon = 1.0e-9;
constexpr double minLoopBeats = 0.0625;
constexpr int maxLoopPasses = 4096;
// Windows holding notes that one range may analyse; far above any real song,
// it only bounds the work for absurd positions or window sizes.
constexpr int maxAnalysedWindows = 1 << 20;

int pitchClassOf(juce::int64 value) noexcept
{
    const auto r = value % 12;
    return static_cast<int>(r < 0 ? r + 12 : r);
}

double finiteOr(double value, double fallback) noexcept
{
    return std::isfinite(value) ? value : fallback;
}

ChordDetectionSettings sanitized(const ChordDetectionSettings& settings) noexcept
{
    const ChordDetectionSettings defaults;
    ChordDetectionSettings s;
    s.windowBeats = finiteOr(settings.windowBeats, defaults.windowBeats);
    s.minConfidence = finiteOr(settings.minConfidence, defaults.minConfidence);
    s.bassRootBonus = finiteOr(settings.bassRootBonus, defaults.bassRootBonus);
    s.minTotalWeight = finiteOr(settings.minTotalWeight, defaults.minTotalWeight);
    s.presenceLow = finiteOr(settings.presenceLow, defaults.presenceLow);
    s.presenceHigh = finiteOr(settings.presenceHigh, defaults.presenceHigh);
    return s;
}

// A note whose place cannot be computed contributes nothing.
bool isUsable(const ChordDetectionNote& note) noexcept
{
    return std::isfinite(note.startBeat) && std::isfinite(note.lengthBeats) && note.lengthBeats > 0.0 &&
           std::isfinite(note.startBeat + note.lengthBeats);
}

struct WindowBuilder
{
    PitchClassWindow window;
    bool hasBass = false;
    int bassPitch = 0;

    WindowBuilder(double start, double end) : start(start), end(end) { window.windowLength = end - start; }

    void add(const ChordDetectionNote& note)
    {
        const auto overlap =
            std::min(note.startBeat + note.lengthBeats, end) - std::max(note.startBeat, start);
        if (!(overlap > epsilon))
            return;
        window.weights[static_cast<size_t>(pitchClassOf(note.pitch))] += overlap;
        window.totalWeight += overlap;
        if (!hasBass || note.pitch < bassPitch)
        {
            hasBass = true;
            bassPitch = note.pitch;
            window.bassWeight = overlap;
        }
        else if (note.pitch == bassPitch)
        {
            window.bassWeight += overlap;
        }
    }

    PitchClassWindow finish()
    {
        window.bassPitchClass = hasBass ? pitchClassOf(bassPitch) : -1;
        return window;
    }

private:
    double start;
    double end;
};

struct Presence
{
    double low;
    double high;
    double windowLength;

    double of(double weight) const noexcept
    {
        const auto v = std::min(weight / windowLength, 1.0);
        if (v <= low)
            return 0.0;
        if (v >= high)
            return 1.0;
        return (v - low) / (high - low);
    }
};

void addKeyHint(PitchClassWindow& window, const HarmonyView& view, double beat)
{
    const auto key = view.keyAt(beat).scale;
    window.keyRoot = pitchClassOf(key.root);
    window.keyMask = 0;
    for (auto interval : scaleIntervals(key.scaleId))
        window.keyMask |= 1 << pitchClassOf(static_cast<juce::int64>(key.root) + interval);
}

// The clip's notes as they sound on the timeline, looped content repeated.
void unrollClip(const ChordDetectionClip& clip, std::vector<ChordDetectionNote>& out)
{
    const auto clipLength = clip.lengthBeats;
    const auto loop = clip.loopLengthBeats;
    int passes = 1;
    auto period = clipLength;
    if (loop >= minLoopBeats && clipLength > loop + epsilon)
    {
        period = loop;
        passes = static_cast<int>(std::min(std::ceil(clipLength / loop - epsilon), double(maxLoopPasses)));
    }

    for (const auto& note : clip.notes)
    {
        if (!isUsable(note))
            continue;
        const auto rel = note.startBeat - clip.contentOffset;
        // Content before the offset is never shown, not even its tail.
        if (!(rel >= 0.0))
            continue;
        const auto noteEnd = rel + note.lengthBeats;
        for (int k = 0; k < passes; ++k)
        {
            const auto passStart = k * period;
            const auto visible = std::min(clipLength - passStart, period);
            if (!(visible > 0.0))
                break;
            if (!(rel < visible))
                continue;
            const auto end = std::min(visible, noteEnd);
            if (rel < end)
                out.push_back({clip.startBeat + passStart + rel, end - rel, note.pitch});
        }
    }
}

std::vector<BeatRange> mergedSpans(std::vector<BeatRange> spans)
{
    std::sort(spans.begin(), spans.end());
    std::vector<BeatRange> merged;
    for (const auto& span : spans)
    {
        if (!merged.empty() && span.first <= merged.back().second + epsilon)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}
} // namespace

PitchClassWindow pitchClassHistogram(const std::vector<ChordDetectionNote>& notes, double windowStart,
                                     double windowEnd)
{
    WindowBuilder builder(windowStart, windowEnd);
    for (const auto& note : notes)
        if (isUsable(note))
            builder.add(note);
    return builder.finish();
}

bool matchChordTemplates(const PitchClassWindow& window, const ChordDetectionSettings& rawSettings, int& root,
                         juce::String& quality, double& confidence, int* bass)
{
    root = 0;
    quality = {};
    confidence = 0.0;
    if (bass != nullptr)
        *bass = -1;

    const auto settings = sanitized(rawSettings);
    if (settings.minTotalWeight >= window.totalWeight || !(window.windowLength > 0.0))
        return false;
    const auto& table = chordQualities();
    if (table.empty())
        return false;

    const auto low = std::max(settings.presenceLow, 0.0);
    const Presence presence{low, std::max(settings.presenceHigh, low + epsilon), window.windowLength};
    const bool hasKey = window.keyRoot != -1;

    double best = 0.0;
    bool hasBest = false;
    int bestPreference = 0;
    const ChordQuality* bestQuality = nullptr;
    int bestRoot = 0;

    for (int r = 0; r < 12; ++r)
    {
        for (const auto& candidate : table)
        {
            if (candidate.intervals.empty())
                continue;
            std::array<bool, 12> isTone{};
            int toneCount = 0;
            double weightSum = 0.0;
            double presenceSum = 0.0;
            bool allInKey = true;
            for (auto interval : candidate.intervals)
            {
                const auto pc = pitchClassOf(static_cast<juce::int64>(r) + interval);
                if (isTone[static_cast<size_t>(pc)])
                    continue;
                isTone[static_cast<size_t>(pc)] = true;
                ++toneCount;
                weightSum += window.weights[static_cast<size_t>(pc)];
                presenceSum += presence.of(window.weights[static_cast<size_t>(pc)]);
                allInKey = allInKey && (window.keyMask & (1 << pc)) != 0;
            }

            auto score = (weightSum / window.totalWeight) * (presenceSum / toneCount);
            if (window.bassPitchClass == r)
                score *= 1.0 + settings.bassRootBonus;

            int preference = 0;
            if (hasKey)
            {
                if (r == pitchClassOf(window.keyRoot))
                    preference += 4;
                if ((window.keyMask & (1 << r)) != 0)
                    preference += 2;
                if (allInKey)
                    preference += 1;
            }

            const bool replaces = score > best + epsilon || (std::abs(score - best) <= epsilon && hasBest &&
                                                             preference > bestPreference);
            if (replaces)
            {
                hasBest = true;
                best = score;
                bestPreference = preference;
                bestQuality = &candidate;
                bestRoot = r;
            }
        }
    }

    confidence = std::min(best, 1.0);
    if (!hasBest || confidence < settings.minConfidence)
        return false;

    root = bestRoot;
    quality = bestQuality->id;

    if (bass != nullptr && window.bassPitchClass >= 0 && window.bassPitchClass != bestRoot)
    {
        bool isChordTone = false;
        for (auto interval : bestQuality->intervals)
            isChordTone = isChordTone || pitchClassOf(static_cast<juce::int64>(bestRoot) + interval) ==
                                             window.bassPitchClass;
        if (isChordTone && presence.of(window.bassWeight) >= 1.0)
            *bass = window.bassPitchClass;
    }
    return true;
}

std::vector<DetectedChord> detectChordsInRange(const std::vector<ChordDetectionNote>& notes,
                                               const ChordDetectionSettings& rawSettings,
                                               const HarmonyView* view, double rangeLength,
                                               double rangeOrigin)
{
    std::vector<DetectedChord> chords;
    const auto settings = sanitized(rawSettings);
    const auto windowBeats = settings.windowBeats;
    if (!(rangeLength > epsilon) || !(windowBeats > epsilon) || notes.empty())
        return chords;
    const auto count = std::ceil(rangeLength / windowBeats - epsilon);
    if (!(count > 0.0))
        return chords;

    // Windows without notes give no chord, so only those holding notes are
    // visited: notes sorted by start, with the set of notes still sounding.
    std::vector<size_t> order;
    for (size_t n = 0; n < notes.size(); ++n)
        if (isUsable(notes[n]))
            order.push_back(n);
    std::stable_sort(order.begin(), order.end(),
                     [&notes](size_t a, size_t b) { return notes[a].startBeat < notes[b].startBeat; });

    std::vector<size_t> sounding;
    std::vector<size_t> inWindow;
    size_t next = 0;
    double i = 0.0;
    // Counting every step also ends the walk where i stops growing (beyond
    // 2^53) and the windows collapse.
    for (int steps = 0; i < count && steps < maxAnalysedWindows; i += 1.0, ++steps)
    {
        if (sounding.empty())
        {
            if (next == order.size())
                break;
            // One window early, against rounding in the division.
            i = std::max(i, std::floor(notes[order[next]].startBeat / windowBeats) - 1.0);
            if (!(i < count))
                break;
        }
        const auto start = i * windowBeats;
        const auto end = std::min(start + windowBeats, rangeLength);
        if (!(end - start > epsilon))
            continue;

        while (next < order.size() && notes[order[next]].startBeat < end)
            sounding.push_back(order[next++]);
        const auto endsBy = [&notes](double beat)
        { return [&notes, beat](size_t n) { return notes[n].startBeat + notes[n].lengthBeats <= beat; }; };
        sounding.erase(std::remove_if(sounding.begin(), sounding.end(), endsBy(start)), sounding.end());

        // The notes' given order decides the summing order, as for one window.
        inWindow = sounding;
        std::sort(inWindow.begin(), inWindow.end());
        WindowBuilder builder(start, end);
        for (auto n : inWindow)
            builder.add(notes[n]);
        auto window = builder.finish();
        sounding.erase(std::remove_if(sounding.begin(), sounding.end(), endsBy(end)), sounding.end());

        if (view != nullptr)
            addKeyHint(window, *view, (start + end) * 0.5 + rangeOrigin);

        int root = 0;
        juce::String quality;
        double confidence = 0.0;
        int bass = -1;
        if (!matchChordTemplates(window, settings, root, quality, confidence, &bass))
            continue;

        if (!chords.empty())
        {
            auto& previous = chords.back();
            if (previous.root == root && previous.quality == quality && previous.bass == bass &&
                std::abs(previous.startBeat + previous.lengthBeats - start) < epsilon)
            {
                previous.lengthBeats = end - previous.startBeat;
                previous.confidence = std::min(previous.confidence, confidence);
                continue;
            }
        }
        chords.push_back({start, end - start, root, quality, bass, confidence});
    }
    return chords;
}

ChordDetectionResult detectChordsFromClips(const std::vector<ChordDetectionClip>& clips,
                                           const ChordDetectionSettings& rawSettings, const HarmonyView* view)
{
    ChordDetectionResult result;
    const auto settings = sanitized(rawSettings);
    auto earliest = std::numeric_limits<double>::max();
    auto latest = std::numeric_limits<double>::lowest();
    std::vector<ChordDetectionNote> notes;

    for (const auto& clip : clips)
    {
        // A clip that cannot be placed on the timeline is left out like an
        // empty one.
        if (!(clip.lengthBeats > epsilon) || !std::isfinite(clip.startBeat) ||
            !std::isfinite(clip.lengthBeats) || !std::isfinite(clip.startBeat + clip.lengthBeats))
            continue;
        const auto end = clip.startBeat + clip.lengthBeats;
        result.coveredSpans.emplace_back(clip.startBeat, end);
        earliest = std::min(earliest, clip.startBeat);
        latest = std::max(latest, end);
        unrollClip(clip, notes);
    }

    if (notes.empty() || !(latest - earliest > epsilon))
        return result;
    result.hadNotes = true;

    const auto windowBeats = settings.windowBeats;
    const auto origin =
        windowBeats > epsilon ? std::floor(earliest / windowBeats + epsilon) * windowBeats : earliest;
    for (auto& note : notes)
        note.startBeat -= origin;

    auto chords = detectChordsInRange(notes, settings, view, latest - origin, origin);
    const auto spans = mergedSpans(result.coveredSpans);
    for (const auto& chord : chords)
    {
        const auto chordStart = chord.startBeat + origin;
        const auto chordEnd = chordStart + chord.lengthBeats;
        for (const auto& span : spans)
        {
            const auto from = std::max(span.first, chordStart);
            const auto to = std::min(span.second, chordEnd);
            if (to - from > epsilon)
                result.chords.push_back(
                    {from, to - from, chord.root, chord.quality, chord.bass, chord.confidence});
        }
    }
    return result;
}

juce::String chordQualityForIntervals(const std::vector<int>& intervals)
{
    const auto reduce = [](const std::vector<int>& values)
    {
        std::vector<int> set;
        set.reserve(values.size());
        for (auto v : values)
            set.push_back(pitchClassOf(v));
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        return set;
    };

    const auto wanted = reduce(intervals);
    if (wanted.empty() || wanted.front() != 0)
        return {};
    for (const auto& candidate : chordQualities())
        if (reduce(candidate.intervals) == wanted)
            return candidate.id;
    return {};
}

bool identifyChord(const std::vector<int>& pitches, int& root, juce::String& quality, int* bass)
{
    if (pitches.empty())
        return false;
    auto sorted = pitches;
    std::sort(sorted.begin(), sorted.end());

    std::vector<int> roots;
    for (auto p : sorted)
    {
        const auto pc = pitchClassOf(p);
        if (std::find(roots.begin(), roots.end(), pc) == roots.end())
            roots.push_back(pc);
    }

    std::vector<int> intervals(sorted.size());
    for (auto candidate : roots)
    {
        for (size_t n = 0; n < sorted.size(); ++n)
            intervals[n] = pitchClassOf(static_cast<juce::int64>(sorted[n]) - candidate);
        auto found = chordQualityForIntervals(intervals);
        if (found.isEmpty())
            continue;
        root = candidate;
        quality = found;
        if (bass != nullptr)
            *bass = pitchClassOf(sorted.front());
        return true;
    }
    return false;
}

namespace
{
HarmonyChordEvent namedChord(int root, const juce::String& quality, int bass)
{
    HarmonyChordEvent chord;
    chord.root = pitchClassOf(root);
    chord.quality = quality;
    chord.lengthBeats = 4.0;
    chord.inversion = 0;
    chord.bass = bass >= 0 && pitchClassOf(bass) != chord.root ? pitchClassOf(bass) : -1;
    return chord;
}
} // namespace

juce::String identifiedChordName(int root, const juce::String& quality, int bass)
{
    if (quality.isEmpty())
        return pitchClassName(pitchClassOf(root), false);
    return chordDisplayName(namedChord(root, quality, bass), false);
}

juce::String identifiedChordRoman(int root, const juce::String& quality, const HarmonyContext& context)
{
    if (!context.hasScale || quality.isEmpty())
        return {};
    return romanNumeral(namedChord(root, quality, -1), context.scale);
}
} // namespace Corvane
