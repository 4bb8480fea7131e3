#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/TrackMidiStages.h"

#include <cmath>

namespace Corvane
{
EngineMidiState::EngineMidiState()
{
    constexpr int bytes = 4096;
    for (auto& buffer : live)
        buffer.ensureSize(bytes);
    for (auto& buffer : pending)
        buffer.ensureSize(bytes);
    focusedLive.ensureSize(bytes);
    controllerMidi.ensureSize(bytes);
    uiQueue.ensureSize(bytes);
}
} // namespace Corvane

//==============================================================================
void HostAudioProcessor::runLiveInputStage(const juce::AudioBuffer<float>& buffer, int numSamples,
                                           bool offline) noexcept
{
    const int n = std::min(numSamples, buffer.getNumSamples());
    const int bufferChannels = buffer.getNumChannels();

    // Input copy for tracks whose monitor switch is on.
    if (monitoredMaskDirty.exchange(false))
    {
        std::uint64_t words[2] = {0, 0};
        for (int t = 0; t < trackSlotCount; ++t)
            if (const auto* track = trackSlots[static_cast<size_t>(t)].get();
                track != nullptr && track->monitorEnabled.load(std::memory_order_relaxed))
                words[t >> 6] |= 1ull << (t & 63);
        monitoredTrackMask[0].store(words[0], std::memory_order_relaxed);
        monitoredTrackMask[1].store(words[1], std::memory_order_relaxed);
    }
    const bool monitored = (monitoredTrackMask[0].load(std::memory_order_relaxed) |
                            monitoredTrackMask[1].load(std::memory_order_relaxed)) != 0;
    if (monitored && bufferChannels > 0 && n > 0 && !offline)
    {
        const int k = std::min({std::max(getTotalNumInputChannels(), 1), bufferChannels,
                                inputCopyBuffer.getNumChannels()});
        const int length = std::min(n, inputCopyBuffer.getNumSamples());
        for (int c = 0; c < k; ++c)
        {
            if (buffer.hasBeenCleared())
                juce::FloatVectorOperations::clear(inputCopyBuffer.getWritePointer(c), length);
            else
                inputCopyBuffer.copyFrom(c, 0, buffer, c, 0, length);
        }
    }

    // Live input sidechain sources.
    const std::uint32_t sidechainMask = offline ? 0u : sidechainInputMask.load(std::memory_order_relaxed);
    for (int c = 0; c < maxInputChannels; ++c)
    {
        const bool eligible = c < bufferChannels && ((sidechainMask >> c) & 1u) != 0 && n >= 1;
        auto& target = inputSidechainBuffers[static_cast<size_t>(c)];
        if (eligible && target.getNumChannels() >= 2 && target.getNumSamples() >= 1)
        {
            const int m = std::min(target.getNumSamples(), n);
            for (int channel = 0; channel < 2; ++channel)
            {
                if (buffer.hasBeenCleared())
                {
                    if (!target.hasBeenCleared())
                        juce::FloatVectorOperations::clear(target.getWritePointer(channel), m);
                }
                else
                {
                    target.copyFrom(channel, 0, buffer, c, 0, m);
                }
            }
        }
        inputSidechainHoldsInput[static_cast<size_t>(c)] = eligible ? 1 : 0;
    }

    // Input channels heard directly on the master.
    if (offline)
    {
        previousListenMask = 0;
        listenTarget = 0.0f;
        listenLevel = 0.0f;
        listenPresent = false;
        return;
    }
    const std::uint32_t mask = inputListenMask.load(std::memory_order_relaxed);
    listenTarget = mask != 0 ? 1.0f : 0.0f;
    const std::uint32_t active = mask | previousListenMask;
    previousListenMask = mask;
    listenPresent = false;
    if (active != 0 && n >= 1 && (listenTarget > 0.0f || listenLevel > 0.0f) && listenBuffer.getNumChannels() >= 2)
    {
        const int length = std::min(n, listenBuffer.getNumSamples());
        listenBuffer.clear();
        const int channels = std::min({getTotalNumInputChannels(), bufferChannels, maxInputChannels});
        for (int c = 0; c < channels; ++c)
        {
            if (((active >> c) & 1u) == 0 || buffer.hasBeenCleared())
                continue;
            listenBuffer.addFrom(0, 0, buffer, c, 0, length);
            listenBuffer.addFrom(1, 0, buffer, c, 0, length);
        }
        listenPresent = true;
    }
}

