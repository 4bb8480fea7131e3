#pragma once

#include "Corvane/Engine/BlockCounter.h"
#include "Corvane/Engine/PublishedPayload.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

// The engine's shared state of content previews (a clip played from its
// editor, a browser audition) and of the song's loop range. The message
// thread stages a preview by publishing a payload and then setting the
// fields; the audio thread reads them at the start of each block and clears
// the preview when it runs out. Every field is its own atomic.
struct LoopStateManager
{
    struct SamplePreviewPayload
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 0.0;
        double lengthSeconds = 0.0;
        float gain = 1.0f;
        double fadeInSeconds = 0.0;
        double fadeOutSeconds = 0.0;
        float fadeInCurve = 0.5f;
        float fadeOutCurve = 0.5f;
    };

    struct MidiPreviewPayload
    {
        juce::MidiMessageSequence sequence; // seconds from the clip start
    };

    // editorMode values.
    static constexpr std::uint8_t modeEnded = 0;
    static constexpr std::uint8_t modeIdle = 1;
    static constexpr std::uint8_t modeMidiClip = 2;
    static constexpr std::uint8_t modeSampleClip = 3;
    static constexpr std::uint8_t modeRangeClip = 4;
    static constexpr std::uint8_t modeNoOwningClip = 5;

    // Message thread: the range of the staged preview, or the song's loop
    // range while none is staged; an end below 0 is open.
    void setRange(double start, double end) noexcept
    {
        startSeconds.store(start);
        endSeconds.store(end);
    }

    // Message thread: stage a preview. The payload is published before the
    // fields that make the audio thread use it; a payload that cannot be made
    // leaves the staged preview as it was. Clip id 0 is a browser preview.
    void startMidiPreview(const juce::MidiMessageSequence& sequence, std::int64_t clipId, double start,
                          double end);
    void startSamplePreview(const juce::AudioBuffer<float>& buffer, std::int64_t clipId, double start,
                            double end, double sampleRate, float gain, double fadeInSeconds,
                            double fadeOutSeconds, float fadeInCurve, float fadeOutCurve);
    void startContentRangePreview(std::int64_t clipId, double start, double end) noexcept;
    // Payloads are cleared before the flags.
    void stopPreview();
    void resetToRange(double start, double end);
    // Republishes the sample payload when a value differs; false when nothing was published.
    bool updateSamplePreviewShape(float gain, double fadeInSeconds, double fadeOutSeconds, float fadeInCurve,
                                  float fadeOutCurve);
    void setSamplePreviewGain(float gain);
    void setTimelineOffset(std::int64_t clipId, double offsetBeats) noexcept;
    void setEditorMode(std::uint8_t mode, std::int64_t owner) noexcept;

    // Whether a content preview owns the transport.
    bool ownsTransport() const noexcept { return previewActive.load() == 1 && previewKind.load() != 0; }

    BlockCounter blockCounter;
    std::atomic<std::int32_t> previewActive{0};
    std::atomic<std::int32_t> previewKind{0}; // 1 notes, 2 sample, 3 range
    std::atomic<std::int64_t> previewTarget{0};
    std::atomic<double> startSeconds{0.0};
    std::atomic<double> endSeconds{-1.0};
    std::atomic<std::int64_t> timelineOffsetOwner{0};
    std::atomic<double> timelineOffsetBeats{0.0};
    std::atomic<std::uint8_t> editorMode{0};
    std::atomic<std::int64_t> editorModeOwner{0};
    // Where the next play of the preview resumes; taken by play.
    std::atomic<double> previewResumeSeconds{0.0};
    PublishedPayload<SamplePreviewPayload> samplePayload;
    PublishedPayload<MidiPreviewPayload> midiPayload;
};
