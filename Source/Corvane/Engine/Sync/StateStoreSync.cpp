#include "Corvane/Engine/Sync/StateStoreSync.h"

#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Engine/EngineSerials.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/Sync/ContentRepository.h"
#include "Corvane/Engine/Sync/EffectChainRepository.h"
#include "Corvane/Engine/Sync/InstrumentLifecycleRepository.h"
#include "Corvane/Engine/Sync/MidiEffectChainRepository.h"
#include "Corvane/Engine/Sync/SyncAudioFiles.h"
#include "Corvane/Plugins/Clap/ClapPluginFormat.h"
#include "Corvane/Store/AppState.h"
#include "Corvane/Store/Folders/FolderBuses.h"
#include "Corvane/Store/StateQueries.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace CorvaneStore
{
namespace
{
constexpr int slotCount = HostAudioProcessor::trackSlotCount;

// 0 and 2 stay, 3 stays, anything else plays as a sample track.
std::int32_t normalisedKind(std::int32_t type)
{
    return (type == 0 || type == 2 || type == 3) ? type : 1;
}

bool sameFloat(float a, float b)
{
    return !(std::isnan(a) || std::isnan(b)) && a == b;
}

bool sameLevels(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameFloat(a[i], b[i]))
            return false;
    return true;
}

// The structural values of a state track in the engine's terms.
struct EngineStructure
{
    std::int32_t kind = 0;
    std::vector<std::int64_t> targets;
    std::vector<float> levels;
    std::vector<std::vector<std::int64_t>> aux;
    std::int64_t sidechainSource = 0;
};

EngineStructure engineStructureOf(const TrackState& s, const EngineIdMap* ids)
{
    const auto translate = [ids](std::int64_t id) { return ids != nullptr ? ids->toEngine(id) : id; };
    EngineStructure e;
    e.kind = normalisedKind(static_cast<std::int32_t>(s.type));
    e.targets.reserve(s.effectOutputBusTargets.size());
    for (const auto id : s.effectOutputBusTargets)
        e.targets.push_back(translate(id));
    e.levels = s.effectOutputBusSendLevels;
    e.aux.reserve(s.instrumentAuxOutputTargets.size());
    for (const auto& list : s.instrumentAuxOutputTargets)
    {
        std::vector<std::int64_t> translated;
        translated.reserve(list.size());
        for (const auto id : list)
            translated.push_back(translate(id));
        e.aux.push_back(std::move(translated));
    }
    e.sidechainSource =
        s.instrumentSidechainSourceTrackId != 0 ? translate(s.instrumentSidechainSourceTrackId) : 0;
    return e;
}

bool samePoints(const std::vector<AutomationPoint>& a, const AutomationPoints& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto& p = a[i];
        const auto& q = b[i];
        if (std::isnan(p.beatPosition) || p.beatPosition != q.beatPosition || !sameFloat(p.value, q.value) ||
            !sameFloat(p.curve, q.curve) || p.shape != static_cast<std::uint8_t>(q.shape))
            return false;
    }
    return true;
}

// Compares and replaces lanes under their spin lock; true when they changed.
bool replaceLanesIfChanged(std::vector<AutomationLane>& engineLanes, juce::SpinLock& lock,
                           const std::vector<AutomationLaneState>& stateLanes)
{
    const juce::SpinLock::ScopedLockType scoped(lock);
    if (automationLanesEqual(engineLanes, stateLanes))
        return false;
    engineLanes.clear();
    engineLanes.reserve(stateLanes.size());
    for (const auto& lane : stateLanes)
        engineLanes.push_back(engineAutomationLane(lane));
    return true;
}

juce::String frozenSlotsSignature(const TrackState& s, bool hasFrozenFile)
{
    if (!hasFrozenFile)
        return {};
    juce::String text;
    for (const auto& slot : s.freezeSlots)
        text << juce::String(slot.contentId) << "=" << slot.filePath << "\n";
    return text;
}
} // namespace

//==============================================================================
bool automationLanesEqual(const std::vector<AutomationLane>& engineLanes,
                          const std::vector<AutomationLaneState>& stateLanes)
{
    if (engineLanes.size() != stateLanes.size())
        return false;
    for (size_t i = 0; i < engineLanes.size(); ++i)
    {
        const auto& e = engineLanes[i];
        const auto& s = stateLanes[i];
        if (e.parameterId != s.parameterId || e.enabled != s.enabled)
            return false;
        static const AutomationPoints none;
        if (!samePoints(e.points, s.points != nullptr ? *s.points : none))
            return false;
    }
    return true;
}

