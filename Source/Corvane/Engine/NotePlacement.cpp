#include "Corvane/Engine/NotePlacement.h"

#include "Corvane/Engine/AutomationLane.h"
#include "Corvane/Music/TempoMap.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Corvane
{
namespace
{
int midiControllerOfParameter(const juce::String& id)
{
    if (id == "instrument:midi:modwheel")
        return 1;
    const juce::String prefix = "instrument:midi:cc:";
    if (!id.startsWith(prefix))
        return -1;
    const auto digits = id.substring(prefix.length());
    if (digits.isEmpty() || digits.length() > 3 || !digits.containsOnly("0123456789"))
        return -1;
    const int number = digits.getIntValue();
    return number <= 127 ? number : -1;
}

double wrapInto(double value, double length) noexcept
{
    double r = std::fmod(value, length);
    if (r < 0.0)
        r += length;
    return r;
}

std::uint64_t fingerprintOf(const juce::MidiMessageSequence& sequence) noexcept
{
    constexpr std::uint64_t seed = 0x14650fb0739d0383ull;
    constexpr std::uint64_t prime = 0x100000001b3ull;
    std::uint64_t h = (static_cast<std::uint64_t>(sequence.getNumEvents()) ^ seed) * prime;
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& message = sequence.getEventPointer(i)->message;
        std::uint64_t v = 0;
        const int size = std::min(message.getRawDataSize(), 8);
        for (int b = 0; b < size; ++b)
            v = (v << 8) | message.getRawData()[b];
        const double time = message.getTimeStamp();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &time, sizeof(bits));
        h = ((h ^ bits) * prime ^ v) * prime;
    }
    return h;
}
} // namespace

void placeClipNotes(const juce::MidiMessageSequence& clip, const TempoMap& tempo, juce::MidiMessageSequence& output,
                    double startBeat, double contentOffset, double lengthBeats, double loopLengthBeats)
{
    const bool loops = loopLengthBeats >= 0.0625 && lengthBeats > loopLengthBeats + 1e-9;
    const double passLength = loops ? loopLengthBeats : lengthBeats;
    const int passes = loops ? std::min(static_cast<int>(std::ceil(lengthBeats / loopLengthBeats - 1e-9)), 4096) : 1;
    for (int k = 0; k < passes; ++k)
    {
        const double m = std::min(lengthBeats - k * passLength, passLength);
        const double e = std::min(lengthBeats, (k + 1) * passLength);
        if (m <= 0.0)
            break;
        for (int i = 0; i < clip.getNumEvents(); ++i)
        {
            const auto& source = clip.getEventPointer(i)->message;
            const double g = source.getTimeStamp() - contentOffset;
            if (g < 0.0)
                continue;
            double beat = k * passLength + g;
            if (g >= m)
            {
                if (!source.isNoteOff(true))
                    continue;
                beat = e;
            }
            juce::MidiMessage placed(source);
            placed.setTimeStamp(tempo.beatsToSeconds(startBeat + beat));
            output.addEvent(placed);
        }
    }
}

bool isSustainPedalLane(const AutomationLane& lane)
{
    return !lane.points.empty() && midiControllerOfParameter(lane.parameterId) == 64;
}

const AutomationLane* findSustainPedalLane(const std::vector<AutomationLane>& lanes)
{
    const AutomationLane* found = nullptr;
    for (const auto& lane : lanes)
        if (isSustainPedalLane(lane))
            found = &lane;
    return found;
}

bool isPedalDown(float value) noexcept
{
    return std::nearbyint(static_cast<double>(value) * 127.0) >= 64.0;
}

