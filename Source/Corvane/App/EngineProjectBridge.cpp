#include "Corvane/App/EngineProjectBridge.h"

#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/MidiEffectSlot.h"
#include "Corvane/Engine/TrackContent.h"
#include "Corvane/Engine/Sync/EngineAutomationRanges.h"
#include "Corvane/Engine/Sync/StateStoreSync.h"
#include "Corvane/Plugins/PluginInstanceLifecycle.h"
#include "Corvane/Store/AppState.h"
#include "Corvane/Store/Automation/AutomationValueSpaceMigration.h"

namespace Corvane
{
namespace
{
using ProjectPersistence::PluginSlotAddress;
using ProjectPersistence::PluginSlotKind;

void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}
} // namespace

EngineProjectBridge::EngineProjectBridge(HostAudioProcessor& owner) : engine(owner) {}

EngineProjectBridge::~EngineProjectBridge() = default;

bool EngineProjectBridge::hasTrack(int index) const
{
    return index >= 0 && index < HostAudioProcessor::trackSlotCount &&
           engine.trackSlots[static_cast<size_t>(index)] != nullptr;
}

int EngineProjectBridge::slotCount(PluginSlotKind kind, int track) const
{
    if (kind == PluginSlotKind::masterEffect)
        return engine.masterEffectSlots.size();
    if (!hasTrack(track))
        return 0;
    const auto& engineTrack = *engine.trackSlots[static_cast<size_t>(track)];
    switch (kind)
    {
    case PluginSlotKind::instrument:
        return 1;
    case PluginSlotKind::effect:
        return engineTrack.effectSlots.size();
    case PluginSlotKind::midiEffect:
        return engineTrack.midiEffectSlots.size();
    case PluginSlotKind::masterEffect:
    default:
        return 0;
    }
}

ProjectPersistence::PluginSlotView EngineProjectBridge::slotView(const PluginSlotAddress& address) const
{
    ProjectPersistence::PluginSlotView view;
    const auto describe = [&view](juce::AudioPluginInstance* plugin, bool crashed)
    {
        view.instance = plugin;
        view.crashed = crashed || (plugin != nullptr && PluginInstanceLifecycle::isCrashed(plugin));
        if (plugin != nullptr && !view.crashed)
            view.description = plugin->getPluginDescription();
    };
    if (address.kind == PluginSlotKind::masterEffect)
    {
        if (auto* slot = engine.masterEffectSlots[address.slot])
            describe(slot->plugin, slot->crashed.load());
        return view;
    }
    if (!hasTrack(address.track))
        return view;
    auto& track = *engine.trackSlots[static_cast<size_t>(address.track)];
    switch (address.kind)
    {
    case PluginSlotKind::instrument:
        describe(track.instrument, track.instrumentQuarantined.load());
        if (view.description.name.isEmpty())
            view.description = track.instrumentDescription;
        view.displayName = track.instrumentName;
        break;
    case PluginSlotKind::effect:
        if (auto* slot = track.effectSlots[address.slot])
            describe(slot->plugin, slot->crashed.load());
        break;
    case PluginSlotKind::midiEffect:
        if (auto* slot = track.midiEffectSlots[address.slot])
            describe(slot->plugin, slot->crashed.load());
        break;
    case PluginSlotKind::masterEffect:
    default:
        break;
    }
    return view;
}

juce::CriticalSection& EngineProjectBridge::engineMutex()
{
    return engine.engineMutex;
}

void EngineProjectBridge::beginLoad()
{
    engine.setRetireDrainSuspended(true);
    engine.setProjectLoading(true);
    engine.resetAllTracks();
}

void EngineProjectBridge::buildFromState(CorvaneStore::AppState& state,
                                         const ProjectPersistence::BuildOptions& options,
                                         ProjectPersistence::LoadIssues* issues)
{
    sync = std::make_unique<CorvaneStore::StateStoreSync>(engine);
    CorvaneStore::SyncProgress progress;
    progress.report = options.pluginProgress;
    sync->apply(state, progress, options.pluginStatesSeparate, false);
    if (options.trackProgress)
        for (size_t k = 0; k < state.tracks.size(); ++k)
            options.trackProgress("Initializing track " + juce::String(static_cast<int>(k + 1)) + "/" +
                                  juce::String(static_cast<int>(state.tracks.size())));

    if (options.applyMigrations)
    {
        const EngineAutomationRanges ranges(engine);
        const auto counts = CorvaneStore::migrateAutomationValueSpace(state, ranges);
        if (counts.linearLanesConverted > 0)
            log("[ProjectLoad] converted " + juce::String(counts.linearLanesConverted) +
                " automation lane(s) from the legacy linear value space");
        if (counts.drumVolumeRescaled > 0)
            log("[ProjectLoad] rescaled " + juce::String(counts.drumVolumeRescaled) +
                " AnalogDrums Volume lane(s) / modulation(s) to the 0..2 gain range");
        if (counts.instrumentLevelsConverted > 0)
            log("[ProjectLoad] converted " + juce::String(counts.instrumentLevelsConverted) +
                " instrument level lane(s) / modulation(s) to the fader's dB scale");
        if (counts.lanesNotUpdatable > 0)
        {
            const auto message =
                "Some automation lanes target a device that is no longer in this project and "
                "could not be updated to the new frequency scale. (" +
                juce::String(counts.lanesNotUpdatable) + ")";
            log("[ProjectLoad] " + message);
            ProjectPersistence::addLoadIssue(issues, "Automation not updated", message);
        }
    }

    for (const auto& track : state.tracks)
        if (hasTrack(track.index))
            engine.trackSlots[static_cast<size_t>(track.index)]->instrumentModulatorsPanelOpen =
                track.instrumentModulatorsPanelOpen;
}

