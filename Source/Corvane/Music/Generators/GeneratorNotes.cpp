#include "Corvane/Music/Generators/GeneratorNotes.h"

#include "Corvane/Common/AppLog.h"
#include "Corvane/Music/Scales.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr double startTolerance = 1.0e-9;
constexpr double minimumDuration = 0.03125;
constexpr double endGap = 0.02;
constexpr double minimumOnsetGap = 0.06;

int pitchClassOf(int value) noexcept
{
    const auto r = value % 12;
    return r < 0 ? r + 12 : r;
}

bool containsClass(const std::vector<int>& pitchClasses, int pitch)
{
    return std::find(pitchClasses.begin(), pitchClasses.end(), pitchClassOf(pitch)) != pitchClasses.end();
}

bool startBefore(const GeneratedNote& a, const GeneratedNote& b)
{
    if (std::abs(a.start - b.start) > startTolerance)
        return a.start < b.start;
    return a.pitch < b.pitch;
}
} // namespace

GeneratorHarmony::GeneratorHarmony(int scaleRoot, int scaleType,
                                   const std::vector<HarmonyScaleEvent>& scaleEvents,
                                   const std::vector<HarmonyChordEvent>& chordEvents)
{
    // The lists are read as the project holds them; the view only needs the
    // scale list inside a timeline.
    timeline.scaleEvents = scaleEvents;
    harmonyView.harmony = &timeline;
    harmonyView.chords = &chordEvents;
    harmonyView.defaultRoot = scaleRoot;
    harmonyView.defaultScaleKind = scaleType;
}

HarmonyTones harmonyTonesAt(const HarmonyView& view, double songBeat)
{
    HarmonyTones tones;
    const auto key = view.keyAt(songBeat);
    const int tonic = pitchClassOf(key.scale.root);
    const auto& intervals = scaleIntervals(key.scale.scaleId);
    const auto inScale = [&intervals](int interval)
    { return std::find(intervals.begin(), intervals.end(), interval) != intervals.end(); };

    if (const auto* chord = view.chordAt(songBeat))
    {
        tones.chord = chordPitchClasses(*chord);
        tones.bass = pitchClassOf(chordBassPitchClass(*chord));
    }
    else
    {
        tones.chord.push_back(tonic);
        if (inScale(4))
            tones.chord.push_back(pitchClassOf(tonic + 4));
        else if (inScale(3))
            tones.chord.push_back(pitchClassOf(tonic + 3));
        if (inScale(7))
            tones.chord.push_back(pitchClassOf(tonic + 7));
        else if (inScale(6))
            tones.chord.push_back(pitchClassOf(tonic + 6));
        else if (inScale(8))
            tones.chord.push_back(pitchClassOf(tonic + 8));
        tones.bass = tonic;
    }
    if (tones.chord.empty())
        tones.chord.push_back(tones.bass);

    const int root = tones.chord.front();
    tones.fifth = root;
    for (const int interval : {7, 6, 8})
    {
        const int pc = pitchClassOf(root + interval);
        if (containsClass(tones.chord, pc))
        {
            tones.fifth = pc == tones.bass ? root : pc;
            break;
        }
    }

    tones.candidates = tones.chord;
    for (const int interval : intervals)
    {
        const int pc = pitchClassOf(tonic + interval);
        if (containsClass(tones.candidates, pc))
            continue;
        const bool clashes = std::any_of(tones.chord.begin(), tones.chord.end(),
                                         [pc](int c)
                                         {
                                             const int d = pitchClassOf(pc - c);
                                             return d == 1 || d == 11;
                                         });
        if (!clashes)
            tones.candidates.push_back(pc);
    }
    return tones;
}

int pitchClassBelow(int pitchClass, int referencePitch)
{
    const int pc = pitchClassOf(pitchClass);
    for (int k = 3; k <= 14; ++k)
        if (pitchClassOf(referencePitch - k) == pc)
            return referencePitch - k;
    return referencePitch - 12; // not reached: twelve steps cover every class
}

int nearestAllowedPitch(const std::vector<int>& pitchClasses, int pitch)
{
    if (containsClass(pitchClasses, pitch))
        return pitch;
    for (int d = 1; d <= 6; ++d)
    {
        if (containsClass(pitchClasses, pitch - d))
            return pitch - d;
        if (containsClass(pitchClasses, pitch + d))
            return pitch + d;
    }
    return pitch;
}

int stepToAllowedPitch(const std::vector<int>& pitchClasses, int pitch, int direction)
{
    const int sign = direction < 0 ? -1 : 1;
    for (int d = 1; d <= 12; ++d)
        if (containsClass(pitchClasses, pitch + sign * d))
            return pitch + sign * d;
    return pitch;
}

