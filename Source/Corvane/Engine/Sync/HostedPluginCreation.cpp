#include "Corvane/Engine/Sync/HostedPluginCreation.h"

#include "Corvane/Plugins/Scan/PluginDatabase.h"

#include <mutex>

namespace Corvane
{
namespace
{
constexpr double initialRate = 44100.0;
constexpr int initialBlock = 512;

std::mutex blockedCheckMutex;
std::function<bool(const juce::String&)> blockedCheck;

bool isBlocked(const juce::String& path)
{
    const std::lock_guard<std::mutex> lock(blockedCheckMutex);
    return blockedCheck && blockedCheck(path);
}

bool isAudioUnitIdentifier(const juce::String& path)
{
    return path.startsWith("AudioUnit:");
}
} // namespace

void setBlockedPluginCheck(std::function<bool(const juce::String&)> check)
{
    const std::lock_guard<std::mutex> lock(blockedCheckMutex);
    blockedCheck = std::move(check);
}

std::unique_ptr<juce::AudioPluginInstance> createHostedPluginInstance(juce::AudioPluginFormatManager& formats,
                                                                      const juce::String& path, int uniqueId,
                                                                      juce::String& error)
{
    if (isBlocked(path))
    {
        error = "Not loaded: this plugin is not in your scanned plugin list or in a standard plugin folder.";
        return nullptr;
    }

    if (path.endsWithIgnoreCase(".mock"))
    {
        juce::PluginDescription description;
        description.fileOrIdentifier = path;
        description.pluginFormatName = "MockFormat";
        return formats.createPluginInstance(description, initialRate, initialBlock, error);
    }

    const auto identity = findPluginIdentity(path, uniqueId);
    if (identity.format.isNotEmpty() && identity.fileOrIdentifier.isNotEmpty() && identity.path.isNotEmpty())
    {
        juce::PluginDescription description;
        description.fileOrIdentifier = identity.fileOrIdentifier;
        description.name = identity.name;
        description.manufacturerName = identity.manufacturer;
        description.pluginFormatName = identity.format;
        description.uniqueId = identity.uid;
        description.deprecatedUid = identity.uid;
        juce::String listError;
        if (auto instance = formats.createPluginInstance(description, initialRate, initialBlock, listError))
        {
            juce::Logger::writeToLog("[PluginLoad] direct create from plugin DB: '" + identity.name + "' (" +
                                     identity.format + " uid=" + juce::String(identity.uid) + ")");
            return instance;
        }
        juce::Logger::writeToLog("[PluginLoad] plugin-DB direct create failed for '" + identity.name + "' (" +
                                 listError + ") - falling back to a file scan");
    }

    juce::OwnedArray<juce::PluginDescription> found;
    const bool lv2 = path.endsWithIgnoreCase(".lv2");
    for (auto* format : formats.getFormats())
        if (lv2 || format->getName() != "LV2")
            format->findAllTypesForFile(found, path);
    if (!found.isEmpty())
    {
        const juce::PluginDescription* chosen = found.getFirst();
        if (uniqueId != 0)
            for (auto* description : found)
                if (description->uniqueId == uniqueId || description->deprecatedUid == uniqueId)
                {
                    chosen = description;
                    break;
                }
        if (auto instance = formats.createPluginInstance(*chosen, initialRate, initialBlock, error))
            return instance;
    }

    juce::PluginDescription bare;
    bare.fileOrIdentifier = path;
    if (isAudioUnitIdentifier(path))
        bare.pluginFormatName = "AudioUnit";
    else if (path.endsWithIgnoreCase(".vst3"))
        bare.pluginFormatName = "VST3";
    else if (path.endsWithIgnoreCase(".clap"))
        bare.pluginFormatName = "CLAP";
    else if (lv2)
        bare.pluginFormatName = "LV2";
    return formats.createPluginInstance(bare, initialRate, initialBlock, error);
}
} // namespace Corvane
