#include "Corvane/Engine/Sync/EffectChainRepository.h"

#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Devices/Effects/InternalEffectRegistry.h"
#include "Corvane/Engine/EngineSerials.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/Sync/HostedPluginCreation.h"
#include "Corvane/Engine/Sync/JsonEquals.h"
#include "Corvane/Engine/Sync/ModulatorSlotBinding.h"
#include "Corvane/Engine/Sync/StateStoreSync.h"
#include "Corvane/Plugins/PluginInstanceLifecycle.h"
#include "Corvane/Store/AppState.h"

#include <cmath>

namespace CorvaneStore
{
namespace
{
bool sameFloat(float a, float b)
{
    return !(std::isnan(a) || std::isnan(b)) && a == b;
}

// Names a freshly loaded plug-in may replace with its own.
bool isGenericEffectName(const juce::String& name)
{
    auto text = name.trim();
    if (text.isEmpty())
        return true;
    const auto suffix = text.fromLastOccurrenceOf(" ", false, false);
    if (text.containsChar(' ') && suffix.isNotEmpty() && suffix.containsOnly("0123456789"))
        text = text.upToLastOccurrenceOf(" ", false, false).trim();
    return text == "Effect" || text == "Audio effect" || text == "Master FX" || text == "Master effect";
}

juce::String pluginDisplayName(const juce::String& path)
{
    return juce::File::isAbsolutePath(path) ? juce::File(path).getFileNameWithoutExtension()
                                            : path.fromLastOccurrenceOf("/", false, false);
}
} // namespace

struct EffectChainRepository::Chain
{
    juce::OwnedArray<EffectSlot>& slots;
    juce::SpinLock& lock;
    std::int64_t key = 1;
    bool isMaster = false;
    juce::String label;
    std::function<void()> publish;
    std::function<void(EffectSlot*)> retire;
};

EffectChainRepository::EffectChainRepository(HostAudioProcessor& e, StateStoreSync& s) : engine(e), sync(s) {}

EffectChainRepository::~EffectChainRepository() = default;

const EffectChainRepository::SlotRecord* EffectChainRepository::recordOf(std::int64_t serial) const
{
    const auto found = records.find(serial);
    return found != records.end() ? &found->second : nullptr;
}

EffectChainRepository::SlotRecord& EffectChainRepository::recordFor(const EffectSlot& slot)
{
    const auto found = records.find(slot.serial);
    if (found != records.end())
        return found->second;
    auto& record = records[slot.serial];
    record.mixSent = slot.mixLevel.load();
    record.panSent = slot.pan.load();
    return record;
}

void EffectChainRepository::forgetTrack(const Track&)
{
    // Records of emptied slots are dropped when the slot is seen again; a
    // retired slot is never seen again, so its record is only a few bytes.
}

bool EffectChainRepository::syncTrackEffects(Track* track, const TrackState& state,
                                             const SyncProgress& progress, bool pluginStatesPending)
{
    if (track == nullptr)
        return false;
    Chain chain{track->effectSlots,
                track->effectSlotsLock,
                track->trackId,
                false,
                state.name.isNotEmpty() ? state.name : "Track " + juce::String(state.index + 1),
                [track] { track->publishEffectChain(); },
                [this, track](EffectSlot* slot)
                {
                    std::shared_ptr<void> holder = std::shared_ptr<EffectSlot>(slot);
                    if (track->retireSink)
                        track->retireSink(std::move(holder));
                    else
                        engine.retireNode(std::move(holder));
                }};
    return syncChain(chain, state.effects, progress, pluginStatesPending);
}

void EffectChainRepository::syncMasterEffects(const AppState& state, const SyncProgress& progress,
                                              bool pluginStatesPending)
{
    Chain chain{engine.masterEffectSlots,
                engine.masterEffectSlotsLock,
                1,
                true,
                {},
                [this] { engine.publishMasterEffectChain(); },
                [this](EffectSlot* slot)
                { engine.retireNode(std::shared_ptr<void>(std::shared_ptr<EffectSlot>(slot))); }};
    syncChain(chain, state.global.masterEffects.vector(), progress, pluginStatesPending);
}

juce::String EffectChainRepository::loadedPathOf(const EffectSlot& slot) const
{
    if (const auto* record = recordOf(slot.serial); record != nullptr && record->loadedPath.isNotEmpty())
        return record->loadedPath;
    // A plug-in another sync or the project loader installed.
    if (slot.plugin != nullptr)
        return slot.plugin->getPluginDescription().fileOrIdentifier;
    return {};
}

bool EffectChainRepository::structureChanged(const juce::OwnedArray<EffectSlot>& slots,
                                             const std::vector<EffectSlotState>& states, bool pending,
                                             bool isMaster) const
{
    if (slots.size() != static_cast<int>(states.size()))
        return true;
    for (int i = 0; i < slots.size(); ++i)
    {
        const auto* slot = slots.getUnchecked(i);
        const auto& state = states[static_cast<size_t>(i)];
        if (slot == nullptr)
            return true;
        if (state.uid.isNotEmpty() && state.uid != slot->uid)
            return true;
        if (state.isInternal && slot->plugin == nullptr)
        {
            if (slot->modulationBridge != nullptr || !slot->isInternal ||
                slot->internalPluginId != state.internalPluginId ||
                (isMaster && slot->internalProcessor == nullptr))
                return true;
            continue;
        }
        if (state.isInternal || slot->isInternal || (!pending && state.pluginPath != loadedPathOf(*slot)))
            return true;
    }
    return false;
}

bool EffectChainRepository::isReused(const EffectSlot& slot, const EffectSlotState& state, bool pending,
                                     bool isMaster) const
{
    if (state.isInternal)
        return slot.plugin == nullptr && slot.modulationBridge == nullptr && slot.isInternal &&
               slot.internalPluginId == state.internalPluginId &&
               (!isMaster || slot.internalProcessor != nullptr);
    return !slot.isInternal && (pending || state.pluginPath == loadedPathOf(slot));
}

std::unique_ptr<EffectSlot>
EffectChainRepository::buildReplacement(const EffectSlot& old, const EffectSlotState& state, bool pending,
                                        const SyncProgress& progress, const juce::String& label)
{
    auto slot = std::make_unique<EffectSlot>();
    slot->uid =
        old.uid.isNotEmpty() ? old.uid : (state.uid.isNotEmpty() ? state.uid : Corvane::newEngineUid());
    slot->name = old.name;
    slot->mixLevel.store(old.mixLevel.load());
    slot->pan.store(old.pan.load());
    slot->mute.store(old.mute.load());
    slot->solo.store(old.solo.load());
    slot->sidechainSourceId = old.sidechainSourceId;
    slot->sidechainInputName = old.sidechainInputName;
    auto record = recordFor(old);
    record.mixSent = old.mixLevel.load();
    record.panSent = old.pan.load();
    record.modulatorsBound = false;
    slot->isInternal = state.isInternal;
    slot->internalPluginId = state.internalPluginId;
    // The slot names its plug-in even when the load fails.
    slot->description = old.description;

    if (state.isInternal)
    {
        slot->description.fileOrIdentifier = {};
        record.loadedPath = {};
        Corvane::registerAllInternalEffects();
        if (auto processor = Corvane::createInternalEffectProcessor(state.internalPluginId))
        {
            processor->onRoutingChanged = [flag = &engine.graphRefreshRequested] { flag->store(true); };
            processor->setState(state.internalState);
            slot->internalProcessor = std::move(processor);
        }
        else
        {
            sync.reportProblem("effect-id:" + state.internalPluginId, "no built-in effect has the id '" +
                                                                          state.internalPluginId +
                                                                          "'; the slot stays empty");
        }
    }
    else if (!pending && state.pluginPath != record.loadedPath)
    {
        if (state.pluginPath.isEmpty())
        {
            slot->description = {};
            record.loadedPath = {};
            record.loadFailed = false;
            record.loadError = {};
        }
        else
        {
            if (progress.report)
                progress.report(label);
            juce::String error;
            auto instance = Corvane::createHostedPluginInstance(sync.getFormatManager(), state.pluginPath,
                                                                state.pluginUniqueId, error);
            record.loadedPath = state.pluginPath;
            slot->description = {};
            slot->description.name =
                state.name.isNotEmpty() ? state.name : pluginDisplayName(state.pluginPath);
            slot->description.fileOrIdentifier = state.pluginPath;
            if (instance != nullptr)
            {
                slot->description = instance->getPluginDescription();
                slot->description.fileOrIdentifier = state.pluginPath;
                instance->setPlayHead(&engine);
                Corvane::restorePluginStateBase64(instance.get(), state.pluginStateBase64);
                Corvane::PluginInstanceLifecycle::noteCreated(instance.get());
                slot->plugin = instance.release();
                slot->sidechainSourceId = state.sidechainSourceTrackId != 0
                                              ? sync.idMap().toEngine(state.sidechainSourceTrackId)
                                              : 0;
                record.loadFailed = false;
                record.loadError = {};
            }
            else
            {
                record.loadFailed = true;
                record.loadError =
                    error.isNotEmpty() ? error : juce::String("Plugin instance could not be created.");
                juce::Logger::writeToLog("[PluginLoad] effect load failed path=" + state.pluginPath +
                                         " error=" + error);
            }
        }
    }
    slot->prepare(std::max(engine.maxBlockSize.load(), 1), engine.currentSampleRate.load());
    records[slot->serial] = std::move(record);
    return slot;
}

void EffectChainRepository::reconcile(juce::OwnedArray<EffectSlot>& slots,
                                      const std::vector<EffectSlotState>& states,
                                      std::vector<std::unique_ptr<EffectSlot>>& retired)
{
    std::vector<EffectSlot*> work;
    for (auto* slot : slots)
        work.push_back(slot);
    std::vector<EffectSlot*> assigned(states.size(), nullptr);
    const auto take = [&work](size_t at)
    {
        auto* slot = work[at];
        work.erase(work.begin() + static_cast<std::ptrdiff_t>(at));
        return slot;
    };

    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].uid.isNotEmpty())
            for (size_t k = 0; k < work.size(); ++k)
                if (work[k] != nullptr && work[k]->uid == states[i].uid)
                {
                    assigned[i] = take(k);
                    break;
                }
    // A slot whose uid changed is a new device even on the same path; only a
    // state without a uid may take a slot over by its path.
    for (size_t i = 0; i < states.size(); ++i)
        if (assigned[i] == nullptr && states[i].uid.isEmpty() && states[i].pluginPath.isNotEmpty())
            for (size_t k = 0; k < work.size(); ++k)
                if (work[k] != nullptr && loadedPathOf(*work[k]) == states[i].pluginPath)
                {
                    assigned[i] = take(k);
                    break;
                }

    std::vector<std::unique_ptr<EffectSlot>> fresh;
    for (size_t i = 0; i < states.size(); ++i)
        if (assigned[i] == nullptr)
        {
            auto slot = std::make_unique<EffectSlot>();
            slot->uid = states[i].uid.isNotEmpty() ? states[i].uid : Corvane::newEngineUid();
            slot->mixLevel.store(states[i].mixLevel);
            slot->pan.store(states[i].pan);
            slot->prepare(std::max(engine.maxBlockSize.load(), 1), engine.currentSampleRate.load());
            auto& record = records[slot->serial];
            record.mixSent = states[i].mixLevel;
            record.panSent = states[i].pan;
            assigned[i] = slot.get();
            fresh.push_back(std::move(slot));
        }
    for (auto& slot : fresh)
        slot.release(); // owned by the chain below

    for (auto it = work.rbegin(); it != work.rend(); ++it)
        if (*it != nullptr)
            retired.emplace_back(*it);

    for (int i = slots.size(); --i >= 0;)
        slots.removeAndReturn(i);
    for (auto* slot : assigned)
        slots.add(slot);
}

