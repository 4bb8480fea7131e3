#pragma once

#include "Corvane/Devices/MidiEffects/InternalMidiEffectProcessor.h"
#include "Corvane/Store/Devices/MidiRouterConfig.h"

namespace Corvane
{
// Sends filtered copies of a track's MIDI to other tracks and to hardware
// MIDI outputs. Each block fills a fixed list of routed events that the
// engine delivers right after the slot ran. Notes started on an output are
// counted, so a configuration change ends exactly those notes where they went.
class MidiRouterMidiProcessor : public InternalMidiEffectProcessor
{
public:
    static constexpr int maxRoutedEvents = 1024;
    // Places kept free for note-offs.
    static constexpr int maxRoutedNoteOns = 896;
    static constexpr int inlineBytes = 8;
    // Room for the routed copies of longer messages in one block.
    static constexpr int longMessageBytes = 65536;

    struct RoutedEvent
    {
        juce::uint8 snapshotIndex = 0;
        juce::uint16 outputIndex = 0;
        int samplePosition = 0;
        bool consume = false;
        int size = 0;
        // The copy's bytes: inside the event up to 8 bytes, else in the
        // router's storage for long messages.
        const juce::uint8* data() const noexcept { return size <= inlineBytes ? bytes : longData; }
        // Makes a message of the bytes (which allocates for long messages).
        juce::MidiMessage message() const;

        juce::uint8 bytes[inlineBytes]{};
        const juce::uint8* longData = nullptr;
    };

    MidiRouterMidiProcessor();

    void prepare(double sampleRate, int maximumBlockSize) override;
    void process(juce::MidiBuffer& midi, int numSamples, double bpm, double positionBeats) override;
    void reset() override;
    void setState(const juce::var& state) override;
    juce::var getState() const override;
    int getMidiRouteTargets(juce::String* out, int maxTargets) override;

    // Engine delivery, audio thread: the events of the block.
    const RoutedEvent* routedEvents() const noexcept { return events.data(); }
    int routedEventCount() const noexcept { return eventCount; }
    // The output an event names, or null when its index is past that list.
    const CorvaneStore::MidiRouterOutput* outputOf(const RoutedEvent& event) const noexcept;
    // Empties the list; called after every run of the slot.
    void finishDelivery() noexcept;

    int routedMidiCount() const noexcept override { return eventCount; }
    bool routedMidiAt(int index, RoutedMidi& out) const noexcept override;
    void finishRoutedMidi() noexcept override { finishDelivery(); }

    const CorvaneStore::MidiRouterConfig& configuration() const noexcept { return config; }

private:
    using NoteCountBlock = std::array<juce::uint8, 16 * 128>;

    struct RouterSnapshot
    {
        bool consumeInput = false;
        bool sendNotes = true;
        bool sendVelocity = true;
        bool sendAftertouch = true;
        bool sendChannelPressure = true;
        bool sendPitchBend = true;
        bool sendModWheel = true;
        bool sendOtherCC = true;
        bool sendProgramChange = true;
        int noteRangeLow = 0;
        int noteRangeHigh = 127;
        std::vector<CorvaneStore::MidiRouterOutput> outputs;
        std::vector<NoteCountBlock> noteCounts;
        std::uint64_t releaseMask = 0;
        bool releaseAll = false;
        std::vector<std::int32_t> carryFrom;
    };

    static void build(RouterSnapshot& snapshot, const CorvaneStore::MidiRouterConfig& source);
    bool filter(RouterSnapshot& s, int outputIndex, juce::uint8* bytes, int size) noexcept;
    void append(int snapshotIndex, int outputIndex, const juce::uint8* bytes, int size, int position,
                bool consume, bool isNoteOff) noexcept;
    void endOpenNotes(int snapshotIndex, int outputIndex) noexcept;
    int chooseFreeSlot();

    CorvaneStore::MidiRouterConfig config;
    std::array<RouterSnapshot, 3> snapshots;
    std::atomic<int> latestIndex{0};
    int lastWrittenIndex = 0;
    std::atomic<int> activeIndex{0};
    std::atomic<int> heldIndex{0};
    // The slot the audio thread is taking over (then the active one): set
    // before it reads the slot, so the writer never picks it.
    std::atomic<int> claimIndex{0};
    std::atomic<std::uint32_t> publishedGeneration{0};
    std::atomic<std::uint32_t> appliedGeneration{0};

    std::vector<RoutedEvent> events;
    int eventCount = 0;
    std::vector<juce::uint8> longStorage;
    int longUsed = 0;
};
} // namespace Corvane
