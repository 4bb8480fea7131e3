#include "Corvane/Engine/MidiActivityMonitor.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

float unit(int value) noexcept
{
    return std::clamp(static_cast<float>(value) / 127.0f, 0.0f, 1.0f);
}

int kindOf(std::uint8_t status) noexcept
{
    switch (status & 0xF0)
    {
    case 0x80:
        return 1;
    case 0x90:
        return 0; // a zero velocity is decided by the caller
    case 0xA0:
        return 4;
    case 0xB0:
        return 2;
    case 0xC0:
        return 6;
    case 0xD0:
        return 5;
    case 0xE0:
        return 3;
    default:
        return status == 0xF0 ? 7 : 8;
    }
}
} // namespace

std::uint64_t MidiActivityMonitor::pack(const std::uint8_t* data, int size) noexcept
{
    if (data == nullptr || size < 1)
        return 8;
    const std::uint8_t status = data[0];
    const std::uint64_t first = size > 1 ? data[1] : 0;
    const std::uint64_t second = size > 2 ? data[2] : 0;
    int kind = kindOf(status);
    if (kind == 0 && second == 0)
        kind = 1;
    const std::uint64_t channel = status < 0xF0 ? static_cast<std::uint64_t>((status & 0x0F) + 1) : 0;
    switch (kind)
    {
    case 3:
        return 3 | channel << 8 | (first | second << 7) << 32;
    case 5:
    case 6:
        return static_cast<std::uint64_t>(kind) | channel << 8 | first << 16;
    case 7:
        return 7 | static_cast<std::uint64_t>(std::clamp(size - 2, 0, 65535)) << 48;
    case 8:
        return 8 | channel << 8 | static_cast<std::uint64_t>(status & 0xF0) << 16;
    default:
        return static_cast<std::uint64_t>(kind) | channel << 8 | first << 16 | second << 24;
    }
}

void MidiActivityMonitor::append(std::uint64_t event) noexcept
{
    const auto n = written.load(relaxed);
    auto& entry = ring[static_cast<size_t>(static_cast<std::uint32_t>(n) % ringSize)];
    entry.sequence.store(-1, relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    entry.event.store(event, relaxed);
    entry.sequence.store(n, std::memory_order_release);
    written.store(n + 1, std::memory_order_release);
}

void MidiActivityMonitor::releaseChannelNotes(int channel) noexcept
{
    for (size_t note = 0; note < 128; ++note)
        if (held[note].load(relaxed) > 0 && channelOfNote[note].load(relaxed) == channel)
        {
            held[note].store(0, relaxed);
            velocity[note].store(0.0f, relaxed);
            notePressure[note].store(0.0f, relaxed);
        }
}

void MidiActivityMonitor::record(const std::uint8_t* data, int size) noexcept
{
    if (data == nullptr || size < 1)
        return;
    const std::uint8_t status = data[0];
    const int first = size > 1 ? data[1] : 0;
    const int second = size > 2 ? data[2] : 0;
    const int channel = status < 0xF0 ? (status & 0x0F) + 1 : 0;
    const auto channelIndex = static_cast<size_t>(std::clamp(channel, 1, 16) - 1);
    const int kind = kindOf(status);
    const bool noteMessage = kind == 0 || kind == 1 || kind == 4;
    if (noteMessage && first > 127)
        return;
    const auto note = static_cast<size_t>(first);

    if (kind == 0 && second > 0)
    {
        const float level = unit(second);
        const float old = peak[note].load(relaxed);
        peak[note].store(std::max(std::isfinite(old) ? old : 0.0f, level), relaxed);
        held[note].store(std::max(held[note].load(relaxed), 0) + 1, relaxed);
        velocity[note].store(level, relaxed);
        channelOfNote[note].store(channel, relaxed);
    }
    else if (kind == 0 || kind == 1)
    {
        const int old = held[note].load(relaxed);
        held[note].store(std::max(1, old) - 1, relaxed);
        if (old < 2)
        {
            velocity[note].store(0.0f, relaxed);
            notePressure[note].store(0.0f, relaxed);
        }
    }
    else if (kind == 4)
    {
        notePressure[note].store(unit(second), relaxed);
    }
    else if (kind == 3)
    {
        const int value = first | second << 7;
        bend[channelIndex].store(std::clamp((value - 8192) * (1.0f / 8192.0f), -1.0f, 1.0f), relaxed);
    }
    else if (kind == 2)
    {
        if (first == 123 || first == 120)
            releaseChannelNotes(channel);
        const float v = unit(second);
        if (first == 121)
        {
            bend[channelIndex].store(0.0f, relaxed);
            modWheel[channelIndex].store(0.0f, relaxed);
            portaOn[channelIndex].store(0, relaxed);
            for (size_t n = 0; n < 128; ++n)
                if (channelOfNote[n].load(relaxed) == channel)
                    notePressure[n].store(0.0f, relaxed);
        }
        else if (first == 1)
        {
            modWheel[channelIndex].store(v, relaxed);
        }
        else if (first == 5 || first == 84)
        {
            portaTime[channelIndex].store(v, relaxed);
            if (first == 84 && second > 0)
                portaOn[channelIndex].store(1, relaxed);
        }
        else if (first == 65)
        {
            portaOn[channelIndex].store(second >= 64 ? 1 : 0, relaxed);
        }
    }
    else if (kind == 5)
    {
        const float v = unit(first);
        for (size_t n = 0; n < 128; ++n)
            if (held[n].load(relaxed) > 0 && channelOfNote[n].load(relaxed) == channel)
                notePressure[n].store(v, relaxed);
    }
    append(pack(data, size));
}

void MidiActivityMonitor::decay(float factor) noexcept
{
    auto fade = [](std::atomic<float>& value, float by)
    {
        const float v = value.load(relaxed) * by;
        value.store(!std::isfinite(v) || v < 0.0001f ? 0.0f : v, relaxed);
    };
    for (size_t n = 0; n < 128; ++n)
    {
        fade(peak[n], factor);
        fade(notePressure[n], 0.96f);
    }
}

void MidiActivityMonitor::readEvents(std::int32_t& cursor, std::vector<Event>& out) const
{
    const auto w = written.load(std::memory_order_acquire);
    if (static_cast<std::int64_t>(w) - cursor > ringSize)
        cursor = w - ringSize;
    for (; cursor < w; ++cursor)
    {
        const auto& entry = ring[static_cast<size_t>(static_cast<std::uint32_t>(cursor) % ringSize)];
        const auto before = entry.sequence.load(std::memory_order_acquire);
        const auto event = entry.event.load(relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        const auto after = entry.sequence.load(relaxed);
        if (before == cursor && after == cursor)
            out.push_back({event & 0xFFFFFFFFFFFFull, static_cast<std::uint32_t>(event >> 48)});
    }
}

void MidiActivityMonitor::clear() noexcept
{
    for (size_t n = 0; n < 128; ++n)
    {
        held[n].store(0, relaxed);
        velocity[n].store(0.0f, relaxed);
        notePressure[n].store(0.0f, relaxed);
        channelOfNote[n].store(0, relaxed);
    }
    for (size_t c = 0; c < 16; ++c)
    {
        bend[c].store(0.0f, relaxed);
        modWheel[c].store(0.0f, relaxed);
        portaTime[c].store(0.0f, relaxed);
        portaOn[c].store(0, relaxed);
    }
}

void MidiActivityMonitor::reset() noexcept
{
    clear();
    for (auto& level : peak)
        level.store(0.0f, relaxed);
}
} // namespace Corvane
