#include "Corvane/Store/Folders/TrackReferences.h"

#include "Corvane/Common/PropertyReaders.h"

#include <algorithm>
#include <array>
#include <vector>

namespace CorvaneStore
{
namespace
{
const juce::String audioRouterId{"audio_router"};
const juce::String midiRouterId{"midi_router"};

constexpr std::array<const char*, 1> drumEngineKeys{"drumOutputTargets"};
constexpr std::array<const char*, 2> drumInstrumentKeys{"voiceOutputTargets", "groupOutputTargets"};

// The MIDI router's stored configuration, read and written in the router's
// own JSON form so a rewritten state looks like one the router wrote.
struct RouterRoute
{
    bool enabled = true;
    juce::int32 type = 0;
    juce::String targetId;
    juce::String targetName;
    juce::int32 remapChannel = 0;
    juce::int32 sourceChannel = 0;
};

struct RouterConfig
{
    juce::String instanceId;
    bool consumeInput = false;
    std::array<bool, 8> sends{true, true, true, true, true, true, true, true};
    juce::int32 noteRangeLow = 0;
    juce::int32 noteRangeHigh = 127;
    std::vector<RouterRoute> outputs;
};

constexpr std::array<const char*, 8> sendKeys{"sendNotes",           "sendVelocity",     "sendAftertouch",
                                              "sendChannelPressure", "sendPitchBend",    "sendModWheel",
                                              "sendOtherCC",         "sendProgramChange"};

RouterRoute readRoute(const juce::var& value)
{
    RouterRoute route;
    route.enabled = readBoolProperty(value, "enabled", true);
    route.type = readIntProperty(value, "type", 0) == 1 ? 1 : 0;
    route.targetId = readStringProperty(value, "targetId", {});
    route.targetName = readStringProperty(value, "targetName", {});
    route.remapChannel = juce::jlimit(0, 16, readIntProperty(value, "remapChannel", 0));
    route.sourceChannel = juce::jlimit(0, 16, readIntProperty(value, "sourceChannel", 0));
    return route;
}

// The reducer draws no random ids: a state without an instance id takes the
// one the caller derives.
RouterConfig readRouter(const juce::var& value, const juce::String& fallbackInstanceId)
{
    RouterConfig config;
    config.instanceId = fallbackInstanceId;
    if (!value.isObject())
        return config;
    config.instanceId = readStringProperty(value, "instanceId", fallbackInstanceId);
    config.consumeInput = readBoolProperty(value, "consumeInput", false);
    for (size_t i = 0; i < sendKeys.size(); ++i)
        config.sends[i] = readBoolProperty(value, sendKeys[i], true);
    config.noteRangeLow = juce::jlimit(0, 127, readIntProperty(value, "noteRangeLow", 0));
    config.noteRangeHigh = juce::jlimit(0, 127, readIntProperty(value, "noteRangeHigh", 127));
    if (config.noteRangeHigh < config.noteRangeLow)
        std::swap(config.noteRangeLow, config.noteRangeHigh);
    if (const auto* items = readVarProperty(value, "outputs").getArray())
        for (const auto& item : *items)
            config.outputs.push_back(readRoute(item));
    if (config.instanceId.isEmpty())
        config.instanceId = fallbackInstanceId;
    return config;
}

juce::var writeRouter(const RouterConfig& config)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("instanceId", config.instanceId);
    object->setProperty("consumeInput", config.consumeInput);
    for (size_t i = 0; i < sendKeys.size(); ++i)
        object->setProperty(sendKeys[i], config.sends[i]);
    if (config.noteRangeLow > 0 || config.noteRangeHigh < 127)
    {
        object->setProperty("noteRangeLow", config.noteRangeLow);
        object->setProperty("noteRangeHigh", config.noteRangeHigh);
    }
    juce::var outputs;
    if (!config.outputs.empty())
    {
        juce::Array<juce::var> list;
        for (const auto& route : config.outputs)
        {
            auto* item = new juce::DynamicObject();
            item->setProperty("enabled", route.enabled);
            item->setProperty("type", route.type);
            item->setProperty("targetId", route.targetId);
            item->setProperty("targetName", route.targetName);
            item->setProperty("remapChannel", route.remapChannel);
            if (route.sourceChannel > 0)
                item->setProperty("sourceChannel", route.sourceChannel);
            list.add(juce::var(item));
        }
        outputs = list;
    }
    object->setProperty("outputs", outputs);
    return juce::var(object);
}

juce::String routerInstanceIdFor(const MidiEffectSlotState& slot)
{
    return slot.uid + "-ri";
}

const juce::int64* mappedId(const TrackIdRemap& remap, juce::int64 id)
{
    const auto found = remap.trackIds.find(id);
    return found != remap.trackIds.end() ? &found->second : nullptr;
}

void remapOutputBuses(TrackState& track, const TrackIdRemap& remap)
{
    const auto& oldTargets = track.effectOutputBusTargets;
    const auto& oldLevels = track.effectOutputBusSendLevels;
    std::vector<juce::int64> targets;
    std::vector<float> levels;
    bool changed = false;
    for (size_t i = 0; i < oldTargets.size(); ++i)
    {
        const auto id = oldTargets[i];
        const auto level = i < oldLevels.size() ? oldLevels[i] : 1.0f;
        if (id <= 0)
        {
            targets.push_back(id);
            levels.push_back(level);
            continue;
        }
        const auto* mapped = mappedId(remap, id);
        if (mapped == nullptr)
        {
            changed = true;
            continue;
        }
        changed = changed || *mapped != id;
        targets.push_back(*mapped);
        levels.push_back(level);
    }
    if (!changed)
        return;
    // A track always has an output: with every bus gone it feeds the master.
    if (targets.empty())
    {
        targets = {0};
        levels = {1.0f};
    }
    track.effectOutputBusTargets = std::move(targets);
    track.effectOutputBusSendLevels = std::move(levels);
}

void remapIdList(std::vector<juce::int64>& ids, const TrackIdRemap& remap)
{
    std::vector<juce::int64> kept;
    kept.reserve(ids.size());
    for (auto id : ids)
    {
        if (id <= 0)
            kept.push_back(id);
        else if (const auto* mapped = mappedId(remap, id))
            kept.push_back(*mapped);
    }
    ids = std::move(kept);
}

void remapSidechain(juce::int64& sourceTrackId, juce::String& inputName, const TrackIdRemap& remap)
{
    if (sourceTrackId <= 0)
        return;
    const auto* mapped = mappedId(remap, sourceTrackId);
    sourceTrackId = mapped != nullptr ? *mapped : 0;
    if (sourceTrackId == 0)
        inputName = {};
}

void remapAudioRouter(EffectSlotState& slot, const TrackIdRemap& remap)
{
    if (!slot.isInternal || slot.internalPluginId != audioRouterId || !slot.internalState.isObject())
        return;
    auto copy = slot.internalState.clone();
    bool changed = false;
    if (auto* outputs = readVarProperty(copy, "outputs").getArray())
    {
        for (auto& output : *outputs)
        {
            if (!output.isObject())
                continue;
            const auto target = readInt64Property(output, "targetId", 0);
            if (target <= 0)
                continue;
            const auto* mapped = mappedId(remap, target);
            const auto replacement = mapped != nullptr ? *mapped : juce::int64{0};
            if (replacement != target)
            {
                output.getDynamicObject()->setProperty("targetId", replacement);
                changed = true;
            }
        }
    }
    if (changed)
        slot.internalState = copy;
}

void remapMidiRouter(MidiEffectSlotState& slot, const TrackIdRemap& remap)
{
    if (slot.internalPluginId != midiRouterId || !slot.state.isObject())
        return;
    auto config = readRouter(slot.state, routerInstanceIdFor(slot));
    std::vector<RouterRoute> routes;
    bool changed = false;
    for (const auto& route : config.outputs)
    {
        if (route.type != 0 || route.targetId.isEmpty())
        {
            routes.push_back(route);
            continue;
        }
        const auto found = remap.trackUids.find(route.targetId);
        if (found == remap.trackUids.end())
        {
            changed = true;
            continue;
        }
        if (found->second == route.targetId)
        {
            routes.push_back(route);
            continue;
        }
        auto moved = route;
        moved.targetId = found->second;
        const auto name = remap.trackNames.find(found->second);
        if (name != remap.trackNames.end() && name->second.isNotEmpty())
            moved.targetName = name->second;
        routes.push_back(std::move(moved));
        changed = true;
    }
    if (!changed)
        return;
    config.outputs = std::move(routes);
    slot.state = writeRouter(config);
}
} // namespace

