#pragma once

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"

#include <vector>

namespace CorvaneStore
{
// Tracks, mix, routing and track view.

struct AddTrackAction
{
    TrackState::Type trackType = TrackState::Type::Instrument;
    juce::int32 insertIndex = -1;
    juce::int64 trackId = 0;
    juce::String trackUid;
    juce::String name;
    juce::int32 colorIndex = -1;
    ActionMetadata metadata{"Add track", true, false};
    static constexpr auto fields()
    {
        using T = AddTrackAction;
        return std::make_tuple(field("trackType", &T::trackType), field("insertIndex", &T::insertIndex),
                               field("trackId", &T::trackId),
                               field("trackUid", &T::trackUid, FieldRule::omitIfDefault),
                               field("name", &T::name, FieldRule::omitIfDefault),
                               field("colorIndex", &T::colorIndex, FieldRule::omitIfNegative));
    }
};

struct RemoveTrackAction
{
    juce::int32 trackIndex = 0;
    juce::int64 trackId = 0;
    ActionMetadata metadata{"Remove track", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &RemoveTrackAction::trackIndex),
                               field("trackId", &RemoveTrackAction::trackId));
    }
};

struct RemoveTracksAction
{
    std::vector<juce::int32> trackIndices;
    std::vector<juce::int64> trackIds;
    ActionMetadata metadata{"Remove tracks", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(
            field("trackIndices", &RemoveTracksAction::trackIndices, FieldRule::voidIfEmpty),
            field("trackIds", &RemoveTracksAction::trackIds, FieldRule::voidIfEmpty));
    }
};

struct DuplicateTrackAction
{
    juce::int32 sourceTrackIndex = -1;
    juce::int32 insertIndex = -1;
    TrackState trackSnapshot;
    std::vector<ContentState> contentSnapshots;
    juce::int64 newTrackId = 0;
    juce::String newTrackUid;
    ActionMetadata metadata{"Duplicate track", true, false};
    static constexpr auto fields()
    {
        using T = DuplicateTrackAction;
        return std::make_tuple(
            field("sourceTrackIndex", &T::sourceTrackIndex), field("insertIndex", &T::insertIndex),
            field("trackSnapshot", &T::trackSnapshot), field("contentSnapshots", &T::contentSnapshots),
            field("newTrackId", &T::newTrackId),
            field("newTrackUid", &T::newTrackUid, FieldRule::omitIfDefault));
    }
};

struct SetTrackNameAction
{
    juce::int32 trackIndex = 0;
    juce::String name;
    ActionMetadata metadata{"Rename track", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackNameAction::trackIndex),
                               field("name", &SetTrackNameAction::name));
    }
};

struct SetEffectOutputBusAction
{
    juce::int32 trackIndex = 0;
    juce::int64 targetTrackId = 0;
    ActionMetadata metadata{"Set effect output bus", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetEffectOutputBusAction::trackIndex),
                               field("targetTrackId", &SetEffectOutputBusAction::targetTrackId));
    }
};

struct AddEffectOutputBusTargetAction
{
    juce::int32 trackIndex = 0;
    juce::int64 targetTrackId = 0;
    ActionMetadata metadata{"Add effect output bus target", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &AddEffectOutputBusTargetAction::trackIndex),
                               field("targetTrackId", &AddEffectOutputBusTargetAction::targetTrackId));
    }
};

struct RemoveEffectOutputBusTargetAction
{
    juce::int32 trackIndex = 0;
    juce::int64 targetTrackId = 0;
    ActionMetadata metadata{"Remove effect output bus target", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &RemoveEffectOutputBusTargetAction::trackIndex),
                               field("targetTrackId", &RemoveEffectOutputBusTargetAction::targetTrackId));
    }
};

struct SetEffectOutputBusTargetLevelAction
{
    juce::int32 trackIndex = 0;
    juce::int64 targetTrackId = 0;
    float level = 1.0f;
    ActionMetadata metadata{"Set effect output bus target level", true, true};
    static constexpr auto fields()
    {
        using T = SetEffectOutputBusTargetLevelAction;
        return std::make_tuple(field("trackIndex", &T::trackIndex), field("targetTrackId", &T::targetTrackId),
                               field("level", &T::level));
    }
};

struct SetEffectChainOutputGainAction
{
    juce::int32 trackIndex = 0;
    float gainDb = 0.0f;
    ActionMetadata metadata{"Set effect chain output gain", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetEffectChainOutputGainAction::trackIndex),
                               field("gainDb", &SetEffectChainOutputGainAction::gainDb));
    }
};

struct SetInstrumentOutputGainAction
{
    juce::int32 trackIndex = 0;
    float gainDb = 0.0f;
    ActionMetadata metadata{"Set instrument output gain", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetInstrumentOutputGainAction::trackIndex),
                               field("gainDb", &SetInstrumentOutputGainAction::gainDb));
    }
};

