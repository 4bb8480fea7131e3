#include "Corvane/Project/Persistence/PluginRecords.h"
#include "Corvane/Project/Persistence/ProjectInputSecurity.h"

#include "Corvane/Common/PropertyReaders.h"

namespace ProjectPersistence
{
namespace
{
constexpr double restoreSampleRate = 44100.0;
constexpr int restoreBlockSize = 512;

void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

juce::String formatFor(const juce::String& format, const juce::String& identifier)
{
    if (format.isNotEmpty())
        return format;
    return identifier.endsWithIgnoreCase(".clap") ? "CLAP" : "VST3";
}

juce::String displayName(const juce::String& name)
{
    return name.isEmpty() ? juce::String("(unknown)") : name;
}

juce::AudioPluginFormat* findFormat(juce::AudioPluginFormatManager& formats, const juce::String& name)
{
    for (auto* format : formats.getFormats())
        if (format->getName() == name)
            return format;
    return nullptr;
}

juce::var makeRecord(const juce::String& name, const juce::PluginDescription& description,
                     const juce::String& state)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("name", name);
    object->setProperty("id", description.uniqueId);
    object->setProperty("identifier", description.fileOrIdentifier);
    object->setProperty("manufacturer", description.manufacturerName);
    object->setProperty("format", description.pluginFormatName);
    object->setProperty("state", state);
    return juce::var(object);
}
} // namespace

juce::var pluginToVar(juce::AudioPluginInstance* instance, const juce::PluginDescription& description)
{
    if (instance == nullptr)
        return {};
    auto copy = description;
    if (copy.uniqueId == 0 || copy.pluginFormatName.isEmpty())
    {
        const auto own = instance->getPluginDescription();
        if (copy.uniqueId == 0)
            copy.uniqueId = own.uniqueId;
        if (copy.pluginFormatName.isEmpty())
            copy.pluginFormatName = own.pluginFormatName;
        if (copy.manufacturerName.isEmpty())
            copy.manufacturerName = own.manufacturerName;
    }
    juce::MemoryBlock state;
    instance->getStateInformation(state);
    return makeRecord(instance->getName(), copy, state.toBase64Encoding());
}

juce::var pluginDescriptionToVar(const juce::PluginDescription& description, const juce::String& encodedState)
{
    return makeRecord(description.name, description, encodedState);
}

juce::PluginDescription pluginDescriptionFromRecord(const juce::var& record)
{
    juce::PluginDescription description;
    description.name = readStringProperty(record, "name", {});
    description.fileOrIdentifier = readStringProperty(record, "identifier", {});
    description.manufacturerName = readStringProperty(record, "manufacturer", {});
    description.pluginFormatName =
        formatFor(readStringProperty(record, "format", {}), description.fileOrIdentifier);
    description.uniqueId = readIntProperty(record, "id", 0);
    description.deprecatedUid = description.uniqueId;
    return description;
}

bool pluginMustBeCreatedOnMessageThread(const juce::PluginDescription& description)
{
    return description.pluginFormatName == "VST3";
}

juce::PluginDescription scanPluginFile(const juce::String& name, const juce::String& identifier,
                                       const juce::String& format, juce::AudioPluginFormatManager& formats,
                                       LoadIssues* issues, const juce::String& trackLabel,
                                       const juce::String& slotLabel, bool& recordedIssue)
{
    const auto shown = displayName(name);
    const juce::File file = juce::File::isAbsolutePath(identifier) ? juce::File(identifier) : juce::File();
    const bool hasFile = file != juce::File();
    log("[PluginScan] '" + name + "' path=" + identifier + " exists=" +
        (hasFile && file.exists() ? "1" : "0") + " isDir=" + (hasFile && file.isDirectory() ? "1" : "0"));
    const bool lv2Allowed = file.hasFileExtension(".lv2");

    juce::PluginDescription fallback;
    fallback.name = name;
    fallback.fileOrIdentifier = identifier;
    fallback.pluginFormatName = format.isNotEmpty() ? format : juce::String("VST3");

    if (!hasFile || !(file.exists() || file.isDirectory()))
    {
        if (identifier.isEmpty())
            return fallback;
        auto details = "Track: " + trackLabel + "\nSlot: " + slotLabel + "\nPlugin: " + name +
                       "\nIdentifier: " + identifier;
        if (format.isNotEmpty())
            details << "\nFormat: " << format;
        addLoadIssue(issues, "Plugin file not found: " + shown, details);
        recordedIssue = true;
        return fallback;
    }

    const auto pass = [&](bool filterByFormat) -> std::optional<juce::PluginDescription>
    {
        for (auto* candidate : formats.getFormats())
        {
            if (candidate->getName() == "LV2" && !lv2Allowed)
                continue;
            if (filterByFormat && format.isNotEmpty() && candidate->getName() != format)
                continue;
            log("[PluginScan]   findAllTypesForFile via " + candidate->getName() + "...");
            juce::OwnedArray<juce::PluginDescription> found;
            candidate->findAllTypesForFile(found, file.getFullPathName());
            log("[PluginScan]   found " + juce::String(found.size()) + " types");
            if (found.isEmpty())
                continue;
            for (auto* description : found)
                if (description->name == name)
                    return *description;
            return *found.getFirst();
        }
        return std::nullopt;
    };

    auto result = pass(true);
    if (!result.has_value() && format.isNotEmpty())
    {
        log("[PluginScan]   retrying with all formats...");
        result = pass(false);
    }
    if (result.has_value())
        return *result;

    auto details = "Track: " + trackLabel + "\nSlot: " + slotLabel + "\nPlugin: " + name;
    if (identifier.isNotEmpty())
        details << "\nIdentifier: " << identifier;
    if (format.isNotEmpty())
        details << "\nFormat: " << format;
    addLoadIssue(issues, "No plugin types found in file: " + shown, details);
    recordedIssue = true;
    return fallback;
}

