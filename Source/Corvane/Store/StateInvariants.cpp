#include "Corvane/Store/StateInvariants.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace CorvaneStore
{
namespace
{
int notesCount(const ContentState& content)
{
    if (const auto* notes = content.notesData.getArray())
        return notes->size();
    return 0;
}

juce::String text(juce::int64 value)
{
    return juce::String(value);
}
} // namespace

AppState normalizeState(const AppState& state)
{
    AppState next = state;
    const auto trackCount = static_cast<juce::int32>(next.tracks.size());

    {
        const auto& stored = next.view.selectedTrackIndices;
        std::vector<juce::int32> kept;
        kept.reserve(stored.size());
        for (auto index : stored)
            if (index >= 0 && index < trackCount)
                kept.push_back(index);
        if (kept.empty() && trackCount > 0)
            kept.push_back(0);
        if (kept != stored)
            next.view.selectedTrackIndices = std::move(kept);
    }

    {
        const auto& stored = next.view.selectedContentIds;
        std::vector<juce::int64> kept;
        kept.reserve(stored.size());
        for (auto id : stored)
            if (next.contents.contains(id))
                kept.push_back(id);
        if (kept != stored)
        {
            next.view.selectedContentIds = kept;
            const std::unordered_set<juce::int64> chosen(kept.begin(), kept.end());
            std::vector<juce::int64> flip;
            for (const auto& [id, content] : next.contents)
                if (content.selected != (chosen.count(id) > 0))
                    flip.push_back(id);
            for (auto id : flip)
            {
                auto& content = next.contents.edit(id);
                content.selected = !content.selected;
            }
        }
    }

    {
        std::vector<juce::int64> stale;
        for (const auto& [id, content] : next.contents)
        {
            if (content.selectedNoteIndices.empty())
                continue;
            const auto n = notesCount(content);
            for (auto index : content.selectedNoteIndices)
                if (index < 0 || index >= n)
                {
                    stale.push_back(id);
                    break;
                }
        }
        for (auto id : stale)
        {
            auto& content = next.contents.edit(id);
            const auto n = notesCount(content);
            auto& indices = content.selectedNoteIndices;
            indices.erase(std::remove_if(indices.begin(), indices.end(),
                                         [n](juce::int32 index) { return index < 0 || index >= n; }),
                          indices.end());
        }
    }

    return next;
}

std::vector<StateInvariantViolation> validateStateInvariants(const AppState& state)
{
    std::vector<StateInvariantViolation> violations;
    auto report = [&violations](const char* code, const juce::String& message) {
        violations.push_back({code, message});
    };

    const auto trackCount = static_cast<juce::int64>(state.tracks.size());

    std::unordered_set<juce::int64> validIds;
    validIds.reserve(state.tracks.size());
    for (size_t i = 0; i < state.tracks.size(); ++i)
    {
        const auto id = state.tracks[i].trackId;
        if (id < 1)
            report("track_id_invalid", "Track index " + text((juce::int64)i) + " has invalid trackId.");
        else if (!validIds.insert(id).second)
            report("track_id_duplicate", "Duplicate trackId " + text(id) + " detected.");
    }

    for (size_t i = 0; i < state.tracks.size(); ++i)
    {
        for (auto contentId : state.tracks[i].contentIds)
        {
            const auto* content = state.contents.find(contentId);
            if (content == nullptr)
                report("track_content_missing", "Track index " + text((juce::int64)i) +
                                                    " references missing contentId " + text(contentId) + ".");
            else if (content->trackIndex != static_cast<juce::int32>(i))
                report("track_content_owner_mismatch",
                       "contentId " + text(contentId) + " owner mismatch: content.trackIndex=" +
                           text(content->trackIndex) + ", track index=" + text((juce::int64)i) + ".");
        }
    }

    for (const auto& [id, content] : state.contents)
    {
        if (content.trackIndex < 0 || content.trackIndex >= trackCount)
        {
            report("content_track_index_invalid",
                   "contentId " + text(id) + " has invalid trackIndex " + text(content.trackIndex) + ".");
            continue;
        }
        const auto& ids = state.tracks[(size_t)content.trackIndex].contentIds;
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            report("content_not_listed_in_owner", "contentId " + text(id) +
                                                      " is not listed in owner track index " +
                                                      text(content.trackIndex) + ".");
    }

    for (const auto& [id, content] : state.contents)
    {
        const auto sourceId = content.sourceContentId != 0 ? content.sourceContentId : content.id;
        const auto* source = state.contents.find(sourceId);
        if (source == nullptr)
        {
            report("alias_source_missing",
                   "contentId " + text(id) + " references missing sourceContentId " + text(sourceId) + ".");
            continue;
        }
        if (source->type != content.type)
            report("alias_source_type_mismatch",
                   "contentId " + text(id) + " type does not match sourceContentId " + text(sourceId) + ".");

        if (content.id == 0)
            continue;
        std::unordered_set<juce::int64> visited{content.id};
        auto currentId = content.id;
        for (;;)
        {
            const auto* current = state.contents.find(currentId);
            if (current == nullptr)
                break;
            const auto nextId = current->sourceContentId != 0 ? current->sourceContentId : current->id;
            if (nextId == 0 || nextId == currentId)
                break;
            if (!visited.insert(nextId).second)
            {
                report("alias_source_cycle",
                       "contentId " + text(id) + " participates in an alias source cycle.");
                break;
            }
            currentId = nextId;
        }
    }

    for (auto index : state.view.selectedTrackIndices)
        if (index < 0 || index >= trackCount)
            report("selected_track_invalid",
                   "selectedTrackIndices contains invalid index " + text(index) + ".");

    for (auto id : state.view.selectedContentIds)
        if (!state.contents.contains(id))
            report("selected_content_dangling",
                   "selectedContentIds contains missing contentId " + text(id) + ".");

    for (const auto& [id, content] : state.contents)
    {
        const auto n = notesCount(content);
        for (auto index : content.selectedNoteIndices)
            if (index < 0 || index >= n)
            {
                report("note_selection_out_of_range", "contentId " + text(id) +
                                                          " has selectedNoteIndices value " + text(index) +
                                                          " outside [0, " + text(n) + ").");
                break;
            }
    }

    if (state.view.editingContentId != 0 && !state.contents.contains(state.view.editingContentId))
        report("editing_content_dangling",
               "editingContentId references missing contentId " + text(state.view.editingContentId) + ".");

    if (state.transport.previewContentId != 0 && !state.contents.contains(state.transport.previewContentId))
        report("preview_content_dangling", "previewContentId references missing contentId " +
                                               text(state.transport.previewContentId) + ".");

    // Routing edges in track order, each distinct target once per track.
    std::vector<juce::int64> edgeOrder;
    std::unordered_map<juce::int64, std::vector<juce::int64>> edges;
    for (const auto& track : state.tracks)
    {
        for (auto target : track.effectOutputBusTargets)
        {
            if (target < 1)
                continue;
            if (target == track.trackId)
            {
                report("routing_self_edge", "TrackId " + text(track.trackId) + " routes to itself.");
                continue;
            }
            if (validIds.count(target) == 0)
            {
                report("routing_target_missing", "TrackId " + text(track.trackId) +
                                                     " routes to missing target trackId " + text(target) +
                                                     ".");
                continue;
            }
            auto [it, inserted] = edges.try_emplace(track.trackId);
            if (inserted)
                edgeOrder.push_back(track.trackId);
            auto& targets = it->second;
            if (std::find(targets.begin(), targets.end(), target) == targets.end())
                targets.push_back(target);
        }
    }

    enum class Colour
    {
        white,
        grey,
        black
    };
    std::unordered_map<juce::int64, Colour> colours;
    std::vector<juce::int64> path;
    std::function<bool(juce::int64)> search = [&](juce::int64 id) -> bool
    {
        auto& colour = colours[id];
        if (colour == Colour::black)
            return false;
        if (colour == Colour::grey)
        {
            path.push_back(id);
            return true;
        }
        colour = Colour::grey;
        path.push_back(id);
        if (const auto found = edges.find(id); found != edges.end())
            for (auto target : found->second)
                if (search(target))
                    return true;
        path.pop_back();
        colours[id] = Colour::black;
        return false;
    };

    for (auto start : edgeOrder)
    {
        if (colours[start] != Colour::white)
            continue;
        path.clear();
        if (search(start))
        {
            // The path runs from the search start to the id met again.
            juce::StringArray ids;
            for (auto id : path)
                ids.add(text(id));
            report("routing_cycle", "Detected routing cycle in track graph: " + ids.joinIntoString(" -> "));
            break;
        }
    }

    return violations;
}
} // namespace CorvaneStore