double pedalReleaseTime(const AutomationLane& lane, double x)
{
    auto down = [&](double beat) { return isPedalDown(automationValueAt(lane, beat)); };
    if (!down(x))
        return x;
    const auto& points = lane.points;
    auto it = std::upper_bound(points.begin(), points.end(), x,
                               [](double b, const AutomationPoint& p) { return b < p.beatPosition; });
    if (it == points.end())
        return std::numeric_limits<double>::infinity();
    while (down(it->beatPosition))
    {
        x = it->beatPosition;
        ++it;
        if (it == points.end())
            return std::numeric_limits<double>::infinity();
    }
    double r = it->beatPosition;
    for (int i = 0; i < 64 && r - x > 1e-9; ++i)
    {
        const double middle = 0.5 * (x + r);
        if (down(middle))
            x = middle;
        else
            r = middle;
    }
    return r;
}

juce::MidiMessageSequence sustainExtendedNotes(const juce::MidiMessageSequence& clip, const AutomationLane& lane)
{
    juce::MidiMessageSequence result;
    if (clip.getNumEvents() == 0)
        return result;
    juce::MidiMessageSequence copy(clip);
    copy.updateMatchedPairs();
    for (int i = 0; i < copy.getNumEvents(); ++i)
    {
        const auto* event = copy.getEventPointer(i);
        if (!event->message.isNoteOn(false) || event->noteOffObject == nullptr)
            continue;
        const double b = event->noteOffObject->message.getTimeStamp();
        const double c = pedalReleaseTime(lane, b);
        if (!(b < c))
            continue;
        result.addEvent(event->message);
        juce::MidiMessage off(event->noteOffObject->message);
        off.setTimeStamp(std::isinf(c) ? 1e12 : c);
        result.addEvent(off);
    }
    result.updateMatchedPairs();
    return result;
}

void placeSustainedNotes(const juce::MidiMessageSequence& clip, const AutomationLane* lane, const TempoMap& tempo,
                         juce::MidiMessageSequence& output, double startBeat, double contentOffset,
                         double lengthBeats, double loopLengthBeats)
{
    if (lane == nullptr)
        return;
    placeClipNotes(sustainExtendedNotes(clip, *lane), tempo, output, startBeat, contentOffset, lengthBeats,
                   loopLengthBeats);
}

std::pair<double, double> transportLoopSeconds(bool loopOn, const void* loopOwner, const TempoMap& tempo,
                                               double loopStartBeat, double loopEndBeat)
{
    if (loopOn && loopOwner == nullptr && loopStartBeat < loopEndBeat)
        return {tempo.beatsToSeconds(loopStartBeat), tempo.beatsToSeconds(loopEndBeat)};
    return {0.0, -1.0};
}

std::pair<double, double> applyMidiPlaybackOffset(juce::MidiMessageSequence& notes, int offsetMs,
                                                  juce::MidiMessageSequence& wrap, double b, double c)
{
    wrap.clear();
    notes.updateMatchedPairs();
    if (offsetMs == 0)
        return {0.0, -1.0};
    const double d = offsetMs * 0.001;
    if (b < c)
    {
        const double loop = c - b;
        for (int i = 0; i < notes.getNumEvents(); ++i)
        {
            const auto* event = notes.getEventPointer(i);
            const auto& message = event->message;
            const double e = message.getTimeStamp();
            if (message.isNoteOn(false) && event->noteOffObject != nullptr)
            {
                const double h = event->noteOffObject->message.getTimeStamp();
                if (e >= c || h <= b)
                    continue;
                const double start = std::max(e, b);
                const double inside = std::min(c, h) - start;
                juce::MidiMessage on(message);
                juce::MidiMessage off(event->noteOffObject->message);
                if (inside >= loop - 1e-6)
                {
                    wrap.addEvent(on.withTimeStamp(b));
                    wrap.addEvent(off.withTimeStamp(c));
                    continue;
                }
                const double s = b + wrapInto(d + start - b, loop);
                wrap.addEvent(on.withTimeStamp(s));
                wrap.addEvent(off.withTimeStamp(std::min(c, s + inside)));
                if (s + inside > c)
                {
                    wrap.addEvent(on.withTimeStamp(b));
                    wrap.addEvent(off.withTimeStamp(b + (s + inside - c)));
                }
            }
            else if (!message.isNoteOff(true) && e >= b && e < c)
            {
                wrap.addEvent(juce::MidiMessage(message).withTimeStamp(b + wrapInto(e + d - b, loop)));
            }
        }
        if (wrap.getNumEvents() > 0)
            wrap.updateMatchedPairs();
    }
    shiftNoteEvents(notes, d);
    notes.updateMatchedPairs();
    return {b, c};
}

