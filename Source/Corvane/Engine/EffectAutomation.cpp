#include "Corvane/Engine/EffectAutomation.h"

#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Engine/AutomationTargets.h"
#include "Corvane/Engine/EffectSlot.h"
#include "Corvane/Engine/ModulationRoutines.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Corvane
{
namespace
{
void setBit(std::array<std::uint64_t, 4>& bits, int index) noexcept
{
    bits[static_cast<size_t>(index / 64)] |= std::uint64_t{1} << (index % 64);
}

bool testBit(const std::array<std::uint64_t, 4>& bits, int index) noexcept
{
    return ((bits[static_cast<size_t>(index / 64)] >> (index % 64)) & 1u) != 0;
}
} // namespace

void beginEffectChainAutomation(const std::vector<EffectSlot*>& slots) noexcept
{
    for (auto* slot : slots)
        if (slot != nullptr && slot->internalProcessor != nullptr)
            slot->internalProcessor->modulatedMask.fill(0);
}

void applyEffectSlotAutomation(EffectSlot& slot, const AutomationTargetEntry& entry, int parameterIndex,
                               int nameStart) noexcept
{
    const float v = entry.value;
    switch (entry.target.kind)
    {
    case AutomationTargetKind::EffectSlotPan:
    case AutomationTargetKind::MasterEffectSlotPan:
        slot.pendingPan.store(juce::jlimit(-1.0f, 1.0f, 2.0f * v - 1.0f), std::memory_order_relaxed);
        return;
    case AutomationTargetKind::EffectSlotMix:
    case AutomationTargetKind::MasterEffectSlotMix:
        slot.pendingMix.store(juce::jlimit(0.0f, 1.0f, v), std::memory_order_relaxed);
        return;
    default:
        break;
    }
    if (parameterIndex >= 0)
    {
        if (slot.plugin != nullptr && !slot.isInternal && !slot.crashed.load(std::memory_order_relaxed))
            setHostedParameterFromEngine(*slot.plugin, parameterIndex, v);
        return;
    }
    auto* processor = slot.internalProcessor.get();
    if (nameStart < 0 || processor == nullptr)
        return;
    const auto* lane = entry.lane;
    static const juce::String none;
    const auto* matched =
        setNamedEffectParameter(*processor, lane != nullptr ? lane->parameterId : none, nameStart, v);
    if (matched == nullptr)
        return;
    const auto& parameters = processor->getParameters();
    const int limit = std::min(static_cast<int>(parameters.size()), InternalEffectProcessor::maxParameters);
    for (int k = 0; k < limit; ++k)
    {
        if (parameters[static_cast<size_t>(k)].id != matched->id)
            continue;
        setBit(processor->modulatedMask, k);
        processor->modulationOverrides[static_cast<size_t>(k)] = juce::jlimit(0.0f, 1.0f, v);
        break;
    }
}

void releaseEffectChainAutomation(const std::vector<EffectSlot*>& slots) noexcept
{
    for (auto* slot : slots)
    {
        if (slot == nullptr || slot->internalProcessor == nullptr)
            continue;
        auto& processor = *slot->internalProcessor;
        for (int k = 0; k < InternalEffectProcessor::maxParameters; ++k)
            if (testBit(processor.previousModulatedMask, k) && !testBit(processor.modulatedMask, k))
                processor.modulationOverrides[static_cast<size_t>(k)] = -1.0f;
        processor.previousModulatedMask = processor.modulatedMask;
    }
}

void clockEffectSlotModulators(EffectSlot& slot, double tempo, double startBeats, bool rolling,
                               const juce::MidiBuffer& midi, int numSamples) noexcept
{
    auto& engine = slot.modulatorEngine;
    engine.setTransport(static_cast<float>(tempo), startBeats, rolling);
    engine.processMidi(midi);
    engine.advanceBlock(numSamples);
}
} // namespace Corvane

//==============================================================================
namespace
{
// The bridge's usable parameter count while the slot's hosted plug-in can be
// modulated, else 0.
int modulatedParameterCount(EffectSlot& slot, const VstModulationBridge::ActiveFlagSet*& flags) noexcept
{
    flags = nullptr;
    auto* bridge = slot.modulationBridge.get();
    if (bridge == nullptr || slot.plugin == nullptr || slot.crashed.load(std::memory_order_relaxed) ||
        bridge->getInstance() == nullptr)
        return 0;
    flags = bridge->activeFlags.current();
    if (flags == nullptr || flags->setCount < 1)
        return 0;
    const int parameters = slot.plugin->getParameters().size();
    return std::min(
        {parameters, static_cast<int>(bridge->values.size()), static_cast<int>(flags->flags.size())});
}
} // namespace

void EffectSlot::applyModulation() noexcept
{
    const VstModulationBridge::ActiveFlagSet* flags = nullptr;
    const int n = modulatedParameterCount(*this, flags);
    if (n > 0)
    {
        const auto& parameters = plugin->getParameters();
        for (int i = 0; i < n; ++i)
            if (flags->flags[static_cast<size_t>(i)] != 0)
                modulationBridge->values[static_cast<size_t>(i)] = parameters[i]->getValue();
    }
    if (isInternal && internalProcessor != nullptr)
        internalProcessor->applyPendingParameters();
    modulatorEngine.applyToTargets();
    if (n > 0)
    {
        const auto& parameters = plugin->getParameters();
        for (int i = 0; i < n; ++i)
            if (flags->flags[static_cast<size_t>(i)] != 0)
                Corvane::setHostedParameterFromEngine(*parameters[i],
                                                      modulationBridge->values[static_cast<size_t>(i)]);
    }
}

void EffectSlot::restoreModulation() noexcept
{
    modulatorEngine.restoreTargets();
    const VstModulationBridge::ActiveFlagSet* flags = nullptr;
    const int n = modulatedParameterCount(*this, flags);
    if (n == 0)
        return;
    const auto& parameters = plugin->getParameters();
    for (int i = 0; i < n; ++i)
        if (flags->flags[static_cast<size_t>(i)] != 0)
            Corvane::setHostedParameterFromEngine(*parameters[i],
                                                  modulationBridge->values[static_cast<size_t>(i)]);
}
