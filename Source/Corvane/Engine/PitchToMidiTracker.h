#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <vector>

namespace Corvane
{
// Follows the pitch of a monophonic stream with the YIN method, with octave
// checks, voicing hysteresis, a short hold, a three-value median and
// smoothing in log frequency. process runs on the audio thread only.
class MonoPitchDetector
{
public:
    MonoPitchDetector();

    void reset(double newSampleRate);
    void setFrequencyRange(float minimumHz, float maximumHz) noexcept;
    float process(const float* samples, int count) noexcept;

    float getPitch() const noexcept { return pitch; }
    float getAperiodicity() const noexcept { return aperiodicity; }
    bool isVoiced() const noexcept { return voiced; }

private:
    void analyse() noexcept;
    void applyHold() noexcept;
    float estimateYin() noexcept;

    double sampleRate = 44100.0;
    float minFrequency = 50.0f;
    float maxFrequency = 2000.0f;
    std::vector<float> ring;
    int writeIndex = 0;
    std::vector<float> difference;
    std::vector<float> frame;
    float aperiodicity = 1.0f;
    float highPassPrevInput = 0.0f;
    float highPassState = 0.0f;
    float lowPassState = 0.0f;
    float rmsThreshold = 0.001f;
    int hopCounter = 0;
    int hopSize = 128;
    float pitch = 0.0f;
    bool voiced = false;
    int holdFrames = 0;
    float heldPitch = 0.0f;
    float medianHistory[3] = {};
    int medianIndex = 0;
    float smoothedLog2 = 0.0f;
    float smoothing = 0.3f;
};

// Nearest MIDI note of a frequency, -1 for none or outside 0..127.
int noteFromFrequency(float hz) noexcept;
// 0 outside 0..127.
float frequencyFromNote(int note) noexcept;

// Wraps one detector and emits a note-on or note-off whenever the nearest
// note of the pitch changes; events go at sample 0 of the block.
class PitchToMidiTracker
{
public:
    std::function<void(int note, int velocity, bool on)> listener;
    MonoPitchDetector detector;
    std::atomic<bool> enabled{false};
    std::atomic<float> lastFrequency{0.0f};
    std::atomic<int> lastNote{-1};
    std::atomic<bool> noteActive{false};
    int midiChannel = 1;
    int velocity = 100;
    float minNoteLengthMs = 50.0f;
    double sampleRate = 44100.0;
    int blockSize = 512;
    int currentNote = -1;
    int samplesSinceNoteOn = 0;
    int minNoteLengthSamples = 2205;

    void prepare(int newBlockSize, double newSampleRate);
    void process(const float* samples, int count, juce::MidiBuffer& out);
};
} // namespace Corvane
