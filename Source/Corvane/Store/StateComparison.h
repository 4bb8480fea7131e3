#pragma once

#include "Corvane/Store/AppState.h"

namespace CorvaneStore
{
// Equality with the project's tolerance: real numbers within 1e-4, JSON
// values deeply, everything else exactly. Each test stops at the first
// difference.
bool contentsEqual(const ContentState& a, const ContentState& b);
bool contentListsEqual(const std::vector<ContentState>& a, const std::vector<ContentState>& b);
bool contentListsEqual(const SharedVector<ContentState>& a, const SharedVector<ContentState>& b);
bool effectSlotsEqual(const EffectSlotState& a, const EffectSlotState& b);
bool effectChainsEqual(const std::vector<EffectSlotState>& a, const std::vector<EffectSlotState>& b);
bool midiEffectSlotsEqual(const MidiEffectSlotState& a, const MidiEffectSlotState& b);
bool midiEffectChainsEqual(const std::vector<MidiEffectSlotState>& a,
                           const std::vector<MidiEffectSlotState>& b);
bool automationPointsEqual(const AutomationPointState& a, const AutomationPointState& b);
bool automationLaneStatesEqual(const AutomationLaneState& a, const AutomationLaneState& b);
bool automationLaneListsEqual(const std::vector<AutomationLaneState>& a,
                              const std::vector<AutomationLaneState>& b);
bool freezeSlotsEqual(const FreezeSlotState& a, const FreezeSlotState& b);
bool freezeSlotListsEqual(const std::vector<FreezeSlotState>& a, const std::vector<FreezeSlotState>& b);
bool auxOutputTargetListsEqual(const std::vector<std::vector<juce::int64>>& a,
                               const std::vector<std::vector<juce::int64>>& b);
bool controllerLinksEqual(const ControllerLinkState& a, const ControllerLinkState& b);
bool controllerMappingsEqual(const ControllerMappingState& a, const ControllerMappingState& b);
bool controllerMappingListsEqual(const std::vector<ControllerMappingState>& a,
                                 const std::vector<ControllerMappingState>& b);
bool markersEqual(const MarkerState& a, const MarkerState& b);
bool trackFoldersEqual(const TrackFolderState& a, const TrackFolderState& b);
bool trackFolderListsEqual(const std::vector<TrackFolderState>& a, const std::vector<TrackFolderState>& b);
bool stringListsEqual(const std::vector<juce::String>& a, const std::vector<juce::String>& b);
bool tempoPointsEqual(const Corvane::TempoPoint& a, const Corvane::TempoPoint& b);
bool meterPointsEqual(const Corvane::MeterPoint& a, const Corvane::MeterPoint& b);
bool harmonyScaleEventsEqual(const Corvane::HarmonyScaleEvent& a, const Corvane::HarmonyScaleEvent& b);
bool harmonyChordEventsEqual(const Corvane::HarmonyChordEvent& a, const Corvane::HarmonyChordEvent& b);
bool globalSettingsEqual(const GlobalSettings& a, const GlobalSettings& b);
bool tracksEqual(const TrackState& a, const TrackState& b);
bool trackListsEqual(const TrackList& a, const TrackList& b);
bool contentMapsEqual(const ContentMap& a, const ContentMap& b);
bool transportStatesEqual(const TransportState& a, const TransportState& b);
bool editorStatesEqual(const ViewState& a, const ViewState& b);

// The store's test whether an action changed anything: every member in
// declaration order except automationValueSpace.
bool statesDiffer(const AppState& a, const AppState& b);

// The narrower test of undo groups: only the document (global settings,
// tracks, contents, controller mappings).
bool documentDiffers(const AppState& a, const AppState& b);
} // namespace CorvaneStore