bool remapTargetIdList(juce::var& list, const TrackIdRemap& remap)
{
    const auto* items = list.getArray();
    if (items == nullptr)
        return false;
    juce::Array<juce::var> rebuilt;
    bool changed = false;
    for (const auto& item : *items)
    {
        const auto id = static_cast<juce::int64>(item);
        if (id <= 0)
        {
            rebuilt.add(item);
            continue;
        }
        const auto* mapped = mappedId(remap, id);
        if (mapped == nullptr)
        {
            changed = true;
            continue;
        }
        if (*mapped == id)
        {
            rebuilt.add(item);
            continue;
        }
        rebuilt.add(juce::var(*mapped));
        changed = true;
    }
    if (!changed)
        return false;
    // An emptied list means "no output", not "the default output".
    if (rebuilt.isEmpty())
        rebuilt.add(juce::var(juce::int64{-1}));
    list = rebuilt;
    return true;
}

void remapOutputTargetLists(juce::var& deviceState, const char* const* keys, std::size_t keyCount,
                            const TrackIdRemap& remap)
{
    if (!deviceState.isObject())
        return;
    auto copy = deviceState.clone();
    auto* object = copy.getDynamicObject();
    bool changed = false;
    for (std::size_t k = 0; k < keyCount; ++k)
    {
        const juce::Identifier key(keys[k]);
        if (!object->hasProperty(key))
            continue;
        auto value = object->getProperty(key);
        if (auto* lists = value.getArray())
        {
            for (auto& list : *lists)
                changed = remapTargetIdList(list, remap) || changed;
        }
        else if (auto* inner = value.getDynamicObject())
        {
            auto& properties = inner->getProperties();
            for (int i = 0; i < properties.size(); ++i)
                changed = remapTargetIdList(*properties.getVarPointerAt(i), remap) || changed;
        }
        object->setProperty(key, value);
    }
    if (changed)
        deviceState = copy;
}

