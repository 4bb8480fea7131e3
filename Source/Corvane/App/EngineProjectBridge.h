#pragma once

#include "Corvane/Project/Persistence/ProjectEngine.h"

#include <memory>

class HostAudioProcessor;

namespace CorvaneStore
{
class StateStoreSync;
}

namespace Corvane
{
// Saving and loading projects with the live engine: plug-in slot views for
// the save, and the engine side of a load (tracks reset only once the file
// was accepted, the whole state applied through the store-to-engine sync,
// restored plug-ins put into their slots, the graph published and the
// plug-ins prepared).
class EngineProjectBridge : public ProjectPersistence::ProjectEngine
{
public:
    explicit EngineProjectBridge(HostAudioProcessor& engine);
    ~EngineProjectBridge() override;

    bool hasTrack(int index) const override;
    int slotCount(ProjectPersistence::PluginSlotKind kind, int track) const override;
    ProjectPersistence::PluginSlotView
    slotView(const ProjectPersistence::PluginSlotAddress& address) const override;

    juce::CriticalSection& engineMutex() override;
    void beginLoad() override;
    void buildFromState(CorvaneStore::AppState& state, const ProjectPersistence::BuildOptions& options,
                        ProjectPersistence::LoadIssues* issues) override;
    void installPlugin(const ProjectPersistence::PluginSlotAddress& address,
                       std::unique_ptr<juce::AudioPluginInstance> plugin,
                       const juce::PluginDescription& description) override;
    void markPluginFailed(const ProjectPersistence::PluginSlotAddress& address,
                          const juce::PluginDescription& description,
                          const juce::String& failureText) override;
    void finishLoad(CorvaneStore::AppState& state, bool applyMigrations,
                    ProjectPersistence::LoadIssues* issues,
                    const std::function<void(const juce::String&)>& report) override;
    void endLoad() override;

    // The first ordinary sync pass after a load, which the shell runs in the
    // application: the loading pass leaves instruments, effect chains,
    // frozen audio and the track order to it. Call it after endLoad with the
    // engine lock released; every track command is applied when it returns.
    void completeLoad(const CorvaneStore::AppState& state);

private:
    HostAudioProcessor& engine;
    // The sync of the latest load: it knows the engine objects it made.
    std::unique_ptr<CorvaneStore::StateStoreSync> sync;
};
} // namespace Corvane
