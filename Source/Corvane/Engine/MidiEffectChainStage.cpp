#include "Corvane/Devices/Instruments/NoteDisplayFeed.h"
#include "Corvane/Devices/MidiEffects/InternalMidiEffectProcessor.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/MidiEffectSlot.h"
#include "Corvane/Engine/RenderUtilities.h"
#include "Corvane/Engine/TrackMidiStages.h"

namespace Corvane
{
namespace
{
int clampedPosition(int position, int slotCount) noexcept
{
    return std::clamp(position, 0, slotCount);
}

void addAddressed(HostAudioProcessor& engine, const TrackRenderJob& job, juce::MidiBuffer& midi, int slotCount,
                  int position) noexcept
{
    if (!engine.midiIo.firstSegment)
        return;
    for (const auto& entry : engine.addressedMidiConsumer)
        if (entry.trackIndex == job.trackIndex && clampedPosition(entry.subAddress, slotCount) == position)
            midi.addEvent(entry.message, 0);
}

void deliverCapturedEvents(HostAudioProcessor& engine, const TrackRenderJob& job,
                           InternalMidiEffectProcessor& processor, juce::MidiBuffer& midi) noexcept
{
    const int count = processor.routedMidiCount();
    for (int i = 0; i < count; ++i)
    {
        InternalMidiEffectProcessor::RoutedMidi event;
        if (!processor.routedMidiAt(i, event) || event.name == nullptr || event.data == nullptr)
            continue;
        if (event.kind == 1)
        {
            job.scratch->midiOut.append(event.data, event.size, event.name, event.samplePosition);
            continue;
        }
        MidiDestination destination;
        destination.kind = 2;
        destination.name = *event.name;
        const auto* graph = engine.renderGraph;
        int target = -1;
        if (graph != nullptr)
            for (int n = 0; n < graph->nameCount && n < engineTrackCount; ++n)
                if (graph->trackNames[n].name.isNotEmpty() && graph->trackNames[n].name == *event.name)
                {
                    target = graph->trackNames[n].slot;
                    break;
                }
        if (target < 0 || target >= engineTrackCount)
            continue;
        if (target == job.trackIndex && event.loopBack)
        {
            midi.addEvent(event.data, event.size, event.samplePosition);
            continue;
        }
        routeTrackMidiOut(graph, *job.scratch, job.trackIndex, destination, event.data, event.size,
                          event.samplePosition);
    }
    processor.finishRoutedMidi();
}
} // namespace

void runMidiEffectChain(HostAudioProcessor& engine, const TrackRenderJob& job,
                        const MidiEffectAutomationList* automation) noexcept
{
    if (!job.isValid())
        return;
    const auto& context = *job.context;
    auto& midi = job.scratch->trackMidi;
    const int n = context.numSamples;
    const auto* chain = job.track->midiEffectChain.current();
    const int slotCount = chain != nullptr ? static_cast<int>(chain->slots.size()) : 0;

    addAddressed(engine, job, midi, slotCount, 0);
    if (slotCount == 0)
        return;

    // Automation of built-in MIDI-effect parameters for this block.
    for (const auto& entry : chain->slots)
        if (entry.slot != nullptr && entry.slot->internalProcessor != nullptr)
            entry.slot->internalProcessor->beginAutomationBlock();
    if (automation != nullptr)
        for (int i = 0; i < automation->count; ++i)
        {
            const auto& value = automation->entries[i];
            if (value.slotIndex < 0 || value.slotIndex >= slotCount || value.parameterId == nullptr)
                continue;
            auto* slot = chain->slots[static_cast<size_t>(value.slotIndex)].slot;
            if (slot != nullptr && slot->internalProcessor != nullptr)
                slot->internalProcessor->applyAutomationValue(*value.parameterId, value.value);
        }
    for (const auto& entry : chain->slots)
        if (entry.slot != nullptr && entry.slot->internalProcessor != nullptr)
            entry.slot->internalProcessor->endAutomationBlock();

    bool anySoloed = false;
    for (const auto& entry : chain->slots)
        anySoloed = anySoloed || (entry.slot != nullptr && entry.solo);

    MidiEffectTransportInfo transport;
    transport.playing = context.rolling != 0;
    transport.positionBeats = context.startBeats;
    transport.live = context.offline == 0;

    int done = 0;
    for (;;)
    {
        int next = slotCount + 1;
        if (engine.midiIo.firstSegment)
            for (const auto& entry : engine.addressedMidiConsumer)
                if (entry.trackIndex == job.trackIndex)
                {
                    const int position = clampedPosition(entry.subAddress, slotCount);
                    if (position > done && position < next)
                        next = position;
                }
        for (int i = done; i < std::min(slotCount, next); ++i)
        {
            const auto& entry = chain->slots[static_cast<size_t>(i)];
            auto* slot = entry.slot;
            if (slot == nullptr)
                continue;
            if (slot->resetRequested.exchange(0) != 0)
                slot->reset(1, n);
            if (slot->noteFlushMark.exchange(false))
                slot->flushNotes(true, n);
            slot->decayActivity(0.9f);
            if (entry.bypass || (anySoloed && !entry.solo))
                continue;
            if (auto* processor = slot->internalProcessor.get())
            {
                processor->setTransportInfo(transport);
                processor->process(midi, n, context.tempo, context.startBeats);
                if (processor->routedMidiCount() > 0)
                    deliverCapturedEvents(engine, job, *processor, midi);
                else
                    processor->finishRoutedMidi();
                if (slot->noteDisplay != nullptr)
                    feedNoteDisplay(*slot->noteDisplay, midi);
                slot->recordActivity(midi);
            }
            else if (slot->plugin != nullptr && !slot->disabled.load(std::memory_order_relaxed) &&
                     !slot->crashed.load(std::memory_order_relaxed))
            {
                if (!slot->processHosted(midi, n))
                    addChannelPanic(midi, std::max(std::max(n, 1) - 1, 0), true, 0);
                if (slot->noteDisplay != nullptr)
                    feedNoteDisplay(*slot->noteDisplay, midi);
                slot->recordActivity(midi);
            }
        }
        if (next <= slotCount)
            addAddressed(engine, job, midi, slotCount, next);
        done = next;
        if (next >= slotCount)
            break;
    }
}
} // namespace Corvane
