#pragma once

#include "Corvane/Engine/BlockCounter.h"
#include "Corvane/Engine/PublishedPayload.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace Corvane
{
class MeterMap;

// Plays a library sample over the mix on the audio thread: a tempo-synced
// loop starts on the next bar (or beat) and follows the project tempo,
// anything else plays from its offset at its own speed. The message thread
// publishes a sound and a command word; the audio thread picks it up at the
// next block and fades the previous sound out over 8 ms. A sound started
// while the transport is stopped plays once at its own speed from its offset.
class BrowserAudition
{
public:
    struct Sound
    {
        std::shared_ptr<const juce::AudioBuffer<float>> buffer;
        double sampleRate = 0.0;
        double positionScale = 1.0;
        bool tempoSynced = false;
        double lengthBeats = 0.0;
        double loopBeats = 0.0;
        double startOffset = 0.0;
        float gain = 1.0f;
        std::uint64_t generation = 0;
    };

    struct RenderContext
    {
        bool transportRunning = false;
        double sampleRate = 0.0;
        std::int32_t blockSize = 0;
        double blockStartBeat = 0.0;
        const MeterMap* meterMap = nullptr;
        bool previewLooping = false;
        double loopFloorSeconds = 0.5;
    };

    struct AuditionSpan
    {
        std::int32_t offset = 0;
        std::int32_t length = 0;
        double beatsPerSample = 0.0;
    };

    static constexpr int maxSpans = 16;

    explicit BrowserAudition(BlockCounter counter = {}) : blockCounter(std::move(counter)) {}

    // Message thread.
    void setBlockCounter(BlockCounter counter) { blockCounter = std::move(counter); }
    void play(Sound sound);
    void stop();
    // Frees replaced sounds whose blocks have passed (message thread).
    void drainExpired();

    // Audio thread.
    bool isActive() const noexcept;
    void render(juce::AudioBuffer<float>& output, const RenderContext& context, const AuditionSpan* spans,
                int spanCount) noexcept;

    std::atomic<bool> active{false};
    std::atomic<double> playheadSeconds{-1.0};

private:
    struct Voice
    {
        std::int32_t slot = -1;
        std::uint64_t generation = 0;
        bool synced = false;
        double delayBeats = 0.0;
        double phaseBeats = 0.0;
        double position = 0.0;
        std::int32_t fadeRemaining = -1;
        std::int32_t fadeTotal = 0;
        // Started while the transport was stopped: plays on when it starts or stops.
        bool freeRunning = false;
    };

    const Sound* soundOf(const Voice& voice) const noexcept;
    void handleCommand(std::uint64_t command, const RenderContext& context) noexcept;
    void moveCurrentToFading(double sampleRate) noexcept;
    void startSynced(Voice& voice, const Sound& sound, const RenderContext& context) const noexcept;
    bool renderSpan(Voice& voice, const Sound& sound, juce::AudioBuffer<float>& output,
                    const RenderContext& context, const AuditionSpan& span) noexcept;
    void renderChunk(const Sound& sound, const Voice& voice, juce::AudioBuffer<float>& output, int first,
                     int outputOffset, int count, double start, double step) const noexcept;
    double reportPlayhead() const noexcept;

    BlockCounter blockCounter;
    PublishedPayload<Sound> slots[2];
    std::atomic<std::uint64_t> command{0};
    std::uint64_t generationCounter = 0;
    std::int32_t nextSlot = 0;
    std::uint64_t lastCommand = 0;
    Voice current, fading;
    double beatsPerSample = 0.0;
};
} // namespace Corvane