struct SetInstrumentOutputPanAction
{
    juce::int32 trackIndex = 0;
    float pan = 0.0f;
    ActionMetadata metadata{"Set instrument output pan", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetInstrumentOutputPanAction::trackIndex),
                               field("pan", &SetInstrumentOutputPanAction::pan));
    }
};

struct SetTrackVolumeAction
{
    juce::int32 trackIndex = 0;
    float volume = 1.0f;
    ActionMetadata metadata{"Set track volume", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackVolumeAction::trackIndex),
                               field("volume", &SetTrackVolumeAction::volume));
    }
};

struct SetTrackPanAction
{
    juce::int32 trackIndex = 0;
    float pan = 0.0f;
    ActionMetadata metadata{"Set track pan", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackPanAction::trackIndex),
                               field("pan", &SetTrackPanAction::pan));
    }
};

struct SetTrackSurroundPanAction
{
    juce::int32 trackIndex = 0;
    float azimuthDeg = 0.0f;
    float elevationDeg = 0.0f;
    float widthDeg = 60.0f;
    float lfeSend = 0.0f;
    ActionMetadata metadata{"Set surround position", true, true};
    static constexpr auto fields()
    {
        using T = SetTrackSurroundPanAction;
        return std::make_tuple(field("trackIndex", &T::trackIndex), field("azimuthDeg", &T::azimuthDeg),
                               field("elevationDeg", &T::elevationDeg), field("widthDeg", &T::widthDeg),
                               field("lfeSend", &T::lfeSend));
    }
};

struct SetTrackMuteAction
{
    juce::int32 trackIndex = 0;
    bool mute = false;
    ActionMetadata metadata{"Toggle mute", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackMuteAction::trackIndex),
                               field("mute", &SetTrackMuteAction::mute));
    }
};

struct SetTrackSoloAction
{
    juce::int32 trackIndex = 0;
    bool solo = false;
    ActionMetadata metadata{"Toggle solo", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackSoloAction::trackIndex),
                               field("solo", &SetTrackSoloAction::solo));
    }
};

struct SetTrackArmedAction
{
    juce::int32 trackIndex = 0;
    bool armed = false;
    ActionMetadata metadata{"Arm track", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackArmedAction::trackIndex),
                               field("armed", &SetTrackArmedAction::armed));
    }
};

struct SetTrackMonitorAction
{
    juce::int32 trackIndex = 0;
    bool monitor = false;
    ActionMetadata metadata{"Toggle monitor", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackMonitorAction::trackIndex),
                               field("monitor", &SetTrackMonitorAction::monitor));
    }
};

struct SetTrackEffectChainBypassedAction
{
    juce::int32 trackIndex = 0;
    bool bypassed = false;
    ActionMetadata metadata{"Toggle track effect chain bypass", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackEffectChainBypassedAction::trackIndex),
                               field("bypassed", &SetTrackEffectChainBypassedAction::bypassed));
    }
};

struct SetTrackAudioInputChannelAction
{
    juce::int32 trackIndex = 0;
    juce::int32 channelIndex = -1;
    bool stereo = true;
    ActionMetadata metadata{"Set track audio input channel", true, false};
    static constexpr auto fields()
    {
        using T = SetTrackAudioInputChannelAction;
        return std::make_tuple(field("trackIndex", &T::trackIndex), field("channelIndex", &T::channelIndex),
                               field("stereo", &T::stereo));
    }
};

struct SetTrackInputGainAction
{
    juce::int32 trackIndex = 0;
    float gainDb = 0.0f;
    ActionMetadata metadata{"Set track input gain", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackInputGainAction::trackIndex),
                               clampedField("gainDb", &SetTrackInputGainAction::gainDb, -100.0, 20.0));
    }
};

struct SetTrackDelayOffsetAction
{
    juce::int32 trackIndex = 0;
    juce::int32 delayOffsetSamples = 0;
    ActionMetadata metadata{"Set track delay offset", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackDelayOffsetAction::trackIndex),
                               field("delayOffsetSamples", &SetTrackDelayOffsetAction::delayOffsetSamples));
    }
};

struct SetTrackMidiPlaybackOffsetAction
{
    juce::int32 trackIndex = 0;
    juce::int32 offsetMs = 0;
    ActionMetadata metadata{"Set MIDI playback offset", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackMidiPlaybackOffsetAction::trackIndex),
                               field("offsetMs", &SetTrackMidiPlaybackOffsetAction::offsetMs));
    }
};

struct SetTrackFrozenAction
{
    juce::int32 trackIndex = 0;
    bool frozen = false;
    ActionMetadata metadata{"Freeze track", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackFrozenAction::trackIndex),
                               field("frozen", &SetTrackFrozenAction::frozen));
    }
};

