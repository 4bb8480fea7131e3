#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Corvane
{
// The detected pitch of a clip's audio, one value per hop (0 = unvoiced).
struct PitchContour
{
    double sampleRate = 44100.0;
    int hopSize = 512;
    std::vector<float> f0Hz;

    bool empty() const noexcept { return f0Hz.empty(); }
    // Pitch of the frame covering the sample, 0 when unvoiced or outside.
    float f0AtSample(std::int64_t sample) const noexcept;
};

// Monophonic pitch of the channel mix, frame by frame (difference function
// with a cumulative-mean threshold). Empty for empty audio or a bad rate.
std::shared_ptr<const PitchContour> analysePitchContour(const juce::AudioBuffer<float>& audio,
                                                        double sampleRate);

// The process-wide analyses, keyed by the clip's source content id and the
// material's render signature; the eight newest are kept. Thread-safe.
class PitchAnalysisCache
{
public:
    static PitchAnalysisCache& instance();

    // Runs the analysis on a miss (long); null when none is possible.
    std::shared_ptr<const PitchContour> getOrCompute(std::int64_t ownerId, const juce::String& signature,
                                                     const juce::AudioBuffer<float>& audio,
                                                     double sampleRate);
    std::shared_ptr<const PitchContour> find(std::int64_t ownerId, const juce::String& signature) const;
    void store(std::int64_t ownerId, const juce::String& signature,
               std::shared_ptr<const PitchContour> contour);
    void clear();

private:
    struct Entry
    {
        std::int64_t ownerId = 0;
        juce::String signature;
        std::shared_ptr<const PitchContour> contour;
    };
    static constexpr size_t capacity = 8;
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};
} // namespace Corvane
