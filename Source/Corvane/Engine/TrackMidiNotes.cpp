#include "Corvane/Engine/TrackMidiNotes.h"

#include "Corvane/Engine/ClipSnapshot.h"

#include <algorithm>
#include <bit>

namespace Corvane
{
namespace
{
bool isNoteOnMessage(const juce::MidiMessage& m) noexcept
{
    return m.isNoteOn(false);
}

bool isNoteOffMessage(const juce::MidiMessage& m) noexcept
{
    return m.isNoteOff(true);
}

int firstEventAtOrAfter(const juce::MidiMessageSequence& sequence, double time) noexcept
{
    int low = 0;
    int high = sequence.getNumEvents();
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (sequence.getEventPointer(middle)->message.getTimeStamp() < time)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int rowFor(const juce::MidiMessage& message, int forcedChannel) noexcept
{
    if (forcedChannel >= 1 && forcedChannel <= 16)
        return forcedChannel;
    return noteTableChannel(message);
}

void addAt(juce::MidiBuffer& midi, juce::MidiMessage message, int forcedChannel, double time, double origin,
           double sampleRate) noexcept
{
    if (forcedChannel >= 1 && forcedChannel <= 16 && message.getChannel() >= 1)
        message.setChannel(forcedChannel);
    const auto sample = static_cast<int>((time - origin) * sampleRate);
    midi.addEvent(message, sample);
}
} // namespace

void NoteStateTable::clearRow(int channel) noexcept
{
    counts[static_cast<size_t>(std::clamp(channel, 1, 16) - 1)].fill(0);
}

bool NoteStateTable::anySounding() const noexcept
{
    for (const auto& row : counts)
        for (const auto count : row)
            if (count != 0)
                return true;
    return false;
}

int noteTableChannel(const juce::MidiMessage& message) noexcept
{
    const int channel = message.getChannel();
    return channel <= 0 ? 1 : std::clamp(channel, 1, 16);
}

void updateNoteState(const juce::MidiMessage& message, NoteStateTable& table) noexcept
{
    const int channel = noteTableChannel(message);
    if (message.isNoteOn(false))
    {
        auto& count = table.at(channel, message.getNoteNumber() & 127);
        if (count < 255)
            ++count;
    }
    else if (message.isNoteOff(true))
    {
        auto& count = table.at(channel, message.getNoteNumber() & 127);
        if (count > 0)
            --count;
    }
    else if (message.isControllerOfType(123) || message.isControllerOfType(120))
    {
        table.clearRow(channel);
    }
}

void sendNoteOffsForTable(juce::MidiBuffer& midi, const NoteStateTable& table, int sample,
                          const NoteStateTable* spare) noexcept
{
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
        {
            const auto count = table.at(channel, note);
            if (count == 0 || (spare != nullptr && spare->at(channel, note) >= count))
                continue;
            midi.addEvent(juce::MidiMessage::noteOff(channel, note, static_cast<juce::uint8>(0)), sample);
        }
}

MidiFlushDecision decideMidiFlush(std::uint8_t kind, bool flushRequested, bool contentsWereBusy,
                                  bool inLauncherMode) noexcept
{
    MidiFlushDecision decision;
    if (kind == 0 && !flushRequested && !contentsWereBusy)
        return decision;
    const bool keep = kind == 1 && !flushRequested && !contentsWereBusy;
    if (keep && inLauncherMode)
        return decision;
    decision.act = true;
    decision.keepHeldNotes = keep;
    decision.sendChannelReset = kind != 0 || flushRequested;
    decision.releaseLauncherNotes = flushRequested || contentsWereBusy || (kind != 1 && kind != 2);
    return decision;
}

std::uint16_t heldChannelMask(const NoteStateTable& held) noexcept
{
    std::uint16_t mask = 0;
    for (int c = 0; c < 16; ++c)
    {
        const auto& row = held.counts[static_cast<size_t>(c)];
        for (size_t n = 0; n < row.size(); n += 4)
            if ((row[n] | row[n + 1] | row[n + 2] | row[n + 3]) != 0)
            {
                mask = static_cast<std::uint16_t>(mask | (1u << c));
                break;
            }
    }
    return mask;
}

std::uint16_t sparedChannels(const MidiFlushDecision& decision, const NoteStateTable& held) noexcept
{
    return decision.keepHeldNotes && heldChannelMask(held) != 0 ? 0xFFFF : 0;
}

double noteStateAt(const juce::MidiMessageSequence& sequence, int forcedChannel, NoteStateTable& counts,
                   NoteStateTable& velocities, double time) noexcept
{
    counts.clear();
    velocities.clear();
    const int total = sequence.getNumEvents();
    if (time <= 0.0 || total == 0)
        return 0.0;
    double ended = 0.0;
    for (int i = 0; i < total; ++i)
    {
        const auto& message = sequence.getEventPointer(i)->message;
        ended = message.getTimeStamp();
        if (ended >= time)
            break;
        if (!message.isNoteOnOrOff())
            continue;
        const int note = message.getNoteNumber();
        if (note < 0 || note > 127)
            continue;
        const int row = rowFor(message, forcedChannel);
        auto& count = counts.at(row, note);
        if (isNoteOnMessage(message))
        {
            if (count < 255)
                ++count;
            velocities.at(row, note) = message.getVelocity();
        }
        else if (count > 0)
        {
            --count;
        }
    }
    return ended;
}

void emitSequenceEvents(const juce::MidiMessageSequence& sequence, juce::MidiBuffer& midi, int forcedChannel,
                        double from, double to, double origin, double sampleRate) noexcept
{
    if (from >= to || !(sampleRate > 0.0))
        return;
    const int total = sequence.getNumEvents();
    for (int i = firstEventAtOrAfter(sequence, from); i < total; ++i)
    {
        const auto& message = sequence.getEventPointer(i)->message;
        const double time = message.getTimeStamp();
        if (time >= to)
            break;
        addAt(midi, message, forcedChannel, time, origin, sampleRate);
    }
}

void emitTimedEvents(const TrackNoteEventList& list, juce::MidiBuffer& midi, int forcedChannel, double from,
                     double to, double origin, double sampleRate) noexcept
{
    if (from >= to || !(sampleRate > 0.0))
        return;
    const auto& events = list.events;
    auto it = std::lower_bound(events.begin(), events.end(), from,
                               [](const TrackNoteEvent& e, double t) { return e.time < t; });
    for (; it != events.end() && it->time < to; ++it)
        addAt(midi, it->message, forcedChannel, it->time, origin, sampleRate);
}

void trackSequenceNoteState(const juce::MidiMessageSequence& sequence, int forcedChannel,
                            NoteStateTable& table, double from, double to) noexcept
{
    const int total = sequence.getNumEvents();
    if (from >= to || total == 0)
        return;
    for (int i = firstEventAtOrAfter(sequence, from); i < total; ++i)
    {
        const auto& message = sequence.getEventPointer(i)->message;
        if (message.getTimeStamp() >= to)
            break;
        if (!message.isNoteOnOrOff() || message.getNoteNumber() >= 128)
            continue;
        auto& count = table.at(rowFor(message, forcedChannel), message.getNoteNumber());
        if (isNoteOnMessage(message))
        {
            if (count < 255)
                ++count;
        }
        else if (count > 0)
        {
            --count;
        }
    }
}

void reconcileSoundingNotes(const juce::MidiMessageSequence& sequence, int forcedChannel,
                            NoteStateTable& table, juce::MidiBuffer& midi, double time) noexcept
{
    NoteStateTable held;
    NoteStateTable velocities;
    noteStateAt(sequence, forcedChannel, held, velocities, time);
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
        {
            auto& sounding = table.at(channel, note);
            const auto heldCount = held.at(channel, note);
            if (sounding > 0 && heldCount == 0)
            {
                midi.addEvent(juce::MidiMessage::noteOff(channel, note, static_cast<juce::uint8>(0)), 0);
                sounding = 0;
            }
            else if (heldCount > 0 && sounding == 0)
            {
                midi.addEvent(juce::MidiMessage::noteOn(channel, note, velocities.at(channel, note)), 0);
                sounding = heldCount;
            }
        }
}

void chaseSustainedNotes(const juce::MidiMessageSequence& sequence, int forcedChannel,
                         const NoteStateTable& table, juce::MidiBuffer& midi, double time) noexcept
{
    const int total = sequence.getNumEvents();
    if (!(time > 0.0) || total == 0)
        return;
    const bool forced = forcedChannel >= 1 && forcedChannel <= 16;
    const int channel = forced ? forcedChannel : 1;
    std::array<std::uint8_t, 128> counts{};
    std::array<std::uint8_t, 128> velocities{};
    for (int i = 0; i < total; ++i)
    {
        const auto& message = sequence.getEventPointer(i)->message;
        const double at = message.getTimeStamp();
        if (at > time)
            break;
        if (!message.isNoteOnOrOff() || (!forced && message.getChannel() != channel))
            continue;
        const auto note = static_cast<size_t>(message.getNoteNumber() & 127);
        if (isNoteOnMessage(message))
        {
            if (at < time)
            {
                if (counts[note] < 255)
                    ++counts[note];
                velocities[note] = message.getVelocity();
            }
        }
        else if (counts[note] > 0)
        {
            --counts[note];
        }
    }
    bool pedalSent = false;
    for (int note = 0; note < 128; ++note)
    {
        if (counts[static_cast<size_t>(note)] == 0 || table.at(channel, note) != 0)
            continue;
        if (!pedalSent)
        {
            midi.addEvent(juce::MidiMessage::controllerEvent(channel, 64, 127), 0);
            pedalSent = true;
        }
        midi.addEvent(juce::MidiMessage::noteOn(channel, note, velocities[static_cast<size_t>(note)]), 0);
        midi.addEvent(juce::MidiMessage::noteOff(channel, note, static_cast<juce::uint8>(0)), 0);
    }
}

void chaseSequenceNoteOns(const juce::MidiMessageSequence& sequence, juce::MidiBuffer& midi,
                          int forcedChannel, double time) noexcept
{
    if (!(time > 0.0) || sequence.getNumEvents() == 0)
        return;
    NoteStateTable held;
    NoteStateTable velocities;
    // Rows by the events' own channels; the forced channel applies on output.
    noteStateAt(sequence, 0, held, velocities, time);
    const bool forced = forcedChannel >= 1 && forcedChannel <= 16;
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            if (held.at(channel, note) > 0)
                midi.addEvent(juce::MidiMessage::noteOn(forced ? forcedChannel : channel, note,
                                                        velocities.at(channel, note)),
                              0);
}

//==============================================================================
bool MidiCaptureRing::isCapturedKind(const std::uint8_t* data, int size) noexcept
{
    if (data == nullptr || size < 2 || size > 3)
        return false;
    const int kind = data[0] & 0xF0;
    if (kind == 0x80 || kind == 0x90 || kind == 0xA0 || kind == 0xD0 || kind == 0xE0)
        return true;
    return kind == 0xB0 && size == 3 && data[1] <= 119;
}

std::uint32_t MidiCaptureRing::pack(const std::uint8_t* data, int size) noexcept
{
    const std::uint32_t b0 = size > 0 ? data[0] : 0;
    const std::uint32_t b1 = size > 1 ? data[1] : 0;
    const std::uint32_t b2 = size > 2 ? data[2] : 0;
    return b0 | (b1 << 8) | (b2 << 16) | (static_cast<std::uint32_t>(size) << 24);
}

void MidiCaptureRing::write(std::uint32_t message, double beats) noexcept
{
    const auto count = counter.load(std::memory_order_relaxed);
    auto& entry = entries[count & (capacity - 1)];
    entry.sequence.store(-1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    entry.message.store(message, std::memory_order_relaxed);
    entry.beats.store(beats, std::memory_order_relaxed);
    entry.extra[0].store(0, std::memory_order_relaxed);
    entry.extra[1].store(0, std::memory_order_relaxed);
    entry.sequence.store(static_cast<std::int32_t>(count), std::memory_order_release);
    counter.store(count + 1, std::memory_order_release);
}

void MidiCaptureRing::writeStamped(std::uint32_t message, double beats, double hostTime,
                                   const Stamp* stamp) noexcept
{
    const auto count = counter.load(std::memory_order_relaxed);
    auto& entry = entries[count & (capacity - 1)];
    entry.sequence.store(-1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    entry.message.store(message, std::memory_order_relaxed);
    entry.beats.store(beats, std::memory_order_relaxed);
    entry.extra[0].store(std::bit_cast<std::uint64_t>(hostTime), std::memory_order_relaxed);
    const Stamp none;
    const auto& s = stamp != nullptr ? *stamp : none;
    entry.extra[1].store(std::bit_cast<std::uint64_t>(s.hostSeconds), std::memory_order_relaxed);
    entry.extra[2].store(static_cast<std::uint64_t>(s.blockStart), std::memory_order_relaxed);
    entry.extra[3].store(std::bit_cast<std::uint64_t>(stamp != nullptr ? s.sampleRate : 0.0),
                         std::memory_order_relaxed);
    entry.extra[4].store(static_cast<std::uint32_t>(s.blockLength) |
                             (static_cast<std::uint64_t>(s.rolling ? 1 : 0) << 32),
                         std::memory_order_relaxed);
    entry.sequence.store(static_cast<std::int32_t>(count), std::memory_order_release);
    counter.store(count + 1, std::memory_order_release);
}

int MidiCaptureRing::readSince(std::uint32_t& cursor, Read* out, int maxCount) const noexcept
{
    const auto end = counter.load(std::memory_order_acquire);
    auto start = cursor;
    if (end - start > static_cast<std::uint32_t>(capacity))
        start = end - capacity;
    int written = 0;
    for (auto i = start; i != end && written < maxCount; ++i)
    {
        const auto& entry = entries[i & (capacity - 1)];
        if (entry.sequence.load(std::memory_order_acquire) != static_cast<std::int32_t>(i))
            continue;
        Read read{entry.message.load(std::memory_order_relaxed), entry.beats.load(std::memory_order_relaxed)};
        read.hostTime = std::bit_cast<double>(entry.extra[0].load(std::memory_order_relaxed));
        if (read.hostTime != 0.0)
        {
            read.stampHostSeconds = std::bit_cast<double>(entry.extra[1].load(std::memory_order_relaxed));
            read.stampBlockStart = static_cast<std::int64_t>(entry.extra[2].load(std::memory_order_relaxed));
            read.stampSampleRate = std::bit_cast<double>(entry.extra[3].load(std::memory_order_relaxed));
            const auto packed = entry.extra[4].load(std::memory_order_relaxed);
            read.stampBlockLength = static_cast<std::int32_t>(packed & 0xffffffffu);
            read.stampRolling = (packed >> 32) != 0;
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        if (entry.sequence.load(std::memory_order_relaxed) != static_cast<std::int32_t>(i))
            continue;
        out[written++] = read;
    }
    cursor = end;
    return written;
}
} // namespace Corvane
