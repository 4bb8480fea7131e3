#include "Corvane/Engine/LoopStateManager.h"

#include <cmath>
#include <memory>
#include <new>

namespace
{
void stage(LoopStateManager& m, std::int64_t clipId, std::int32_t kind, std::uint8_t mode)
{
    m.previewTarget.store(clipId);
    m.previewKind.store(kind);
    m.previewActive.store(1);
    m.editorModeOwner.store(clipId);
    m.editorMode.store(mode);
}

template <typename T, typename... Args> std::shared_ptr<const T> makePayload(Args&&... args)
{
    try
    {
        return std::make_shared<const T>(T{std::forward<Args>(args)...});
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
} // namespace

void LoopStateManager::startMidiPreview(const juce::MidiMessageSequence& sequence, std::int64_t clipId,
                                        double start, double end)
{
    auto payload = makePayload<MidiPreviewPayload>(sequence);
    if (payload == nullptr)
        return;
    midiPayload.publish(std::move(payload), blockCounter);
    startSeconds.store(start);
    endSeconds.store(end);
    stage(*this, clipId, 1, clipId != 0 ? modeMidiClip : modeNoOwningClip);
}

void LoopStateManager::startSamplePreview(const juce::AudioBuffer<float>& buffer, std::int64_t clipId,
                                          double start, double end, double sampleRate, float gain,
                                          double fadeInSeconds, double fadeOutSeconds, float fadeInCurve,
                                          float fadeOutCurve)
{
    const double length = sampleRate > 0.0 ? buffer.getNumSamples() / sampleRate : 0.0;
    auto payload = makePayload<SamplePreviewPayload>(buffer, sampleRate, length, gain, fadeInSeconds,
                                                     fadeOutSeconds, fadeInCurve, fadeOutCurve);
    if (payload == nullptr)
        return;
    samplePayload.publish(std::move(payload), blockCounter);
    startSeconds.store(std::max(start, 0.0));
    endSeconds.store(end);
    stage(*this, clipId, 2, clipId != 0 ? modeSampleClip : modeNoOwningClip);
}

void LoopStateManager::startContentRangePreview(std::int64_t clipId, double start, double end) noexcept
{
    startSeconds.store(start);
    endSeconds.store(end);
    stage(*this, clipId, 3, modeRangeClip);
}

void LoopStateManager::stopPreview()
{
    const bool wasActive = previewActive.load() == 1;
    samplePayload.publish(nullptr, blockCounter);
    midiPayload.publish(nullptr, blockCounter);
    if (wasActive)
    {
        startSeconds.store(0.0);
        endSeconds.store(-1.0);
    }
    previewTarget.store(0);
    previewKind.store(0);
    previewActive.store(0);
    editorModeOwner.store(0);
    editorMode.store(modeIdle);
}

void LoopStateManager::resetToRange(double start, double end)
{
    samplePayload.publish(nullptr, blockCounter);
    midiPayload.publish(nullptr, blockCounter);
    startSeconds.store(start);
    endSeconds.store(end >= 0.0 ? end : -1.0);
    previewKind.store(0);
    previewTarget.store(0);
    previewActive.store(0);
    editorModeOwner.store(0);
    editorMode.store(modeIdle);
}

bool LoopStateManager::updateSamplePreviewShape(float gain, double fadeInSeconds, double fadeOutSeconds,
                                                float fadeInCurve, float fadeOutCurve)
{
    const auto published = samplePayload.load();
    if (published == nullptr)
        return false;
    if (published->gain == gain && published->fadeInSeconds == fadeInSeconds &&
        published->fadeOutSeconds == fadeOutSeconds && published->fadeInCurve == fadeInCurve &&
        published->fadeOutCurve == fadeOutCurve)
        return false;
    auto payload =
        makePayload<SamplePreviewPayload>(published->buffer, published->sampleRate, published->lengthSeconds,
                                          gain, fadeInSeconds, fadeOutSeconds, fadeInCurve, fadeOutCurve);
    if (payload == nullptr)
        return false;
    samplePayload.publish(std::move(payload), blockCounter);
    return true;
}

void LoopStateManager::setSamplePreviewGain(float gain)
{
    if (const auto published = samplePayload.load())
        updateSamplePreviewShape(gain, published->fadeInSeconds, published->fadeOutSeconds,
                                 published->fadeInCurve, published->fadeOutCurve);
}

void LoopStateManager::setTimelineOffset(std::int64_t clipId, double offsetBeats) noexcept
{
    const double value = std::isfinite(offsetBeats) ? offsetBeats : 0.0;
    if (timelineOffsetOwner.load() == clipId)
    {
        timelineOffsetBeats.store(value);
        return;
    }
    // A reader that sees the new owner also sees its offset.
    timelineOffsetOwner.store(0);
    timelineOffsetBeats.store(value);
    timelineOffsetOwner.store(clipId);
}

void LoopStateManager::setEditorMode(std::uint8_t mode, std::int64_t owner) noexcept
{
    editorModeOwner.store(owner);
    editorMode.store(mode);
}
