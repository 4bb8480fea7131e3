#pragma once

#include "Corvane/Engine/Sync/TrackStatePlanner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <set>
#include <utility>
#include <vector>

class HostAudioProcessor;
class Track;
class TrackContent;
struct AutomationLane;

namespace CorvaneStore
{
struct AppState;
struct TrackState;
struct ContentState;
struct AutomationLaneState;
class ContentRepository;
class EffectChainRepository;
class InstrumentLifecycleRepository;
class MidiEffectChainRepository;

// What the loader hands the repositories when it prepares plug-ins: called
// with a label just before each plug-in is created.
struct SyncProgress
{
    std::function<void(const juce::String&)> report;
};

// What one pass did, for tests, the benchmark and the log.
struct SyncPassStats
{
    int commandsSent = 0;
    int graphPublishes = 0;
    int tracksMoved = 0;
    int slotsCleaned = 0;
    int lanePublishes = 0;
    int clipsRefreshed = 0;
    int clipsCreated = 0;
    int clipsRemoved = 0;
    int clipSnapshotsPublished = 0;
    int effectChainsPublished = 0;
    int effectSlotsRebuilt = 0;
    int instrumentsReplaced = 0;
    int midiChainsPublished = 0;
    bool structuralChange = false;
};

// The sync's record of an engine track, beside what the engine keeps: what
// the store last said about it. Keyed by the engine track's id, so it
// follows the track when the track is moved to another slot.
struct EngineTrackMirror
{
    std::int64_t storeTrackId = 0;
    std::int32_t storedType = 0;
    std::vector<std::pair<juce::String, std::int32_t>> midiFilters;
    bool armed = false;
    bool uidReplaced = false;
};

// Store track ids named by routes, mapped to the ids of the engine tracks
// that play those tracks now.
class EngineIdMap
{
public:
    // An id that names no engine track, so the graph falls back to the master.
    static constexpr std::int64_t missingTrack = INT64_MAX;

    void rebuild(const AppState& state, const HostAudioProcessor& engine);
    // 0 (master), negative ids (none, inputs, hardware) pass unchanged.
    std::int64_t toEngine(std::int64_t storeTrackId) const;
    // Every store id translated that named no track, since the last rebuild.
    const std::vector<std::int64_t>& missing() const { return missingIds; }

private:
    std::unordered_map<std::int64_t, std::int64_t> ids;
    mutable std::vector<std::int64_t> missingIds;
};

// Makes the live engine follow the project state: one pass after every
// committed change, cheap when little changed (everything structural is
// compared first), and a pass per project load while the engine is in its
// loading mode. The one place that reads both the store and the engine.
class StateStoreSync
{
public:
    explicit StateStoreSync(HostAudioProcessor& engine);
    ~StateStoreSync();

    StateStoreSync(const StateStoreSync&) = delete;
    StateStoreSync& operator=(const StateStoreSync&) = delete;

    // One pass on the calling thread: the message thread, or the load worker
    // holding the engine mutex.
    void apply(const AppState& state, const SyncProgress& progress = {}, bool pluginStatesPending = false,
               bool keepExtraTracks = false);

    // Applies the state now with a sync of its own and leaves every track
    // command applied (for offline renders without a running device).
    static void applyNow(HostAudioProcessor& engine, const AppState& state);

    // The track part of a pass: mix commands to the sink, frozen audio, uid,
    // lanes and the structural fields (under the engine lock).
    static void syncTrack(const TrackState& state, Track& track, juce::CriticalSection& engineLock,
                          const TrackStatePlanner::Sink& sink, bool plannerOnly,
                          const EngineIdMap* ids = nullptr, EngineTrackMirror* mirror = nullptr,
                          SyncPassStats* stats = nullptr);

    // Engine clips (forwarded to the content repository).
    TrackContent* findEngineContent(std::int64_t contentId) const;
    std::pair<int, TrackContent*> findEngineContentAndTrack(std::int64_t contentId) const;
    // Before an offline render: every pending pitch render of a sample clip, now.
    int settlePendingPitchRenders();
    std::map<std::int64_t, std::pair<int, TrackContent*>> engineContentIndex() const;
    TrackContent* createEngineContent(const ContentState& content);
    void refreshEngineContent(const ContentState& content);
    void removeEngineContent(std::int64_t contentId);
    void syncContentSelection(const AppState& state);

    // A state built from what the engine holds (start-up).
    AppState captureState() const;

    juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }
    HostAudioProcessor& getEngine() noexcept { return engine; }
    const SyncPassStats& lastPassStats() const noexcept { return stats; }
    // The running pass's counts, for the repositories.
    SyncPassStats& passStats() noexcept { return stats; }
    const EngineIdMap& idMap() const noexcept { return engineIds; }
    EngineTrackMirror& mirrorFor(const Track& track);

    // Logs a problem of the state once, until the state no longer has it.
    void reportProblem(const juce::String& key, const juce::String& line);

    ContentRepository& contents() noexcept { return *contentRepository; }
    EffectChainRepository& effects() noexcept { return *effectChainRepository; }

private:
    void syncMasterValues(const AppState& state, bool loading);
    bool putTracksInStateOrder(const AppState& state);
    std::vector<Track*> syncFolderNoteRouting(const AppState& state);
    bool musicalTimeChanged = false;
    bool cleanExtraSlots(int stateTrackCount);
    bool trackStructureDiffers(const TrackState& s, const Track& t);

    juce::AudioPluginFormatManager formatManager;
    bool pendingGraphPublish = false;
    HostAudioProcessor& engine;
    std::unique_ptr<ContentRepository> contentRepository;
    std::unique_ptr<EffectChainRepository> effectChainRepository;
    std::unique_ptr<MidiEffectChainRepository> midiEffectChainRepository;
    std::unique_ptr<InstrumentLifecycleRepository> instrumentRepository;

    EngineIdMap engineIds;
    std::unordered_map<std::int64_t, EngineTrackMirror> mirrors;
    SyncPassStats stats;
    // Problems logged during the last pass and the one before.
    std::set<juce::String> reportedProblems;
    std::set<juce::String> seenProblems;
};

// Lane conversions between the store and the engine.
bool automationLanesEqual(const std::vector<::AutomationLane>& engineLanes,
                          const std::vector<AutomationLaneState>& stateLanes);
::AutomationLane engineAutomationLane(const AutomationLaneState& lane);
AutomationLaneState captureAutomationLane(const ::AutomationLane& lane);
} // namespace CorvaneStore
