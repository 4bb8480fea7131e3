#include "Corvane/Engine/MidiEffectAutomation.h"

#include "Corvane/Devices/MidiEffects/InternalMidiEffectProcessor.h"
#include "Corvane/Engine/AutomationTargets.h"
#include "Corvane/Engine/Track.h"
#include "Corvane/Engine/TrackMidiStages.h"
#include "Corvane/Engine/TrackRender.h"

namespace Corvane
{
int collectMidiEffectAutomation(const TrackRenderJob& job, const AutomationTargetList& list,
                                MidiEffectAutomationEntry* entries, int capacity) noexcept
{
    if (!job.isValid() || entries == nullptr)
        return 0;
    const auto* chain = job.track->midiEffectChain.current();
    if (chain == nullptr)
        return 0;
    const int slotCount = static_cast<int>(chain->slots.size());
    int count = 0;
    for (int i = 0; i < list.count && count < capacity; ++i)
    {
        const auto& entry = list.entries[static_cast<size_t>(i)];
        const int s = entry.target.midiEffectSlot;
        const int start = entry.target.midiEffectParamNameStart;
        if (s < 0 || s >= slotCount || start < 0 || entry.lane == nullptr)
            continue;
        const auto* slot = chain->slots[static_cast<size_t>(s)].slot;
        if (slot == nullptr || slot->internalProcessor == nullptr)
            continue;
        for (const auto& parameter : slot->internalProcessor->getParameters())
        {
            if (!idTailEquals(entry.lane->parameterId, start, parameter.id))
                continue;
            entries[count++] = {s, &parameter.id, juce::jlimit(0.0f, 1.0f, entry.value)};
            break;
        }
    }
    return count;
}
} // namespace Corvane
