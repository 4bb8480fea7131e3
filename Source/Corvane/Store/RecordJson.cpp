#include "Corvane/Store/RecordJson.h"

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Common/OutsideText.h"
#include "Corvane/Music/DrumKits/DrumKits.h"
#include "Corvane/Store/RecordLimits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CorvaneStore
{
namespace
{
juce::var newObject(juce::DynamicObject*& object)
{
    object = new juce::DynamicObject();
    return juce::var(object);
}

bool hasKey(const juce::var& value, const char* key)
{
    const auto* object = value.getDynamicObject();
    return object != nullptr && object->hasProperty(juce::Identifier(key));
}

// Non-finite numbers (numeric text such as "nan", or reals too large for a
// float) take the field's default, never a bound. Unbounded fields keep them
// as read: callers such as preset loading tell them apart from real values.
template <class T> T clampOr(T value, T low, T high, T whenNotFinite)
{
    if (!std::isfinite(static_cast<double>(value)))
        return whenNotFinite;
    return std::clamp(value, low, high);
}

juce::int32 clampInt(juce::int32 value, juce::int32 low, juce::int32 high)
{
    return std::clamp(value, low, high);
}

// List elements convert like juce::var, without its undefined casts of
// reals that do not fit and with 0 for anything that is no number or text.
juce::int64 elementToInt64(const juce::var& element)
{
    return varToInt64(element, 0);
}

double elementToDouble(const juce::var& element)
{
    if (element.isInt() || element.isInt64() || element.isDouble())
        return static_cast<double>(element);
    if (element.isString())
        return Corvane::outsideTextToDouble(element.toString());
    return 0.0;
}

juce::var int64ListToVar(const std::vector<juce::int64>& values)
{
    juce::Array<juce::var> items;
    items.ensureStorageAllocated(static_cast<int>(values.size()));
    for (auto v : values)
        items.add(juce::var(v));
    return juce::var(items);
}

std::vector<juce::int64> int64ListFromVar(const juce::var& value)
{
    std::vector<juce::int64> result;
    if (const auto* items = value.getArray())
    {
        result.reserve(static_cast<size_t>(items->size()));
        for (const auto& item : *items)
            result.push_back(elementToInt64(item));
    }
    return result;
}

// The document that was read must not change, so a renamed kit goes into a
// copy of the engine state.
juce::var withCurrentKitName(const juce::var& engineState)
{
    const auto* object = engineState.getDynamicObject();
    if (object == nullptr)
        return engineState;
    const auto kitName = readStringProperty(engineState, "kitName", {});
    const auto current = Corvane::canonicalDrumKitName(kitName);
    if (current == kitName)
        return engineState;
    auto* copy = new juce::DynamicObject(*object);
    juce::var result(copy);
    copy->setProperty("kitName", current);
    return result;
}

juce::var midiFiltersToVar(const std::vector<MidiDeviceFilter>& filters)
{
    if (filters.empty())
        return {};
    juce::Array<juce::var> items;
    for (const auto& filter : filters)
    {
        juce::DynamicObject* object = nullptr;
        auto item = newObject(object);
        object->setProperty("name", filter.name);
        object->setProperty("channel", filter.channel);
        items.add(item);
    }
    return juce::var(items);
}

std::vector<MidiDeviceFilter> midiFiltersFromVar(const juce::var& track)
{
    std::vector<MidiDeviceFilter> filters;
    const auto current = readVarProperty(track, "midiFilters");
    if (const auto* items = current.getArray())
    {
        for (const auto& item : *items)
        {
            MidiDeviceFilter filter;
            filter.name = readStringProperty(item, "name", {});
            filter.channel = clampInt(readIntProperty(item, "channel", 0), 0, 16);
            if (filter.name.isNotEmpty())
                filters.push_back(filter);
        }
        return filters;
    }

    // Older projects kept device names and one channel for all of them.
    const auto channel = clampInt(readIntProperty(track, "midiInputChannel", 0), 0, 16);
    const auto names = readVarProperty(track, "midiInputDeviceNames");
    if (const auto* items = names.getArray())
    {
        for (const auto& item : *items)
            filters.push_back({item.toString(), channel});
        return filters;
    }
    const auto single = readStringProperty(track, "midiInputDeviceName", {});
    if (single.isNotEmpty())
        filters.push_back({single, channel});
    return filters;
}

juce::var auxTargetsToVar(const std::vector<std::vector<juce::int64>>& targets)
{
    juce::Array<juce::var> items;
    for (const auto& list : targets)
        items.add(int64ListToVar(list));
    return juce::var(items);
}

std::vector<std::vector<juce::int64>> auxTargetsFromVar(const juce::var& value)
{
    std::vector<std::vector<juce::int64>> result;
    if (const auto* items = value.getArray())
        for (const auto& item : *items)
            result.push_back(int64ListFromVar(item));
    return result;
}

juce::var lyricGroupsToVar(const std::vector<SingerLyricGroup>& groups)
{
    juce::Array<juce::var> items;
    for (const auto& group : groups)
    {
        juce::DynamicObject* object = nullptr;
        auto item = newObject(object);
        object->setProperty("noteStartIndex", group.noteStartIndex);
        object->setProperty("noteCount", group.noteCount);
        object->setProperty("displayLyric", group.displayLyric);
        items.add(item);
    }
    return juce::var(items);
}

std::vector<SingerLyricGroup> lyricGroupsFromVar(const juce::var& value)
{
    std::vector<SingerLyricGroup> groups;
    if (const auto* items = value.getArray())
    {
        for (const auto& item : *items)
        {
            SingerLyricGroup group;
            group.noteStartIndex = std::max(0, readIntProperty(item, "noteStartIndex", 0));
            group.noteCount = std::max(1, readIntProperty(item, "noteCount", 1));
            group.displayLyric = readStringProperty(item, "displayLyric", {});
            groups.push_back(group);
        }
    }
    return groups;
}

// A chain holds no more slots than the store allows; the rest is not read.
std::vector<EffectSlotState> effectSlotsFromVar(const juce::var& value)
{
    std::vector<EffectSlotState> slots;
    if (const auto* items = value.getArray())
        for (const auto& item : *items)
            if (slots.size() < mostEffectSlots)
                slots.push_back(effectSlotFromVar(item));
    return slots;
}

std::vector<MidiEffectSlotState> midiEffectSlotsFromVar(const juce::var& value)
{
    std::vector<MidiEffectSlotState> slots;
    if (const auto* items = value.getArray())
        for (const auto& item : *items)
            if (slots.size() < mostMidiEffectSlots)
                slots.push_back(midiEffectSlotFromVar(item));
    return slots;
}

} // namespace

juce::String colourToHexText(Corvane::ArgbColour colour)
{
    return juce::String::toHexString(static_cast<int>(colour.getARGB()));
}

Corvane::ArgbColour colourFromText(const juce::String& text, Corvane::ArgbColour fallback)
{
    // Every hexadecimal digit counts, other characters are skipped; a text
    // without any digit is no colour at all.
    juce::uint32 argb = 0;
    bool anyDigit = false;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue(p.getAndAdvance());
        if (digit >= 0)
        {
            argb = (argb << 4) | static_cast<juce::uint32>(digit);
            anyDigit = true;
        }
    }
    return anyDigit ? Corvane::ArgbColour(argb) : fallback;
}

