#pragma once

// The store action: exactly one of the 220 action records, in a fixed order.
// A tagged union rather than std::variant: copying a 220-way std::variant
// costs minutes of compile time per translation unit with this compiler,
// while these per-type tables cost seconds. Include only where an action is
// built, visited or stored; other headers use ActionFwd.h.

#include "Corvane/Store/Actions/ProjectSettingsActions.h"
#include "Corvane/Store/Actions/TrackActions.h"
#include "Corvane/Store/Actions/FolderActions.h"
#include "Corvane/Store/Actions/DeviceActions.h"
#include "Corvane/Store/Actions/MidiEffectAndMasterActions.h"
#include "Corvane/Store/Actions/AutomationActions.h"
#include "Corvane/Store/Actions/ContentActions.h"
#include "Corvane/Store/Actions/ContentEditingActions.h"
#include "Corvane/Store/Actions/SessionActions.h"
#include "Corvane/Store/ActionFwd.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <variant>

namespace CorvaneStore
{
template <class... Ts> struct ActionTypeList
{
    static constexpr std::size_t size = sizeof...(Ts);

    // Position of T in the list, or size when T is not an action.
    template <class T> static constexpr std::size_t indexOf()
    {
        constexpr bool matches[] = {std::is_same_v<T, Ts>...};
        for (std::size_t i = 0; i < sizeof...(Ts); ++i)
            if (matches[i])
                return i;
        return sizeof...(Ts);
    }

    static constexpr std::size_t maxSize() { return std::max({sizeof(Ts)...}); }
    static constexpr std::size_t maxAlign() { return std::max({alignof(Ts)...}); }
};

using ActionTypes = ActionTypeList<
    SetBpmAction, SetMasterVolumeAction, SetMasterPanAction, SetMasterLayoutAction, SetTuningFrequencyAction,
    SetTimeSignatureAction, SetTempoMapAction, SetMeterMapAction, SetMarkersAction, SetSongBoundsAction,
    SetHarmonyScaleEventsAction, SetHarmonyChordEventsAction, SetProjectScaleRootAction,
    SetProjectScaleTypeAction, SetLoopEnabledAction, SetLoopRangeAction, SetMetronomeAction,
    SetMetronomeAccentAction, SetRecordAutomationAction, SetAutomationModeAction, AddTrackAction,
    RemoveTrackAction, RemoveTracksAction, DuplicateTrackAction, SetTrackNameAction, SetEffectOutputBusAction,
    AddEffectOutputBusTargetAction, RemoveEffectOutputBusTargetAction, SetEffectOutputBusTargetLevelAction,
    SetEffectChainOutputGainAction, SetInstrumentOutputGainAction, SetInstrumentOutputPanAction,
    SetTrackVolumeAction, SetTrackPanAction, SetTrackSurroundPanAction, SetTrackMuteAction,
    SetTrackSoloAction, SetTrackArmedAction, SetTrackMonitorAction, SetTrackEffectChainBypassedAction,
    SetTrackAudioInputChannelAction, SetTrackInputGainAction, SetTrackDelayOffsetAction,
    SetTrackMidiPlaybackOffsetAction, SetTrackFrozenAction, ApplyFreezeResultAction, SetTrackMidiInputAction,
    SetTrackColorAction, SetMasterBusColorAction, SetTrackIconAction, SetTrackCollapsedAction,
    SetAllTracksCollapsedAction, SetMasterCollapsedAction, SetTrackMixerCollapsedAction,
    SetMasterMixerCollapsedAction, SetAllMixerChannelsCollapsedAction, SetAllEffectsCollapsedAction,
    SetTrackTypeFilterAction, SetMixerTrackTypeFilterAction, ReplaceTrackStateAction, SetTrackHeightAction,
    SetControlMappingAction, MoveTrackAction, CreateTrackFolderAction, DeleteTrackFolderAction,
    SetTrackFolderPropertiesAction, SetTrackFolderFoldedAction, MoveTracksToFolderAction,
    MoveTrackFolderAction, SetTrackFolderBusAction, LoadInstrumentAction, LoadEffectAction, AddEffectAction,
    RemoveInstrumentAction, LoadInternalInstrumentAction, SetInternalInstrumentStateAction,
    SetInternalInstrumentVisualStateAction, SetInstrumentModulatorStateAction, RemoveEffectAction,
    PasteEffectSlotsAction, MoveEffectAction, SetEffectPropertiesAction, SetEffectColorAction,
    SetEffectMuteAction, SetEffectSoloAction, SetEffectSidechainSourceAction,
    SetInstrumentAuxOutputTargetsAction, SetInstrumentSidechainSourceAction, SetEffectIconAction,
    AddInternalEffectAction, SetInternalEffectStateAction, SetEffectModulatorStateAction,
    SetEffectModulatorsOpenAction, SetMidiEffectModulatorsOpenAction, SetMasterEffectModulatorsOpenAction,
    SetInstrumentModulatorsOpenAction, SetInternalEffectCollapsedAction, SetVSTEffectCollapsedAction,
    SetInternalEffectBypassAction, AddMidiEffectAction, LoadMidiEffectAction, RemoveMidiEffectAction,
    MoveMidiEffectAction, PasteMidiEffectSlotsAction, SetMidiEffectStateAction, SetMidiEffectBypassAction,
    SetMidiEffectSoloAction, SetMidiEffectCollapsedAction, SetMidiEffectColorAction,
    SetMidiEffectModulatorStateAction, LoadMasterEffectAction, AddMasterEffectAction,
    RemoveMasterEffectAction, PasteMasterEffectSlotsAction, MoveMasterEffectAction,
    SetMasterEffectPropertiesAction, SetMasterEffectMuteAction, SetMasterEffectSoloAction,
    SetMasterInternalEffectStateAction, SetMasterEffectModulatorStateAction,
    SetMasterInternalEffectCollapsedAction, SetMasterVSTEffectCollapsedAction, AddAutomationPointAction,
    MoveAutomationPointAction, SetAutomationPointCurveAction, SetAutomationPointShapeAction,
    ReplaceAutomationRangeAction, DeleteAutomationPointAction, CollapseColocatedAutomationPointsAction,
    SimplifyAutomationLaneAction, QuantizeAutomationLaneAction, SetAutomationVisibleAction,
    SetVisibleAutomationParamAction, ClearAutomationLaneAction, SetAutomationLaneEnabledAction,
    RenameAutomationLaneAction, CreateContentAction, DeleteContentAction, UpsertContentAction,
    SetContentSampleHashAction, SetContentSamplePathLocalAction, DeleteSelectedContentsAction,
    MergeSelectedClipsAction, SplitSelectedClipsAction, MoveContentAction, MoveContentToTrackAction,
    ResizeContentAction, SetContentLoopAction, CopyContentToLauncherSlotAction, MoveLauncherClipAction,
    CopyLauncherClipToArrangementAction, CreateLauncherClipAction, PlaceClipInLauncherSlotAction,
    SetLauncherClipSettingsAction, SetLauncherQuantizeAction, SetLauncherSceneNameAction,
    InsertLauncherSceneAction, RemoveLauncherSceneAction, SetTrackLauncherRecordLengthAction,
    ResetContentLengthToAutoAction, ConvertAliasContentsAction, RenameContentAction, SetContentColorAction,
    DuplicateContentAction, DuplicateContentToTrackAction, SplitContentAction, SetContentNotesAction,
    SetContentSelectedNotesAction, SetContentClipAutomationAction, SetContentSingerLyricsAction,
    SetContentSingerLyricGroupsAction, SetContentSingerPhonemeOverridesAction,
    SetContentSingerPhonemeTimingAction, SetContentSingerSubbankAction, SetContentSingerRenderedAudioAction,
    SetSampleGainAction, SetContentFadesAction, ModifySampleBufferAction, ReplaceSampleSourceAction,
    SetSamplePlaybackOptionsAction, SetSliceMarkersAction, SetPitchEditsAction,
    SetContentGeneratorConfigAction, RegenerateGeneratedContentAction, ConvertGeneratedContentToManualAction,
    SetBeatsEditorSettingsAction, SetBeatsStepAction, SetBeatsPatternAction, SetBeatsDrumParamAction,
    LoadBeatsKitAction, SetBeatsNumStepsAction, SetBeatsEngineStateAction, SelectContentAction,
    SelectContentsAction, SelectAllContentsAction, DeselectAllAction, SelectTrackAction, SelectTracksAction,
    PlayAction, StopAction, PauseAction, SetPlayheadPositionAction, StartRecordingAction, StopRecordingAction,
    SetPreviewModeAction, SetEditorModeAction, SetZoomAction, SetScrollPositionAction, SetGridSnapAction,
    CopySelectionAction, CutSelectionAction, PasteAction, NewProjectAction, LoadProjectAction,
    SaveProjectAction, SetProjectMetadataAction, SetProjectPathAction, PluginRescanCompleteAction, UndoAction,
    RedoAction>;

inline constexpr std::size_t actionAlternativeCount = ActionTypes::size;
static_assert(actionAlternativeCount == 220);

template <class T, class... Rest> struct FirstOf
{
    using type = T;
};

template <class T>
inline constexpr bool isActionAlternative = ActionTypes::indexOf<std::decay_t<T>>() < ActionTypes::size;

struct Action
{
    // A default action is the first alternative with its defaults.
    Action();

