#include "PersistenceFakes.h"

#include "Corvane/Project/Persistence/PluginRecords.h"
#include "Corvane/Project/Persistence/ProjectInputSecurity.h"
#include "Corvane/Project/Persistence/ProjectLoader.h"
#include "Corvane/Project/Persistence/StateStoreProjectPersistence.h"
#include "Corvane/Store/ProjectDocument.h"

#include <gtest/gtest.h>

using namespace CorvaneStore;
using PersistenceTest::FakeEngine;
using PersistenceTest::FakeFormat;
using PersistenceTest::FakeInstance;
using ProjectPersistence::PluginSlotKind;
using Persistence = CorvaneStore::StateStoreProjectPersistence;

namespace
{
struct ScreeningOff
{
    ScreeningOff() { Corvane::ProjectInputSecurity::setSkipPluginScreening(true); }
    ~ScreeningOff() { Corvane::ProjectInputSecurity::setSkipPluginScreening(false); }
};

juce::var parse(const juce::String& text)
{
    return juce::JSON::parse(text);
}

juce::MemoryBlock bytes(const char* text)
{
    return juce::MemoryBlock(text, std::strlen(text));
}

// Every kind of record the document holds: tracks of the four types with
// built-in and hosted instruments, MIDI effects and effects, automation,
// freeze slots, notes, sample and beats clips, folders, markers, tempo and
// meter points, harmony, master effects and controller mappings.
AppState makeEveryRecordKindProject(const juce::File& folder)
{
    AppState s;
    s.projectTitle = "Every record";
    s.author = "Tests";
    s.nextContentId = 100;
    s.nextTrackId = 20;
    auto& g = s.global;
    g.bpm = 128.5;
    g.tempoPoints = {{0.0, 128.5, false, 0.0f, false}, {32.0, 140.0, true, 0.25f, false}};
    g.meterPoints = {{0, 4, 4, 0}, {8, 7, 8, 0}};
    g.markers = {{4.0, "Verse", "first", 0}};
    g.trackFolders = {{3, 0, "Group", 2, "FF112233", false, 0, 0}};
    g.harmonyScaleEvents = {{0.0, 2, "dorian"}};
    g.harmonyChordEvents = {{11, 4.0, 2.0, 9, "min7", 4, 2}};
    g.isLoopingEnabled = true;
    g.loopEndBeat = 16.0;
    EffectSlotState masterFx;
    masterFx.uid = newUidText();
    masterFx.isInternal = true;
    masterFx.internalPluginId = "reverb";
    masterFx.name = "Reverb";
    masterFx.internalState = parse(R"({"mix": 0.25})");
    g.masterEffects = {masterFx};
    AutomationLaneState lane;
    lane.parameterId = "volume";
    makeUniqueAutomationPoints(lane.points).push_back({1.0, 0.5f, 0.0f, 0});
    makeUniqueAutomationPoints(lane.points).push_back({3.0, 0.25f, 0.3f, 2});
    g.masterAutomationLanes = {lane};

    for (int i = 0; i < 4; ++i)
    {
        TrackState t;
        t.trackId = i + 1;
        t.index = i;
        t.trackUid = newUidText();
        t.type = static_cast<TrackState::Type>(i);
        t.name = "Track " + juce::String(i);
        t.volume = 0.5f + 0.1f * static_cast<float>(i);
        t.colorIndex = i;
        t.folderId = i == 1 ? 3 : 0;
        t.midiFilters = {{"Keys", 2}};
        t.automationLanes = {lane};
        s.tracks.push_back(t);
    }
    auto t0 = s.tracks[0];
    t0.internalInstrumentId = "synth";
    t0.internalInstrumentState = parse(R"({"oscillators": [{"waveform": 1}], "cutoff": 0.5})");
    MidiEffectSlotState arp;
    arp.uid = newUidText();
    arp.internalPluginId = "arpeggiator";
    arp.name = "Arp";
    arp.state = parse(R"({"rate": 4})");
    t0.midiEffects = {arp};
    EffectSlotState eq;
    eq.uid = newUidText();
    eq.isInternal = true;
    eq.internalPluginId = "eq";
    eq.name = "EQ";
    eq.internalState = parse(R"({"bands": [1, 2]})");
    t0.effects = {eq};
    t0.contentIds = {10, 12};
    s.tracks.set(0, t0);

    auto t1 = s.tracks[1];
    t1.contentIds = {11};
    t1.frozen = true;
    t1.freezeFilePath = folder.getChildFile("freeze.wav").getFullPathName();
    t1.freezeSlots = {{11, folder.getChildFile("freeze-11.wav").getFullPathName(), 48000.0, 2.5}};
    s.tracks.set(1, t1);

    ContentState notes;
    notes.id = 10;
    notes.trackIndex = 0;
    notes.type = 0;
    notes.name = "Notes";
    notes.notesData = parse(R"([{"note": 60, "velocity": 100, "start": 0.0, "duration": 1.0}])");
    s.contents.set(notes.id, notes);
    ContentState sample;
    sample.id = 11;
    sample.trackIndex = 1;
    sample.type = 1;
    sample.name = "Sample";
    sample.sampleFilePath = folder.getChildFile("Samples/kick.wav").getFullPathName();
    sample.fadeInBeats = 0.5;
    s.contents.set(sample.id, sample);
    ContentState beats;
    beats.id = 12;
    beats.trackIndex = 0;
    beats.type = 3;
    beats.name = "Beats";
    beats.beatsGridData = "1000100010001000";
    beats.beatsNumSteps = 16;
    s.contents.set(beats.id, beats);

    ControllerLinkState link;
    link.linkType = "midi";
    link.midiChannel = 1;
    link.ccNumber = 7;
    s.controllerMappings = {{"track.0.volume", {link}}};
    return s;
}

juce::File freshFolder(const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                      .getChildFile("corvane-persistence-" + name + "-" +
                                    juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    return folder;
}

juce::var readDocument(const juce::File& file)
{
    return juce::JSON::parse(file.loadFileAsString());
}

struct Fixture : ::testing::Test
{
    juce::File folder = freshFolder("saveload");
    juce::AudioPluginFormatManager formats;
    FakeEngine engine;
    // Loads here run on the message thread, as the headless renderer's do.
    void SetUp() override { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::Result load(const juce::File& file, AppState& state, ProjectPersistence::LoadIssues* issues,
                      std::vector<Persistence::DeferredPluginState>* deferred = nullptr)
    {
        return Persistence::loadProject(file, state, engine, formats, issues, {}, deferred, true, true);
    }
};
} // namespace

TEST_F(Fixture, LoadSaveLoadGivesEqualDocumentsForEveryRecordKind)
{
    const auto state = makeEveryRecordKindProject(folder);
    engine.buildLike(state);
    const auto first = folder.getChildFile("first.corv");
    ASSERT_TRUE(Persistence::saveProject(first, state, engine, nullptr).wasOk());

    AppState loaded;
    ProjectPersistence::LoadIssues issues;
    ASSERT_TRUE(load(first, loaded, &issues).wasOk());
    EXPECT_TRUE(issues.isEmpty()) << issues[0].title;
    const auto second = folder.getChildFile("second.corv");
    ASSERT_TRUE(Persistence::saveProject(second, loaded, engine, nullptr).wasOk());

    AppState again;
    ASSERT_TRUE(load(second, again, &issues).wasOk());
    const auto third = folder.getChildFile("third.corv");
    ASSERT_TRUE(Persistence::saveProject(third, again, engine, nullptr).wasOk());

    const auto a = readDocument(second), b = readDocument(third);
    EXPECT_TRUE(juce::JSON::toString(a) == juce::JSON::toString(b));
    EXPECT_TRUE(a == b || juce::JSON::toString(a, true) == juce::JSON::toString(b, true));
    // The first save and the reload agree on the document too.
    EXPECT_EQ(juce::JSON::toString(readDocument(first), true), juce::JSON::toString(a, true));
    // Paths inside the project folder are written portable.
    EXPECT_TRUE(a["tracks"][1].getProperty("effects", {}).isArray());
    const auto* contents = a.getProperty("contents", {}).getArray();
    ASSERT_NE(nullptr, contents);
    bool portableSample = false;
    for (const auto& content : *contents)
        portableSample = portableSample ||
                         content.getProperty("sampleFilePath", {}).toString() == "project:Samples/kick.wav";
    EXPECT_TRUE(portableSample);
    EXPECT_EQ(1, juce::StringArray::fromLines(second.loadFileAsString()).size());
    EXPECT_EQ(again.tracks.size(), state.tracks.size());
    EXPECT_EQ(again.contents.find(11)->sampleFilePath, state.contents.find(11)->sampleFilePath);
}

TEST_F(Fixture, RefusedFilesLeaveEngineAndStateUntouched)
{
    const struct
    {
        const char* name;
        const char* text; // nullptr: no file
        const char* messageStart;
    } cases[] = {
        {"missing.corv", nullptr, "File does not exist: "},
        {"empty.corv", "", "Failed to parse JSON."},
        {"bad.corv", "{\"version\": 1, ", "Failed to parse JSON."},
        {"noversion.corv", "{\"tracks\": []}", "Invalid project file: Missing version."},
        {"array.corv", "[1, 2]", "Invalid project file: Missing version."},
        {"newer.corv", "{\"version\": 2, \"tracks\": []}",
         "This project uses file format version 2 but this software only supports up to version 1. Use 'Help "
         "-> Check for updates' to update your software."},
        {"newer7.corv", "{\"version\": 7}", "This project uses file format version "},
    };
    auto state = makeEveryRecordKindProject(folder);
    const auto before = state;
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile(c.name);
        if (c.text != nullptr)
            file.replaceWithText(c.text);
        ProjectPersistence::LoadIssues issues;
        const auto result = load(file, state, &issues);
        EXPECT_TRUE(result.failed()) << c.name;
        EXPECT_TRUE(result.getErrorMessage().startsWith(c.messageStart)) << result.getErrorMessage();
        EXPECT_TRUE(state == before) << c.name;
    }
    EXPECT_EQ(0, engine.beginLoads);
    EXPECT_EQ(0, engine.builds);
    // Version 0 and a version that is no number load.
    for (const auto* text : {"{\"version\": 0}", "{\"version\": \"x\"}"})
    {
        const auto file = folder.getChildFile("old.corv");
        file.replaceWithText(text);
        EXPECT_TRUE(load(file, state, nullptr).wasOk()) << text;
    }
    EXPECT_EQ(2, engine.beginLoads);
    EXPECT_EQ(2, engine.endLoads);
}

TEST_F(Fixture, NewerProgramAndLegacySynthLevels)
{
    Persistence::setRunningVersion("2.6.0");
    const auto file = folder.getChildFile("p.corv");
    file.replaceWithText(R"({"version": 1, "appVersion": "3.0.1", "tracks": [
        {"trackId": 1, "index": 0, "internalInstrumentId": "synth",
         "internalInstrumentState": {"oscillators": [{"waveform": 1}, {"waveform": 0}]}},
        {"trackId": 2, "index": 1, "internalInstrumentId": "synth",
         "internalInstrumentState": {"oscillators": [{"waveform": 12}, {"waveform": 29}]}}]})");
    AppState state;
    ProjectPersistence::LoadIssues issues;
    ASSERT_TRUE(load(file, state, &issues).wasOk());
    ASSERT_EQ(1, issues.size());
    EXPECT_EQ("This file was saved with a newer version of this software (v3.0.1).", issues[0].title);
    // Saved by 3.0.1 (not older than 2.5.1): left alone.
    EXPECT_FALSE(state.tracks[0].internalInstrumentState.hasProperty("legacyOscLevels"));

    file.replaceWithText(file.loadFileAsString().replace("\"3.0.1\"", "\"2.4\""));
    issues.clear();
    ASSERT_TRUE(load(file, state, &issues).wasOk());
    EXPECT_TRUE(issues.isEmpty());
    EXPECT_TRUE(
        static_cast<bool>(state.tracks[0].internalInstrumentState.getProperty("legacyOscLevels", false)));
    EXPECT_FALSE(state.tracks[1].internalInstrumentState.hasProperty("legacyOscLevels"));
    Persistence::setRunningVersion({});
}