juce::String sanitizeIconFileName(const juce::String& name)
{
    return cleanIconFileName(name);
}

juce::String cleanIconFileName(const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.containsChar('/') || trimmed.containsChar('\\') || trimmed == "." || trimmed == "..")
        return {};
    if (trimmed.length() > 1 && trimmed[1] == ':')
        return {};
    return trimmed;
}

juce::var automationPointToVar(const AutomationPointState& point)
{
    juce::DynamicObject* object = nullptr;
    auto result = newObject(object);
    object->setProperty("beatPosition", point.beatPosition);
    object->setProperty("value", static_cast<double>(point.value));
    if (point.curve != 0.0f)
        object->setProperty("curve", static_cast<double>(point.curve));
    if (point.shape == 1)
        object->setProperty("hold", true);
    else if (point.shape == 2)
        object->setProperty("scurve", true);
    return result;
}

AutomationPointState automationPointFromVar(const juce::var& value)
{
    AutomationPointState point;
    const auto beat = readDoubleProperty(value, "beatPosition", 0.0);
    point.beatPosition = std::isfinite(beat) ? beat : 0.0;

    const auto level = readFloatProperty(value, "value", 0.5f);
    point.value = (!std::isfinite(level) || level < 0.0f) ? 0.0f : std::min(level, 1.0f);

    const auto curve = readFloatProperty(value, "curve", 0.0f);
    point.curve = std::isfinite(curve) ? std::clamp(curve, -1.0f, 1.0f) : 0.0f;

    if (readBoolProperty(value, "hold", false))
        point.shape = 1;
    else if (readBoolProperty(value, "scurve", false))
        point.shape = 2;
    return point;
}

juce::var automationLaneToVar(const AutomationLaneState& lane)
{
    juce::DynamicObject* object = nullptr;
    auto result = newObject(object);
    object->setProperty("parameterId", lane.parameterId);
    object->setProperty("enabled", lane.enabled);
    juce::Array<juce::var> points;
    if (lane.points != nullptr)
        for (const auto& point : *lane.points)
            points.add(automationPointToVar(point));
    object->setProperty("points", points);
    return result;
}

AutomationLaneState automationLaneFromVar(const juce::var& value)
{
    AutomationLaneState lane;
    lane.parameterId = readStringProperty(value, "parameterId", {});
    lane.enabled = readBoolProperty(value, "enabled", true);
    const auto points = readVarProperty(value, "points");
    // A lane without points keeps the shared empty list; the store copies it
    // before it adds any.
    if (const auto* items = points.getArray(); items != nullptr && !items->isEmpty())
    {
        auto list = std::make_shared<AutomationPoints>();
        list->reserve(static_cast<size_t>(items->size()));
        for (const auto& item : *items)
            list->push_back(automationPointFromVar(item));
        std::stable_sort(list->begin(), list->end(),
                         [](const auto& a, const auto& b) { return a.beatPosition < b.beatPosition; });
        lane.points = std::move(list);
    }
    return lane;
}

juce::var automationLanesToVar(const std::vector<AutomationLaneState>& lanes)
{
    juce::Array<juce::var> items;
    items.ensureStorageAllocated(static_cast<int>(lanes.size()));
    for (const auto& lane : lanes)
        items.add(automationLaneToVar(lane));
    return juce::var(items);
}

std::vector<AutomationLaneState> automationLanesFromVar(const juce::var& value)
{
    std::vector<AutomationLaneState> lanes;
    if (const auto* items = value.getArray())
    {
        lanes.reserve(static_cast<size_t>(items->size()));
        for (const auto& item : *items)
            lanes.push_back(automationLaneFromVar(item));
    }
    return lanes;
}

