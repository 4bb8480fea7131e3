#include "Corvane/Store/Reducer/ContentHandlers.h"

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Store/Contents/ContentIds.h"
#include "Corvane/Store/Contents/ContentSplit.h"
#include "Corvane/Store/RecordJson.h"
#include "Corvane/Store/StateQueries.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace CorvaneStore::Handlers
{
namespace
{
constexpr double beatTolerance = 1e-9;
constexpr double shortestLoop = 0.0625;
constexpr double largestLoopPasses = 4096.0;

bool isTrackIndex(const AppState& state, juce::int32 index)
{
    return index >= 0 && static_cast<size_t>(index) < state.tracks.size();
}

bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

juce::int64 effectiveSource(const ContentState& content)
{
    return content.sourceContentId != 0 ? content.sourceContentId : content.id;
}

bool loops(double length, double loopLength)
{
    return loopLength >= shortestLoop && length > loopLength + beatTolerance;
}

void appendIfAbsent(AppState& state, juce::int32 trackIndex, juce::int64 id)
{
    const auto& ids = state.tracks[static_cast<size_t>(trackIndex)].contentIds;
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        state.tracks.edit(static_cast<size_t>(trackIndex)).contentIds.push_back(id);
}

// ---- merging ----

// How a clip repeats its material: passes of `pass` beats within `length`.
struct LoopPasses
{
    double length = 0.0;
    double pass = 0.0;
    int count = 1;
};

LoopPasses loopPassesOf(const ContentState& clip)
{
    LoopPasses passes{clip.lengthBeats, clip.lengthBeats, 1};
    if (loops(clip.lengthBeats, clip.loopLengthBeats))
    {
        passes.pass = clip.loopLengthBeats;
        passes.count = static_cast<int>(
            std::min(largestLoopPasses, std::ceil(clip.lengthBeats / clip.loopLengthBeats - beatTolerance)));
    }
    return passes;
}

// The length of pass i, or 0 or less once the clip has ended.
double passWidth(const LoopPasses& passes, int i)
{
    return std::min(passes.length - i * passes.pass, passes.pass);
}

void collectMergedNotes(const ContentState& clip, double mergedStart, std::vector<MergedNote>& notes)
{
    const auto* elements = clip.notesData.getArray();
    if (elements == nullptr)
        return;
    const auto passes = loopPassesOf(clip);
    const auto shift = clip.startBeat - mergedStart;

    for (const auto& element : *elements)
    {
        const auto* object = element.getDynamicObject();
        if (object == nullptr)
            continue;
        MergedNote source;
        source.note = readIntProperty(element, "note", 60);
        source.velocity = readIntProperty(element, "velocity", 100);
        source.hasPan = object->hasProperty("pan");
        source.pan = readDoubleProperty(element, "pan", 0.0);
        source.muted = readBoolProperty(element, "muted", false);
        source.channel = readVarProperty(element, "channel");

        const auto rs = readDoubleProperty(element, "start", 0.0) - clip.contentStartOffset;
        const auto re = rs + std::max(readDoubleProperty(element, "duration", 0.0), 0.0);
        // Notes that begin before the clip's window do not sound in it.
        if (!allFinite({rs, re}) || rs < 0.0)
            continue;

        for (int i = 0; i < passes.count; ++i)
        {
            const auto base = i * passes.pass;
            const auto width = passWidth(passes, i);
            if (width <= 0.0)
                break;
            if (rs >= width)
                continue;
            const auto end = std::min(width, re);
            const auto duration = (end + base) - (rs + base);
            if (end <= rs || duration <= beatTolerance)
                continue;
            auto copy = source;
            copy.start = rs + base + shift;
            if (std::abs(copy.start) <= beatTolerance)
                copy.start = 0.0;
            copy.duration = duration;
            notes.push_back(copy);
        }
    }
}

juce::var mergedNotesData(const std::vector<const ContentState*>& clips, double mergedStart)
{
    std::vector<MergedNote> emitted;
    for (const auto* clip : clips)
        collectMergedNotes(*clip, mergedStart, emitted);

    // Overlapping clips often hold the same notes: the first copy wins.
    std::set<std::tuple<juce::int32, juce::int64, juce::int64>> seen;
    std::vector<MergedNote> kept;
    for (const auto& note : emitted)
        if (seen.emplace(note.note, std::llround(note.start * 1e6), std::llround(note.duration * 1e6)).second)
            kept.push_back(note);

    std::stable_sort(kept.begin(), kept.end(),
                     [](const MergedNote& a, const MergedNote& b)
                     {
                         return std::tie(a.start, a.note, a.duration, a.velocity) <
                                std::tie(b.start, b.note, b.duration, b.velocity);
                     });

    juce::Array<juce::var> items;
    items.ensureStorageAllocated(static_cast<int>(kept.size()));
    for (const auto& note : kept)
        items.add(mergedNoteToVar(note));
    return juce::var(items);
}

juce::var mergedClipAutomation(const std::vector<const ContentState*>& clips, double mergedStart)
{
    std::vector<AutomationLaneState> lanes;
    std::vector<AutomationPoints> lanePoints;

    for (const auto* clip : clips)
    {
        const auto* data = clip->clipAutomationData.getArray();
        if (data == nullptr || data->isEmpty())
            continue;
        const auto passes = loopPassesOf(*clip);
        const auto offset = clip->contentStartOffset;
        // Every full pass cuts the same window: cut it once.
        double slicedWidth = -1.0;
        std::vector<AutomationLaneState> sliced;
        for (int i = 0; i < passes.count; ++i)
        {
            const auto width = passWidth(passes, i);
            if (width <= 0.0)
                break;
            if (width != slicedWidth)
            {
                sliced = automationLanesFromVar(
                    sliceClipAutomation(clip->clipAutomationData, offset, offset + width));
                slicedWidth = width;
            }
            const auto shift = i * passes.pass + (clip->startBeat - mergedStart);
            for (const auto& lane : sliced)
            {
                auto found = std::find_if(lanes.begin(), lanes.end(),
                                          [&lane](const AutomationLaneState& l)
                                          { return l.parameterId == lane.parameterId; });
                if (found == lanes.end())
                {
                    AutomationLaneState added;
                    added.parameterId = lane.parameterId;
                    added.enabled = lane.enabled;
                    lanes.push_back(added);
                    lanePoints.emplace_back();
                    found = lanes.end() - 1;
                }
                auto& points = lanePoints[static_cast<size_t>(found - lanes.begin())];
                if (lane.points != nullptr)
                    for (auto point : *lane.points)
                    {
                        point.beatPosition += shift;
                        points.push_back(point);
                    }
            }
        }
    }

    if (lanes.empty())
        return {};
    for (size_t i = 0; i < lanes.size(); ++i)
    {
        auto& points = lanePoints[i];
        std::stable_sort(points.begin(), points.end(),
                         [](const auto& a, const auto& b) { return a.beatPosition < b.beatPosition; });
        if (!points.empty())
            lanes[i].points = std::make_shared<AutomationPoints>(std::move(points));
    }
    return automationLanesToVar(lanes);
}

// ---- splitting ----

juce::int32 membersOfSource(const AppState& state, juce::int64 source)
{
    juce::int32 count = 0;
    for (const auto& [id, content] : state.contents)
        if (effectiveSource(content) == source)
            ++count;
    return count;
}

void stopLoopWhenSinglePass(ContentState& part)
{
    if (part.loopLengthBeats > 0.0 && !loops(part.lengthBeats, part.loopLengthBeats))
        part.loopLengthBeats = 0.0;
}

// The notes of the window [offset, offset + length) cut at `cut` (all in the
// clip's own time), each half re-based to its own start.
void splitNotes(const juce::var& notesData, double offset, double length, double cut,
                juce::Array<juce::var>& left, juce::Array<juce::var>& right)
{
    for (const auto& note : *notesData.getArray())
    {
        const auto start = readDoubleProperty(note, "start", 0.0);
        const auto duration = std::max(readDoubleProperty(note, "duration", 1.0), 0.0);
        const auto visibleStart = std::max(offset, start);
        const auto visibleEnd = std::min(offset + length, start + duration);
        if (!allFinite({visibleStart, visibleEnd}) || visibleStart >= visibleEnd)
            continue;
        const auto leftEnd = std::min(cut, visibleEnd);
        if (visibleStart < cut && leftEnd - visibleStart > beatTolerance)
            left.add(retimeNoteObject(note, visibleStart - offset, leftEnd - visibleStart));
        const auto rightStart = std::max(cut, visibleStart);
        if (cut < visibleEnd && visibleEnd - rightStart > beatTolerance)
            right.add(retimeNoteObject(note, rightStart - cut, visibleEnd - rightStart));
    }
}

// Splits one arrangement clip at song beat s; the clip keeps the left part
// and the right part is stored under the returned new id. Nothing happens
// (no id) unless s lies strictly inside the clip.
std::optional<juce::int64> splitContent(AppState& state, juce::int64 contentId, double s)
{
    const auto* found = state.contents.find(contentId);
    if (found == nullptr || found->launcherScene >= 0 || !std::isfinite(s) || !(found->startBeat < s) ||
        !(s < found->startBeat + found->lengthBeats))
        return std::nullopt;

    const auto content = *found;
    const auto d = s - content.startBeat;
    const auto length = content.lengthBeats;
    const auto offset = content.contentStartOffset;
    const auto source = effectiveSource(content);
    const auto rightId = claimFreshContentIds(state, 1).front();

    auto left = content;
    left.lengthBeats = d;
    auto right = content;
    right.id = rightId;
    right.startBeat = s;
    right.lengthBeats = length - d;
    right.selected = false;

    if (loops(length, content.loopLengthBeats))
    {
        // Both parts keep playing the same loop from its start.
        right.sourceContentId = source;
        stopLoopWhenSinglePass(left);
        stopLoopWhenSinglePass(right);
    }
    else if (membersOfSource(state, source) >= 2)
    {
        right.sourceContentId = source;
        right.contentStartOffset = offset + d;
    }
    else
    {
        const auto cut = offset + d;
        right.sourceContentId = rightId;
        right.contentStartOffset = cut;
        if (content.type == ContentType::notes && content.notesData.isArray())
        {
            juce::Array<juce::var> leftNotes, rightNotes;
            splitNotes(content.notesData, offset, length, cut, leftNotes, rightNotes);
            left.notesData = juce::var(leftNotes);
            right.notesData = juce::var(rightNotes);
            left.contentStartOffset = 0.0;
            right.contentStartOffset = 0.0;
            left.clipAutomationData = sliceClipAutomation(content.clipAutomationData, offset, cut);
            right.clipAutomationData = sliceClipAutomation(content.clipAutomationData, cut, offset + length);
            // The note lists were rebuilt: indices into the old list would
            // pick other notes.
            left.selectedNoteIndices.clear();
            right.selectedNoteIndices.clear();
        }
        else if (content.type == ContentType::beats)
        {
            const auto steps = std::clamp(content.beatsNumSteps, 4, 64);
            const auto from = std::max(offset, 0.0);
            applyBeatsStepWindow(content, left, beatsStepWindow(steps, from, from + d));
            applyBeatsStepWindow(content, right, beatsStepWindow(steps, from + d, from + length));
        }
    }

    left.fadeOutBeats = 0.0;
    left.fadeOutIsAuto = false;
    left.fadeOutUserSized = false;
    right.fadeInBeats = 0.0;
    right.fadeInIsAuto = false;
    right.fadeInUserSized = false;

    state.contents.set(contentId, std::move(left));
    state.contents.set(rightId, std::move(right));
    if (isTrackIndex(state, content.trackIndex))
        state.tracks.edit(static_cast<size_t>(content.trackIndex)).contentIds.push_back(rightId);
    state.isDirty = true;
    return rightId;
}
} // namespace

AppState reduceAction(const AppState& state, const CreateContentAction& action)
{
    const auto trackIndex =
        action.targetTrackId != 0 ? findTrackIndexById(state, action.targetTrackId) : action.trackIndex;
    if (!isTrackIndex(state, trackIndex) || !allFinite({action.startBeat, action.lengthBeats}))
        return state;
    const bool sample = action.type == ContentType::sample;
    if (sample && !allFinite({action.sampleRate, action.sampleLengthSeconds}))
        return state;

    auto next = state;
    const auto id = claimContentId(next, action.contentId);
    if (!id)
        return state;

    ContentState content;
    content.id = *id;
    content.sourceContentId = *id;
    content.trackIndex = trackIndex;
    content.type = action.type;
    content.name = action.name.isNotEmpty() ? action.name : "Clip " + juce::String(*id);
    content.startBeat = std::max(action.startBeat, 0.0);
    content.lengthBeats = std::max(action.lengthBeats, 0.25);
    if (sample)
    {
        content.sampleFilePath = action.sampleFilePath;
        content.sampleRate = action.sampleRate;
        content.sampleLengthSeconds = action.sampleLengthSeconds;
        content.sampleLoaded = action.sampleLoaded;
    }
    next.contents.set(*id, std::move(content));
    appendIfAbsent(next, trackIndex, *id);

    next.view.selectedTrackIndices = {trackIndex};
    next = withSelectedContentIds(next, {*id});
    next.isDirty = true;
    return next;
}

AppState reduceAction(const AppState& state, const DeleteContentAction& action)
{
    if (!state.contents.contains(action.contentId))
        return state;
    return withoutContent(state, action.contentId);
}

AppState reduceAction(const AppState& state, const UpsertContentAction& action)
{
    // 0 stands for "no clip" throughout the state, and a payload that is no
    // clip record would overwrite a clip with defaults.
    if (action.contentId <= 0 || action.contentData.getDynamicObject() == nullptr)
        return state;
    auto content = contentFromVar(action.contentData);
    content.id = action.contentId;
    if (!isTrackIndex(state, content.trackIndex))
        return state;

    auto next = state;
    if (const auto* existing = next.contents.find(action.contentId);
        existing != nullptr && existing->trackIndex != content.trackIndex &&
        isTrackIndex(next, existing->trackIndex))
    {
        auto& ids = next.tracks.edit(static_cast<size_t>(existing->trackIndex)).contentIds;
        ids.erase(std::remove(ids.begin(), ids.end(), action.contentId), ids.end());
    }
    const auto trackIndex = content.trackIndex;
    next.contents.set(action.contentId, std::move(content));
    appendIfAbsent(next, trackIndex, action.contentId);
    countContentId(next, action.contentId);
    next.isDirty = true;
    return next;
}

AppState reduceAction(const AppState& state, const SetContentSampleHashAction& action)
{
    const auto* content = state.contents.find(action.contentId);
    if (content == nullptr || content->sampleHash == action.sampleHash)
        return state;
    auto next = state;
    next.contents.edit(action.contentId).sampleHash = action.sampleHash;
    next.isDirty = true;
    return next;
}

AppState reduceAction(const AppState& state, const SetContentSamplePathLocalAction& action)
{
    const auto* content = state.contents.find(action.contentId);
    if (content == nullptr || content->sampleFilePath == action.sampleFilePath)
        return state;
    auto next = state;
    next.contents.edit(action.contentId).sampleFilePath = action.sampleFilePath;
    next.isDirty = true;
    return next;
}

AppState reduceAction(const AppState& state, const DeleteSelectedContentsAction&)
{
    if (state.view.selectedContentIds.empty())
        return state;
    auto next = state;
    for (const auto id : state.view.selectedContentIds)
        next = withoutContent(next, id);
    next.view.selectedContentIds.clear();
    return next;
}

AppState reduceAction(const AppState& state, const MergeSelectedClipsAction& action)
{
    const auto& selection = state.view.selectedContentIds;
    if (selection.size() < 2)
        return state;

    std::vector<const ContentState*> clips;
    for (const auto id : selection)
        if (const auto* content = state.contents.find(id);
            content != nullptr && content->type == ContentType::notes && content->launcherScene < 0)
            clips.push_back(content);
    if (clips.size() < 2 || !isTrackIndex(state, action.targetTrackIndex))
        return state;

    std::stable_sort(clips.begin(), clips.end(),
                     [](const ContentState* a, const ContentState* b)
                     { return a->startBeat < b->startBeat; });
    const auto mergedStart = clips.front()->startBeat;
    auto mergedEnd = clips.front()->startBeat + clips.front()->lengthBeats;
    for (const auto* clip : clips)
        mergedEnd = std::max(mergedEnd, clip->startBeat + clip->lengthBeats);

    ContentState merged;
    merged.trackIndex = action.targetTrackIndex;
    merged.type = ContentType::notes;
    merged.name = "Merged";
    merged.startBeat = mergedStart;
    merged.lengthBeats = mergedEnd - mergedStart;
    merged.contentStartOffset = 0.0;
    merged.notesData = mergedNotesData(clips, mergedStart);
    merged.clipAutomationData = mergedClipAutomation(clips, mergedStart);

    std::vector<juce::int64> removed;
    for (const auto* clip : clips)
        removed.push_back(clip->id);

    // The merged clip's id is new to the state it came from as well.
    auto next = state;
    const auto id = claimFreshContentIds(next, 1).front();
    for (const auto removedId : removed)
        next = withoutContent(next, removedId);

    merged.id = id;
    merged.sourceContentId = id;
    next.contents.set(id, std::move(merged));
    next.tracks.edit(static_cast<size_t>(action.targetTrackIndex)).contentIds.push_back(id);
    next.isDirty = true;
    return withSelectedContentIds(next, {id});
}

AppState reduceAction(const AppState& state, const SplitSelectedClipsAction& action)
{
    if (state.view.selectedContentIds.empty())
        return state;
    auto next = state;
    auto selection = state.view.selectedContentIds;
    bool split = false;
    for (const auto id : state.view.selectedContentIds)
    {
        if (const auto rightId = splitContent(next, id, action.splitAtBeat))
        {
            selection.push_back(*rightId);
            split = true;
        }
    }
    if (!split)
        return state;
    return withSelectedContentIds(next, selection);
}

AppState reduceAction(const AppState& state, const SplitContentAction& action)
{
    auto next = state;
    if (!splitContent(next, action.contentId, action.splitAtBeat))
        return state;
    return next;
}
} // namespace CorvaneStore::Handlers