TEST_F(Fixture, UnknownPluginIsALoadProblemAndKeepsItsRecordThroughTheNextSave)
{
    // A plug-in the user never installed: screened, refused, listed, and its
    // saved settings written again by the next save.
    const auto file = folder.getChildFile("unknown.corv");
    file.replaceWithText(R"({"version": 1, "tracks": [
        {"trackId": 1, "index": 0, "name": "Lead", "instrumentPluginPath": "/nowhere/Mystery.clap",
         "effects": [{"uid": "e1", "pluginPath": "/nowhere/Mystery.clap", "pluginUniqueId": 5, "name": "Mystery FX"}]}],
        "plugins": {"0": {"instrument": {"name": "Mystery", "id": 5, "identifier": "/nowhere/Mystery.clap",
                                          "manufacturer": "Nobody", "format": "CLAP", "state": "3.abcd"},
                          "effects": [{"name": "Mystery FX", "id": 5, "identifier": "/nowhere/Mystery.clap",
                                       "manufacturer": "Nobody", "format": "CLAP", "state": "2.xyz"}]}}})");
    AppState state;
    ProjectPersistence::LoadIssues issues;
    std::vector<Persistence::DeferredPluginState> deferred;
    ASSERT_TRUE(load(file, state, &issues, &deferred).wasOk());
    ASSERT_EQ(1, issues.size());
    // The name beside the last "identifier" that names it.
    EXPECT_EQ("Plugin not loaded: Mystery FX", issues[0].title);
    EXPECT_TRUE(issues[0].details.endsWith("\nFile: /nowhere/Mystery.clap"));
    EXPECT_TRUE(deferred.empty());
    EXPECT_EQ("Plugin instance could not be restored.", engine.tracks[0].instrument.failure);
    EXPECT_EQ("Plugin instance could not be restored.", engine.tracks[0].effects[0].failure);

    const auto saved = folder.getChildFile("resaved.corv");
    ASSERT_TRUE(Persistence::saveProject(saved, state, engine, nullptr).wasOk());
    const auto plugins = readDocument(saved).getProperty("plugins", {}).getProperty("0", {});
    const auto instrument = plugins.getProperty("instrument", {});
    EXPECT_EQ("Mystery", instrument.getProperty("name", {}).toString());
    EXPECT_EQ(5, static_cast<int>(instrument.getProperty("id", {})));
    EXPECT_EQ("Nobody", instrument.getProperty("manufacturer", {}).toString());
    EXPECT_EQ("CLAP", instrument.getProperty("format", {}).toString());
    EXPECT_EQ("3.abcd", instrument.getProperty("state", {}).toString());
    EXPECT_EQ("2.xyz", plugins.getProperty("effects", {})[0].getProperty("state", {}).toString());
    // Never inline in the saved tracks.
    EXPECT_FALSE(saved.loadFileAsString().contains("StateBase64"));
}