    template <class T, class = std::enable_if_t<isActionAlternative<T>>> Action(T&& alternative)
    {
        using A = std::decay_t<T>;
        new (storage) A(std::forward<T>(alternative));
        kind = ActionTypes::indexOf<A>();
    }

    Action(const Action& other);
    Action(Action&& other) noexcept;
    Action& operator=(const Action& other);
    Action& operator=(Action&& other) noexcept;
    ~Action();

    template <class T, class = std::enable_if_t<isActionAlternative<T>>> Action& operator=(T&& alternative)
    {
        return *this = Action(std::forward<T>(alternative));
    }

    std::size_t index() const noexcept { return kind; }

    template <class T> bool holds() const noexcept { return kind == ActionTypes::indexOf<T>(); }

    template <class T> T* getIf() noexcept
    {
        return holds<T>() ? std::launder(reinterpret_cast<T*>(storage)) : nullptr;
    }

    template <class T> const T* getIf() const noexcept
    {
        return holds<T>() ? std::launder(reinterpret_cast<const T*>(storage)) : nullptr;
    }

    template <class T> T& get()
    {
        if (auto* found = getIf<T>())
            return *found;
        throw std::bad_variant_access();
    }

    template <class T> const T& get() const
    {
        if (const auto* found = getIf<T>())
            return *found;
        throw std::bad_variant_access();
    }

