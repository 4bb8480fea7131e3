#include "Corvane/Engine/MidiRecordingCapture.h"

#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/LauncherScheduler.h"
#include "Corvane/Engine/LauncherTake.h"
#include "Corvane/Music/TempoMap.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
void CountInMidiBuffer::push(const Record& record) noexcept
{
    if (count >= capacity)
    {
        for (int i = 1; i < capacity; ++i)
            records[static_cast<std::size_t>(i - 1)] = records[static_cast<std::size_t>(i)];
        count = capacity - 1;
    }
    records[static_cast<std::size_t>(count++)] = record;
}

namespace
{
struct CaptureBlock
{
    HostAudioProcessor* engine = nullptr;
    const BlockRenderContext* context = nullptr;
    const juce::MidiBuffer* live = nullptr;
    bool withDeviceEvents = false;
    int n = 1;
    double startBeat = 0.0;
    double endBeat = 0.0;
    bool stampValid = false;
    TransportAnchor anchor;
    bool stampRolling = false;
};

bool takesPart(const Track* track) noexcept
{
    return track != nullptr && track->recordArmed.load(std::memory_order_relaxed);
}

bool listensToDevices(const Track& track) noexcept
{
    const int kind = track.type.load(std::memory_order_relaxed);
    return kind == 0 || kind == 2;
}

bool filterAccepts(const Track& track, const juce::String& source, int channel) noexcept
{
    const auto* filter = track.midiState.inputFilter.current();
    if (filter == nullptr || filter->empty())
        return true;
    for (const auto& entry : *filter)
        if (entry.sourceName == source && (entry.channel == 0 || entry.channel == channel))
            return true;
    return false;
}

// Note-ons, note-offs and the sustain pedal: what the count-in keeps.
bool isCountInKind(const std::uint8_t* data, int size) noexcept
{
    if (!MidiCaptureRing::isCapturedKind(data, size) || size != 3)
        return false;
    const int kind = data[0] & 0xF0;
    return kind == 0x80 || kind == 0x90 || (kind == 0xB0 && data[1] == 64);
}

// A device event's sample offset in the block from the clock stamp; 0
// without a stamp or when it is more than a quarter second away.
double placedOffset(const CaptureBlock& block, double timeStamp) noexcept
{
    if (!block.stampValid)
        return 0.0;
    const double d = timeStamp - block.anchor.time;
    if (!std::isfinite(d) || std::abs(d) > 0.25)
        return 0.0;
    return std::min(d * block.anchor.sampleRate, static_cast<double>(block.anchor.blockLength));
}

template <typename Visit>
void forEachDeviceEvent(const CaptureBlock& block, const Track& track, Visit&& visit) noexcept
{
    if (!block.withDeviceEvents || !listensToDevices(track))
        return;
    for (const auto& entry : block.engine->deviceMidiConsumer)
    {
        const auto* data = entry.message.getRawData();
        const int size = entry.message.getRawDataSize();
        if (!MidiCaptureRing::isCapturedKind(data, size))
            continue;
        if (!filterAccepts(track, entry.sourceName, entry.message.getChannel()))
            continue;
        visit(data, size, entry.timeStamp);
    }
}

void captureCountInMidi(CaptureBlock& block) noexcept
{
    auto& engine = *block.engine;
    auto& buffer = *engine.midiRecording.countIn;
    const double offset = engine.midiRecording.recordOffset.load(std::memory_order_relaxed);
    for (int t = 0; t < HostAudioProcessor::trackSlotCount; ++t)
    {
        const auto* track = engine.trackSlots[static_cast<std::size_t>(t)].get();
        if (!takesPart(track))
            continue;
        auto append = [&](const std::uint8_t* data, int size, double time)
        {
            CountInMidiBuffer::Record record;
            record.time = time;
            record.track = t;
            record.length = size;
            for (int i = 0; i < 3; ++i)
                record.bytes[i] = i < size ? data[i] : 0;
            buffer.push(record);
        };
        for (const auto metadata : *block.live)
            if (isCountInKind(metadata.data, metadata.numBytes))
                append(metadata.data, metadata.numBytes, metadata.samplePosition + buffer.clock);
        forEachDeviceEvent(block, *track,
                           [&](const std::uint8_t* data, int size, double stamp)
                           {
                               if (isCountInKind(data, size))
                                   append(data, size, placedOffset(block, stamp) - offset + buffer.clock);
                           });
    }
    buffer.clock += block.n;
}

void flushCountInMidi(CaptureBlock& block, double beatsPerSample) noexcept
{
    auto& engine = *block.engine;
    auto& buffer = *engine.midiRecording.countIn;
    const auto startClock = engine.midiRecording.recordStartClock.load(std::memory_order_relaxed);
    const double r = startClock > 0 ? static_cast<double>(startClock) : buffer.clock;
    // Stable insertion sort by time.
    for (int i = 1; i < buffer.count; ++i)
    {
        const auto record = buffer.records[static_cast<std::size_t>(i)];
        int j = i;
        while (j > 0 && buffer.records[static_cast<std::size_t>(j - 1)].time > record.time)
        {
            buffer.records[static_cast<std::size_t>(j)] = buffer.records[static_cast<std::size_t>(j - 1)];
            --j;
        }
        buffer.records[static_cast<std::size_t>(j)] = record;
    }
    if (beatsPerSample > 0.0)
        for (int i = 0; i < buffer.count; ++i)
        {
            const auto& record = buffer.records[static_cast<std::size_t>(i)];
            if (record.track < 0 || record.track >= HostAudioProcessor::trackSlotCount)
                continue;
            auto* track = engine.trackSlots[static_cast<std::size_t>(record.track)].get();
            if (!takesPart(track))
                continue;
            // Notes of the count-in land just before the record start.
            track->midiState.captureRing.write(MidiCaptureRing::pack(record.bytes, record.length),
                                               block.startBeat - (r - record.time) * beatsPerSample);
        }
    buffer.count = 0;
    buffer.clock = 0.0;
}

void captureLauncherTakeMidi(CaptureBlock& block) noexcept
{
    auto& engine = *block.engine;
    const double l = (block.endBeat - block.startBeat) / block.n;
    const double launcherBeat = block.context->launcher;
    const auto startClock = engine.midiRecording.recordStartClock.load(std::memory_order_relaxed);
    for (int t = 0; t < HostAudioProcessor::trackSlotCount; ++t)
    {
        auto* track = engine.trackSlots[static_cast<std::size_t>(t)].get();
        if (!takesPart(track))
            continue;
        auto* take = engine.launcherTakeOfTrack(*track);
        if (take == nullptr || !take->isMidiActive())
            continue;
        const double latency = take->midiLatencySamples;
        if (take->getState() == LauncherTake::waiting && take->startsWithTransport)
        {
            // Kept on the take's own sample clock until the transport starts.
            for (const auto metadata : *block.live)
                if (MidiCaptureRing::isCapturedKind(metadata.data, metadata.numBytes))
                    take->rememberPreRollEvent(metadata.data, metadata.numBytes,
                                               std::max(metadata.samplePosition, 0) + take->preRollClock);
            forEachDeviceEvent(block, *track,
                               [&](const std::uint8_t* data, int size, double stamp) {
                                   take->rememberPreRollEvent(
                                       data, size, placedOffset(block, stamp) - latency + take->preRollClock);
                               });
            take->preRollClock += block.n;
            continue;
        }
        if (take->preRollCount > 0)
            take->flushPreRoll(l, startClock > 0 ? static_cast<double>(startClock) : -1.0);
        for (const auto metadata : *block.live)
            if (MidiCaptureRing::isCapturedKind(metadata.data, metadata.numBytes))
                take->recordMidiEvent(metadata.data, metadata.numBytes,
                                      std::max(metadata.samplePosition, 0) * l + launcherBeat -
                                          take->startBeat);
        forEachDeviceEvent(block, *track,
                           [&](const std::uint8_t* data, int size, double stamp)
                           {
                               take->recordMidiEvent(data, size,
                                                     (placedOffset(block, stamp) - latency) * l +
                                                         launcherBeat - take->startBeat);
                           });
    }
}

void captureIntoRings(CaptureBlock& block, double beatsPerSample) noexcept
{
    auto& engine = *block.engine;
    MidiCaptureRing::Stamp stamp;
    if (block.stampValid)
    {
        stamp.hostSeconds = block.anchor.time;
        stamp.blockStart = block.anchor.samplePosition;
        stamp.sampleRate = block.anchor.sampleRate;
        stamp.blockLength = block.anchor.blockLength;
        stamp.rolling = block.stampRolling;
    }
    for (int t = 0; t < HostAudioProcessor::trackSlotCount; ++t)
    {
        auto* track = engine.trackSlots[static_cast<std::size_t>(t)].get();
        if (!takesPart(track))
            continue;
        auto& ring = track->midiState.captureRing;
        for (const auto metadata : *block.live)
            if (MidiCaptureRing::isCapturedKind(metadata.data, metadata.numBytes))
                ring.write(MidiCaptureRing::pack(metadata.data, metadata.numBytes),
                           block.startBeat +
                               beatsPerSample * std::clamp(metadata.samplePosition, 0, block.n - 1));
        // Device events keep their host time; the message thread places them.
        forEachDeviceEvent(block, *track,
                           [&](const std::uint8_t* data, int size, double time)
                           {
                               ring.writeStamped(MidiCaptureRing::pack(data, size), block.startBeat, time,
                                                 block.stampValid ? &stamp : nullptr);
                           });
    }
}
} // namespace