bool EffectChainRepository::syncChain(Chain& chain, const std::vector<EffectSlotState>& states,
                                      const SyncProgress& progress, bool pending)
{
    auto& stats = sync.passStats();
    std::vector<std::unique_ptr<EffectSlot>> retired;
    const bool structure = structureChanged(chain.slots, states, pending, chain.isMaster);
    if (structure)
    {
        // The new order is worked out on this thread; the lock covers only the swap.
        const juce::SpinLock::ScopedLockType scoped(chain.lock);
        reconcile(chain.slots, states, retired);
        chain.publish();
        ++stats.effectChainsPublished;
    }

    // Slots that cannot be kept are rebuilt whole before the chain is locked.
    const int count = std::min(chain.slots.size(), static_cast<int>(states.size()));
    std::vector<std::unique_ptr<EffectSlot>> replacements(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        const auto* slot = chain.slots.getUnchecked(i);
        const auto& state = states[static_cast<size_t>(i)];
        if (slot == nullptr || isReused(*slot, state, pending, chain.isMaster))
            continue;
        const auto label =
            chain.isMaster
                ? "Loading master effect: " + (state.name.isNotEmpty() ? state.name : "Master FX")
                : "Loading effect: " +
                      (state.name.isNotEmpty() ? state.name : pluginDisplayName(state.pluginPath)) + " (" +
                      chain.label + ")";
        replacements[static_cast<size_t>(i)] = buildReplacement(*slot, state, pending, progress, label);
        ++stats.effectSlotsRebuilt;
    }

    bool anyRebuilt = false;
    std::vector<EffectSlot*> pendingPrepare;
    std::vector<EffectSlot*> keptBuiltIns;
    {
        const juce::SpinLock::ScopedLockType scoped(chain.lock);
        for (int i = 0; i < count; ++i)
        {
            auto& replacement = replacements[static_cast<size_t>(i)];
            const bool rebuilt = replacement != nullptr;
            if (rebuilt)
            {
                retired.emplace_back(chain.slots.getUnchecked(i));
                chain.slots.set(i, replacement.release(), false);
                anyRebuilt = true;
            }
            auto* slot = chain.slots.getUnchecked(i);
            if (slot == nullptr)
                continue;
            const auto& state = states[static_cast<size_t>(i)];
            auto& record = recordFor(*slot);
            if (slot->uid.isEmpty())
                slot->uid = state.uid.isNotEmpty() ? state.uid : Corvane::newEngineUid();
            slot->name = state.name;
            record.colour = state.color;
            slot->colour = state.color;
            if (!sameFloat(record.mixSent, state.mixLevel) &&
                engine.commandChannel.enqueue(
                    Corvane::SetEffectSlotMix{chain.key, slot->serial, state.mixLevel}))
                record.mixSent = state.mixLevel;
            if (!sameFloat(record.panSent, state.pan) &&
                engine.commandChannel.enqueue(Corvane::SetEffectSlotPan{chain.key, slot->serial, state.pan}))
                record.panSent = state.pan;
            slot->mute.store(state.mute);
            slot->solo.store(state.solo);
            record.iconFileName = state.iconFileName;
            slot->iconFileName = state.iconFileName;
            const auto sidechain =
                state.sidechainSourceTrackId != 0 ? sync.idMap().toEngine(state.sidechainSourceTrackId) : 0;
            if (slot->sidechainSourceId != sidechain || slot->sidechainInputName != state.sidechainInputName)
            {
                slot->sidechainSourceId = sidechain;
                slot->sidechainInputName = state.sidechainInputName;
                sidechainRoutingChanged = true;
            }
            if (!slot->isInternal && slot->plugin != nullptr)
            {
                const bool wanted = sidechain != 0 && slot->plugin->getBusCount(true) > 1;
                if (wanted != slot->sidechainRequested)
                    pendingPrepare.push_back(slot);
            }
            record.modulatorsPanelOpen = state.modulatorsPanelOpen;
            slot->modulatorsPanelOpen = state.modulatorsPanelOpen;
            slot->modulatorSlots = state.modulatorSlots;
            // The loader restores this path's plug-in into the slot itself.
            if (pending && !state.isInternal && state.pluginPath.isNotEmpty() && record.loadedPath.isEmpty())
                record.loadedPath = state.pluginPath;
            if (!rebuilt && slot->isInternal && slot->internalProcessor != nullptr)
                keptBuiltIns.push_back(slot);
            if (rebuilt && !slot->isInternal && slot->plugin != nullptr && isGenericEffectName(slot->name))
                slot->name = slot->plugin->getName();
            if (state.modulatorSlots.isArray())
            {
                if (rebuilt || !record.modulatorsBound ||
                    !Corvane::jsonEquals(record.modulatorSlots, state.modulatorSlots))
                {
                    record.modulatorSlots = state.modulatorSlots;
                    record.modulatorsBound = true;
                    ModulationTargetContext context;
                    context.effectProcessor = slot->internalProcessor.get();
                    context.pluginBridge = slot->modulationBridge.get();
                    bindModulatorSlots(slot->modulatorEngine, state.modulatorSlots, context);
                }
            }
            else if (rebuilt)
            {
                record.modulatorsBound = false;
            }
        }
        if (structure || anyRebuilt)
            chain.publish();
    }
    if (anyRebuilt)
        ++stats.effectChainsPublished;
    const bool replaced = structure || anyRebuilt;

    // A kept built-in effect takes the stored state only when it differs.
    for (size_t i = 0; i < keptBuiltIns.size(); ++i)
    {
        auto* slot = keptBuiltIns[i];
        const auto index = chain.slots.indexOf(slot);
        if (index < 0)
            continue;
        const auto& wanted = states[static_cast<size_t>(index)].internalState;
        if (!Corvane::jsonEquals(slot->internalProcessor->getState(), wanted))
            slot->internalProcessor->setState(wanted);
    }

    for (auto& slot : retired)
    {
        records.erase(slot->serial);
        chain.retire(slot.release());
    }

    if (!pendingPrepare.empty())
    {
        const juce::ScopedLock lock(engine.engineMutex);
        for (auto* slot : pendingPrepare)
            slot->prepare(std::max(engine.maxBlockSize.load(), 1), engine.currentSampleRate.load());
    }

    if (engine.graphRefreshRequested.exchange(false) || sidechainRoutingChanged)
    {
        sidechainRoutingChanged = false;
        engine.publishEngineGraph();
        ++stats.graphPublishes;
    }
    return replaced;
}
} // namespace CorvaneStore
