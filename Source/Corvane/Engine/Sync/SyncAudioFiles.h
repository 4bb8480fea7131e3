#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <memory>
#include <utility>

namespace Corvane
{
struct LoadedAudio
{
    std::shared_ptr<const juce::AudioBuffer<float>> buffer;
    double sampleRate = 0.0;
};

// A whole audio file (at most 536,870,912 samples per channel) as a shared
// buffer; nothing for a missing, unreadable or empty file or a failed
// allocation.
LoadedAudio readWholeAudioFile(const juce::String& path);

// Files already read, shared while any clip still holds them.
class SharedAudioFileCache
{
public:
    LoadedAudio load(const juce::String& path);

private:
    struct Entry
    {
        std::weak_ptr<const juce::AudioBuffer<float>> buffer;
        double sampleRate = 0.0;
        juce::Time modified;
    };
    std::map<juce::String, Entry> entries;
};
} // namespace Corvane
