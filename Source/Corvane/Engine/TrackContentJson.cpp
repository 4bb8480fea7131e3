#include "Corvane/Common/ArgbColour.h"
#include "Corvane/Content/NoteLists.h"
#include "Corvane/Engine/EngineTrackRecord.h"
#include "Corvane/Engine/TrackContent.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::var& property(const juce::var& object, const char* key)
{
    return object.getDynamicObject()->getProperty(juce::Identifier(key));
}

bool has(const juce::var& object, const char* key)
{
    return object.getDynamicObject()->hasProperty(juce::Identifier(key));
}

double readDouble(const juce::var& object, const char* key, double fallback)
{
    const auto& value = property(object, key);
    if (value.isDouble() || value.isInt() || value.isInt64())
    {
        const double number = static_cast<double>(value);
        return std::isfinite(number) ? number : fallback;
    }
    return fallback;
}

std::int64_t readInt(const juce::var& object, const char* key, std::int64_t fallback)
{
    const auto& value = property(object, key);
    if (value.isInt() || value.isInt64())
        return static_cast<std::int64_t>(static_cast<juce::int64>(value));
    if (value.isDouble())
    {
        const double number = static_cast<double>(value);
        if (std::isfinite(number) && std::abs(number) < 9.0e18)
            return static_cast<std::int64_t>(number);
    }
    return fallback;
}

bool readBool(const juce::var& object, const char* key, bool fallback)
{
    const auto& value = property(object, key);
    if (value.isBool() || value.isInt() || value.isInt64() || value.isDouble())
        return static_cast<bool>(value);
    return fallback;
}

juce::String readString(const juce::var& object, const char* key, const juce::String& fallback)
{
    const auto& value = property(object, key);
    return value.isString() ? value.toString() : fallback;
}

juce::String typeName(int type)
{
    switch (type)
    {
    case 0:
        return "notes";
    case 1:
        return "sample";
    case 3:
        return "beats";
    default:
        return "automation";
    }
}

int typeFromName(const juce::String& name)
{
    if (name == "sample")
        return 1;
    if (name == "automation")
        return 2;
    if (name == "beats")
        return 3;
    return 0;
}

juce::var laneToVar(const AutomationLane& lane)
{
    return Corvane::automationLaneToVar(lane);
}

AutomationLane laneFromVar(const juce::var& value)
{
    AutomationLane lane;
    if (!value.isObject())
        return lane;
    lane.parameterId = readString(value, "parameterId", {});
    lane.enabled = readBool(value, "enabled", true);
    if (const auto* points = property(value, "points").getArray())
        for (const auto& entry : *points)
        {
            if (!entry.isObject())
                continue;
            AutomationPoint point;
            point.beatPosition = readDouble(entry, "beatPosition", 0.0);
            point.value = juce::jlimit(0.0f, 1.0f, static_cast<float>(readDouble(entry, "value", 0.5)));
            point.curve = juce::jlimit(-1.0f, 1.0f, static_cast<float>(readDouble(entry, "curve", 0.0)));
            point.shape = readBool(entry, "scurve", false) ? 2 : (readBool(entry, "hold", false) ? 1 : 0);
            lane.points.push_back(point);
        }
    std::stable_sort(lane.points.begin(), lane.points.end(),
                     [](const AutomationPoint& a, const AutomationPoint& b)
                     { return a.beatPosition < b.beatPosition; });
    return lane;
}

juce::String rowText(const bool (&steps)[64])
{
    bool any = false;
    juce::String text;
    for (bool on : steps)
    {
        any = any || on;
        text << (on ? "1" : "0");
    }
    return any ? text : juce::String();
}

juce::String valueRow(const float (&values)[64], int count, int decimals)
{
    juce::StringArray tokens;
    for (int j = 0; j < std::min(count, 64); ++j)
        tokens.add(juce::String(values[j], decimals));
    return tokens.joinIntoString(",");
}

