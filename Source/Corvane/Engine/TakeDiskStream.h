#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace Corvane
{
// Where a take streams to; an empty file turns streaming off.
struct TakeStreamTarget
{
    juce::File file;
    std::int32_t bitsPerSample = 32;
};

// Writes a take to a WAV file while it records, so that a crash leaves a
// usable file behind. The audio thread only pushes into the writer's FIFO;
// one process-wide thread ("Corvane take writer") drains every open stream.
// A FIFO that overflows abandons the stream for the rest of the take: the
// owner keeps every sample in memory as well.
class TakeDiskStream
{
public:
    TakeDiskStream() = default;
    ~TakeDiskStream();
    TakeDiskStream(const TakeDiskStream&) = delete;
    TakeDiskStream& operator=(const TakeDiskStream&) = delete;

    // Message thread.
    bool open(const juce::File& target, int numChannels, int bitsPerSample, double sampleRate);
    // Message thread, once the audio thread can no longer call write.
    void close();

    // Audio thread: never allocates, locks or touches the file system.
    void write(const float* const* channels, int numSamples) noexcept;

    bool isActive() const noexcept { return activeWriter != nullptr; }
    const juce::File& getFile() const noexcept { return file; }
    bool wasAbandoned() const noexcept { return abandoned; }

    // How many streams hold the writer thread (for tests).
    static int writerThreadUsers();
    static bool writerThreadRunning();

private:
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> writer;
    juce::AudioFormatWriter::ThreadedWriter* activeWriter = nullptr;
    juce::File file;
    bool abandoned = false;
    bool holdsWriterThread = false;
};

using TakeStreamTargetProvider = std::function<TakeStreamTarget(const juce::String&)>;

// The provider's answer for name, or { empty file, 32 } when none is installed.
TakeStreamTarget reserveTakeStreamTarget(const juce::String& name);
// An empty function removes the provider.
void setTakeStreamTargetProvider(TakeStreamTargetProvider provider);
} // namespace Corvane
