#include "Corvane/Music/Harmony.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace Corvane
{
namespace
{
constexpr double tolerance = 1.0e-4;
constexpr auto maxId = std::numeric_limits<juce::int64>::max();

juce::int32 pitchClassOf(juce::int32 value) noexcept
{
    const auto r = value % 12;
    return r < 0 ? r + 12 : r;
}

juce::int64 successor(juce::int64 value) noexcept
{
    return value < maxId ? value + 1 : value;
}

// Hands out ids above every input id; once that range is used up (an input
// id at the top of the range) the smallest free positive id instead.
class FreshIds
{
public:
    explicit FreshIds(const std::vector<HarmonyChordEvent>& input)
    {
        for (const auto& e : input)
        {
            last = std::max(last, e.id);
            inputIds.push_back(e.id);
        }
    }

    juce::int64 take(const std::set<juce::int64>& used)
    {
        if (last < maxId)
            return ++last;
        juce::int64 candidate = 1;
        while (used.count(candidate) > 0 ||
               std::find(inputIds.begin(), inputIds.end(), candidate) != inputIds.end())
            ++candidate;
        return candidate;
    }

private:
    juce::int64 last = 0;
    std::vector<juce::int64> inputIds;
};

juce::int64 highestChordId = 0;
} // namespace

std::vector<HarmonyScaleEvent> normalizeScaleEvents(std::vector<HarmonyScaleEvent> events)
{
    // An event at +infinity can never apply and cannot be written to a file.
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const HarmonyScaleEvent& e)
                                { return std::isinf(e.startBeat) && e.startBeat > 0; }),
                 events.end());
    for (auto& e : events)
    {
        e.startBeat = e.startBeat > 0.0 ? e.startBeat : 0.0;
        e.root = pitchClassOf(e.root);
        if (e.scaleId.isEmpty())
            e.scaleId = "major";
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const HarmonyScaleEvent& a, const HarmonyScaleEvent& b)
                     { return a.startBeat < b.startBeat; });

    std::vector<HarmonyScaleEvent> result;
    result.reserve(events.size());
    for (auto& e : events)
    {
        if (!result.empty() && e.startBeat - result.back().startBeat < tolerance)
            result.back() = std::move(e);
        else
            result.push_back(std::move(e));
    }
    return result;
}

std::vector<HarmonyChordEvent> normalizeChordEvents(std::vector<HarmonyChordEvent> events)
{
    FreshIds fresh(events);

    // Besides too short chords, chords that cannot be placed (a length that
    // is not a number or infinite, a start at +infinity) are dropped.
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const HarmonyChordEvent& e)
                                {
                                    return !(e.lengthBeats >= tolerance) || std::isinf(e.lengthBeats) ||
                                           (std::isinf(e.startBeat) && e.startBeat > 0);
                                }),
                 events.end());
    for (auto& e : events)
    {
        e.startBeat = e.startBeat > 0.0 ? e.startBeat : 0.0;
        e.root = pitchClassOf(e.root);
        e.bass = e.bass < 0 ? -1 : e.bass % 12;
        e.inversion = std::max(e.inversion, 0);
        if (e.quality.isEmpty())
            e.quality = "maj";
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const HarmonyChordEvent& a, const HarmonyChordEvent& b)
                     { return a.startBeat < b.startBeat; });

    std::vector<HarmonyChordEvent> result;
    result.reserve(events.size());
    for (auto& e : events)
    {
        if (!result.empty())
        {
            auto& last = result.back();
            if (e.startBeat - last.startBeat < tolerance)
            {
                last = std::move(e);
                continue;
            }
            if (last.startBeat + last.lengthBeats > e.startBeat)
                last.lengthBeats = e.startBeat - last.startBeat;
        }
        result.push_back(std::move(e));
    }

    std::set<juce::int64> used;
    for (auto& e : result)
    {
        if (e.id <= 0 || used.count(e.id) > 0)
            e.id = fresh.take(used);
        used.insert(e.id);
    }
    return result;
}

void HarmonyTimeline::setEvents(std::vector<HarmonyScaleEvent> scales, std::vector<HarmonyChordEvent> chords)
{
    scaleEvents = normalizeScaleEvents(std::move(scales));
    chordEvents = normalizeChordEvents(std::move(chords));
}

const HarmonyChordEvent* HarmonyTimeline::chordAt(double beat) const
{
    return chordEventAt(chordEvents, beat);
}

