#include "Corvane/Store/Folders/FolderPresets.h"

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Store/Devices/DeviceNames.h"
#include "Corvane/Store/Folders/FolderBuses.h"
#include "Corvane/Store/Folders/TrackFolders.h"
#include "Corvane/Store/Folders/TrackReferences.h"
#include "Corvane/Store/RecordJson.h"

#include <algorithm>
#include <cmath>

namespace CorvaneStore
{
namespace
{
constexpr juce::int64 automationLaneHeight = 50;
constexpr juce::int64 minPresetHeight = 45;
constexpr juce::int64 maxPresetHeight = 400;

// The lanes counted into a track's height are not saved, so their share of
// the height goes too. A plain bus shows one lane without extra height.
juce::int32 heightWithoutLanes(const TrackState& track, bool plainBus)
{
    const juce::int64 lanes = track.automationLanesInHeight;
    juce::int64 counted = 0;
    if (plainBus)
        counted = lanes >= 2 ? lanes - 1 : 0;
    else
        counted = lanes > 0 ? lanes : 0;
    // 64-bit so that a huge lane count from a file cannot overflow.
    const auto height = (juce::int64)track.height - automationLaneHeight * counted;
    return (juce::int32)std::clamp(height, minPresetHeight, maxPresetHeight);
}

float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// The track reader passes non-finite numbers through, and the reducer refuses
// any track state holding one; such values take the reader's defaults here.
void replaceNonFiniteNumbers(TrackState& track)
{
    track.volume = finiteOr(track.volume, 1.0f);
    track.pan = finiteOr(track.pan, 0.0f);
    for (auto& slot : track.effects)
    {
        slot.mixLevel = finiteOr(slot.mixLevel, 1.0f);
        slot.pan = finiteOr(slot.pan, 0.0f);
    }
}

// juce counts arrays as objects too; only a JSON object is a track.
bool isJsonObject(const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

bool containsFolder(const FolderList& folders, juce::int64 id)
{
    return indexOfTrackFolder(folders, id) >= 0;
}
} // namespace

juce::var trackFolderToVar(const TrackFolderState& folder)
{
    auto* object = new juce::DynamicObject();
    juce::var result(object);
    object->setProperty("id", folder.id);
    if (folder.parentId != 0)
        object->setProperty("parentId", folder.parentId);
    object->setProperty("name", folder.name);
    object->setProperty("colorIndex", folder.colorIndex);
    if (folder.customColor.isNotEmpty())
        object->setProperty("customColor", folder.customColor);
    if (folder.folded)
        object->setProperty("folded", true);
    if (folder.anchorTrackId != 0)
        object->setProperty("anchorTrackId", folder.anchorTrackId);
    if (folder.busTrackId != 0)
        object->setProperty("busTrackId", folder.busTrackId);
    return result;
}

TrackFolderState trackFolderFromVar(const juce::var& value)
{
    TrackFolderState folder;
    folder.id = readInt64Property(value, "id", 0);
    folder.parentId = readInt64Property(value, "parentId", 0);
    folder.name = readStringProperty(value, "name", {});
    folder.colorIndex = readIntProperty(value, "colorIndex", 0);
    folder.customColor = readStringProperty(value, "customColor", {});
    folder.folded = readBoolProperty(value, "folded", false);
    folder.anchorTrackId = readInt64Property(value, "anchorTrackId", 0);
    folder.busTrackId = readInt64Property(value, "busTrackId", 0);
    return folder;
}

void clearTrackSessionState(TrackState& track)
{
    track.contentIds.clear();
    track.automationLanes.clear();
    track.automationVisible = false;
    track.visibleAutomationParam = "volume";
    track.mute = false;
    track.solo = false;
    track.armed = false;
    track.monitor = false;
    track.launcherRecordLengthBars = -1;
    track.frozen = false;
    track.freezeFilePath = {};
    track.freezeSampleRate = 0.0;
    track.freezeLengthSeconds = 0.0;
    track.freezeSignature = 0;
    track.freezeSlots.clear();
}

juce::var makeFolderPresetVar(const AppState& state, juce::int64 folderId,
                              const FolderPresetTrackProvider& trackProvider)
{
    const auto* folder = findTrackFolder(state.global, folderId);
    if (folder == nullptr)
        return {};
    const auto members = tracksInFolder(state, folderId);
    if (members.empty())
        return {};

    const auto& allFolders = state.global.trackFolders;
    juce::Array<juce::var> folders;
    auto root = *folder;
    root.parentId = 0;
    root.folded = false;
    root.anchorTrackId = 0;
    folders.add(trackFolderToVar(root));

    auto below = descendantFolders(allFolders, folderId);
    std::stable_sort(below.begin(), below.end(),
                     [&allFolders](juce::int64 a, juce::int64 b)
                     { return folderDepth(allFolders, a) < folderDepth(allFolders, b); });
    for (auto id : below)
    {
        auto copy = *findTrackFolder(state.global, id);
        copy.folded = false;
        folders.add(trackFolderToVar(copy));
    }

    // Members keep their references to each other; anything else is dropped.
    TrackIdRemap remap;
    for (auto index : members)
    {
        const auto& track = state.tracks[(size_t)index];
        remap.trackIds[track.trackId] = track.trackId;
        remap.trackUids[track.trackUid] = track.trackUid;
    }

    juce::Array<juce::var> tracks;
    for (auto index : members)
    {
        auto track = trackProvider ? trackProvider(index) : state.tracks[(size_t)index];
        remapTrackReferences(track, remap);
        track.height = heightWithoutLanes(track, isPlainBusTrack(state.global, track));
        track.automationSpace = -1;
        track.automationLanesInHeight = 0;
        clearTrackSessionState(track);
        track.index = 0;
        tracks.add(trackToVar(track));
    }

    auto* object = new juce::DynamicObject();
    juce::var result(object);
    object->setProperty("name", folder->name);
    object->setProperty("folders", folders);
    object->setProperty("tracks", tracks);
    return result;
}

FolderPreset parseFolderPreset(const juce::var& preset)
{
    FolderPreset parsed;
    auto& folders = parsed.folders;

    if (const auto* items = readVarProperty(preset, "folders").getArray())
    {
        for (const auto& item : *items)
        {
            auto folder = trackFolderFromVar(item);
            folder.folded = false;
            if (folder.id > 0 && !containsFolder(folders, folder.id))
                folders.push_back(std::move(folder));
        }
    }

    if (const auto* items = readVarProperty(preset, "tracks").getArray())
    {
        for (const auto& item : *items)
        {
            if (!isJsonObject(item))
                continue;
            auto track = trackFromVar(item);
            replaceNonFiniteNumbers(track);
            refreshTrackInternalEffectNames(track);
            parsed.tracks.push_back(std::move(track));
        }
    }

    if (folders.empty())
    {
        TrackFolderState root;
        root.id = 1;
        folders.push_back(root);
    }

    auto& root = folders.front();
    root.parentId = 0;
    root.anchorTrackId = 0;
    if (root.name.isEmpty())
        root.name = readVarProperty(preset, "name").toString();
    const auto rootId = root.id;

    for (size_t i = 1; i < folders.size(); ++i)
    {
        auto& folder = folders[i];
        if (folder.parentId == folder.id || !containsFolder(folders, folder.parentId))
            folder.parentId = rootId;
    }

    // Every parent exists now, so a chain that misses the root ran into a
    // cycle; it is broken where the walk met it.
    for (size_t i = 1; i < folders.size(); ++i)
    {
        const auto chain = folderChain(folders, folders[i].id);
        if (chain.empty() || chain.front() != rootId)
            folders[i].parentId = rootId;
    }

    std::vector<std::pair<juce::int32, TrackFolderState>> byDepth;
    for (size_t i = 1; i < folders.size(); ++i)
        byDepth.emplace_back(folderDepth(folders, folders[i].id), folders[i]);
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < byDepth.size(); ++i)
        folders[i + 1] = std::move(byDepth[i].second);

    for (auto& track : parsed.tracks)
        if (!containsFolder(folders, track.folderId))
            track.folderId = rootId;
    return parsed;
}

int countFolderPresetTracks(const juce::var& preset)
{
    const auto* items = readVarProperty(preset, "tracks").getArray();
    if (items == nullptr)
        return 0;
    return (int)std::count_if(items->begin(), items->end(), isJsonObject);
}
} // namespace CorvaneStore