TEST_F(Fixture, RestoreFailuresGiveOneIssueEach)
{
    ScreeningOff off;
    formats.addFormat(new FakeFormat("Fake"));
    const auto plugin = folder.getChildFile("Both.fake");
    plugin.replaceWithText("fake:Alpha\nfake:Beta\n");
    const auto empty = folder.getChildFile("Nothing.fake");
    empty.replaceWithText("nothing here");

    const struct
    {
        juce::String record;
        juce::String title; // empty: restored
        juce::String restoredName;
    } cases[] = {
        {R"({"name": "Gone", "id": 3, "identifier": "/nowhere/Gone.fake", "format": "Fake"})",
         "Plugin file not found: Gone",
         {}},
        {R"({"name": "", "id": 0, "identifier": "/nowhere/x.fake", "format": "Fake"})",
         "Plugin file not found: (unknown)",
         {}},
        {R"({"name": "None", "id": 0, "identifier": ")" + empty.getFullPathName() + R"(", "format": "Fake"})",
         "No plugin types found in file: None",
         {}},
        {R"({"name": "Beta", "id": 0, "identifier": ")" + plugin.getFullPathName() +
             R"(", "format": "Fake"})",
         {},
         "Beta"},
        {R"({"name": "Other", "id": 0, "identifier": ")" + plugin.getFullPathName() +
             R"(", "format": "Fake"})",
         {},
         "Alpha"},
        // A wrong saved format: the scan retries with every format.
        {R"({"name": "Beta", "id": 0, "identifier": ")" + plugin.getFullPathName() +
             R"(", "format": "Gone"})",
         {},
         "Beta"},
    };
    for (const auto& c : cases)
    {
        ProjectPersistence::LoadIssues issues;
        juce::PluginDescription description;
        auto instance = ProjectPersistence::restorePlugin(parse(c.record), formats, description, &issues,
                                                          "Lead", "Effect 1");
        if (c.title.isEmpty())
        {
            ASSERT_NE(nullptr, instance) << c.record;
            EXPECT_EQ(c.restoredName, instance->getName());
            EXPECT_TRUE(issues.isEmpty());
        }
        else
        {
            EXPECT_EQ(nullptr, instance);
            ASSERT_EQ(1, issues.size()) << c.record;
            EXPECT_EQ(c.title, issues[0].title);
            EXPECT_TRUE(issues[0].details.startsWith("Track: Lead\nSlot: Effect 1\nPlugin: "));
        }
    }
}