const HarmonyChordEvent* HarmonyTimeline::findChordById(juce::int64 id) const
{
    for (const auto& chord : chordEvents)
        if (chord.id == id)
            return &chord;
    return nullptr;
}

const HarmonyScaleEvent* scaleEventAt(const std::vector<HarmonyScaleEvent>& events, double beat)
{
    const HarmonyScaleEvent* found = nullptr;
    for (const auto& e : events)
    {
        if (!(e.startBeat <= beat))
            break;
        found = &e;
    }
    return found;
}

const HarmonyChordEvent* chordEventAt(const std::vector<HarmonyChordEvent>& chords, double beat)
{
    for (const auto& chord : chords)
    {
        if (chord.startBeat > beat)
            break;
        if (chord.startBeat <= beat && beat < chord.startBeat + chord.lengthBeats)
            return &chord;
    }
    return nullptr;
}

ResolvedScale resolveScaleAt(const HarmonyTimeline& timeline, int defaultRoot, int defaultKind, double beat)
{
    if (const auto* event = scaleEventAt(timeline.scaleEvents, beat))
        return {*event, false};
    return {HarmonyScaleEvent(defaultRoot, static_cast<ScaleKind>(defaultKind)), true};
}

std::vector<HarmonyChordEvent> replaceChordEventsInRanges(const std::vector<HarmonyChordEvent>& existing,
                                                          const std::vector<HarmonyChordEvent>& incoming,
                                                          const std::vector<BeatRange>& ranges,
                                                          juce::int64& nextId)
{
    auto takeId = [&nextId]
    {
        const auto id = nextId;
        nextId = successor(nextId);
        return id;
    };

    std::vector<BeatRange> clear;
    for (const auto& range : ranges)
        if (range.second - range.first > tolerance)
            clear.push_back(range);
    for (const auto& chord : incoming)
        if (chord.lengthBeats > tolerance)
            clear.emplace_back(chord.startBeat, chord.startBeat + chord.lengthBeats);
    std::sort(clear.begin(), clear.end(),
              [](const BeatRange& a, const BeatRange& b) { return a.first < b.first; });

    std::vector<BeatRange> merged;
    for (const auto& range : clear)
    {
        if (!merged.empty() && range.first <= merged.back().second + tolerance)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }

    std::vector<HarmonyChordEvent> combined;
    for (const auto& chord : existing)
    {
        double f = chord.startBeat;
        const double g = chord.startBeat + chord.lengthBeats;
        bool emitted = false;
        auto emit = [&](double from, double to)
        {
            auto piece = chord;
            piece.startBeat = from;
            piece.lengthBeats = to - from;
            if (emitted)
                piece.id = takeId();
            emitted = true;
            combined.push_back(std::move(piece));
        };

        for (const auto& range : merged)
        {
            if (range.second <= f + tolerance)
                continue;
            if (range.first >= g - tolerance)
                break;
            if (range.first > f + tolerance)
                emit(f, range.first);
            f = std::max(f, range.second);
            if (f >= g - tolerance)
                break;
        }
        if (g > f + tolerance)
            emit(f, g);
    }

    for (const auto& chord : incoming)
    {
        if (!(chord.lengthBeats > tolerance))
            continue;
        combined.push_back(chord);
        if (combined.back().id <= 0)
            combined.back().id = takeId();
    }

    auto result = normalizeChordEvents(std::move(combined));
    for (const auto& chord : result)
        nextId = std::max(nextId, successor(chord.id));
    return result;
}

void noteChordIdsInUse(const std::vector<HarmonyChordEvent>& chords)
{
    for (const auto& chord : chords)
        highestChordId = std::max(highestChordId, chord.id);
}

juce::int64 nextChordId()
{
    return successor(highestChordId);
}

void resetChordIds()
{
    highestChordId = 0;
}

const HarmonyTimeline& HarmonyView::timeline() const
{
    static const HarmonyTimeline empty;
    return harmony != nullptr ? *harmony : empty;
}

const std::vector<HarmonyChordEvent>& HarmonyView::chordList() const
{
    static const std::vector<HarmonyChordEvent> empty;
    return chords != nullptr ? *chords : empty;
}

const HarmonyChordEvent* HarmonyView::chordAt(double beat) const
{
    return chordEventAt(chordList(), beat);
}

ResolvedScale HarmonyView::keyAt(double beat) const
{
    return resolveScaleAt(timeline(), defaultRoot, defaultScaleKind, beat);
}
} // namespace Corvane