    // Calls f with the held alternative; every alternative must give the same result type.
    template <class F> decltype(auto) visit(F&& f) const
    {
        return visitWith(std::forward<F>(f), static_cast<const ActionTypes*>(nullptr), storage, kind);
    }

    template <class F> decltype(auto) visit(F&& f)
    {
        return visitWith(std::forward<F>(f), static_cast<ActionTypes*>(nullptr), storage, kind);
    }

private:
    alignas(ActionTypes::maxAlign()) unsigned char storage[ActionTypes::maxSize()];
    std::size_t kind = 0;

    template <class F, class Storage, class... Ts>
    static decltype(auto) visitWith(F&& f, const ActionTypeList<Ts...>*, Storage* raw, std::size_t index)
    {
        using Head = typename FirstOf<Ts...>::type;
        using First = std::conditional_t<std::is_const_v<Storage>, const Head&, Head&>;
        using Result = decltype(std::declval<F&>()(std::declval<First>()));
        using Thunk = Result (*)(F&, Storage*);
        static constexpr Thunk table[] = {[](F& fn, Storage* p) -> Result
                                          {
                                              using A =
                                                  std::conditional_t<std::is_const_v<Storage>, const Ts, Ts>;
                                              return fn(*std::launder(reinterpret_cast<A*>(p)));
                                          }...};
        return table[index](f, raw);
    }
};
} // namespace CorvaneStore