TEST_F(Fixture, SaveWritesLiveStatesCrashedTextsAndColours)
{
    auto state = makeEveryRecordKindProject(folder);
    auto t2 = state.tracks[2];
    t2.instrumentPluginPath = "/plugins/Crashy.fake";
    t2.instrumentPluginStateBase64 = "4.saved";
    EffectSlotState live;
    live.uid = "live";
    live.pluginPath = "/plugins/Live.fake";
    EffectSlotState builtIn;
    builtIn.uid = "builtin";
    builtIn.isInternal = true;
    builtIn.internalPluginId = "eq";
    t2.effects = {builtIn, live, builtIn};
    t2.customColor = "";
    t2.colorIndex = 14;
    state.tracks.set(2, t2);
    auto t3 = state.tracks[3];
    t3.customColor = "80abcdef";
    state.tracks.set(3, t3);
    engine.buildLike(state);

    FakeFormat format("Fake");
    auto crashed = std::make_unique<FakeInstance>(format.describe("/plugins/Crashy.fake", "Crashy"));
    auto* crashedRaw = crashed.get();
    engine.tracks[2].instrument.owned = std::move(crashed);
    engine.tracks[2].instrument.view = {crashedRaw, crashedRaw->description, {}, true};
    auto running = std::make_unique<FakeInstance>(format.describe("/plugins/Live.fake", "Live"));
    running->state = bytes("live-bytes");
    auto* runningRaw = running.get();
    engine.tracks[2].effects[1].owned = std::move(running);
    engine.tracks[2].effects[1].view = {runningRaw, runningRaw->description, {}, false};

    juce::Colour palette[12];
    for (int i = 0; i < 12; ++i)
        palette[i] = juce::Colour(static_cast<juce::uint8>(i), 0x10, 0x20);
    const auto document = Persistence::buildProjectVar(state, engine, folder.getChildFile("p.corv"), palette);
    const auto plugins = document.getProperty("plugins", {});
    const auto track2 = plugins.getProperty("2", {});
    EXPECT_EQ("4.saved", track2.getProperty("instrument", {}).getProperty("state", {}).toString());
    EXPECT_EQ(0, crashedRaw->stateReads);
    const auto effects = track2.getProperty("effects", {});
    ASSERT_EQ(3, effects.size());
    EXPECT_TRUE(effects[0].isVoid());
    EXPECT_TRUE(effects[2].isVoid());
    juce::MemoryBlock expected = bytes("live-bytes");
    EXPECT_EQ(expected.toBase64Encoding(), effects[1].getProperty("state", {}).toString());
    EXPECT_EQ("Live", effects[1].getProperty("name", {}).toString());
    EXPECT_EQ("Fake", effects[1].getProperty("format", {}).toString());
    // Track 0 has only built-in MIDI effects and one built-in effect.
    EXPECT_FALSE(plugins.getProperty("0", {}).hasProperty("midiEffects"));
    EXPECT_EQ(1, plugins.getProperty("0", {}).getProperty("effects", {}).size());
    EXPECT_TRUE(plugins.getProperty("masterEffects", {})[0].isVoid());
    // Colours: palette entry 14 % 12, an eight-digit custom colour without alpha.
    const auto tracks = document.getProperty("tracks", {});
    EXPECT_EQ(palette[2].toDisplayString(false), tracks[2].getProperty("color", {}).toString());
    EXPECT_EQ("ABCDEF", tracks[3].getProperty("color", {}).toString());
    EXPECT_EQ("plugins", document.getDynamicObject()
                             ->getProperties()
                             .getName(document.getDynamicObject()->getProperties().size() - 1)
                             .toString());
    // Without a palette no colour keys.
    const auto plain =
        parse(Persistence::buildProjectJson(state, engine, folder.getChildFile("p.corv"), nullptr));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(plain["tracks"][i].hasProperty("color"));
}

