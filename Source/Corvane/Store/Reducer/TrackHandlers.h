#pragma once

#include "Corvane/Store/Actions/TrackActions.h"

namespace CorvaneStore::Handlers
{
// One track's name, mix, inputs, offsets and freeze state.
AppState reduceAction(const AppState& state, const SetTrackNameAction& action);
AppState reduceAction(const AppState& state, const SetEffectChainOutputGainAction& action);
AppState reduceAction(const AppState& state, const SetInstrumentOutputGainAction& action);
AppState reduceAction(const AppState& state, const SetInstrumentOutputPanAction& action);
AppState reduceAction(const AppState& state, const SetTrackVolumeAction& action);
AppState reduceAction(const AppState& state, const SetTrackPanAction& action);
AppState reduceAction(const AppState& state, const SetTrackSurroundPanAction& action);
AppState reduceAction(const AppState& state, const SetTrackMuteAction& action);
AppState reduceAction(const AppState& state, const SetTrackSoloAction& action);
AppState reduceAction(const AppState& state, const SetTrackArmedAction& action);
AppState reduceAction(const AppState& state, const SetTrackMonitorAction& action);
AppState reduceAction(const AppState& state, const SetTrackEffectChainBypassedAction& action);
AppState reduceAction(const AppState& state, const SetTrackAudioInputChannelAction& action);
AppState reduceAction(const AppState& state, const SetTrackInputGainAction& action);
AppState reduceAction(const AppState& state, const SetTrackDelayOffsetAction& action);
AppState reduceAction(const AppState& state, const SetTrackMidiPlaybackOffsetAction& action);
AppState reduceAction(const AppState& state, const SetTrackFrozenAction& action);
AppState reduceAction(const AppState& state, const ApplyFreezeResultAction& action);
AppState reduceAction(const AppState& state, const SetTrackMidiInputAction& action);
AppState reduceAction(const AppState& state, const SetTrackColorAction& action);
AppState reduceAction(const AppState& state, const SetTrackIconAction& action);

// Output routing of a track's effect chain.
AppState reduceAction(const AppState& state, const SetEffectOutputBusAction& action);
AppState reduceAction(const AppState& state, const AddEffectOutputBusTargetAction& action);
AppState reduceAction(const AppState& state, const RemoveEffectOutputBusTargetAction& action);
AppState reduceAction(const AppState& state, const SetEffectOutputBusTargetLevelAction& action);

// View flags of tracks, the master row and the mixer.
AppState reduceAction(const AppState& state, const SetMasterBusColorAction& action);
AppState reduceAction(const AppState& state, const SetTrackCollapsedAction& action);
AppState reduceAction(const AppState& state, const SetAllTracksCollapsedAction& action);
AppState reduceAction(const AppState& state, const SetMasterCollapsedAction& action);
AppState reduceAction(const AppState& state, const SetTrackMixerCollapsedAction& action);
AppState reduceAction(const AppState& state, const SetMasterMixerCollapsedAction& action);
AppState reduceAction(const AppState& state, const SetAllMixerChannelsCollapsedAction& action);
AppState reduceAction(const AppState& state, const SetAllEffectsCollapsedAction& action);
AppState reduceAction(const AppState& state, const SetTrackTypeFilterAction& action);
AppState reduceAction(const AppState& state, const SetMixerTrackTypeFilterAction& action);
AppState reduceAction(const AppState& state, const SetTrackHeightAction& action);

// Controller links of one control.
AppState reduceAction(const AppState& state, const SetControlMappingAction& action);
} // namespace CorvaneStore::Handlers
