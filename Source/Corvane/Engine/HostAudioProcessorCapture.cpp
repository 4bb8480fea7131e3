#include "Corvane/Engine/ExportSession.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/OfflineRenderGuards.h"
#include "Corvane/Engine/TrackCaptureLimits.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>

namespace
{
constexpr int captureBlock = 512;

// Capture memory straight from the system's zero pages: nothing is written
// to it until the render puts audio there.
struct ZeroedCaptureStorage
{
    float* data = nullptr;
    float* channels[2] = {};
    juce::AudioBuffer<float> view;

    ~ZeroedCaptureStorage() { std::free(data); }
};

std::shared_ptr<juce::AudioBuffer<float>> allocateZeroedCapture(std::int64_t frames) noexcept
{
    auto* data = static_cast<float*>(std::calloc(static_cast<size_t>(frames) * 2, sizeof(float)));
    if (data == nullptr)
        return {};
    try
    {
        auto storage = std::make_shared<ZeroedCaptureStorage>();
        storage->data = data;
        storage->channels[0] = data;
        storage->channels[1] = data + frames;
        storage->view = juce::AudioBuffer<float>(storage->channels, 2, static_cast<int>(frames));
        return std::shared_ptr<juce::AudioBuffer<float>>(storage, &storage->view);
    }
    catch (const std::bad_alloc&)
    {
        std::free(data);
        return {};
    }
}

std::unique_ptr<juce::AudioFormatWriter> openCaptureWriter(const juce::File& file, double sampleRate,
                                                           juce::String& error)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file, 32768);
    if (!stream->openedOk())
    {
        error = "Could not create the audio file.";
        return {};
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
    {
        stream.reset();
        file.deleteFile();
        error = "Could not create the audio writer.";
        return {};
    }
    stream.release(); // the writer owns it now
    return writer;
}

bool writeFrames(juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& buffer, int first,
                 int count)
{
    const float* channels[2] = {buffer.getReadPointer(0, first),
                                buffer.getReadPointer(std::min(1, buffer.getNumChannels() - 1), first)};
    return writer.writeFromFloatArrays(channels, 2, count);
}

// One capture render: the ranges and the block loop shared by the capture
// into memory and the freeze that streams to its file.
struct CaptureRange
{
    double sampleRate = 0.0;
    std::int64_t startSample = 0;
    std::int64_t latency = 0;
    std::int64_t length = 0;
};

bool checkCaptureRange(HostAudioProcessor& engine, int index, double startSeconds, double lengthSeconds,
                       CaptureRange& range, juce::String& error)
{
    range.sampleRate = engine.currentSampleRate.load();
    range.latency = engine.trackCaptureLatency(index);
    range.startSample =
        static_cast<std::int64_t>(std::llround(std::max(startSeconds, 0.0) * range.sampleRate));
    const double frames = lengthSeconds * range.sampleRate;
    range.length = std::isfinite(frames) ? static_cast<std::int64_t>(std::min(frames, 9.0e15)) : 0;
    if (range.length < 1)
    {
        error = "Nothing to render.";
        return false;
    }
    if (Corvane::captureTooLong(range.latency, range.length))
    {
        error = "The project is too long to freeze.";
        return false;
    }
    return true;
}

// Renders every block of the range through an export session with the
// track soloed; sink gets each block's capture (frames p .. p + n - 1 of
// the latency plus the range). False with the error on a cancel or a sink failure.
template <typename Sink>
bool runCaptureRender(HostAudioProcessor& engine, int index, const CaptureRange& range,
                      std::shared_ptr<const TrackRenderIsolation> isolation,
                      const std::function<bool(double)>& progress, juce::String& error, Sink&& sink)
{
    const std::int64_t total = range.latency + range.length;
    int channels = 2;
    if (const auto* graph = engine.currentGraph())
        channels = std::max(1, Corvane::busLayoutChannelCount(graph->masterLayout));

    juce::AudioBuffer<float> renderBuffer(channels, captureBlock);
    auto blockCapture = std::make_shared<juce::AudioBuffer<float>>(2, captureBlock);
    juce::MidiBuffer midi;
    HostAudioProcessor::TrackCaptureTarget target;
    target.trackIndex = index;
    target.capture.buffer = blockCapture;
    target.capture.sampleRate = range.sampleRate;

    Corvane::ExportSession::Options options;
    options.sampleRate = range.sampleRate;
    options.blockSize = captureBlock;
    options.startSample = range.startSample;
    options.isolatedTrack = index;
    options.capture = &target;
    options.isolation = std::move(isolation);
    options.realtime = false;
    Corvane::ExportSession session(engine, options);

    std::int64_t p = 0;
    while (p < total)
    {
        if (progress && !progress(static_cast<double>(p) / static_cast<double>(total)))
        {
            error = "Render cancelled.";
            return false;
        }
        const int n = static_cast<int>(std::min<std::int64_t>(total - p, captureBlock));
        renderBuffer.setSize(channels, n, false, false, true);
        renderBuffer.clear();
        midi.clear();
        blockCapture->clear();
        target.capture.startSample = range.startSample + p;
        target.capture.offset = 0;
        target.capture.length = 0;
        session.renderBlock(renderBuffer, midi, range.startSample + p + n);
        if (!sink(*blockCapture, p, n))
            return false;
        p += n;
    }
    if (progress)
        progress(1.0);
    return true;
}
} // namespace

