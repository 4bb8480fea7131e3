#pragma once

#include "Corvane/Engine/TrackRender.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

class HostAudioProcessor;

namespace Corvane
{
class NoteDisplayFeed;

// A named parameter value of a built-in MIDI effect for this block.
struct MidiEffectAutomationEntry
{
    std::int32_t slotIndex = -1;
    const juce::String* parameterId = nullptr;
    float value = 0.0f;
};

struct MidiEffectAutomationList
{
    const MidiEffectAutomationEntry* entries = nullptr;
    std::int32_t count = 0;
};

// Where a track's MIDI goes: kind 2 a track by name, anything else an
// external port by name.
struct MidiDestination
{
    std::int32_t kind = 2;
    juce::String name;
    std::int32_t channel = 0;
};

//==============================================================================
// MIDI input and clip notes, in this order, for each rendered track.
void processTrackMidiInput(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept;
void playClipNotes(HostAudioProcessor& engine, const TrackRenderJob& job, int forcedChannel) noexcept;
void flushNotesAtSegmentEnd(const TrackRenderJob& job) noexcept;
// The MIDI stages of a track's block before its sources' effects.
void runTrackMidiStages(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept;
// After the MIDI effects: the block's note stops again in front of the
// track's MIDI (an effect may have dropped them), and at the segment end.
void assembleTrackMidiAfterEffects(const TrackRenderJob& job) noexcept;

//==============================================================================
// MIDI effects.
void runMidiEffectChain(HostAudioProcessor& engine, const TrackRenderJob& job,
                        const MidiEffectAutomationList* automation) noexcept;

//==============================================================================
// Instrument.
void renderInstrument(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept;
void prepareInstrumentModulation(const TrackRenderJob& job) noexcept;
void restoreInstrumentModulation(const TrackRenderJob& job) noexcept;
float instrumentLoad(std::int64_t startTicks, double blockSeconds) noexcept;
void fillMissingOutputChannels(juce::AudioBuffer<float>& buffer, int produced, int length) noexcept;
// Copies each aux output of a hosted instrument that has its own route out
// of the wide buffer into the scratch's aux buffers.
void routeHostedAuxOutputs(const TrackRenderJob& job, const juce::AudioBuffer<float>& wide, int length,
                           const EngineGraphSnapshot* graph) noexcept;
// Output stage: the aux buffers written this block to their routes.
void sendHostedInstrumentAuxOutputs(const TrackRenderResult& result, const TrackOutputTargets& targets) noexcept;
void captureMidiOutput(TrackRenderScratch& scratch, const juce::MidiBuffer& midi) noexcept;
void addChannelWithGain(juce::AudioBuffer<float>& destination, int destinationChannel, int destinationStart,
                        const juce::AudioBuffer<float>& source, int sourceChannel, int sourceStart, float gain,
                        int length) noexcept;

//==============================================================================
// Around the instrument.
void applyInstrumentOutputGainPan(const TrackRenderJob& job, bool useEffectiveValues) noexcept;
void addMonitoredInput(const TrackRenderJob& job, const juce::AudioBuffer<float>& input) noexcept;
void addInputChannels(juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source,
                      int channelIndex, bool stereo, float gain) noexcept;
void clearAfterSegmentEnd(const TrackRenderJob& job) noexcept;
// A skipped instrument drops the automated output gain and pan of the block.
void discardInstrumentOutputAutomation(const TrackRenderJob& job) noexcept;
// The engine's monitored input for the job's segment (empty when not monitored).
juce::AudioBuffer<float> monitoredInputView(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept;

//==============================================================================
// MIDI between tracks and to ports.
// Appends the message to the job's own lists: a track destination goes to
// the routed list, a port to the external list.
void routeTrackMidiOut(const EngineGraphSnapshot* graph, TrackRenderScratch& scratch, int sourceTrack,
                       const MidiDestination& destination, const std::uint8_t* data, int size,
                       int samplePosition) noexcept;
// Audio thread, after the job: routed MIDI into the live (this pass) or
// pending (next block) buffers, external MIDI into the ring.
void deliverJobMidi(HostAudioProcessor& engine, TrackRenderScratch& scratch) noexcept;
void resetJobMidi(TrackRenderScratch& scratch) noexcept;
void feedNoteDisplay(NoteDisplayFeed& feed, const juce::MidiBuffer& midi) noexcept;
void clearMaskedTrackBuffers(const TrackMask& mask, std::array<juce::AudioBuffer<float>, engineTrackCount>& buffers,
                             int numSamples) noexcept;
// Whether destination renders after source in this pass.
bool midiDestinationRendersLater(const EngineGraphSnapshot* graph, int source, int destination) noexcept;
} // namespace Corvane
