#include "Corvane/Engine/EngineTrackRecord.h"

#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Devices/MidiEffects/InternalMidiEffectProcessor.h"
#include "Corvane/Engine/Track.h"

namespace
{
juce::String typeName(int type)
{
    switch (type)
    {
    case 1:
        return "sample";
    case 2:
        return "beats";
    case 3:
        return "bus";
    default:
        return "instrument";
    }
}

// As juce::Colour::toString writes it: eight lower-case hex digits.
juce::String colourText(Corvane::ArgbColour colour)
{
    return juce::String::toHexString(static_cast<juce::int64>(colour.getARGB())).paddedLeft('0', 8);
}

juce::var descriptionToVar(const juce::PluginDescription& description)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("name", description.name);
    object->setProperty("identifier", description.fileOrIdentifier);
    object->setProperty("manufacturer", description.manufacturerName);
    object->setProperty("format", description.pluginFormatName);
    return juce::var(object);
}

juce::var midiEffectToVar(const MidiEffectSlot& slot)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("uid", slot.uid);
    object->setProperty("name", slot.name);
    object->setProperty("internalPluginId", slot.builtInEffectId);
    object->setProperty("color", colourText(slot.colour));
    object->setProperty("bypass", slot.bypass.load());
    object->setProperty("solo", slot.solo.load());
    object->setProperty("state",
                        slot.internalProcessor != nullptr ? slot.internalProcessor->getState() : juce::var());
    return juce::var(object);
}

juce::var effectToVar(const EffectSlot& slot)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("uid", slot.uid);
    object->setProperty("name", slot.name);
    object->setProperty("mixLevel", slot.mixLevel.load());
    object->setProperty("pan", slot.pan.load());
    object->setProperty("color", colourText(slot.colour));
    object->setProperty("mute", slot.mute.load());
    object->setProperty("solo", slot.solo.load());
    object->setProperty("iconFileName", slot.iconFileName);
    object->setProperty("isInternal", slot.isInternal);
    object->setProperty("internalPluginId", slot.internalPluginId);
    if (slot.isInternal && slot.internalProcessor != nullptr)
        object->setProperty("internalState", slot.internalProcessor->getState());
    if (slot.modulatorSlots.isArray())
        object->setProperty("modulatorSlots", slot.modulatorSlots);
    object->setProperty("modulatorsPanelOpen", slot.modulatorsPanelOpen);

    // A slot whose load failed still names its plug-in through its description.
    auto description = slot.description;
    if (description.name.isEmpty() && description.fileOrIdentifier.isEmpty() && slot.plugin != nullptr)
        description = slot.plugin->getPluginDescription();
    if (slot.plugin != nullptr || description.name.isNotEmpty() || description.fileOrIdentifier.isNotEmpty())
    {
        object->setProperty("desc", descriptionToVar(description));
        object->setProperty("pluginPath", description.fileOrIdentifier);
    }
    return juce::var(object);
}
} // namespace

namespace Corvane
{
juce::var automationLaneToVar(const AutomationLane& lane)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("parameterId", lane.parameterId);
    object->setProperty("enabled", lane.enabled);
    juce::Array<juce::var> points;
    for (const auto& point : lane.points)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty("beatPosition", point.beatPosition);
        entry->setProperty("value", point.value);
        if (point.curve != 0.0f)
            entry->setProperty("curve", point.curve);
        entry->setProperty("hold", point.shape == 1);
        entry->setProperty("scurve", point.shape == 2);
        points.add(juce::var(entry));
    }
    object->setProperty("points", points);
    return juce::var(object);
}

juce::var engineTrackToVar(Track& track)
{
    auto* object = new juce::DynamicObject();
    juce::var result(object);
    object->setProperty("type", typeName(track.type.load()));
    object->setProperty("midiFileName", track.midiFileName);
    object->setProperty("trackUid", track.trackUid);
    object->setProperty("instrumentName", track.instrumentName);
    object->setProperty("volume", track.volume.load());
    object->setProperty("pan", track.pan.load());
    object->setProperty("mute", track.mute.load());
    object->setProperty("solo", track.solo.load());
    object->setProperty("recordArmed", track.recordArmed.load());
    object->setProperty("monitorEnabled", track.monitorEnabled.load());
    object->setProperty("effectChainBypassed", track.effectChainBypassed.load());
    object->setProperty("effectChainOutputGainDb", track.effectChainOutputGainDb.load());
    object->setProperty("instrumentOutputGainDb", track.instrumentOutputGainDb.load());
    object->setProperty("instrumentOutputPan", track.instrumentOutputPan.load());

    std::int32_t offsetMs = 0;
    {
        const juce::SpinLock::ScopedLockType scoped(track.contentsLock);
        offsetMs = track.midiPlaybackOffsetMs;
    }
    if (offsetMs != 0)
        object->setProperty("midiPlaybackOffsetMs", offsetMs);

    juce::Array<juce::var> contents;
    for (const auto* clip : track.contents)
        if (clip != nullptr)
            contents.add(clip->toVar());
    object->setProperty("contents", contents);

    if (track.internalInstrument != nullptr)
    {
        object->setProperty("internalInstrumentId", track.internalInstrumentId);
        object->setProperty("internalInstrumentState", track.internalInstrument->getState());
    }
    if (track.instrumentModulatorSlots.isArray())
        object->setProperty("instrumentModulatorSlots", track.instrumentModulatorSlots);
    object->setProperty("instrumentModulatorsPanelOpen", track.instrumentModulatorsPanelOpen);
    if (track.instrument != nullptr)
    {
        const auto description = track.instrument->getPluginDescription();
        object->setProperty("instrumentDesc", descriptionToVar(description));
        object->setProperty("instrumentPluginPath", description.fileOrIdentifier);
    }

    juce::Array<juce::var> midiEffects;
    for (const auto* slot : track.midiEffectSlots)
        if (slot != nullptr)
            midiEffects.add(midiEffectToVar(*slot));
    object->setProperty("midiEffects", midiEffects);

    juce::Array<juce::var> effects;
    for (const auto* slot : track.effectSlots)
        if (slot != nullptr)
            effects.add(effectToVar(*slot));
    object->setProperty("effects", effects);

    std::vector<AutomationLane> lanes;
    {
        const juce::SpinLock::ScopedLockType scoped(track.automationLanesLock);
        lanes = track.automationLanes;
    }
    juce::Array<juce::var> laneList;
    for (const auto& lane : lanes)
        laneList.add(automationLaneToVar(lane));
    object->setProperty("automationLanes", laneList);
    return result;
}
} // namespace Corvane
