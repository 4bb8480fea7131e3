#include "Corvane/Store/Folders/FolderBuses.h"

#include "Corvane/Store/Folders/TrackFolders.h"
#include "Corvane/Store/StateQueries.h"

#include <algorithm>
#include <map>

namespace CorvaneStore
{
namespace
{
bool isBus(const TrackState& track)
{
    return track.type == TrackState::Type::Bus;
}

bool isInstrument(const TrackState& track)
{
    return track.type == TrackState::Type::Instrument;
}

bool anyFolderHasBus(const GlobalSettings& global)
{
    return std::any_of(global.trackFolders.begin(), global.trackFolders.end(),
                       [](const TrackFolderState& f) { return f.busTrackId != 0; });
}

bool validIndex(const AppState& state, juce::int32 index)
{
    return index >= 0 && (size_t)index < state.tracks.size();
}

// Innermost folder bus on the chain of `folderId` other than `skipTrackId`.
juce::int64 innermostBusOnChain(const GlobalSettings& global, juce::int64 folderId, juce::int64 skipTrackId)
{
    const auto chain = folderChain(global.trackFolders, folderId);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        const auto* folder = findTrackFolder(global, *it);
        if (folder != nullptr && folder->busTrackId != 0 && folder->busTrackId != skipTrackId)
            return folder->busTrackId;
    }
    return 0;
}

// Index of the folder's bus track when it exists and is a bus; -1 otherwise.
juce::int32 busTrackIndexOf(const AppState& state, const TrackFolderState& folder)
{
    if (folder.busTrackId == 0)
        return -1;
    const auto index = findTrackIndexById(state, folder.busTrackId);
    return index >= 0 && isBus(state.tracks[(size_t)index]) ? index : -1;
}
} // namespace

bool canArmTrack(const TrackState& track)
{
    return !isBus(track);
}

juce::int64 folderOwningBus(const GlobalSettings& global, juce::int64 trackId)
{
    if (trackId == 0)
        return 0;
    for (const auto& folder : global.trackFolders)
        if (folder.busTrackId == trackId)
            return folder.id;
    return 0;
}

bool isPlainBusTrack(const GlobalSettings& global, const TrackState& track)
{
    return isBus(track) && folderOwningBus(global, track.trackId) == 0;
}

bool acceptsNotesClips(const GlobalSettings& global, const TrackState& track)
{
    if (isInstrument(track))
        return true;
    return isBus(track) && folderOwningBus(global, track.trackId) != 0;
}

bool trackAcceptsNotesClips(const AppState& state, juce::int32 trackIndex)
{
    return validIndex(state, trackIndex) && acceptsNotesClips(state.global, state.tracks[(size_t)trackIndex]);
}

juce::int64 defaultOutputBus(const AppState& state, juce::int32 trackIndex)
{
    if (!validIndex(state, trackIndex))
        return 0;
    const auto& track = state.tracks[(size_t)trackIndex];
    auto start = track.folderId;
    // A folder's own bus does not feed itself: it feeds the parent's bus.
    if (const auto* own = findTrackFolder(state.global, start);
        own != nullptr && own->busTrackId != 0 && own->busTrackId == track.trackId)
        start = own->parentId;
    return innermostBusOnChain(state.global, start, track.trackId);
}

juce::int64 defaultOutputBusInFolder(const GlobalSettings& global, juce::int64 folderId,
                                     juce::int64 skipTrackId)
{
    return innermostBusOnChain(global, folderId, skipTrackId);
}

std::vector<juce::int32> folderNoteSourcesOf(const AppState& state, juce::int32 trackIndex)
{
    std::vector<juce::int32> sources;
    if (!validIndex(state, trackIndex) || !isInstrument(state.tracks[(size_t)trackIndex]) ||
        !anyFolderHasBus(state.global))
        return sources;
    const auto folderId = sanitizedTrackFolderIds(state)[(size_t)trackIndex];
    for (auto id : folderChain(state.global.trackFolders, folderId))
    {
        const auto* folder = findTrackFolder(state.global, id);
        if (folder == nullptr)
            continue;
        const auto bus = busTrackIndexOf(state, *folder);
        if (bus >= 0 && bus != trackIndex)
            sources.push_back(bus);
    }
    return sources;
}

