#include "Corvane/Common/RtSanity.h"
#include "Corvane/Engine/HostAudioProcessor.h"

#include <cmath>
#include <sched.h>

bool HostAudioProcessor::quiesceCapture(int timeoutMs)
{
    captureActive.store(false);
    bool ok = true;
    const auto start = juce::Time::getMillisecondCounter();
    const auto limit = static_cast<juce::uint32>(std::max(timeoutMs, 0));
    while (captureInFlight.load())
    {
        if (juce::Time::getMillisecondCounter() - start > limit)
        {
            ok = false;
            break;
        }
        sched_yield();
    }
    if (!ok)
        return false;
    for (auto& lane : captureLanes)
        if (!lane.disarm(timeoutMs))
            ok = false;
    return ok;
}

int HostAudioProcessor::captureCapacityFrames(int lanes, int channels, double seconds, double sampleRate)
{
    const std::int64_t l = std::max(lanes, 1);
    const std::int64_t c = std::max(channels, 1);
    const double s = std::isfinite(seconds) ? std::max(seconds, 0.1) : 0.1;
    const double rate = std::isfinite(sampleRate) ? std::max(sampleRate, 1.0) : 1.0;
    const double rounded = std::round(s * rate);
    const std::int64_t x =
        rounded >= 2147483647.0 ? 2147483647 : std::max<std::int64_t>(1, static_cast<std::int64_t>(rounded));
    const std::int64_t product = l * c;
    const std::int64_t limit = product > 230400000 ? 0 : 230400000 / product;
    std::int64_t frames = std::min(x, limit);
    if (frames < 2)
        frames = 1;
    return static_cast<int>(std::min<std::int64_t>(frames, 28800000));
}

int HostAudioProcessor::startAudioRecording(const std::vector<CaptureLaneRequest>& requests,
                                            bool onlyWhileRolling, bool streamToDisk, double maximumSeconds)
{
    Corvane::RtSanity::check("HostAudioProcessor::startAudioRecording");
    quiesceCapture(250);
    activeCaptureLaneCount = 0;
    captureOnlyWhileRolling.store(onlyWhileRolling);
    recordStartSamples.store(-1);
    if (requests.empty())
        return 0;

    const int n = static_cast<int>(requests.size());
    if (n > captureLaneCount)
        juce::Logger::writeToLog(
            "[RECORDING] " + juce::String(n) + " armed sample tracks but only " +
            juce::String(captureLaneCount) + " capture lanes - the last " +
            juce::String(n - captureLaneCount) +
            " will NOT record. Refusing them outright rather than folding them onto another "
            "track's input, which is the bug per-track capture exists to fix.");
    const int lanes = std::min(n, captureLaneCount);
    bool anyStereo = false;
    for (int i = 0; i < lanes; ++i)
        anyStereo = anyStereo || requests[static_cast<size_t>(i)].stereo;
    const double rate = currentSampleRate.load();
    const int capacity = captureCapacityFrames(lanes, anyStereo ? 2 : 1, maximumSeconds, rate);

    int armed = lanes;
    for (int i = 0; i < lanes; ++i)
    {
        const auto& request = requests[static_cast<size_t>(i)];
        Corvane::TakeStreamTarget target{juce::File(), 32};
        if (streamToDisk)
            target = Corvane::reserveTakeStreamTarget("Recording_" +
                                                      juce::String(std::max(request.trackIndex, 0) + 1));
        AudioRecordingLane::ArmRequest arm{request.trackIndex, request.inputChannel, request.stereo};
        if (!captureLanes[static_cast<size_t>(i)].arm(arm, capacity, 250, target, rate))
        {
            armed = i;
            break;
        }
    }
    activeCaptureLaneCount = armed;
    if (armed > 0)
        captureActive.store(true);
    for (int i = activeCaptureLaneCount; i < captureLaneCount; ++i)
        captureLanes[static_cast<size_t>(i)].releaseBuffer();
    return activeCaptureLaneCount;
}