AutomationLane engineAutomationLane(const AutomationLaneState& lane)
{
    AutomationLane result;
    result.parameterId = lane.parameterId;
    result.enabled = lane.enabled;
    if (lane.points != nullptr)
    {
        result.points.reserve(lane.points->size());
        for (const auto& p : *lane.points)
            result.points.push_back({p.beatPosition, p.value, p.curve, static_cast<std::uint8_t>(p.shape)});
    }
    return result;
}

AutomationLaneState captureAutomationLane(const AutomationLane& lane)
{
    AutomationLaneState result;
    result.parameterId = lane.parameterId;
    result.enabled = lane.enabled;
    auto& points = makeUniqueAutomationPoints(result.points);
    points.reserve(lane.points.size());
    for (const auto& p : lane.points)
        points.push_back({p.beatPosition, p.value, p.curve, static_cast<juce::int32>(p.shape)});
    return result;
}

//==============================================================================
void EngineIdMap::rebuild(const AppState& state, const HostAudioProcessor& engine)
{
    ids.clear();
    missingIds.clear();
    for (const auto& s : state.tracks)
        if (s.index >= 0 && s.index < slotCount)
            if (const auto* track = engine.trackSlots[static_cast<size_t>(s.index)].get())
                ids[s.trackId] = track->trackId;
}

std::int64_t EngineIdMap::toEngine(std::int64_t storeTrackId) const
{
    if (storeTrackId <= 0)
        return storeTrackId;
    const auto found = ids.find(storeTrackId);
    if (found != ids.end())
        return found->second;
    missingIds.push_back(storeTrackId);
    return missingTrack;
}

//==============================================================================
StateStoreSync::StateStoreSync(HostAudioProcessor& e) : engine(e)
{
    formatManager.addDefaultFormats();
    bool hasClap = false;
    for (auto* format : formatManager.getFormats())
        hasClap = hasClap || format->getName() == "CLAP";
    if (!hasClap)
        formatManager.addFormat(new Corvane::Clap::ClapPluginFormat());
    contentRepository = std::make_unique<ContentRepository>(engine, *this);
    effectChainRepository = std::make_unique<EffectChainRepository>(engine, *this);
    midiEffectChainRepository = std::make_unique<MidiEffectChainRepository>(engine, *this);
    instrumentRepository = std::make_unique<InstrumentLifecycleRepository>(engine, *this);
}

StateStoreSync::~StateStoreSync() = default;

EngineTrackMirror& StateStoreSync::mirrorFor(const Track& track)
{
    const auto found = mirrors.find(track.trackId);
    if (found != mirrors.end())
        return found->second;
    auto& mirror = mirrors[track.trackId];
    mirror.armed = track.recordArmed.load();
    mirror.storedType = track.type.load();
    return mirror;
}

void StateStoreSync::reportProblem(const juce::String& key, const juce::String& line)
{
    seenProblems.insert(key);
    if (reportedProblems.insert(key).second)
        juce::Logger::writeToLog("[StateStoreSync] " + line);
}