void readValueRows(const juce::var& rows, float (&target)[24][64], float low, float high)
{
    const auto* list = rows.getArray();
    if (list == nullptr)
        return;
    for (int row = 0; row < std::min(list->size(), 24); ++row)
    {
        const auto text = (*list)[row].toString();
        if (text.isEmpty())
            continue;
        const auto tokens = juce::StringArray::fromTokens(text, ",", {});
        for (int j = 0; j < std::min(tokens.size(), 64); ++j)
            target[row][j] = juce::jlimit(low, high, static_cast<float>(tokens[j].getDoubleValue()));
    }
}

const std::shared_ptr<const juce::AudioBuffer<float>>& sharedEmptyBuffer()
{
    static const auto empty = std::make_shared<const juce::AudioBuffer<float>>();
    return empty;
}
} // namespace

juce::var TrackContent::toVar() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty("uniqueId", static_cast<juce::int64>(uniqueId));
    object->setProperty("sourceContentId",
                        static_cast<juce::int64>(sourceContentId != 0 ? sourceContentId : uniqueId));
    object->setProperty("type", typeName(type));
    object->setProperty("startBeat", startBeat);
    object->setProperty("lengthBeats", lengthBeats);
    object->setProperty("lengthIsManual", lengthIsManual);
    object->setProperty("contentStartOffset", contentStartOffset);
    if (loopLengthBeats > 0.0)
        object->setProperty("loopLengthBeats", loopLengthBeats);
    if (loopDisabled)
        object->setProperty("loopDisabled", true);
    if (launcherScene >= 0)
        object->setProperty("launcherScene", launcherScene);
    object->setProperty("name", name);
    if (customColor.isNotEmpty())
        object->setProperty("customColor", customColor);
    object->setProperty("selected", selected);
    object->setProperty("generatorType", generatorType);
    object->setProperty("generatorMode", generatorMode);
    object->setProperty("generatorState", generatorState);
    object->setProperty("singerLyrics", singerLyrics);
    juce::Array<juce::var> groups;
    for (const auto& group : singerLyricGroups)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty("noteStartIndex", group.noteStartIndex);
        entry->setProperty("noteCount", group.noteCount);
        entry->setProperty("displayLyric", group.displayLyric);
        groups.add(juce::var(entry));
    }
    object->setProperty("singerLyricGroups", groups);
    object->setProperty("singerPhonemeOverrides", singerPhonemeOverrides);
    object->setProperty("singerPhonemeTiming", singerPhonemeTiming);
    object->setProperty("singerSubbank", singerSubbank);
    if (sungAudioFilePath.isNotEmpty())
    {
        object->setProperty("sungAudioFilePath", sungAudioFilePath);
        object->setProperty("sungAudioSignature", sungAudioSignature);
        object->setProperty("sungAudioSampleRate", sungAudioSampleRate);
    }

    if (type == 0)
    {
        Corvane::SequenceToNotesOptions options;
        options.includeChannel = true;
        options.defaultDuration = 1.0;
        options.useDefaultForUnmatched = true;
        const auto list = Corvane::sequenceToNotesVar(notes, options);
        const auto* array = list.getArray();
        object->setProperty("notes", array != nullptr && !array->isEmpty() ? list : juce::var());
        juce::Array<juce::var> lanes;
        for (const auto& lane : clipAutomationLanes)
            lanes.add(laneToVar(lane));
        object->setProperty("clipAutomationLanes", lanes);
    }
    else if (type == 1)
    {
        object->setProperty("sampleFilePath", sampleFilePath);
        object->setProperty("sampleRate", sampleRate);
        object->setProperty("sampleLengthSeconds", sampleLengthSeconds);
        object->setProperty("sourceSampleRate", sourceSampleRate);
        object->setProperty("sourceSampleLengthSeconds", sourceSampleLengthSeconds);
        object->setProperty("sampleGain", sampleGain);
        object->setProperty("sampleLoaded", sampleLoaded);
        object->setProperty("fadeInBeats", fadeInBeats);
        object->setProperty("fadeOutBeats", fadeOutBeats);
        object->setProperty("fadeInCurveY", fadeInCurveY);
        object->setProperty("fadeOutCurveY", fadeOutCurveY);
        object->setProperty("sampleReverse", sampleReverse);
        object->setProperty("sampleRemoveDc", sampleRemoveDc);
        object->setProperty("sampleReversePolarity", sampleReversePolarity);
        object->setProperty("sampleNormalize", sampleNormalize);
        object->setProperty("sampleEditOps", Corvane::sampleEditOpsToVar(*this));
        juce::Array<juce::var> slices;
        for (const auto point : slicePoints)
            slices.add(static_cast<juce::int64>(point));
        object->setProperty("slicePoints", slices);
        if (!pitchEdits.isVoid())
            object->setProperty("pitchEdits", pitchEdits);
    }
    else if (type == 3)
    {
        object->setProperty("beatsNumSteps", beats.beatsNumSteps);
        if (beats.beatsPatternName.isNotEmpty())
            object->setProperty("beatsPatternName", beats.beatsPatternName);
        juce::Array<juce::var> grid, velocity, pan;
        for (int row = 0; row < 24; ++row)
        {
            grid.add(rowText(beats.beatsGrid[row]));
            velocity.add(beats.beatsNumSteps > 0 ? valueRow(beats.beatsVelocity[row], beats.beatsNumSteps, 2)
                                                 : juce::String());
            pan.add(beats.beatsNumSteps > 0 ? valueRow(beats.beatsPan[row], beats.beatsNumSteps, 3)
                                            : juce::String());
        }
        object->setProperty("beatsGrid", grid);
        object->setProperty("beatsVelocity", velocity);
        object->setProperty("beatsPan", pan);
    }
    return juce::var(object);
}

