#include "Corvane/Engine/Sync/MidiEffectChainRepository.h"

#include "Corvane/Common/PluginDisplayName.h"
#include "Corvane/Devices/MidiEffects/InternalMidiEffectProcessor.h"
#include "Corvane/Devices/MidiEffects/InternalMidiEffectRegistry.h"
#include "Corvane/Engine/EffectSlot.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/Sync/HostedPluginCreation.h"
#include "Corvane/Engine/Sync/JsonEquals.h"
#include "Corvane/Engine/Sync/ModulatorSlotBinding.h"
#include "Corvane/Engine/Sync/StateStoreSync.h"
#include "Corvane/Plugins/PluginInstanceLifecycle.h"
#include "Corvane/Store/TrackState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace CorvaneStore
{
namespace
{
struct LoadRequest
{
    int slotIndex = -1;
    juce::String pluginPath;
    juce::int32 pluginUniqueId = 0;
    juce::String progressLabel;
};

struct StagedLoad
{
    int slotIndex = -1;
    juce::String pluginPath;
    juce::String error;
    bool hasEditor = false;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

struct Activity
{
    juce::String uid;
    bool wasActive = false;
    Corvane::InternalMidiEffectProcessor* builtIn = nullptr;
    const void* processor = nullptr;
};

const void* processorOf(const MidiEffectSlot& slot)
{
    if (slot.builtIn)
        return slot.internalProcessor.get();
    return slot.plugin;
}

bool anySoloed(const juce::OwnedArray<MidiEffectSlot>& slots)
{
    for (auto* slot : slots)
        if (slot != nullptr && slot->solo.load())
            return true;
    return false;
}
} // namespace

MidiEffectChainRepository::MidiEffectChainRepository(HostAudioProcessor& e, StateStoreSync& s)
    : engine(e), sync(s)
{
    Corvane::registerAllInternalMidiEffects();
}

const MidiEffectChainRepository::SlotRecord*
MidiEffectChainRepository::recordOf(const MidiEffectSlot* slot) const
{
    const auto found = records.find(slot);
    return found == records.end() ? nullptr : &found->second;
}

bool MidiEffectChainRepository::isActive(const MidiEffectSlot& slot, bool anySolo) const
{
    if (slot.bypass.load() || (anySolo && !slot.solo.load()))
        return false;
    if (slot.builtIn)
        return slot.internalProcessor != nullptr;
    const auto* record = recordOf(&slot);
    return slot.plugin != nullptr && !(record != nullptr && record->loadFailed) && !slot.crashed.load();
}

void MidiEffectChainRepository::syncTrackMidiEffects(Track* track, const TrackState& state,
                                                     bool pluginStatesPending)
{
    if (track == nullptr)
        return;
    const auto& states = state.midiEffects;
    auto& slots = track->midiEffectSlots;
    const int blockSize = std::max(engine.maxBlockSize.load(), 1);
    const double sampleRate = engine.currentSampleRate.load();

    // 1. Structure test.
    bool changed = slots.size() != static_cast<int>(states.size());
    for (int i = 0; !changed && i < slots.size(); ++i)
    {
        const auto* slot = slots[i];
        const auto& s = states[static_cast<size_t>(i)];
        if (slot == nullptr)
        {
            changed = true;
            break;
        }
        const auto* record = recordOf(slot);
        changed = (s.uid.isNotEmpty() && slot->uid != s.uid) || slot->name != s.name ||
                  (record == nullptr || record->colour != s.color) || slot->bypass.load() != s.bypass ||
                  slot->solo.load() != s.solo;
        if (changed)
            break;
        if (s.pluginPath.isEmpty())
            changed = !slot->builtIn || slot->builtInEffectId != s.internalPluginId ||
                      slot->internalProcessor == nullptr;
        else
            changed = slot->builtIn || record->loadedPath != s.pluginPath ||
                      (slot->plugin == nullptr && !record->loadFailed);
    }

    std::vector<std::unique_ptr<MidiEffectSlot>> retired;
    std::vector<LoadRequest> requests;
    std::vector<Activity> activities;
    {
        const juce::SpinLock::ScopedLockType lock(track->midiEffectSlotsLock);
        const bool solo = anySoloed(slots);
        for (auto* slot : slots)
            if (slot != nullptr)
                activities.push_back({slot->uid, isActive(*slot, solo),
                                      slot->builtIn ? slot->internalProcessor.get() : nullptr,
                                      processorOf(*slot)});

        if (changed)
        {
            std::vector<std::unique_ptr<MidiEffectSlot>> old;
            while (!slots.isEmpty())
                old.emplace_back(slots.removeAndReturn(0));
            juce::OwnedArray<MidiEffectSlot> rebuilt;
            for (const auto& s : states)
            {
                std::unique_ptr<MidiEffectSlot> taken;
                if (s.uid.isNotEmpty())
                {
                    for (auto& candidate : old)
                    {
                        if (candidate == nullptr || candidate->uid != s.uid)
                            continue;
                        const auto* record = recordOf(candidate.get());
                        const bool usable =
                            s.pluginPath.isEmpty()
                                ? candidate->builtIn && candidate->builtInEffectId == s.internalPluginId &&
                                      candidate->internalProcessor != nullptr
                                : !candidate->builtIn && record != nullptr &&
                                      record->loadedPath == s.pluginPath && candidate->plugin != nullptr;
                        if (usable)
                        {
                            taken = std::move(candidate);
                            break;
                        }
                    }
                }
                if (taken == nullptr)
                {
                    taken = std::make_unique<MidiEffectSlot>();
                    taken->uid = s.uid.isNotEmpty() ? s.uid : juce::Uuid().toString();
                    taken->name = s.name;
                    auto& record = recordFor(taken.get());
                    record = {};
                    record.colour = s.color;
                    taken->colour = s.color;
                    if (s.pluginPath.isEmpty())
                    {
                        taken->builtIn = true;
                        taken->builtInEffectId = s.internalPluginId;
                        taken->internalProcessor =
                            Corvane::InternalMidiEffectRegistry::createProcessor(s.internalPluginId);
                        if (taken->internalProcessor != nullptr)
                        {
                            taken->internalProcessor->onRoutingChanged =
                                [flag = &engine.graphRefreshRequested] { flag->store(true); };
                            taken->prepare(blockSize, sampleRate);
                        }
                    }
                    else
                    {
                        taken->builtIn = false;
                    }
                }
                rebuilt.add(taken.release());
            }
            for (auto it = old.rbegin(); it != old.rend(); ++it)
                if (*it != nullptr)
                    retired.push_back(std::move(*it));
            slots.swapWith(rebuilt);
        }

        if (!pluginStatesPending)
            for (int i = 0; i < static_cast<int>(states.size()) && i < slots.size(); ++i)
            {
                const auto& s = states[static_cast<size_t>(i)];
                if (s.pluginPath.isEmpty() || slots[i] == nullptr ||
                    recordFor(slots[i]).loadedPath == s.pluginPath)
                    continue;
                requests.push_back({i, s.pluginPath, s.pluginUniqueId,
                                    "Loading MIDI effect: " +
                                        (s.name.isNotEmpty() ? s.name : pluginDisplayName(s.pluginPath))});
            }
        if (!requests.empty() && changed)
            track->publishMidiEffectChain();
    }

    // Plug-ins are created with no lock held.
    std::vector<StagedLoad> staged;
    for (const auto& request : requests)
    {
        StagedLoad load;
        load.slotIndex = request.slotIndex;
        load.pluginPath = request.pluginPath;
        load.instance = Corvane::createHostedPluginInstance(sync.getFormatManager(), request.pluginPath,
                                                            request.pluginUniqueId, load.error);
        if (load.instance != nullptr)
        {
            load.instance->setPlayHead(&engine);
            const int length = blockSize * 4;
            load.instance->setPlayConfigDetails(load.instance->getTotalNumInputChannels(),
                                                load.instance->getTotalNumOutputChannels(), sampleRate,
                                                length);
            load.instance->prepareToPlay(sampleRate, length);
            Corvane::restorePluginStateBase64(
                load.instance.get(), states[static_cast<size_t>(request.slotIndex)].pluginStateBase64);
            load.hasEditor = load.instance->hasEditor();
        }
        staged.push_back(std::move(load));
    }

    {
        const juce::SpinLock::ScopedLockType lock(track->midiEffectSlotsLock);
        if (!pluginStatesPending)
            for (int i = 0; i < static_cast<int>(states.size()) && i < slots.size(); ++i)
            {
                const auto& s = states[static_cast<size_t>(i)];
                auto* old = slots[i];
                if (s.pluginPath.isEmpty() || old == nullptr || recordFor(old).loadedPath == s.pluginPath)
                    continue;
                auto fresh = std::make_unique<MidiEffectSlot>();
                const auto oldRecord = recordFor(old);
                fresh->uid = old->uid;
                fresh->name = old->name;
                fresh->bypass.store(old->bypass.load());
                fresh->solo.store(old->solo.load());
                fresh->builtIn = false;
                auto& record = recordFor(fresh.get());
                record = oldRecord;
                record.modulatorsBound = false;
                record.loadedPath = s.pluginPath;
                StagedLoad* load = nullptr;
                for (auto& candidate : staged)
                    if (candidate.slotIndex == i)
                        load = &candidate;
                if (load == nullptr || load->instance == nullptr)
                {
                    record.loadFailed = true;
                    const juce::String error = load != nullptr ? load->error : juce::String();
                    record.loadError =
                        error.isNotEmpty() ? error : juce::String("Plugin instance could not be created.");
                    juce::Logger::writeToLog("[PluginLoad] MIDI effect load failed path=" + s.pluginPath +
                                             " error=" + error);
                }
                else
                {
                    auto* instance = load->instance.release();
                    Corvane::PluginInstanceLifecycle::noteCreated(instance);
                    fresh->plugin = instance;
                    record.hasEditor = load->hasEditor;
                    record.loadFailed = false;
                    record.loadError = {};
                    fresh->prepare(blockSize, sampleRate);
                    if (fresh->modulationBridge == nullptr)
                        fresh->modulationBridge = std::make_unique<VstModulationBridge>();
                    fresh->modulationBridge->blockCounter = track->blockCounter;
                    fresh->modulationBridge->bind(instance);
                }
                retired.emplace_back(slots.removeAndReturn(i));
                slots.insert(i, fresh.release());
                changed = true;
            }

        for (int i = 0; i < static_cast<int>(states.size()) && i < slots.size(); ++i)
        {
            auto* slot = slots[i];
            if (slot == nullptr)
                continue;
            const auto& s = states[static_cast<size_t>(i)];
            auto& record = recordFor(slot);
            slot->name = s.name;
            record.colour = s.color;
            slot->colour = s.color;
            slot->bypass.store(s.bypass);
            slot->solo.store(s.solo);
            if (slot->builtIn && slot->internalProcessor != nullptr)
            {
                if (s.state.isObject())
                {
                    if (!Corvane::jsonEquals(slot->internalProcessor->getState(), s.state))
                        slot->internalProcessor->setState(s.state);
                    record.hasState = true;
                }
                else if (record.hasState)
                {
                    slot->internalProcessor->setState(juce::var(new juce::DynamicObject()));
                    record.hasState = false;
                }
            }
            if (s.modulatorSlots.isArray() &&
                (!record.modulatorsBound || !Corvane::jsonEquals(record.modulatorSlots, s.modulatorSlots)))
            {
                record.modulatorSlots = s.modulatorSlots;
                ModulationTargetContext context;
                context.midiEffectProcessor = slot->internalProcessor.get();
                context.pluginBridge = slot->modulationBridge.get();
                if (!slot->modulatorEngine.blockCounter)
                    slot->modulatorEngine.blockCounter = track->blockCounter;
                bindModulatorSlots(slot->modulatorEngine, s.modulatorSlots, context);
                record.modulatorsBound = true;
            }
            record.modulatorsPanelOpen = s.modulatorsPanelOpen;
        }

        // Held notes are released wherever a slot stopped or started passing MIDI.
        const bool solo = anySoloed(slots);
        bool activityChanged = false;
        std::vector<Corvane::InternalMidiEffectProcessor*> flushSends;
        for (const auto& before : activities)
        {
            MidiEffectSlot* current = nullptr;
            for (auto* slot : slots)
                if (slot != nullptr && slot->uid == before.uid)
                {
                    current = slot;
                    break;
                }
            if (current != nullptr)
            {
                const bool sameProcessor = processorOf(*current) == before.processor;
                if (isActive(*current, solo) != before.wasActive || (before.wasActive && !sameProcessor))
                {
                    activityChanged = true;
                    if (sameProcessor)
                    {
                        current->activity.store(0.0f);
                        current->activityMonitor.clear();
                        current->noteFlushMark.store(true);
                    }
                    if (before.wasActive && before.builtIn != nullptr)
                        flushSends.push_back(before.builtIn);
                }
            }
            else if (before.wasActive)
            {
                activityChanged = true;
                if (before.builtIn != nullptr)
                    flushSends.push_back(before.builtIn);
            }
        }
        // Retired processors are still alive here: they leave below.
        for (auto* processor : flushSends)
        {
            juce::String targets[128];
            const int count = std::min(processor->getMidiRouteTargets(targets, 128), 128);
            for (auto& other : engine.trackSlots)
            {
                if (other == nullptr)
                    continue;
                for (int t = 0; t < count; ++t)
                    if (targets[t].isNotEmpty() &&
                        (other->trackUid == targets[t] || other->trackName == targets[t]))
                    {
                        other->stopNotesRequested.store(1);
                        break;
                    }
            }
        }
        if (activityChanged)
            track->stopNotesRequested.store(1);
        if (changed)
            track->publishMidiEffectChain();
    }

    for (auto& slot : retired)
    {
        records.erase(slot.get());
        std::shared_ptr<void> holder = std::shared_ptr<MidiEffectSlot>(std::move(slot));
        if (track->retireSink)
            track->retireSink(std::move(holder));
        else
            engine.retireNode(std::move(holder));
    }
    if (engine.graphRefreshRequested.exchange(false))
        engine.publishEngineGraph();
}
} // namespace CorvaneStore