//==============================================================================
void StateStoreSync::apply(const AppState& state, const SyncProgress& progress, bool pluginStatesPending,
                           bool keepExtraTracks)
{
    stats = {};
    seenProblems.clear();
    const bool loading = engine.projectLoading.load();

    syncMasterValues(state, loading);

    if (!loading && putTracksInStateOrder(state))
        ++stats.graphPublishes;

    engineIds.rebuild(state, engine);
    const auto sink = TrackStatePlanner::enqueueingSink(engine);
    const auto& tempo = engine.tempoMap;
    const auto& global = state.global;
    const bool loopSet = global.isLoopingEnabled && global.loopOwnerContentId == 0 &&
                         global.loopStartBeat < global.loopEndBeat;
    const double loopStart = loopSet ? tempo.beatsToSeconds(global.loopStartBeat) : 0.0;
    const double loopEnd = loopSet ? tempo.beatsToSeconds(global.loopEndBeat) : -1.0;

    bool structural = false;
    for (const auto& s : state.tracks)
    {
        if (s.index < 0 || s.index >= slotCount || engine.trackSlots[static_cast<size_t>(s.index)] == nullptr)
        {
            reportProblem("track-index:" + juce::String(s.trackId) + ":" + juce::String(s.index),
                          "track index " + juce::String(s.index) + " names no engine slot; name='" + s.name +
                              "' skipped");
            continue;
        }
        auto& t = *engine.trackSlots[static_cast<size_t>(s.index)];
        auto& mirror = mirrorFor(t);
        const bool wasArmed = mirror.armed;

        if (!structural && trackStructureDiffers(s, t))
            structural = true;

        syncTrack(s, t, engine.engineMutex, sink, loading, &engineIds, &mirror, &stats);

        if (!loading)
        {
            t.midiPlaybackOffsetMs = s.midiPlaybackOffsetMs;
            t.loopWindowStartSeconds = loopStart;
            t.loopWindowEndSeconds = loopEnd;
        }

        if (s.armed != wasArmed)
            juce::Logger::writeToLog("[MIDI_TRACE][StateStoreSync] track " + juce::String(s.index) +
                                     " armed changed " + juce::String(wasArmed ? 1 : 0) + " -> " +
                                     juce::String(s.armed ? 1 : 0) + " name='" + s.name + "'");
        if (wasArmed && !s.armed && !engine.playing.load())
            engine.stopTrackNotes(static_cast<std::uint32_t>(s.index));

        if (!loading)
        {
            instrumentRepository->syncTrackInstruments(&t, s, progress, pluginStatesPending);
            if (effectChainRepository->syncTrackEffects(&t, s, progress, pluginStatesPending))
                instrumentRepository->forceRebindInstrumentModulators(&t, s);
            midiEffectChainRepository->syncTrackMidiEffects(&t, s, pluginStatesPending);
        }
    }

    for (const auto id : engineIds.missing())
        reportProblem("route:" + juce::String(id),
                      "a route names track id " + juce::String(id) +
                          ", which the project does not hold; it plays to the master");

    const auto notesSourcesChanged = syncFolderNoteRouting(state);
    contentRepository->syncContents(state);
    if (musicalTimeChanged)
    {
        // Notes are placed in seconds: a new tempo map moves every track's notes.
        for (int slot = 0; slot < slotCount; ++slot)
            if (auto* t = engine.trackSlots[static_cast<size_t>(slot)].get())
                t->rebuildNotesFromContent(engine.tempoMap);
    }
    else
    {
        for (auto* t : notesSourcesChanged)
            t->rebuildNotesFromContent(engine.tempoMap);
    }

    bool cleaned = false;
    if (!loading && !keepExtraTracks)
        cleaned = cleanExtraSlots(static_cast<int>(state.tracks.size()));

    if (!loading)
    {
        effectChainRepository->syncMasterEffects(state, progress, pluginStatesPending);
        engine.applyMasterLayout(static_cast<int>(global.masterLayout));
    }

    const bool changed = structural || cleaned || engine.consumeGraphDirty();
    stats.structuralChange = changed;
    if (loading)
    {
        pendingGraphPublish = pendingGraphPublish || changed;
    }
    else
    {
        if (changed || pendingGraphPublish)
        {
            engine.publishEngineGraph();
            ++stats.graphPublishes;
        }
        pendingGraphPublish = false;
        engine.refreshLatencyPlanIfChanged();
    }
    engine.armNodeRetireDrain();
    reportedProblems = seenProblems;
}

void StateStoreSync::applyNow(HostAudioProcessor& engine, const AppState& state)
{
    StateStoreSync sync(engine);
    sync.apply(state);
    const juce::ScopedLock lock(engine.engineMutex);
    engine.drainCommandChannel();
}