bool TrackContent::fromVar(const juce::var& value)
{
    if (!value.isObject())
        return false;
    const auto freshId = takeContentId(); // every read takes one
    uniqueId = readInt(value, "uniqueId", freshId);
    sourceContentId = readInt(value, "sourceContentId", uniqueId);
    type = typeFromName(readString(value, "type", "notes"));
    startBeat = readDouble(value, "startBeat", 0.0);
    lengthBeats = readDouble(value, "lengthBeats", 4.0);
    lengthIsManual = readBool(value, "lengthIsManual", true);
    contentStartOffset = readDouble(value, "contentStartOffset", 0.0);
    loopLengthBeats = std::max(0.0, readDouble(value, "loopLengthBeats", 0.0));
    loopDisabled = readBool(value, "loopDisabled", false);
    const auto scene = readInt(value, "launcherScene", -1);
    launcherScene = scene >= 0 && scene <= 63 ? static_cast<std::int32_t>(scene) : -1;
    name = readString(value, "name", "Untitled");
    customColor = Corvane::normaliseColourHexString(readString(value, "customColor", {}));
    selected = readBool(value, "selected", false);
    generatorType = static_cast<std::int32_t>(readInt(value, "generatorType", 0));
    generatorMode = static_cast<std::int32_t>(readInt(value, "generatorMode", 0));
    generatorState = has(value, "generatorState") ? property(value, "generatorState") : juce::var();
    singerLyrics = readString(value, "singerLyrics", {});
    singerLyricGroups.clear();
    if (const auto* groups = property(value, "singerLyricGroups").getArray())
        for (const auto& entry : *groups)
            if (entry.isObject())
                singerLyricGroups.push_back({static_cast<std::int32_t>(readInt(entry, "noteStartIndex", 0)),
                                             static_cast<std::int32_t>(readInt(entry, "noteCount", 0)),
                                             readString(entry, "displayLyric", {})});
    singerPhonemeOverrides = readString(value, "singerPhonemeOverrides", {});
    singerPhonemeTiming = readString(value, "singerPhonemeTiming", {});
    singerSubbank = readString(value, "singerSubbank", {});
    sungAudioFilePath = readString(value, "sungAudioFilePath", {});
    sungAudioSignature = readString(value, "sungAudioSignature", {});
    sungAudioSampleRate = readDouble(value, "sungAudioSampleRate", 44100.0);

    sungAudioBuffer.reset();
    clipAutomationLanes.clear();

    if (type == 0)
    {
        notes.clear();
        clipAutomationLanes.clear();
        const auto& list = property(value, "notes");
        if (list.isArray())
            Corvane::fillMidiSequenceFromNotes(list, notes, 1);
        if (const auto* lanes = property(value, "clipAutomationLanes").getArray())
            for (const auto& lane : *lanes)
                clipAutomationLanes.push_back(laneFromVar(lane));
    }
    else if (type == 1)
    {
        sampleFilePath = readString(value, "sampleFilePath", {});
        sampleRate = readDouble(value, "sampleRate", 44100.0);
        sampleLengthSeconds = readDouble(value, "sampleLengthSeconds", 0.0);
        sourceSampleRate = readDouble(value, "sourceSampleRate", sampleRate);
        sourceSampleLengthSeconds = readDouble(value, "sourceSampleLengthSeconds", sampleLengthSeconds);
        sampleGain = static_cast<float>(readDouble(value, "sampleGain", 1.0));
        fadeInBeats = readDouble(value, "fadeInBeats", 0.0);
        fadeOutBeats = readDouble(value, "fadeOutBeats", 0.0);
        fadeInCurveY = static_cast<float>(readDouble(value, "fadeInCurveY", 0.5));
        fadeOutCurveY = static_cast<float>(readDouble(value, "fadeOutCurveY", 0.5));
        sampleReverse = readBool(value, "sampleReverse", false);
        sampleRemoveDc = readBool(value, "sampleRemoveDc", false);
        sampleReversePolarity = readBool(value, "sampleReversePolarity", false);
        sampleNormalize = readBool(value, "sampleNormalize", false);
        sampleEditOps.clear();
        slicePoints.clear();
        Corvane::sampleEditOpsFromVar(*this, property(value, "sampleEditOps"));
        if (const auto* slices = property(value, "slicePoints").getArray())
            for (const auto& point : *slices)
                slicePoints.push_back(static_cast<std::int64_t>(static_cast<juce::int64>(point)));
        pitchEdits = has(value, "pitchEdits") ? property(value, "pitchEdits") : juce::var();
        prePitchSampleBuffer.reset();
        sampleLoaded = false;
        sampleBuffer = sharedEmptyBuffer();
        sourceBuffer.setSize(0, 0);
    }
    else if (type == 3)
    {
        beats = BeatsStepData();
        beats.beatsNumSteps =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(readInt(value, "beatsNumSteps", 32), 4, 64));
        beats.beatsPatternName = readString(value, "beatsPatternName", {});
        if (const auto* grid = property(value, "beatsGrid").getArray())
            for (int row = 0; row < std::min(grid->size(), 24); ++row)
            {
                const auto text = (*grid)[row].toString();
                for (int j = 0; j < std::min(text.length(), 64); ++j)
                    beats.beatsGrid[row][j] = text[j] == '1';
            }
        readValueRows(property(value, "beatsVelocity"), beats.beatsVelocity, 0.0f, 1.0f);
        readValueRows(property(value, "beatsPan"), beats.beatsPan, -1.0f, 1.0f);
    }
    return true;
}

std::unique_ptr<TrackContent> TrackContent::createFromVar(const juce::var& value)
{
    if (!value.isObject())
        return nullptr;
    auto content = std::make_unique<TrackContent>();
    content->fromVar(value);
    return content;
}

namespace Corvane
{
juce::var sampleEditOpsToVar(const TrackContent& content)
{
    return sampleEditOpsToVar(content.sampleEditOps);
}

void sampleEditOpsFromVar(TrackContent& content, const juce::var& value)
{
    content.sampleEditOps.clear();
    if (value.isArray())
        content.sampleEditOps = sampleEditOpsFromVar(value);
}
} // namespace Corvane
