#include "Corvane/Project/Persistence/TrackPresets.h"

#include "Corvane/Common/FileNameChecks.h"
#include "Corvane/Common/PluginDisplayName.h"
#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Devices/InternalEffectPresetManager.h"
#include "Corvane/Store/Edits/TrackPresetEdits.h"
#include "Corvane/Store/ProjectDocumentText.h"

#include <algorithm>
#include <mutex>

namespace Corvane
{
namespace
{
const juce::StringArray formatIds{"corvane-track-preset", "morwick-track-preset"};

struct CachedEntry
{
    juce::int64 modified = 0;
    juce::int64 size = 0;
    juce::int64 readAt = 0;
    TrackPresetManager::PresetEntry entry;
};

std::mutex cacheMutex;
std::map<juce::String, CachedEntry>& cache()
{
    static std::map<juce::String, CachedEntry> entries;
    return entries;
}

juce::String isoNow()
{
    const auto now = juce::Time::getCurrentTime();
    const auto offsetSeconds = now.getUTCOffsetSeconds();
    auto text = juce::String::formatted("%04d-%02d-%02dT%02d:%02d:%06.03f", now.getYear(), now.getMonth() + 1,
                                        now.getDayOfMonth(), now.getHours(), now.getMinutes(),
                                        now.getSeconds() + now.getMilliseconds() / 1000.0);
    if (offsetSeconds == 0)
        return text + "Z";
    const int minutes = std::abs(offsetSeconds) / 60;
    return text +
           juce::String::formatted("%+03d:%02d", (offsetSeconds < 0 ? -1 : 1) * (minutes / 60), minutes % 60);
}

juce::var parseFile(const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    return juce::JSON::parse(file.loadFileAsString());
}

bool isPresetRoot(const juce::var& root)
{
    return root.getDynamicObject() != nullptr && formatIds.contains(readStringProperty(root, "format", {}));
}
} // namespace

juce::File userTrackPresetsFolder()
{
    return userPresetsFolder().getChildFile("tracks");
}

juce::File factoryTrackPresetsFolder()
{
    const auto factory = factoryPresetsFolder();
    return factory == juce::File() ? juce::File() : factory.getChildFile("tracks");
}

juce::Result saveTrackPreset(const juce::String& name, const juce::String& category,
                             const juce::StringArray& tags, const juce::String& description,
                             const juce::String& trackType, const juce::var& track)
{
    auto copy = track.clone();
    if (auto* object = copy.getDynamicObject())
        for (const auto* key : {"contents", "contentIds", "automationLanes", "automationVisible",
                                "visibleAutomationParam", "trackId", "index", "trackUid", "mute", "solo",
                                "armed", "monitor", "launcherRecordLengthBars", "colorIndex", "customColor"})
            object->removeProperty(key);
    return writeTrackPresetFile(name, category, tags, description, trackType, 1, "track", copy);
}

juce::Result saveFolderPreset(const juce::String& name, const juce::String& category,
                              const juce::StringArray& tags, const juce::String& description,
                              const juce::var& folder)
{
    const auto tracks = folder.getDynamicObject() != nullptr ? folder.getProperty("tracks", {}) : juce::var();
    if (tracks.getArray() == nullptr || tracks.size() == 0)
        return juce::Result::fail("The folder holds no track");
    return writeTrackPresetFile(name, category, tags, description, "folder", tracks.size(), "folder", folder);
}

juce::Result writeTrackPresetFile(const juce::String& name, const juce::String& category,
                                  const juce::StringArray& tags, const juce::String& description,
                                  const juce::String& trackType, int trackCount,
                                  const juce::String& payloadKey, const juce::var& payload)
{
    if (const auto check = checkFileNameComponent(name); check.code != 0)
        return juce::Result::fail("Invalid preset name: " + describePresetNameProblem(check));
    if (const auto check = checkRelativeFolderPath(category); check.code != 0)
        return juce::Result::fail("Invalid preset category: " + describePresetNameProblem(check));

    const auto folder =
        category.isEmpty() ? userTrackPresetsFolder() : userTrackPresetsFolder().getChildFile(category);
    if (!folder.isDirectory())
        folder.createDirectory();

    auto* root = new juce::DynamicObject();
    juce::var rootVar(root);
    root->setProperty("format", "corvane-track-preset");
    root->setProperty("version", 1);
    auto* meta = new juce::DynamicObject();
    juce::var metaVar(meta);
    meta->setProperty("name", name);
    meta->setProperty("category", category);
    juce::Array<juce::var> tagList;
    for (const auto& tag : tags)
        tagList.add(tag);
    meta->setProperty("tags", tagList);
    meta->setProperty("description", description);
    meta->setProperty("trackType", trackType);
    if (trackType == "folder")
        meta->setProperty("trackCount", trackCount);
    const auto now = isoNow();
    meta->setProperty("createdAt", now);
    meta->setProperty("modifiedAt", now);

    const auto target = folder.getChildFile(name + ".json");
    if (target.existsAsFile())
    {
        const auto old = parseFile(target);
        const auto oldMeta = old.getDynamicObject() != nullptr ? old.getProperty("meta", {}) : juce::var();
        const auto created =
            oldMeta.getDynamicObject() != nullptr ? oldMeta.getProperty("createdAt", {}) : juce::var();
        if (created.isString() && created.toString().isNotEmpty())
            meta->setProperty("createdAt", created);
    }
    root->setProperty("meta", metaVar);
    root->setProperty(payloadKey, payload);

    const auto text = CorvaneStore::projectDocumentToText(rootVar);
    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    if (!temporary.getFile().replaceWithText(text, false, false, nullptr) ||
        !temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail("Failed to write preset file");
    return juce::Result::ok();
}

TrackPresetManager::PresetEntry readTrackPresetEntry(const juce::File& file)
{
    TrackPresetManager::PresetEntry entry;
    entry.name = file.getFileNameWithoutExtension();
    entry.file = file;
    const auto root = parseFile(file);
    const auto meta = root.getProperty("meta", {});
    if (!isPresetRoot(root) || meta.getDynamicObject() == nullptr)
        return entry;
    entry.name = readStringProperty(meta, "name", {});
    if (entry.name.isEmpty())
        entry.name = file.getFileNameWithoutExtension();
    entry.description = readStringProperty(meta, "description", {});
    entry.trackType = readStringProperty(meta, "trackType", {});
    if (entry.trackType == "folder")
        entry.trackCount = std::max(0, readIntProperty(meta, "trackCount", 0));
    if (const auto* tags = meta.getProperty("tags", {}).getArray())
        for (const auto& tag : *tags)
            entry.tags.add(tag.toString());
    return entry;
}

TrackPresetManager::PresetEntry readTrackPresetEntryCached(const juce::File& file)
{
    const auto modified = file.getLastModificationTime().toMilliseconds();
    const auto size = file.getSize();
    const auto key = file.getFullPathName();
    {
        const std::lock_guard<std::mutex> lock(cacheMutex);
        const auto found = cache().find(key);
        if (found != cache().end() && found->second.modified == modified && found->second.size == size &&
            found->second.readAt - modified >= 2000)
            return found->second.entry;
    }
    const auto readAt = juce::Time::currentTimeMillis();
    auto entry = readTrackPresetEntry(file);
    const std::lock_guard<std::mutex> lock(cacheMutex);
    cache()[key] = {modified, size, readAt, entry};
    return entry;
}

void scanTrackPresetFolder(const juce::File& folder, bool isFactory,
                           std::vector<TrackPresetManager::PresetEntry>& entries,
                           std::map<juce::String, size_t>& index)
{
    if (folder.getFullPathName().isEmpty() || !folder.isDirectory())
        return;
    for (const auto& found : juce::RangedDirectoryIterator(folder, true, "*.json", juce::File::findFiles))
    {
        const auto file = found.getFile();
        auto entry = readTrackPresetEntryCached(file);
        if (entry.name.isEmpty())
            entry.name = file.getFileNameWithoutExtension();
        const auto parent = file.getParentDirectory();
        juce::String category;
        if (parent != folder)
            category = parent.getRelativePathFrom(folder).replaceCharacter('\\', '/');
        if (category == "." || category == "Factory")
            category = {};
        else if (category.startsWith("Factory/"))
            category = category.fromFirstOccurrenceOf("/", false, false);
        entry.category = category;
        entry.file = file;
        entry.isFactory = isFactory;
        const auto key = category + "\n" + file.getFileNameWithoutExtension();
        if (const auto at = index.find(key); at != index.end())
            entries[at->second] = std::move(entry);
        else
        {
            index[key] = entries.size();
            entries.push_back(std::move(entry));
        }
    }
}

std::vector<TrackPresetManager::PresetEntry> listTrackPresets()
{
    std::vector<TrackPresetManager::PresetEntry> entries;
    std::map<juce::String, size_t> index;
    scanTrackPresetFolder(factoryTrackPresetsFolder(), true, entries, index);
    scanTrackPresetFolder(userTrackPresetsFolder(), false, entries, index);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b)
                     {
                         if (a.category != b.category)
                             return a.category.compare(b.category) < 0;
                         return a.name.compareIgnoreCase(b.name) < 0;
                     });
    return entries;
}

