#include "Corvane/Engine/AudioRecordingLane.h"

#include "Corvane/Common/RtSanity.h"

#include <cstdlib>
#include <sched.h>

namespace
{
float* callocSamples(std::size_t count)
{
    return static_cast<float*>(std::calloc(count, sizeof(float)));
}

std::atomic<AudioRecordingLane::SampleAllocator> sampleAllocator{&callocSamples};
} // namespace

void AudioRecordingLane::setSampleAllocator(SampleAllocator allocator) noexcept
{
    sampleAllocator.store(allocator != nullptr ? allocator : &callocSamples);
}

AudioRecordingLane::~AudioRecordingLane()
{
    captureEnabled.store(false);
    diskStream.close();
    freeStorage();
}

bool AudioRecordingLane::quiesce(int timeoutMs) noexcept
{
    captureEnabled.exchange(false);
    const auto start = juce::Time::getMillisecondCounter();
    const auto limit = static_cast<juce::uint32>(std::max(timeoutMs, 0));
    while (captureInFlight.load())
    {
        if (juce::Time::getMillisecondCounter() - start > limit)
            return false;
        sched_yield();
    }
    return true;
}

void AudioRecordingLane::freeStorage() noexcept
{
    std::free(storage);
    storage = nullptr;
    channels[0] = channels[1] = nullptr;
    channelCount = 0;
    capacity = 0;
}

bool AudioRecordingLane::arm(const ArmRequest& request, int capacitySamples, int quiesceTimeoutMs,
                             const Corvane::TakeStreamTarget& target, double sampleRate)
{
    Corvane::RtSanity::check("AudioRecordingLane::arm");
    if (!quiesce(quiesceTimeoutMs))
    {
        juce::Logger::writeToLog("[RECORDING] lane for track " + juce::String(request.trackIndex) +
                                 ": capture did not quiesce in " + juce::String(quiesceTimeoutMs) +
                                 " ms - REFUSING to arm this take (the recording buffer cannot be re-shaped "
                                 "safely).");
        return false;
    }
    finishDiskStream();
    streamedTakePath.clear();
    trackIndex.store(request.trackIndex, std::memory_order_relaxed);
    inputChannel = request.inputChannel;
    stereo = request.stereo;

    // Fresh zero pages for every take: nothing is cleared or committed here,
    // the pages are taken as the audio arrives.
    const int newCapacity = std::max(capacitySamples, 1);
    const int newChannels = stereo ? 2 : 1;
    freeStorage();
    recordedSamples.store(0, std::memory_order_release);
    truncated.store(false);
    auto* memory =
        sampleAllocator.load()(static_cast<std::size_t>(newCapacity) * static_cast<std::size_t>(newChannels));
    if (memory == nullptr)
    {
        juce::Logger::writeToLog("[RECORDING] lane for track " + juce::String(request.trackIndex) +
                                 ": could not allocate " + juce::String(newCapacity) + " samples of " +
                                 juce::String(newChannels) +
                                 " channel(s) for the take - REFUSING to arm this take.");
        return false;
    }
    storage = memory;
    channelCount = newChannels;
    capacity = newCapacity;
    channels[0] = storage;
    channels[1] = newChannels > 1 ? storage + newCapacity : nullptr;

    if (sampleRate > 0.0 && target.file != juce::File())
    {
        if (diskStream.open(target.file, channelCount, target.bitsPerSample, sampleRate))
            streaming = true;
        else
            juce::Logger::writeToLog("[RECORDING] lane for track " + juce::String(request.trackIndex) +
                                     ": could not stream the take to " + target.file.getFullPathName() +
                                     " - recording anyway, with no crash safety net.");
    }
    captureEnabled.store(true);
    return true;
}

bool AudioRecordingLane::disarm(int quiesceTimeoutMs)
{
    Corvane::RtSanity::check("AudioRecordingLane::disarm");
    if (!quiesce(quiesceTimeoutMs))
        return false;
    finishDiskStream();
    return true;
}

