#pragma once

namespace Corvane
{
struct AutomationTargetList;
struct MidiEffectAutomationEntry;
struct TrackRenderJob;

// The built-in MIDI-effect parameters the block's automation names, for the
// MIDI effect chain: up to capacity entries whose ids point into the
// effects' own parameter tables. Returns the count.
int collectMidiEffectAutomation(const TrackRenderJob& job, const AutomationTargetList& list,
                                MidiEffectAutomationEntry* entries, int capacity) noexcept;
} // namespace Corvane
