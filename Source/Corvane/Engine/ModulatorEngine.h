#pragma once

#include "Corvane/Engine/BlockCounter.h"
#include "Corvane/Engine/PublishedPayload.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace juce
{
class MidiBuffer;
}

// What a modulation connection writes into: filled by the device that owns
// the parameter when it wants to follow the curve within a block.
struct ModulationCurve
{
    std::uint8_t valid = 0;
    std::int32_t count = 0;
    float values[33] = {};
};

// One connection from a modulator slot to a device parameter.
struct ModulationTarget
{
    float* target = nullptr;
    float depth = 1.0f;
    float min = 0.0f;
    float max = 1.0f;
    std::uint8_t active = 0;
    ModulationCurve* curveOutput = nullptr;
    std::int32_t scale = 0; // 1 logarithmic, anything else linear
};

// One modulated parameter within a block: the summed modulation of every
// connection that writes it.
struct ModulationAccumulator
{
    float* target = nullptr;
    float baseValue = 0.0f;
    float min = 0.0f;
    float max = 1.0f;
    float sum = 0.0f;
    float result = 0.0f;
    ModulationCurve* curveOutput = nullptr;
    float pointSums[33] = {};
    std::int32_t scale = 0;
};

// The modulators of one rack device (an instrument, an effect slot or a MIDI
// effect slot): eight slots (oscillator, envelope, MIDI follower or step
// sequencer) evaluated once per block on the thread that renders the device,
// and the published table of the parameters they write.
class ModulatorEngine
{
public:
    static constexpr int slotCount = 8;
    static constexpr int targetsPerSlot = 8;
    static constexpr int maxPoints = 33;
    static constexpr int accumulatorCapacity = 64;

    enum SlotType
    {
        off = 0,
        oscillator = 1,
        envelope = 2,
        midiController = 3,
        stepSequencer = 4
    };

    // One slot as the modulator panel stores it.
    struct SlotSettings
    {
        std::int32_t type = off;
        std::uint8_t disabled = 0;
        std::int32_t waveform = 3;
        float rate = 1.0f; // cycles per second, or steps per second
        std::uint8_t tempoSync = 0;
        std::int32_t syncDivision = 16;
        std::uint8_t retrigger = 0;
        std::int32_t polarity = 0; // 0 as produced, 1 unipolar, 2 bipolar
        float attackMs = 10.0f;
        float decayMs = 200.0f;
        float sustain = 0.7f;
        float releaseMs = 300.0f;
        std::int32_t midiSource = 0;
        std::int32_t midiCc = 1;
        std::int32_t midiChannel = 0; // 0 omni
        float midiSmoothMs = 0.0f;
        std::int32_t resetCounter = 0;
        float injectedValue = 0.0f;
        std::int32_t injectionCounter = 0;
        float steps[32] = {};
        std::int32_t stepCount = 16;
        float stepGlideMs = 0.0f;
    };

    // Immutable once published.
    struct Settings
    {
        SlotSettings slots[slotCount];
    };

    // Immutable once published: for each slot, its targets and how many are used.
    struct TargetTable
    {
        struct Row
        {
            ModulationTarget targets[targetsPerSlot];
            std::int32_t count = 0;
        };

        Row rows[slotCount];
    };

    ModulatorEngine() = default;
    ~ModulatorEngine() { *alive = false; }
    ModulatorEngine(const ModulatorEngine&) = delete;
    ModulatorEngine& operator=(const ModulatorEngine&) = delete;

    // Message thread.
    void publishTargets(std::shared_ptr<const TargetTable> table)
    {
        targetTable.publish(std::move(table), blockCounter);
    }
    void publishSettings(std::shared_ptr<const Settings> next)
    {
        settings.publish(std::move(next), blockCounter);
    }
    void prepare(double newSampleRate) noexcept
    {
        sampleRate.store(newSampleRate, std::memory_order_relaxed);
    }