struct ApplyFreezeResultAction
{
    juce::int32 trackIndex = 0;
    juce::String freezeFilePath;
    double freezeSampleRate = 0.0;
    double freezeLengthSeconds = 0.0;
    juce::int64 freezeSignature = 0;
    std::vector<FreezeSlotState> freezeSlots;
    ActionMetadata metadata{"Freeze track", true, false};
    static constexpr auto fields()
    {
        using T = ApplyFreezeResultAction;
        return std::make_tuple(
            field("trackIndex", &T::trackIndex), field("freezeFilePath", &T::freezeFilePath),
            field("freezeSampleRate", &T::freezeSampleRate),
            field("freezeLengthSeconds", &T::freezeLengthSeconds),
            field("freezeSignature", &T::freezeSignature), field("freezeSlots", &T::freezeSlots));
    }
};

struct SetTrackMidiInputAction
{
    juce::int32 trackIndex = 0;
    std::vector<MidiDeviceFilter> filters;
    ActionMetadata metadata{"Set track MIDI input", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackMidiInputAction::trackIndex),
                               field("filters", &SetTrackMidiInputAction::filters, FieldRule::voidIfEmpty));
    }

    static void writeExtra(const SetTrackMidiInputAction&, juce::DynamicObject&) {}

    // The listed field has read "filters" already when it is an array; drop
    // the nameless entries there, else fall back to the older payload form
    // (device names sharing one channel).
    static void readExtra(SetTrackMidiInputAction& action, const juce::var& payload)
    {
        if (readVarProperty(payload, "filters").isArray())
        {
            std::erase_if(action.filters, [](const MidiDeviceFilter& f) { return f.name.isEmpty(); });
            return;
        }

        action.filters.clear();
        const auto channel = juce::jlimit(0, 16, readIntProperty(payload, "channel", 0));
        const auto names = readVarProperty(payload, "deviceNames");
        if (const auto* items = names.getArray())
        {
            for (const auto& item : *items)
                action.filters.push_back({item.toString(), channel});
            return;
        }
        const auto single = readStringProperty(payload, "deviceName", {});
        if (single.isNotEmpty())
            action.filters.push_back({single, channel});
    }
};

struct SetTrackColorAction
{
    juce::int32 trackIndex = 0;
    juce::int32 colorIndex = 0;
    juce::String customColor;
    ActionMetadata metadata{"Set track color", true, false};
    static constexpr auto fields()
    {
        using T = SetTrackColorAction;
        return std::make_tuple(field("trackIndex", &T::trackIndex), field("colorIndex", &T::colorIndex),
                               field("customColor", &T::customColor));
    }
};

struct SetMasterBusColorAction
{
    juce::String color;
    ActionMetadata metadata{"Set master bus color", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("color", &SetMasterBusColorAction::color));
    }
};

struct SetTrackIconAction
{
    juce::int32 trackIndex = 0;
    juce::String iconFileName;
    ActionMetadata metadata{"Set track icon", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackIconAction::trackIndex),
                               field("iconFileName", &SetTrackIconAction::iconFileName));
    }
};

struct SetTrackCollapsedAction
{
    juce::int32 trackIndex = 0;
    bool collapsed = false;
    ActionMetadata metadata{"Collapse track", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackCollapsedAction::trackIndex),
                               field("collapsed", &SetTrackCollapsedAction::collapsed));
    }
};

struct SetAllTracksCollapsedAction
{
    bool collapsed = false;
    ActionMetadata metadata{"Collapse all tracks", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("collapsed", &SetAllTracksCollapsedAction::collapsed));
    }
};

struct SetMasterCollapsedAction
{
    bool collapsed = false;
    ActionMetadata metadata{"Collapse master", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("collapsed", &SetMasterCollapsedAction::collapsed));
    }
};

struct SetTrackMixerCollapsedAction
{
    juce::int32 trackIndex = 0;
    bool collapsed = false;
    ActionMetadata metadata{"Collapse mixer track", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetTrackMixerCollapsedAction::trackIndex),
                               field("collapsed", &SetTrackMixerCollapsedAction::collapsed));
    }
};

struct SetMasterMixerCollapsedAction
{
    bool collapsed = false;
    ActionMetadata metadata{"Collapse mixer master", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("collapsed", &SetMasterMixerCollapsedAction::collapsed));
    }
};

struct SetAllMixerChannelsCollapsedAction
{
    bool collapsed = false;
    ActionMetadata metadata{"Collapse all mixer channels", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("collapsed", &SetAllMixerChannelsCollapsedAction::collapsed));
    }
};

struct SetAllEffectsCollapsedAction
{
    juce::int32 trackIndex = 0;
    bool isMaster = false;
    bool collapsed = false;
    ActionMetadata metadata{"Collapse all effects", false, false};
    static constexpr auto fields()
    {
        using T = SetAllEffectsCollapsedAction;
        return std::make_tuple(field("trackIndex", &T::trackIndex), field("isMaster", &T::isMaster),
                               field("collapsed", &T::collapsed));
    }
};

