#pragma once

#include "Corvane/Project/Persistence/ProjectEngine.h"

#include "Corvane/Store/AppState.h"

#include <vector>

// The project file: saving the state with the live plug-in states, loading
// it back into a state and the engine. Free-standing operations.
namespace CorvaneStore
{
class StateStoreProjectPersistence
{
public:
    StateStoreProjectPersistence() = delete;

    // One plug-in state to apply on the message thread after a load.
    struct DeferredPluginState
    {
        juce::AudioPluginInstance* instance = nullptr;
        juce::MemoryBlock stateData;
        // A load off the message thread holds the engine lock while plug-ins
        // would be created, and the framework creates them through the
        // message thread: the record and slot wait here, instance null, for
        // createPendingPlugins once the lock is released.
        juce::var pendingRecord;
        ProjectPersistence::PluginSlotAddress slot;
        juce::String trackLabel;
        juce::String slotLabel;
    };

    static juce::var buildProjectVar(const AppState& state, ProjectPersistence::ProjectEngine& engine,
                                     const juce::File& projectFile, const juce::Colour* palette);
    static juce::String buildProjectJson(const AppState& state, ProjectPersistence::ProjectEngine& engine,
                                         const juce::File& projectFile, const juce::Colour* palette);
    static juce::Result saveProject(const juce::File& projectFile, const AppState& state,
                                    ProjectPersistence::ProjectEngine& engine, const juce::Colour* palette);

    // Nothing in the engine or the state changes unless the file was read,
    // its version accepted, screened and decoded.
    static juce::Result
    loadProject(const juce::File& projectFile, AppState& state, ProjectPersistence::ProjectEngine& engine,
                juce::AudioPluginFormatManager& formats, ProjectPersistence::LoadIssues* issues,
                ProjectPersistence::ProgressFunction progress, std::vector<DeferredPluginState>* deferred,
                bool useSavedTrackColours, bool applyMigrations);

    // Engine lock not held: creates the plug-ins that waited, puts them into
    // their slots and fills in their entries' instances; a failure is handled
    // as during the load. Called on the load thread (all but VST3), then on
    // the message thread (the rest).
    static void createPendingPlugins(std::vector<DeferredPluginState>& deferred, AppState& state,
                                     ProjectPersistence::ProjectEngine& engine,
                                     juce::AudioPluginFormatManager& formats,
                                     ProjectPersistence::LoadIssues* issues);

    // The running program's version: the application object's, else the one
    // set here (a program without an application object), else empty.
    static void setRunningVersion(const juce::String& version);
    static juce::String runningVersion();

    // Dot-separated parts, digits only, compared as numbers; missing parts 0.
    static int compareVersionStrings(const juce::String& a, const juce::String& b);
};
} // namespace CorvaneStore
