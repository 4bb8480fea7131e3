#pragma once

#include "Corvane/Engine/AutomationTargets.h"
#include "Corvane/Engine/TrackMidiState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

class EffectSlot;

namespace Corvane
{
// One track's render scratch area: the main buffer the track renders into,
// a fade buffer for its extra outputs, its MIDI and the effect slot
// readings that the output stage hands to the meter bank. Sized at prepare
// so the render never allocates.
struct TrackRenderScratch
{
    static constexpr int slotListCapacity = 64;
    static constexpr int midiBytes = 4096;

    struct SlotMeterEntry
    {
        EffectSlot* slot = nullptr;
        std::int32_t index = 0;
        float level0 = 0.0f;
        float level1 = 0.0f;
        // 0 set the levels directly, 1 peak with hold and decay, 2 decay only.
        std::int32_t mode = 0;
    };

    struct SlotLoadEntry
    {
        EffectSlot* slot = nullptr;
        std::int32_t index = 0;
        float load = 0.0f;
    };

    juce::AudioBuffer<float> wide;
    std::uint32_t channels = 0;
    std::uint32_t samples = 0;
    std::uint32_t wideChannels = 0;

    juce::AudioBuffer<float> main;
    juce::AudioBuffer<float> fade;
    juce::MidiBuffer trackMidi;
    juce::MidiBuffer effectMidi;

    std::array<SlotMeterEntry, slotListCapacity> meters{};
    std::int32_t meterCount = 0;
    std::int32_t meterOverflow = 0;
    std::array<SlotLoadEntry, slotListCapacity> loads{};
    std::int32_t loadCount = 0;
    std::int32_t loadOverflow = 0;
    float instrumentLoad = -1.0f;
    bool resetFlag = false;
    // Track meter figures the render measured; the output stage hands them
    // to the meter bank on the audio thread.
    float chainInputPeaks[2] = {0.0f, 0.0f};
    bool chainInputMeterOff = false;
    float postEffectsPeaks[2] = {0.0f, 0.0f};

    // Instrument and MIDI stages: the instrument's own buffer, the external
    // MIDI and the MIDI for other tracks this job produced, and how the
    // block's note stop went.
    juce::AudioBuffer<float> instrument;
    MidiOutList midiOut;
    RoutedMidiList routedMidi;
    std::uint8_t noteStopHandled = 0;
    std::uint8_t noteStopSoft = 0;
    std::uint16_t noteStopSpared = 0;
    std::int32_t endSample = -1;
    // A hosted instrument's aux outputs that have their own route, with
    // what this block wrote (sized only while some instrument is wider
    // than stereo).
    std::array<juce::AudioBuffer<float>, 16> aux;
    std::array<std::uint8_t, 16> auxProduced{};

    // The block's automation targets (automation share).
    AutomationTargetList automation;
    bool automationHasLanes = false;

    // Gives the area the shape {channels, samples, wide channels}; the
    // storage only grows.
    static void setSize(TrackRenderScratch& area, std::uint32_t channelCount, std::uint32_t blockLength,
                        std::uint32_t wideChannelCount);

    // Render path: shapes the main buffer for a block of n samples (no
    // allocation: n never exceeds the prepared length) and empties the lists.
    void beginBlock(int numChannels, int numSamples) noexcept;
    void addMeter(EffectSlot* slot, int index, float level0, float level1, int mode) noexcept;
    void addLoad(EffectSlot* slot, int index, float load) noexcept;
};
} // namespace Corvane