juce::var readTrackPresetFile(const juce::File& file)
{
    auto root = parseFile(file);
    return isPresetRoot(root) ? root : juce::var();
}

juce::var readTrackPresetTrack(const juce::File& file)
{
    const auto root = readTrackPresetFile(file);
    return root.isObject() ? root.getProperty("track", {}) : juce::var();
}

juce::var readFolderPresetFolder(const juce::File& file)
{
    const auto root = readTrackPresetFile(file);
    const auto folder = root.isObject() ? root.getProperty("folder", {}) : juce::var();
    return folder.getDynamicObject() != nullptr ? folder : juce::var();
}

std::vector<TrackPresetDevice> summariseTrackDevices(const juce::var& track)
{
    std::vector<TrackPresetDevice> result;
    if (track.getDynamicObject() == nullptr)
        return result;
    const auto instrumentName = readStringProperty(track, "instrumentName", {});
    if (const auto id = readStringProperty(track, "internalInstrumentId", {}); id.isNotEmpty())
        result.emplace_back("inst", instrumentName.isNotEmpty() ? instrumentName : id);
    else if (const auto path = readStringProperty(track, "instrumentPluginPath", {}); path.isNotEmpty())
        result.emplace_back("inst", instrumentName.isNotEmpty() ? instrumentName : pluginDisplayName(path));
    if (const auto* midi = track.getProperty("midiEffects", {}).getArray())
        for (const auto& effect : *midi)
        {
            const auto name = readStringProperty(effect, "name", {});
            result.emplace_back(
                "midi-fx", name.isNotEmpty() ? name : readStringProperty(effect, "internalPluginId", {}));
        }
    if (const auto* effects = track.getProperty("effects", {}).getArray())
        for (const auto& effect : *effects)
        {
            const bool internal = readBoolProperty(effect, "isInternal", false);
            const auto name = readStringProperty(effect, "name", {});
            const auto id = readStringProperty(effect, "internalPluginId", {});
            const auto path = readStringProperty(effect, "pluginPath", {});
            juce::String label;
            if (name.isNotEmpty() && name != "Effect")
                label = name;
            else if (internal && id.isNotEmpty())
                label = id;
            else if (path.isNotEmpty())
                label = pluginDisplayName(path);
            else
                label = juce::translate("Effect");
            result.emplace_back(internal ? "int-fx" : "fx", label);
        }
    return result;
}

