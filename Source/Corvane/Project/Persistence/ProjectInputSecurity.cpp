#include "Corvane/Project/Persistence/ProjectInputSecurity.h"
#include "Corvane/Project/ProjectPaths.h"
#include "Corvane/Project/RemoteInputSecurity.h"

#include "Corvane/Common/PluginDisplayName.h"
#include "Corvane/Plugins/Clap/ClapPluginFormat.h"
#include "Corvane/Plugins/Hosting/PluginFiles.h"
#include "Corvane/Plugins/Scan/PluginDatabase.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>

namespace Corvane::ProjectInputSecurity
{
namespace
{
std::mutex listsMutex;
juce::StringArray blockedReferences;
juce::StringArray allowedNetworkFolderList;
std::atomic<bool> skipScreeningFlag{false};

bool isAbsoluteReference(const juce::String& text)
{
    return text.startsWithChar('/') || text.startsWithChar('~');
}

bool defaultAllowed(const juce::String& reference, int uniqueId, const juce::StringArray& folders)
{
    if (reference.isEmpty() || isPluginIdentifierReference(reference) ||
        isKnownPluginReference(reference, uniqueId))
        return true;
    if (ProjectPaths::isNetworkOrDevicePath(reference))
        return false;
    for (const auto& folder : folders)
        if (isPathInsideFolder(reference, folder))
            return true;
    return false;
}

juce::String networkDisplayName(const juce::String& text)
{
    const auto slashed = text.replaceCharacter('\\', '/');
    const auto name = slashed.fromLastOccurrenceOf("/", false, false);
    return name.isEmpty() ? text : name;
}

struct NetworkScreen
{
    const Policy& policy;
    juce::StringArray& reported;
    juce::Array<Finding>& findings;

    bool check(const juce::String& text)
    {
        if (!ProjectPaths::isNetworkOrDevicePath(text))
            return false;
        for (const auto& folder : policy.allowedNetworkFolders)
            if (isPathInsideFolder(text, folder))
                return false;
        if (!reported.contains(text))
        {
            reported.add(text);
            findings.add(
                {juce::translate("Network file not opened:") + " " + networkDisplayName(text),
                 juce::translate("This project names a file on another computer. Opening it would "
                                 "make Windows sign in to that computer, so it was not opened. If the "
                                 "file is yours, link its folder in the browser's Samples (Add "
                                 "folder...) and open the project again.") +
                     "\n" + juce::translate("File:") + " " + text});
        }
        return true;
    }

