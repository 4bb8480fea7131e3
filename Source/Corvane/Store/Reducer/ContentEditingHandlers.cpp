#include "Corvane/Store/Reducer/ContentEditingHandlers.h"

#include "Corvane/Common/JsonEquals.h"
#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Music/Generators/GeneratorSettings.h"
#include "Corvane/Store/Reducer/Reducer.h"
#include "Corvane/Store/StateQueries.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace CorvaneStore::Handlers
{
namespace
{
constexpr double shortestLengthBeats = 1e-6;
constexpr float lowestSampleGain = 0.031622775f; // -30 dB
constexpr float highestSampleGain = 31.622776f;  // +30 dB

bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

juce::int64 sourceOf(const ContentState& content, juce::int64 id)
{
    return content.sourceContentId != 0 ? content.sourceContentId : id;
}

// Writes an edit into every clip that shares the named clip's material. A
// member without a source id gets the group's, the form project files use.
// The state is marked dirty even when the values written were equal; the
// root reducer takes the flag back when nothing changed.
template <class Edit> AppState withGroupEdit(const AppState& state, juce::int64 contentId, Edit&& edit)
{
    const auto* named = state.contents.find(contentId);
    if (named == nullptr)
        return state;
    const auto source = sourceOf(*named, contentId);

    std::vector<juce::int64> members;
    for (const auto& [id, content] : state.contents)
        if (sourceOf(content, id) == source)
            members.push_back(id);

    auto next = state;
    for (auto id : members)
    {
        auto& member = next.contents.edit(id);
        if (member.sourceContentId == 0)
            member.sourceContentId = source;
        edit(member, id);
    }
    next.isDirty = true;
    return next;
}

// Changes the named clip alone; its aliases keep their values.
template <class Edit> AppState withSingleEdit(const AppState& state, juce::int64 contentId, Edit&& edit)
{
    const auto* named = state.contents.find(contentId);
    if (named == nullptr)
        return state;
    auto copy = *named;
    edit(copy);
    return withContent(state, contentId, copy);
}

// Length in whole beats that holds every note, or -1 when the notes give
// none (no notes, or only notes without start and duration).
double automaticNotesLength(const juce::var& notes)
{
    const auto* array = notes.getArray();
    if (array == nullptr || array->isEmpty())
        return -1.0;

    double maxEnd = 0.0;
    double maxStart = 0.0;
    bool anyExtent = false;
    for (const auto& note : *array)
    {
        const auto start = readDoubleProperty(note, "start", 0.0);
        auto duration = readDoubleProperty(note, "duration", 1.0);
        if (!(duration > 0.0))
            duration = 0.0;
        maxEnd = std::max(maxEnd, start + duration);
        maxStart = std::max(maxStart, start);
        anyExtent = anyExtent || start > 0.0 || duration > 0.0;
    }
    if (!anyExtent)
        return -1.0;
    const auto length = std::max(1.0, maxEnd > 0.0 ? std::ceil(maxEnd) : std::ceil(maxStart + 1.0));
    return std::isfinite(length) ? length : -1.0;
}

// The latest point of any lane of a clip's automation, 0 without points.
double latestAutomationBeat(const juce::var& lanes)
{
    double latest = 0.0;
    if (const auto* array = lanes.getArray())
    {
        for (const auto& lane : *array)
        {
            if (!lane.isObject())
                continue;
            if (const auto* points = readVarProperty(lane, "points").getArray())
                for (const auto& point : *points)
                    latest = std::max(latest, readDoubleProperty(point, "beatPosition", 0.0));
        }
    }
    return latest;
}

// A clip's window after its material changed length; fades that no longer
// fit shrink with it.
void fitToMaterialLength(ContentState& content, double materialBeats)
{
    if (content.lengthIsManual)
    {
        content.contentStartOffset = juce::jlimit(0.0, materialBeats, content.contentStartOffset);
        const auto room = std::max(materialBeats - content.contentStartOffset, shortestLengthBeats);
        content.lengthBeats = std::max(std::min(content.lengthBeats, room), shortestLengthBeats);
    }
    else
    {
        content.lengthBeats = std::max(materialBeats, shortestLengthBeats);
        content.contentStartOffset = juce::jlimit(0.0, content.lengthBeats, content.contentStartOffset);
    }

    content.fadeInBeats = juce::jlimit(0.0, content.lengthBeats, content.fadeInBeats);
    content.fadeOutBeats =
        juce::jlimit(0.0, std::max(content.lengthBeats - content.fadeInBeats, 0.0), content.fadeOutBeats);
    if (!(content.fadeInBeats > 0.0))
    {
        content.fadeInIsAuto = false;
        content.fadeInUserSized = false;
    }
    if (!(content.fadeOutBeats > 0.0))
    {
        content.fadeOutIsAuto = false;
        content.fadeOutUserSized = false;
    }
}

juce::var normalizedGeneratorState(juce::int32 type, const juce::var& generatorState)
{
    return Corvane::sanitizeGeneratorSettings(type, generatorState);
}
} // namespace

AppState reduceAction(const AppState& state, const SetContentNotesAction& action)
{
    const auto length = automaticNotesLength(action.notesData);
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         {
                             // Hand-edited notes must not be overwritten by the next live generation.
                             if (content.generatorType != 0 && content.generatorMode == 0 &&
                                 !Corvane::jsonEquals(content.notesData, action.notesData))
                                 content.generatorMode = 1;
                             content.notesData = action.notesData;
                             if (length > 0.0 && !content.lengthIsManual)
                             {
                                 content.lengthBeats = length;
                                 content.contentStartOffset =
                                     juce::jlimit(0.0, length, content.contentStartOffset);
                             }
                         });
}

