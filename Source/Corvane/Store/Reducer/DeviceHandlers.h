#pragma once

#include "Corvane/Store/Actions/AutomationActions.h"
#include "Corvane/Store/Actions/DeviceActions.h"
#include "Corvane/Store/Actions/MidiEffectAndMasterActions.h"

namespace CorvaneStore::Handlers
{
// A track's instrument.
AppState reduceAction(const AppState& state, const LoadInstrumentAction& action);
AppState reduceAction(const AppState& state, const RemoveInstrumentAction& action);
AppState reduceAction(const AppState& state, const LoadInternalInstrumentAction& action);
AppState reduceAction(const AppState& state, const SetInternalInstrumentStateAction& action);
AppState reduceAction(const AppState& state, const SetInternalInstrumentVisualStateAction& action);
AppState reduceAction(const AppState& state, const SetInstrumentModulatorStateAction& action);
AppState reduceAction(const AppState& state, const SetInstrumentModulatorsOpenAction& action);
AppState reduceAction(const AppState& state, const SetInstrumentAuxOutputTargetsAction& action);
AppState reduceAction(const AppState& state, const SetInstrumentSidechainSourceAction& action);

// A track's audio effect chain.
AppState reduceAction(const AppState& state, const LoadEffectAction& action);
AppState reduceAction(const AppState& state, const AddEffectAction& action);
AppState reduceAction(const AppState& state, const RemoveEffectAction& action);
AppState reduceAction(const AppState& state, const PasteEffectSlotsAction& action);
AppState reduceAction(const AppState& state, const MoveEffectAction& action);
AppState reduceAction(const AppState& state, const SetEffectPropertiesAction& action);
AppState reduceAction(const AppState& state, const SetEffectColorAction& action);
AppState reduceAction(const AppState& state, const SetEffectMuteAction& action);
AppState reduceAction(const AppState& state, const SetEffectSoloAction& action);
AppState reduceAction(const AppState& state, const SetEffectSidechainSourceAction& action);
AppState reduceAction(const AppState& state, const SetEffectIconAction& action);

// Built-in effects and modulator panels of a track's effect chain.
AppState reduceAction(const AppState& state, const AddInternalEffectAction& action);
AppState reduceAction(const AppState& state, const SetInternalEffectStateAction& action);
AppState reduceAction(const AppState& state, const SetEffectModulatorStateAction& action);
AppState reduceAction(const AppState& state, const SetEffectModulatorsOpenAction& action);
AppState reduceAction(const AppState& state, const SetInternalEffectCollapsedAction& action);
AppState reduceAction(const AppState& state, const SetVSTEffectCollapsedAction& action);
AppState reduceAction(const AppState& state, const SetInternalEffectBypassAction& action);

// A track's MIDI-effect chain.
AppState reduceAction(const AppState& state, const AddMidiEffectAction& action);
AppState reduceAction(const AppState& state, const LoadMidiEffectAction& action);
AppState reduceAction(const AppState& state, const RemoveMidiEffectAction& action);
AppState reduceAction(const AppState& state, const MoveMidiEffectAction& action);
AppState reduceAction(const AppState& state, const PasteMidiEffectSlotsAction& action);
AppState reduceAction(const AppState& state, const SetMidiEffectStateAction& action);
AppState reduceAction(const AppState& state, const SetMidiEffectBypassAction& action);
AppState reduceAction(const AppState& state, const SetMidiEffectSoloAction& action);
AppState reduceAction(const AppState& state, const SetMidiEffectCollapsedAction& action);
AppState reduceAction(const AppState& state, const SetMidiEffectColorAction& action);
AppState reduceAction(const AppState& state, const SetMidiEffectModulatorStateAction& action);
AppState reduceAction(const AppState& state, const SetMidiEffectModulatorsOpenAction& action);

// The master effect chain.
AppState reduceAction(const AppState& state, const LoadMasterEffectAction& action);
AppState reduceAction(const AppState& state, const AddMasterEffectAction& action);
AppState reduceAction(const AppState& state, const RemoveMasterEffectAction& action);
AppState reduceAction(const AppState& state, const PasteMasterEffectSlotsAction& action);
AppState reduceAction(const AppState& state, const MoveMasterEffectAction& action);
AppState reduceAction(const AppState& state, const SetMasterEffectPropertiesAction& action);
AppState reduceAction(const AppState& state, const SetMasterEffectMuteAction& action);
AppState reduceAction(const AppState& state, const SetMasterEffectSoloAction& action);
AppState reduceAction(const AppState& state, const SetMasterInternalEffectStateAction& action);
AppState reduceAction(const AppState& state, const SetMasterEffectModulatorStateAction& action);
AppState reduceAction(const AppState& state, const SetMasterInternalEffectCollapsedAction& action);
AppState reduceAction(const AppState& state, const SetMasterVSTEffectCollapsedAction& action);
AppState reduceAction(const AppState& state, const SetMasterEffectModulatorsOpenAction& action);
} // namespace CorvaneStore::Handlers
