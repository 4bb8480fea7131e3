#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace BeatsCommon
{
// Where a beats track sends its step notes: kind 0 nowhere, 1 a MIDI output
// device, 2 an instrument track (named by targetName).
struct BeatsMidiOutSettings
{
    int kind = 0;
    juce::String targetId;
    juce::String targetName;
    int channel = 10;
};
} // namespace BeatsCommon

// The drum machine of a beats track: its kit rows with their sample
// layers, 16 voices per row, the editor's audition and held-note queues,
// the step notes it sends out, and its row routing. The message thread
// changes the kit only while holding the render lock (the spin lock, which
// the audio thread only try-locks); a block that finds it held renders no
// beats audio.
class BeatsEngine
{
public:
    static constexpr int maxDrums = 24;
    static constexpr int voicesPerRow = 16;
    static constexpr int auditionCapacity = 64;
    static constexpr int heldNoteCapacity = 256;
    static constexpr int stepNoteCapacity = 512;

    struct SampleVariant
    {
        std::shared_ptr<const juce::AudioBuffer<float>> buffer;
        double sampleRate = 44100.0;
    };
    struct VelocityLayer
    {
        float minimumVelocity = 0.0f;
        std::vector<SampleVariant> variants;
    };
    struct Row
    {
        float gain = 1.0f;
        float pan = 0.0f;
        float pitch = 0.0f; // semitones
        int triggerNote = 36;
        bool muted = false;
        bool soloed = false;
        std::vector<VelocityLayer> layers; // ascending minimum velocity
        int roundRobin = 0;
    };
    struct AuditionHit
    {
        int row = 0;
        float velocity = 1.0f;
        float pan = 0.0f;
    };
    struct HeldNote
    {
        int note = 0;
        float velocity = 0.0f; // 0 for a release
    };
    // A step note sent out: the routing of step notes drains these.
    struct StepNote
    {
        std::uint8_t bytes[3] = {};
        std::int32_t sample = 0;
        std::shared_ptr<const BeatsCommon::BeatsMidiOutSettings> destination;
    };
    struct PendingStepNote
    {
        int active = 0;
        int note = -1;
        int channel = 10;
        int remaining = 0;
        std::shared_ptr<const BeatsCommon::BeatsMidiOutSettings> destination;
    };

    // For each row, the output target ids: -1 the track's own output.
    struct OutputRoutingSnapshot
    {
        std::array<std::vector<std::int64_t>, maxDrums> rows;
        OutputRoutingSnapshot();
    };

    struct Voice
    {
        double position = -1.0; // negative: idle
        float velocity = 0.0f;
        float pan = 0.0f;
        int startOffset = 0;
        int layerIndex = -1;
        int sampleIndex = 0;
    };

    BeatsEngine();
    ~BeatsEngine();

    BeatsEngine(const BeatsEngine&) = delete;
    BeatsEngine& operator=(const BeatsEngine&) = delete;

    void prepareToPlay(double newSampleRate, int maximumBlockSize);

    // Every voice back to idle, under the engine's lock.
    void resetVoices();
    // The same without waiting: false, and nothing changed, while the lock is held.
    bool tryResetVoices() noexcept;

    // A copy of a row's targets; [-1] for a row of 24 or more or an empty list.
    std::vector<std::int64_t> getDrumOutputTargets(int row) const;
    // Copies up to capacity targets of a row; a row of 24 or more writes -1.
    int drumOutputTargets(int row, std::int64_t* buffer, int capacity) const;
    // Rows 0..23: replaces the row's list and tells onChanged.
    void setDrumOutputTargets(int row, std::vector<std::int64_t> targets);

    // Message thread: kit changes, under the render lock.
    void setRow(int row, Row settings);
    void setKitGain(float gain);
    void setPolyphony(int voices);
    // Editor: queues a hit that the next block starts at its first sample.
    bool queueAuditionHit(int row, float velocity, float pan) noexcept;
    bool popHeldNote(HeldNote& note) noexcept;
    bool popStepNote(StepNote& note) noexcept;
    int hitCount(int row) const noexcept;