juce::var effectSlotToVar(const EffectSlotState& slot)
{
    juce::DynamicObject* object = nullptr;
    auto result = newObject(object);
    object->setProperty("uid", slot.uid);
    object->setProperty("pluginPath", slot.pluginPath);
    if (slot.pluginUniqueId != 0)
        object->setProperty("pluginUniqueId", slot.pluginUniqueId);
    if (slot.pluginStateBase64.isNotEmpty())
        object->setProperty("pluginStateBase64", slot.pluginStateBase64);
    object->setProperty("name", slot.name);
    object->setProperty("color", colourToHexText(slot.color));
    object->setProperty("mixLevel", static_cast<double>(slot.mixLevel));
    object->setProperty("pan", static_cast<double>(slot.pan));
    object->setProperty("mute", slot.mute);
    object->setProperty("solo", slot.solo);
    object->setProperty("iconFileName", slot.iconFileName);
    object->setProperty("isInternal", slot.isInternal);
    object->setProperty("internalPluginId", slot.internalPluginId);
    object->setProperty("internalState", slot.internalState);
    object->setProperty("internalCollapsed", slot.internalCollapsed);
    object->setProperty("vstCollapsed", slot.vstCollapsed);
    if (slot.modulatorSlots.isArray())
        object->setProperty("modulatorSlots", slot.modulatorSlots);
    object->setProperty("modulatorsPanelOpen", slot.modulatorsPanelOpen);
    if (slot.sidechainSourceTrackId != 0)
        object->setProperty("sidechainSourceTrackId", slot.sidechainSourceTrackId);
    if (slot.sidechainInputName.isNotEmpty())
        object->setProperty("sidechainInputName", slot.sidechainInputName);
    return result;
}

EffectSlotState effectSlotFromVar(const juce::var& value)
{
    EffectSlotState slot;
    slot.uid = readStringProperty(value, "uid", {});
    if (slot.uid.isEmpty())
        slot.uid = newUidText();
    slot.pluginPath = readStringProperty(value, "pluginPath", {});
    slot.pluginUniqueId = readIntProperty(value, "pluginUniqueId", 0);
    slot.pluginStateBase64 = readStringProperty(value, "pluginStateBase64", {});
    slot.name = readStringProperty(value, "name", {});
    // Only a missing colour takes the default; any text is read digit by digit.
    slot.color = colourFromText(readStringProperty(value, "color", "0xff808080"), Corvane::ArgbColour());
    slot.mixLevel = readFloatProperty(value, "mixLevel", 1.0f);
    slot.pan = readFloatProperty(value, "pan", 0.0f);
    slot.mute = readBoolProperty(value, "mute", false);
    slot.solo = readBoolProperty(value, "solo", false);
    slot.iconFileName = cleanIconFileName(readStringProperty(value, "iconFileName", {}));
    slot.isInternal = readBoolProperty(value, "isInternal", false);
    slot.internalPluginId = readStringProperty(value, "internalPluginId", {});

    // Ids and names of older releases.
    if (slot.internalPluginId == "cabinet")
        slot.internalPluginId = "ir";
    if (slot.internalPluginId == "gate" && slot.name == "Gate")
        slot.name = "Noise Gate";

    slot.internalState = readVarProperty(value, "internalState");
    slot.internalCollapsed = readBoolProperty(value, "internalCollapsed", false);
    slot.vstCollapsed = readBoolProperty(value, "vstCollapsed", false);
    slot.modulatorSlots = readVarProperty(value, "modulatorSlots");
    slot.modulatorsPanelOpen = readBoolProperty(value, "modulatorsPanelOpen", false);
    slot.sidechainSourceTrackId = readInt64Property(value, "sidechainSourceTrackId", 0);
    slot.sidechainInputName = readStringProperty(value, "sidechainInputName", {});
    return slot;
}

juce::var midiEffectSlotToVar(const MidiEffectSlotState& slot)
{
    juce::DynamicObject* object = nullptr;
    auto result = newObject(object);
    object->setProperty("uid", slot.uid);
    object->setProperty("internalPluginId", slot.internalPluginId);
    if (slot.pluginPath.isNotEmpty())
        object->setProperty("pluginPath", slot.pluginPath);
    if (slot.pluginUniqueId != 0)
        object->setProperty("pluginUniqueId", slot.pluginUniqueId);
    if (slot.pluginStateBase64.isNotEmpty())
        object->setProperty("pluginStateBase64", slot.pluginStateBase64);
    object->setProperty("name", slot.name);
    object->setProperty("color", colourToHexText(slot.color));
    object->setProperty("bypass", slot.bypass);
    object->setProperty("solo", slot.solo);
    object->setProperty("collapsed", slot.collapsed);
    object->setProperty("state", slot.state);
    if (slot.modulatorSlots.isArray())
        object->setProperty("modulatorSlots", slot.modulatorSlots);
    object->setProperty("modulatorsPanelOpen", slot.modulatorsPanelOpen);
    return result;
}

MidiEffectSlotState midiEffectSlotFromVar(const juce::var& value)
{
    MidiEffectSlotState slot;
    slot.uid = readStringProperty(value, "uid", {});
    if (slot.uid.isEmpty())
        slot.uid = newUidText();
    slot.internalPluginId = readStringProperty(value, "internalPluginId", {});
    slot.pluginPath = readStringProperty(value, "pluginPath", {});
    slot.pluginUniqueId = readIntProperty(value, "pluginUniqueId", 0);
    slot.pluginStateBase64 = readStringProperty(value, "pluginStateBase64", {});
    slot.name = readStringProperty(value, "name", {});
    slot.color = colourFromText(readStringProperty(value, "color", "0xff55cc88"), Corvane::ArgbColour());
    slot.bypass = readBoolProperty(value, "bypass", false);
    slot.solo = readBoolProperty(value, "solo", false);
    slot.collapsed = readBoolProperty(value, "collapsed", false);
    slot.state = readVarProperty(value, "state");
    slot.modulatorSlots = readVarProperty(value, "modulatorSlots");
    slot.modulatorsPanelOpen = readBoolProperty(value, "modulatorsPanelOpen", false);
    return slot;
}

juce::var freezeSlotToVar(const FreezeSlotState& slot)
{
    juce::DynamicObject* object = nullptr;
    auto result = newObject(object);
    object->setProperty("contentId", slot.contentId);
    object->setProperty("filePath", slot.filePath);
    object->setProperty("sampleRate", slot.sampleRate);
    object->setProperty("lengthSeconds", slot.lengthSeconds);
    return result;
}

