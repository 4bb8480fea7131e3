#include "Corvane/Store/Reducer/BeatsHandlers.h"

#include "Corvane/Store/StableUid.h"

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Store/StateQueries.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace CorvaneStore::Handlers
{
namespace
{
// The beats engine plays at most this many drum rows.
constexpr int drumRowCount = 24;
constexpr int fewestSteps = 4;
constexpr int mostSteps = 64;
constexpr double beatsPerStep = 0.25;
constexpr double shortestLoopBeats = 0.0625;

bool isTrackIndex(const AppState& state, juce::int32 index)
{
    return index >= 0 && static_cast<size_t>(index) < state.tracks.size();
}

template <class Edit> AppState withEditedTrack(const AppState& state, juce::int32 index, Edit&& edit)
{
    auto next = state;
    edit(next.tracks.edit(static_cast<size_t>(index)));
    next.isDirty = true;
    return next;
}

// Every piece between separators, empty ones too; an empty text has none.
std::vector<juce::String> splitPieces(const juce::String& text, juce::juce_wchar separator)
{
    if (text.isEmpty())
        return {};
    return splitAt(text, separator);
}

juce::String repeatedCells(const juce::String& cell, int count)
{
    return joinWith(std::vector<juce::String>(static_cast<size_t>(std::max(count, 0)), cell), ",");
}

// Rows are added up to the engine's row count; longer texts keep their rows.
std::vector<juce::String> shapedRows(const juce::String& text, const juce::String& emptyRow)
{
    auto rows = splitPieces(text, '|');
    while (rows.size() < static_cast<size_t>(drumRowCount))
        rows.push_back(emptyRow);
    return rows;
}

juce::String withCell(const juce::String& row, int steps, int step, const juce::String& padCell,
                      const juce::String& value)
{
    auto cells = splitPieces(row, ',');
    while (cells.size() < static_cast<size_t>(steps))
        cells.push_back(padCell);
    cells[static_cast<size_t>(step)] = value;
    return joinWith(cells, ",");
}

// Exactly `steps` characters; anything but "1" reads as an inactive step.
juce::String withGridStep(const juce::String& row, int steps, int step, bool active)
{
    std::string rebuilt(static_cast<size_t>(steps), '0');
    for (int i = 0; i < steps && i < row.length(); ++i)
        if (row[i] == '1')
            rebuilt[static_cast<size_t>(i)] = '1';
    rebuilt[static_cast<size_t>(step)] = active ? '1' : '0';
    return juce::String(rebuilt);
}

juce::String threeDecimals(double value)
{
    // No "-0.000" for a value that is zero.
    return juce::String(value == 0.0 ? 0.0 : value, 3);
}

// Patterns normally arrive as text; other JSON values are kept as JSON text.
juce::String textForm(const juce::var& value)
{
    if (value.isVoid() || value.isUndefined())
        return {};
    if (value.isArray() || value.isObject())
        return juce::JSON::toString(value, true);
    return value.toString();
}

juce::int64 familyRoot(const ContentState& content, juce::int64 id)
{
    return content.sourceContentId != 0 ? content.sourceContentId : id;
}

// The named clip and every clip sharing its material.
std::vector<juce::int64> familyOf(const AppState& state, juce::int64 contentId, const ContentState& named)
{
    const auto root = familyRoot(named, contentId);
    std::vector<juce::int64> members;
    for (const auto& [id, content] : state.contents)
        if (familyRoot(content, id) == root)
            members.push_back(id);
    return members;
}

double automaticLoopLength(int steps, double offset)
{
    if (steps <= 0)
        return 0.0;
    return std::max(0.0, steps * beatsPerStep - std::max(0.0, offset));
}

// A loop that spans the pattern from the clip's offset follows pattern changes.
bool loopFollowsPattern(const ContentState& content)
{
    return content.loopLengthBeats >= shortestLoopBeats &&
           content.lengthBeats > content.loopLengthBeats + 1e-9 &&
           std::abs(content.loopLengthBeats -
                    automaticLoopLength(content.beatsNumSteps, content.contentStartOffset)) < 1e-6;
}

double followingLoopLength(int steps, double offset)
{
    const auto length = automaticLoopLength(steps, offset);
    return length < shortestLoopBeats ? 0.0 : length;
}

// A loop too short to play or not shorter than the clip is no loop.
void dropUselessLoop(ContentState& content)
{
    if (content.loopLengthBeats > 0.0 && (content.loopLengthBeats < shortestLoopBeats ||
                                          content.lengthBeats <= content.loopLengthBeats + 1e-9))
        content.loopLengthBeats = 0.0;
}

const ContentState* beatsContent(const AppState& state, juce::int64 contentId)
{
    const auto* content = state.contents.find(contentId);
    return content != nullptr && content->type == ContentType::beats ? content : nullptr;
}

juce::var defaultDrumTrack()
{
    auto* object = new juce::DynamicObject();
    object->setProperty("volume", 0.8);
    object->setProperty("pan", 0.0);
    object->setProperty("pitch", 0.0);
    object->setProperty("solo", false);
    object->setProperty("mute", false);
    object->setProperty("name", "Track");
    object->setProperty("category", juce::String());
    object->setProperty("midiNote", -1);
    return juce::var(object);
}

// The engine state of a track as a new object the caller may change.
juce::var ownEngineState(const TrackState& track)
{
    if (track.beatsEngineState.isObject())
        return track.beatsEngineState.clone();
    return juce::var(new juce::DynamicObject());
}
} // namespace

AppState reduceAction(const AppState& state, const SetBeatsStepAction& action)
{
    const auto* named = beatsContent(state, action.contentId);
    if (named == nullptr || !std::isfinite(action.velocity) || !std::isfinite(action.pan))
        return state;

    const auto steps = named->beatsNumSteps;
    auto grid = shapedRows(named->beatsGridData, juce::String::repeatedString("0", std::max(steps, 0)));
    auto velocities = shapedRows(named->beatsVelocityData, repeatedCells("1.00", steps));
    auto pans = shapedRows(named->beatsPanData, repeatedCells("0.000", steps));

    const auto drum = action.drumTrack;
    const auto step = action.step;
    if (drum >= 0 && drum < drumRowCount && step >= 0 && step < steps)
    {
        const auto row = static_cast<size_t>(drum);
        grid[row] = withGridStep(grid[row], steps, step, action.active);
        velocities[row] = withCell(velocities[row], steps, step, "1.000", threeDecimals(action.velocity));
        pans[row] =
            withCell(pans[row], steps, step, "0.000", threeDecimals(juce::jlimit(-1.0f, 1.0f, action.pan)));
    }

    const auto gridText = joinWith(grid, "|");
    const auto velocityText = joinWith(velocities, "|");
    const auto panText = joinWith(pans, "|");

    auto next = state;
    for (auto id : familyOf(state, action.contentId, *named))
    {
        auto& member = next.contents.edit(id);
        member.beatsGridData = gridText;
        member.beatsVelocityData = velocityText;
        member.beatsPanData = panText;
    }
    next.isDirty = true;
    return next;
}

AppState reduceAction(const AppState& state, const SetBeatsPatternAction& action)
{
    const auto* named = beatsContent(state, action.contentId);
    if (named == nullptr)
        return state;

    const auto gridText = textForm(action.gridData);
    const auto velocityText = textForm(action.velocityData);
    const auto panText = textForm(action.panData);
    const auto steps = juce::jlimit(fewestSteps, mostSteps, action.numSteps);
    const auto patternBeats = steps * beatsPerStep;

    auto next = state;
    for (auto id : familyOf(state, action.contentId, *named))
    {
        auto& member = next.contents.edit(id);
        const auto loopFollows = loopFollowsPattern(member);
        member.beatsGridData = gridText;
        member.beatsVelocityData = velocityText;
        member.beatsPanData = panText;
        member.beatsNumSteps = steps;
        // A hand-set length only grows to hold the pattern.
        if (!member.lengthIsManual || patternBeats > member.lengthBeats)
            member.lengthBeats = patternBeats;
        if (loopFollows)
            member.loopLengthBeats = followingLoopLength(steps, member.contentStartOffset);
        dropUselessLoop(member);
    }
    next.isDirty = true;
    return next;
}

AppState reduceAction(const AppState& state, const SetBeatsNumStepsAction& action)
{
    const auto* named = beatsContent(state, action.contentId);
    if (named == nullptr)
        return state;

    const auto steps = juce::jlimit(fewestSteps, mostSteps, action.numSteps);
    const auto patternBeats = steps * beatsPerStep;

    auto next = state;
    for (auto id : familyOf(state, action.contentId, *named))
    {
        auto& member = next.contents.edit(id);
        const auto loopFollows = loopFollowsPattern(member);
        member.beatsNumSteps = steps;
        member.lengthBeats = patternBeats;
        if (id != action.contentId)
            member.contentStartOffset = juce::jlimit(0.0, patternBeats, member.contentStartOffset);
        if (loopFollows)
            member.loopLengthBeats = followingLoopLength(steps, member.contentStartOffset);
        dropUselessLoop(member);
    }
    next.isDirty = true;
    return next;
}

AppState reduceAction(const AppState& state, const SetBeatsDrumParamAction& action)
{
    // Rows beyond the engine's would only grow the drum list without bound.
    if (!isTrackIndex(state, action.trackIndex) || action.drumTrack < 0 || action.drumTrack >= drumRowCount)
        return state;
    if (!std::isfinite(action.value) || action.param.isEmpty())
        return state;
    if (state.tracks[static_cast<size_t>(action.trackIndex)].type != TrackState::Type::Beats)
        return state;

    return withEditedTrack(
        state, action.trackIndex,
        [&](TrackState& track)
        {
            auto engine = ownEngineState(track);
            auto* object = engine.getDynamicObject();
            const auto count = std::max(readIntProperty(engine, "numTracks", 0), action.drumTrack + 1);
            object->setProperty("numTracks", count);

            juce::Array<juce::var> drums;
            if (const auto* stored = object->getProperty("drumTracks").getArray())
                drums = *stored;
            // A stored count beyond the engine's rows is not filled in.
            const auto filled = std::min(count, drumRowCount);
            while (drums.size() < filled)
                drums.add(defaultDrumTrack());

            auto drum = drums[action.drumTrack];
            if (!drum.isObject())
                drum = juce::var(new juce::DynamicObject());
            if (action.param == "mute" || action.param == "solo")
                drum.getDynamicObject()->setProperty(action.param, action.value >= 0.5f);
            else
                drum.getDynamicObject()->setProperty(action.param, static_cast<double>(action.value));
            drums.set(action.drumTrack, drum);

            object->setProperty("drumTracks", drums);
            track.beatsEngineState = engine;
        });
}

AppState reduceAction(const AppState& state, const LoadBeatsKitAction& action)
{
    if (!isTrackIndex(state, action.trackIndex) ||
        state.tracks[static_cast<size_t>(action.trackIndex)].type != TrackState::Type::Beats)
        return state;

    return withEditedTrack(state, action.trackIndex,
                           [&](TrackState& track)
                           {
                               track.beatsKitName = action.kitName;
                               if (!track.beatsEngineState.isObject())
                               {
                                   auto* object = new juce::DynamicObject();
                                   object->setProperty("kitName", action.kitName);
                                   track.beatsEngineState = juce::var(object);
                                   return;
                               }
                               auto engine = track.beatsEngineState.clone();
                               auto* object = engine.getDynamicObject();
                               // Drum rows and samples belong to the kit they were made for.
                               if (object->getProperty("kitName").toString() != action.kitName)
                               {
                                   object->removeProperty("numTracks");
                                   object->removeProperty("drumTracks");
                                   object->removeProperty("drumSamples");
                               }
                               object->setProperty("kitName", action.kitName);
                               track.beatsEngineState = engine;
                           });
}

AppState reduceAction(const AppState& state, const SetBeatsEngineStateAction& action)
{
    if (!isTrackIndex(state, action.trackIndex))
        return state;
    return withEditedTrack(state, action.trackIndex,
                           [&](TrackState& track) { track.beatsEngineState = action.newState; });
}
} // namespace CorvaneStore::Handlers
