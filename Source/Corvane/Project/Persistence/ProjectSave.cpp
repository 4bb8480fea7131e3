#include "Corvane/Project/Persistence/PluginRecords.h"
#include "Corvane/Project/Persistence/StateStoreProjectPersistence.h"

#include "Corvane/Project/AtomicFileWrite.h"
#include "Corvane/Project/ProjectPaths.h"

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Store/ProjectDocument.h"
#include "Corvane/Store/ProjectDocumentText.h"

#include <juce_events/juce_events.h>

namespace CorvaneStore
{
namespace
{
using ProjectPersistence::PluginSlotAddress;
using ProjectPersistence::PluginSlotKind;
using ProjectPersistence::PluginSlotView;

juce::String& versionOverride()
{
    static juce::String version;
    return version;
}

void stripInlineStates(juce::var& document)
{
    auto* tracks = document.getProperty("tracks", {}).getArray();
    if (tracks == nullptr)
        return;
    for (auto& track : *tracks)
    {
        auto* object = track.getDynamicObject();
        if (object == nullptr)
            continue;
        object->removeProperty("instrumentPluginStateBase64");
        for (const auto* key : {"effects", "midiEffects"})
            if (auto* slots = object->getProperty(key).getArray())
                for (auto& slot : *slots)
                    if (auto* slotObject = slot.getDynamicObject())
                        slotObject->removeProperty("pluginStateBase64");
    }
}

juce::Colour resolvedTrackColour(const juce::var& track, const juce::Colour* palette)
{
    const auto custom = readStringProperty(track, "customColor", {}).trim();
    const auto digits = custom.startsWithChar('#') ? custom.substring(1) : custom;
    if ((digits.length() == 6 || digits.length() == 8) && digits.containsOnly("0123456789abcdefABCDEF"))
    {
        const auto value = static_cast<juce::uint32>(digits.getHexValue64());
        return digits.length() == 6 ? juce::Colour(0xff000000u | value) : juce::Colour(value);
    }
    const auto index = std::max(0, readIntProperty(track, "colorIndex", 0));
    return palette[index % 12];
}

void writeTrackColours(juce::var& document, const juce::Colour* palette)
{
    if (auto* tracks = document.getProperty("tracks", {}).getArray())
        for (auto& track : *tracks)
            if (auto* object = track.getDynamicObject())
                object->setProperty("color", resolvedTrackColour(track, palette).toDisplayString(false));
}

// The record of a slot: captured from a working plug-in, built from the
// saved text for a crashed one, and for a slot whose plug-in did not come
// back at load time, the saved record carried on so no settings are lost.
juce::var slotRecord(const PluginSlotView& view, const juce::String& savedState,
                     const juce::String& savedPath, juce::int32 savedUid, const juce::String& savedName)
{
    auto description = view.description;
    if (description.name.isEmpty())
        description.name = view.displayName;
    if (view.instance != nullptr && !view.crashed)
        return ProjectPersistence::pluginToVar(view.instance, description);
    if (view.instance == nullptr && savedPath.isEmpty())
        return {};
    if (description.fileOrIdentifier.isEmpty())
        description.fileOrIdentifier = savedPath;
    if (description.uniqueId == 0)
        description.uniqueId = savedUid;
    if (description.name.isEmpty())
        description.name = savedName;
    return ProjectPersistence::pluginDescriptionToVar(description, savedState);
}

juce::var effectArray(ProjectPersistence::ProjectEngine& engine, PluginSlotKind kind, int track,
                      const std::vector<EffectSlotState>& effects, bool& anyRecord)
{
    juce::Array<juce::var> result;
    const int count = engine.slotCount(kind, track);
    for (int j = 0; j < count; ++j)
    {
        const auto view = engine.slotView({kind, track, j});
        const auto* saved = j < static_cast<int>(effects.size()) ? &effects[static_cast<size_t>(j)] : nullptr;
        const bool hosted = saved != nullptr && !saved->isInternal;
        auto record =
            slotRecord(view, saved != nullptr ? saved->pluginStateBase64 : juce::String(),
                       hosted ? saved->pluginPath : juce::String(), hosted ? saved->pluginUniqueId : 0,
                       saved != nullptr ? saved->name : juce::String());
        anyRecord = anyRecord || record.isObject();
        result.add(record);
    }
    return result;
}
} // namespace

void StateStoreProjectPersistence::setRunningVersion(const juce::String& version)
{
    versionOverride() = version;
}

juce::String StateStoreProjectPersistence::runningVersion()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        return application->getApplicationVersion();
    return versionOverride();
}

