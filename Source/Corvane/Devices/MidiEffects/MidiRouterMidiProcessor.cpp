#include "Corvane/Devices/MidiEffects/MidiRouterMidiProcessor.h"

#include <chrono>
#include <thread>

namespace Corvane
{
namespace
{
using CorvaneStore::MidiRouterConfig;
using CorvaneStore::MidiRouterOutput;

bool routesToTrack(const MidiRouterOutput& output) noexcept
{
    return output.enabled && output.type == MidiRouterOutput::trackTarget && output.targetId.isNotEmpty();
}

std::vector<juce::String> trackTargets(const MidiRouterConfig& config)
{
    std::vector<juce::String> ids;
    for (const auto& output : config.outputs)
        if (routesToTrack(output))
            ids.push_back(output.targetId);
    return ids;
}
} // namespace

juce::MidiMessage MidiRouterMidiProcessor::RoutedEvent::message() const
{
    return juce::MidiMessage(data(), size, static_cast<double>(samplePosition));
}

MidiRouterMidiProcessor::MidiRouterMidiProcessor() : events(maxRoutedEvents)
{
    for (auto& snapshot : snapshots)
        build(snapshot, config);
}

void MidiRouterMidiProcessor::build(RouterSnapshot& s, const MidiRouterConfig& c)
{
    s.consumeInput = c.consumeInput;
    s.sendNotes = c.sendNotes;
    s.sendVelocity = c.sendVelocity;
    s.sendAftertouch = c.sendAftertouch;
    s.sendChannelPressure = c.sendChannelPressure;
    s.sendPitchBend = c.sendPitchBend;
    s.sendModWheel = c.sendModWheel;
    s.sendOtherCC = c.sendOtherCC;
    s.sendProgramChange = c.sendProgramChange;
    s.noteRangeLow = juce::jlimit(0, 127, static_cast<int>(c.noteRangeLow));
    s.noteRangeHigh = juce::jlimit(s.noteRangeLow, 127, static_cast<int>(c.noteRangeHigh));
    s.outputs = c.outputs;
    s.noteCounts.assign(c.outputs.size(), NoteCountBlock{});
    s.carryFrom.assign(c.outputs.size(), -1);
    s.releaseMask = 0;
    s.releaseAll = false;
}

void MidiRouterMidiProcessor::prepare(double, int)
{
    for (auto& snapshot : snapshots)
        for (auto& block : snapshot.noteCounts)
            block.fill(0);
    activeIndex.store(latestIndex.load());
    heldIndex.store(latestIndex.load());
    claimIndex.store(latestIndex.load());
    appliedGeneration.store(publishedGeneration.load());
    longStorage.resize(longMessageBytes);
    eventCount = 0;
    longUsed = 0;
}

void MidiRouterMidiProcessor::reset()
{
    for (const auto index : {latestIndex.load(), activeIndex.load()})
        for (auto& block : snapshots[static_cast<size_t>(index)].noteCounts)
            block.fill(0);
    eventCount = 0;
    longUsed = 0;
}

juce::var MidiRouterMidiProcessor::getState() const
{
    return config.toVar();
}

int MidiRouterMidiProcessor::chooseFreeSlot()
{
    // A slot is always free between blocks; one block between its take-over
    // and the delivery may hold a third, so wait for it to finish.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    for (;;)
    {
        const auto latest = latestIndex.load();
        const auto active = activeIndex.load();
        const auto held = heldIndex.load();
        const auto claimed = claimIndex.load();
        for (int step = 1; step <= 3; ++step)
        {
            const auto k = (lastWrittenIndex + step) % 3;
            if (k != latest && k != active && k != held && k != claimed)
                return k;
        }
        if (std::chrono::steady_clock::now() > deadline)
        {
            // No audio thread finished its block in time: it is not running.
            heldIndex.store(active);
            claimIndex.store(active);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void MidiRouterMidiProcessor::setState(const juce::var& state)
{
    auto next = MidiRouterConfig::fromVar(state);
    const auto routingChanged = trackTargets(config) != trackTargets(next);

    const auto slot = chooseFreeSlot();
    lastWrittenIndex = slot;
    auto& snapshot = snapshots[static_cast<size_t>(slot)];
    build(snapshot, next);

    if (appliedGeneration.load(std::memory_order_acquire) == publishedGeneration.load())
    {
        const auto& old = config.outputs;
        for (size_t i = 0; i < old.size() && i < 64; ++i)
        {
            const auto bit = std::uint64_t{1} << i;
            if (!next.sendNotes || !old[i].enabled || old[i].targetId.isEmpty())
            {
                snapshot.releaseMask |= bit;
                continue;
            }
            auto carried = false;
            for (size_t j = 0; j < next.outputs.size(); ++j)
            {
                const auto& candidate = next.outputs[j];
                if (candidate.enabled && candidate.type == old[i].type &&
                    candidate.targetId == old[i].targetId && candidate.remapChannel == old[i].remapChannel)
                {
                    snapshot.carryFrom[j] = static_cast<std::int32_t>(i);
                    carried = true;
                    break;
                }
            }
            if (!carried)
                snapshot.releaseMask |= bit;
        }
    }
    else
    {
        snapshot.releaseAll = true;
    }

    config = std::move(next);
    latestIndex.store(slot, std::memory_order_release);
    publishedGeneration.fetch_add(1, std::memory_order_release);
    if (routingChanged && onRoutingChanged)
        onRoutingChanged();
}

int MidiRouterMidiProcessor::getMidiRouteTargets(juce::String* out, int maxTargets)
{
    const auto& snapshot = snapshots[static_cast<size_t>(latestIndex.load())];
    auto count = 0;
    for (const auto& output : snapshot.outputs)
        if (routesToTrack(output))
        {
            if (out != nullptr && count < maxTargets)
                out[count] = output.targetId;
            ++count;
        }
    return count;
}

const CorvaneStore::MidiRouterOutput*
MidiRouterMidiProcessor::outputOf(const RoutedEvent& event) const noexcept
{
    const auto& outputs = snapshots[event.snapshotIndex % 3].outputs;
    return event.outputIndex < outputs.size() ? &outputs[event.outputIndex] : nullptr;
}

bool MidiRouterMidiProcessor::routedMidiAt(int index, RoutedMidi& out) const noexcept
{
    if (index < 0 || index >= eventCount)
        return false;
    const auto& event = events[static_cast<size_t>(index)];
    const auto* output = outputOf(event);
    if (output == nullptr)
        return false;
    out.data = event.data();
    out.size = event.size;
    out.samplePosition = event.samplePosition;
    out.kind = output->type == CorvaneStore::MidiRouterOutput::deviceTarget ? 1 : 0;
    out.name = output->targetName.isNotEmpty() ? &output->targetName : &output->targetId;
    out.loopBack = false;
    return true;
}

void MidiRouterMidiProcessor::finishDelivery() noexcept
{
    eventCount = 0;
    longUsed = 0;
    heldIndex.store(activeIndex.load());
}

void MidiRouterMidiProcessor::append(int snapshotIndex, int outputIndex, const juce::uint8* bytes, int size,
                                     int position, bool consume, bool isNoteOff) noexcept
{
    if (eventCount >= (isNoteOff ? maxRoutedEvents : maxRoutedNoteOns) || size <= 0)
        return;
    auto& event = events[static_cast<size_t>(eventCount)];
    if (size <= inlineBytes)
    {
        std::copy(bytes, bytes + size, event.bytes);
        event.longData = nullptr;
    }
    else
    {
        // Long copies live in storage made in prepare; one that does not fit is dropped.
        if (longUsed + size > static_cast<int>(longStorage.size()))
            return;
        auto* target = longStorage.data() + longUsed;
        std::copy(bytes, bytes + size, target);
        longUsed += size;
        event.longData = target;
    }
    event.size = size;
    event.snapshotIndex = static_cast<juce::uint8>(snapshotIndex);
    event.outputIndex = static_cast<juce::uint16>(outputIndex);
    event.samplePosition = position;
    event.consume = consume;
    ++eventCount;
}

void MidiRouterMidiProcessor::endOpenNotes(int snapshotIndex, int outputIndex) noexcept
{
    auto& s = snapshots[static_cast<size_t>(snapshotIndex)];
    auto& counts = s.noteCounts[static_cast<size_t>(outputIndex)];
    const auto& output = s.outputs[static_cast<size_t>(outputIndex)];
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
        {
            auto& count = counts[static_cast<size_t>((channel - 1) * 128 + note)];
            const auto outChannel =
                output.remapChannel >= 1 && output.remapChannel <= 16 ? output.remapChannel : channel;
            while (count > 0)
            {
                const juce::uint8 off[3]{static_cast<juce::uint8>(0x80 | (outChannel - 1)),
                                         static_cast<juce::uint8>(note), 0};
                append(snapshotIndex, outputIndex, off, 3, 0, s.consumeInput, true);
                --count;
            }
        }
}

bool MidiRouterMidiProcessor::filter(RouterSnapshot& s, int outputIndex, juce::uint8* bytes,
                                     int size) noexcept
{
    const auto& output = s.outputs[static_cast<size_t>(outputIndex)];
    const auto status = static_cast<int>(bytes[0]);
    const auto hasChannel = status >= 0x80 && status < 0xF0;
    if (!hasChannel)
        return true;
    const auto channel = (status & 0x0F) + 1;
    const auto channelPasses = output.sourceChannel == 0 || channel == output.sourceChannel;
    const auto outChannel =
        output.remapChannel >= 1 && output.remapChannel <= 16 ? output.remapChannel : channel;
    const auto kind = status & 0xF0;
    const auto note = size > 1 ? bytes[1] & 0x7F : 0;
    const auto inRange = note >= s.noteRangeLow && note <= s.noteRangeHigh;
    auto& counts = s.noteCounts[static_cast<size_t>(outputIndex)];
    auto& count = counts[static_cast<size_t>((channel - 1) * 128 + note)];
    const auto setChannel = [&] { bytes[0] = static_cast<juce::uint8>(kind | (outChannel - 1)); };

    const auto isNoteOn = size >= 3 && kind == 0x90 && bytes[2] > 0;
    const auto isNoteOff = size >= 3 && (kind == 0x80 || (kind == 0x90 && bytes[2] == 0));
    if (isNoteOn)
    {
        if (!s.sendNotes || !channelPasses || !inRange)
            return false;
        if (count < 255)
            ++count;
        setChannel();
        if (!s.sendVelocity)
            bytes[2] = 127;
        return true;
    }
    if (isNoteOff)
    {
        if (!s.sendNotes)
            return false;
        if (count > 0)
            --count;
        else if (!channelPasses || !inRange)
            return false;
        setChannel();
        return true;
    }
    if (!channelPasses)
        return false;
    auto accepted = true;
    switch (kind)
    {
    case 0xA0:
        accepted = s.sendAftertouch && inRange;
        break;
    case 0xD0:
        accepted = s.sendChannelPressure;
        break;
    case 0xE0:
        accepted = s.sendPitchBend;
        break;
    case 0xB0:
        accepted = note == 1 ? s.sendModWheel : s.sendOtherCC;
        break;
    case 0xC0:
        accepted = s.sendProgramChange;
        break;
    default:
        break;
    }
    if (accepted)
        setChannel();
    return accepted;
}

void MidiRouterMidiProcessor::process(juce::MidiBuffer& midi, int, double, double)
{
    const auto generation = publishedGeneration.load(std::memory_order_acquire);
    if (generation != appliedGeneration.load())
    {
        // Claim the newest slot before reading it; a state published in
        // between moves the claim on to the newer slot.
        auto latest = latestIndex.load();
        for (;;)
        {
            claimIndex.exchange(latest);
            const auto again = latestIndex.load();
            if (again == latest)
                break;
            latest = again;
        }
        const auto active = activeIndex.load();
        if (latest != active)
        {
            auto& oldSnapshot = snapshots[static_cast<size_t>(active)];
            auto& newSnapshot = snapshots[static_cast<size_t>(latest)];
            const auto oldCount = std::min(oldSnapshot.outputs.size(), oldSnapshot.noteCounts.size());
            for (size_t i = 0; i < oldCount; ++i)
                if (i >= 64 || newSnapshot.releaseAll || (newSnapshot.releaseMask >> i & 1u) != 0)
                    endOpenNotes(active, static_cast<int>(i));
            const auto newCount = std::min(newSnapshot.noteCounts.size(), newSnapshot.carryFrom.size());
            for (size_t i = 0; i < newCount; ++i)
            {
                const auto from = newSnapshot.carryFrom[i];
                if (from >= 0 && static_cast<size_t>(from) < oldSnapshot.noteCounts.size())
                    newSnapshot.noteCounts[i] = oldSnapshot.noteCounts[static_cast<size_t>(from)];
            }
            activeIndex.store(latest);
        }
        appliedGeneration.store(generation);
    }

    const auto index = activeIndex.load();
    auto& snapshot = snapshots[static_cast<size_t>(index)];
    if (snapshot.outputs.empty())
    {
        if (snapshot.consumeInput)
            midi.clear();
        return;
    }

    for (const auto metadata : midi)
    {
        const MidiEvent event(metadata);
        if (event.size <= 0)
            continue;
        const auto isNoteOff = event.isNoteOff();
        for (size_t i = 0; i < snapshot.outputs.size(); ++i)
        {
            const auto& output = snapshot.outputs[i];
            if (!output.enabled || output.targetId.isEmpty())
                continue;
            if (eventCount >= (isNoteOff ? maxRoutedEvents : maxRoutedNoteOns))
                continue;
            if (event.size <= inlineBytes)
            {
                juce::uint8 copy[inlineBytes];
                std::copy(event.data, event.data + event.size, copy);
                if (filter(snapshot, static_cast<int>(i), copy, event.size))
                    append(index, static_cast<int>(i), copy, event.size, event.position,
                           snapshot.consumeInput, isNoteOff);
            }
            else
            {
                // Long messages carry no channel: they pass unchanged.
                append(index, static_cast<int>(i), event.data, event.size, event.position,
                       snapshot.consumeInput, isNoteOff);
            }
        }
    }
    if (snapshot.consumeInput)
        midi.clear();
}
} // namespace Corvane
