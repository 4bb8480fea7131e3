#include "Corvane/Engine/TakeDiskStream.h"

#include "Corvane/Common/RtSanity.h"

#include <mutex>

namespace Corvane
{
namespace
{
struct WriterThreadState
{
    std::mutex mutex;
    std::unique_ptr<juce::TimeSliceThread> thread;
    int users = 0;
    std::mutex providerMutex;
    TakeStreamTargetProvider provider;
};

WriterThreadState& writerState()
{
    static WriterThreadState state;
    return state;
}

juce::TimeSliceThread& becomeWriterThreadUser()
{
    auto& state = writerState();
    const std::lock_guard<std::mutex> scoped(state.mutex);
    if (state.thread == nullptr)
        state.thread = std::make_unique<juce::TimeSliceThread>("Corvane take writer");
    if (state.users++ == 0)
        state.thread->startThread(juce::Thread::Priority::normal);
    return *state.thread;
}

void stopBeingWriterThreadUser()
{
    auto& state = writerState();
    const std::lock_guard<std::mutex> scoped(state.mutex);
    if (state.users > 0 && --state.users == 0 && state.thread != nullptr)
        state.thread->stopThread(4000);
}
} // namespace

TakeDiskStream::~TakeDiskStream()
{
    close();
}

bool TakeDiskStream::open(const juce::File& target, int numChannels, int bitsPerSample, double sampleRate)
{
    RtSanity::check("TakeDiskStream::open");
    close();
    abandoned = false;
    file = juce::File();
    if (target == juce::File() || !(sampleRate > 0.0) || numChannels <= 0)
        return false;
    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        return false;
    target.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(target, 32768);
    if (!stream->openedOk())
    {
        stream.reset();
        target.deleteFile();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> output(stream.release());
    std::unique_ptr<juce::AudioFormatWriter> wavWriter(wav.createWriterFor(
        output.get(), sampleRate, static_cast<unsigned int>(numChannels), bitsPerSample, {}, 0));
    if (wavWriter == nullptr)
    {
        output.reset();
        target.deleteFile();
        return false;
    }
    output.release(); // the writer owns the stream now

    auto& thread = becomeWriterThreadUser();
    holdsWriterThread = true;
    const int fifo = std::max(32768, static_cast<int>(2.0 * sampleRate));
    writer = std::make_unique<juce::AudioFormatWriter::ThreadedWriter>(wavWriter.release(), thread, fifo);
    writer->setFlushInterval(std::max(1, static_cast<int>(5.0 * sampleRate)));
    file = target;
    activeWriter = writer.get();
    return true;
}

void TakeDiskStream::write(const float* const* channels, int numSamples) noexcept
{
    if (numSamples <= 0 || channels == nullptr || activeWriter == nullptr)
        return;
    if (!activeWriter->write(channels, numSamples))
    {
        abandoned = true;
        activeWriter = nullptr;
    }
}

void TakeDiskStream::close()
{
    activeWriter = nullptr;
    writer.reset();
    if (holdsWriterThread)
    {
        holdsWriterThread = false;
        stopBeingWriterThreadUser();
    }
}

int TakeDiskStream::writerThreadUsers()
{
    auto& state = writerState();
    const std::lock_guard<std::mutex> scoped(state.mutex);
    return state.users;
}

bool TakeDiskStream::writerThreadRunning()
{
    auto& state = writerState();
    const std::lock_guard<std::mutex> scoped(state.mutex);
    return state.thread != nullptr && state.thread->isThreadRunning();
}

TakeStreamTarget reserveTakeStreamTarget(const juce::String& name)
{
    RtSanity::check("Corvane::reserveTakeStreamTarget");
    auto& state = writerState();
    TakeStreamTargetProvider provider;
    {
        const std::lock_guard<std::mutex> scoped(state.providerMutex);
        provider = state.provider;
    }
    if (!provider)
        return {juce::File(), 32};
    return provider(name);
}

void setTakeStreamTargetProvider(TakeStreamTargetProvider provider)
{
    auto& state = writerState();
    const std::lock_guard<std::mutex> scoped(state.providerMutex);
    state.provider = std::move(provider);
}
} // namespace Corvane