std::vector<juce::int32> folderNoteTargetsOf(const AppState& state, juce::int32 trackIndex)
{
    std::vector<juce::int32> targets;
    if (!validIndex(state, trackIndex))
        return targets;
    const auto& bus = state.tracks[(size_t)trackIndex];
    if (!isBus(bus) || bus.trackId == 0)
        return targets;
    const auto folderId = folderOwningBus(state.global, bus.trackId);
    if (folderId == 0)
        return targets;
    for (auto index : tracksInFolder(state, folderId))
        if (isInstrument(state.tracks[(size_t)index]))
            targets.push_back(index);
    return targets;
}

FolderNoteRouting buildFolderNoteRouting(const AppState& state)
{
    FolderNoteRouting routing;
    routing.sources.resize(state.tracks.size());
    routing.targets.resize(state.tracks.size());
    if (!anyFolderHasBus(state.global))
        return routing;

    std::map<juce::int64, juce::int32> busOfFolder;
    for (const auto& folder : state.global.trackFolders)
        if (const auto bus = busTrackIndexOf(state, folder); bus >= 0)
            busOfFolder[folder.id] = bus;
    if (busOfFolder.empty())
        return routing;

    const auto folderIds = sanitizedTrackFolderIds(state);
    for (size_t c = 0; c < state.tracks.size(); ++c)
    {
        if (!isInstrument(state.tracks[c]))
            continue;
        for (auto id : folderChain(state.global.trackFolders, folderIds[c]))
        {
            const auto it = busOfFolder.find(id);
            if (it == busOfFolder.end() || (size_t)it->second == c)
                continue;
            routing.sources[c].push_back(it->second);
            routing.targets[(size_t)it->second].push_back((juce::int32)c);
        }
    }
    return routing;
}

bool isFolderFullyArmed(const AppState& state, juce::int64 folderId)
{
    if (folderId == 0 || findTrackFolder(state.global, folderId) == nullptr)
        return false;
    bool seen = false;
    for (auto index : tracksInFolder(state, folderId))
    {
        const auto& track = state.tracks[(size_t)index];
        if (isBus(track))
            continue;
        if (!track.armed)
            return false;
        seen = true;
    }
    return seen;
}

juce::int32 armedFolderBusFor(const AppState& state, juce::int32 trackIndex)
{
    if (!validIndex(state, trackIndex) || !isInstrument(state.tracks[(size_t)trackIndex]) ||
        !anyFolderHasBus(state.global))
        return -1;
    const auto folderId = sanitizedTrackFolderIds(state)[(size_t)trackIndex];
    for (auto id : folderChain(state.global.trackFolders, folderId))
    {
        const auto* folder = findTrackFolder(state.global, id);
        if (folder == nullptr || folder->busTrackId == 0 || !isFolderFullyArmed(state, id))
            continue;
        if (const auto bus = busTrackIndexOf(state, *folder); bus >= 0)
            return bus;
    }
    return -1;
}

std::vector<TrackArmChange> folderArmChanges(const AppState& state, juce::int64 folderId, bool arm,
                                             bool keepOthersArmed)
{
    std::vector<TrackArmChange> changes;
    if (folderId == 0 || findTrackFolder(state.global, folderId) == nullptr)
        return changes;
    const auto members = tracksInFolder(state, folderId);
    for (size_t j = 0, m = 0; j < state.tracks.size(); ++j)
    {
        const auto& track = state.tracks[j];
        const bool member = m < members.size() && (size_t)members[m] == j;
        if (member)
        {
            ++m;
            const bool wanted = arm && !isBus(track);
            if (track.armed != wanted)
                changes.push_back({(juce::int32)j, wanted});
        }
        else if (arm && !keepOthersArmed && track.armed)
        {
            changes.push_back({(juce::int32)j, false});
        }
    }
    return changes;
}
} // namespace CorvaneStore
