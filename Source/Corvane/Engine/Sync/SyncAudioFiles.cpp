#include "Corvane/Engine/Sync/SyncAudioFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace Corvane
{
LoadedAudio readWholeAudioFile(const juce::String& path)
{
    try
    {
        if (path.isEmpty() || !juce::File::isAbsolutePath(path))
            return {};
        const juce::File file(path);
        if (!file.existsAsFile())
            return {};
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels < 1 ||
            reader->sampleRate <= 0.0)
            return {};
        const auto length = static_cast<int>(std::min<juce::int64>(reader->lengthInSamples, 536870912));
        auto buffer =
            std::make_shared<juce::AudioBuffer<float>>(static_cast<int>(reader->numChannels), length);
        if (!reader->read(buffer.get(), 0, length, 0, true, true))
            return {};
        return {std::move(buffer), reader->sampleRate};
    }
    catch (...)
    {
        return {};
    }
}

LoadedAudio SharedAudioFileCache::load(const juce::String& path)
{
    const auto modified =
        juce::File::isAbsolutePath(path) ? juce::File(path).getLastModificationTime() : juce::Time();
    auto found = entries.find(path);
    if (found != entries.end() && found->second.modified == modified)
        if (auto buffer = found->second.buffer.lock())
            return {std::move(buffer), found->second.sampleRate};
    auto loaded = readWholeAudioFile(path);
    if (loaded.buffer != nullptr)
        entries[path] = {loaded.buffer, loaded.sampleRate, modified};
    else if (found != entries.end())
        entries.erase(found);
    return loaded;
}
} // namespace Corvane
