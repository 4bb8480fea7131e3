#pragma once

#include "Corvane/Common/ArgbColour.h"
#include "Corvane/Engine/LatencyDelayLine.h"
#include "Corvane/Engine/ModulatorEngine.h"
#include "Corvane/Engine/VstModulationBridge.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

namespace juce
{
class AudioPluginInstance;
class AudioProcessor;
} // namespace juce

namespace Corvane
{
class InternalEffectProcessor;
struct BlockTransportInfo;
} // namespace Corvane

// One audio effect of a track's (or the master's) effect chain: a hosted
// plug-in or a built-in effect, with its dry/wet mix, pan, dry-path delay
// and scratch buffers. The audio side runs process; the message thread
// prepares, configures buses, clears tails and saves state.
class EffectSlot
{
public:
    static constexpr int wideChannelCap = 31;

    EffectSlot();
    // Hands the hosted plug-in to the plug-in lifecycle; never deletes it.
    ~EffectSlot();

    EffectSlot(const EffectSlot&) = delete;
    EffectSlot& operator=(const EffectSlot&) = delete;

    // Message thread: prepares the hosted plug-in (unless it crashed) for
    // blocks of up to four times the block size, or the built-in effect.
    void prepare(int blockSize, double sampleRate);
    // The hosted plug-in's releaseResources (unless it crashed); empties the
    // scratch buffers.
    void release();
    void refreshModulationBridge();
    // Message thread, engine mutex held: sidechain bus on exactly when a
    // source is routed, then the bus configuration.
    void reapplySidechainConfig(int blockSize, double sampleRate);
    // Message thread: sizes the scratch buffers for the plug-in's buses and
    // logs the slot's layout.
    void configureHostedBuses(int blockSize);
    // Message thread: resets the effect's tail (a CLAP plug-in only gets a
    // reset request for the audio thread).
    void clearTail();

    // Audio thread (or a render worker): runs the slot on the buffer in place.
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                 const Corvane::BlockTransportInfo* position, double tempoBpm) noexcept;
    void processInternal(juce::AudioBuffer<float>& buffer, const Corvane::BlockTransportInfo* position,
                         double tempoBpm) noexcept;
    void processHosted(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                       const juce::AudioBuffer<float>* sidechainSource) noexcept;

    // Audio side, just before and just after process: the modulators'
    // values go into the effect's parameters, and come back out unless
    // someone else changed a parameter meanwhile.
    void applyModulation() noexcept;
    void restoreModulation() noexcept;

    // Message thread: logs a corrupted built-in processor pointer that the
    // audio side found (once per process).
    static void writePendingCorruptionReport();

    // The effect's own latency: the built-in effect's, or the hosted
    // plug-in's (0 once it crashed); never negative.
    int currentLatencySamples() const;
    // Up to capacity output-bus targets of a built-in effect; returns the count.
    int outputBusTargets(std::int64_t* targets, int capacity) const;

    juce::AudioPluginInstance* plugin = nullptr; // owned, released through the lifecycle
    juce::String uid;
    std::int64_t serial = 0;
    juce::String name = "Effect";
    // Written by the track commands, read by the render.
    std::atomic<float> mixLevel{1.0f};
    std::atomic<float> pan{0.0f};
    Corvane::LatencyDelayLine latencyDelay;
    // The latency the engine's plan assigned to the dry path.
    std::atomic<std::int32_t> latencySamples{0};
    // Automated or modulated values for this block (NaN: none), consumed by process.
    std::atomic<float> pendingMix{std::numeric_limits<float>::quiet_NaN()};
    std::atomic<float> pendingPan{std::numeric_limits<float>::quiet_NaN()};
    // What the last process took from the pending values (-1: none).
    std::atomic<float> appliedMix{-1.0f};
    std::atomic<float> appliedPan{-1.0f};
    std::atomic<bool> mute{false}; // bypassed
    std::atomic<bool> solo{false};
    std::int64_t sidechainSourceId = 0;
    juce::String sidechainInputName;
    // Written by the engine graph: a slot 0..127, 128 + a live input channel, or -1.
    std::atomic<std::int32_t> resolvedSidechainSource{-1};
    std::int32_t keyChannels = 0;
    std::int32_t mainInputChannels = 0;
    std::int32_t mainOutputChannels = 0;
    bool sidechainRequested = false;
    bool isInternal = false;
    juce::String internalPluginId;
    std::unique_ptr<Corvane::InternalEffectProcessor> internalProcessor;
    std::atomic<bool> crashed{false};
    ModulatorEngine modulatorEngine;
    std::unique_ptr<VstModulationBridge> modulationBridge;
    juce::SpinLock lock;

    // What the track record and the rack show of the slot (message thread):
    // the plug-in it names (kept when the load failed), colour, icon and the
    // stored modulator list.
    juce::PluginDescription description;
    Corvane::ArgbColour colour{0xff808080};
    juce::String iconFileName;
    juce::var modulatorSlots;
    bool modulatorsPanelOpen = false;

    // Render and tail handshake with the message thread.
    std::atomic<std::uint8_t> processing{0};
    std::atomic<std::uint8_t> hold{0};
    std::atomic<std::uint8_t> skipped{0};
    std::atomic<std::uint8_t> needsTailClear{0};
    std::atomic<std::uint8_t> clearing{0};
    std::atomic<std::uint8_t> resetRequested{0};
    std::atomic<bool> clapResetPending{false};

    juce::AudioBuffer<float> mainBuffer;
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> sidechainBuffer;
    juce::AudioBuffer<float> wideBuffer;
    // The sidechain source of the current block, set before process and taken by it.
    const juce::AudioBuffer<float>* sidechainInput = nullptr;
};

namespace Corvane
{
// The plug-in's state as JUCE's memory-block text ("" for none).
juce::String pluginStateBase64(juce::AudioProcessor* processor);
// Restores only when the text decodes.
void restorePluginStateBase64(juce::AudioProcessor* processor, const juce::String& text);
} // namespace Corvane
