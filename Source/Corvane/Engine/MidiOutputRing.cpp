#include "Corvane/Engine/MidiOutputRing.h"

#include <cstring>

namespace Corvane
{
bool makeMidiOutRecord(MidiOutEvent& out, const std::uint8_t* data, int length, const juce::String* portName,
                       int samplePosition) noexcept
{
    if (data == nullptr || length < 1 || length > 64)
        return false;
    out.hasPort = portName != nullptr ? 1 : 0;
    out.samplePosition = samplePosition;
    out.length = static_cast<std::uint8_t>(length);
    std::memcpy(out.message, data, static_cast<size_t>(length));
    std::memset(out.portName, 0, sizeof(out.portName));
    if (portName != nullptr)
    {
        // Cut to 127 bytes without splitting a UTF-8 sequence.
        const char* text = portName->toRawUTF8();
        size_t n = std::strlen(text);
        if (n > sizeof(out.portName) - 1)
        {
            n = sizeof(out.portName) - 1;
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
                --n;
        }
        std::memcpy(out.portName, text, n);
    }
    return true;
}

void MidiOutList::append(const std::uint8_t* data, int length, const juce::String* portName,
                         int samplePosition) noexcept
{
    if (count >= capacity || !makeMidiOutRecord(events[static_cast<size_t>(count)], data, length, portName,
                                                 samplePosition))
    {
        ++overflow;
        return;
    }
    ++count;
}

MidiOutputRing::MidiOutputRing() : slots(new MidiOutEvent[capacity]) {}

void MidiOutputRing::push(const MidiOutEvent& event) noexcept
{
    const auto written = writeCount.load(std::memory_order_relaxed);
    if (written - readCount.load(std::memory_order_acquire) >= static_cast<std::uint64_t>(capacity))
    {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    slots[written % capacity] = event;
    writeCount.store(written + 1, std::memory_order_release);
}

bool MidiOutputRing::pop(MidiOutEvent& out) noexcept
{
    const auto read = readCount.load(std::memory_order_relaxed);
    if (read == writeCount.load(std::memory_order_acquire))
        return false;
    out = slots[read % capacity];
    readCount.store(read + 1, std::memory_order_release);
    return true;
}

void moveJobMidiOutToRing(MidiOutList& list, MidiOutputRing& ring) noexcept
{
    for (int i = 0; i < list.count; ++i)
        ring.push(list.events[static_cast<size_t>(i)]);
    if (list.overflow > 0)
        ring.addDropped(static_cast<std::uint64_t>(list.overflow));
    list.clear();
}

int drainMidiOutputRing(MidiOutputRing& ring, int maxRecords, const DefaultMidiOutputCallback& toDefault,
                        const NamedMidiOutputCallback& toNamed)
{
    if (maxRecords <= 0)
        return 0;
    juce::MidiBuffer pending;
    MidiOutEvent event;
    int taken = 0;
    while (taken < maxRecords && ring.pop(event))
    {
        ++taken;
        const juce::MidiMessage message(event.message, event.length);
        if (event.hasPort == 0)
        {
            pending.addEvent(message, event.samplePosition);
            continue;
        }
        if (!pending.isEmpty() && toDefault)
            toDefault(pending);
        pending.clear();
        if (toNamed)
        {
            juce::MidiBuffer single;
            single.addEvent(message, event.samplePosition);
            toNamed(juce::String::fromUTF8(event.portName), single);
        }
    }
    if (!pending.isEmpty() && toDefault)
        toDefault(pending);
    return taken;
}
} // namespace Corvane