AppState reduceAction(const AppState& state, const SetContentSelectedNotesAction& action)
{
    const auto* content = state.contents.find(action.contentId);
    if (content == nullptr || content->selectedNoteIndices == action.selectedNoteIndices)
        return state;
    return withSingleEdit(state, action.contentId,
                          [&](ContentState& c) { c.selectedNoteIndices = action.selectedNoteIndices; });
}

AppState reduceAction(const AppState& state, const SetContentClipAutomationAction& action)
{
    const auto latest = latestAutomationBeat(action.clipAutomationData);
    const auto needed = std::ceil(latest + 0.001);
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         {
                             content.clipAutomationData = action.clipAutomationData;
                             if (!content.lengthIsManual && content.lengthBeats < latest &&
                                 std::isfinite(needed))
                                 content.lengthBeats = needed;
                         });
}

AppState reduceAction(const AppState& state, const SetContentSingerLyricsAction& action)
{
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         { content.singerLyrics = action.singerLyrics; });
}

AppState reduceAction(const AppState& state, const SetContentSingerLyricGroupsAction& action)
{
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         { content.singerLyricGroups = action.singerLyricGroups; });
}

AppState reduceAction(const AppState& state, const SetContentSingerPhonemeOverridesAction& action)
{
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         { content.singerPhonemeOverrides = action.singerPhonemeOverrides; });
}

AppState reduceAction(const AppState& state, const SetContentSingerPhonemeTimingAction& action)
{
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         { content.singerPhonemeTiming = action.singerPhonemeTiming; });
}

AppState reduceAction(const AppState& state, const SetContentSingerSubbankAction& action)
{
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         { content.singerSubbank = action.singerSubbank; });
}

AppState reduceAction(const AppState& state, const SetContentSingerRenderedAudioAction& action)
{
    // Without a rendered file there is nothing the signature could describe.
    const auto signature = action.audioFilePath.isEmpty() ? juce::String() : action.signature;
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         {
                             content.singerRenderedAudioPath = action.audioFilePath;
                             content.singerRenderedSignature = signature;
                         });
}

AppState reduceAction(const AppState& state, const SetSampleGainAction& action)
{
    if (!std::isfinite(action.gain))
        return state;
    return withSingleEdit(state, action.contentId,
                          [&](ContentState& content) {
                              content.sampleGain =
                                  juce::jlimit(lowestSampleGain, highestSampleGain, action.gain);
                          });
}

AppState reduceAction(const AppState& state, const SetContentFadesAction& action)
{
    if (!allFinite({action.fadeInBeats, action.fadeOutBeats, action.fadeInCurveY, action.fadeOutCurveY}))
        return state;
    auto curve = [](float y) { return y < 0.0f ? 0.0f : std::min(y, 1.0f); };
    return withSingleEdit(state, action.contentId,
                          [&](ContentState& content)
                          {
                              content.fadeInBeats = std::max(action.fadeInBeats, 0.0);
                              content.fadeOutBeats = std::max(action.fadeOutBeats, 0.0);
                              content.fadeInCurveY = curve(action.fadeInCurveY);
                              content.fadeOutCurveY = curve(action.fadeOutCurveY);
                              // An automatic fade of no length is no fade at all.
                              content.fadeInIsAuto = action.fadeInIsAuto && action.fadeInBeats > 0.0;
                              content.fadeOutIsAuto = action.fadeOutIsAuto && action.fadeOutBeats > 0.0;
                              content.fadeInUserSized = action.fadeInUserSized && content.fadeInIsAuto;
                              content.fadeOutUserSized = action.fadeOutUserSized && content.fadeOutIsAuto;
                          });
}

