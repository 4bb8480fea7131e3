#include "Corvane/Music/HarmonyGuide.h"

#include "Corvane/Music/Scales.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvane
{
namespace
{
constexpr double tolerance = 1.0e-4;

// 64-bit so that a pitch near the int range plus an interval cannot overflow.
int pitchClassOf(juce::int64 value) noexcept
{
    const auto r = value % 12;
    return static_cast<int>(r < 0 ? r + 12 : r);
}

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool withinTolerance(double a, double b) noexcept
{
    return std::abs(a - b) <= tolerance;
}

bool showsChords(int mode) noexcept
{
    return mode == harmonyGuideChords || mode == harmonyGuideBoth;
}

} // namespace

juce::String harmonyGuideModeId(int mode)
{
    switch (mode)
    {
    case harmonyGuideOff:
        return "off";
    case harmonyGuideChords:
        return "chords";
    case harmonyGuideBoth:
        return "both";
    default:
        return "scale";
    }
}

juce::String harmonyGuideModeLabel(int mode)
{
    switch (mode)
    {
    case harmonyGuideOff:
        return "Off";
    case harmonyGuideChords:
        return "Chords";
    case harmonyGuideBoth:
        return "Both";
    default:
        return "Scale";
    }
}

int parseHarmonyGuideMode(const juce::String& idText, int fallback)
{
    for (int mode = harmonyGuideOff; mode <= harmonyGuideBoth; ++mode)
        if (idText == harmonyGuideModeId(mode))
            return mode;
    return fallback;
}

double clipToTimelineBeat(double localBeat, double origin, double offset) noexcept
{
    return localBeat - offset + origin;
}

double timelineToClipBeat(double timelineBeat, double origin, double offset) noexcept
{
    return timelineBeat - origin + offset;
}

HarmonyContext harmonyContextAt(const HarmonyTimeline& harmony, int keyRoot, int scaleKind, int mode,
                                double timelineBeat)
{
    HarmonyContext context;

    // A beat that is not a number lies in no event: the project key applies.
    if (mode == harmonyGuideOff || std::isnan(timelineBeat))
    {
        context.scale = HarmonyScaleEvent(keyRoot, static_cast<ScaleKind>(scaleKind));
        context.isProjectDefault = true;
    }
    else
    {
        auto resolved = resolveScaleAt(harmony, keyRoot, scaleKind, timelineBeat);
        context.scale = std::move(resolved.scale);
        context.isProjectDefault = resolved.fromProjectDefault;
    }

    context.hasScale = true;
    for (auto interval : scaleIntervals(context.scale.scaleId))
        context.scalePitchClasses.push_back(
            pitchClassOf(static_cast<juce::int64>(context.scale.root) + interval));

    if (const auto* chord =
            std::isnan(timelineBeat) ? nullptr : chordEventAt(harmony.chordEvents, timelineBeat))
    {
        context.hasChord = true;
        context.chord = *chord;
        context.chordPitchClasses = chordPitchClasses(*chord);
    }
    return context;
}

std::vector<HarmonySegment> buildHarmonySegments(const HarmonyTimeline& harmony, int keyRoot, int scaleKind,
                                                 int mode, double clipLength, double clipOrigin,
                                                 double contentOffset)
{
    std::vector<HarmonySegment> segments;
    // An endless or unreadable clip length has no spans to show.
    if (!(clipLength > 0.0) || !std::isfinite(clipLength))
        return segments;

    // A clip whose place on the timeline is unknown crosses no event
    // boundary and shows the project key, as at a beat that is not a number.
    const bool placed = std::isfinite(clipOrigin) && std::isfinite(contentOffset);
    const auto timelineBeatOf = [&](double localBeat)
    {
        return placed ? clipToTimelineBeat(localBeat, clipOrigin, contentOffset)
                      : std::numeric_limits<double>::quiet_NaN();
    };

    std::vector<double> boundaries{0.0};
    auto addBoundary = [&](double timelineBeat)
    {
        const auto local = timelineToClipBeat(timelineBeat, clipOrigin, contentOffset);
        if (local > 0.0 && local < clipLength)
            boundaries.push_back(local);
    };
    if (mode != harmonyGuideOff && placed)
    {
        for (const auto& scale : harmony.scaleEvents)
            addBoundary(scale.startBeat);
        for (const auto& chord : harmony.chordEvents)
        {
            addBoundary(chord.startBeat);
            addBoundary(chord.startBeat + chord.lengthBeats);
        }
    }
    std::sort(boundaries.begin(), boundaries.end());

    std::vector<double> kept;
    kept.reserve(boundaries.size() + 1);
    for (auto b : boundaries)
        if (kept.empty() || b - kept.back() >= tolerance)
            kept.push_back(b);
    kept.push_back(clipLength);

    for (size_t i = 0; i + 1 < kept.size(); ++i)
    {
        const auto s = kept[i];
        const auto e = kept[i + 1];
        if (!(e - s > tolerance))
            continue;
        auto context = harmonyContextAt(harmony, keyRoot, scaleKind, mode, timelineBeatOf((s + e) * 0.5));
        if (!segments.empty() && sameHarmonyUnderMode(segments.back().context, context, mode))
            segments.back().end = e;
        else
            segments.push_back({s, e, std::move(context)});
    }
    return segments;
}

const HarmonySegment* harmonySegmentAt(const std::vector<HarmonySegment>& segments, double localBeat)
{
    if (segments.empty())
        return nullptr;
    const auto it = std::partition_point(segments.begin(), segments.end(),
                                         [localBeat](const HarmonySegment& segment)
                                         { return !(segment.end - tolerance > localBeat); });
    return it == segments.end() ? &segments.back() : &*it;
}

bool sameHarmonyContext(const HarmonyContext& a, const HarmonyContext& b)
{
    if (a.hasScale != b.hasScale || a.hasChord != b.hasChord || a.isProjectDefault != b.isProjectDefault)
        return false;
    if (a.hasScale && !(withinTolerance(a.scale.startBeat, b.scale.startBeat) &&
                        a.scale.root == b.scale.root && a.scale.scaleId == b.scale.scaleId))
        return false;
    if (a.hasChord && !(a.chord.id == b.chord.id && withinTolerance(a.chord.startBeat, b.chord.startBeat) &&
                        withinTolerance(a.chord.lengthBeats, b.chord.lengthBeats) &&
                        a.chord.root == b.chord.root && a.chord.quality == b.chord.quality &&
                        a.chord.bass == b.chord.bass && a.chord.inversion == b.chord.inversion))
        return false;
    return true;
}

bool sameHarmonyUnderMode(const HarmonyContext& a, const HarmonyContext& b, int mode)
{
    if (mode != harmonyGuideChords)
    {
        if (a.hasScale != b.hasScale)
            return false;
        if (a.hasScale && b.hasScale &&
            (pitchClassOf(a.scale.root) != pitchClassOf(b.scale.root) ||
             normalizePitchClassSet(a.scalePitchClasses) != normalizePitchClassSet(b.scalePitchClasses)))
            return false;
    }
    if (!showsChords(mode))
        return true;
    if (a.hasChord != b.hasChord)
        return false;
    return !(a.hasChord && b.hasChord) ||
           normalizePitchClassSet(a.chordPitchClasses) == normalizePitchClassSet(b.chordPitchClasses);
}

std::vector<int> normalizePitchClassSet(const std::vector<int>& pitchClasses)
{
    std::vector<int> result;
    result.reserve(pitchClasses.size());
    for (auto pc : pitchClasses)
        result.push_back(pitchClassOf(pc));
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

int guidePitchRole(int pitch, const HarmonyContext& context, int mode)
{
    const auto pc = pitchClassOf(pitch);
    if (showsChords(mode) && context.hasChord && contains(context.chordPitchClasses, pc))
        return 2;
    if (mode == harmonyGuideChords || !context.hasScale)
        return 0;
    return contains(context.scalePitchClasses, pc) ? 1 : 0;
}

bool isScaleTonic(int pitch, const HarmonyContext& context)
{
    return context.hasScale && pitchClassOf(pitch) == pitchClassOf(context.scale.root);
}

int tonicDominantRole(int pitch, const HarmonyContext& context)
{
    if (!context.hasScale)
        return 0;
    const auto d = pitchClassOf(static_cast<juce::int64>(pitch) - context.scale.root);
    if (d == 0)
        return 1;
    if (d == 7 && contains(context.scalePitchClasses, pitchClassOf(pitch)))
        return 2;
    return 0;
}

int chordFitInScale(int rootPitch, const std::vector<int>& intervals, const HarmonyContext& context)
{
    if (!context.hasScale)
        return 0;
    if (!contains(context.scalePitchClasses, pitchClassOf(rootPitch)))
        return 3;
    for (auto interval : intervals)
        if (!contains(context.scalePitchClasses,
                      pitchClassOf(static_cast<juce::int64>(rootPitch) + interval)))
            return 2;
    return 1;
}

juce::String chordFitLabel(int fit)
{
    switch (fit)
    {
    case 1:
        return "in key";
    case 2:
        return "borrowed";
    case 3:
        return "out of key";
    default:
        return {};
    }
}

std::vector<int> stackChordInScale(int rootPitch, const HarmonyContext& context, int noteCount)
{
    std::vector<int> result{0};
    if (!context.hasScale || noteCount < 2 || context.scalePitchClasses.empty())
        return result;

    int scaleNotesMet = 0;
    for (int i = 1; i <= 36 && static_cast<int>(result.size()) < noteCount; ++i)
    {
        if (!contains(context.scalePitchClasses, pitchClassOf(static_cast<juce::int64>(rootPitch) + i)))
            continue;
        ++scaleNotesMet;
        if (scaleNotesMet % 2 == 0)
            result.push_back(i);
    }
    return result;
}
} // namespace Corvane