void EngineProjectBridge::installPlugin(const PluginSlotAddress& address,
                                        std::unique_ptr<juce::AudioPluginInstance> plugin,
                                        const juce::PluginDescription& description)
{
    if (plugin == nullptr)
        return;
    // The engine's instrument installation notes the instance itself.
    if (address.kind != PluginSlotKind::instrument)
        PluginInstanceLifecycle::noteCreated(plugin.get());
    const auto swapInto = [&plugin](juce::AudioPluginInstance*& target, juce::SpinLock& lock)
    {
        juce::AudioPluginInstance* previous = nullptr;
        {
            const juce::SpinLock::ScopedLockType hold(lock);
            previous = target;
            target = plugin.release();
        }
        PluginInstanceLifecycle::release(previous);
    };

    if (address.kind == PluginSlotKind::masterEffect)
    {
        if (auto* slot = engine.masterEffectSlots[address.slot])
        {
            swapInto(slot->plugin, slot->lock);
            slot->crashed.store(false);
        }
        return;
    }
    if (!hasTrack(address.track))
        return;
    auto& track = *engine.trackSlots[static_cast<size_t>(address.track)];
    switch (address.kind)
    {
    case PluginSlotKind::instrument:
    {
        const auto name = plugin->getName();
        engine.currentTrackIndex.store(address.track);
        engine.setInstrument(plugin);
        track.instrumentDescription = description;
        track.instrumentName = name;
        track.instrumentLoadFailed = false;
        track.instrumentLoadError.clear();
        break;
    }
    case PluginSlotKind::effect:
        if (auto* slot = track.effectSlots[address.slot])
        {
            swapInto(slot->plugin, slot->lock);
            slot->crashed.store(false);
        }
        break;
    case PluginSlotKind::midiEffect:
        if (auto* slot = track.midiEffectSlots[address.slot])
        {
            plugin->setPlayHead(&engine);
            plugin->prepareToPlay(engine.currentSampleRate.load(), engine.maxBlockSize.load());
            juce::AudioPluginInstance* previous = slot->plugin;
            slot->plugin = plugin.release();
            PluginInstanceLifecycle::release(previous);
            slot->crashed.store(false);
        }
        break;
    case PluginSlotKind::masterEffect:
    default:
        break;
    }
}

void EngineProjectBridge::markPluginFailed(const PluginSlotAddress& address,
                                           const juce::PluginDescription& description,
                                           const juce::String& failureText)
{
    if (address.kind == PluginSlotKind::instrument && hasTrack(address.track))
    {
        auto& track = *engine.trackSlots[static_cast<size_t>(address.track)];
        track.instrumentDescription = description;
        track.instrumentLoadFailed = true;
        track.instrumentLoadError = failureText;
        return;
    }
    // Effect slots keep their saved record in the state; the slot stays empty.
    log("[ProjectLoad][plugin] " + description.fileOrIdentifier + ": " + failureText);
}

void EngineProjectBridge::finishLoad(CorvaneStore::AppState& state, bool applyMigrations,
                                     ProjectPersistence::LoadIssues* issues,
                                     const std::function<void(const juce::String&)>& report)
{
    juce::ignoreUnused(applyMigrations);
    engine.publishEngineGraph();

    // Sample clips whose audio could not be read are load problems.
    for (const auto& [id, content] : state.contents)
    {
        if (content.type != CorvaneStore::ContentType::sample || content.sampleFilePath.isEmpty() ||
            !hasTrack(content.trackIndex))
            continue;
        const auto& track = *engine.trackSlots[static_cast<size_t>(content.trackIndex)];
        bool found = false;
        bool loaded = false;
        {
            const juce::SpinLock::ScopedLockType lock(track.contentsLock);
            for (const auto* clip : track.contents)
                if (clip != nullptr && clip->uniqueId == id)
                {
                    found = true;
                    loaded = clip->sampleBuffer != nullptr;
                    break;
                }
        }
        if (!found || loaded)
            continue;
        auto fileName = juce::File::createFileWithoutCheckingPath(content.sampleFilePath).getFileName();
        if (fileName.isEmpty())
            fileName = content.name.isNotEmpty() ? content.name : juce::String("(unknown)");
        const auto trackName = content.trackIndex < static_cast<int>(state.tracks.size())
                                   ? state.tracks[static_cast<size_t>(content.trackIndex)].name
                                   : juce::String();
        ProjectPersistence::addLoadIssue(issues, "Sample file not found or failed to load: " + fileName,
                                         "Track: " + trackName + "\nClip: " + content.name +
                                             "\nFile: " + content.sampleFilePath);
    }

    if (report)
        report("Preparing track plugins...");
    engine.prepareAllTrackPlugins();
    if (report)
        report("Preparing master effects...");
    engine.prepareMasterEffectSlots();
    juce::ignoreUnused(state);
}

void EngineProjectBridge::endLoad()
{
    engine.setProjectLoading(false);
    engine.setRetireDrainSuspended(false);
    engine.armNodeRetireDrain();
}

void EngineProjectBridge::completeLoad(const CorvaneStore::AppState& state)
{
    if (sync == nullptr)
        sync = std::make_unique<CorvaneStore::StateStoreSync>(engine);
    sync->apply(state);
    const juce::ScopedLock lock(engine.engineMutex);
    engine.drainCommandChannel();
}

} // namespace Corvane