std::vector<TrackPresetDevice> readFolderPresetTracks(const juce::File& file)
{
    const auto root = readTrackPresetFile(file);
    const auto folder = root.isObject() ? root.getProperty("folder", {}) : juce::var();
    if (folder.getDynamicObject() == nullptr)
        return summariseTrackDevices(root.isObject() ? root.getProperty("track", {}) : juce::var());
    std::vector<TrackPresetDevice> result;
    if (const auto* tracks = folder.getProperty("tracks", {}).getArray())
        for (int i = 0; i < tracks->size(); ++i)
        {
            const auto& track = (*tracks)[i];
            if (track.getDynamicObject() == nullptr)
                continue;
            auto label = readStringProperty(track, "name", {});
            if (label.isEmpty())
                label = juce::translate("Track") + " " + juce::String(i + 1);
            result.emplace_back("track", label);
        }
    return result;
}

juce::String trackCountLabel(int count)
{
    if (count == 1)
        return juce::translate("1 track");
    return juce::translate("%COUNT% tracks").replace("%COUNT%", juce::String(count));
}

juce::String trackPresetDisplayName(const TrackPresetManager::PresetEntry& entry)
{
    if (entry.trackType == "folder")
        return entry.name + " (" + trackCountLabel(entry.trackCount) + ")";
    return entry.name;
}

juce::String trackPresetTypeLabel(const TrackPresetManager::PresetEntry& entry)
{
    if (entry.trackType == "folder")
        return juce::translate("Folder") + " - " + trackCountLabel(entry.trackCount);
    auto type = entry.trackType.isNotEmpty() ? entry.trackType : juce::String("instrument");
    type = type.substring(0, 1).toUpperCase() + type.substring(1);
    return juce::translate("%TYPE% Track").replace("%TYPE%", juce::translate(type));
}

CorvaneStore::TrackState trackStateFromPreset(const juce::var& presetTrack,
                                              const CorvaneStore::TrackState& existing, int index)
{
    return CorvaneStore::trackStateFromPreset(presetTrack, existing, index);
}
} // namespace Corvane
