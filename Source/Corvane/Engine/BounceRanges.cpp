#include "Corvane/Engine/BounceRanges.h"

#include "Corvane/Music/MeterMap.h"
#include "Corvane/Music/TempoMap.h"

#include <algorithm>
#include <cmath>

namespace Corvane::Bounce
{
namespace
{
std::int64_t keptPosition(const TempoMap& tempo, const Capture& capture, double beat)
{
    return std::llround(tempo.beatsToSeconds(beat) * capture.sampleRate) - capture.startSample;
}

int clampToInt(std::int64_t value)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double barDown(const MeterMap& meter, double beat)
{
    return meter.barToBeats(meter.beatToBarPosition(std::max(beat, 0.0)).bar);
}

double barUp(const MeterMap& meter, double beat)
{
    const auto p = meter.beatToBarPosition(std::max(beat, 0.0));
    return meter.barToBeats(p.beatInBar > 1e-9 ? p.bar + 1 : p.bar);
}

bool audibleAt(const juce::AudioBuffer<float>& buffer, int index)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (std::abs(buffer.getSample(c, index)) > audibleThreshold)
            return true;
    return false;
}

// The valid region as buffer indices [first, end).
std::pair<int, int> validRegion(const Capture& capture)
{
    const int size = capture.buffer->getNumSamples();
    const int first = std::clamp(capture.offset, 0, size);
    const int end = static_cast<int>(
        std::min<std::int64_t>(static_cast<std::int64_t>(first) + std::max(capture.length, 0), size));
    return {first, end};
}

Kept makeKept(std::int64_t start, std::int64_t end, double startBeat, double lengthBeats, double loop)
{
    Kept kept;
    kept.start = clampToInt(start);
    kept.length = clampToInt(end - start);
    kept.startBeat = startBeat;
    kept.lengthBeats = lengthBeats;
    kept.loopLengthBeats = loop;
    return kept;
}
} // namespace

Kept keptRange(const TempoMap& tempo, const Capture& capture, double startBeat, double lengthBeats)
{
    if (capture.buffer == nullptr || !(lengthBeats > 0.0) || !(capture.sampleRate > 0.0))
        return {};
    const auto s = keptPosition(tempo, capture, startBeat);
    const auto e = keptPosition(tempo, capture, startBeat + lengthBeats);
    return finishKept(capture, true, makeKept(s, e, startBeat, lengthBeats, 0.0));
}

Kept keptLoop(const TempoMap& tempo, const Capture& capture, double startBeat, double lengthBeats,
              double loopLengthBeats)
{
    if (capture.buffer == nullptr || !(lengthBeats > 0.0) || !(loopLengthBeats > 0.0) ||
        !(capture.sampleRate > 0.0))
        return {};
    const auto s = std::max<std::int64_t>(keptPosition(tempo, capture, startBeat + loopLengthBeats), 0);
    const auto e = keptPosition(tempo, capture, startBeat + 2.0 * loopLengthBeats);
    if (e - s <= 0)
        return {};
    auto kept = makeKept(s, e, startBeat, lengthBeats, loopLengthBeats);
    kept.ok = true;
    return kept;
}

Kept keptWithTail(const TempoMap& tempo, const MeterMap& meter, const Capture& capture, double startBeat,
                  double endBeat)
{
    if (!(startBeat < endBeat) || capture.buffer == nullptr || !(capture.sampleRate > 0.0))
        return {};
    const auto [first, end] = validRegion(capture);
    int last = -1;
    for (int i = end - 1; i >= first; --i)
        if (audibleAt(*capture.buffer, i))
        {
            last = i - capture.offset;
            break;
        }
    if (last >= 0)
    {
        const double c =
            tempo.secondsToBeats(static_cast<double>(capture.startSample + last + 1) / capture.sampleRate);
        if (c > endBeat + 1e-6)
            endBeat = std::max(endBeat, barUp(meter, c));
    }
    const auto s = keptPosition(tempo, capture, startBeat);
    const auto e = keptPosition(tempo, capture, endBeat);
    return finishKept(capture, true, makeKept(s, e, startBeat, endBeat - startBeat, 0.0));
}

