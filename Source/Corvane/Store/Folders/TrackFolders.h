#pragma once

#include "Corvane/Store/AppState.h"

#include <unordered_map>
#include <vector>

namespace CorvaneStore
{
using FolderList = std::vector<TrackFolderState>;
using FolderChain = std::vector<juce::int64>;

// One row of the display order shared by the arrangement, the mixer, the
// routing graph and the control API.
struct FolderLayoutRow
{
    bool isFolder = false;
    // Folder id for a header row, track id for a track row.
    juce::int64 id = 0;
    // -1 for a header row.
    juce::int32 trackIndex = -1;
    juce::int32 depth = 0;
    // Header rows only: index of the folder's bus track when it is the first
    // row inside the folder, else -1.
    juce::int32 busTrackIndex = -1;
};

// Lookups on the folder records as stored (nothing is repaired here).

// The folder with that id; null for id 0 or when absent.
const TrackFolderState* findTrackFolder(const GlobalSettings& global, juce::int64 folderId);
// Position in the list; -1 for id 0 or when absent.
juce::int32 indexOfTrackFolder(const FolderList& folders, juce::int64 folderId);
// Outermost ancestor first, the folder itself last; empty for id 0 or an
// absent folder. Broken parent links end the chain, cycles stop it.
FolderChain folderChain(const FolderList& folders, juce::int64 folderId);
// Chain length minus one; 0 for an empty chain.
juce::int32 folderDepth(const FolderList& folders, juce::int64 folderId);
// True when the ancestor is 0 (the top level) or lies on the folder's chain,
// the folder itself included.
bool folderChainContains(const FolderList& folders, juce::int64 folderId, juce::int64 ancestorId);
// Every other folder nested at any depth below the folder, in list order;
// for id 0 every folder with a non-zero id.
std::vector<juce::int64> descendantFolders(const FolderList& folders, juce::int64 folderId);
// Ascending indices of the tracks inside the folder at any depth; every
// index for id 0.
std::vector<juce::int32> tracksInFolder(const AppState& state, juce::int64 folderId);

// The repaired view of the structure.

// Each track's folder id once the structure is repaired, in track order.
std::vector<juce::int64> sanitizedTrackFolderIds(const AppState& state);
// Folder headers and tracks in display order with their nesting depth.
std::vector<FolderLayoutRow> buildFolderLayout(const AppState& state);
// Id of the first track shown after the folder's block at the folder's own
// depth or deeper (inside a following sibling); 0 when none.
juce::int64 trackAfterFolder(const AppState& state, juce::int64 folderId);

// A working copy of the folder structure that can be repaired without
// touching the state. Built, used and discarded by one caller.
class FolderModel
{
public:
    FolderModel() = default;
    explicit FolderModel(const AppState& state);

    // Makes ids unique, parents valid and acyclic, track references valid,
    // every folder's tracks one contiguous run, and anchors usable; fills
    // the chains.
    void sanitize();
    // Display rows of a sanitized model.
    std::vector<FolderLayoutRow> layoutRows() const;
    // Clears anchors of folders that hold tracks, of missing anchor tracks
    // and of anchor tracks outside the folder's parent.
    void repairAnchors();

    // True when folderId is 0 or lies on the chain of trackFolderId.
    bool isTrackWithin(juce::int64 trackFolderId, juce::int64 folderId) const;
    // Ascending indices of the model's tracks inside the folder.
    std::vector<juce::int32> tracksInFolder(juce::int64 folderId) const;
    bool hasTrackInside(juce::int64 folderId) const;
    // The stored chain of a folder; empty for an absent id.
    const FolderChain& chainOf(juce::int64 folderId) const;
    // Position of the folder in the model's list, -1 when absent.
    juce::int32 folderIndex(juce::int64 folderId) const;

    std::vector<juce::int64> trackIds;
    std::vector<juce::int64> trackFolderIds;
    FolderList folders;
    std::unordered_map<juce::int64, FolderChain> chains;
};

// Helpers over layout rows, shared by the move and repair code.

// Index of the folder's header row; -1 when absent.
juce::int32 findFolderHeaderRow(const std::vector<FolderLayoutRow>& rows, juce::int64 folderId);
// From the header row of a folder: skips the rows nested in the folder, then
// scans the rows at the folder's depth or deeper and returns the id of the
// first track row that `accept` takes; 0 when a shallower row or the end
// comes first, or the folder has no header row.
template <class Accept>
juce::int64 firstTrackAfterFolderBlock(const std::vector<FolderLayoutRow>& rows, juce::int64 folderId,
                                       Accept&& accept)
{
    const auto header = findFolderHeaderRow(rows, folderId);
    if (header < 0)
        return 0;
    const auto depth = rows[(size_t)header].depth;
    size_t r = (size_t)header + 1;
    while (r < rows.size() && rows[r].depth > depth)
        ++r;
    for (; r < rows.size() && rows[r].depth >= depth; ++r)
    {
        const auto& row = rows[r];
        if (!row.isFolder && row.trackIndex >= 0 && accept(row))
            return row.id;
    }
    return 0;
}
} // namespace CorvaneStore