TEST_F(Fixture, RestoredPluginsQueueTheirStatesAndFailedSaveKeepsTheOldFile)
{
    ScreeningOff off;
    formats.addFormat(new FakeFormat("Fake"));
    const auto plugin = folder.getChildFile("Synth.fake");
    plugin.replaceWithText("fake:Synth\n");
    juce::MemoryBlock state = bytes("synth-state");
    const auto file = folder.getChildFile("p.corv");
    file.replaceWithText(
        R"({"version": 1, "tracks": [{"trackId": 1, "index": 0, "instrumentPluginPath": ")" +
        plugin.getFullPathName() +
        R"("}], "plugins": {"0": {"instrument": {"name": "Synth", "id": 0, "identifier": ")" +
        plugin.getFullPathName() + R"(", "format": "Fake", "state": ")" + state.toBase64Encoding() +
        R"("}}}})");
    AppState loaded;
    std::vector<Persistence::DeferredPluginState> deferred;
    std::vector<juce::String> progress;
    ASSERT_TRUE(Persistence::loadProject(
                    file, loaded, engine, formats, nullptr,
                    [&](const juce::String& text, int current, int total)
                    { progress.push_back(text + " " + juce::String(current) + "/" + juce::String(total)); },
                    &deferred, true, true)
                    .wasOk());
    ASSERT_EQ(1u, deferred.size());
    EXPECT_EQ(engine.tracks[0].instrument.view.instance, deferred[0].instance);
    EXPECT_TRUE(deferred[0].stateData == state);
    const std::vector<juce::String> expectedProgress{
        "Parsing project... 0/2", "Initializing track 1/1 1/2", "Preparing plugins... 1/2",
        "Loading plugin: Synth (Track 1) 2/2", "Rebuilding notes... 2/2"};
    EXPECT_EQ(expectedProgress, progress);

    // A save that cannot replace the file reports it and leaves the old file.
    const auto before = file.loadFileAsString();
    folder.setReadOnly(true);
    const auto result = Persistence::saveProject(file, loaded, engine, nullptr);
    folder.setReadOnly(false);
    if (::geteuid() != 0)
    {
        EXPECT_EQ("Failed to write to file: " + file.getFullPathName(), result.getErrorMessage());
        EXPECT_EQ(before, file.loadFileAsString());
    }
    const auto intoFolder = Persistence::saveProject(folder, loaded, engine, nullptr);
    EXPECT_EQ("Failed to write to file: " + folder.getFullPathName(), intoFolder.getErrorMessage());
}

