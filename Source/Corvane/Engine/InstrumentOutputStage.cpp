#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/TrackMidiStages.h"

#include <cmath>

namespace Corvane
{
namespace
{
// Instrument-output pan without a step at the centre: unity there, each
// side reaching full level at its end.
void panGains(float pan, float& left, float& right) noexcept
{
    const float theta = (pan + 1.0f) * 0.25f * juce::MathConstants<float>::pi;
    left = std::min(1.0f, juce::MathConstants<float>::sqrt2 * std::cos(theta));
    right = std::min(1.0f, juce::MathConstants<float>::sqrt2 * std::sin(theta));
}

void applyRamp(juce::AudioBuffer<float>& buffer, int channel, int n, float from, float to) noexcept
{
    auto* samples = buffer.getWritePointer(channel);
    const float step = (to - from) / static_cast<float>(n);
    for (int k = 0; k < n; ++k)
        samples[k] *= from + static_cast<float>(k) * step;
}
} // namespace

void applyInstrumentOutputGainPan(const TrackRenderJob& job, bool useEffectiveValues) noexcept
{
    if (!job.isValid())
        return;
    auto& state = job.track->midiState;
    auto& buffer = job.scratch->main;
    const int n = buffer.getNumSamples();
    const float db = useEffectiveValues ? state.effectiveInstrumentGainDb : job.instrumentOutputGainDb;
    const float panValue = useEffectiveValues ? state.effectiveInstrumentPan : job.instrumentOutputPan;

    const float target = (db <= -59.9f || !(db > -100.0f)) ? 0.0f : std::pow(10.0f, 0.05f * db);
    const float previous = std::isfinite(state.lastInstrumentGain) ? state.lastInstrumentGain : target;
    if (n >= 1)
    {
        if (target != previous)
        {
            if (!buffer.hasBeenCleared())
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    applyRamp(buffer, c, n, previous, target);
        }
        else if (target == 0.0f)
        {
            if (!buffer.hasBeenCleared())
                buffer.clear();
        }
        else if (std::abs(db) > 0.01f && !buffer.hasBeenCleared())
        {
            buffer.applyGain(target);
        }
        state.lastInstrumentGain = target;
    }

    const float p = std::clamp(std::isfinite(panValue) ? panValue : 0.0f, -1.0f, 1.0f);
    const float previousPan = std::isfinite(state.lastInstrumentPan) ? state.lastInstrumentPan : p;
    if (n > 0 && buffer.getNumChannels() > 0)
    {
        if (p != previousPan)
        {
            if (!buffer.hasBeenCleared())
            {
                float fromLeft = 0.0f, fromRight = 0.0f, toLeft = 0.0f, toRight = 0.0f;
                panGains(previousPan, fromLeft, fromRight);
                panGains(p, toLeft, toRight);
                applyRamp(buffer, 0, n, fromLeft, toLeft);
                if (buffer.getNumChannels() > 1)
                    applyRamp(buffer, 1, n, fromRight, toRight);
            }
        }
        else if (std::abs(p) > 0.0001f && !buffer.hasBeenCleared())
        {
            float left = 1.0f, right = 1.0f;
            panGains(p, left, right);
            buffer.applyGain(0, 0, n, left);
            if (buffer.getNumChannels() > 1)
                buffer.applyGain(1, 0, n, right);
        }
        state.lastInstrumentPan = p;
    }
}

void addInputChannels(juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source,
                      int channelIndex, bool stereo, float gain) noexcept
{
    const int m = std::min(destination.getNumSamples(), source.getNumSamples());
    const int sourceChannels = source.getNumChannels();
    const int destinationChannels = destination.getNumChannels();
    if (m <= 0 || sourceChannels <= 0 || destinationChannels <= 0)
        return;
    const int effective = channelIndex < 0 && !stereo ? 0 : channelIndex;
    if ((stereo && channelIndex < 0) || effective >= sourceChannels)
    {
        for (int i = 0; i < std::min(sourceChannels, destinationChannels); ++i)
            addChannelWithGain(destination, i, 0, source, i, 0, gain, m);
        if (sourceChannels == 1 && destinationChannels >= 2)
            addChannelWithGain(destination, 1, 0, source, 0, 0, gain, m);
        return;
    }
    const int c = std::max(channelIndex, 0);
    addChannelWithGain(destination, 0, 0, source, c, 0, gain, m);
    if (destinationChannels >= 2)
        addChannelWithGain(destination, 1, 0, source, stereo && c + 1 < sourceChannels ? c + 1 : c, 0, gain,
                           m);
}

void addMonitoredInput(const TrackRenderJob& job, const juce::AudioBuffer<float>& input) noexcept
{
    if (!job.isValid() || job.monitor == 0 || input.getNumSamples() < 1)
        return;
    const float db = job.audioInputGainDb;
    const float gain = (db <= -99.9f || !(db > -100.0f)) ? 0.0f : std::pow(10.0f, 0.05f * db);
    addInputChannels(job.scratch->main, input, job.audioInputChannelIndex, job.audioInputStereo != 0, gain);
}

void clearAfterSegmentEnd(const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    const auto& context = *job.context;
    auto& buffer = job.scratch->main;
    const int e = context.endOffset;
    if (context.endInBlock == 0 || e < 0 || e >= buffer.getNumSamples() || buffer.getNumChannels() < 1 ||
        buffer.hasBeenCleared())
        return;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear(buffer.getWritePointer(c) + e, buffer.getNumSamples() - e);
}
} // namespace Corvane

namespace Corvane
{
void discardInstrumentOutputAutomation(const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    auto& state = job.track->midiState;
    state.automatedInstrumentGainDb.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
    state.automatedInstrumentPan.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
}

juce::AudioBuffer<float> monitoredInputView(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept
{
    if (!job.isValid() || job.monitor == 0 || job.context->offline != 0)
        return {};
    auto& input = engine.inputCopyBuffer;
    const int offset = job.context->segmentOffset;
    const int length = std::min(job.context->numSamples, input.getNumSamples() - offset);
    const int channels = std::min(input.getNumChannels(), 32);
    if (length <= 0 || channels <= 0 || offset < 0)
        return {};
    float* pointers[32] = {};
    for (int c = 0; c < channels; ++c)
        pointers[c] = input.getWritePointer(c) + offset;
    // Fewer than 32 channels use the buffer's own pointer space: no allocation.
    return juce::AudioBuffer<float>(pointers, channels, length);
}
} // namespace Corvane