//==============================================================================
void StateStoreSync::syncMasterValues(const AppState& state, bool loading)
{
    const auto& g = state.global;
    const auto timeBefore = engine.musicalTime.load();
    engine.publishMusicalTime(makeTempoMap(g), makeMeterMap(g));
    musicalTimeChanged = engine.musicalTime.load() != timeBefore;
    engine.songStartBeats.store(g.songStartBeat);
    engine.setTempoBpm(g.bpm);
    engine.setMasterVolume(g.masterVolume);
    engine.masterPan.exchange(std::isnan(g.masterPan) ? 0.0f : juce::jlimit(-1.0f, 1.0f, g.masterPan));

    if (replaceLanesIfChanged(engine.masterAutomationLanes, engine.masterAutomationLanesLock,
                              g.masterAutomationLanes.vector()))
    {
        engine.publishMasterAutomationLanes();
        ++stats.lanePublishes;
    }

    engine.loopEnabled.exchange(g.isLoopingEnabled);

    const bool previewPlaying = engine.loopState.ownsTransport();
    if (!previewPlaying && state.transport.previewMode == 1)
    {
        double start = 0.0;
        double end = -1.0;
        if (g.loopOwnerContentId == 0)
        {
            start = engine.tempoMap.beatsToSeconds(g.loopStartBeat);
            end = g.loopEndBeat < 0.0 ? -1.0 : engine.tempoMap.beatsToSeconds(g.loopEndBeat);
        }
        engine.loopState.resetToRange(start, end);
    }

    engine.metronomeEnabled.exchange(g.metronomeEnabled);
    engine.setBeatsPerBar(g.beatsPerBar);
    engine.setBeatUnit(g.beatUnit);
    engine.metronomeVolume.exchange(
        std::isnan(g.metronomeVolume) ? 0.0f : juce::jlimit(0.0f, 1.0f, g.metronomeVolume));
    engine.metronomeAccent.exchange(g.metronomeAccentEnabled);
    juce::ignoreUnused(loading);
}

bool StateStoreSync::trackStructureDiffers(const TrackState& s, const Track& t)
{
    const auto& mirror = mirrorFor(t);
    const bool stateIsBus = s.type == TrackState::Type::Bus;
    if ((t.type.load() == 3) != stateIsBus)
        return true;
    if (stateIsBus && mirror.storeTrackId != s.trackId)
        return true;
    if (t.trackUid != s.trackUid || mirror.storedType != static_cast<std::int32_t>(s.type) ||
        t.internalInstrumentId != s.internalInstrumentId)
        return true;
    const auto e = engineStructureOf(s, &engineIds);
    return t.outputTargetIds != e.targets || !sameLevels(t.outputTargetGains, e.levels) ||
           t.instrumentAuxTargets != e.aux || t.sidechainSourceId != e.sidechainSource ||
           t.sidechainInputName != s.instrumentSidechainInputName;
}

void StateStoreSync::syncTrack(const TrackState& s, Track& t, juce::CriticalSection& engineLock,
                               const TrackStatePlanner::Sink& sink, bool plannerOnly, const EngineIdMap* ids,
                               EngineTrackMirror* mirror, SyncPassStats* stats)
{
    if (!plannerOnly)
    {
        const bool hasFrozenFile = s.frozen && s.freezeFilePath.isNotEmpty();
        const juce::String frozenFile = hasFrozenFile ? s.freezeFilePath : juce::String();
        const auto signature = frozenSlotsSignature(s, hasFrozenFile);
        if (signature.isNotEmpty() && signature != t.frozenSlotsKey)
        {
            auto slots = std::make_shared<Track::FrozenSlots>();
            for (const auto& slot : s.freezeSlots)
            {
                auto loaded = Corvane::readWholeAudioFile(slot.filePath);
                if (loaded.buffer != nullptr)
                    slots->push_back({slot.contentId, std::move(loaded.buffer), loaded.sampleRate});
            }
            t.publishFrozenSlots(std::move(slots));
            t.frozenSlotsKey = signature;
        }
        if (frozenFile != t.frozenAudioKey)
        {
            Corvane::LoadedAudio loaded;
            if (frozenFile.isNotEmpty())
                loaded = Corvane::readWholeAudioFile(frozenFile);
            t.frozen = loaded.buffer != nullptr;
            t.publishFrozenAudio(std::move(loaded.buffer), t.frozen ? loaded.sampleRate : 0.0);
            t.frozenAudioKey = frozenFile;
        }
        if (signature.isEmpty() && t.frozenSlotsKey.isNotEmpty())
        {
            t.publishFrozenSlots(nullptr);
            t.frozenSlotsKey = {};
        }
    }

    TrackStatePlanner::plan(s, t.trackId, sink);
    if (stats != nullptr)
        stats->commandsSent += TrackStatePlanner::commandCount;
    if (mirror != nullptr)
        mirror->armed = s.armed;

    if (!plannerOnly)
    {
        if (s.trackUid.isNotEmpty() && t.trackUid.isNotEmpty() && s.trackUid != t.trackUid &&
            mirror != nullptr)
            mirror->uidReplaced = true;
        t.trackUid = s.trackUid.isNotEmpty() ? s.trackUid : Corvane::newEngineUid();
        if (mirror != nullptr)
        {
            mirror->storeTrackId = s.trackId;
            mirror->storedType = static_cast<std::int32_t>(s.type);
        }
    }

    std::vector<AutomationLaneState> lanes(s.automationLanes.begin(), s.automationLanes.end());
    if (replaceLanesIfChanged(t.automationLanes, t.automationLanesLock, lanes))
    {
        t.publishAutomationLanes();
        if (stats != nullptr)
            ++stats->lanePublishes;
    }

    if (!plannerOnly)
    {
        const auto e = engineStructureOf(s, ids);
        const bool delayChanged = t.delayOffsetSamples.load() != s.delayOffsetSamples;
        bool filtersChanged = false;
        std::vector<std::pair<juce::String, std::int32_t>> filters;
        if (mirror != nullptr)
        {
            filters.reserve(s.midiFilters.size());
            for (const auto& f : s.midiFilters)
                filters.emplace_back(f.name, f.channel);
            filtersChanged = filters != mirror->midiFilters;
        }
        const bool kindChanged = t.type.load() != e.kind;
        const bool targetsChanged = t.outputTargetIds != e.targets;
        const bool levelsChanged = !sameLevels(t.outputTargetGains, e.levels);
        const bool auxChanged = t.instrumentAuxTargets != e.aux;
        const bool sidechainChanged = t.sidechainSourceId != e.sidechainSource ||
                                      t.sidechainInputName != s.instrumentSidechainInputName;
        if (delayChanged || filtersChanged || kindChanged || targetsChanged || levelsChanged || auxChanged ||
            sidechainChanged)
        {
            const juce::ScopedLock lock(engineLock);
            if (delayChanged)
                t.setDelayOffsetSamples(s.delayOffsetSamples);
            if (filtersChanged)
                mirror->midiFilters = std::move(filters);
            if (kindChanged)
                t.type.store(e.kind);
            if (targetsChanged)
                t.outputTargetIds = e.targets;
            if (levelsChanged)
                t.outputTargetGains = e.levels;
            if (auxChanged)
                t.instrumentAuxTargets = e.aux;
            if (sidechainChanged)
            {
                t.sidechainSourceId = e.sidechainSource;
                t.sidechainInputName = s.instrumentSidechainInputName;
            }
        }
    }

    t.instrumentModulatorsPanelOpen = s.instrumentModulatorsPanelOpen;
}

