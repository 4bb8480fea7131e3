#include "Corvane/AI/PitchRenderStage.h"

#include "Corvane/Common/RtSanity.h"
#include "Corvane/Dsp/TimeStretch.h"

#include <algorithm>
#include <cmath>

namespace
{
double midiOf(double hz)
{
    return 69.0 + 12.0 * std::log2(hz / 440.0);
}

// Median of the voiced frames inside [start, end).
double medianF0(const Corvane::PitchContour& contour, std::int64_t start, std::int64_t end)
{
    std::vector<float> voiced;
    for (auto s = std::max<std::int64_t>(start, 0); s < end; s += contour.hopSize)
        if (const float f = contour.f0AtSample(s); f > 0.0f)
            voiced.push_back(f);
    if (voiced.empty())
        return 0.0;
    std::nth_element(voiced.begin(), voiced.begin() + static_cast<long>(voiced.size() / 2), voiced.end());
    return voiced[voiced.size() / 2];
}
} // namespace

namespace Corvane
{
std::vector<PitchRenderStage::Segment> PitchRenderStage::correctionSegments(const PitchContour& contour,
                                                                            const PitchRenderPlan& plan)
{
    std::vector<Segment> segments;
    if (!plan.enabled || contour.empty() || contour.hopSize <= 0)
        return segments;

    auto add = [&](std::int64_t start, std::int64_t end, double f0, int target, float strength, float cents)
    {
        if (end <= start || !(f0 > 0.0))
            return;
        const double detected = midiOf(f0);
        const double wanted = target >= 0 ? static_cast<double>(target) : std::round(detected);
        const double shift = juce::jlimit(0.0f, 1.0f, strength) * (wanted - detected) + cents / 100.0;
        if (std::abs(shift) > 1e-4) // 0.01 cent
            segments.push_back({start, end, shift});
    };

    if (!plan.notes.empty())
    {
        for (const auto& note : plan.notes)
        {
            const bool edited =
                note.targetMidi >= 0 || std::abs(note.offsetCents) > 1e-4f || note.strength >= 0.0f;
            if (!edited && !plan.correctAll)
                continue;
            const double f0 =
                note.medianF0 > 0.0f ? note.medianF0 : medianF0(contour, note.startSample, note.endSample);
            const float strength = note.strength >= 0.0f ? note.strength : plan.strength;
            const int target =
                note.targetMidi >= 0 ? note.targetMidi : (plan.correctAll || note.strength >= 0.0f ? -1 : -2);
            if (target == -2) // only an offset: keep the detected pitch
                add(note.startSample, note.endSample, f0, static_cast<int>(std::lround(midiOf(f0))), 0.0f,
                    note.offsetCents);
            else
                add(note.startSample, note.endSample, f0, target, strength, note.offsetCents);
        }
        return segments;
    }

    if (!plan.correctAll)
        return segments;
    // No notes: every voiced run of at least four frames is one note.
    const auto frames = static_cast<std::int64_t>(contour.f0Hz.size());
    for (std::int64_t f = 0; f < frames;)
    {
        if (contour.f0Hz[static_cast<size_t>(f)] <= 0.0f)
        {
            ++f;
            continue;
        }
        auto end = f;
        while (end < frames && contour.f0Hz[static_cast<size_t>(end)] > 0.0f)
            ++end;
        if (end - f >= 4)
        {
            const auto start = f * contour.hopSize, stop = end * contour.hopSize;
            add(start, stop, medianF0(contour, start, stop), -1, plan.strength, 0.0f);
        }
        f = end;
    }
    return segments;
}

bool PitchRenderStage::hasCorrection(const PitchContour& contour, const PitchRenderPlan& plan)
{
    return !correctionSegments(contour, plan).empty();
}

void PitchRenderStage::apply(juce::AudioBuffer<float>& buffer, const PitchRenderPlan& plan,
                             const PitchContour& contour, double sampleRate)
{
    RtSanity::check("PitchRenderStage::apply");
    const auto length = static_cast<std::int64_t>(buffer.getNumSamples());
    const int fade = std::max(1, static_cast<int>(sampleRate * 0.005));
    for (const auto& segment : correctionSegments(contour, plan))
    {
        const auto start = std::clamp<std::int64_t>(segment.start, 0, length);
        const auto end = std::clamp<std::int64_t>(segment.end, 0, length);
        const int count = static_cast<int>(end - start);
        if (count < 2 * fade + 1)
            continue;
        juce::AudioBuffer<float> part(buffer.getNumChannels(), count);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            part.copyFrom(c, 0, buffer, c, static_cast<int>(start), count);
        juce::AudioBuffer<float> shifted;
        if (!pitchShiftBuffer(part, shifted, sampleRate, segment.semitones) ||
            shifted.getNumSamples() < count || shifted.getNumChannels() < buffer.getNumChannels())
            continue;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* out = buffer.getWritePointer(c, static_cast<int>(start));
            const auto* in = shifted.getReadPointer(c);
            for (int i = 0; i < count; ++i)
            {
                const int edge = std::min(i, count - 1 - i);
                const float w = edge >= fade ? 1.0f : static_cast<float>(edge) / static_cast<float>(fade);
                out[i] = w * in[i] + (1.0f - w) * out[i];
            }
        }
    }
}
} // namespace Corvane