double harmonySegmentEnd(const HarmonyView& view, double songBeat)
{
    if (const auto* chord = view.chordAt(songBeat))
    {
        const double end = std::max(chord->startBeat + chord->lengthBeats, songBeat);
        return std::isfinite(end) ? end : GeneratedNote::unlimitedEnd;
    }
    double next = GeneratedNote::unlimitedEnd;
    const double after = songBeat + 1.0e-9;
    for (const auto& chord : view.chordList())
        if (chord.startBeat > after)
            next = std::min(next, chord.startBeat);
    for (const auto& scale : view.timeline().scaleEvents)
        if (scale.startBeat > after)
            next = std::min(next, scale.startBeat);
    return next;
}

int generatorVelocity(float factor, float velocityScale)
{
    const float v = factor * velocityScale;
    if (!(v > 0.0f))
        return 1;
    const long midi = std::lround(std::min(v, 1.0f) * 127.0f);
    return static_cast<int>(std::clamp(midi, 1L, 127L));
}

size_t generatorBarIndexAt(const std::vector<GeneratorBar>& bars, double time)
{
    size_t index = 0;
    for (size_t i = 0; i < bars.size(); ++i)
    {
        if (bars[i].start <= time + 1.0e-9)
            index = i;
        else
            break;
    }
    return index;
}

double offBeatDelay(double offsetInBar, double eighthDelay, double sixteenthDelay)
{
    const double twice = 2.0 * offsetInBar;
    const double nearest = std::round(twice);
    if (std::abs(twice - nearest) <= 1.0e-4 && std::fmod(std::abs(nearest), 2.0) == 1.0)
        return eighthDelay;
    const double fraction = offsetInBar - std::floor(offsetInBar);
    if (std::abs(fraction - 0.25) <= 1.0e-4 || std::abs(fraction - 0.75) <= 1.0e-4)
        return sixteenthDelay;
    return 0.0;
}

double clampToWindow(double start, double windowLength)
{
    return std::clamp(start, 0.0, std::max(windowLength - 1.0e-6, 0.0));
}

void humanizeGeneratedNotes(std::vector<GeneratedNote>& notes, int seed, float humanize, double windowLength)
{
    if (!(humanize > 0.0f) || notes.empty())
        return;
    juce::Random random(static_cast<juce::int64>(std::max(seed, 0)) * 48271 + 24301);
    const double amount = humanize;
    for (auto& note : notes)
    {
        note.start =
            clampToWindow(note.start + (2.0 * random.nextDouble() - 1.0) * amount * 0.05, windowLength);
        const long spread = std::lround((2.0 * random.nextDouble() - 1.0) * amount * 28.0);
        note.velocity = static_cast<int>(std::clamp(note.velocity + spread, 1L, 127L));
    }
}

std::vector<GeneratedNote> tidyGeneratedNotes(std::vector<GeneratedNote> notes, double windowLength)
{
    std::stable_sort(notes.begin(), notes.end(), startBefore);

    std::vector<GeneratedNote> kept;
    kept.reserve(notes.size());
    const double lastStart = std::max(windowLength - 1.0e-6, 0.0);
    for (auto note : notes)
    {
        if (note.start + minimumDuration > note.endBound - endGap)
            continue;
        if (!kept.empty())
            note.start = std::max(note.start, kept.back().start + minimumOnsetGap);
        if (note.start > lastStart)
            continue;
        kept.push_back(note);
    }

    for (size_t i = 0; i < kept.size(); ++i)
    {
        double limit = kept[i].endBound - endGap;
        if (i + 1 < kept.size())
            limit = std::min(limit, kept[i + 1].start - endGap);
        kept[i].duration = std::min(kept[i].duration, limit - kept[i].start);
    }
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [](const GeneratedNote& n) { return !(n.duration >= minimumDuration); }),
               kept.end());
    return kept;
}

juce::var notesToVar(const std::vector<GeneratedNote>& notes)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated(static_cast<int>(notes.size()));
    for (const auto& note : notes)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty("note", note.pitch);
        object->setProperty("velocity", note.velocity);
        object->setProperty("start", note.start);
        object->setProperty("duration", std::max(note.duration, minimumDuration));
        list.add(juce::var(object));
    }
    return juce::var(list);
}

bool generatorWindowUsable(const std::vector<GeneratorBar>& bars, double windowLength, double startBeat,
                           double contentStartOffset)
{
    if (!std::isfinite(windowLength) || !std::isfinite(startBeat) || !std::isfinite(contentStartOffset))
    {
        if (!std::isnan(windowLength) && windowLength < 0.0)
            return false;
        AppLog::warning("Generator window holds a number that is not finite; nothing is generated");
        return false;
    }
    if (!(windowLength > 0.0) || bars.empty())
        return false;
    for (const auto& bar : bars)
    {
        if (!std::isfinite(bar.start) || !std::isfinite(bar.length))
        {
            AppLog::warning("Generator bar grid holds a number that is not finite; nothing is generated");
            return false;
        }
    }
    return true;
}
} // namespace Corvane
