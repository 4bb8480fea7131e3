#pragma once

#include "Corvane/Engine/HostAudioProcessor.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Corvane
{
class RenderSession
{
public:
    virtual ~RenderSession() = default;
    virtual bool isExportSession() const = 0;
};

// Switches the live engine into offline rendering for its lifetime: the
// export's rate and block size, an offline transport, optionally one
// soloed track, a capture and non-real-time plug-ins; the destructor puts
// every setting back. Lives on the render worker's stack.
class ExportSession : public RenderSession
{
public:
    struct Options
    {
        double sampleRate = 44100.0;
        int blockSize = 512;
        std::int64_t startSample = 0;
        int isolatedTrack = -1;
        HostAudioProcessor::TrackCaptureTarget* capture = nullptr;
        std::shared_ptr<const TrackRenderIsolation> isolation;
        bool realtime = false;
    };

    ExportSession(HostAudioProcessor& engine, const Options& options);
    ~ExportSession() override;

    ExportSession(const ExportSession&) = delete;
    ExportSession& operator=(const ExportSession&) = delete;

    bool isExportSession() const override { return true; }
    // One block: the buffer's length, at most blockSize samples.
    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, std::int64_t nextPosition);
    void restoreLiveConfiguration() noexcept;

private:
    void switchProcessorsToNonRealtime(bool nonRealtime);

    HostAudioProcessor& engine;
    Options options;
    Track* isolatedTrackObject = nullptr;
    double savedSampleRate = 0.0;
    int savedBlockSize = 0;
    std::array<bool, 128> savedSolo{};
    bool restored = false;
};

// Slows an export to the clock when it must run in real time.
struct RealtimeRenderPacer
{
    double samplesPerSecond = 0.0;
    double startMs = 0.0;

    void start(double rate);
    void waitUntilDue(std::int64_t renderedSamples) const;
};

// Triangular dither of one least significant bit of the target depth.
class TpdfDither
{
public:
    explicit TpdfDither(int bitDepth);
    void apply(juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    float getAmplitude() const noexcept { return amplitude; }

private:
    juce::Random random;
    float amplitude;
};
} // namespace Corvane
