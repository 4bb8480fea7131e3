#include "Corvane/Engine/Sync/InstrumentLifecycleRepository.h"

#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Devices/Instruments/InternalInstrumentRegistry.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/Sync/HostedPluginCreation.h"
#include "Corvane/Engine/Sync/JsonEquals.h"
#include "Corvane/Engine/Sync/StateStoreSync.h"
#include "Corvane/Plugins/Hosting/HostedInstancePreparation.h"
#include "Corvane/Plugins/PluginInstanceLifecycle.h"
#include "Corvane/Store/TrackState.h"

#include <limits>

namespace CorvaneStore
{
InstrumentLifecycleRepository::InstrumentLifecycleRepository(HostAudioProcessor& e, StateStoreSync& s)
    : engine(e), sync(s)
{
}

void InstrumentLifecycleRepository::syncTrackInstruments(Track* track, const TrackState& state,
                                                         const SyncProgress& progress,
                                                         bool pluginStatesPending)
{
    if (track == nullptr)
        return;
    auto& stats = sync.passStats();
    const double rate = engine.currentSampleRate.load();
    const int block = std::max(engine.maxBlockSize.load(), 1);

    // Built-in instrument.
    if (state.internalInstrumentId != track->internalInstrumentId)
    {
        std::unique_ptr<Corvane::InternalInstrumentProcessor> next;
        if (state.internalInstrumentId.isNotEmpty())
        {
            next = Corvane::InternalInstrumentRegistry::create(state.internalInstrumentId);
            if (next != nullptr)
            {
                next->setState(state.internalInstrumentState);
                next->prepare(rate, block);
            }
            else
            {
                sync.reportProblem("instrument-id:" + state.internalInstrumentId,
                                   "no built-in instrument has the id '" + state.internalInstrumentId +
                                       "'; track '" + state.name + "' has none");
            }
        }
        std::unique_ptr<Corvane::InternalInstrumentProcessor> old;
        {
            const juce::ScopedLock lock(engine.engineMutex);
            old = std::exchange(track->internalInstrument, std::move(next));
            track->internalInstrumentId = state.internalInstrumentId;
            track->hasInstrument.store(track->instrument != nullptr || track->internalInstrument != nullptr);
            // The new instrument holds none of the old one's notes.
            track->instrumentGeneration.fetch_add(1);
            track->midiState.clipNotes.clear();
            track->midiState.lastInstrumentGain = std::numeric_limits<float>::quiet_NaN();
        }
        ++stats.instrumentsReplaced;
    }
    else if (track->internalInstrument != nullptr &&
             !Corvane::jsonEquals(track->internalInstrument->getState(), state.internalInstrumentState))
    {
        track->internalInstrument->setState(state.internalInstrumentState);
    }

    // Hosted instrument: replaced when its path changes.
    const auto loadedPath = track->instrument != nullptr || track->instrumentLoadFailed
                                ? track->instrumentDescription.fileOrIdentifier
                                : juce::String();
    if (pluginStatesPending || state.instrumentPluginPath == loadedPath)
        return;

    std::unique_ptr<juce::AudioPluginInstance> next;
    juce::String error;
    if (state.instrumentPluginPath.isNotEmpty())
    {
        if (progress.report)
            progress.report("Loading instrument: " + state.instrumentPluginPath);
        next = Corvane::createHostedPluginInstance(sync.getFormatManager(), state.instrumentPluginPath,
                                                   state.instrumentPluginUniqueId, error);
        if (next != nullptr)
        {
            next->setPlayHead(&engine);
            Corvane::restorePluginStateBase64(next.get(), state.instrumentPluginStateBase64);
            prepareHostedInstance(*next, block, false, rate);
            Corvane::PluginInstanceLifecycle::noteCreated(next.get());
        }
        else
        {
            juce::Logger::writeToLog(
                "[PluginLoad] instrument load failed path=" + state.instrumentPluginPath + " error=" + error);
        }
    }
    juce::AudioPluginInstance* old = nullptr;
    {
        const juce::ScopedLock lock(engine.engineMutex);
        old = std::exchange(track->instrument, next.release());
        track->instrumentDescription = {};
        track->instrumentDescription.fileOrIdentifier = state.instrumentPluginPath;
        if (track->instrument != nullptr)
        {
            track->instrument->fillInPluginDescription(track->instrumentDescription);
            track->instrumentDescription.fileOrIdentifier = state.instrumentPluginPath;
            track->instrumentOutputChannels.store(
                std::max(track->instrument->getTotalNumOutputChannels(), 2));
        }
        track->instrumentLoadFailed = state.instrumentPluginPath.isNotEmpty() && track->instrument == nullptr;
        track->instrumentLoadError =
            track->instrumentLoadFailed
                ? (error.isNotEmpty() ? error : juce::String("Plugin instance could not be created."))
                : juce::String();
        track->instrumentQuarantined.store(false);
        track->instrumentGeneration.fetch_add(1);
        track->hasInstrument.store(track->instrument != nullptr || track->internalInstrument != nullptr);
    }
    if (old != nullptr)
    {
        old->releaseResources();
        Corvane::PluginInstanceLifecycle::release(old);
    }
    track->refreshInstrumentModulationBridge();
    ++stats.instrumentsReplaced;
}

void InstrumentLifecycleRepository::forceRebindInstrumentModulators(Track* track, const TrackState&)
{
    if (track != nullptr)
        track->refreshInstrumentModulation();
}
} // namespace CorvaneStore