void remapTrackReferences(TrackState& track, const TrackIdRemap& remap)
{
    remapOutputBuses(track, remap);
    for (auto& targets : track.instrumentAuxOutputTargets)
        remapIdList(targets, remap);
    for (auto& slot : track.effects)
        remapSidechain(slot.sidechainSourceTrackId, slot.sidechainInputName, remap);
    remapSidechain(track.instrumentSidechainSourceTrackId, track.instrumentSidechainInputName, remap);
    remapOutputTargetLists(track.beatsEngineState, drumEngineKeys.data(), drumEngineKeys.size(), remap);
    remapOutputTargetLists(track.internalInstrumentState, drumInstrumentKeys.data(),
                           drumInstrumentKeys.size(), remap);
    for (auto& slot : track.effects)
        remapAudioRouter(slot, remap);
    for (auto& slot : track.midiEffects)
        remapMidiRouter(slot, remap);
}

void assignSlotUids(TrackState& track)
{
    for (size_t i = 0; i < track.effects.size(); ++i)
        track.effects[i].uid = track.trackUid + "-e" + juce::String(static_cast<juce::int64>(i));
    for (size_t i = 0; i < track.midiEffects.size(); ++i)
    {
        auto& slot = track.midiEffects[i];
        slot.uid = track.trackUid + "-m" + juce::String(static_cast<juce::int64>(i));
        if (slot.internalPluginId == midiRouterId)
        {
            auto config = readRouter(slot.state, routerInstanceIdFor(slot));
            config.instanceId = routerInstanceIdFor(slot);
            slot.state = writeRouter(config);
        }
    }
}

bool retargetMidiRouterRoutes(TrackState& track, const juce::String& fromUid, const juce::String& toUid,
                              const juce::String& toName)
{
    if (fromUid.isEmpty())
        return false;
    bool anyChanged = false;
    for (auto& slot : track.midiEffects)
    {
        if (slot.internalPluginId != midiRouterId)
            continue;
        auto config = readRouter(slot.state, routerInstanceIdFor(slot));
        bool changed = false;
        for (auto& route : config.outputs)
        {
            if (route.type == 0 && route.targetId == fromUid)
            {
                route.targetId = toUid;
                route.targetName = toName;
                changed = true;
            }
        }
        if (changed)
        {
            slot.state = writeRouter(config);
            anyChanged = true;
        }
    }
    return anyChanged;
}
} // namespace CorvaneStore
