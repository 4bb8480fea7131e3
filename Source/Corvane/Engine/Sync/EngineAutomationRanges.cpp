#include "Corvane/Engine/Sync/EngineAutomationRanges.h"

#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Engine/HostAudioProcessor.h"

namespace Corvane
{
namespace
{
std::optional<CorvaneStore::AutomationDevice> describeEffect(const EffectSlot* slot)
{
    if (slot == nullptr)
        return std::nullopt;
    CorvaneStore::AutomationDevice device;
    if (!slot->isInternal || slot->plugin != nullptr)
    {
        device.hosted = true;
        return device;
    }
    if (slot->internalProcessor != nullptr)
        for (const auto& p : slot->internalProcessor->getParameters())
            device.parameters.push_back({p.id, p.minValue, p.maxValue, p.logarithmic == 1 ? 1 : 0});
    return device;
}

const Track* trackAt(const HostAudioProcessor& engine, int index)
{
    if (index < 0 || index >= HostAudioProcessor::trackSlotCount)
        return nullptr;
    return engine.trackSlots[static_cast<size_t>(index)].get();
}
} // namespace

std::optional<CorvaneStore::AutomationDevice> EngineAutomationRanges::masterEffect(int slot) const
{
    const juce::SpinLock::ScopedLockType scoped(engine.masterEffectSlotsLock);
    return describeEffect(engine.masterEffectSlots[slot]);
}

bool EngineAutomationRanges::hasTrack(int trackIndex) const
{
    return trackAt(engine, trackIndex) != nullptr;
}

std::optional<CorvaneStore::AutomationDevice> EngineAutomationRanges::instrument(int trackIndex) const
{
    const auto* track = trackAt(engine, trackIndex);
    if (track == nullptr || track->internalInstrument == nullptr)
        return std::nullopt;
    CorvaneStore::AutomationDevice device;
    for (const auto& p : track->internalInstrument->getParameters())
        device.parameters.push_back({p.id, p.min, p.max, p.scale == Corvane::logarithmicScale ? 1 : 0});
    return device;
}

std::optional<CorvaneStore::AutomationDevice> EngineAutomationRanges::trackEffect(int trackIndex,
                                                                                  int slot) const
{
    auto* track = const_cast<Track*>(trackAt(engine, trackIndex));
    if (track == nullptr)
        return std::nullopt;
    const juce::SpinLock::ScopedLockType scoped(track->effectSlotsLock);
    return describeEffect(track->effectSlots[slot]);
}

std::optional<CorvaneStore::AutomationDevice> EngineAutomationRanges::trackMidiEffect(int trackIndex,
                                                                                      int slot) const
{
    auto* track = const_cast<Track*>(trackAt(engine, trackIndex));
    if (track == nullptr)
        return std::nullopt;
    const juce::SpinLock::ScopedLockType scoped(track->midiEffectSlotsLock);
    const auto* midiSlot = track->midiEffectSlots[slot];
    if (midiSlot == nullptr)
        return std::nullopt;
    // Built-in MIDI effects show no parameter ranges to the engine yet.
    CorvaneStore::AutomationDevice device;
    device.hosted = midiSlot->plugin != nullptr;
    return device;
}
} // namespace Corvane