FreezeSlotState freezeSlotFromVar(const juce::var& value)
{
    FreezeSlotState slot;
    slot.contentId = readInt64Property(value, "contentId", 0);
    slot.filePath = readStringProperty(value, "filePath", {});
    slot.sampleRate = readDoubleProperty(value, "sampleRate", 0.0);
    slot.lengthSeconds = readDoubleProperty(value, "lengthSeconds", 0.0);
    return slot;
}

juce::var contentToVar(const ContentState& content)
{
    juce::DynamicObject* o = nullptr;
    auto result = newObject(o);
    o->setProperty("id", content.id);
    o->setProperty("sourceContentId", content.sourceContentId != 0 ? content.sourceContentId : content.id);
    o->setProperty("trackIndex", content.trackIndex);
    o->setProperty("type", content.type);
    o->setProperty("name", content.name);
    if (content.customColor.isNotEmpty())
        o->setProperty("customColor", content.customColor);

    o->setProperty("startBeat", content.startBeat);
    o->setProperty("lengthBeats", content.lengthBeats);
    o->setProperty("lengthIsManual", content.lengthIsManual);
    o->setProperty("contentStartOffset", content.contentStartOffset);
    if (content.loopLengthBeats > 0.0)
        o->setProperty("loopLengthBeats", content.loopLengthBeats);
    if (content.loopDisabled)
        o->setProperty("loopDisabled", true);

    // Launcher settings mean nothing for an arrangement clip.
    if (content.launcherScene >= 0)
    {
        o->setProperty("launcherScene", content.launcherScene);
        if (content.launcherQuantize != -1)
            o->setProperty("launcherQuantize", content.launcherQuantize);
        if (content.launcherLaunchMode != 0)
            o->setProperty("launcherLaunchMode", content.launcherLaunchMode);
        if (content.launcherLegato)
            o->setProperty("launcherLegato", true);
        if (!content.launcherLoop)
            o->setProperty("launcherLoop", false);
    }

    o->setProperty("notesData", content.notesData);
    o->setProperty("clipAutomationData", content.clipAutomationData);

    o->setProperty("sampleFilePath", content.sampleFilePath);
    o->setProperty("sampleHash", content.sampleHash);
    o->setProperty("sampleRate", content.sampleRate);
    o->setProperty("sampleLengthSeconds", content.sampleLengthSeconds);
    o->setProperty("sampleGain", static_cast<double>(content.sampleGain));
    o->setProperty("sampleLoaded", content.sampleLoaded);
    o->setProperty("sampleEditOpsData", content.sampleEditOpsData);
    o->setProperty("slicePointsData", content.slicePointsData);
    if (!content.pitchEditsData.isVoid())
        o->setProperty("pitchEditsData", content.pitchEditsData);

    o->setProperty("fadeInBeats", content.fadeInBeats);
    o->setProperty("fadeOutBeats", content.fadeOutBeats);
    o->setProperty("fadeInCurveY", static_cast<double>(content.fadeInCurveY));
    if (content.fadeInIsAuto)
        o->setProperty("fadeInIsAuto", true);
    if (content.fadeOutIsAuto)
        o->setProperty("fadeOutIsAuto", true);
    if (content.fadeInUserSized)
        o->setProperty("fadeInUserSized", true);
    if (content.fadeOutUserSized)
        o->setProperty("fadeOutUserSized", true);
    o->setProperty("fadeOutCurveY", static_cast<double>(content.fadeOutCurveY));

    o->setProperty("sampleReverse", content.sampleReverse);
    o->setProperty("sampleRemoveDc", content.sampleRemoveDc);
    o->setProperty("sampleReversePolarity", content.sampleReversePolarity);
    o->setProperty("sampleNormalize", content.sampleNormalize);

    o->setProperty("beatsGridData", content.beatsGridData);
    o->setProperty("beatsVelocityData", content.beatsVelocityData);
    o->setProperty("beatsPanData", content.beatsPanData);
    o->setProperty("beatsNumSteps", content.beatsNumSteps);

    o->setProperty("generatorType", content.generatorType);
    o->setProperty("generatorMode", content.generatorMode);
    o->setProperty("generatorState", content.generatorState);

    o->setProperty("singerLyrics", content.singerLyrics);
    o->setProperty("singerLyricGroups", lyricGroupsToVar(content.singerLyricGroups));
    o->setProperty("singerPhonemeOverrides", content.singerPhonemeOverrides);
    o->setProperty("singerPhonemeTiming", content.singerPhonemeTiming);
    o->setProperty("singerSubbank", content.singerSubbank);
    if (content.singerRenderedAudioPath.isNotEmpty())
    {
        o->setProperty("singerRenderedAudioPath", content.singerRenderedAudioPath);
        o->setProperty("singerRenderedSignature", content.singerRenderedSignature);
    }

    o->setProperty("selected", content.selected);
    return result;
}

