#pragma once

#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace Corvane
{
// A plain polyphonic sine for tests and benchmarks: each note is a cosine at
// its equal-tempered frequency (so its first sample is already at full
// level), velocity / 127 x 0.25 loud, cut at its note-off or when the
// sustain pedal lets go; the oldest voice is taken when all are busy.
class TestSineInstrument : public InternalInstrumentProcessor
{
public:
    static constexpr int maxVoices = 32;

    explicit TestSineInstrument(int voiceCount = 8);

    void prepare(double sampleRate, int maximumBlockSize) override;
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;
    void setState(const juce::var&) override {}
    juce::var getState() override { return {}; }
    juce::String getDisplayName() const override { return "Test Sine"; }

    int activeVoiceCount() const noexcept;
    bool sustainDown(int channel) const noexcept { return pedal[static_cast<size_t>((channel - 1) & 15)]; }

private:
    struct Voice
    {
        bool active = false;
        bool sustained = false;
        int channel = 1;
        int note = 0;
        double phase = 0.0;
        double increment = 0.0;
        float amplitude = 0.0f;
        std::uint64_t started = 0;
    };

    void handle(const juce::MidiMessage& message) noexcept;
    void render(juce::AudioBuffer<float>& buffer, int start, int end) noexcept;

    int voiceLimit = 8;
    double rate = 48000.0;
    std::uint64_t noteCounter = 0;
    std::array<Voice, maxVoices> voices{};
    std::array<bool, 16> pedal{};
};
} // namespace Corvane
