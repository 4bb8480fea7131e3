#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class ModulatorEngine;
class VstModulationBridge;

namespace Corvane
{
class InternalEffectProcessor;
class InternalInstrumentProcessor;
class InternalMidiEffectProcessor;
} // namespace Corvane

namespace CorvaneStore
{
// A built-in effect and a plug-in bridge of one slot further down the
// track's effect chain; either may be null.
struct DownstreamSlotTargets
{
    Corvane::InternalEffectProcessor* effectProcessor = nullptr;
    VstModulationBridge* pluginBridge = nullptr;
};

// What a device's modulators may connect to; every member may be empty.
struct ModulationTargetContext
{
    Corvane::InternalEffectProcessor* effectProcessor = nullptr;
    Corvane::InternalInstrumentProcessor* instrumentProcessor = nullptr;
    Corvane::InternalMidiEffectProcessor* midiEffectProcessor = nullptr;
    VstModulationBridge* pluginBridge = nullptr;
    float* instrumentPostVolume = nullptr;
    float* instrumentPostPan = nullptr;
    std::function<DownstreamSlotTargets(int)> downstreamSlotTargets;
};

// Message thread: writes the stored modulators (a JSON array of slot
// objects) into the engine's eight settings rows, publishes a new target
// table and, with a bridge, the plug-in parameters that are now modulated.
void bindModulatorSlots(ModulatorEngine& engine, const juce::var& modulatorSlots,
                        const ModulationTargetContext& context);
// Publishes a table with no active target and clears the bridge's flags;
// the settings stay.
void clearModulatorTargets(ModulatorEngine& engine, VstModulationBridge* bridge);
} // namespace CorvaneStore
