#pragma once

#include "Corvane/Engine/TakeDiskStream.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

// One take of audio input for one track. The audio thread appends each
// block to memory taken at arm; the memory comes as untouched zero pages,
// so a long take costs only what it has recorded. A disk stream beside it
// keeps a WAV file of the take as a crash safety net.
class AudioRecordingLane
{
public:
    struct ArmRequest
    {
        std::int32_t trackIndex = -1;
        std::int32_t inputChannel = -1;
        bool stereo = false;
    };

    // Returns zeroed memory for count floats, or null; the default is calloc,
    // which leaves large blocks as pages the system has not committed yet.
    using SampleAllocator = float* (*)(std::size_t count);
    static void setSampleAllocator(SampleAllocator allocator) noexcept;

    AudioRecordingLane() = default;
    ~AudioRecordingLane();
    AudioRecordingLane(const AudioRecordingLane&) = delete;
    AudioRecordingLane& operator=(const AudioRecordingLane&) = delete;

    // Message thread.
    bool arm(const ArmRequest& request, int capacitySamples, int quiesceTimeoutMs,
             const Corvane::TakeStreamTarget& target, double sampleRate);
    bool disarm(int quiesceTimeoutMs);
    void releaseBuffer();
    juce::AudioBuffer<float> takeCopy() const;
    void copyRange(juce::AudioBuffer<float>& destination, int destStartSample, int sourceStartSample,
                   int numSamples) const;

    // Audio thread, once per block while the owner records.
    void capture(const juce::AudioBuffer<float>& input, int numSamples) noexcept;
    // Audio thread: the next capture writes from this sample on (a take that
    // waits for its start keeps only the latest block).
    void rewindRecorded(std::int32_t samples) noexcept
    {
        recordedSamples.store(std::clamp(samples, 0, capacity), std::memory_order_release);
    }

    bool isArmed() const noexcept { return captureEnabled.load(); }
    bool isCapturing() const noexcept { return captureInFlight.load(); }
    bool isTruncated() const noexcept { return truncated.load(); }
    std::int32_t getRecordedSamples() const noexcept
    {
        return recordedSamples.load(std::memory_order_acquire);
    }
    std::int32_t getTrackIndex() const noexcept { return trackIndex.load(std::memory_order_relaxed); }
    int getNumChannels() const noexcept { return channelCount; }
    int getCapacity() const noexcept { return capacity; }
    const juce::String& getStreamedTakePath() const noexcept { return streamedTakePath; }
    void clearStreamedTakePath() { streamedTakePath.clear(); }
    bool isStreaming() const noexcept { return streaming; }
    juce::File getStreamingFile() const { return streaming ? diskStream.getFile() : juce::File(); }
    // The lane's channel start, for views that refer to the take.
    float* channelData(int channel) const noexcept;

    // Test hook: holds captureInFlight as if a capture never finished.
    void simulateStuckCapture(bool stuck) noexcept { captureInFlight.store(stuck); }

private:
    bool quiesce(int timeoutMs) noexcept;
    void finishDiskStream();
    void freeStorage() noexcept;

    std::atomic<bool> captureEnabled{false};
    std::atomic<bool> captureInFlight{false};
    std::int32_t inputChannel = -1;
    bool stereo = false;
    std::atomic<bool> truncated{false};
    std::atomic<std::int32_t> recordedSamples{0};
    std::atomic<std::int32_t> trackIndex{-1};
    // The take's memory: channelCount runs of capacity floats.
    float* storage = nullptr;
    float* channels[2] = {nullptr, nullptr};
    int channelCount = 0;
    int capacity = 0;
    Corvane::TakeDiskStream diskStream;
    bool streaming = false;
    juce::String streamedTakePath;
};