ContentState contentFromVar(const juce::var& v)
{
    ContentState c;
    c.id = readInt64Property(v, "id", 0);
    c.sourceContentId = readInt64Property(v, "sourceContentId", c.id);
    c.trackIndex = readIntProperty(v, "trackIndex", 0);
    c.type = readIntProperty(v, "type", 0);
    c.name = readStringProperty(v, "name", {});
    c.customColor = normaliseColourHexString(readStringProperty(v, "customColor", {}));

    c.startBeat = readDoubleProperty(v, "startBeat", 0.0);
    c.lengthBeats = readDoubleProperty(v, "lengthBeats", 4.0);
    // Clips of older files without the flag keep their stored length.
    c.lengthIsManual = readBoolProperty(v, "lengthIsManual", true);
    c.contentStartOffset = readDoubleProperty(v, "contentStartOffset", 0.0);
    const auto loopLength = readDoubleProperty(v, "loopLengthBeats", 0.0);
    c.loopLengthBeats = loopLength > 0.0 ? loopLength : 0.0;
    c.loopDisabled = readBoolProperty(v, "loopDisabled", false);

    const auto scene = readIntProperty(v, "launcherScene", -1);
    c.launcherScene = (scene >= 0 && scene <= 63) ? scene : -1;
    const auto quantize = readIntProperty(v, "launcherQuantize", -1);
    c.launcherQuantize = (quantize >= 0 && quantize <= 8) ? quantize : -1;
    c.launcherLaunchMode = readIntProperty(v, "launcherLaunchMode", 0) == 1 ? 1 : 0;
    c.launcherLegato = readBoolProperty(v, "launcherLegato", false);
    c.launcherLoop = readBoolProperty(v, "launcherLoop", true);

    c.notesData = readVarProperty(v, "notesData");
    c.clipAutomationData = readVarProperty(v, "clipAutomationData");

    c.sampleFilePath = readStringProperty(v, "sampleFilePath", {});
    c.sampleHash = readStringProperty(v, "sampleHash", {});
    c.sampleRate = readDoubleProperty(v, "sampleRate", 44100.0);
    c.sampleLengthSeconds = readDoubleProperty(v, "sampleLengthSeconds", 0.0);
    c.sampleGain = readFloatProperty(v, "sampleGain", 1.0f);
    c.sampleLoaded = readBoolProperty(v, "sampleLoaded", false);
    c.sampleEditOpsData = readVarProperty(v, "sampleEditOpsData");
    c.slicePointsData = readVarProperty(v, "slicePointsData");
    c.pitchEditsData = readVarProperty(v, "pitchEditsData");

    c.fadeInBeats = readDoubleProperty(v, "fadeInBeats", 0.0);
    c.fadeOutBeats = readDoubleProperty(v, "fadeOutBeats", 0.0);
    c.fadeInCurveY = readFloatProperty(v, "fadeInCurveY", 0.5f);
    c.fadeInIsAuto = readBoolProperty(v, "fadeInIsAuto", false);
    c.fadeOutIsAuto = readBoolProperty(v, "fadeOutIsAuto", false);
    c.fadeInUserSized = readBoolProperty(v, "fadeInUserSized", false);
    c.fadeOutUserSized = readBoolProperty(v, "fadeOutUserSized", false);
    c.fadeOutCurveY = readFloatProperty(v, "fadeOutCurveY", 0.5f);

    c.sampleReverse = readBoolProperty(v, "sampleReverse", false);
    c.sampleRemoveDc = readBoolProperty(v, "sampleRemoveDc", false);
    c.sampleReversePolarity = readBoolProperty(v, "sampleReversePolarity", false);
    c.sampleNormalize = readBoolProperty(v, "sampleNormalize", false);

    c.beatsGridData = readStringProperty(v, "beatsGridData", {});
    c.beatsVelocityData = readStringProperty(v, "beatsVelocityData", {});
    c.beatsPanData = readStringProperty(v, "beatsPanData", {});
    c.beatsNumSteps = clampInt(readIntProperty(v, "beatsNumSteps", 32), 1, 64);

    c.generatorType = readIntProperty(v, "generatorType", 0);
    c.generatorMode = readIntProperty(v, "generatorMode", 0);
    c.generatorState = readVarProperty(v, "generatorState");

    c.singerLyrics = readStringProperty(v, "singerLyrics", {});
    c.singerLyricGroups = lyricGroupsFromVar(readVarProperty(v, "singerLyricGroups"));
    c.singerPhonemeOverrides = readStringProperty(v, "singerPhonemeOverrides", {});
    c.singerPhonemeTiming = readStringProperty(v, "singerPhonemeTiming", {});
    c.singerSubbank = readStringProperty(v, "singerSubbank", {});
    c.singerRenderedAudioPath = readStringProperty(v, "singerRenderedAudioPath", {});
    c.singerRenderedSignature = readStringProperty(v, "singerRenderedSignature", {});

    c.selected = readBoolProperty(v, "selected", false);
    return c;
}

juce::int32 trackTypeFromVar(const juce::var& track)
{
    const auto value = readVarProperty(track, "type");
    if (value.isString())
    {
        const auto word = value.toString();
        if (word == "sample")
            return static_cast<juce::int32>(TrackState::Type::Sample);
        if (word == "beats")
            return static_cast<juce::int32>(TrackState::Type::Beats);
        if (word == "bus")
            return static_cast<juce::int32>(TrackState::Type::Bus);
        return static_cast<juce::int32>(TrackState::Type::Instrument);
    }
    return clampInt(readIntProperty(track, "type", 0), 0, 3);
}