    void walk(juce::var& value, int depth)
    {
        if (depth > RemoteInputSecurity::maximumNestingLevels)
            return;
        if (auto* array = value.getArray())
        {
            for (auto& element : *array)
                walk(element, depth + 1);
            return;
        }
        auto* object = value.getDynamicObject();
        if (object == nullptr)
            return;
        juce::Array<juce::Identifier> blank;
        auto& properties = object->getProperties();
        for (int i = 0; i < properties.size(); ++i)
        {
            const auto name = properties.getName(i);
            auto& value = *properties.getVarPointerAt(i);
            if (!isPathLikeKey(name) || RemoteInputSecurity::isPluginReferenceKey(name))
            {
                walk(value, depth + 1);
                continue;
            }
            if (value.isString())
            {
                if (check(value.toString()))
                    blank.add(name);
                continue;
            }
            if (auto* array = value.getArray())
                for (auto& element : *array)
                    if (element.isString() && check(element.toString()))
                        element = juce::String();
            walk(value, depth + 1);
        }
        for (const auto& name : blank)
            object->setProperty(name, juce::String());
    }
};
} // namespace

juce::String normalisePluginReference(const juce::String& reference)
{
    return isAbsoluteReference(reference) ? juce::File(reference).getFullPathName() : reference;
}

juce::Result readProjectDocument(const juce::File& file, juce::var& document)
{
    document = juce::var();
    if (!file.existsAsFile())
        return juce::Result::fail("File does not exist: " + file.getFullPathName());
    if (file.getSize() > maximumProjectFileBytes)
        return juce::Result::fail(juce::translate("The project file is too large to open:") + " " +
                                  file.getFullPathName());
    const auto text = file.loadFileAsString();
    if (!RemoteInputSecurity::jsonNestingWithinLimit(text, RemoteInputSecurity::maximumNestingLevels))
        return juce::Result::fail("Failed to parse JSON.");
    auto parsed = juce::JSON::parse(text);
    if (parsed.isVoid())
        return juce::Result::fail("Failed to parse JSON.");
    document = std::move(parsed);
    return juce::Result::ok();
}

Policy currentPolicy()
{
    Policy policy;
    policy.isPluginAllowed = [folders = standardPluginFolders()](const juce::String& reference, int uniqueId)
    { return defaultAllowed(reference, uniqueId, folders); };
    policy.skipPluginScreening = skipScreeningFlag.load();
    {
        const std::lock_guard<std::mutex> lock(listsMutex);
        policy.allowedNetworkFolders = allowedNetworkFolderList;
    }
    policy.screenNetworkFiles = false;
    return policy;
}

void screenProjectDocument(juce::var& document, const Policy& policy, juce::Array<Finding>& findings)
{
    {
        const std::lock_guard<std::mutex> lock(listsMutex);
        blockedReferences.clear();
    }
    juce::StringArray reported;
    if (!policy.skipPluginScreening)
    {
        juce::StringArray references, names;
        RemoteInputSecurity::forEachPluginReference(
            document,
            [&](juce::DynamicObject& object, const juce::Identifier& key, const juce::String& text,
                std::optional<int> uniqueId)
            {
                if (policy.isPluginAllowed && policy.isPluginAllowed(text, uniqueId.value_or(0)))
                    return true;
                const auto normalised = normalisePluginReference(text);
                {
                    const std::lock_guard<std::mutex> lock(listsMutex);
                    blockedReferences.addIfNotAlreadyThere(normalised);
                }
                if (policy.clearNetworkReferences && ProjectPaths::isNetworkOrDevicePath(text))
                    object.setProperty(key, juce::String());
                const bool isIdentifier = key == juce::Identifier("identifier");
                const auto identifierName = [&]
                {
                    const auto name = object.getProperty("name").toString().trim();
                    return name.isNotEmpty() ? name : pluginDisplayName(text);
                };
                const auto at = references.indexOf(text);
                if (at < 0)
                {
                    references.add(text);
                    names.add(isIdentifier ? identifierName() : pluginDisplayName(text));
                }
                else if (isIdentifier)
                    names.set(at, identifierName());
                return true;
            });
        for (int i = 0; i < references.size(); ++i)
        {
            reported.add(references[i]);
            findings.add(
                {juce::translate("Plugin not loaded:") + " " + names[i],
                 juce::translate("This project names a plugin that is not in your scanned plugin list or "
                                 "in a standard plugin folder, so it was not loaded: a plugin runs as a "
                                 "program on your computer. If you trust this project, install the "
                                 "plugin or scan its folder, then open the project again.") +
                     "\n" + juce::translate("File:") + " " + references[i]});
        }
    }
    if (policy.screenNetworkFiles && policy.clearNetworkReferences)
    {
        NetworkScreen screen{policy, reported, findings};
        screen.walk(document, 0);
    }
}

bool isKnownPluginReference(const juce::String& reference, int uniqueId)
{
    if (reference.isEmpty())
        return false;
    juce::StringArray candidates{reference};
    if (isAbsoluteReference(reference))
    {
        const auto normalised = normalisePluginReference(reference);
        if (normalised != reference)
            candidates.add(normalised);
    }
    for (const auto& candidate : candidates)
    {
        const auto identity = findPluginIdentity(candidate, uniqueId);
        if (identity.format.isNotEmpty() && identity.fileOrIdentifier.isNotEmpty())
            return true;
        for (const auto& known : knownPluginSummaries({}))
            if (known.path == candidate && (uniqueId == 0 || known.uid == uniqueId))
                return true;
    }
    return false;
}

bool isBlockedPluginReference(const juce::String& reference)
{
    if (reference.isEmpty() || isPluginIdentifierReference(reference))
        return false;
    const auto normalised = normalisePluginReference(reference);
    bool found;
    {
        const std::lock_guard<std::mutex> lock(listsMutex);
        found = blockedReferences.contains(normalised);
    }
    return found && !isKnownPluginReference(reference, 0);
}

void forgetBlockedPluginReference(const juce::String& reference)
{
    const auto normalised = normalisePluginReference(reference);
    const std::lock_guard<std::mutex> lock(listsMutex);
    blockedReferences.removeString(normalised);
}

void setSkipPluginScreening(bool skip)
{
    skipScreeningFlag = skip;
}

void setAllowedNetworkFolders(const juce::StringArray& folders)
{
    const std::lock_guard<std::mutex> lock(listsMutex);
    allowedNetworkFolderList = folders;
}

bool isSampleAssetFile(const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
    static const juce::StringArray extensions = []
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        juce::StringArray result;
        for (auto piece : juce::StringArray::fromTokens(formats.getWildcardForAllFormats(), ";", {}))
        {
            piece = piece.trim();
            piece = piece.substring(piece.lastIndexOfChar('.'));
            if (piece.length() > 1 && piece.startsWithChar('.'))
                result.addIfNotAlreadyThere(piece.toLowerCase());
        }
        return result;
    }();
    return extensions.contains(file.getFileExtension().toLowerCase()) && file.existsAsFile();
}