    // Render thread, once per block, in this order: setTransport,
    // processMidi, advanceBlock, then applyToTargets before the device runs
    // and restoreTargets after it.
    void setTransport(float tempoBpm, double blockStartBeat, bool isPlaying) noexcept
    {
        tempo = tempoBpm;
        beatPosition = blockStartBeat;
        playing = isPlaying ? 1 : 0;
    }
    void processMidi(const juce::MidiBuffer& midi) noexcept;
    void advanceBlock(int numSamples) noexcept;
    void applyToTargets() noexcept;
    // Writes the base value back where the target still holds the
    // modulated result, invalidates the curves and empties the accumulators.
    void restoreTargets() noexcept;

    // Outputs for the panel (any thread).
    float slotValue(int slot) const noexcept { return values[slot].load(std::memory_order_relaxed); }
    std::int32_t slotCurrentStep(int slot) const noexcept
    {
        return currentSteps[slot].load(std::memory_order_relaxed);
    }
    std::int32_t heldNoteCount() const noexcept { return heldNotes.load(std::memory_order_relaxed); }
    // Bits 32-63 serial, 16-18 kind, 8-12 channel, 0-6 controller number.
    std::uint64_t lastControllerEventWord() const noexcept
    {
        return lastControllerEvent.load(std::memory_order_acquire);
    }
    float lastControllerEventValue() const noexcept
    {
        return lastControllerValue.load(std::memory_order_relaxed);
    }

    // Render thread: the last block's curves and accumulators.
    int pointCount() const noexcept { return points; }
    const float* curve(int slot) const noexcept { return curves[slot]; }
    int accumulatorsInUse() const noexcept { return accumulatorCount; }
    const ModulationAccumulator& accumulator(int index) const noexcept { return accumulators[index]; }

    static float oscillatorValue(int waveform, double phase) noexcept;
    static double divisionBeats(int division) noexcept;

    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    BlockCounter blockCounter;
    PublishedPayload<TargetTable> targetTable;
    PublishedPayload<Settings> settings;

private:
    struct EnvelopeState
    {
        std::int32_t stage = 0; // 0 idle, 1 attack, 2 decay, 3 sustain, 4 release
        float level = 0.0f;
        float attackMs = 0.0f, decayMs = 0.0f, sustain = 0.0f, releaseMs = 0.0f;
    };

    struct StepState
    {
        double phase = 0.0;
        float rate = 0.0f;
        std::int32_t stepCount = 1;
        float glideMs = 0.0f;
        float lastValue = 0.0f;
        std::int32_t currentStep = -1;
    };

    const Settings& currentSettings() const noexcept;
    void syncSettings(const Settings& s) noexcept;
    void setMidiSourceValue(const Settings& s, int source, float value, int channel) noexcept;
    float advanceEnvelope(int slot, int samples) noexcept;
    float advanceStepSequencer(int slot, const SlotSettings& slotSettings, int numSamples, int n) noexcept;
    void applyPolarity(int slot, const SlotSettings& slotSettings, float& value, int n) noexcept;
    void writeControllerEvent(int kind, int channel, int number, float value) noexcept;
    void startRelease(int slot) noexcept;
    float restValue(const SlotSettings& slotSettings) const noexcept;

    std::atomic<double> sampleRate{0.0};
    float curves[slotCount][maxPoints] = {};
    std::int32_t points = 0;
    float tempo = 120.0f;
    double beatPosition = 0.0;
    std::uint8_t playing = 0;
    std::atomic<std::int32_t> heldNotes{0};

    double oscillatorPhase[slotCount] = {};
    EnvelopeState envelopes[slotCount];
    StepState stepStates[slotCount];
    std::int32_t noteCounts[slotCount] = {};
    std::int32_t lastType[slotCount] = {};
    float controllerValues[slotCount] = {};
    float aftertouchMaxima[slotCount] = {};
    float smoothedValues[slotCount] = {};
    std::uint8_t controllerSeen[slotCount] = {};
    std::int32_t lastResetCounters[slotCount] = {};
    std::int32_t lastInjectionCounters[slotCount] = {};
    std::uint32_t controllerEventSerial = 0;
    std::atomic<std::uint64_t> lastControllerEvent{0};
    std::atomic<float> lastControllerValue{0.0f};

    std::atomic<float> values[slotCount] = {};
    std::atomic<std::int32_t> currentSteps[slotCount] = {-1, -1, -1, -1, -1, -1, -1, -1};

    ModulationAccumulator accumulators[accumulatorCapacity];
    std::int32_t accumulatorCount = 0;
};
