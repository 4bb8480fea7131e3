#pragma once

#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/Sync/StateStoreSync.h"
#include "Corvane/Store/Action.h"
#include "Corvane/Store/StateQueries.h"
#include "Corvane/Store/StateStore.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace SyncTest
{
// Collects what is logged while it lives.
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous(juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger(this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger(previous); }

    int count(const juce::String& fragment) const
    {
        const juce::ScopedLock lock(mutex);
        int n = 0;
        for (const auto& line : lines)
            n += line.contains(fragment) ? 1 : 0;
        return n;
    }

protected:
    void logMessage(const juce::String& message) override
    {
        const juce::ScopedLock lock(mutex);
        lines.add(message);
    }

private:
    juce::Logger* previous;
    juce::CriticalSection mutex;
    juce::StringArray lines;
};

// Every payload pointer the audio thread reads, to tell whether a pass published any.
struct PublishedPointers
{
    std::vector<const void*> pointers;
    std::uint64_t graphGeneration = 0;

    static PublishedPointers of(const HostAudioProcessor& engine)
    {
        PublishedPointers p;
        p.graphGeneration = engine.graphGeneration.load();
        p.pointers.push_back(engine.graphPayload.current());
        p.pointers.push_back(engine.musicalTime.current());
        p.pointers.push_back(engine.masterAutomationPayload.current());
        p.pointers.push_back(engine.masterEffectChain.current());
        for (const auto& track : engine.trackSlots)
        {
            p.pointers.push_back(track->clipSnapshot.current());
            p.pointers.push_back(track->effectChain.current());
            p.pointers.push_back(track->midiEffectChain.current());
            p.pointers.push_back(track->publishedAutomationLanes.current());
            p.pointers.push_back(track->frozenAudio.current());
            p.pointers.push_back(track->frozenSlots.current());
        }
        return p;
    }
    bool operator==(const PublishedPointers&) const = default;
};

inline void drainCommands(HostAudioProcessor& engine)
{
    const juce::ScopedLock lock(engine.engineMutex);
    engine.drainCommandChannel();
}

// A 32-bit float WAV of a constant level on both channels.
inline juce::File writeConstantWav(const juce::File& file, float level, int samples, double rate)
{
    file.deleteFile();
    juce::AudioBuffer<float> buffer(2, samples);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), level, samples);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), rate, 2, 32, {}, 0));
    writer->writeFromAudioSampleBuffer(buffer, 0, samples);
    return file;
}

inline juce::AudioBuffer<float> readWav(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    juce::AudioBuffer<float> buffer;
    if (reader == nullptr)
        return buffer;
    buffer.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

inline juce::var makeNotes(int count, int pitch)
{
    juce::Array<juce::var> notes;
    for (int n = 0; n < count; ++n)
    {
        auto* note = new juce::DynamicObject();
        note->setProperty("note", pitch + n % 12);
        note->setProperty("velocity", 100);
        note->setProperty("start", n * 0.25);
        note->setProperty("duration", 0.25);
        notes.add(juce::var(note));
    }
    return juce::var(notes);
}

inline juce::File tempFolder()
{
    auto folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getChildFile("corvane-sync-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    return folder;
}
} // namespace SyncTest
