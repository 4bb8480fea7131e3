#include "Corvane/Engine/Sync/InstrumentLifecycleRepository.h"

#include "Corvane/Common/PluginDisplayName.h"
#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Devices/Instruments/InternalInstrumentRegistry.h"
#include "Corvane/Engine/BeatsEngine.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/Sync/HostedPluginCreation.h"
#include "Corvane/Engine/Sync/JsonEquals.h"
#include "Corvane/Engine/Sync/ModulatorSlotBinding.h"
#include "Corvane/Engine/Sync/StateStoreSync.h"
#include "Corvane/Music/DrumKits/DrumKits.h"
#include "Corvane/Store/TrackState.h"

namespace CorvaneStore
{
namespace
{
// The instrument modulators' targets: the built-in instrument, the hosted
// instrument's bridge and, further down, each effect slot's built-in effect
// and bridge (index 0 is the slot right after the instrument).
void rebindInstrumentModulators(Track& track)
{
    ModulationTargetContext context;
    context.instrumentProcessor = track.internalInstrument.get();
    context.pluginBridge = track.instrumentModulationBridge.get();
    // The engine's instrument output gain and pan are read into the render
    // job before the modulators run, so there is no value for them to drive.
    context.downstreamSlotTargets = [&track](int index)
    {
        DownstreamSlotTargets targets;
        const juce::SpinLock::ScopedLockType lock(track.effectSlotsLock);
        if (index >= 0 && index < track.effectSlots.size())
            if (auto* slot = track.effectSlots[index])
            {
                targets.effectProcessor = slot->internalProcessor.get();
                targets.pluginBridge = slot->modulationBridge.get();
            }
        return targets;
    };
    bindModulatorSlots(track.modulatorEngine, track.instrumentModulatorSlots, context);
}
} // namespace

InstrumentLifecycleRepository::InstrumentLifecycleRepository(HostAudioProcessor& e, StateStoreSync& s)
    : engine(e), sync(s)
{
    sampleFormats.registerBasicFormats();
}

void InstrumentLifecycleRepository::syncTrackInstruments(Track* track, const TrackState& state,
                                                         const SyncProgress& progress,
                                                         bool pluginStatesPending)
{
    if (track == nullptr)
        return;
    // The project load restores hosted instruments itself.
    if (!pluginStatesPending)
        syncPluginInstrument(*track, state, progress);
    syncInternalInstrument(*track, state);
    syncInstrumentModulators(*track, state);
    syncBeatsEngine(*track, state);
}

void InstrumentLifecycleRepository::clearInstrumentModulation(Track& track)
{
    clearModulatorTargets(track.modulatorEngine, track.instrumentModulationBridge.get());
    track.instrumentModulationOwner = nullptr;
}

void InstrumentLifecycleRepository::installHostedInstance(const TrackState& state,
                                                          std::unique_ptr<juce::AudioPluginInstance> instance)
{
    // The installation acts on the engine's current track; the pass puts the
    // caller's choice back afterwards.
    const int previous = engine.currentTrackIndex.load();
    engine.currentTrackIndex.store(juce::jlimit(0, HostAudioProcessor::trackSlotCount - 1, state.index));
    engine.setInstrument(instance);
    engine.currentTrackIndex.store(previous);
}

void InstrumentLifecycleRepository::syncPluginInstrument(Track& track, const TrackState& state,
                                                         const SyncProgress& progress)
{
    const auto& path = state.instrumentPluginPath;
    const auto loadedPath = track.instrumentDescription.fileOrIdentifier;
    if (path == loadedPath)
        return;
    auto& stats = sync.passStats();
    ++stats.instrumentsReplaced;

    auto remember = [&track, &path](const juce::String& name, bool failed, const juce::String& error)
    {
        track.instrumentDescription = {};
        track.instrumentDescription.fileOrIdentifier = path;
        if (track.instrument != nullptr)
        {
            track.instrument->fillInPluginDescription(track.instrumentDescription);
            track.instrumentDescription.fileOrIdentifier = path;
        }
        track.instrumentName = name;
        track.instrumentLoadFailed = failed;
        track.instrumentLoadError = error;
    };

    if (path.isEmpty())
    {
        clearInstrumentModulation(track);
        installHostedInstance(state, nullptr);
        remember({}, false, {});
        return;
    }

    if (progress.report)
    {
        const auto label = state.name.isNotEmpty() ? state.name : "Track " + juce::String(state.index + 1);
        progress.report("Loading plugin: " + ::pluginDisplayName(path) + " (" + label + ")");
    }
    juce::String error;
    auto instance = Corvane::createHostedPluginInstance(sync.getFormatManager(), path,
                                                        state.instrumentPluginUniqueId, error);
    clearInstrumentModulation(track);
    if (instance == nullptr)
    {
        juce::Logger::writeToLog("[PluginLoad] instrument load failed path=" + path + " error=" + error);
        installHostedInstance(state, nullptr);
        remember({}, true,
                 error.isNotEmpty() ? error : juce::String("Plugin instance could not be created."));
        return;
    }
    const auto name = instance->getName();
    installHostedInstance(state, std::move(instance));
    remember(name, false, {});
    if (track.instrument != nullptr)
        Corvane::restorePluginStateBase64(track.instrument, state.instrumentPluginStateBase64);
    track.refreshInstrumentModulationBridge();
}

void InstrumentLifecycleRepository::syncInternalInstrument(Track& track, const TrackState& state)
{
    const auto& id = state.internalInstrumentId;
    if (id.isEmpty())
    {
        if (track.internalInstrumentId.isEmpty())
            return;
        juce::Logger::writeToLog("[SFZ] syncToProcessor remove '" + track.internalInstrumentId + "'");
        clearInstrumentModulation(track);
        engine.setInternalInstrument(state.index, nullptr, {});
        ++sync.passStats().instrumentsReplaced;
        return;
    }

    if (track.internalInstrumentId == id)
    {
        if (track.internalInstrument != nullptr &&
            state.internalInstrumentState.getDynamicObject() != nullptr &&
            !Corvane::jsonEquals(track.internalInstrument->getState(), state.internalInstrumentState))
            track.internalInstrument->setState(state.internalInstrumentState);
        return;
    }

    auto next = Corvane::InternalInstrumentRegistry::create(id);
    if (next == nullptr)
        sync.reportProblem("instrument-id:" + id, "no built-in instrument has the id '" + id + "'; track '" +
                                                      state.name + "' has none");
    clearInstrumentModulation(track);
    // Prepared, swapped in under the engine lock, the old one destroyed after it.
    engine.setInternalInstrument(state.index, std::move(next), id);
    {
        // The id is remembered also when no instrument could be made, so it is not tried again.
        const juce::ScopedLock lock(engine.engineMutex);
        track.internalInstrumentId = id;
    }
    ++sync.passStats().instrumentsReplaced;
    if (auto* instrument = track.internalInstrument.get())
    {
        track.instrumentName = instrument->getDisplayName();
        instrument->setState(state.internalInstrumentState);
    }
}

void InstrumentLifecycleRepository::syncInstrumentModulators(Track& track, const TrackState& state)
{
    const auto& slots = state.instrumentModulatorSlots;
    if (!slots.isArray())
        return;
    void* target = track.internalInstrument != nullptr ? static_cast<void*>(track.internalInstrument.get())
                   : track.instrumentModulationBridge != nullptr
                       ? static_cast<void*>(track.instrumentModulationBridge.get())
                       : static_cast<void*>(&track);
    if (target == track.instrumentModulationOwner &&
        Corvane::jsonEquals(track.instrumentModulatorSlots, slots))
        return;
    track.instrumentModulatorSlots = slots;
    rebindInstrumentModulators(track);
    track.instrumentModulationOwner = target;
}

bool InstrumentLifecycleRepository::loadKit(BeatsEngine& beats, const juce::String& name)
{
    const auto* kit = kitLibrary.find(name);
    if (kit == nullptr)
        return false;
    loadKitIntoBeatsEngine(beats, *kit, sampleFormats);
    loadedKits[&beats] = kit->name;
    return true;
}

void InstrumentLifecycleRepository::syncBeatsEngine(Track& track, const TrackState& state)
{
    if (state.type != TrackState::Type::Beats)
    {
        if (track.beatsEngine == nullptr)
            return;
        std::unique_ptr<BeatsEngine> old;
        {
            const juce::ScopedLock lock(engine.engineMutex);
            old = std::move(track.beatsEngine);
        }
        loadedKits.erase(old.get());
        return;
    }

    const auto& kitName = state.beatsKitName;
    auto logLoad = [](const char* what, const juce::String& kit, bool loaded)
    {
        juce::Logger::writeToLog(juce::String("[StateStoreSync][Beats] ") + what + "='" + kit +
                                 "' loaded=" + (loaded ? "true" : "false"));
    };
    if (auto* beats = track.beatsEngine.get())
    {
        const auto loaded = loadedKits.find(beats);
        if (kitName.isNotEmpty() &&
            (loaded == loadedKits.end() || loaded->second != Corvane::canonicalDrumKitName(kitName)))
            logLoad("load existing kit", kitName, loadKit(*beats, kitName));
        return;
    }

    auto beats = std::make_unique<BeatsEngine>();
    beats->prepareToPlay(engine.currentSampleRate.load(), std::max(engine.maxBlockSize.load(), 1));
    if (kitName.isNotEmpty())
        logLoad("init load kit", kitName, loadKit(*beats, kitName));
    else if (!kitLibrary.kits().empty())
        loadKit(*beats, kitLibrary.kits().front().name);
    beats->onChanged = [this] { engine.publishEngineGraph(); };
    std::unique_ptr<BeatsEngine> old;
    {
        const juce::ScopedLock lock(engine.engineMutex);
        old = std::exchange(track.beatsEngine, std::move(beats));
    }
    if (old != nullptr)
        loadedKits.erase(old.get());
}

void InstrumentLifecycleRepository::forceRebindInstrumentModulators(Track* track, const TrackState& state)
{
    if (track == nullptr)
        return;
    track->instrumentModulationOwner = nullptr;
    syncInstrumentModulators(*track, state);
}
} // namespace CorvaneStore
