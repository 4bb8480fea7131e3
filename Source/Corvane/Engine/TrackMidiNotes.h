#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

struct TrackNoteEventList;

namespace Corvane
{
// How often each note of each channel is sounding: 16 rows (channels 1 to
// 16) of 128 counts.
struct NoteStateTable
{
    std::array<std::array<std::uint8_t, 128>, 16> counts{};

    void clear() noexcept { counts = {}; }
    void clearRow(int channel) noexcept;
    bool anySounding() const noexcept;
    std::uint8_t& at(int channel, int note) noexcept { return counts[static_cast<size_t>(channel - 1)][static_cast<size_t>(note)]; }
    std::uint8_t at(int channel, int note) const noexcept
    {
        return counts[static_cast<size_t>(channel - 1)][static_cast<size_t>(note)];
    }
};

// Row of a message: its channel clamped to 1..16, 1 when it has none.
int noteTableChannel(const juce::MidiMessage& message) noexcept;
// The counting rule: note-ons add, note-offs subtract (never past 0 or 255),
// all-notes-off and all-sound-off clear the message's row.
void updateNoteState(const juce::MidiMessage& message, NoteStateTable& table) noexcept;
// A note-off at sample for every sounding note (only where spare holds fewer).
void sendNoteOffsForTable(juce::MidiBuffer& midi, const NoteStateTable& table, int sample,
                          const NoteStateTable* spare = nullptr) noexcept;

// What a track does with the notes it sent when the transport changes or a
// flush is asked for.
struct MidiFlushDecision
{
    bool act = false;
    bool keepHeldNotes = false;
    bool sendChannelReset = false;
    bool releaseLauncherNotes = false;
};

// kind 0 no transport change, 1 a loop wrap, 2 a stop inside the block, 3 a
// flush or relocation.
MidiFlushDecision decideMidiFlush(std::uint8_t kind, bool flushRequested, bool contentsWereBusy,
                                  bool inLauncherMode) noexcept;
// Bit c set when channel c + 1 holds a note.
std::uint16_t heldChannelMask(const NoteStateTable& held) noexcept;
std::uint16_t sparedChannels(const MidiFlushDecision& decision, const NoteStateTable& held) noexcept;

// The notes sounding just before time (counts and velocities); returns the
// time of the event that ended the walk.
double noteStateAt(const juce::MidiMessageSequence& sequence, int forcedChannel, NoteStateTable& counts,
                   NoteStateTable& velocities, double time) noexcept;

// Events with from <= time < to, at sample (time - origin) x rate.
void emitSequenceEvents(const juce::MidiMessageSequence& sequence, juce::MidiBuffer& midi, int forcedChannel,
                        double from, double to, double origin, double sampleRate) noexcept;
void emitTimedEvents(const TrackNoteEventList& list, juce::MidiBuffer& midi, int forcedChannel, double from,
                     double to, double origin, double sampleRate) noexcept;
void trackSequenceNoteState(const juce::MidiMessageSequence& sequence, int forcedChannel, NoteStateTable& table,
                            double from, double to) noexcept;
void reconcileSoundingNotes(const juce::MidiMessageSequence& sequence, int forcedChannel, NoteStateTable& table,
                            juce::MidiBuffer& midi, double time) noexcept;
void chaseSustainedNotes(const juce::MidiMessageSequence& sequence, int forcedChannel,
                         const NoteStateTable& table, juce::MidiBuffer& midi, double time) noexcept;
void chaseSequenceNoteOns(const juce::MidiMessageSequence& sequence, juce::MidiBuffer& midi, int forcedChannel,
                          double time) noexcept;

// The live MIDI a recording track received, for the message thread.
class MidiCaptureRing
{
public:
    static constexpr int capacity = 256;

    struct Entry
    {
        std::atomic<std::int32_t> sequence{-1};
        std::atomic<std::uint32_t> message{0};
        std::atomic<double> beats{0.0};
        // The device event's host time, then the block's clock stamp (host
        // seconds, block start, sample rate, length | rolling << 32); the
        // plain writer clears the first two.
        std::atomic<std::uint64_t> extra[6]{};
    };

    struct Read
    {
        std::uint32_t message = 0;
        double beats = 0.0;
        // 0 for live MIDI; a device event's host seconds otherwise.
        double hostTime = 0.0;
        double stampHostSeconds = 0.0;
        std::int64_t stampBlockStart = 0;
        // 0 when the block had no valid stamp.
        double stampSampleRate = 0.0;
        std::int32_t stampBlockLength = 0;
        bool stampRolling = false;
    };

    struct Stamp
    {
        double hostSeconds = 0.0;
        std::int64_t blockStart = 0;
        double sampleRate = 0.0;
        std::int32_t blockLength = 0;
        bool rolling = false;
    };

    // Writer (audio thread or the track's worker).
    void write(std::uint32_t message, double beats) noexcept;
    // A device event with its host time and the block's stamp (null: none).
    void writeStamped(std::uint32_t message, double beats, double hostTime, const Stamp* stamp) noexcept;
    // Reader: events written since the cursor (at most the last 256).
    int readSince(std::uint32_t& cursor, Read* out, int maxCount) const noexcept;
    std::uint32_t writeCount() const noexcept { return counter.load(std::memory_order_acquire); }

    static bool isCapturedKind(const std::uint8_t* data, int size) noexcept;
    static std::uint32_t pack(const std::uint8_t* data, int size) noexcept;

private:
    std::array<Entry, capacity> entries;
    std::atomic<std::uint32_t> counter{0};
};
} // namespace Corvane