std::unique_ptr<juce::AudioPluginInstance> restorePlugin(const juce::var& record,
                                                         juce::AudioPluginFormatManager& formats,
                                                         juce::PluginDescription& description,
                                                         LoadIssues* issues, const juce::String& trackLabel,
                                                         const juce::String& slotLabel)
{
    const auto name = readStringProperty(record, "name", {});
    const auto identifier = readStringProperty(record, "identifier", {});
    const auto manufacturer = readStringProperty(record, "manufacturer", {});
    const auto format = formatFor(readStringProperty(record, "format", {}), identifier);
    const auto uniqueId = readIntProperty(record, "id", 0);

    log("[PluginRestore] '" + name + "' format=" + format + " uid=" + juce::String(uniqueId) +
        " file=" + identifier + " track=" + trackLabel + " slot=" + slotLabel);

    juce::PluginDescription saved;
    saved.name = name;
    saved.fileOrIdentifier = identifier;
    saved.manufacturerName = manufacturer;
    saved.pluginFormatName = format;
    saved.uniqueId = uniqueId;

    if (Corvane::ProjectInputSecurity::isBlockedPluginReference(identifier))
    {
        log("[PluginRestore]   refused: not a plugin the user installed");
        description = saved;
        return nullptr;
    }

    if (uniqueId != 0)
    {
        auto direct = saved;
        direct.deprecatedUid = uniqueId;
        log("[PluginRestore]   trying direct create (uid=" + juce::String(uniqueId) + ")...");
        juce::String error;
        auto instance = formats.createPluginInstance(direct, restoreSampleRate, restoreBlockSize, error);
        if (instance != nullptr)
        {
            log("[PluginRestore]   direct create OK: " + instance->getName());
            description = direct;
            description.name = instance->getName();
            return instance;
        }
        log("[PluginRestore]   direct create failed: " + error);
    }
    else
        log("[PluginRestore]   no saved uid, skipping direct create");

    log("[PluginRestore]   scanning plugin file...");
    bool recorded = false;
    description = scanPluginFile(name, identifier, format, formats, issues, trackLabel, slotLabel, recorded);
    log("[PluginRestore]   scan done, desc uid=" + juce::String(description.uniqueId) + " name='" +
        description.name + "' format=" + description.pluginFormatName);
    log("[PluginRestore]   creating instance from scanned description...");
    juce::String error;
    auto instance = formats.createPluginInstance(description, restoreSampleRate, restoreBlockSize, error);
    if (instance != nullptr)
    {
        log("[PluginRestore]   create OK: " + instance->getName());
        return instance;
    }
    log("[PluginRestore]   FAILED: " + error);
    if (!recorded)
    {
        auto details = "Track: " + trackLabel + "\nSlot: " + slotLabel + "\nPlugin: " + name;
        if (manufacturer.isNotEmpty())
            details << "\nManufacturer: " << manufacturer;
        if (identifier.isNotEmpty())
            details << "\nIdentifier: " << identifier;
        if (error.isNotEmpty())
            details << "\nError: " << error;
        addLoadIssue(issues, "Failed to load plugin: " + displayName(name), details);
    }
    return nullptr;
}
} // namespace ProjectPersistence
