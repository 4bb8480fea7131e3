#include "Corvane/Engine/HostAudioProcessor.h"

#include <algorithm>

namespace
{
bool isChannelSilence(const juce::MidiMessage& message)
{
    return message.isController() &&
           (message.getControllerNumber() == 123 || message.getControllerNumber() == 120);
}
} // namespace

//==============================================================================
// MIDI the user interface sends to one track.
void HostAudioProcessor::sendMidiToTrack(int trackIndex, int subAddress, const juce::MidiMessage& message)
{
    const bool noteOn = message.isNoteOn() && message.getVelocity() > 0;
    const bool noteOff = message.isNoteOff(true);
    {
        const juce::ScopedLock hold(uiHeldNotesLock);
        if (isChannelSilence(message))
        {
            const int channel = message.getChannel();
            uiHeldNotes.erase(std::remove_if(uiHeldNotes.begin(), uiHeldNotes.end(),
                                             [&](const Corvane::UiHeldNote& held) {
                                                 return held.trackIndex == trackIndex &&
                                                        held.channel == channel;
                                             }),
                              uiHeldNotes.end());
        }
        else if ((noteOn || noteOff) && message.getNoteNumber() <= 127)
        {
            const int note = message.getNoteNumber();
            const int channel = message.getChannel();
            uiHeldNotes.erase(std::remove_if(uiHeldNotes.begin(), uiHeldNotes.end(),
                                             [&](const Corvane::UiHeldNote& held)
                                             {
                                                 return held.trackIndex == trackIndex &&
                                                        held.subAddress == subAddress && held.note == note &&
                                                        held.channel == channel;
                                             }),
                              uiHeldNotes.end());
            if (noteOn)
            {
                uiHeldNotes.push_back({trackIndex, subAddress, note, std::clamp(channel, 1, 16),
                                       std::clamp(message.getVelocity() / 127.0f, 0.0f, 1.0f)});
                if (uiHeldNotes.size() > maxUiHeldNotes)
                    uiHeldNotes.erase(uiHeldNotes.begin());
            }
        }
    }

    const juce::ScopedLock hold(addressedMidiLock);
    if (noteOff)
    {
        // A press and release between two blocks vanish together.
        for (auto it = addressedMidiProducer.rbegin(); it != addressedMidiProducer.rend(); ++it)
        {
            const auto& queued = it->message;
            if (it->trackIndex == trackIndex && it->subAddress == subAddress && queued.isNoteOn() &&
                queued.getVelocity() > 0 && queued.getChannel() == message.getChannel() &&
                queued.getNoteNumber() == message.getNoteNumber())
            {
                addressedMidiProducer.erase(std::next(it).base());
                return;
            }
        }
    }
    addressedMidiProducer.push_back({trackIndex, subAddress, message});
}

void HostAudioProcessor::collectUiHeldNotes(int trackIndex, int highestSubAddress, float* velocities,
                                            int* channels, float* velocityMaxima) const
{
    const juce::ScopedLock hold(uiHeldNotesLock);
    for (const auto& held : uiHeldNotes)
    {
        if (held.trackIndex != trackIndex || held.subAddress > highestSubAddress || held.note < 0 ||
            held.note > 127)
            continue;
        const auto n = static_cast<size_t>(held.note);
        if (velocities != nullptr && held.velocity > velocities[n])
        {
            velocities[n] = held.velocity;
            if (channels != nullptr)
                channels[n] = held.channel;
        }
        if (velocityMaxima != nullptr && held.velocity > velocityMaxima[n])
            velocityMaxima[n] = held.velocity;
    }
}

//==============================================================================
// One-shot requests.
void HostAudioProcessor::startReferenceTone() noexcept
{
    referenceTonePhase.store(0.0);
    referenceToneEnabled.store(1);
}

void HostAudioProcessor::requestNoteFlushAndRelocate() noexcept
{
    noteFlushRequested.store(true);
    relocateRequested.store(true);
}

