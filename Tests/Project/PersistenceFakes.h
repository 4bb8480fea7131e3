#pragma once

#include "Corvane/Project/Persistence/ProjectEngine.h"
#include "Corvane/Store/AppState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>
#include <vector>

// A plug-in format of the tests: a plug-in file is any file whose text starts
// with "fake:" and the plug-in's name; its state is a block of bytes.
namespace PersistenceTest
{
class FakeInstance : public juce::AudioPluginInstance
{
public:
    FakeInstance(juce::PluginDescription descriptionToUse) : description(std::move(descriptionToUse)) {}

    const juce::String getName() const override { return description.name; }
    void fillInPluginDescription(juce::PluginDescription& d) const override { d = description; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& block) override
    {
        ++stateReads;
        block = state;
    }
    void setStateInformation(const void* data, int size) override
    {
        state = juce::MemoryBlock(data, static_cast<size_t>(size));
        stateSetOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    juce::PluginDescription description;
    juce::MemoryBlock state;
    int stateReads = 0;
    bool stateSetOnMessageThread = false;
};

class FakeFormat : public juce::AudioPluginFormat
{
public:
    // name "VST3" stands in for a format created on the message thread only;
    // needsFreeMessageThread for one that creates through the message thread.
    FakeFormat(juce::String formatName, bool needsFreeMessageThreadToUse = false)
        : name(std::move(formatName)), needsFreeMessageThread(needsFreeMessageThreadToUse)
    {
    }

    juce::String getName() const override { return name; }
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                             const juce::String& path) override
    {
        const auto text = juce::File(path).loadFileAsString();
        if (!text.startsWith("fake:"))
            return;
        for (const auto& line : juce::StringArray::fromLines(text))
            if (line.startsWith("fake:"))
                results.add(new juce::PluginDescription(
                    describe(path, line.fromFirstOccurrenceOf(":", false, false))));
    }
    juce::PluginDescription describe(const juce::String& path, const juce::String& pluginName) const
    {
        juce::PluginDescription d;
        d.name = pluginName;
        d.fileOrIdentifier = path;
        d.pluginFormatName = name;
        d.manufacturerName = "Fake Works";
        d.uniqueId = d.deprecatedUid = pluginName.hashCode() & 0x7fffffff;
        return d;
    }
    bool fileMightContainThisPluginType(const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier(const juce::String& id) override { return id; }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription& d) override
    {
        return juce::File(d.fileOrIdentifier).exists();
    }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override
    {
        return needsFreeMessageThread;
    }

    std::atomic<int> createdOnMessageThread{0}, createdElsewhere{0};
    std::function<void()> onCreate;

protected:
    void createPluginInstance(const juce::PluginDescription& d, double, int,
                              PluginCreationCallback callback) override
    {
        auto create = [this, d, callback]
        {
            const bool onMessage = juce::MessageManager::getInstance()->isThisTheMessageThread();
            ++(onMessage ? createdOnMessageThread : createdElsewhere);
            if (onCreate)
                onCreate();
            juce::OwnedArray<juce::PluginDescription> found;
            findAllTypesForFile(found, d.fileOrIdentifier);
            for (auto* candidate : found)
                if (candidate->uniqueId == d.uniqueId || d.uniqueId == 0)
                {
                    callback(std::make_unique<FakeInstance>(*candidate), {});
                    return;
                }
            callback(nullptr, "no such fake plugin");
        };
        if (needsFreeMessageThread)
            juce::MessageManager::callAsync(create);
        else
            create();
    }

private:
    juce::String name;
    bool needsFreeMessageThread = false;
};

// Engine slots as plain values; installs and failures are recorded.
class FakeEngine : public ProjectPersistence::ProjectEngine
{
public:
    struct Slot
    {
        std::unique_ptr<juce::AudioPluginInstance> owned;
        ProjectPersistence::PluginSlotView view;
        juce::String failure;
    };
    struct Track
    {
        Slot instrument;
        std::vector<Slot> effects, midiEffects;
    };