juce::var StateStoreProjectPersistence::buildProjectVar(const AppState& state,
                                                        ProjectPersistence::ProjectEngine& engine,
                                                        const juce::File& projectFile,
                                                        const juce::Colour* palette)
{
    auto document = appStateToVar(state);
    stripInlineStates(document);
    if (palette != nullptr)
        writeTrackColours(document, palette);
    auto* root = document.getDynamicObject();
    if (root == nullptr)
        return document;
    if (const auto version = runningVersion(); version.isNotEmpty())
        root->setProperty("appVersion", version);

    auto* plugins = new juce::DynamicObject();
    juce::var pluginsVar(plugins);
    for (const auto& track : state.tracks)
    {
        const int index = track.index;
        if (index < 0 || index > 127 || !engine.hasTrack(index))
            continue;
        auto* entry = new juce::DynamicObject();
        juce::var entryVar(entry);

        if (engine.slotCount(PluginSlotKind::instrument, index) > 0 &&
            track.instrumentPluginPath.isNotEmpty())
        {
            const auto view = engine.slotView({PluginSlotKind::instrument, index, 0});
            auto record = slotRecord(view, track.instrumentPluginStateBase64, track.instrumentPluginPath,
                                     track.instrumentPluginUniqueId, track.name);
            if (record.isObject())
                entry->setProperty("instrument", record);
        }
        if (engine.slotCount(PluginSlotKind::effect, index) > 0)
        {
            bool any = false;
            entry->setProperty("effects",
                               effectArray(engine, PluginSlotKind::effect, index, track.effects, any));
        }
        if (const int count = engine.slotCount(PluginSlotKind::midiEffect, index); count > 0)
        {
            juce::Array<juce::var> records;
            bool any = false;
            for (int j = 0; j < count; ++j)
            {
                const auto view = engine.slotView({PluginSlotKind::midiEffect, index, j});
                const auto* saved = j < static_cast<int>(track.midiEffects.size())
                                        ? &track.midiEffects[static_cast<size_t>(j)]
                                        : nullptr;
                const bool hosted = saved != nullptr && saved->internalPluginId.isEmpty();
                auto record = slotRecord(view, saved != nullptr ? saved->pluginStateBase64 : juce::String(),
                                         hosted ? saved->pluginPath : juce::String(),
                                         hosted ? saved->pluginUniqueId : 0,
                                         saved != nullptr ? saved->name : juce::String());
                any = any || record.isObject();
                records.add(record);
            }
            if (any)
                entry->setProperty("midiEffects", records);
        }
        if (!entry->getProperties().isEmpty())
            plugins->setProperty(juce::String(index), entryVar);
    }

    if (engine.slotCount(PluginSlotKind::masterEffect, -1) > 0 && !state.global.masterEffects.empty())
    {
        const std::vector<EffectSlotState> master(state.global.masterEffects.begin(),
                                                  state.global.masterEffects.end());
        bool any = false;
        auto array = effectArray(engine, PluginSlotKind::masterEffect, -1, master, any);
        if (array.size() > 0)
            plugins->setProperty("masterEffects", array);
    }
    root->setProperty("plugins", pluginsVar);
    Corvane::ProjectPaths::rewriteProjectObject(document, projectFile, true);
    return document;
}

juce::String StateStoreProjectPersistence::buildProjectJson(const AppState& state,
                                                            ProjectPersistence::ProjectEngine& engine,
                                                            const juce::File& projectFile,
                                                            const juce::Colour* palette)
{
    return projectDocumentToText(buildProjectVar(state, engine, projectFile, palette), true);
}

juce::Result StateStoreProjectPersistence::saveProject(const juce::File& projectFile, const AppState& state,
                                                       ProjectPersistence::ProjectEngine& engine,
                                                       const juce::Colour* palette)
{
    const auto text = buildProjectJson(state, engine, projectFile, palette);
    if (!Corvane::replaceFileAtomically(projectFile, text))
        return juce::Result::fail("Failed to write to file: " + projectFile.getFullPathName());
    return juce::Result::ok();
}
} // namespace CorvaneStore
