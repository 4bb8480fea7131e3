#include "Corvane/Music/DrumKits/DrumKitWriter.h"

namespace Corvane
{
namespace
{
template <typename T> bool hasEntry(const std::vector<T>& values, int index)
{
    return index >= 0 && static_cast<size_t>(index) < values.size();
}

template <typename T> T entryOr(const std::vector<T>& values, int index, T fallback)
{
    return hasEntry(values, index) ? values[static_cast<size_t>(index)] : fallback;
}

bool isReserved(const DrumKitSamplePlacement& placement, const juce::String& name)
{
    return placement.reservedNames.count(name.toLowerCase()) > 0;
}

juce::String firstFreeName(const DrumKitSamplePlacement& placement, const juce::String& fileName)
{
    if (!isReserved(placement, fileName))
        return fileName;
    const auto dot = fileName.lastIndexOfChar('.');
    const auto base = dot >= 0 ? fileName.substring(0, dot) : fileName;
    const auto extension = dot >= 0 ? fileName.substring(dot) : juce::String();
    for (int counter = 2;; ++counter)
    {
        const auto candidate = base + "_" + juce::String(counter) + extension;
        if (!isReserved(placement, candidate))
            return candidate;
    }
}

void noteMissing(DrumKitSamplePlacement& placement, const juce::String& reference)
{
    if (placement.missingFiles != nullptr)
        placement.missingFiles->addIfNotAlreadyThere(reference);
}

// Samples already lying in the target keep their names, so none is
// overwritten by another sample of the same name.
void reserveSamplesInTarget(DrumKitSamplePlacement& placement, const DrumKit& kit)
{
    for (int i = 0; i < kit.instrumentNames.size(); ++i)
        for (const auto& layer : drumKitInstrumentLayers(kit, i))
            for (const auto& reference : layer.files)
            {
                const auto file = resolveDrumKitFile(kit.folder, reference);
                if (file == juce::File() || !file.existsAsFile() ||
                    file.getParentDirectory() != placement.targetFolder)
                    continue;
                placement.reservedNames.insert(file.getFileName().toLowerCase());
                placement.storedNames[file.getFullPathName()] = file.getFileName();
            }
}

juce::var instrumentToVar(DrumKitSamplePlacement& placement, const DrumKit& kit, int i)
{
    auto* object = new juce::DynamicObject();
    juce::var result(object);
    object->setProperty("name", kit.instrumentNames[i]);
    object->setProperty("category", i < kit.instrumentCategories.size() ? kit.instrumentCategories[i]
                                                                        : juce::String("percussion"));
    object->setProperty("note", entryOr(kit.notes, i, -1));
    object->setProperty("volume", static_cast<double>(entryOr(kit.volumes, i, 0.8f)));
    object->setProperty("pan", static_cast<double>(entryOr(kit.pans, i, 0.0f)));
    object->setProperty("pitch", static_cast<double>(entryOr(kit.pitches, i, 0.0f)));
    if (hasEntry(kit.ambienceAmounts, i) && kit.ambienceAmounts[static_cast<size_t>(i)] != 0.0f)
        object->setProperty("ambience", static_cast<double>(kit.ambienceAmounts[static_cast<size_t>(i)]));
    if (hasEntry(kit.delayAmounts, i) && kit.delayAmounts[static_cast<size_t>(i)] != 0.0f)
        object->setProperty("delay", static_cast<double>(kit.delayAmounts[static_cast<size_t>(i)]));

    const auto layers = drumKitInstrumentLayers(kit, i);
    if (layers.size() == 1 && layers.front().files.size() == 1 && layers.front().minVelocity == 0.0f)
    {
        object->setProperty("file", placeDrumKitSampleFile(placement, layers.front().files[0]));
        return result;
    }

    juce::Array<juce::var> layerList;
    for (const auto& layer : layers)
    {
        juce::Array<juce::var> files;
        for (const auto& reference : layer.files)
        {
            const auto stored = placeDrumKitSampleFile(placement, reference);
            if (stored.isNotEmpty())
                files.add(stored);
        }
        auto* layerObject = new juce::DynamicObject();
        layerObject->setProperty("minVelocity", static_cast<double>(layer.minVelocity));
        layerObject->setProperty("files", files);
        layerList.add(juce::var(layerObject));
    }
    object->setProperty("layers", layerList);
    return result;
}
} // namespace

std::vector<DrumKitLayer> drumKitInstrumentLayers(const DrumKit& kit, int instrument)
{
    if (hasEntry(kit.layers, instrument) && !kit.layers[static_cast<size_t>(instrument)].empty())
        return kit.layers[static_cast<size_t>(instrument)];
    if (instrument >= 0 && instrument < kit.instrumentFiles.size() &&
        kit.instrumentFiles[instrument].isNotEmpty())
    {
        DrumKitLayer layer;
        layer.files.add(kit.instrumentFiles[instrument]);
        return {layer};
    }
    return {};
}

juce::String placeDrumKitSampleFile(DrumKitSamplePlacement& placement, const juce::String& reference)
{
    if (reference.isEmpty())
        return {};

    const auto source = resolveDrumKitFile(placement.kitFolder, reference);
    if (source == juce::File() || !source.existsAsFile())
    {
        noteMissing(placement, reference);
        return reference;
    }

    const auto key = source.getFullPathName();
    if (const auto known = placement.storedNames.find(key); known != placement.storedNames.end())
        return known->second;

    const auto name = firstFreeName(placement, source.getFileName());
    placement.reservedNames.insert(name.toLowerCase());
    if (!source.copyFileTo(placement.targetFolder.getChildFile(name)))
    {
        placement.storedNames[key] = reference;
        noteMissing(placement, reference);
        return reference;
    }
    placement.storedNames[key] = name;
    return name;
}

juce::Result writeDrumKit(const DrumKit& kit, const juce::File& targetFolder, juce::StringArray* missingFiles)
{
    if (const auto created = targetFolder.createDirectory(); created.failed())
        return created;

    DrumKitSamplePlacement placement;
    placement.targetFolder = targetFolder;
    placement.kitFolder = kit.folder;
    placement.missingFiles = missingFiles;
    reserveSamplesInTarget(placement, kit);

    juce::Array<juce::var> instruments;
    for (int i = 0; i < kit.instrumentNames.size(); ++i)
        instruments.add(instrumentToVar(placement, kit, i));

    auto* root = new juce::DynamicObject();
    juce::var rootVar(root);
    root->setProperty("kitName", kit.name);
    root->setProperty("instruments", instruments);

    // Written beside the old file and moved over it, so a failed write never
    // leaves a half-written kit file behind.
    const auto kitFile = targetFolder.getChildFile("drumkit.json");
    juce::TemporaryFile temporary(kitFile);
    if (!temporary.getFile().replaceWithText(juce::JSON::toString(rootVar, false, 15), false, false,
                                             "\r\n") ||
        !temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail("Could not write " + kitFile.getFullPathName());
    return juce::Result::ok();
}
} // namespace Corvane