    std::map<int, Track> tracks;
    std::vector<Slot> master;
    int beginLoads = 0, endLoads = 0, builds = 0, finishes = 0, layoutCalls = 0;
    std::atomic<int> installsOffMessageThread{0};
    juce::CriticalSection mutex;

    // Slots follow the state as the sync would make them (no instances).
    void buildLike(const CorvaneStore::AppState& state)
    {
        tracks.clear();
        for (const auto& track : state.tracks)
        {
            auto& t = tracks[track.index];
            t.effects.resize(track.effects.size());
            t.midiEffects.resize(track.midiEffects.size());
        }
        master.clear();
        master.resize(state.global.masterEffects.size());
    }

    Slot* find(const ProjectPersistence::PluginSlotAddress& a)
    {
        using K = ProjectPersistence::PluginSlotKind;
        if (a.kind == K::masterEffect)
            return a.slot < static_cast<int>(master.size()) ? &master[static_cast<size_t>(a.slot)] : nullptr;
        auto it = tracks.find(a.track);
        if (it == tracks.end())
            return nullptr;
        if (a.kind == K::instrument)
            return &it->second.instrument;
        auto& list = a.kind == K::effect ? it->second.effects : it->second.midiEffects;
        return a.slot < static_cast<int>(list.size()) ? &list[static_cast<size_t>(a.slot)] : nullptr;
    }

    bool hasTrack(int index) const override { return tracks.count(index) > 0; }
    int slotCount(ProjectPersistence::PluginSlotKind kind, int track) const override
    {
        using K = ProjectPersistence::PluginSlotKind;
        if (kind == K::masterEffect)
            return static_cast<int>(master.size());
        auto it = tracks.find(track);
        if (it == tracks.end())
            return 0;
        if (kind == K::instrument)
            return 1;
        return static_cast<int>(kind == K::effect ? it->second.effects.size()
                                                  : it->second.midiEffects.size());
    }
    ProjectPersistence::PluginSlotView slotView(const ProjectPersistence::PluginSlotAddress& a) const override
    {
        auto* slot = const_cast<FakeEngine*>(this)->find(a);
        return slot != nullptr ? slot->view : ProjectPersistence::PluginSlotView{};
    }
    juce::CriticalSection& engineMutex() override { return mutex; }
    void beginLoad() override { ++beginLoads; }
    void buildFromState(CorvaneStore::AppState& state, const ProjectPersistence::BuildOptions& options,
                        ProjectPersistence::LoadIssues*) override
    {
        ++builds;
        buildLike(state);
        int k = 0;
        for (const auto& track : state.tracks)
        {
            juce::ignoreUnused(track);
            if (options.trackProgress)
                options.trackProgress("Initializing track " + juce::String(++k) + "/" +
                                      juce::String(static_cast<int>(state.tracks.size())));
        }
    }
    void installPlugin(const ProjectPersistence::PluginSlotAddress& a,
                       std::unique_ptr<juce::AudioPluginInstance> plugin,
                       const juce::PluginDescription& description) override
    {
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++installsOffMessageThread;
        if (auto* slot = find(a))
        {
            slot->owned = std::move(plugin);
            slot->view.instance = slot->owned.get();
            slot->view.description = description;
            slot->failure = {};
        }
    }
    void markPluginFailed(const ProjectPersistence::PluginSlotAddress& a,
                          const juce::PluginDescription& description,
                          const juce::String& failureText) override
    {
        if (auto* slot = find(a))
        {
            slot->owned.reset();
            slot->view.instance = nullptr;
            slot->view.description = description;
            slot->failure = failureText;
        }
    }
    void finishLoad(CorvaneStore::AppState&, bool, ProjectPersistence::LoadIssues*,
                    const std::function<void(const juce::String&)>& report) override
    {
        ++finishes;
        report("Rebuilding notes...");
    }
    void endLoad() override { ++endLoads; }
    void reapplyHostedLayouts() override { ++layoutCalls; }
};
} // namespace PersistenceTest
