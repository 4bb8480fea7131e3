#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Corvane
{
// What MIDI a MIDI-effect slot passes on, for its display: note levels,
// held velocities, pressure, the channel controllers and a ring of recent
// events. One thread records and decays (the render); the message thread
// reads, clears and resets. Every value is one atomic 32-bit word, so a
// reader sees whole values but no consistent set across tables.
class MidiActivityMonitor
{
public:
    static constexpr int ringSize = 128;

    // An event as the display reads it: the packed event's low 48 bits and
    // its high 16 bits.
    struct Event
    {
        std::uint64_t low = 0;
        std::uint32_t high = 0;
    };

    // Packs a raw message: kind in bits 0-7, channel 8-15, first data value
    // 16-23, second 24-31, pitch-wheel value 32-47, system-exclusive size
    // 48-63.
    static std::uint64_t pack(const std::uint8_t* data, int size) noexcept;

    // Render thread: updates the tables and appends one event.
    void record(const std::uint8_t* data, int size) noexcept;
    // Render thread, once per block: note peaks by factor, pressure by 0.96.
    void decay(float factor) noexcept;
    // Message thread: the events recorded since the cursor, in order; the
    // cursor advances. A reader more than a ring behind loses the oldest.
    void readEvents(std::int32_t& cursor, std::vector<Event>& out) const;
    // Held counts, velocities, pressure, note channels and the channel
    // tables to 0; peaks and the ring stay.
    void clear() noexcept;
    // clear, and every peak to 0.
    void reset() noexcept;

    float peakLevel(int note) const noexcept { return at(peak, note); }
    float heldVelocity(int note) const noexcept { return at(velocity, note); }
    float pressure(int note) const noexcept { return at(notePressure, note); }
    int noteChannel(int note) const noexcept { return at(channelOfNote, note); }
    int heldCount(int note) const noexcept { return at(held, note); }
    float pitchBend(int channel) const noexcept { return at(bend, channel - 1); }
    float modulationWheel(int channel) const noexcept { return at(modWheel, channel - 1); }
    float portamentoTime(int channel) const noexcept { return at(portaTime, channel - 1); }
    int portamentoOn(int channel) const noexcept { return at(portaOn, channel - 1); }
    std::int32_t writeCount() const noexcept { return written.load(std::memory_order_acquire); }

private:
    template <typename T, size_t N>
    static T at(const std::array<std::atomic<T>, N>& table, int index) noexcept
    {
        return index >= 0 && index < static_cast<int>(N)
                   ? table[static_cast<size_t>(index)].load(std::memory_order_relaxed)
                   : T{};
    }
    void append(std::uint64_t event) noexcept;
    void releaseChannelNotes(int channel) noexcept;

    std::array<std::atomic<float>, 128> peak{};
    std::array<std::atomic<float>, 128> velocity{};
    std::array<std::atomic<float>, 128> notePressure{};
    std::array<std::atomic<std::int32_t>, 128> channelOfNote{};
    std::array<std::atomic<float>, 16> bend{};
    std::array<std::atomic<float>, 16> modWheel{};
    std::array<std::atomic<float>, 16> portaTime{};
    std::array<std::atomic<std::int32_t>, 16> portaOn{};
    struct RingEntry
    {
        std::atomic<std::int32_t> sequence{-1};
        std::atomic<std::uint64_t> event{0};
    };
    std::array<RingEntry, ringSize> ring{};
    std::atomic<std::int32_t> written{0};
    std::array<std::atomic<std::int32_t>, 128> held{};
};
} // namespace Corvane
