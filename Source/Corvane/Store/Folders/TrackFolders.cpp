#include "Corvane/Store/Folders/TrackFolders.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace CorvaneStore
{
namespace
{
const FolderChain& noChain()
{
    static const FolderChain none;
    return none;
}

bool chainHas(const FolderChain& chain, juce::int64 folderId)
{
    return std::find(chain.begin(), chain.end(), folderId) != chain.end();
}

// The folder just below `parent` on a track's chain, or 0 when the track
// sits directly in `parent` (or outside it).
juce::int64 folderBelow(const FolderChain& chain, juce::int64 parent)
{
    if (parent == 0)
        return chain.empty() ? 0 : chain.front();
    const auto it = std::find(chain.begin(), chain.end(), parent);
    if (it == chain.end() || it + 1 == chain.end())
        return 0;
    return *(it + 1);
}

// Builds the display rows of a sanitized model.
class LayoutEmitter
{
public:
    explicit LayoutEmitter(const FolderModel& m) : model(m)
    {
        for (size_t i = 0; i < model.trackFolderIds.size(); ++i)
        {
            for (auto id : model.chainOf(model.trackFolderIds[i]))
            {
                auto [it, added] = ranges.try_emplace(id, Range{(juce::int32)i, (juce::int32)i});
                if (!added)
                    it->second.last = (juce::int32)i;
            }
        }
        for (const auto& folder : model.folders)
            children[folder.parentId].push_back(folder.id);
    }

    std::vector<FolderLayoutRow> run()
    {
        emitRange(0, 0, 0, (juce::int32)model.trackIds.size());
        return std::move(rows);
    }

private:
    struct Range
    {
        juce::int32 first = -1;
        juce::int32 last = -1;
    };

    const FolderModel& model;
    std::unordered_map<juce::int64, Range> ranges;
    std::unordered_map<juce::int64, std::vector<juce::int64>> children;
    std::unordered_set<juce::int64> emitted;
    std::vector<FolderLayoutRow> rows;

    juce::int32 trackIndexOfId(juce::int64 trackId) const
    {
        if (trackId == 0)
            return -1;
        const auto it = std::find(model.trackIds.begin(), model.trackIds.end(), trackId);
        return it == model.trackIds.end() ? -1 : (juce::int32)(it - model.trackIds.begin());
    }

    void emitFolder(juce::int64 folderId, juce::int32 depth)
    {
        // Guards against a model that was not sanitized.
        if (!emitted.insert(folderId).second)
            return;
        const auto header = rows.size();
        rows.push_back({true, folderId, -1, depth, -1});
        const auto range = ranges.find(folderId);
        if (range != ranges.end())
            emitRange(folderId, depth + 1, range->second.first, range->second.last + 1);
        else
            emitRange(folderId, depth + 1, 0, 0);

        const auto index = model.folderIndex(folderId);
        const auto bus = index >= 0 ? model.folders[(size_t)index].busTrackId : 0;
        if (bus != 0 && header + 1 < rows.size())
        {
            const auto& next = rows[header + 1];
            if (!next.isFolder && next.trackIndex >= 0 && (size_t)next.trackIndex < model.trackIds.size() &&
                model.trackIds[(size_t)next.trackIndex] == bus)
                rows[header].busTrackIndex = next.trackIndex;
        }
    }

    void emitRange(juce::int64 parent, juce::int32 depth, juce::int32 from, juce::int32 to)
    {
        // Empty folders are shown before their anchor track, or before the
        // block of the sibling folder that holds it; the rest come last.
        std::map<juce::int32, std::vector<juce::int64>> keyed;
        std::vector<juce::int64> trailing;
        if (const auto it = children.find(parent); it != children.end())
        {
            for (auto child : it->second)
            {
                if (ranges.count(child) > 0)
                    continue;
                const auto index = model.folderIndex(child);
                const auto anchor = index >= 0 ? model.folders[(size_t)index].anchorTrackId : 0;
                const auto k = trackIndexOfId(anchor);
                if (k < from || k >= to || k < 0)
                {
                    trailing.push_back(child);
                    continue;
                }
                auto key = k;
                if (const auto below = folderBelow(model.chainOf(model.trackFolderIds[(size_t)k]), parent);
                    below != 0)
                    if (const auto r = ranges.find(below); r != ranges.end())
                        key = r->second.first;
                keyed[key].push_back(child);
            }
        }

        for (auto i = from; i < to;)
        {
            if (const auto k = keyed.find(i); k != keyed.end())
            {
                for (auto folder : k->second)
                    emitFolder(folder, depth);
                keyed.erase(k);
            }
            const auto below = folderBelow(model.chainOf(model.trackFolderIds[(size_t)i]), parent);
            if (below == 0)
            {
                rows.push_back({false, model.trackIds[(size_t)i], i, depth, -1});
                ++i;
                continue;
            }
            emitFolder(below, depth);
            const auto r = ranges.find(below);
            i = (r != ranges.end() && r->second.last >= i) ? r->second.last + 1 : i + 1;
        }

        // Only a model that was not sanitized leaves keys unvisited.
        for (const auto& [key, folders] : keyed)
            for (auto folder : folders)
                emitFolder(folder, depth);
        for (auto folder : trailing)
            emitFolder(folder, depth);
    }
};
} // namespace

const TrackFolderState* findTrackFolder(const GlobalSettings& global, juce::int64 folderId)
{
    const auto index = indexOfTrackFolder(global.trackFolders, folderId);
    return index >= 0 ? &global.trackFolders[(size_t)index] : nullptr;
}

juce::int32 indexOfTrackFolder(const FolderList& folders, juce::int64 folderId)
{
    if (folderId == 0)
        return -1;
    for (size_t i = 0; i < folders.size(); ++i)
        if (folders[i].id == folderId)
            return (juce::int32)i;
    return -1;
}

FolderChain folderChain(const FolderList& folders, juce::int64 folderId)
{
    FolderChain chain;
    auto current = folderId;
    while (current != 0 && chain.size() <= folders.size())
    {
        const auto index = indexOfTrackFolder(folders, current);
        if (index < 0 || chainHas(chain, current))
            break;
        chain.push_back(current);
        current = folders[(size_t)index].parentId;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

juce::int32 folderDepth(const FolderList& folders, juce::int64 folderId)
{
    const auto chain = folderChain(folders, folderId);
    return chain.empty() ? 0 : (juce::int32)chain.size() - 1;
}

bool folderChainContains(const FolderList& folders, juce::int64 folderId, juce::int64 ancestorId)
{
    if (ancestorId == 0)
        return true;
    return chainHas(folderChain(folders, folderId), ancestorId);
}

std::vector<juce::int64> descendantFolders(const FolderList& folders, juce::int64 folderId)
{
    std::vector<juce::int64> result;
    for (const auto& folder : folders)
    {
        if (folderId == 0 ? folder.id != 0
                          : folder.id != folderId && folderChainContains(folders, folder.id, folderId))
            result.push_back(folder.id);
    }
    return result;
}

std::vector<juce::int32> tracksInFolder(const AppState& state, juce::int64 folderId)
{
    std::vector<juce::int32> result;
    std::unordered_map<juce::int64, bool> within;
    for (size_t i = 0; i < state.tracks.size(); ++i)
    {
        const auto trackFolder = state.tracks[i].folderId;
        auto [it, added] = within.try_emplace(trackFolder, false);
        if (added)
            it->second = folderChainContains(state.global.trackFolders, trackFolder, folderId);
        if (it->second)
            result.push_back((juce::int32)i);
    }
    return result;
}

std::vector<juce::int64> sanitizedTrackFolderIds(const AppState& state)
{
    FolderModel model(state);
    model.sanitize();
    return std::move(model.trackFolderIds);
}

std::vector<FolderLayoutRow> buildFolderLayout(const AppState& state)
{
    FolderModel model(state);
    model.sanitize();
    return model.layoutRows();
}

juce::int64 trackAfterFolder(const AppState& state, juce::int64 folderId)
{
    const auto trackCount = (juce::int32)state.tracks.size();
    return firstTrackAfterFolderBlock(buildFolderLayout(state), folderId,
                                      [trackCount](const FolderLayoutRow& row)
                                      { return row.trackIndex < trackCount; });
}

juce::int32 findFolderHeaderRow(const std::vector<FolderLayoutRow>& rows, juce::int64 folderId)
{
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].isFolder && rows[r].id == folderId)
            return (juce::int32)r;
    return -1;
}

FolderModel::FolderModel(const AppState& state) : folders(state.global.trackFolders)
{
    trackIds.reserve(state.tracks.size());
    trackFolderIds.reserve(state.tracks.size());
    for (const auto& track : state.tracks)
    {
        trackIds.push_back(track.trackId);
        trackFolderIds.push_back(track.folderId);
    }
}

void FolderModel::sanitize()
{
    // Unique positive ids; the first of a repeated id wins.
    {
        FolderList kept;
        std::unordered_set<juce::int64> seen;
        for (const auto& folder : folders)
            if (folder.id > 0 && seen.insert(folder.id).second)
                kept.push_back(folder);
        folders = std::move(kept);

        for (auto& folder : folders)
            if (folder.parentId == folder.id || seen.count(folder.parentId) == 0)
                folder.parentId = 0;
    }

    // Cycles: the first folder of a cycle in list order becomes its top.
    const auto limit = folders.size() + 1;
    for (auto& folder : folders)
    {
        auto current = folder.parentId;
        for (size_t step = 0; step < limit && current != 0; ++step)
        {
            if (current == folder.id)
            {
                folder.parentId = 0;
                break;
            }
            const auto index = folderIndex(current);
            if (index < 0)
                break;
            current = folders[(size_t)index].parentId;
        }
    }

    chains.clear();
    for (const auto& folder : folders)
        chains[folder.id] = folderChain(folders, folder.id);

    for (auto& id : trackFolderIds)
        if (id != 0 && chains.count(id) == 0)
            id = 0;

    // Contiguity, outer folders first so that inner ones are judged on the
    // repaired outer blocks. Stray runs move up to the folder's parent.
    std::vector<size_t> order(folders.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b)
                     { return chains[folders[a].id].size() < chains[folders[b].id].size(); });
    for (auto f : order)
    {
        const auto id = folders[f].id;
        const auto parent = folders[f].parentId;
        std::vector<std::pair<size_t, size_t>> runs; // start, length
        for (size_t i = 0; i < trackFolderIds.size(); ++i)
        {
            if (!isTrackWithin(trackFolderIds[i], id))
                continue;
            if (!runs.empty() && runs.back().first + runs.back().second == i)
                ++runs.back().second;
            else
                runs.push_back({i, 1});
        }
        if (runs.size() < 2)
            continue;
        size_t best = 0;
        for (size_t r = 1; r < runs.size(); ++r)
            if (runs[r].second > runs[best].second)
                best = r;
        for (size_t r = 0; r < runs.size(); ++r)
            if (r != best)
                for (size_t i = runs[r].first; i < runs[r].first + runs[r].second; ++i)
                    trackFolderIds[i] = parent;
    }

    repairAnchors();
}

