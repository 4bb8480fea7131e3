#include "Corvane/AI/PitchRenderPlan.h"
#include "Corvane/Engine/TrackContent.h"

juce::String TrackContent::pitchSourceSignature() const
{
    return Corvane::pitchRenderSignature(Corvane::sampleEditOpsToVar(*this), sampleReverse, sampleRemoveDc,
                                         sampleReversePolarity, sampleNormalize, sampleFilePath,
                                         sourceBuffer.getNumSamples());
}

bool TrackContent::needsPitchRender() const
{
    return !pitchEdits.isVoid() && Corvane::PitchRenderPlan::fromVar(pitchEdits).needsRender();
}

std::uint64_t TrackContent::beginPitchRender() noexcept
{
    pitchRenderPending.value = true;
    return ++pitchRenderGeneration.value;
}

void TrackContent::cancelPitchRender() noexcept
{
    ++pitchRenderGeneration.value;
    pitchRenderPending.value = false;
}

bool TrackContent::acceptPitchRender(std::uint64_t token, const juce::String& signature,
                                     std::shared_ptr<const juce::AudioBuffer<float>> source,
                                     std::shared_ptr<const juce::AudioBuffer<float>> rendered)
{
    // A superseded render leaves the newer one pending.
    if (token != pitchRenderGeneration.value || !pitchRenderPending.value)
        return false;
    bool accepted = false;
    if (source != nullptr && source == sampleBuffer && pitchSourceSignature() == signature)
    {
        const auto plan = Corvane::PitchRenderPlan::fromVar(pitchEdits);
        if (plan.needsRender() && plan.renderSignature == signature)
        {
            if (rendered != nullptr)
                sampleBuffer = std::move(rendered);
            prePitchSampleBuffer = std::move(source);
            accepted = true;
        }
    }
    pitchRenderPending.value = false;
    return accepted;
}
