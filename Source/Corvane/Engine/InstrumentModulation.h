#pragma once

namespace juce
{
class MidiBuffer;
}

namespace Corvane
{
struct TrackRenderJob;

// The track instrument's modulators around its processing: clocked with the
// block's MIDI and applied to the built-in parameters and the hosted
// instrument's bridge before it runs; put back after the track rendered.
void applyInstrumentModulators(const TrackRenderJob& job, const juce::MidiBuffer& trackMidi) noexcept;
void restoreInstrumentModulators(const TrackRenderJob& job) noexcept;
} // namespace Corvane