void FolderModel::repairAnchors()
{
    for (auto& folder : folders)
    {
        if (folder.anchorTrackId == 0)
            continue;
        if (trackIds.empty() || hasTrackInside(folder.id))
        {
            folder.anchorTrackId = 0;
            continue;
        }
        const auto it = std::find(trackIds.begin(), trackIds.end(), folder.anchorTrackId);
        if (it == trackIds.end())
        {
            folder.anchorTrackId = 0;
            continue;
        }
        const auto anchorFolder = trackFolderIds[(size_t)(it - trackIds.begin())];
        if (folder.parentId != 0 && !isTrackWithin(anchorFolder, folder.parentId))
            folder.anchorTrackId = 0;
    }
}

std::vector<FolderLayoutRow> FolderModel::layoutRows() const
{
    return LayoutEmitter(*this).run();
}

bool FolderModel::isTrackWithin(juce::int64 trackFolderId, juce::int64 folderId) const
{
    return folderId == 0 || chainHas(chainOf(trackFolderId), folderId);
}

std::vector<juce::int32> FolderModel::tracksInFolder(juce::int64 folderId) const
{
    std::vector<juce::int32> result;
    for (size_t i = 0; i < trackFolderIds.size(); ++i)
        if (isTrackWithin(trackFolderIds[i], folderId))
            result.push_back((juce::int32)i);
    return result;
}

bool FolderModel::hasTrackInside(juce::int64 folderId) const
{
    return std::any_of(trackFolderIds.begin(), trackFolderIds.end(),
                       [&](juce::int64 trackFolder) { return isTrackWithin(trackFolder, folderId); });
}

const FolderChain& FolderModel::chainOf(juce::int64 folderId) const
{
    const auto it = chains.find(folderId);
    return it == chains.end() ? noChain() : it->second;
}

juce::int32 FolderModel::folderIndex(juce::int64 folderId) const
{
    return indexOfTrackFolder(folders, folderId);
}
} // namespace CorvaneStore
