#pragma once

#include <cstdint>

namespace juce
{
class MidiBuffer;
}

class HostAudioProcessor;

namespace Corvane
{
struct AutomationTargetList;
struct TrackRenderJob;
struct TrackRenderResult;

// Fills the job's automation target list for the block: the track lanes
// at the block's start beat (not in a content preview) and the lanes of
// the clips under it (none while the launcher plays the track live).
void collectTrackRenderAutomation(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept;

// Writes the collected values where they act: MIDI controller, pitch-bend
// and pressure messages into the track MIDI, built-in and hosted instrument
// parameters, and the track's automated instrument output gain and pan.
void applyTrackAutomation(const TrackRenderJob& job, const AutomationTargetList& list, int forcedChannel,
                          juce::MidiBuffer& trackMidi) noexcept;

// Volume, pan and surround automation of the list (last entry of a kind
// wins) into the result, on top of the job's own values.
void applyMixAutomation(TrackRenderResult& result, const TrackRenderJob& job,
                        const AutomationTargetList& list) noexcept;
} // namespace Corvane
