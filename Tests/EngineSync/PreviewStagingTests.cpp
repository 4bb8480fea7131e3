#include "Corvane/Engine/LoopStateManager.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
juce::AudioBuffer<float> ramp(int samples)
{
    juce::AudioBuffer<float> buffer(2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(c, i, static_cast<float>(i) / samples);
    return buffer;
}

// Starting each kind of preview: its payload, range, target, kind and the
// editor mode (5 for a browser preview without a clip); the sample start is
// raised to 0, the MIDI one is not.
TEST(PreviewStaging, StartsStageTheirPayloadRangeAndMode)
{
    LoopStateManager m;
    juce::MidiMessageSequence notes;
    notes.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0.0);
    m.startMidiPreview(notes, 42, -2.0, 3.0);
    ASSERT_NE(m.midiPayload.current(), nullptr);
    EXPECT_EQ(m.midiPayload.current()->sequence.getNumEvents(), 1);
    EXPECT_EQ(m.startSeconds.load(), -2.0);
    EXPECT_EQ(m.endSeconds.load(), 3.0);
    EXPECT_EQ(m.previewTarget.load(), 42);
    EXPECT_EQ(m.previewKind.load(), 1);
    EXPECT_TRUE(m.ownsTransport());
    EXPECT_EQ(m.editorModeOwner.load(), 42);
    EXPECT_EQ(m.editorMode.load(), LoopStateManager::modeMidiClip);

    m.startSamplePreview(ramp(4800), 0, -2.0, -1.0, 48000.0, 0.5f, 0.01, 0.02, 0.3f, 0.7f);
    const auto* sample = m.samplePayload.current();
    ASSERT_NE(sample, nullptr);
    EXPECT_DOUBLE_EQ(sample->lengthSeconds, 0.1);
    EXPECT_EQ(sample->gain, 0.5f);
    EXPECT_EQ(sample->fadeOutCurve, 0.7f);
    EXPECT_EQ(m.startSeconds.load(), 0.0);
    EXPECT_EQ(m.previewTarget.load(), 0);
    EXPECT_EQ(m.previewKind.load(), 2);
    EXPECT_EQ(m.editorMode.load(), LoopStateManager::modeNoOwningClip);
    // Each start leaves the other kind's payload alone.
    EXPECT_NE(m.midiPayload.current(), nullptr);

    m.startContentRangePreview(7, 1.0, 2.0);
    EXPECT_EQ(m.previewKind.load(), 3);
    EXPECT_EQ(m.editorMode.load(), LoopStateManager::modeRangeClip);
    EXPECT_EQ(m.editorModeOwner.load(), 7);
}

// Stop clears the payloads and the staged preview, and resets the range only
// when a preview was staged; reset-to-range turns a negative end into -1.
TEST(PreviewStaging, StopAndResetClearPayloadsAndFlags)
{
    LoopStateManager m;
    m.setRange(1.5, 4.0);
    m.stopPreview();
    EXPECT_EQ(m.startSeconds.load(), 1.5);
    EXPECT_EQ(m.endSeconds.load(), 4.0);
    EXPECT_EQ(m.editorMode.load(), LoopStateManager::modeIdle);

    m.startSamplePreview(ramp(480), 3, 0.5, 2.0, 48000.0, 1.0f, 0.0, 0.0, 0.5f, 0.5f);
    m.stopPreview();
    EXPECT_EQ(m.samplePayload.current(), nullptr);
    EXPECT_EQ(m.startSeconds.load(), 0.0);
    EXPECT_EQ(m.endSeconds.load(), -1.0);
    EXPECT_FALSE(m.ownsTransport());
    EXPECT_EQ(m.previewTarget.load(), 0);
    EXPECT_EQ(m.editorModeOwner.load(), 0);

    juce::MidiMessageSequence notes;
    m.startMidiPreview(notes, 9, 0.0, 1.0);
    m.resetToRange(2.0, -0.5);
    EXPECT_EQ(m.midiPayload.current(), nullptr);
    EXPECT_EQ(m.startSeconds.load(), 2.0);
    EXPECT_EQ(m.endSeconds.load(), -1.0);
    EXPECT_EQ(m.previewActive.load(), 0);
    EXPECT_EQ(m.editorMode.load(), LoopStateManager::modeIdle);
}

// A shape change republishes a copy of the same audio; the payload's own
// values (or no payload at all) publish nothing.
TEST(PreviewStaging, SampleShapeChangesRepublishOnlyWhenSomethingDiffers)
{
    LoopStateManager m;
    EXPECT_FALSE(m.updateSamplePreviewShape(1.0f, 0.0, 0.0, 0.5f, 0.5f));
    m.setSamplePreviewGain(0.3f);
    EXPECT_EQ(m.samplePayload.current(), nullptr);

    m.startSamplePreview(ramp(960), 5, 0.0, -1.0, 48000.0, 1.0f, 0.0, 0.0, 0.5f, 0.5f);
    const auto* first = m.samplePayload.current();
    EXPECT_FALSE(m.updateSamplePreviewShape(1.0f, 0.0, 0.0, 0.5f, 0.5f));
    EXPECT_EQ(m.samplePayload.current(), first);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(m.updateSamplePreviewShape(1.0f, 0.0, 0.25, 0.5f, 0.5f));
    const auto* second = m.samplePayload.current();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->fadeOutSeconds, 0.25);
    EXPECT_EQ(second->buffer.getNumSamples(), 960);
    EXPECT_EQ(second->buffer.getSample(1, 480), 0.5f);
    EXPECT_DOUBLE_EQ(second->lengthSeconds, 0.02);
    EXPECT_TRUE(m.updateSamplePreviewShape(nan, 0.0, 0.25, 0.5f, 0.5f));
    m.setSamplePreviewGain(0.25f);
    EXPECT_EQ(m.samplePayload.current()->gain, 0.25f);
    EXPECT_EQ(m.samplePayload.current()->fadeOutSeconds, 0.25);
    EXPECT_EQ(m.previewTarget.load(), 5);
}

TEST(PreviewStaging, TimelineOffsetAndEditorMode)
{
    LoopStateManager m;
    m.setTimelineOffset(11, std::numeric_limits<double>::infinity());
    EXPECT_EQ(m.timelineOffsetOwner.load(), 11);
    EXPECT_EQ(m.timelineOffsetBeats.load(), 0.0);
    m.setTimelineOffset(11, 3.5);
    EXPECT_EQ(m.timelineOffsetBeats.load(), 3.5);
    m.setTimelineOffset(12, -1.0);
    EXPECT_EQ(m.timelineOffsetOwner.load(), 12);
    EXPECT_EQ(m.timelineOffsetBeats.load(), -1.0);
    m.setEditorMode(LoopStateManager::modeNoOwningClip, 0);
    EXPECT_EQ(m.editorMode.load(), LoopStateManager::modeNoOwningClip);
    EXPECT_EQ(m.editorModeOwner.load(), 0);
}
} // namespace