bool isPluginIdentifierReference(const juce::String& reference)
{
    if (reference.startsWithIgnoreCase("AudioUnit:"))
        return true;
    const auto trimmed = reference.trim();
    if (!(trimmed.startsWithIgnoreCase("http://") || trimmed.startsWithIgnoreCase("https://") ||
          trimmed.startsWithIgnoreCase("urn:")))
        return false;
    for (const auto* suffix :
         {".vst3", ".clap", ".lv2", ".so", ".dll", ".dylib", ".component", ".bundle", ".vst"})
        if (trimmed.endsWithIgnoreCase(suffix))
            return false;
    return !trimmed.containsChar('\\');
}

juce::StringArray standardPluginFolders()
{
    juce::StringArray collected;
#if JUCE_PLUGINHOST_VST3
    {
        juce::VST3PluginFormat vst3;
        const auto path = vst3.getDefaultLocationsToSearch();
        for (int i = 0; i < path.getNumPaths(); ++i)
            collected.add(path[i].getFullPathName());
    }
#endif
    {
        Clap::ClapPluginFormat clap;
        const auto path = clap.getDefaultLocationsToSearch();
        for (int i = 0; i < path.getNumPaths(); ++i)
            collected.add(path[i].getFullPathName());
    }
    collected.addArray(lv2DefaultSearchFolders());

    juce::StringArray result;
    for (auto entry : collected)
    {
        entry = entry.trim();
        if (entry.isEmpty() || !juce::File::isAbsolutePath(entry) ||
            ProjectPaths::isNetworkOrDevicePath(entry) || ProjectPaths::hasParentSegment(entry))
            continue;
        result.addIfNotAlreadyThere(normalisePluginReference(entry));
    }
    return result;
}

bool isPathInsideFolder(const juce::String& path, const juce::String& folder)
{
    if (path.isEmpty() || folder.isEmpty() || ProjectPaths::hasParentSegment(path) ||
        !juce::File::isAbsolutePath(path))
        return false;
    const juce::File file(normalisePluginReference(path));
    const juce::File base(normalisePluginReference(folder));
    return file == base || file.isAChildOf(base);
}

bool isPathLikeKey(const juce::Identifier& name)
{
    const auto lower = name.toString().toLowerCase();
    for (const auto* ending : {"path", "file", "files", "filename", "folder", "directory", "dir"})
        if (lower.endsWith(ending))
            return true;
    return false;
}
} // namespace Corvane::ProjectInputSecurity
