#pragma once

#include "Corvane/Project/ProjectLoadIssue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace CorvaneStore
{
struct AppState;
}

// What saving and loading need of the running engine. The project library
// knows no engine type: the application (or the store-to-engine sync) derives
// from this over its engine, and the tests over a fake one.
namespace ProjectPersistence
{
enum class PluginSlotKind
{
    instrument,
    effect,
    midiEffect,
    masterEffect
};

struct PluginSlotAddress
{
    PluginSlotKind kind = PluginSlotKind::instrument;
    // Engine track slot (the track's "index"); unused for master effects.
    int track = -1;
    // Position in the engine's chain; 0 for the instrument.
    int slot = 0;
};

struct PluginSlotView
{
    // Owned by the engine slot.
    juce::AudioPluginInstance* instance = nullptr;
    juce::PluginDescription description;
    // The instrument's display name, taken when the description has none.
    juce::String displayName;
    // A call into the plug-in faulted: it is never called again.
    bool crashed = false;
};

using ProgressFunction = std::function<void(const juce::String&, int, int)>;

struct BuildOptions
{
    // Counted progress step for each plug-in the sync loads (projects that
    // keep their plug-in states inline); empty otherwise.
    std::function<void(const juce::String&)> pluginProgress;
    // Plug-in states come from the "plugins" record, not from the state.
    bool pluginStatesSeparate = false;
    bool applyMigrations = true;
    // Counted progress step after each track ("Initializing track k/n").
    std::function<void(const juce::String&)> trackProgress;
};

class ProjectEngine
{
public:
    virtual ~ProjectEngine() = default;

    // Saving, on the message thread; nothing in the engine changes.
    virtual bool hasTrack(int index) const = 0;
    // Instrument: 1 when the track slot exists; master effects ignore track.
    virtual int slotCount(PluginSlotKind kind, int track) const = 0;
    virtual PluginSlotView slotView(const PluginSlotAddress& address) const = 0;

    // Loading. The recursive engine lock the audio thread only try-locks.
    virtual juce::CriticalSection& engineMutex() = 0;
    // Called only once the document has been read, checked and decoded:
    // resets the engine's tracks and suspends the retired-node drain.
    virtual void beginLoad() = 0;
    // Tracks with their settings and clips, the whole state through the
    // sync, automation migrations and modulator panels (the state may change).
    virtual void buildFromState(CorvaneStore::AppState& state, const BuildOptions& options,
                                LoadIssues* issues) = 0;
    // A restored plug-in goes into its slot (the one it replaces is released).
    virtual void installPlugin(const PluginSlotAddress& address,
                               std::unique_ptr<juce::AudioPluginInstance> plugin,
                               const juce::PluginDescription& description) = 0;
    // No instance: the slot keeps the description and shows the failure.
    virtual void markPluginFailed(const PluginSlotAddress& address,
                                  const juce::PluginDescription& description,
                                  const juce::String& failureText) = 0;
    // Graph published, sample audio, plug-ins prepared, notes rebuilt and,
    // with migrations, built-in device states copied back into the state.
    virtual void finishLoad(CorvaneStore::AppState& state, bool applyMigrations, LoadIssues* issues,
                            const std::function<void(const juce::String&)>& report) = 0;
    // Every exit of a load that called beginLoad: the drain runs again.
    virtual void endLoad() = 0;
    // After the plug-in states: sidechain and auxiliary output layouts again.
    virtual void reapplyHostedLayouts() {}
};
} // namespace ProjectPersistence