//==============================================================================
bool StateStoreSync::putTracksInStateOrder(const AppState& state)
{
    const int n = std::min(static_cast<int>(state.tracks.size()), slotCount);
    if (n == 0)
        return false;
    const auto uidAt = [this](int slot) -> const juce::String*
    {
        const auto* t = engine.trackSlots[static_cast<size_t>(slot)].get();
        return t != nullptr ? &t->trackUid : nullptr;
    };

    bool anyMismatch = false;
    for (int i = 0; i < n && !anyMismatch; ++i)
    {
        const auto& uid = state.tracks[static_cast<size_t>(i)].trackUid;
        const auto* engineUid = uidAt(i);
        anyMismatch = uid.isNotEmpty() && engineUid != nullptr && *engineUid != uid;
    }
    if (!anyMismatch)
        return false;

    std::set<juce::String> stateUids;
    for (int i = 0; i < n; ++i)
        if (state.tracks[static_cast<size_t>(i)].trackUid.isNotEmpty())
            stateUids.insert(state.tracks[static_cast<size_t>(i)].trackUid);

    bool needed = false;
    for (int i = 0; i < n && !needed; ++i)
    {
        const auto& uid = state.tracks[static_cast<size_t>(i)].trackUid;
        const auto* engineUid = uidAt(i);
        if (uid.isEmpty() || engineUid == nullptr || *engineUid == uid)
            continue;
        bool elsewhere = false;
        for (int other = 0; other < slotCount && !elsewhere; ++other)
            if (other != i)
                if (const auto* u = uidAt(other))
                    elsewhere = *u == uid;
        needed = elsewhere || stateUids.count(*engineUid) != 0;
        break; // the first position that decides ends the test
    }
    if (!needed)
        return false;

    bool moved = false;
    const juce::ScopedLock lock(engine.engineMutex);
    for (int j = 0; j < n; ++j)
    {
        const auto& uid = state.tracks[static_cast<size_t>(j)].trackUid;
        const auto* engineUid = uidAt(j);
        if (uid.isEmpty() || (engineUid != nullptr && *engineUid == uid))
            continue;
        int from = -1;
        for (int k = j + 1; k < slotCount && from < 0; ++k)
            if (const auto* u = uidAt(k); u != nullptr && *u == uid)
                from = k;
        if (from < 0 && engineUid != nullptr && stateUids.count(*engineUid) != 0)
            for (int k = j + 1; k < slotCount && from < 0; ++k)
                if (const auto* u = uidAt(k); u != nullptr && stateUids.count(*u) == 0)
                    from = k;
        if (from >= 0)
        {
            engine.moveTrackSlot(from, j, false);
            moved = true;
            ++stats.tracksMoved;
        }
    }
    if (moved)
        engine.publishEngineGraph();
    return moved;
}