juce::var trackToVar(const TrackState& t)
{
    juce::DynamicObject* o = nullptr;
    auto result = newObject(o);
    o->setProperty("trackId", t.trackId);
    o->setProperty("index", t.index);
    o->setProperty("type", static_cast<int>(t.type));
    o->setProperty("name", t.name);
    o->setProperty("trackUid", t.trackUid);
    o->setProperty("volume", static_cast<double>(t.volume));
    o->setProperty("pan", static_cast<double>(t.pan));
    o->setProperty("mute", t.mute);
    o->setProperty("solo", t.solo);
    o->setProperty("armed", t.armed);
    o->setProperty("monitor", t.monitor);
    o->setProperty("effectChainBypassed", t.effectChainBypassed);
    o->setProperty("audioInputChannelIndex", t.audioInputChannelIndex);
    o->setProperty("audioInputStereo", t.audioInputStereo);
    o->setProperty("audioInputGainDb", static_cast<double>(t.audioInputGainDb));
    o->setProperty("midiFilters", midiFiltersToVar(t.midiFilters));
    o->setProperty("colorIndex", t.colorIndex);
    if (t.customColor.isNotEmpty())
        o->setProperty("customColor", t.customColor);
    o->setProperty("iconFileName", t.iconFileName);

    o->setProperty("instrumentPluginPath", t.instrumentPluginPath);
    if (t.instrumentPluginUniqueId != 0)
        o->setProperty("instrumentPluginUniqueId", t.instrumentPluginUniqueId);
    if (t.instrumentPluginStateBase64.isNotEmpty())
        o->setProperty("instrumentPluginStateBase64", t.instrumentPluginStateBase64);
    o->setProperty("internalInstrumentId", t.internalInstrumentId);
    o->setProperty("internalInstrumentState", t.internalInstrumentState);
    if (t.instrumentModulatorSlots.isArray())
        o->setProperty("instrumentModulatorSlots", t.instrumentModulatorSlots);
    o->setProperty("instrumentModulatorsPanelOpen", t.instrumentModulatorsPanelOpen);
    o->setProperty("beatsKitName", t.beatsKitName);
    o->setProperty("beatsEngineState", t.beatsEngineState);

    juce::Array<juce::var> midiEffects;
    for (const auto& slot : t.midiEffects)
        midiEffects.add(midiEffectSlotToVar(slot));
    o->setProperty("midiEffects", midiEffects);
    juce::Array<juce::var> effects;
    for (const auto& slot : t.effects)
        effects.add(effectSlotToVar(slot));
    o->setProperty("effects", effects);

    if (t.folderId != 0)
        o->setProperty("folderId", t.folderId);
    o->setProperty("collapsed", t.collapsed);
    o->setProperty("mixerCollapsed", t.mixerCollapsed);
    o->setProperty("height", t.height);
    if (t.automationSpace >= 0)
        o->setProperty("automationSpace", t.automationSpace);
    const bool anyLaneEnabled = std::any_of(t.automationLanes.begin(), t.automationLanes.end(),
                                            [](const auto& lane) { return lane.enabled; });
    // Written whenever reading it back would otherwise count the lanes anew.
    if (t.automationLanesInHeight != 0 || anyLaneEnabled)
        o->setProperty("automationLanesInHeight", t.automationLanesInHeight);

    o->setProperty("effectOutputBusTargets", int64ListToVar(t.effectOutputBusTargets));
    juce::Array<juce::var> levels;
    for (size_t i = 0; i < t.effectOutputBusTargets.size(); ++i)
    {
        const auto level = i < t.effectOutputBusSendLevels.size() ? t.effectOutputBusSendLevels[i] : 1.0f;
        levels.add(static_cast<double>(clampOr(level, 0.0f, 1.0f, 1.0f)));
    }
    o->setProperty("effectOutputBusSendLevels", levels);
    o->setProperty("effectChainOutputGainDb", static_cast<double>(t.effectChainOutputGainDb));
    o->setProperty("instrumentOutputGainDb", static_cast<double>(t.instrumentOutputGainDb));
    o->setProperty("instrumentOutputPan", static_cast<double>(t.instrumentOutputPan));
    o->setProperty("delayOffsetSamples", t.delayOffsetSamples);
    if (t.midiPlaybackOffsetMs != 0)
        o->setProperty("midiPlaybackOffsetMs", t.midiPlaybackOffsetMs);
    if (t.launcherRecordLengthBars != -1)
        o->setProperty("launcherRecordLengthBars", t.launcherRecordLengthBars);

    if (t.frozen || t.freezeFilePath.isNotEmpty())
    {
        o->setProperty("frozen", t.frozen);
        o->setProperty("freezeFilePath", t.freezeFilePath);
        o->setProperty("freezeSampleRate", t.freezeSampleRate);
        o->setProperty("freezeLengthSeconds", t.freezeLengthSeconds);
        o->setProperty("freezeSignature", t.freezeSignature);
        if (!t.freezeSlots.empty())
        {
            juce::Array<juce::var> slots;
            for (const auto& slot : t.freezeSlots)
                slots.add(freezeSlotToVar(slot));
            o->setProperty("freezeSlots", slots);
        }
    }

    const bool anyAuxTarget =
        std::any_of(t.instrumentAuxOutputTargets.begin(), t.instrumentAuxOutputTargets.end(),
                    [](const auto& list) { return !list.empty(); });
    if (anyAuxTarget)
        o->setProperty("instrumentAuxOutputTargets", auxTargetsToVar(t.instrumentAuxOutputTargets));
    if (t.instrumentSidechainSourceTrackId != 0)
        o->setProperty("instrumentSidechainSourceTrackId", t.instrumentSidechainSourceTrackId);
    if (t.instrumentSidechainInputName.isNotEmpty())
        o->setProperty("instrumentSidechainInputName", t.instrumentSidechainInputName);

    if (t.surroundAzimuthDeg != 0.0f || t.surroundElevationDeg != 0.0f || t.surroundWidthDeg != 60.0f ||
        t.surroundLfeSend != 0.0f)
    {
        o->setProperty("surroundAzimuthDeg", static_cast<double>(t.surroundAzimuthDeg));
        o->setProperty("surroundElevationDeg", static_cast<double>(t.surroundElevationDeg));
        o->setProperty("surroundWidthDeg", static_cast<double>(t.surroundWidthDeg));
        o->setProperty("surroundLfeSend", static_cast<double>(t.surroundLfeSend));
    }

    o->setProperty("contentIds", int64ListToVar(t.contentIds));
    o->setProperty("automationLanes", automationLanesToVar(t.automationLanes));
    o->setProperty("automationVisible", t.automationVisible);
    o->setProperty("visibleAutomationParam", t.visibleAutomationParam);
    return result;
}

