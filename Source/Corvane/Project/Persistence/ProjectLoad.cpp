#include "Corvane/Project/Persistence/PluginRecords.h"
#include "Corvane/Project/Persistence/ProjectInputSecurity.h"
#include "Corvane/Project/Persistence/StateStoreProjectPersistence.h"

#include "Corvane/Project/ProjectPaths.h"

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Store/ProjectDocument.h"

#include <juce_events/juce_events.h>

namespace CorvaneStore
{
namespace
{
using ProjectPersistence::LoadIssues;
using ProjectPersistence::PluginSlotAddress;
using ProjectPersistence::PluginSlotKind;

const char* const restoreFailureText = "Plugin instance could not be restored.";

void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

bool onMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

struct Progress
{
    ProjectPersistence::ProgressFunction sink;
    int current = 0;
    int total = 1;

    void step(const juce::String& text)
    {
        if (!sink)
            return;
        ++current;
        sink(text, current, total);
    }

    void report(const juce::String& text) const
    {
        if (sink)
            sink(text, current, total);
    }
};

int countObjects(const juce::var& value)
{
    int count = 0;
    if (auto* array = value.getArray())
        for (const auto& element : *array)
            count += element.getDynamicObject() != nullptr ? 1 : 0;
    return count;
}

int countRecords(const AppState& state, const juce::var& plugins)
{
    int count = 0;
    for (const auto& track : state.tracks)
    {
        const auto entry = plugins.getProperty(juce::String(track.index), {});
        if (!entry.isObject())
            continue;
        if (track.instrumentPluginPath.isNotEmpty() && entry.hasProperty("instrument"))
            ++count;
        count += countObjects(entry.getProperty("effects", {})) +
                 countObjects(entry.getProperty("midiEffects", {}));
    }
    return count + countObjects(plugins.getProperty("masterEffects", {}));
}

int countReferences(const AppState& state)
{
    int count = 0;
    for (const auto& track : state.tracks)
    {
        count += track.instrumentPluginPath.isNotEmpty() ? 1 : 0;
        for (const auto& effect : track.effects)
            count += effect.pluginPath.isNotEmpty() ? 1 : 0;
    }
    for (const auto& effect : state.global.masterEffects)
        count += effect.pluginPath.isNotEmpty() ? 1 : 0;
    return count;
}

bool synthWaveformIsLegacy(int waveform)
{
    return waveform >= 0 && waveform <= 28 && waveform != 1 && waveform != 12;
}

int markLegacySynthLevels(AppState& state)
{
    if (const auto saved = state.appVersion.trim();
        saved.isNotEmpty() && StateStoreProjectPersistence::compareVersionStrings(saved, "2.5.1") >= 0)
        return 0;
    int changed = 0;
    for (size_t i = 0; i < state.tracks.size(); ++i)
    {
        const auto& track = state.tracks[i];
        if (track.internalInstrumentId != "synth" || !track.internalInstrumentState.isObject() ||
            track.internalInstrumentState.isArray())
            continue;
        const auto* oscillators = track.internalInstrumentState.getProperty("oscillators", {}).getArray();
        if (oscillators == nullptr)
            continue;
        bool legacy = false;
        for (const auto& oscillator : *oscillators)
            if (synthWaveformIsLegacy(readIntProperty(oscillator, "waveform", 1)))
            {
                legacy = true;
                break;
            }
        if (!legacy)
            continue;
        auto copy = track.internalInstrumentState.clone();
        copy.getDynamicObject()->setProperty("legacyOscLevels", true);
        auto edited = track;
        edited.internalInstrumentState = copy;
        state.tracks.set(i, std::move(edited));
        ++changed;
    }
    return changed;
}

void clearSelection(AppState& state)
{
    state.view.selectedContentIds = {};
    std::vector<juce::int64> selected;
    for (const auto& entry : state.contents)
        if (entry.second.selected)
            selected.push_back(entry.first);
    for (const auto id : selected)
    {
        auto content = *state.contents.find(id);
        content.selected = false;
        state.contents.set(id, std::move(content));
    }
    if (state.view.selectedTrackIndices.empty())
        for (size_t i = 0; i < state.tracks.size(); ++i)
            if (state.tracks[i].armed)
            {
                state.view.selectedTrackIndices = CowVector<juce::int32>{static_cast<juce::int32>(i)};
                break;
            }
}

void applySavedColours(AppState& state, const juce::var& document)
{
    const auto* tracks = document.getProperty("tracks", {}).getArray();
    if (tracks == nullptr)
        return;
    const auto count = std::min(static_cast<size_t>(tracks->size()), state.tracks.size());
    for (size_t i = 0; i < count; ++i)
    {
        const auto colour = readStringProperty((*tracks)[static_cast<int>(i)], "color", {});
        if (state.tracks[i].customColor.isEmpty() && colour.isNotEmpty())
        {
            auto edited = state.tracks[i];
            edited.customColor = colour;
            state.tracks.set(i, std::move(edited));
        }
    }
}

// Where a restored record's saved state text lives in the state, so a slot
// whose plug-in does not come back keeps it for the next save.
juce::String* savedStateText(AppState& state, size_t trackPosition, const PluginSlotAddress& address,
                             TrackState& editedTrack, std::vector<EffectSlotState>& masterEffects)
{
    juce::ignoreUnused(state, trackPosition);
    const auto slot = static_cast<size_t>(address.slot);
    switch (address.kind)
    {
    case PluginSlotKind::instrument:
        return &editedTrack.instrumentPluginStateBase64;
    case PluginSlotKind::effect:
        return slot < editedTrack.effects.size() ? &editedTrack.effects[slot].pluginStateBase64 : nullptr;
    case PluginSlotKind::midiEffect:
        return slot < editedTrack.midiEffects.size() ? &editedTrack.midiEffects[slot].pluginStateBase64
                                                     : nullptr;
    case PluginSlotKind::masterEffect:
        return slot < masterEffects.size() ? &masterEffects[slot].pluginStateBase64 : nullptr;
    }
    return nullptr;
}

juce::String savedPluginPath(const AppState& state, const PluginSlotAddress& address)
{
    const auto slot = static_cast<size_t>(address.slot);
    if (address.kind == PluginSlotKind::masterEffect)
        return slot < state.global.masterEffects.size() ? state.global.masterEffects[slot].pluginPath
                                                        : juce::String();
    for (const auto& track : state.tracks)
    {
        if (track.index != address.track)
            continue;
        if (address.kind == PluginSlotKind::instrument)
            return track.instrumentPluginPath;
        if (address.kind == PluginSlotKind::effect)
            return slot < track.effects.size() ? track.effects[slot].pluginPath : juce::String();
        return slot < track.midiEffects.size() ? track.midiEffects[slot].pluginPath : juce::String();
    }
    return {};
}

// Keeps a failed plug-in's saved state text in the state.
void carrySavedState(AppState& state, const PluginSlotAddress& address, const juce::String& text)
{
    if (text.isEmpty())
        return;
    if (address.kind == PluginSlotKind::masterEffect)
    {
        std::vector<EffectSlotState> master(state.global.masterEffects.begin(),
                                            state.global.masterEffects.end());
        TrackState unused;
        if (auto* target = savedStateText(state, 0, address, unused, master))
        {
            *target = text;
            state.global.masterEffects = CowVector<EffectSlotState>(std::move(master));
        }
        return;
    }
    for (size_t i = 0; i < state.tracks.size(); ++i)
    {
        if (state.tracks[i].index != address.track)
            continue;
        auto edited = state.tracks[i];
        std::vector<EffectSlotState> unused;
        if (auto* target = savedStateText(state, i, address, edited, unused))
        {
            *target = text;
            state.tracks.set(i, std::move(edited));
        }
        return;
    }
}

void queueState(std::vector<StateStoreProjectPersistence::DeferredPluginState>* deferred,
                juce::AudioPluginInstance* instance, const juce::var& record)
{
    if (deferred == nullptr)
        return;
    const auto text = readStringProperty(record, "state", {});
    juce::MemoryBlock bytes;
    if (text.isEmpty() || !bytes.fromBase64Encoding(text))
        return;
    StateStoreProjectPersistence::DeferredPluginState entry;
    entry.instance = instance;
    entry.stateData = std::move(bytes);
    deferred->push_back(std::move(entry));
}

juce::String kindLabel(const PluginSlotAddress& address)
{
    switch (address.kind)
    {
    case PluginSlotKind::instrument:
        return "instrument";
    case PluginSlotKind::effect:
        return "effect[" + juce::String(address.slot) + "]";
    case PluginSlotKind::midiEffect:
        return "midiEffect[" + juce::String(address.slot) + "]";
    case PluginSlotKind::masterEffect:
        break;
    }
    return "master[" + juce::String(address.slot) + "]";
}

// One record into its slot: restored here, or (a format that needs the
// message thread, loaded elsewhere) left for createPendingPlugins.
void restoreIntoSlot(const juce::var& record, const PluginSlotAddress& address, AppState& state,
                     ProjectPersistence::ProjectEngine& engine, juce::AudioPluginFormatManager& formats,
                     LoadIssues* issues,
                     std::vector<StateStoreProjectPersistence::DeferredPluginState>* deferred,
                     const juce::String& trackLabel, const juce::String& slotLabel)
{
    const auto prefix = address.kind == PluginSlotKind::masterEffect
                            ? juce::String("[ProjectLoad][plugin] ")
                            : "[ProjectLoad][plugin] track=" + juce::String(address.track) + " ";
    const bool logged = address.kind != PluginSlotKind::midiEffect;
    if (logged)
        log(prefix + kindLabel(address) + "='" + readStringProperty(record, "name", {}) + "' restoring...");

    // Off the message thread the engine lock is held here, and the framework
    // creates every plug-in through the message thread, which may be waiting
    // for that lock: records wait until the lock is released.
    if (!onMessageThread() && deferred != nullptr)
    {
        StateStoreProjectPersistence::DeferredPluginState entry;
        entry.pendingRecord = record;
        entry.slot = address;
        entry.trackLabel = trackLabel;
        entry.slotLabel = slotLabel;
        const auto text = readStringProperty(record, "state", {});
        if (text.isNotEmpty() && !entry.stateData.fromBase64Encoding(text))
            entry.stateData.reset();
        deferred->push_back(std::move(entry));
        if (logged)
            log(prefix + kindLabel(address) + " waits until the engine lock is released");
        return;
    }

    juce::PluginDescription description;
    auto instance =
        ProjectPersistence::restorePlugin(record, formats, description, issues, trackLabel, slotLabel);
    if (logged)
        log(prefix + kindLabel(address) + " restore returned " + (instance != nullptr ? "OK" : "NULL"));

    if (instance != nullptr)
    {
        auto* raw = instance.get();
        engine.installPlugin(address, std::move(instance), description);
        queueState(deferred, raw, record);
        return;
    }
    if (description.fileOrIdentifier.isEmpty())
        description.fileOrIdentifier = savedPluginPath(state, address);
    engine.markPluginFailed(address, description, restoreFailureText);
    carrySavedState(state, address, readStringProperty(record, "state", {}));
}

void restoreRecords(const juce::var& plugins, AppState& state, ProjectPersistence::ProjectEngine& engine,
                    juce::AudioPluginFormatManager& formats, LoadIssues* issues,
                    std::vector<StateStoreProjectPersistence::DeferredPluginState>* deferred,
                    Progress& progress, bool counted)
{
    // Track records hold copies: restoring may edit the state's tracks.
    const std::vector<TrackState> tracks(state.tracks.begin(), state.tracks.end());
    for (const auto& track : tracks)
    {
        const int index = track.index;
        if (index < 0 || index > 127 || !engine.hasTrack(index))
            continue;
        const auto entry = plugins.getProperty(juce::String(index), {});
        if (!entry.isObject())
            continue;
        const auto label = track.name.isNotEmpty() ? track.name : "Track " + juce::String(index + 1);

        const auto instrument = entry.getProperty("instrument", {});
        if (instrument.getDynamicObject() != nullptr && track.instrumentPluginPath.isNotEmpty())
        {
            if (counted)
                progress.step(juce::translate("Loading plugin:") + " " +
                              readStringProperty(instrument, "name", "Instrument") + " (" + label + ")");
            restoreIntoSlot(instrument, {PluginSlotKind::instrument, index, 0}, state, engine, formats,
                            issues, deferred, track.name, "Instrument");
        }
        const struct
        {
            const char* key;
            PluginSlotKind kind;
            const char* progressWord;
            const char* fallbackName;
            const char* slotWord;
        } chains[] = {{"effects", PluginSlotKind::effect, "Loading effect:", "Effect", "Effect "},
                      {"midiEffects", PluginSlotKind::midiEffect, "Loading MIDI effect:", "MIDI Effect",
                       "MIDI Effect "}};
        for (const auto& chain : chains)
        {
            const auto* records = entry.getProperty(chain.key, {}).getArray();
            if (records == nullptr)
                continue;
            const int count = std::min(records->size(), engine.slotCount(chain.kind, index));
            for (int j = 0; j < count; ++j)
            {
                const auto& record = (*records)[j];
                if (record.getDynamicObject() == nullptr)
                    continue;
                if (counted)
                    progress.step(juce::translate(chain.progressWord) + " " +
                                  readStringProperty(record, "name", chain.fallbackName) + " (" + label +
                                  ", " + juce::translate("Slot") + " " + juce::String(j + 1) + ")");
                restoreIntoSlot(record, {chain.kind, index, j}, state, engine, formats, issues, deferred,
                                track.name, chain.slotWord + juce::String(j + 1));
            }
        }
    }

    if (const auto* master = plugins.getProperty("masterEffects", {}).getArray())
    {
        const int count = std::min(master->size(), engine.slotCount(PluginSlotKind::masterEffect, -1));
        for (int j = 0; j < count; ++j)
        {
            const auto& record = (*master)[j];
            if (record.getDynamicObject() == nullptr)
                continue;
            if (counted)
                progress.step(juce::translate("Loading master effect:") + " " +
                              readStringProperty(record, "name", "Master Effect") + " (" +
                              juce::translate("Slot") + " " + juce::String(j + 1) + ")");
            restoreIntoSlot(record, {PluginSlotKind::masterEffect, -1, j}, state, engine, formats, issues,
                            deferred, "Master", "Effect " + juce::String(j + 1));
        }
    }
}
} // namespace

int StateStoreProjectPersistence::compareVersionStrings(const juce::String& a, const juce::String& b)
{
    const auto left = juce::StringArray::fromTokens(a, ".", {});
    const auto right = juce::StringArray::fromTokens(b, ".", {});
    const auto number = [](const juce::StringArray& parts, int i)
    { return i < parts.size() ? parts[i].retainCharacters("0123456789").getLargeIntValue() : 0; };
    for (int i = 0; i < std::max(left.size(), right.size()); ++i)
    {
        const auto x = number(left, i), y = number(right, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

juce::Result StateStoreProjectPersistence::loadProject(const juce::File& projectFile, AppState& state,
                                                       ProjectPersistence::ProjectEngine& engine,
                                                       juce::AudioPluginFormatManager& formats,
                                                       LoadIssues* issues,
                                                       ProjectPersistence::ProgressFunction progressSink,
                                                       std::vector<DeferredPluginState>* deferred,
                                                       bool useSavedTrackColours, bool applyMigrations)
{
    // Everything that can refuse the file runs before the engine is touched,
    // so a refused file leaves the engine with the project the store holds.
    juce::var document;
    if (auto read = Corvane::ProjectInputSecurity::readProjectDocument(projectFile, document); read.failed())
        return read;
    if (document.getDynamicObject() == nullptr || !document.hasProperty("version"))
        return juce::Result::fail("Invalid project file: Missing version.");
    if (const int version = readIntProperty(document, "version", 1); version >= 2)
        return juce::Result::fail("This project uses file format version " + juce::String(version) +
                                  " but this software only supports up to version " + "1" +
                                  ". Use 'Help -> Check for updates' to update your software.");

    Corvane::ProjectPaths::rewriteProjectObject(document, projectFile, false);

    auto policy = Corvane::ProjectInputSecurity::currentPolicy();
    policy.clearNetworkReferences = applyMigrations;
    juce::Array<Corvane::ProjectInputSecurity::Finding> findings;
    Corvane::ProjectInputSecurity::screenProjectDocument(document, policy, findings);
    for (const auto& finding : findings)
    {
        log("[ProjectLoad][security] " + finding.title);
        ProjectPersistence::addLoadIssue(issues, finding.title, finding.details);
    }

    const auto savedVersion = readStringProperty(document, "appVersion", {});
    if (const auto running = runningVersion();
        savedVersion.isNotEmpty() && running.isNotEmpty() && savedVersion.compareNatural(running) > 0)
        ProjectPersistence::addLoadIssue(
            issues, "This file was saved with a newer version of this software (v" + savedVersion + ").",
            "Some features may not load correctly. Use 'Help -> Check for updates' to update.");

    juce::StringArray problems;
    auto loaded = appStateFromVar(document, problems);
    for (const auto& problem : problems)
        ProjectPersistence::addLoadIssue(issues, problem, {});

    clearSelection(loaded);
    if (applyMigrations)
        if (const int count = markLegacySynthLevels(loaded); count > 0)
            log("[ProjectLoad] " + juce::String(count) + " Synth track(s) keep the oscillator levels of v" +
                (loaded.appVersion.isNotEmpty() ? loaded.appVersion : juce::String("(unknown)")) +
                ", the version that saved this project");
    if (useSavedTrackColours)
        applySavedColours(loaded, document);

    const juce::ScopedLock lock(engine.engineMutex());
    engine.beginLoad();
    const struct EndLoad
    {
        ProjectPersistence::ProjectEngine& engine;
        ~EndLoad() { engine.endLoad(); }
    } endLoad{engine};

    const auto plugins = document.getProperty("plugins", {});
    const int recordCount = plugins.isObject() ? countRecords(loaded, plugins) : 0;
    const int referenceCount = countReferences(loaded);
    const int pluginCount = recordCount > 0 ? recordCount : referenceCount;
    Progress progress{std::move(progressSink), 0,
                      std::max(1, static_cast<int>(loaded.tracks.size()) + pluginCount)};
    progress.report(juce::translate("Parsing project..."));

    const bool inlineOnly = recordCount == 0 && referenceCount > 0;
    ProjectPersistence::BuildOptions options;
    options.pluginStatesSeparate = recordCount > 0;
    options.applyMigrations = applyMigrations;
    options.trackProgress = [&progress](const juce::String& text) { progress.step(text); };
    if (inlineOnly && progress.sink)
        options.pluginProgress = [&progress](const juce::String& text) { progress.step(text); };
    if (inlineOnly)
        progress.report(juce::translate("Preparing plugins..."));
    engine.buildFromState(loaded, options, issues);

    if (plugins.isObject())
    {
        if (recordCount > 0)
            progress.report(juce::translate("Preparing plugins..."));
        restoreRecords(plugins, loaded, engine, formats, issues, deferred, progress, recordCount > 0);
    }

    engine.finishLoad(loaded, applyMigrations, issues,
                      [&progress](const juce::String& text) { progress.report(juce::translate(text)); });

    const auto trackCount = loaded.tracks.size();
    state = std::move(loaded);
    log("[ProjectLoad] completed: " + juce::String(static_cast<int>(trackCount)) + " tracks, " +
        juce::String(pluginCount) + " plugins");
    return juce::Result::ok();
}

void StateStoreProjectPersistence::createPendingPlugins(std::vector<DeferredPluginState>& deferred,
                                                        AppState& state,
                                                        ProjectPersistence::ProjectEngine& engine,
                                                        juce::AudioPluginFormatManager& formats,
                                                        LoadIssues* issues)
{
    for (auto& entry : deferred)
    {
        if (entry.instance != nullptr || !entry.pendingRecord.isObject())
            continue;
        // Off the message thread (which the framework then creates them
        // through) all but the formats that must be scanned and created on
        // the message thread itself; on it everything left.
        const auto saved = ProjectPersistence::pluginDescriptionFromRecord(entry.pendingRecord);
        if (!onMessageThread() && ProjectPersistence::pluginMustBeCreatedOnMessageThread(saved))
            continue;
        juce::PluginDescription description;
        auto instance = ProjectPersistence::restorePlugin(entry.pendingRecord, formats, description, issues,
                                                          entry.trackLabel, entry.slotLabel);
        const juce::ScopedLock lock(engine.engineMutex());
        if (instance != nullptr)
        {
            entry.instance = instance.get();
            engine.installPlugin(entry.slot, std::move(instance), description);
        }
        else
        {
            if (description.fileOrIdentifier.isEmpty())
                description.fileOrIdentifier = savedPluginPath(state, entry.slot);
            engine.markPluginFailed(entry.slot, description, restoreFailureText);
            carrySavedState(state, entry.slot, readStringProperty(entry.pendingRecord, "state", {}));
        }
        entry.pendingRecord = juce::var();
    }
}
} // namespace CorvaneStore
