#include "Corvane/Devices/Instruments/NoteDisplayFeed.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/TrackMidiStages.h"

#include <cstring>

namespace Corvane
{
namespace
{
int findTrackByName(const EngineGraphSnapshot* graph, const juce::String& name) noexcept
{
    if (graph == nullptr || name.isEmpty())
        return -1;
    for (int i = 0; i < graph->nameCount && i < engineTrackCount; ++i)
    {
        const auto& entry = graph->trackNames[i];
        if (entry.name.isNotEmpty() && entry.name == name)
            return entry.slot;
    }
    return -1;
}
} // namespace

bool midiDestinationRendersLater(const EngineGraphSnapshot* graph, int source, int destination) noexcept
{
    const bool inRange = source >= 0 && source < engineTrackCount && destination >= 0 && destination < engineTrackCount;
    if (graph != nullptr && inRange && graph->levelCount > 0)
    {
        const int from = graph->trackLevel[source];
        return from >= 0 && from < graph->trackLevel[destination];
    }
    return source < destination;
}

void routeTrackMidiOut(const EngineGraphSnapshot* graph, TrackRenderScratch& scratch, int sourceTrack,
                       const MidiDestination& destination, const std::uint8_t* data, int size,
                       int samplePosition) noexcept
{
    if (destination.kind == 2 && destination.name.isNotEmpty())
    {
        const int target = findTrackByName(graph, destination.name);
        if (target < 0 || target >= engineTrackCount || data == nullptr || size < 1)
            return;
        auto& list = scratch.routedMidi;
        if (list.count >= RoutedMidiList::capacity || size > static_cast<int>(sizeof(RoutedMidiRecord::bytes)))
        {
            ++list.overflow;
            return;
        }
        auto& record = list.records[static_cast<size_t>(list.count++)];
        record.destination = target;
        record.position = samplePosition;
        record.size = static_cast<std::uint8_t>(size);
        record.later = midiDestinationRendersLater(graph, sourceTrack, target) ? 1 : 0;
        std::memcpy(record.bytes, data, static_cast<size_t>(size));
        return;
    }
    scratch.midiOut.append(data, size, &destination.name, samplePosition);
}

void deliverJobMidi(HostAudioProcessor& engine, TrackRenderScratch& scratch) noexcept
{
    auto& io = engine.midiIo;
    auto& list = scratch.routedMidi;
    for (int i = 0; i < list.count; ++i)
    {
        const auto& record = list.records[static_cast<size_t>(i)];
        const auto slot = static_cast<size_t>(record.destination);
        auto& target = record.later != 0 ? io.live[slot] : io.pending[slot];
        target.addEvent(record.bytes, record.size, record.position);
    }
    if (list.overflow > 0)
        io.routedDropCount.fetch_add(static_cast<std::uint32_t>(list.overflow), std::memory_order_relaxed);
    list.count = 0;
    list.overflow = 0;
    moveJobMidiOutToRing(scratch.midiOut, io.outputRing);
}

void resetJobMidi(TrackRenderScratch& scratch) noexcept
{
    scratch.trackMidi.clear();
    scratch.effectMidi.clear();
    scratch.noteStopHandled = 0;
    scratch.noteStopSoft = 0;
    scratch.noteStopSpared = 0;
    scratch.endSample = -1;
    scratch.routedMidi.count = 0;
    scratch.routedMidi.overflow = 0;
    scratch.midiOut.clear();
}

void feedNoteDisplay(NoteDisplayFeed& feed, const juce::MidiBuffer& midi) noexcept
{
    feed.pushMidi(midi, 0, 0.0);
}

void clearMaskedTrackBuffers(const TrackMask& mask, std::array<juce::AudioBuffer<float>, engineTrackCount>& buffers,
                             int numSamples) noexcept
{
    for (int t = 0; t < engineTrackCount; ++t)
    {
        if (!mask.test(t))
            continue;
        auto& buffer = buffers[static_cast<size_t>(t)];
        if (buffer.hasBeenCleared())
            continue;
        const int n = std::min(numSamples, buffer.getNumSamples());
        if (n >= buffer.getNumSamples())
        {
            buffer.clear();
            continue;
        }
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear(buffer.getWritePointer(c), n);
    }
}
} // namespace Corvane
