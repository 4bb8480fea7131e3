#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Corvane
{
// One MIDI message for an external output, copied whole into ring slots.
struct MidiOutEvent
{
    std::uint8_t hasPort = 0;
    std::int32_t samplePosition = 0;
    std::uint8_t length = 0;
    std::uint8_t message[64] = {};
    char portName[128] = {};
};

// Fails (false, out unchanged) for a length outside 1..64.
bool makeMidiOutRecord(MidiOutEvent& out, const std::uint8_t* data, int length, const juce::String* portName,
                       int samplePosition) noexcept;

// A job's own list of external MIDI for one block.
struct MidiOutList
{
    static constexpr int capacity = 256;
    std::array<MidiOutEvent, capacity> events;
    std::int32_t count = 0;
    std::int32_t overflow = 0;

    void clear() noexcept
    {
        count = 0;
        overflow = 0;
    }
    // A bad length or a full list only counts.
    void append(const std::uint8_t* data, int length, const juce::String* portName, int samplePosition) noexcept;
};

// Single producer (the audio thread) and single consumer (the message
// thread) of external MIDI; the ports are driven on the message thread.
class MidiOutputRing
{
public:
    static constexpr int capacity = 4096;

    MidiOutputRing();

    void push(const MidiOutEvent& event) noexcept;
    void addDropped(std::uint64_t count) noexcept { dropped.fetch_add(count, std::memory_order_relaxed); }
    std::uint64_t droppedCount() const noexcept { return dropped.load(std::memory_order_relaxed); }
    std::uint64_t size() const noexcept
    {
        return writeCount.load(std::memory_order_acquire) - readCount.load(std::memory_order_acquire);
    }

    // Consumer: copies the oldest record; false when empty.
    bool pop(MidiOutEvent& out) noexcept;

private:
    std::unique_ptr<MidiOutEvent[]> slots;
    std::atomic<std::uint64_t> writeCount{0};
    std::atomic<std::uint64_t> readCount{0};
    std::atomic<std::uint64_t> dropped{0};
};

// Pushes a job's list in order, adds its overflow to the dropped count and
// empties it.
void moveJobMidiOutToRing(MidiOutList& list, MidiOutputRing& ring) noexcept;
inline void pushMidiOutRecord(MidiOutputRing& ring, const MidiOutEvent& event) noexcept
{
    ring.push(event);
}

using DefaultMidiOutputCallback = std::function<void(const juce::MidiBuffer&)>;
using NamedMidiOutputCallback = std::function<void(const juce::String&, const juce::MidiBuffer&)>;

// Takes at most maxRecords records: default-destination events in batches,
// each named event alone, the ring's order kept.
int drainMidiOutputRing(MidiOutputRing& ring, int maxRecords, const DefaultMidiOutputCallback& toDefault,
                        const NamedMidiOutputCallback& toNamed);
} // namespace Corvane