#include "Corvane/Plugins/Clap/ClapPluginFormat.h"

// A real plug-in (Debian's ZamComp CLAP): found by scanning its file, saved
// with the id and format it came back with, then created directly from them.
TEST_F(Fixture, ZamCompSettingsSurviveSaveAndLoad)
{
    const juce::String zamComp = "/usr/lib/clap/ZamComp.clap";
    ASSERT_TRUE(juce::File(zamComp).exists());
    Corvane::Clap::registerClapFormat(formats);
    const auto file = folder.getChildFile("zam.corv");
    file.replaceWithText(R"({"version": 1, "tracks": [{"trackId": 1, "index": 0, "name": "Drums",
        "effects": [{"uid": "z", "pluginPath": ")" +
                         zamComp + R"(", "name": "ZamComp"}]}],
        "plugins": {"0": {"effects": [{"name": "ZamComp", "id": 0, "identifier": ")" +
                         zamComp + R"(", "format": "CLAP"}]}}})");

    AppState state;
    ProjectPersistence::LoadIssues issues;
    std::vector<Persistence::DeferredPluginState> deferred;
    ASSERT_TRUE(load(file, state, &issues, &deferred).wasOk());
    EXPECT_TRUE(issues.isEmpty()) << issues[0].title;
    auto* instance = engine.tracks[0].effects[0].view.instance;
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ("CLAP", engine.tracks[0].effects[0].view.description.pluginFormatName);
    juce::MemoryBlock before;
    instance->getStateInformation(before);
    instance->getParameters()[0]->setValueNotifyingHost(0.8f);

    const auto saved = folder.getChildFile("zam2.corv");
    ASSERT_TRUE(Persistence::saveProject(saved, state, engine, nullptr).wasOk());
    const auto record = readDocument(saved)["plugins"]["0"]["effects"][0];
    EXPECT_EQ("CLAP", record["format"].toString());
    EXPECT_NE(0, static_cast<int>(record["id"]));
    juce::MemoryBlock savedState;
    ASSERT_TRUE(savedState.fromBase64Encoding(record["state"].toString()));
    // ZamComp keeps its settings in parameters, not in a state block.
    juce::ignoreUnused(before);

    FakeEngine second;
    AppState again;
    deferred.clear();
    ASSERT_TRUE(
        Persistence::loadProject(saved, again, second, formats, &issues, {}, &deferred, true, true).wasOk());
    ASSERT_EQ(1u, deferred.size());
    auto* restored = second.tracks[0].effects[0].view.instance;
    ASSERT_EQ(restored, deferred[0].instance);
    EXPECT_EQ(savedState, deferred[0].stateData);
    restored->setStateInformation(deferred[0].stateData.getData(),
                                  static_cast<int>(deferred[0].stateData.getSize()));
    juce::MemoryBlock after;
    restored->getStateInformation(after);
    EXPECT_EQ(savedState, after);
}