struct SetTrackTypeFilterAction
{
    juce::int32 filterMask = 15;
    ActionMetadata metadata{"Set track type filter", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("filterMask", &SetTrackTypeFilterAction::filterMask));
    }
};

struct SetMixerTrackTypeFilterAction
{
    juce::int32 filterMask = 15;
    ActionMetadata metadata{"Set mixer track type filter", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("filterMask", &SetMixerTrackTypeFilterAction::filterMask));
    }
};

struct ReplaceTrackStateAction
{
    juce::int32 trackIndex = 0;
    TrackState trackState;
    ActionMetadata metadata{"Load track preset", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &ReplaceTrackStateAction::trackIndex),
                               field("trackState", &ReplaceTrackStateAction::trackState));
    }
};

struct SetTrackHeightAction
{
    juce::int32 trackIndex = 0;
    juce::int32 height = 80;
    juce::int32 automationSpace = -2;
    juce::int32 automationLanesInHeight = -2;
    ActionMetadata metadata{"Set track height", false, false};
    static constexpr auto fields()
    {
        using T = SetTrackHeightAction;
        return std::make_tuple(
            field("trackIndex", &T::trackIndex), field("height", &T::height),
            field("automationSpace", &T::automationSpace, FieldRule::omitIfDefault),
            field("automationLanesInHeight", &T::automationLanesInHeight, FieldRule::omitIfDefault));
    }
};

struct SetControlMappingAction
{
    juce::String targetControlId;
    // Carried in JSON too: a shared or replayed mapping must keep its links.
    std::vector<ControllerLinkState> links;
    ActionMetadata metadata{"Set control mapping", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("targetControlId", &SetControlMappingAction::targetControlId),
                               field("links", &SetControlMappingAction::links));
    }

    static void writeExtra(const SetControlMappingAction&, juce::DynamicObject&) {}

    // Link types other than the two known ones become MIDI links, and only a
    // side-chain link keeps side-chain settings.
    static void readExtra(SetControlMappingAction& action, const juce::var&)
    {
        const ControllerLinkState defaults;
        for (auto& link : action.links)
        {
            if (link.linkType == "sidechain")
                continue;
            link.linkType = defaults.linkType;
            link.sidechainTrackIndex = defaults.sidechainTrackIndex;
            link.sidechainPreFader = defaults.sidechainPreFader;
            link.sidechainSensitivity = defaults.sidechainSensitivity;
            link.sidechainAttackMs = defaults.sidechainAttackMs;
            link.sidechainReleaseMs = defaults.sidechainReleaseMs;
        }
    }
};

struct MoveTrackAction
{
    juce::int32 fromIndex = 0;
    juce::int32 toIndex = 0;
    juce::int64 fromTrackId = 0;
    juce::int64 toFolderId = -1;
    ActionMetadata metadata{"Move track", true, false};
    static constexpr auto fields()
    {
        using T = MoveTrackAction;
        return std::make_tuple(field("fromIndex", &T::fromIndex), field("toIndex", &T::toIndex),
                               field("fromTrackId", &T::fromTrackId),
                               field("toFolderId", &T::toFolderId, FieldRule::omitIfDefault));
    }
};

// Elements of the list payloads above (freeze slots use the project file's
// own functions).
template <> struct RecordFields<MidiDeviceFilter>
{
    static constexpr auto get()
    {
        using T = MidiDeviceFilter;
        return std::make_tuple(field("name", &T::name), clampedField("channel", &T::channel, 0.0, 16.0));
    }
};

template <> struct RecordFields<ControllerLinkState>
{
    static constexpr auto get()
    {
        using T = ControllerLinkState;
        return std::make_tuple(field("linkType", &T::linkType), field("inputDevice", &T::inputDevice),
                               clampedField("midiChannel", &T::midiChannel, 0.0, 16.0),
                               clampedField("ccNumber", &T::ccNumber, 0.0, 127.0),
                               field("formula", &T::formula), field("inputMin", &T::inputMin),
                               field("inputMax", &T::inputMax), field("outputMin", &T::outputMin),
                               field("outputMax", &T::outputMax), field("learnEnabled", &T::learnEnabled),
                               clampedField("strength", &T::strength, 0.0, 1.0),
                               field("sidechainTrackIndex", &T::sidechainTrackIndex),
                               field("sidechainPreFader", &T::sidechainPreFader),
                               field("sidechainSensitivity", &T::sidechainSensitivity),
                               field("sidechainAttackMs", &T::sidechainAttackMs),
                               field("sidechainReleaseMs", &T::sidechainReleaseMs));
    }
};

} // namespace CorvaneStore