Kept keptAudibleBars(const TempoMap& tempo, const MeterMap& meter, const Capture& capture, bool useRange,
                     double rangeStartBeat, double rangeEndBeat)
{
    if (capture.buffer == nullptr || !(capture.sampleRate > 0.0))
        return {};
    const auto [first, end] = validRegion(capture);
    int firstAudible = -1, lastAudible = -1;
    for (int i = first; i < end; ++i)
        if (audibleAt(*capture.buffer, i))
        {
            firstAudible = i - capture.offset;
            break;
        }
    if (firstAudible >= 0)
        for (int i = end - 1; i >= first; --i)
            if (audibleAt(*capture.buffer, i))
            {
                lastAudible = i - capture.offset;
                break;
            }
    const bool found = firstAudible >= 0;
    double audibleStart = 0.0, audibleEnd = 0.0;
    if (found)
    {
        audibleStart = tempo.secondsToBeats(static_cast<double>(capture.startSample + firstAudible) /
                                            capture.sampleRate);
        audibleEnd = tempo.secondsToBeats(static_cast<double>(capture.startSample + lastAudible + 1) /
                                          capture.sampleRate);
    }
    const auto range =
        barAlignedRange(meter, useRange, found, rangeStartBeat, rangeEndBeat, audibleStart, audibleEnd);
    if (!range.ok)
        return {};
    const auto s = keptPosition(tempo, capture, range.startBeat);
    const auto e = keptPosition(tempo, capture, range.endBeat);
    return finishKept(capture, true, makeKept(s, e, range.startBeat, range.endBeat - range.startBeat, 0.0));
}

Kept finishKept(const Capture& capture, bool fadeIfCut, Kept kept)
{
    if (kept.start < 0)
    {
        kept.length += kept.start;
        kept.start = 0;
    }
    if (kept.length <= 0)
        return {};
    if (fadeIfCut && capture.buffer != nullptr)
    {
        // The fade writes into the caller's own capture.
        auto& buffer = const_cast<juce::AudioBuffer<float>&>(*capture.buffer);
        const int fade = static_cast<int>(std::llround(capture.sampleRate * 0.01));
        const std::int64_t end = static_cast<std::int64_t>(kept.start) + kept.length;
        if (end > capture.length)
        {
            const int valid = std::max(0, std::min(kept.length, capture.length - kept.start));
            fadeOutEndIfAudible(buffer, capture.offset + kept.start, valid, fade, audibleThreshold);
        }
        else
        {
            const int size = buffer.getNumSamples();
            const int from = static_cast<int>(std::clamp<std::int64_t>(capture.offset + end, 0, size));
            const int until = static_cast<int>(
                std::min<std::int64_t>(from + std::max<std::int64_t>(capture.length - end, 0), size));
            bool audibleAfter = false;
            for (int i = from; i < until && !audibleAfter; ++i)
                audibleAfter = audibleAt(buffer, i);
            if (audibleAfter)
                fadeOutEndIfAudible(buffer, capture.offset + kept.start, kept.length, fade, audibleThreshold);
        }
    }
    kept.ok = true;
    return kept;
}

bool fadeOutEndIfAudible(juce::AudioBuffer<float>& buffer, int start, int count, int fadeLength,
                         float threshold)
{
    const int size = buffer.getNumSamples();
    const int s = std::clamp(start, 0, size);
    const int n = std::clamp(count, 0, size - s);
    const int f = fadeLength < 0 ? 0 : std::min(fadeLength, n);
    if (f <= 0)
        return false;
    const int fs = s + n - f;
    bool loud = false;
    for (int c = 0; c < buffer.getNumChannels() && !loud; ++c)
        for (int j = 0; j < f && !loud; ++j)
            loud = std::abs(buffer.getSample(c, fs + j)) > threshold;
    if (!loud)
        return false;
    if (buffer.hasBeenCleared())
        return true;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* samples = buffer.getWritePointer(c, fs);
        for (int j = 0; j < f; ++j)
            samples[j] *= 1.0f - static_cast<float>(j) / static_cast<float>(f);
    }
    return true;
}

BarRange barAlignedRange(const MeterMap& meter, bool useRange, bool haveAudible, double rangeStartBeat,
                         double rangeEndBeat, double audibleStartBeat, double audibleEndBeat)
{
    if (!useRange && !haveAudible)
        return {};
    double start = rangeStartBeat, end = rangeEndBeat;
    if (useRange && haveAudible)
    {
        start = std::min(rangeStartBeat, audibleStartBeat);
        end = std::max(rangeEndBeat, audibleEndBeat);
    }
    else if (haveAudible)
    {
        start = audibleStartBeat;
        end = audibleEndBeat;
    }
    BarRange range;
    range.ok = true;
    range.startBeat = barDown(meter, start);
    range.endBeat = barUp(meter, end);
    if (range.endBeat <= range.startBeat + 1e-9)
        range.endBeat = meter.barToBeats(meter.beatToBarPosition(std::max(range.startBeat, 0.0)).bar + 1);
    return range;
}

double barLineAtOrAfter(const MeterMap& meter, double beat)
{
    return barUp(meter, beat);
}

double tailEndBar(const TempoMap& tempo, const MeterMap& meter, double endBeat)
{
    return barUp(meter, tempo.secondsToBeats(tempo.beatsToSeconds(endBeat) + 2.0));
}
} // namespace Corvane::Bounce