bool HostAudioProcessor::stopAudioRecording()
{
    Corvane::RtSanity::check("HostAudioProcessor::stopAudioRecording");
    const bool ok = quiesceCapture(2000);
    if (!ok)
        juce::Logger::writeToLog(
            "[RECORDING] a capture was still in flight after " + juce::String(2000) +
            " ms at stop - the audio thread has not run for that whole time. The take is "
            "VALID but may be missing its final block; the caller decides whether that is "
            "committable.");
    for (int i = 0; i < activeCaptureLaneCount; ++i)
        if (captureLanes[static_cast<size_t>(i)].isTruncated())
            juce::Logger::writeToLog(
                "[RECORDING] take on lane " + juce::String(i) + " (track " +
                juce::String(captureLanes[static_cast<size_t>(i)].getTrackIndex()) +
                ") TRUNCATED at its buffer capacity - the tail of the take was discarded");
    return ok;
}

int HostAudioProcessor::startInputCapture(int inputChannel, bool stereo, bool onlyWhileRolling,
                                          bool streamToDisk, double maximumSeconds)
{
    return startAudioRecording({CaptureLaneRequest{-1, inputChannel, stereo}}, onlyWhileRolling, streamToDisk,
                               maximumSeconds);
}

namespace
{
bool laneIndexValid(int lane) noexcept
{
    return lane >= 0 && lane < HostAudioProcessor::captureLaneCount;
}
} // namespace

int HostAudioProcessor::captureLaneTrackIndex(int lane) const
{
    return laneIndexValid(lane) ? captureLanes[static_cast<size_t>(lane)].getTrackIndex() : -1;
}

bool HostAudioProcessor::captureLaneTruncated(int lane) const
{
    return laneIndexValid(lane) && captureLanes[static_cast<size_t>(lane)].isTruncated();
}

juce::String HostAudioProcessor::captureLaneTakeFilePath(int lane) const
{
    return laneIndexValid(lane) ? captureLanes[static_cast<size_t>(lane)].getStreamedTakePath()
                                : juce::String();
}

juce::String HostAudioProcessor::captureLaneStreamingPath(int lane) const
{
    return laneIndexValid(lane) ? captureLanes[static_cast<size_t>(lane)].getStreamingFile().getFullPathName()
                                : juce::String();
}

void HostAudioProcessor::clearCaptureLaneTakeFilePath(int lane)
{
    if (laneIndexValid(lane))
        captureLanes[static_cast<size_t>(lane)].clearStreamedTakePath();
}

int HostAudioProcessor::captureLaneFramesRecorded(int lane) const
{
    return laneIndexValid(lane) ? captureLanes[static_cast<size_t>(lane)].getRecordedSamples() : 0;
}

int HostAudioProcessor::captureLaneChannelCount(int lane) const
{
    return laneIndexValid(lane) ? captureLanes[static_cast<size_t>(lane)].getNumChannels() : 0;
}

juce::AudioBuffer<float> HostAudioProcessor::copyCaptureLaneTake(int lane) const
{
    return laneIndexValid(lane) ? captureLanes[static_cast<size_t>(lane)].takeCopy()
                                : juce::AudioBuffer<float>();
}

void HostAudioProcessor::copyCaptureLaneRange(juce::AudioBuffer<float>& destination, int destStart,
                                              int sourceStart, int frames, int lane) const
{
    if (laneIndexValid(lane))
        captureLanes[static_cast<size_t>(lane)].copyRange(destination, destStart, sourceStart, frames);
}

void HostAudioProcessor::captureLiveInput(const juce::AudioBuffer<float>& buffer, int numSamples,
                                          bool rolling, std::int64_t position) noexcept
{
    if (!captureActive.load() || (!rolling && captureOnlyWhileRolling.load()))
        return;
    const int declared = getTotalNumInputChannels();
    const int channels = declared > 0 ? std::min(declared, buffer.getNumChannels()) : buffer.getNumChannels();
    if (channels <= 0 || numSamples <= 0)
        return;
    captureInFlight.exchange(true);
    if (captureActive.load())
    {
        // A view of the input channels; up to 32 channels it needs no heap.
        const juce::AudioBuffer<float> input(const_cast<float* const*>(buffer.getArrayOfReadPointers()),
                                             std::min(channels, 32),
                                             std::min(numSamples, buffer.getNumSamples()));
        for (auto& lane : captureLanes)
            lane.capture(input, numSamples);
        if (recordStartSamples.load() < 0)
            recordStartSamples.store(position);
    }
    captureInFlight.exchange(false);
}