void HostAudioProcessor::rebuildAllTrackNotes()
{
    for (auto& track : trackSlots)
        if (track != nullptr)
            track->rebuildNotesFromContent(tempoMap);
}

//==============================================================================
// Readings.
HostAudioProcessor::EngineLatencyReport HostAudioProcessor::getLatencyReport() const noexcept
{
    EngineLatencyReport report;
    const auto* graph = graphPayload.current();
    if (graph == nullptr)
        return report;
    std::copy(std::begin(graph->ownLatency), std::end(graph->ownLatency), report.ownLatency.begin());
    std::copy(std::begin(graph->downstreamLatency), std::end(graph->downstreamLatency),
              report.downstreamLatency.begin());
    std::copy(std::begin(graph->compensationDelay), std::end(graph->compensationDelay),
              report.compensationDelay.begin());
    report.maxPathLatency = graph->maxPathLatency;
    report.masterChainLatency = graph->masterChainLatency;
    report.unevenOutputCount = graph->unevenOutputCount;
    report.uncompensatedBusCount = graph->uncompensatedBusCount;
    report.unevenRouteCount = graph->unevenRouteCount;
    return report;
}

bool HostAudioProcessor::masterLaneHasPoints(const juce::String& parameterId) const noexcept
{
    const auto* lanes = masterAutomationPayload.current();
    if (lanes == nullptr)
        return false;
    return std::any_of(lanes->begin(), lanes->end(),
                       [&parameterId](const AutomationLane& lane)
                       { return lane.parameterId == parameterId && !lane.points.empty(); });
}

int HostAudioProcessor::readScopeRing(std::uint64_t& cursor, float* left, float* right,
                                      int maxFrames) const noexcept
{
    if (maxFrames <= 0 || left == nullptr || right == nullptr || outputScope == nullptr)
        return 0;
    auto position = static_cast<std::int64_t>(cursor);
    const int count = outputScope->read(position, left, right, maxFrames);
    cursor = static_cast<std::uint64_t>(position);
    return count;
}

Track* HostAudioProcessor::findTrackByObjectId(std::uint64_t objectId, std::int32_t* slotOut) const noexcept
{
    if (objectId == 0 || objectId > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return nullptr;
    return findTrackById(static_cast<std::int64_t>(objectId), slotOut);
}

std::pair<float, float> HostAudioProcessor::getTrackBufferPeak(std::uint32_t slot) const noexcept
{
    return slot < trackSlotCount ? meterBank.trackOutputPeak(static_cast<int>(slot))
                                 : std::pair<float, float>{};
}

std::pair<float, float> HostAudioProcessor::getTrackLevelPair(std::uint32_t slot, bool second) const noexcept
{
    return slot < trackSlotCount ? meterBank.trackBlockPeak(static_cast<int>(slot), second ? 1 : 0)
                                 : std::pair<float, float>{};
}

std::pair<float, float> HostAudioProcessor::getTrackPeak(std::uint32_t slot) const noexcept
{
    return slot < trackSlotCount ? meterBank.trackChainInputPeak(static_cast<int>(slot))
                                 : std::pair<float, float>{};
}

std::pair<float, float> HostAudioProcessor::getTrackRmsSlow(std::uint32_t slot) const noexcept
{
    return slot < trackSlotCount ? meterBank.trackRmsSlow(static_cast<int>(slot)) : std::pair<float, float>{};
}

std::pair<float, float> HostAudioProcessor::getTrackRmsFast(std::uint32_t slot) const noexcept
{
    return slot < trackSlotCount ? meterBank.trackRmsFast(static_cast<int>(slot)) : std::pair<float, float>{};
}

std::pair<float, float> HostAudioProcessor::getMasterPeak() const noexcept
{
    return meterBank.masterPeak();
}

std::pair<float, float> HostAudioProcessor::getMasterRmsSlow() const noexcept
{
    return meterBank.masterRmsSlow();
}

std::pair<float, float> HostAudioProcessor::getMasterRmsFast() const noexcept
{
    return meterBank.masterRmsFast();
}