int HostAudioProcessor::trackCaptureLatency(int index) const
{
    if (index < 0 || index >= trackSlotCount)
        return 0;
    auto* track = trackSlots[static_cast<size_t>(index)].get();
    if (track == nullptr)
        return 0;
    std::int64_t latency = 0;
    if (track->instrument != nullptr && !track->instrumentQuarantined.load())
        latency += std::max(0, track->instrument->getLatencySamples());
    if (!track->effectChainBypassed.load())
        latency += std::max(0, effectChainLatencySamples(track->effectSlots, track->effectSlotsLock, false));
    return static_cast<int>(std::clamp<std::int64_t>(latency, 0, Corvane::maxCaptureLatency));
}

bool HostAudioProcessor::renderTrackCapture(int index, double startSeconds, double lengthSeconds,
                                            std::shared_ptr<const TrackRenderIsolation> isolation,
                                            const std::function<bool(double)>& progress, juce::String& error,
                                            TrackCapture& out)
{
    out = TrackCapture{};
    if (index < 0 || index >= trackSlotCount || trackSlots[static_cast<size_t>(index)] == nullptr)
    {
        error = "No such track.";
        return false;
    }
    const Corvane::ScopedOfflineRenderClaim claim(*this);
    if (!claim.claimed())
    {
        error = "Another audio export is already in progress.";
        return false;
    }
    const Corvane::ScopedDenormalFlush flush;

    CaptureRange range;
    if (!checkCaptureRange(*this, index, startSeconds, lengthSeconds, range, error))
        return false;
    auto audio = allocateZeroedCapture(range.latency + range.length);
    if (audio == nullptr)
    {
        error = "Not enough memory for the freeze render.";
        return false;
    }
    const bool ok = runCaptureRender(*this, index, range, std::move(isolation), progress, error,
                                     [&audio](const juce::AudioBuffer<float>& block, std::int64_t p, int n)
                                     {
                                         for (int c = 0; c < 2; ++c)
                                             audio->copyFrom(c, static_cast<int>(p), block, c, 0, n);
                                         return true;
                                     });
    if (!ok)
        return false;
    out.buffer = std::move(audio);
    out.offset = range.latency;
    out.length = range.length;
    out.startSample = range.startSample;
    out.sampleRate = range.sampleRate;
    return true;
}

bool HostAudioProcessor::writeCaptureToWavFile(const juce::File& file, const juce::AudioBuffer<float>& buffer,
                                               int first, int count, juce::String& error, double sampleRate)
{
    auto writer = openCaptureWriter(file, sampleRate, error);
    if (writer == nullptr)
        return false;
    const int available = std::max(0, buffer.getNumSamples() - std::max(first, 0));
    const int f = std::min(available, std::max(count, 0));
    bool ok = true;
    if (f >= 1 && buffer.getNumChannels() > 0)
        ok = writeFrames(*writer, buffer, std::max(first, 0), f);
    if (ok && count > f)
    {
        juce::AudioBuffer<float> silence(2, 4096);
        silence.clear();
        for (int left = count - f; left > 0 && ok;)
        {
            const int n = std::min(left, 4096);
            ok = writeFrames(*writer, silence, 0, n);
            left -= n;
        }
    }
    ok = ok && writer->flush();
    writer.reset();
    if (!ok)
    {
        error = "Error writing the audio file.";
        file.deleteFile();
        return false;
    }
    return true;
}

bool HostAudioProcessor::freezeTrackToFile(int index, const juce::File& file,
                                           std::function<bool(double)> progress, juce::String& error,
                                           double* lengthOut)
{
    if (lengthOut != nullptr)
        *lengthOut = 0.0;
    if (index < 0 || index >= trackSlotCount || trackSlots[static_cast<size_t>(index)] == nullptr)
    {
        error = "No such track.";
        return false;
    }
    const double song = songLengthSeconds();
    if (!(song > 0.0))
    {
        error = "Nothing to freeze - the track has no content to render.";
        return false;
    }
    const Corvane::ScopedOfflineRenderClaim claim(*this);
    if (!claim.claimed())
    {
        error = "Another audio export is already in progress.";
        return false;
    }
    const Corvane::ScopedDenormalFlush flush;

    CaptureRange range;
    if (!checkCaptureRange(*this, index, 0.0, song + 2.0, range, error))
        return false;

    bool ok = false;
    try
    {
        auto writer = openCaptureWriter(file, range.sampleRate, error);
        if (writer == nullptr)
            return false;
        // The latency pre-roll is rendered but never written.
        ok = runCaptureRender(*this, index, range, {}, progress, error,
                              [&](const juce::AudioBuffer<float>& block, std::int64_t p, int n)
                              {
                                  const auto skip = std::clamp<std::int64_t>(range.latency - p, 0, n);
                                  if (skip >= n || writeFrames(*writer, block, static_cast<int>(skip),
                                                               n - static_cast<int>(skip)))
                                      return true;
                                  error = "Error writing the audio file.";
                                  return false;
                              });
        if (ok && !writer->flush())
        {
            error = "Error writing the audio file.";
            ok = false;
        }
    }
    catch (const std::bad_alloc&)
    {
        error = "Not enough memory for the freeze render.";
        ok = false;
    }
    if (!ok)
    {
        if (error == "Render cancelled.")
            error = "Freeze cancelled.";
        file.deleteFile();
        return false;
    }
    if (lengthOut != nullptr)
        *lengthOut = static_cast<double>(range.length) / range.sampleRate;
    return true;
}