AppState reduceAction(const AppState& state, const ModifySampleBufferAction& action)
{
    const auto seconds = action.sampleLengthSeconds;
    if (!std::isfinite(seconds) || !(seconds > 0.0))
        return state;
    const auto bpm = state.global.bpm;
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         {
                             content.sampleLengthSeconds = seconds;
                             content.sampleEditOpsData = action.sampleEditOpsData;
                             if (bpm > 0.0)
                                 fitToMaterialLength(content, seconds * bpm / 60.0);
                         });
}

AppState reduceAction(const AppState& state, const ReplaceSampleSourceAction& action)
{
    if (!allFinite({action.sampleRate, action.sampleLengthSeconds}) || !(action.sampleRate > 0.0) ||
        !(action.sampleLengthSeconds > 0.0))
        return state;
    const auto bpm = state.global.bpm;
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         {
                             content.sampleFilePath = action.sampleFilePath;
                             content.sampleRate = action.sampleRate;
                             content.sampleLengthSeconds = action.sampleLengthSeconds;
                             content.sampleLoaded = action.sampleLoaded;
                             content.sampleEditOpsData = action.sampleEditOpsData;
                             content.sampleReverse = action.reverse;
                             content.sampleRemoveDc = action.removeDc;
                             content.sampleReversePolarity = action.reversePolarity;
                             content.sampleNormalize = action.normalize;
                             if (bpm > 0.0 && !content.lengthIsManual)
                             {
                                 content.lengthBeats =
                                     std::max(action.sampleLengthSeconds * bpm / 60.0, shortestLengthBeats);
                                 content.contentStartOffset =
                                     juce::jlimit(0.0, content.lengthBeats, content.contentStartOffset);
                             }
                         });
}

AppState reduceAction(const AppState& state, const SetSamplePlaybackOptionsAction& action)
{
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         {
                             // Normalising sets the level itself; a gain from before would stack on top.
                             if (action.normalize && !content.sampleNormalize)
                                 content.sampleGain = 1.0f;
                             content.sampleReverse = action.reverse;
                             content.sampleRemoveDc = action.removeDc;
                             content.sampleReversePolarity = action.reversePolarity;
                             content.sampleNormalize = action.normalize;
                         });
}

AppState reduceAction(const AppState& state, const SetSliceMarkersAction& action)
{
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         { content.slicePointsData = action.slicePointsData; });
}

AppState reduceAction(const AppState& state, const SetPitchEditsAction& action)
{
    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64)
                         { content.pitchEditsData = action.pitchEditsData; });
}

AppState reduceAction(const AppState& state, const SetContentGeneratorConfigAction& action)
{
    const auto* named = state.contents.find(action.contentId);
    if (named == nullptr || named->type != ContentType::notes)
        return state;

    const auto type = action.generatorType;
    auto generatorState = action.generatorState;
    bool regenerate = false;
    if (type >= 1 && type <= 4)
    {
        generatorState = normalizedGeneratorState(type, action.generatorState);
        regenerate = action.regenerateNow || action.generatorMode == 0;
    }
    else if (type == 0 && !generatorState.isObject())
    {
        generatorState = juce::var();
    }

    return withGroupEdit(state, action.contentId,
                         [&](ContentState& content, juce::int64 id)
                         {
                             content.generatorType = type;
                             content.generatorMode = action.generatorMode;
                             content.generatorState = generatorState;
                             if (regenerate)
                                 regenerateContent(content, id, state, state.global);
                         });
}

AppState reduceAction(const AppState& state, const RegenerateGeneratedContentAction& action)
{
    const auto* named = state.contents.find(action.contentId);
    if (named == nullptr || named->type != ContentType::notes || named->generatorType == 0)
        return state;

    return withGroupEdit(
        state, action.contentId,
        [&](ContentState& content, juce::int64 id)
        {
            content.generatorMode = 0;
            // A new value: the old settings object may be shared with other states.
            auto settings = content.generatorState.clone();
            if (auto* object = settings.getDynamicObject())
                object->setProperty("seed", Corvane::nextGeneratorSeed(readIntProperty(settings, "seed", 0)));
            content.generatorState = settings;
            regenerateContent(content, id, state, state.global);
        });
}

AppState reduceAction(const AppState& state, const ConvertGeneratedContentToManualAction& action)
{
    return withGroupEdit(state, action.contentId,
                         [](ContentState& content, juce::int64)
                         {
                             content.generatorType = 0;
                             content.generatorMode = 0;
                             content.generatorState = juce::var();
                         });
}
} // namespace CorvaneStore::Handlers
