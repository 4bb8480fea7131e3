#pragma once

#include "Corvane/AI/PitchAnalysis.h"
#include "Corvane/AI/PitchRenderPlan.h"

#include <vector>

namespace Corvane
{
// Renders a pitch correction plan into audio: each corrected note (or, with
// correctAll and no notes, each voiced run of the contour) is shifted by
// strength x (target - detected) + its cent offset, with short crossfades at
// its edges. Worker threads only.
class PitchRenderStage
{
public:
    struct Segment
    {
        std::int64_t start = 0;
        std::int64_t end = 0;
        double semitones = 0.0;
    };

    // The shifts the plan asks of this audio; segments without a shift are left out.
    static std::vector<Segment> correctionSegments(const PitchContour& contour, const PitchRenderPlan& plan);
    static bool hasCorrection(const PitchContour& contour, const PitchRenderPlan& plan);
    static void apply(juce::AudioBuffer<float>& buffer, const PitchRenderPlan& plan,
                      const PitchContour& contour, double sampleRate);
};
} // namespace Corvane
