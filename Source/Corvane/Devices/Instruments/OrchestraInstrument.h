#pragma once

#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Devices/Instruments/SfzInstrumentConfig.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace Corvane
{
class SfzInstrumentProcessor;

// The multi-timbral SFZ instrument: sixteen SFZ players, one per MIDI
// channel, each with its own volume and pan, behind a master level.
class OrchestraInstrument : public InternalInstrumentProcessor
{
public:
    static constexpr int numSlots = 16;

    OrchestraInstrument();
    ~OrchestraInstrument() override;

    // The configuration of one channel: files of the orchestra folder.
    static SfzInstrumentConfig createSlotConfig();

    void prepare(double sampleRate, int maximumBlockSize) override;
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;
    // Each channel's player streams on the rendering thread in an offline render.
    void setNonRealtime(bool nonRealtime) override;
    void setState(const juce::var& state) override;
    juce::var getState() override;
    juce::String getDisplayName() const override;

    // Shared with the orchestra panel, per channel 0..15.
    std::array<std::unique_ptr<SfzInstrumentProcessor>, numSlots> slots;
    std::array<juce::String, numSlots> slotSfzNames;
    std::array<std::atomic<bool>, numSlots> slotHasSfz;
    // User-side values; the audio side is refreshed from them every block.
    std::array<float, numSlots> slotGains{};
    std::array<float, numSlots> slotPans{};
    float masterLevelDb = 0.0f;
    std::array<std::atomic<std::uint8_t>, numSlots> slotActivity;
    // Keys sounding now: words for keys 0-63 and 64-127.
    std::array<std::array<std::atomic<std::uint64_t>, 2>, numSlots> soundingNotes;
    std::array<std::array<std::atomic<std::uint64_t>, 2>, numSlots> noteOnRequests;
    std::array<std::array<std::atomic<std::uint64_t>, 2>, numSlots> noteOffRequests;
    std::array<std::atomic<int>, numSlots> previewNote;
    std::array<std::atomic<int>, numSlots> previewSamplesLeft;
    std::atomic<double> sampleRate{44100.0};

private:
    void setHeld(int slot, int note, bool held) noexcept;
    void clearHeld(int slot) noexcept;

    float masterLevelBlock = 0.0f;
    std::array<float, numSlots> gainBlock{};
    std::array<float, numSlots> panBlock{};
    std::atomic<int> releaseVersion{2};
    juce::AudioBuffer<float> scratch;
    std::array<juce::MidiBuffer, numSlots> channelMidi;
    int blockSize = 512;
    float previousMasterGain = 1.0f;
};
} // namespace Corvane