void AudioRecordingLane::finishDiskStream()
{
    if (!streaming)
    {
        diskStream.close();
        return;
    }
    streaming = false;
    const bool wasAbandoned = diskStream.wasAbandoned();
    const auto file = diskStream.getFile();
    diskStream.close();
    if (wasAbandoned)
    {
        streamedTakePath.clear();
        juce::Logger::writeToLog(
            "[RECORDING] lane for track " + juce::String(getTrackIndex()) +
            ": the take's disk stream fell behind and was abandoned - the take is intact "
            "and will be written at stop.");
        file.deleteFile();
    }
    else if (file.existsAsFile() && file.getSize() > 0)
    {
        streamedTakePath = file.getFullPathName();
    }
    else
    {
        streamedTakePath.clear();
    }
}

void AudioRecordingLane::releaseBuffer()
{
    Corvane::RtSanity::check("AudioRecordingLane::releaseBuffer");
    freeStorage();
    recordedSamples.store(0, std::memory_order_release);
}

float* AudioRecordingLane::channelData(int channel) const noexcept
{
    return channel >= 0 && channel < channelCount ? channels[channel] : nullptr;
}

juce::AudioBuffer<float> AudioRecordingLane::takeCopy() const
{
    Corvane::RtSanity::check("AudioRecordingLane::takeCopy");
    const int n = getRecordedSamples();
    if (n <= 0 || channelCount <= 0)
        return {};
    juce::AudioBuffer<float> copy(channelCount, n);
    for (int c = 0; c < channelCount; ++c)
        copy.copyFrom(c, 0, channels[c], n);
    return copy;
}

void AudioRecordingLane::copyRange(juce::AudioBuffer<float>& destination, int destStartSample,
                                   int sourceStartSample, int numSamples) const
{
    Corvane::RtSanity::check("AudioRecordingLane::copyRange");
    if (destStartSample < 0 || sourceStartSample < 0 || numSamples <= 0 || destination.getNumChannels() <= 0)
        return;
    const int room = destination.getNumSamples() - destStartSample;
    if (room <= 0)
        return;
    const int n = std::min(room, numSamples);
    const int available = channelCount > 0 ? std::max(getRecordedSamples() - sourceStartSample, 0) : 0;
    const int copied = std::min(available, n);
    for (int c = 0; c < destination.getNumChannels(); ++c)
    {
        if (copied > 0)
            destination.copyFrom(c, destStartSample,
                                 channels[std::min(c, channelCount - 1)] + sourceStartSample, copied);
        if (n - copied > 0)
            destination.clear(c, destStartSample + copied, n - copied);
    }
}

void AudioRecordingLane::capture(const juce::AudioBuffer<float>& input, int numSamples) noexcept
{
    if (numSamples <= 0 || input.getNumChannels() <= 0 || !captureEnabled.load())
        return;
    captureInFlight.exchange(true);
    if (captureEnabled.load())
    {
        const int at = recordedSamples.load(std::memory_order_relaxed);
        if (static_cast<std::int64_t>(at) + numSamples > capacity || storage == nullptr)
        {
            truncated.store(true);
        }
        else
        {
            const int inputs = input.getNumChannels();
            const int count = std::min(numSamples, input.getNumSamples());
            auto copyChannel = [&](int source, float* destination)
            {
                if (source >= 0 && source < inputs && !input.hasBeenCleared())
                {
                    std::memcpy(destination, input.getReadPointer(source),
                                sizeof(float) * static_cast<size_t>(count));
                    if (count < numSamples)
                        std::memset(destination + count, 0,
                                    sizeof(float) * static_cast<size_t>(numSamples - count));
                }
                else
                {
                    std::memset(destination, 0, sizeof(float) * static_cast<size_t>(numSamples));
                }
            };
            copyChannel(std::max(inputChannel, 0), channels[0] + at);
            if (stereo && channelCount == 2)
            {
                int right;
                if (inputChannel < 0)
                    right = inputs > 1 ? 1 : 0;
                else
                    right = inputChannel + 1 < inputs ? inputChannel + 1 : inputChannel;
                copyChannel(right, channels[1] + at);
            }
            recordedSamples.store(at + numSamples, std::memory_order_release);
            if (diskStream.isActive())
            {
                const float* written[2] = {channels[0] + at, channelCount == 2 ? channels[1] + at : nullptr};
                diskStream.write(written, numSamples);
            }
        }
    }
    captureInFlight.exchange(false);
}
