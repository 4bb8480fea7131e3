#include "Corvane/AI/PitchAnalysis.h"

#include "Corvane/Common/RtSanity.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
float PitchContour::f0AtSample(std::int64_t sample) const noexcept
{
    if (sample < 0 || hopSize <= 0)
        return 0.0f;
    const auto frame = static_cast<size_t>(sample / hopSize);
    return frame < f0Hz.size() ? f0Hz[frame] : 0.0f;
}

std::shared_ptr<const PitchContour> analysePitchContour(const juce::AudioBuffer<float>& audio,
                                                        double sampleRate)
{
    const int channels = audio.getNumChannels();
    const int length = audio.getNumSamples();
    if (channels <= 0 || length <= 0 || !(sampleRate > 0.0))
        return {};

    std::vector<float> mono(static_cast<size_t>(length), 0.0f);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::add(mono.data(), audio.getReadPointer(c), length);
    juce::FloatVectorOperations::multiply(mono.data(), 1.0f / static_cast<float>(channels), length);

    auto contour = std::make_shared<PitchContour>();
    contour->sampleRate = sampleRate;
    contour->hopSize = 512;
    const int window = 1024;
    const int minLag = std::max(2, static_cast<int>(sampleRate / 1500.0));
    const int maxLag = std::min(window - 1, static_cast<int>(sampleRate / 50.0));
    const int frames = (length + contour->hopSize - 1) / contour->hopSize;
    contour->f0Hz.assign(static_cast<size_t>(frames), 0.0f);
    std::vector<double> diff(static_cast<size_t>(maxLag + 2), 0.0);

    for (int f = 0; f < frames; ++f)
    {
        const int start = f * contour->hopSize;
        if (start + window + maxLag > length || maxLag <= minLag)
            continue;
        const float* x = mono.data() + start;
        double energy = 0.0;
        for (int i = 0; i < window; ++i)
            energy += static_cast<double>(x[i]) * x[i];
        if (energy / window < 1e-7)
            continue; // silence is unvoiced
        double running = 0.0;
        int best = -1;
        for (int lag = 1; lag <= maxLag; ++lag)
        {
            double d = 0.0;
            for (int i = 0; i < window; ++i)
            {
                const double delta = static_cast<double>(x[i]) - x[i + lag];
                d += delta * delta;
            }
            running += d;
            diff[static_cast<size_t>(lag)] = running > 0.0 ? d * lag / running : 1.0;
        }
        for (int lag = minLag; lag <= maxLag; ++lag)
            if (diff[static_cast<size_t>(lag)] < 0.15)
            {
                while (lag + 1 <= maxLag &&
                       diff[static_cast<size_t>(lag + 1)] < diff[static_cast<size_t>(lag)])
                    ++lag;
                best = lag;
                break;
            }
        if (best < 0)
            continue;
        // Parabolic refinement of the dip.
        double refined = best;
        if (best > 1 && best < maxLag)
        {
            const double a = diff[static_cast<size_t>(best - 1)], b = diff[static_cast<size_t>(best)],
                         c = diff[static_cast<size_t>(best + 1)];
            const double denominator = a - 2.0 * b + c;
            if (std::abs(denominator) > 1e-12)
                refined += 0.5 * (a - c) / denominator;
        }
        contour->f0Hz[static_cast<size_t>(f)] = static_cast<float>(sampleRate / refined);
    }
    // Frames too close to the end to analyse take the last voiced value.
    for (int f = 1; f < frames; ++f)
        if (contour->f0Hz[static_cast<size_t>(f)] == 0.0f && f * contour->hopSize + window + maxLag > length)
            contour->f0Hz[static_cast<size_t>(f)] = contour->f0Hz[static_cast<size_t>(f - 1)];
    return contour;
}

PitchAnalysisCache& PitchAnalysisCache::instance()
{
    static PitchAnalysisCache cache;
    return cache;
}

std::shared_ptr<const PitchContour> PitchAnalysisCache::getOrCompute(std::int64_t ownerId,
                                                                     const juce::String& signature,
                                                                     const juce::AudioBuffer<float>& audio,
                                                                     double sampleRate)
{
    RtSanity::check("PitchAnalysisCache::getOrCompute");
    if (auto found = find(ownerId, signature))
        return found;
    auto contour = analysePitchContour(audio, sampleRate);
    if (contour != nullptr)
        store(ownerId, signature, contour);
    return contour;
}

std::shared_ptr<const PitchContour> PitchAnalysisCache::find(std::int64_t ownerId,
                                                             const juce::String& signature) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    for (const auto& entry : entries)
        if (entry.ownerId == ownerId && entry.signature == signature)
            return entry.contour;
    return {};
}

void PitchAnalysisCache::store(std::int64_t ownerId, const juce::String& signature,
                               std::shared_ptr<const PitchContour> contour)
{
    const std::lock_guard<std::mutex> lock(mutex);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Entry& e)
                                 { return e.ownerId == ownerId && e.signature == signature; }),
                  entries.end());
    if (entries.size() >= capacity)
        entries.erase(entries.begin());
    entries.push_back({ownerId, signature, std::move(contour)});
}

void PitchAnalysisCache::clear()
{
    const std::lock_guard<std::mutex> lock(mutex);
    entries.clear();
}
} // namespace Corvane