void shiftNoteEvents(juce::MidiMessageSequence& sequence, double seconds)
{
    juce::MidiMessageSequence shifted;
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto* event = sequence.getEventPointer(i);
        const double time = event->message.getTimeStamp() + seconds;
        if (event->message.isNoteOn(false) && time < 0.0 && event->noteOffObject != nullptr)
        {
            const double length = event->noteOffObject->message.getTimeStamp() - event->message.getTimeStamp();
            shifted.addEvent(juce::MidiMessage(event->message).withTimeStamp(0.0));
            shifted.addEvent(juce::MidiMessage(event->noteOffObject->message).withTimeStamp(std::max(length, 0.0)));
            continue;
        }
        // A note-off whose note-on was moved to 0 above was placed with it.
        if (event->message.isNoteOff(true))
        {
            bool placedWithItsNote = false;
            for (int j = 0; j < i && !placedWithItsNote; ++j)
            {
                const auto* earlier = sequence.getEventPointer(j);
                placedWithItsNote = earlier->noteOffObject == event && earlier->message.isNoteOn(false) &&
                                    earlier->message.getTimeStamp() + seconds < 0.0;
            }
            if (placedWithItsNote)
                continue;
        }
        shifted.addEvent(juce::MidiMessage(event->message).withTimeStamp(std::max(time, 0.0)));
    }
    sequence.swapWith(shifted);
}

bool noteWrapMatchesLoop(double wrapStart, double wrapEnd, bool loopOn, bool wrapDisabled, double t, double ls,
                         double le) noexcept
{
    return t < le && loopOn && !wrapDisabled && t >= ls && wrapStart < wrapEnd && std::abs(ls - wrapStart) < 1e-7 &&
           std::abs(le - wrapEnd) < 1e-7;
}

double offsetLookupTime(bool wrap, double t, double offset, double ls, double le) noexcept
{
    if (!wrap || !(le > ls))
        return t - offset;
    return ls + wrapInto(t - offset - ls, le - ls);
}

std::uint64_t playbackNotesFingerprint(const juce::MidiMessageSequence& notes, const juce::MidiMessageSequence& wrap,
                                       double wrapStart, double wrapEnd) noexcept
{
    const auto h = fingerprintOf(notes);
    if (wrapEnd > wrapStart)
        return h ^ (fingerprintOf(wrap) + 0x9e3779b97f4a7c15ull);
    return h;
}

void scaledNoteSequence(juce::MidiMessageSequence& output, const juce::MidiMessageSequence& sequence, double factor)
{
    output = sequence;
    for (int i = 0; i < output.getNumEvents(); ++i)
    {
        auto& message = output.getEventPointer(i)->message;
        message.setTimeStamp(message.getTimeStamp() * factor);
    }
    output.updateMatchedPairs();
}

double lastNoteOnTime(const juce::MidiMessageSequence& sequence) noexcept
{
    double last = -1.0;
    for (int i = 0; i < sequence.getNumEvents(); ++i)
        if (const auto& message = sequence.getEventPointer(i)->message; message.isNoteOn(false))
            last = std::max(last, message.getTimeStamp());
    return last;
}

bool rangeMatches(double start, double end, double a, double b) noexcept
{
    return start < end && std::abs(a - start) < 1e-7 && std::abs(b - end) < 1e-7;
}
} // namespace Corvane