std::vector<Track*> StateStoreSync::syncFolderNoteRouting(const AppState& state)
{
    std::vector<Track*> changed;
    const auto routing = buildFolderNoteRouting(state);
    const auto toTracks = [this](const std::vector<std::vector<juce::int32>>& table, int slot)
    {
        std::vector<Track*> tracks;
        if (slot < static_cast<int>(table.size()))
            for (const auto index : table[static_cast<size_t>(slot)])
                if (index >= 0 && index < slotCount)
                    if (auto* t = engine.trackSlots[static_cast<size_t>(index)].get())
                        tracks.push_back(t);
        return tracks;
    };
    for (int slot = 0; slot < slotCount; ++slot)
    {
        auto* t = engine.trackSlots[static_cast<size_t>(slot)].get();
        if (t == nullptr)
            continue;
        auto sources = toTracks(routing.sources, slot);
        auto players = toTracks(routing.targets, slot);
        if (sources != t->folderNoteSources || players != t->folderNotePlayers)
        {
            const juce::ScopedLock lock(engine.engineMutex);
            if (t->setFolderNoteSources(sources))
                changed.push_back(t);
            t->setFolderNotePlayers(players);
        }
    }
    return changed;
}

bool StateStoreSync::cleanExtraSlots(int stateTrackCount)
{
    bool cleaned = false;
    for (int slot = std::max(stateTrackCount, 0); slot < slotCount; ++slot)
    {
        auto* t = engine.trackSlots[static_cast<size_t>(slot)].get();
        if (t == nullptr)
            continue;
        const auto mirror = mirrors.find(t->trackId);
        const bool synced = mirror != mirrors.end() && mirror->second.storeTrackId != 0;
        const bool armed = t->recordArmed.load() || (mirror != mirrors.end() && mirror->second.armed);
        // A track the store has just removed has lost its clips in this pass
        // already, but still carries the removed track's kind, routes and mix.
        const bool inUse = synced || !t->contents.isEmpty() || t->instrument != nullptr ||
                           t->internalInstrument != nullptr || t->beatsEngine != nullptr ||
                           !t->effectSlots.isEmpty() || !t->midiEffectSlots.isEmpty() || armed || t->frozen;
        if (!inUse)
            continue;
        if (armed)
            engine.stopTrackNotes(static_cast<std::uint32_t>(slot));
        Track::DetachedResources released;
        {
            const juce::ScopedLock lock(engine.engineMutex);
            released = t->resetAndDetach();
        }
        contentRepository->forgetTrack(*t);
        effectChainRepository->forgetTrack(*t);
        mirrors.erase(t->trackId);
        cleaned = true;
        ++stats.slotsCleaned;
    }
    return cleaned;
}

//==============================================================================
TrackContent* StateStoreSync::findEngineContent(std::int64_t id) const
{
    return contentRepository->findEngineContent(id);
}
int StateStoreSync::settlePendingPitchRenders()
{
    return contentRepository->settlePendingPitchRenders();
}

std::pair<int, TrackContent*> StateStoreSync::findEngineContentAndTrack(std::int64_t id) const
{
    return contentRepository->findEngineContentAndTrack(id);
}
std::map<std::int64_t, std::pair<int, TrackContent*>> StateStoreSync::engineContentIndex() const
{
    return contentRepository->engineContentIndex();
}
TrackContent* StateStoreSync::createEngineContent(const ContentState& content)
{
    return contentRepository->createEngineContent(content);
}
void StateStoreSync::refreshEngineContent(const ContentState& content)
{
    contentRepository->refreshEngineContent(content);
}
void StateStoreSync::removeEngineContent(std::int64_t id)
{
    contentRepository->removeEngineContent(id);
}
void StateStoreSync::syncContentSelection(const AppState& state)
{
    contentRepository->syncContentSelection(state);
}
} // namespace CorvaneStore
