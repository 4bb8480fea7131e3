#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class EffectSlot;

namespace Corvane
{
struct AutomationTargetEntry;

// Automation of an effect chain (a track's or the master's) for one block,
// on the thread that renders the chain: begin, one apply per entry that
// names a slot, then release, before the slots process.
void beginEffectChainAutomation(const std::vector<EffectSlot*>& slots) noexcept;
// Mix and pan kinds set the slot's overrides; otherwise a hosted parameter
// index or a built-in parameter name (from nameStart on) takes the value.
void applyEffectSlotAutomation(EffectSlot& slot, const AutomationTargetEntry& entry, int parameterIndex,
                               int nameStart) noexcept;
// Built-in parameters automated last block but not in this one go back to
// "not automated".
void releaseEffectChainAutomation(const std::vector<EffectSlot*>& slots) noexcept;

// Clocks a slot's modulators for the block.
void clockEffectSlotModulators(EffectSlot& slot, double tempo, double startBeats, bool rolling,
                               const juce::MidiBuffer& midi, int numSamples) noexcept;
} // namespace Corvane