TrackState trackFromVar(const juce::var& v)
{
    TrackState t;
    t.trackId = readInt64Property(v, "trackId", 0);
    t.index = std::max(0, readIntProperty(v, "index", 0));
    t.type = static_cast<TrackState::Type>(trackTypeFromVar(v));
    t.name = readStringProperty(v, "name", {});
    // A track saved without an identity gets a fresh one.
    t.trackUid = readStringProperty(v, "trackUid", {});
    if (t.trackUid.isEmpty())
        t.trackUid = newUidText();

    t.volume = readFloatProperty(v, "volume", 1.0f);
    t.pan = readFloatProperty(v, "pan", 0.0f);
    t.mute = readBoolProperty(v, "mute", false);
    t.solo = readBoolProperty(v, "solo", false);
    t.armed = readBoolProperty(v, "armed", false);
    t.monitor = readBoolProperty(v, "monitor", false);
    t.effectChainBypassed = readBoolProperty(v, "effectChainBypassed", false);
    t.audioInputChannelIndex = readIntProperty(v, "audioInputChannelIndex", -1);
    t.audioInputStereo = readBoolProperty(v, "audioInputStereo", true);
    t.audioInputGainDb = clampOr(readFloatProperty(v, "audioInputGainDb", 0.0f), -100.0f, 20.0f, 0.0f);
    t.midiFilters = midiFiltersFromVar(v);
    t.colorIndex = readIntProperty(v, "colorIndex", 0);
    t.customColor = readStringProperty(v, "customColor", {});
    t.iconFileName = cleanIconFileName(readStringProperty(v, "iconFileName", {}));

    t.instrumentPluginPath = readStringProperty(v, "instrumentPluginPath", {});
    t.instrumentPluginUniqueId = readIntProperty(v, "instrumentPluginUniqueId", 0);
    t.instrumentPluginStateBase64 = readStringProperty(v, "instrumentPluginStateBase64", {});
    t.internalInstrumentId = readStringProperty(v, "internalInstrumentId", {});
    t.internalInstrumentState = readVarProperty(v, "internalInstrumentState");
    t.instrumentModulatorSlots = readVarProperty(v, "instrumentModulatorSlots");
    t.instrumentModulatorsPanelOpen = readBoolProperty(v, "instrumentModulatorsPanelOpen", false);
    t.beatsKitName = Corvane::canonicalDrumKitName(readStringProperty(v, "beatsKitName", {}));
    t.beatsEngineState = withCurrentKitName(readVarProperty(v, "beatsEngineState"));

    t.midiEffects = midiEffectSlotsFromVar(readVarProperty(v, "midiEffects"));
    if (hasKey(v, "effects"))
    {
        t.effects = effectSlotsFromVar(readVarProperty(v, "effects"));
    }
    else if (const auto path = readStringProperty(v, "effectPluginPath", {}); path.isNotEmpty())
    {
        // Older projects held one plug-in effect per track. The slot gets a
        // fresh identity like any slot read without one.
        EffectSlotState slot;
        slot.uid = newUidText();
        slot.pluginPath = path;
        slot.name = "Effect 1";
        t.effects.push_back(std::move(slot));
    }

    t.contentIds = int64ListFromVar(readVarProperty(v, "contentIds"));
    t.automationLanes = automationLanesFromVar(readVarProperty(v, "automationLanes"));
    t.automationVisible = readBoolProperty(v, "automationVisible", false);
    t.visibleAutomationParam = readStringProperty(v, "visibleAutomationParam", "volume");
    t.folderId = readInt64Property(v, "folderId", 0);
    t.collapsed = readBoolProperty(v, "collapsed", false);
    t.mixerCollapsed = readBoolProperty(v, "mixerCollapsed", false);
    t.height = readIntProperty(v, "height", 45);
    const auto space = readIntProperty(v, "automationSpace", -1);
    t.automationSpace = space < 0 ? -1 : space;
    if (hasKey(v, "automationLanesInHeight"))
        t.automationLanesInHeight = std::max(0, readIntProperty(v, "automationLanesInHeight", 0));
    else
        t.automationLanesInHeight =
            static_cast<juce::int32>(std::count_if(t.automationLanes.begin(), t.automationLanes.end(),
                                                   [](const auto& lane) { return lane.enabled; }));

    const auto targets = readVarProperty(v, "effectOutputBusTargets");
    if (const auto* items = targets.getArray(); items != nullptr && !items->isEmpty())
        t.effectOutputBusTargets = int64ListFromVar(targets);
    t.effectOutputBusSendLevels.clear();
    if (const auto* items = readVarProperty(v, "effectOutputBusSendLevels").getArray())
        for (const auto& item : *items)
            t.effectOutputBusSendLevels.push_back(
                clampOr(static_cast<float>(elementToDouble(item)), 0.0f, 1.0f, 1.0f));
    t.effectOutputBusSendLevels.resize(t.effectOutputBusTargets.size(), 1.0f);

    t.effectChainOutputGainDb =
        clampOr(readFloatProperty(v, "effectChainOutputGainDb", 0.0f), -100.0f, 20.0f, 0.0f);
    t.instrumentOutputGainDb =
        clampOr(readFloatProperty(v, "instrumentOutputGainDb", 0.0f), -60.0f, 20.0f, 0.0f);
    t.instrumentOutputPan = clampOr(readFloatProperty(v, "instrumentOutputPan", 0.0f), -1.0f, 1.0f, 0.0f);
    t.surroundAzimuthDeg = clampOr(readFloatProperty(v, "surroundAzimuthDeg", 0.0f), -180.0f, 180.0f, 0.0f);
    t.surroundElevationDeg = clampOr(readFloatProperty(v, "surroundElevationDeg", 0.0f), 0.0f, 90.0f, 0.0f);
    t.surroundWidthDeg = clampOr(readFloatProperty(v, "surroundWidthDeg", 60.0f), 0.0f, 180.0f, 60.0f);
    t.surroundLfeSend = clampOr(readFloatProperty(v, "surroundLfeSend", 0.0f), 0.0f, 1.0f, 0.0f);
    t.delayOffsetSamples = clampInt(readIntProperty(v, "delayOffsetSamples", 0), 0, 96000);
    t.midiPlaybackOffsetMs = clampInt(readIntProperty(v, "midiPlaybackOffsetMs", 0), -500, 500);
    const auto recordBars = readIntProperty(v, "launcherRecordLengthBars", -1);
    t.launcherRecordLengthBars = (recordBars >= -1 && recordBars <= 32) ? recordBars : 0;

    t.freezeFilePath = readStringProperty(v, "freezeFilePath", {});
    t.frozen = readBoolProperty(v, "frozen", false) && t.freezeFilePath.isNotEmpty();
    t.freezeSampleRate = readDoubleProperty(v, "freezeSampleRate", 0.0);
    t.freezeLengthSeconds = readDoubleProperty(v, "freezeLengthSeconds", 0.0);
    t.freezeSignature = readInt64Property(v, "freezeSignature", 0);
    if (const auto* items = readVarProperty(v, "freezeSlots").getArray())
    {
        for (const auto& item : *items)
        {
            auto slot = freezeSlotFromVar(item);
            if (slot.contentId != 0 && slot.filePath.isNotEmpty())
                t.freezeSlots.push_back(std::move(slot));
        }
    }

    t.instrumentAuxOutputTargets = auxTargetsFromVar(readVarProperty(v, "instrumentAuxOutputTargets"));
    t.instrumentSidechainSourceTrackId = readInt64Property(v, "instrumentSidechainSourceTrackId", 0);
    t.instrumentSidechainInputName = readStringProperty(v, "instrumentSidechainInputName", {});
    return t;
}
juce::var controllerLinkToVar(const ControllerLinkState& link)
{
    juce::DynamicObject* o = nullptr;
    auto result = newObject(o);
    o->setProperty("linkType", link.linkType);
    o->setProperty("inputDevice", link.inputDevice);
    o->setProperty("midiChannel", link.midiChannel);
    o->setProperty("ccNumber", link.ccNumber);
    o->setProperty("formula", link.formula);
    o->setProperty("inputMin", static_cast<double>(link.inputMin));
    o->setProperty("inputMax", static_cast<double>(link.inputMax));
    o->setProperty("outputMin", static_cast<double>(link.outputMin));
    o->setProperty("outputMax", static_cast<double>(link.outputMax));
    o->setProperty("learnEnabled", link.learnEnabled);
    o->setProperty("strength", static_cast<double>(link.strength));
    // The follower settings only mean something to sidechain links.
    if (link.linkType == "sidechain")
    {
        o->setProperty("sidechainTrackIndex", link.sidechainTrackIndex);
        o->setProperty("sidechainPreFader", link.sidechainPreFader);
        o->setProperty("sidechainSensitivity", static_cast<double>(link.sidechainSensitivity));
        o->setProperty("sidechainAttackMs", static_cast<double>(link.sidechainAttackMs));
        o->setProperty("sidechainReleaseMs", static_cast<double>(link.sidechainReleaseMs));
    }
    return result;
}

