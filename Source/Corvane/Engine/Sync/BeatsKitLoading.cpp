#include "Corvane/Engine/Sync/BeatsKitLoading.h"

#include "Corvane/Engine/BeatsEngine.h"
#include "Corvane/Music/DrumKits/DrumKits.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace CorvaneStore
{
const std::vector<Corvane::DrumKit>& BeatsKitLibrary::kits()
{
    if (!scanned)
    {
        found = Corvane::loadDrumKits();
        scanned = true;
    }
    return found;
}

const Corvane::DrumKit* BeatsKitLibrary::find(const juce::String& name)
{
    const auto wanted = Corvane::canonicalDrumKitName(name);
    for (const auto& kit : kits())
        if (kit.name == wanted)
            return &kit;
    return nullptr;
}

namespace
{
std::shared_ptr<const juce::AudioBuffer<float>> readSample(const juce::File& file,
                                                           juce::AudioFormatManager& formats, double& rate)
{
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > (1 << 26))
        return nullptr;
    auto buffer = std::make_shared<juce::AudioBuffer<float>>(
        static_cast<int>(std::min(2u, reader->numChannels)), static_cast<int>(reader->lengthInSamples));
    reader->read(buffer.get(), 0, buffer->getNumSamples(), 0, true, buffer->getNumChannels() > 1);
    rate = reader->sampleRate;
    return buffer;
}

template <typename T> T valueAt(const std::vector<T>& values, size_t index, T fallback)
{
    return index < values.size() ? values[index] : fallback;
}
} // namespace

void loadKitIntoBeatsEngine(BeatsEngine& engine, const Corvane::DrumKit& kit,
                            juce::AudioFormatManager& formats)
{
    const juce::File folder(kit.folder);
    const int count = std::min(std::max(static_cast<int>(kit.layers.size()), kit.instrumentNames.size()),
                               BeatsEngine::maxDrums);
    for (int r = 0; r < BeatsEngine::maxDrums; ++r)
    {
        BeatsEngine::Row row;
        if (r < count)
        {
            const auto i = static_cast<size_t>(r);
            row.gain = valueAt(kit.volumes, i, 0.8f);
            row.pan = valueAt(kit.pans, i, 0.0f);
            row.pitch = valueAt(kit.pitches, i, 0.0f);
            const int note = valueAt(kit.notes, i, -1);
            row.triggerNote = note >= 0 && note < 128 ? note : 36 + r;
            for (const auto& layer :
                 i < kit.layers.size() ? kit.layers[i] : std::vector<Corvane::DrumKitLayer>{})
            {
                BeatsEngine::VelocityLayer out;
                out.minimumVelocity = layer.minVelocity;
                for (const auto& reference : layer.files)
                {
                    const auto file = juce::File::isAbsolutePath(reference) ? juce::File(reference)
                                                                            : folder.getChildFile(reference);
                    BeatsEngine::SampleVariant variant;
                    variant.buffer = readSample(file, formats, variant.sampleRate);
                    if (variant.buffer != nullptr)
                        out.variants.push_back(std::move(variant));
                }
                if (!out.variants.empty())
                    row.layers.push_back(std::move(out));
            }
        }
        engine.setRow(r, std::move(row));
    }
    engine.setDrumCount(count);
}
} // namespace CorvaneStore