    // Render side (the thread rendering the track).
    bool tryLockRender() noexcept { return lock.tryEnter(); }
    void unlockRender() noexcept { lock.exit(); }
    const Row& rowAt(int row) const noexcept { return rows[static_cast<size_t>(row)]; }
    Row& rowAt(int row) noexcept { return rows[static_cast<size_t>(row)]; }
    float getKitGain() const noexcept { return kitGain; }
    int getPolyphony() const noexcept { return polyphony; }
    void countHit(int row) noexcept { hitCounters[static_cast<size_t>(row)].fetch_add(1); }
    bool popAuditionHit(AuditionHit& hit) noexcept;
    void pushHeldNote(const HeldNote& note) noexcept;
    void pushStepNote(const StepNote& note) noexcept;
    std::shared_ptr<const BeatsCommon::BeatsMidiOutSettings> midiOutTarget() const noexcept
    {
        return midiOut.load();
    }

    // Where step notes go: the render routes them while it runs the track;
    // stages driven without a render leave them in the step FIFO.
    using StepNoteSink = void (*)(void* context, const std::uint8_t (&bytes)[3], int sample,
                                  const BeatsCommon::BeatsMidiOutSettings* destination) noexcept;
    StepNoteSink stepSink = nullptr;
    void* stepSinkContext = nullptr;

    // Step-output state.
    std::array<PendingStepNote, maxDrums> pendingNotes{};
    int pendingCount = 0;
    // The row mix buffer and the per-row outputs of rows with their own route.
    juce::AudioBuffer<float> rowMix;
    std::array<juce::AudioBuffer<float>, maxDrums> rowOutputs;
    std::array<std::uint8_t, maxDrums> rowOutputProduced{};
    std::atomic<int> rowMixChannels{0};
    std::atomic<int> rowMixLength{0};
    // Level meters and the cache of their coefficient.
    std::atomic<float> levelMeters[2] = {0.0f, 0.0f};
    float meterCoefficient = 0.95f;
    double meterRate = 0.0;
    int meterBlock = 0;

    BeatsCommon::BeatsMidiOutSettings getMidiOutSettings() const;
    void setMidiOutSettings(const BeatsCommon::BeatsMidiOutSettings& settings);

    int getDrumCount() const noexcept { return drumCount.load(std::memory_order_relaxed); }
    void setDrumCount(int count) noexcept { drumCount.store(juce::jlimit(0, maxDrums, count)); }
    double getSampleRate() const noexcept { return sampleRate; }
    const Voice& voiceAt(int row, int voice) const noexcept { return voices[row][voice]; }
    Voice& voiceAt(int row, int voice) noexcept { return voices[row][voice]; }

    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // Called after the rows or their routing changed; the engine republishes its graph.
    std::function<void()> onChanged;
    juce::SpinLock lock;

private:
    double sampleRate = 44100.0;
    double renderSampleRate = 44100.0;
    std::atomic<int> drumCount{0};
    std::atomic<std::shared_ptr<const OutputRoutingSnapshot>> outputRouting;
    std::atomic<std::shared_ptr<const BeatsCommon::BeatsMidiOutSettings>> midiOut;
    Voice voices[maxDrums][voicesPerRow];
    juce::AudioBuffer<float> scratch;
    std::array<Row, maxDrums> rows;
    std::array<std::atomic<int>, maxDrums> hitCounters{};
    float kitGain = 1.0f;
    int polyphony = voicesPerRow;
    juce::AbstractFifo auditionFifo{auditionCapacity};
    std::array<AuditionHit, auditionCapacity> auditionSlots{};
    juce::AbstractFifo heldFifo{heldNoteCapacity};
    std::array<HeldNote, heldNoteCapacity> heldSlots{};
    juce::AbstractFifo stepFifo{stepNoteCapacity};
    std::array<StepNote, stepNoteCapacity> stepSlots{};
};
