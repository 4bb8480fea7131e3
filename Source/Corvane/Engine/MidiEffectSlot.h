#pragma once

#include "Corvane/Common/ArgbColour.h"
#include "Corvane/Engine/MidiActivityMonitor.h"
#include "Corvane/Engine/ModulatorEngine.h"
#include "Corvane/Engine/VstModulationBridge.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce
{
class AudioPluginInstance;
}

namespace Corvane
{
class InternalMidiEffectProcessor;
class NoteDisplayFeed;
} // namespace Corvane

// One MIDI effect of a track's MIDI chain: a built-in MIDI effect or a
// hosted plug-in. The message thread fills and prepares it; the MIDI effect
// chain stage runs it on the audio thread.
class MidiEffectSlot
{
public:
    MidiEffectSlot();
    // Hands the hosted plug-in to the plug-in lifecycle; never deletes it.
    ~MidiEffectSlot();

    MidiEffectSlot(const MidiEffectSlot&) = delete;
    MidiEffectSlot& operator=(const MidiEffectSlot&) = delete;

    // What the slot passes on, for its display.
    Corvane::MidiActivityMonitor activityMonitor;

    // Resets the hosted plug-in unless it crashed.
    void release();

    // Message thread: sizes the plug-in's buffers (4 x the block size) and
    // prepares the processor or plug-in, then binds the parameter bridge.
    void prepare(int blockSize, double sampleRate);
    // The plug-in part of prepare alone.
    void preparePlugin(int blockSize, double sampleRate);
    // Play configuration and prepare for an instance not yet in a slot.
    static void preparePluginInstance(juce::AudioPluginInstance& instance, int blockSize, double sampleRate);
    // A hosted slot's bridge bound to its instance (made when missing); a
    // built-in slot's bridge emptied.
    void attachPluginBridge();
    // Audio thread: mode 1 also ends the processor's notes within the block.
    void reset(int mode, int blockSize) noexcept;
    // Audio thread: ends every held note of the slot. A CLAP plug-in is
    // reset; another plug-in runs the channel silence messages (when asked)
    // over at most 64 samples.
    void flushNotes(bool useAllNotesOff, int blockSize) noexcept;
    // Runs the hosted plug-in over the track MIDI under the fault guard; a
    // fault marks the slot crashed. False when it did not run. A plug-in
    // that makes no MIDI sees a copy, so the track's events pass unchanged.
    bool processHosted(juce::MidiBuffer& midi, int numSamples) noexcept;
    // The activity display fades by factor each block.
    void decayActivity(float factor) noexcept;
    // Records every event the slot put out into the activity monitor.
    void recordActivity(const juce::MidiBuffer& midi) noexcept;

    juce::String uid;
    juce::String name = "MIDI Effect";
    juce::String builtInEffectId;
    Corvane::ArgbColour colour{0xff55cc88};
    std::atomic<bool> bypass{false};
    std::atomic<bool> solo{false};
    juce::AudioPluginInstance* plugin = nullptr; // owned, released through the lifecycle
    bool builtIn = true;
    std::atomic<bool> crashed{false};
    ModulatorEngine modulatorEngine;
    std::unique_ptr<VstModulationBridge> modulationBridge;
    std::atomic<bool> noteFlushMark{false};

    std::unique_ptr<Corvane::InternalMidiEffectProcessor> internalProcessor;
    std::atomic<bool> disabled{false};
    // Set by the message thread, taken by the render before the slot runs.
    std::atomic<std::uint8_t> resetRequested{0};
    std::atomic<float> activity{0.0f};
    std::shared_ptr<Corvane::NoteDisplayFeed> noteDisplay;
    juce::AudioBuffer<float> scratchAudio;
    juce::MidiBuffer pluginMidiCopy;
    juce::MidiBuffer pluginFlushMidi;
};