void captureRecordedMidi(HostAudioProcessor& engine, const BlockRenderContext& context,
                         const juce::MidiBuffer& live, bool firstSegment) noexcept
{
    if (context.offline != 0)
        return;
    auto& state = engine.midiRecording;
    const auto serial = state.serial.load(std::memory_order_acquire);
    if (serial != state.lastSeenSerial)
    {
        state.countIn->count = 0;
        state.countIn->clock = 0.0;
        state.lastSeenSerial = serial;
    }
    const bool newTake = serial != 0 && serial != state.lastFlushedSerial;
    const bool countIn = newTake && context.rolling == 0;
    const bool recording = engine.recording.load(std::memory_order_acquire);
    const bool launcherRecords = engine.launcherSchedulerState->midiTakeActive;
    if (!recording && !launcherRecords && !countIn)
        return;

    static const juce::MidiBuffer none;
    CaptureBlock block;
    block.engine = &engine;
    block.context = &context;
    // The block's live MIDI and device events belong to its first segment.
    block.live = firstSegment ? &live : &none;
    block.withDeviceEvents = firstSegment;
    block.n = std::max(context.numSamples, 1);
    block.startBeat = context.startBeats;
    if (context.tempoMap != nullptr && context.contentPreview == 0 &&
        context.tempoMap->rampAtBeat(context.startBeats))
        block.endBeat = context.tempoMap->secondsToBeats(context.endSeconds);
    else
        block.endBeat =
            context.startBeats + (context.endSeconds - context.startSeconds) * context.tempo / 60.0;
    block.stampValid =
        engine.audioClockStamp.read(block.anchor, block.stampRolling) && block.anchor.sampleRate > 0.0;

    if (launcherRecords)
        captureLauncherTakeMidi(block);
    if (countIn)
    {
        captureCountInMidi(block);
        return;
    }
    if (!recording)
        return;
    const double beatsPerSample = (block.endBeat - block.startBeat) / block.n;
    if (newTake)
    {
        flushCountInMidi(block, beatsPerSample);
        state.lastFlushedSerial = serial;
    }
    captureIntoRings(block, beatsPerSample);
}
} // namespace Corvane