ControllerLinkState controllerLinkFromVar(const juce::var& v)
{
    ControllerLinkState link;
    link.linkType = readStringProperty(v, "linkType", "midi_cc");
    link.inputDevice = readStringProperty(v, "inputDevice", "Any Input");
    link.midiChannel = clampInt(readIntProperty(v, "midiChannel", 0), 0, 16);
    link.ccNumber = clampInt(readIntProperty(v, "ccNumber", 1), 0, 127);
    link.formula = readStringProperty(v, "formula", "Default(Input)");
    link.inputMin = readFloatProperty(v, "inputMin", 0.0f);
    link.inputMax = readFloatProperty(v, "inputMax", 127.0f);
    link.outputMin = readFloatProperty(v, "outputMin", 0.0f);
    link.outputMax = readFloatProperty(v, "outputMax", 1.0f);
    link.learnEnabled = readBoolProperty(v, "learnEnabled", false);
    link.strength = clampOr(readFloatProperty(v, "strength", 1.0f), 0.0f, 1.0f, 1.0f);
    if (link.linkType == "sidechain")
    {
        link.sidechainTrackIndex = readIntProperty(v, "sidechainTrackIndex", -1);
        link.sidechainPreFader = readBoolProperty(v, "sidechainPreFader", false);
        link.sidechainSensitivity = readFloatProperty(v, "sidechainSensitivity", 1.0f);
        link.sidechainAttackMs = readFloatProperty(v, "sidechainAttackMs", 10.0f);
        link.sidechainReleaseMs = readFloatProperty(v, "sidechainReleaseMs", 100.0f);
    }
    return link;
}

juce::var controllerMappingToVar(const ControllerMappingState& mapping)
{
    juce::DynamicObject* o = nullptr;
    auto result = newObject(o);
    o->setProperty("targetControlId", mapping.targetControlId);
    juce::Array<juce::var> links;
    links.ensureStorageAllocated(static_cast<int>(mapping.links.size()));
    for (const auto& link : mapping.links)
        links.add(controllerLinkToVar(link));
    o->setProperty("links", links);
    return result;
}

ControllerMappingState controllerMappingFromVar(const juce::var& v)
{
    ControllerMappingState mapping;
    mapping.targetControlId = readStringProperty(v, "targetControlId", {});
    if (const auto* items = readVarProperty(v, "links").getArray())
    {
        mapping.links.reserve(static_cast<size_t>(items->size()));
        for (const auto& item : *items)
            mapping.links.push_back(controllerLinkFromVar(item));
    }
    return mapping;
}
} // namespace CorvaneStore