void HostAudioProcessor::mixInputListen() noexcept
{
    if (listenPresent && masterMixBuffer.getNumChannels() >= 2 && (listenLevel > 0.0f || listenTarget > 0.0f) &&
        !listenBuffer.hasBeenCleared())
    {
        const int m = std::min(masterMixBuffer.getNumSamples(), listenBuffer.getNumSamples());
        if (m > 0)
            for (int c = 0; c < 2; ++c)
                masterMixBuffer.addFromWithRamp(c, 0, listenBuffer.getReadPointer(c), m, listenLevel,
                                                listenLevel + (listenTarget - listenLevel) *
                                                                  static_cast<float>(m - 1) / static_cast<float>(m));
    }
    listenLevel = listenTarget;
}

//==============================================================================
void HostAudioProcessor::gatherBlockMidi(bool offline) noexcept
{
    auto& io = midiIo;
    io.firstSegment = true;
    io.focusedLive.clear();
    deviceMidiConsumer.clear();
    addressedMidiConsumer.clear();

    // MIDI for the tracks: what they left untaken stays; the routes of the
    // previous block arrive now.
    for (int t = 0; t < trackSlotCount; ++t)
    {
        const auto slot = static_cast<size_t>(t);
        if (io.taken[slot] != 0)
            io.live[slot].clear();
        io.taken[slot] = 0;
        if (!io.pending[slot].isEmpty())
        {
            io.live[slot].addEvents(io.pending[slot], 0, -1, 0);
            io.pending[slot].clear();
        }
    }
    if (offline)
        return;

    if (io.uiQueueLock.tryEnter())
    {
        if (!io.uiQueue.isEmpty())
        {
            io.focusedLive.addEvents(io.uiQueue, 0, -1, 0);
            io.uiQueue.clear();
        }
        io.uiQueueLock.exit();
    }
    if (deviceMidiLock.tryEnter())
    {
        if (!deviceMidiProducer.empty())
            deviceMidiProducer.swap(deviceMidiConsumer);
        deviceMidiLock.exit();
    }
    io.controllerMidi.clear();
    auto isControl = [](const juce::MidiMessage& m)
    { return m.isController() || m.isPitchWheel() || m.isChannelPressure() || m.isAftertouch(); };
    for (const auto& entry : deviceMidiConsumer)
        if (isControl(entry.message))
            io.controllerMidi.addEvent(entry.message, 0);
    for (const auto metadata : io.focusedLive)
        if (const auto message = metadata.getMessage(); isControl(message))
            io.controllerMidi.addEvent(message, metadata.samplePosition);
    if (addressedMidiLock.tryEnter())
    {
        if (!addressedMidiProducer.empty())
            addressedMidiProducer.swap(addressedMidiConsumer);
        addressedMidiLock.exit();
    }
}

void HostAudioProcessor::queueDeviceMidi(const juce::String& sourceName, const juce::MidiMessage& message)
{
    const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    const double stamp = message.getTimeStamp();
    const juce::ScopedLock hold(deviceMidiLock);
    deviceMidiProducer.push_back({sourceName, message, std::isfinite(stamp) && stamp > 0.0 ? std::min(stamp, now) : now});
}

void HostAudioProcessor::queueUiMidi(const juce::MidiMessage& message)
{
    const juce::ScopedLock hold(midiIo.uiQueueLock);
    midiIo.uiQueue.addEvent(message, 0);
}

void HostAudioProcessor::queueAddressedMidi(int trackIndex, int subAddress, const juce::MidiMessage& message)
{
    const juce::ScopedLock hold(addressedMidiLock);
    addressedMidiProducer.push_back({trackIndex, subAddress, message});
}

void HostAudioProcessor::queueMidiBufferOut(const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        Corvane::MidiOutEvent event;
        if (Corvane::makeMidiOutRecord(event, metadata.data, metadata.numBytes, nullptr, metadata.samplePosition))
            midiIo.outputRing.push(event);
        else
            midiIo.outputRing.addDropped(1);
    }
}

void HostAudioProcessor::queueMidiMessageOut(const juce::MidiMessage& message, const juce::String& portName) noexcept
{
    Corvane::MidiOutEvent event;
    if (Corvane::makeMidiOutRecord(event, message.getRawData(), message.getRawDataSize(), &portName, 0))
        midiIo.outputRing.push(event);
    else
        midiIo.outputRing.addDropped(1);
}

int HostAudioProcessor::drainMidiOutput(int maxRecords)
{
    Corvane::RtSanity::check("HostAudioProcessor::drainMidiOutput");
    return Corvane::drainMidiOutputRing(midiIo.outputRing, maxRecords, midiIo.defaultOutput, midiIo.namedOutput);
}

void HostAudioProcessor::setMidiOutputCallbacks(Corvane::DefaultMidiOutputCallback toDefault,
                                                Corvane::NamedMidiOutputCallback toNamed)
{
    midiIo.defaultOutput = std::move(toDefault);
    midiIo.namedOutput = std::move(toNamed);
}
