#include "Corvane/Store/Action.h"
#include "Corvane/Store/ActionInfo.h"
#include "Corvane/Store/Launcher/LauncherEdits.h"
#include "Corvane/Store/StateComparison.h"
#include "Corvane/Store/StateQueries.h"
#include "Corvane/Store/StateStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace CorvaneStore;

namespace
{
using Type = TrackState::Type;
using Labels = std::vector<juce::String>;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Tracks: 0 instrument, 1 and 2 sample, 3 instrument. 120 bpm.
struct Project
{
    AppState state = makeDefaultAppState(4);

    Project()
    {
        state.tracks.edit(1).type = Type::Sample;
        state.tracks.edit(2).type = Type::Sample;
        state.nextContentId = 500;
    }

    ContentState& addClip(juce::int64 id, int track, int scene)
    {
        ContentState c;
        c.id = id;
        c.sourceContentId = id;
        c.trackIndex = track;
        c.launcherScene = scene;
        c.type = state.tracks[(size_t)track].type == Type::Sample ? ContentType::sample : ContentType::notes;
        state.contents.set(id, c);
        state.tracks.edit((size_t)track).contentIds.push_back(id);
        return state.contents.edit(id);
    }

    // A sample clip of `seconds` of audio in a slot (scene -1: arrangement).
    ContentState& addSample(juce::int64 id, int scene, double seconds, double offset = 0.0,
                            double length = 4.0)
    {
        auto& c = addClip(id, 1, scene);
        c.sampleLengthSeconds = seconds;
        c.contentStartOffset = offset;
        c.lengthBeats = length;
        return c;
    }
};

ContentState sampleClip(double seconds, double offset = 0.0, double length = 4.0, int scene = 0)
{
    ContentState c;
    c.type = ContentType::sample;
    c.launcherScene = scene;
    c.sampleLengthSeconds = seconds;
    c.contentStartOffset = offset;
    c.lengthBeats = length;
    return c;
}

// What reached the store, seen before each dispatch runs.
struct Dispatched
{
    juce::String type;
    juce::String label;
    bool inGroup = false;
    bool undoable = false;
    bool coalesce = false;
    juce::int64 timestamp = 0;
};

struct Recorder
{
    std::vector<Dispatched> actions;
    // The project as the store holds it before the edit.
    AppState initial;

    explicit Recorder(StateStore& store) : initial(store.getState())
    {
        store.setMiddleware(
            [this, &store](const Action& action)
            {
                const auto& tail = actionCommonTail(action);
                actions.push_back({actionTypeName(action), tail.description, store.isInUndoGroup(),
                                   tail.undoable, tail.coalesce, tail.timestamp});
                return true;
            });
    }

    std::vector<juce::String> types() const
    {
        std::vector<juce::String> out;
        for (const auto& a : actions)
            out.push_back(a.type);
        return out;
    }
};

ContentState clipIn(const StateStore& store, juce::int64 id)
{
    return store.getState().contents.at(id);
}

void expectUndoRestores(StateStore& store, const AppState& before)
{
    store.dispatch(UndoAction{});
    EXPECT_FALSE(statesDiffer(before, store.getState()));
}
} // namespace

// ---------------------------------------------------------------- pure rules

TEST(LauncherEditsRegion, LoopRegionBeatsFromSeconds)
{
    struct Case
    {
        const char* what;
        double bpm, sampleSeconds, start, end;
        double offset, length;
    };
    const Case cases[] = {
        {"1 to 3 s at 120 bpm", 120, 10, 1.0, 3.0, 2.0, 4.0},
        {"either order", 120, 10, 3.0, 1.0, 2.0, 4.0},
        {"clamped to the sample", 120, 10, -2.0, 12.0, 0.0, 20.0},
        {"zero length grows a quarter beat", 120, 10, 4.0, 4.0, 8.0, 0.25},
        {"at the end it starts earlier", 120, 10, 10.0, 10.0, 19.75, 0.25},
        {"past the end", 120, 10, 11.0, 15.0, 19.75, 0.25},
        {"sample shorter than a quarter beat", 120, 0.1, 0.02, 0.05, 0.0, 0.2},
        {"tempo 0 counts as 1 bpm", 0, 10, 0.0, 30.0, 0.0, 10.0 / 60.0},
        {"negative tempo counts as 1 bpm", -50, 10, 0.0, 30.0, 0.0, 10.0 / 60.0},
    };
    for (const auto& c : cases)
    {
        const auto region = launcherLoopRegionBeats(sampleClip(c.sampleSeconds), c.bpm, c.start, c.end);
        ASSERT_TRUE(region.has_value()) << c.what;
        EXPECT_NEAR(region->first, c.offset, 1e-9) << c.what;
        EXPECT_NEAR(region->second, c.length, 1e-9) << c.what;
    }
}

TEST(LauncherEditsRegion, LoopRegionBeatsRefusesWhatCannotApply)
{
    struct Case
    {
        const char* what;
        double bpm, sampleSeconds, start, end;
    };
    const Case cases[] = {
        {"start not a number", 120, 10, notANumber, 3},
        {"end infinite", 120, 10, 1, infinity},
        {"no audio", 120, 0, 1, 3},
        {"negative audio length", 120, -1, 1, 3},
        {"audio length not a number", 120, notANumber, 1, 3},
        {"infinite audio length", 120, infinity, 1, 3},
        {"tempo not a number", notANumber, 10, 1, 3},
        {"infinite tempo", infinity, 10, 1, 3},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(launcherLoopRegionBeats(sampleClip(c.sampleSeconds), c.bpm, c.start, c.end).has_value())
            << c.what;
}

TEST(LauncherEditsRegion, LoopRegionSecondsStaysInsideTheSample)
{
    struct Case
    {
        const char* what;
        double bpm, sampleSeconds, offset, length;
        double start, end;
    };
    const Case cases[] = {
        {"plain", 120, 10, 2, 4, 1, 3},
        {"offset past the sample", 120, 10, 30, 4, 10, 10},
        {"length past the sample", 120, 10, 16, 10, 8, 10},
        {"negative offset and length", 120, 10, -1, -2, 0, 0},
        {"negative offset", 120, 10, -1, 2, 0, 1},
        {"tempo 0 counts as 1 bpm", 0, 10, 0.1, 0.05, 6, 9},
        {"no audio", 120, 0, 2, 4, 0, 0},
        {"offset not a number", 120, 10, notANumber, 2, 0, 1},
    };
    for (const auto& c : cases)
    {
        const auto [start, end] =
            launcherLoopRegionSeconds(sampleClip(c.sampleSeconds, c.offset, c.length), c.bpm);
        EXPECT_NEAR(start, c.start, 1e-9) << c.what;
        EXPECT_NEAR(end, c.end, 1e-9) << c.what;
    }
}

TEST(LauncherEditsRegion, LauncherSampleClipTest)
{
    EXPECT_TRUE(isLauncherSampleClip(sampleClip(1, 0, 4, 0)));
    EXPECT_TRUE(isLauncherSampleClip(sampleClip(1, 0, 4, 63)));
    EXPECT_FALSE(isLauncherSampleClip(sampleClip(1, 0, 4, -1)));
    auto notes = sampleClip(1);
    notes.type = ContentType::notes;
    EXPECT_FALSE(isLauncherSampleClip(notes));
}

TEST(LauncherEditsTempo, RescaleKeepsLauncherAudioAtItsSeconds)
{
    auto launcher = sampleClip(10, 2.0, 8.0, 1);
    launcher.startBeat = 3.0;
    launcher.loopLengthBeats = 2.0;

    const auto slower = rescaleLauncherSampleClipForTempo(launcher, 120, 60);
    EXPECT_DOUBLE_EQ(slower.lengthBeats, 4.0);
    EXPECT_DOUBLE_EQ(slower.contentStartOffset, 1.0);
    EXPECT_EQ(slower.startBeat, 3.0);
    EXPECT_EQ(slower.loopLengthBeats, 2.0);
    auto expected = launcher;
    expected.lengthBeats = 4.0;
    expected.contentStartOffset = 1.0;
    EXPECT_TRUE(contentsEqual(slower, expected));

    // The length never reaches 0.
    const auto tiny = rescaleLauncherSampleClipForTempo(sampleClip(10, 0.0, 0.000001), 120, 60);
    EXPECT_EQ(tiny.lengthBeats, 0.000001);

    auto notes = launcher;
    notes.type = ContentType::notes;
    const struct
    {
        const char* what;
        ContentState clip;
        double oldBpm, newBpm;
    } unchanged[] = {
        {"arrangement sample clip", sampleClip(10, 2.0, 8.0, -1), 120, 60},
        {"launcher notes clip", notes, 120, 60},
        {"same tempo", launcher, 120, 120},
        {"old tempo 0", launcher, 0, 60},
        {"new tempo negative", launcher, 120, -60},
        {"old tempo not a number", launcher, notANumber, 60},
        {"new tempo infinite", launcher, 120, infinity},
    };
    for (const auto& c : unchanged)
        EXPECT_TRUE(contentsEqual(rescaleLauncherSampleClipForTempo(c.clip, c.oldBpm, c.newBpm), c.clip))
            << c.what;
}

TEST(LauncherEditsTempo, TempoChangeInTheStoreRescalesOnlyLauncherAudio)
{
    Project p;
    p.addSample(1, 0, 10.0, 2.0, 8.0);
    p.addSample(2, -1, 10.0, 2.0, 8.0).startBeat = 16.0;
    StateStore store(p.state);

    store.dispatch(SetBpmAction{.bpm = 60});

    EXPECT_DOUBLE_EQ(clipIn(store, 1).lengthBeats, 4.0);
    EXPECT_DOUBLE_EQ(clipIn(store, 1).contentStartOffset, 1.0);
    EXPECT_TRUE(contentsEqual(clipIn(store, 2), p.state.contents.at(2)));
}

// ----------------------------------------------------------- loop region edits

TEST(LauncherEditsLoopRegion, SetIsOneUndoStepOfOneResize)
{
    Project p;
    auto& c = p.addSample(7, 2, 10.0, 0.0, 20.0);
    c.startBeat = 1.5;
    StateStore store(p.state);
    Recorder recorder(store);

    EXPECT_EQ(setLauncherLoopRegion(store, 7, 3.0, 1.0), "");

    const auto& clip = clipIn(store, 7);
    EXPECT_DOUBLE_EQ(clip.contentStartOffset, 2.0);
    EXPECT_DOUBLE_EQ(clip.lengthBeats, 4.0);
    EXPECT_EQ(clip.startBeat, 1.5);
    EXPECT_TRUE(clip.lengthIsManual);
    EXPECT_EQ(store.undoLabels(), Labels{"Set loop region"});
    EXPECT_FALSE(store.isInUndoGroup());

    ASSERT_EQ(recorder.actions.size(), 1u);
    const auto& a = recorder.actions[0];
    EXPECT_EQ(a.type, "ResizeContentAction");
    EXPECT_EQ(a.label, "Resize clip");
    EXPECT_TRUE(a.inGroup);
    EXPECT_TRUE(a.undoable);
    EXPECT_TRUE(a.coalesce);
    EXPECT_NEAR((double)a.timestamp, (double)juce::Time::currentTimeMillis(), 60000.0);

    expectUndoRestores(store, recorder.initial);
}

TEST(LauncherEditsLoopRegion, RegionOfATinySampleIsRaisedToAQuarterBeat)
{
    Project p;
    p.addSample(7, 0, 0.1);
    StateStore store(p.state);

    EXPECT_EQ(setLauncherLoopRegion(store, 7, 0.02, 0.03), "");
    EXPECT_EQ(clipIn(store, 7).contentStartOffset, 0.0);
    EXPECT_EQ(clipIn(store, 7).lengthBeats, 0.25);
}

TEST(LauncherEditsLoopRegion, RefusalsDispatchNothing)
{
    Project p;
    p.addSample(1, -1, 10.0);    // arrangement audio
    p.addClip(2, 0, 0);          // launcher notes
    p.addSample(3, 0, 0.0);      // launcher audio without audio
    p.addSample(4, 1, 10.0);     // fine
    p.addSample(5, 2, infinity); // length that cannot be trusted
    const juce::String missing = "contentId was not found";
    const juce::String notLauncher = "only a sample clip in a launcher slot has a loop region";
    const juce::String noAudio = "the clip has no audio to loop";

    const struct
    {
        juce::int64 id;
        double start, end;
        juce::String setText, resetText;
    } cases[] = {
        {99, 1, 3, missing, missing},        {1, 1, 3, notLauncher, notLauncher},
        {2, 1, 3, notLauncher, notLauncher}, {3, 1, 3, noAudio, noAudio},
        {4, notANumber, 3, noAudio, ""},     {4, 1, infinity, noAudio, ""},
        {5, 1, 3, noAudio, noAudio},
    };
    for (const auto& c : cases)
    {
        StateStore store(p.state);
        Recorder recorder(store);
        EXPECT_EQ(setLauncherLoopRegion(store, c.id, c.start, c.end), c.setText) << c.id;
        EXPECT_TRUE(recorder.actions.empty()) << c.id;
        EXPECT_FALSE(store.isInUndoGroup());
        EXPECT_EQ(store.undoCount(), 0u);
        if (c.resetText.isNotEmpty())
        {
            EXPECT_EQ(resetLauncherLoopRegion(store, c.id), c.resetText) << c.id;
            EXPECT_TRUE(recorder.actions.empty()) << c.id;
            EXPECT_FALSE(statesDiffer(store.getState(), recorder.initial)) << c.id;
        }
    }
}

TEST(LauncherEditsLoopRegion, ResetFitsTheWholeSampleInOneUndoStep)
{
    Project p;
    auto& c = p.addSample(7, 0, 10.0, 2.0, 4.0);
    c.lengthIsManual = true;
    c.loopLengthBeats = 1.0;
    StateStore store(p.state);
    Recorder recorder(store);

    EXPECT_EQ(resetLauncherLoopRegion(store, 7), "");

    const auto& clip = clipIn(store, 7);
    EXPECT_EQ(clip.contentStartOffset, 0.0);
    EXPECT_DOUBLE_EQ(clip.lengthBeats, 20.0);
    EXPECT_FALSE(clip.lengthIsManual);
    EXPECT_EQ(clip.loopLengthBeats, 0.0);
    EXPECT_EQ(store.undoLabels(), Labels{"Reset loop region"});
    EXPECT_EQ(recorder.types(),
              (std::vector<juce::String>{"ResizeContentAction", "ResetContentLengthToAutoAction"}));
    EXPECT_EQ(recorder.actions[1].label, "Fit clip length to content");
    EXPECT_FALSE(recorder.actions[1].coalesce);
    for (const auto& a : recorder.actions)
        EXPECT_TRUE(a.inGroup);

    // Offset, length, manual flag and loop length come back together.
    expectUndoRestores(store, recorder.initial);
    EXPECT_EQ(clipIn(store, 7).contentStartOffset, 2.0);
    EXPECT_TRUE(clipIn(store, 7).lengthIsManual);
    EXPECT_EQ(clipIn(store, 7).loopLengthBeats, 1.0);
}

// ------------------------------------------------------------ launch settings

namespace
{
struct LaunchProject : Project
{
    LaunchProject()
    {
        addClip(1, 0, 0).launcherQuantize = 4;
        addClip(2, 0, 1).launcherLegato = true;
        addClip(3, 3, 0).launcherLegato = true;
        addClip(4, 3, -1); // arrangement
    }
};

LaunchSettingsChange legatoOn()
{
    LaunchSettingsChange change;
    change.hasLegato = true;
    change.legato = true;
    return change;
}
} // namespace

TEST(LauncherEditsLaunchSettings, OneChangedClipIsOneUngroupedAction)
{
    LaunchProject p;
    StateStore store(p.state);
    Recorder recorder(store);

    // 2 and 3 already play legato, 4 is no launcher clip, 99 does not exist,
    // 1 is listed twice.
    EXPECT_EQ(setLaunchSettings(store, {99, 4, 1, 2, 3, 1}, legatoOn()), 1);

    ASSERT_EQ(recorder.actions.size(), 1u);
    EXPECT_EQ(recorder.actions[0].type, "SetLauncherClipSettingsAction");
    EXPECT_EQ(recorder.actions[0].label, "Set launch settings");
    EXPECT_FALSE(recorder.actions[0].inGroup);
    EXPECT_FALSE(recorder.actions[0].coalesce);
    EXPECT_EQ(store.undoLabels(), Labels{"Set launch settings"});
    const auto& clip = clipIn(store, 1);
    EXPECT_TRUE(clip.launcherLegato);
    // The fields not given keep the clip's own values.
    EXPECT_EQ(clip.launcherQuantize, 4);
    EXPECT_EQ(clip.launcherLaunchMode, 0);
    EXPECT_TRUE(clip.launcherLoop);
}

TEST(LauncherEditsLaunchSettings, SeveralChangedClipsAreOneGroup)
{
    LaunchProject p;
    StateStore store(p.state);
    Recorder recorder(store);
    LaunchSettingsChange change;
    change.hasLoop = true;
    change.loop = false;

    EXPECT_EQ(setLaunchSettings(store, {3, 1, 2}, change), 3);

    ASSERT_EQ(recorder.actions.size(), 3u);
    for (const auto& a : recorder.actions)
        EXPECT_TRUE(a.inGroup);
    EXPECT_EQ(store.undoLabels(), Labels{"Set launch settings"});
    for (juce::int64 id : {1, 2, 3})
        EXPECT_FALSE(clipIn(store, id).launcherLoop) << id;
    EXPECT_TRUE(clipIn(store, 3).launcherLegato);
    expectUndoRestores(store, recorder.initial);
}

TEST(LauncherEditsLaunchSettings, NothingToChangeDispatchesNothing)
{
    LaunchProject p;
    StateStore store(p.state);
    Recorder recorder(store);

    EXPECT_EQ(setLaunchSettings(store, {2, 3, 4, 99}, legatoOn()), 0);
    EXPECT_EQ(setLaunchSettings(store, {1, 2}, LaunchSettingsChange{}), 0);
    EXPECT_EQ(setLaunchSettings(store, {}, legatoOn()), 0);
    EXPECT_TRUE(recorder.actions.empty());
    EXPECT_EQ(store.undoCount(), 0u);
}

TEST(LauncherEditsLaunchSettings, OutOfRangeValuesAreStoredAsDefaults)
{
    const struct
    {
        int quantize, launchMode;
        int storedQuantize, storedMode;
    } cases[] = {{9, 2, -1, 0}, {-5, -1, -1, 0}, {0, 1, 0, 1}, {8, 1, 8, 1}, {-1, 0, -1, 0}};
    for (const auto& c : cases)
    {
        LaunchProject p;
        StateStore store(p.state);
        LaunchSettingsChange change;
        change.hasQuantize = true;
        change.quantize = c.quantize;
        change.hasLaunchMode = true;
        change.launchMode = c.launchMode;
        setLaunchSettings(store, {1}, change);
        EXPECT_EQ(clipIn(store, 1).launcherQuantize, c.storedQuantize) << c.quantize;
        EXPECT_EQ(clipIn(store, 1).launcherLaunchMode, c.storedMode) << c.launchMode;
    }
}

// --------------------------------------------------------------------- scenes

namespace
{
// Scene 2 holds clips in tracks 0 and 3 and is named "Verse"; scene 3 holds
// a clip in track 0.
struct SceneProject : Project
{
    SceneProject()
    {
        addClip(10, 3, 2);
        addClip(11, 0, 2);
        addClip(12, 0, 3).lengthBeats = 8.0;
        addClip(13, 0, -1);
        state.global.launcherSceneNames = {"Intro", "", "Verse", "Chorus"};
    }
};

// Fills the grid up to `count` scenes with one clip in the last one.
AppState gridOf(juce::int32 count)
{
    Project p;
    p.addClip(1, 0, count - 1);
    return p.state;
}
} // namespace

TEST(LauncherEditsScenes, ClipsOfASceneInTrackOrder)
{
    SceneProject p;
    EXPECT_EQ(launcherSceneClips(p.state, 2), (std::vector<SceneClipRef>{{0, 11}, {3, 10}}));
    EXPECT_EQ(launcherSceneClips(p.state, 3), (std::vector<SceneClipRef>{{0, 12}}));
    EXPECT_TRUE(launcherSceneClips(p.state, 5).empty());
    EXPECT_TRUE(launcherSceneClips(p.state, -1).empty());
}

TEST(LauncherEditsScenes, InsertWithinTheGrid)
{
    SceneProject p;
    {
        StateStore store(p.state);
        Recorder recorder(store);
        EXPECT_TRUE(insertLauncherScene(store, 3));
        ASSERT_EQ(recorder.actions.size(), 1u);
        EXPECT_FALSE(recorder.actions[0].inGroup);
        EXPECT_EQ(store.undoLabels(), Labels{"Insert scene"});
        EXPECT_EQ(clipIn(store, 11).launcherScene, 2);
        EXPECT_EQ(clipIn(store, 12).launcherScene, 4);
        EXPECT_EQ(clipIn(store, 13).launcherScene, -1);
    }
    // After the last scene is allowed.
    {
        StateStore store(p.state);
        EXPECT_TRUE(insertLauncherScene(store, 8));
        EXPECT_EQ(launcherSceneCount(store.getState()), 9);
    }
    const struct
    {
        const char* what;
        AppState state;
        juce::int32 index;
    } refused[] = {
        {"past the end", p.state, 9},
        {"negative", p.state, -1},
        {"full grid", gridOf(64), 0},
        {"full grid, at the end", gridOf(64), 64},
    };
    for (const auto& c : refused)
    {
        StateStore store(c.state);
        Recorder recorder(store);
        EXPECT_FALSE(insertLauncherScene(store, c.index)) << c.what;
        EXPECT_TRUE(recorder.actions.empty()) << c.what;
    }
}

TEST(LauncherEditsScenes, DuplicateCopiesClipsAndNameIntoTheNextScene)
{
    SceneProject p;
    StateStore store(p.state);
    Recorder recorder(store);

    EXPECT_EQ(duplicateLauncherScene(store, 2), 3);

    const auto state = store.getState();
    const auto copies = launcherSceneClips(state, 3);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].trackIndex, 0);
    EXPECT_EQ(copies[1].trackIndex, 3);
    for (const auto& copy : copies)
    {
        EXPECT_EQ(p.state.contents.find(copy.contentId), nullptr) << "fresh id";
        EXPECT_EQ(state.contents.at(copy.contentId).sourceContentId, copy.contentId);
    }
    EXPECT_NE(copies[0].contentId, copies[1].contentId);
    EXPECT_EQ(launcherSceneClips(state, 2), (std::vector<SceneClipRef>{{0, 11}, {3, 10}}));
    EXPECT_EQ(launcherSceneClips(state, 4), (std::vector<SceneClipRef>{{0, 12}}));
    EXPECT_EQ(state.global.launcherSceneNames,
              (std::vector<juce::String>{"Intro", "", "Verse", "Verse", "Chorus", "", "", "", ""}));

    EXPECT_EQ(store.undoLabels(), Labels{"Duplicate scene"});
    EXPECT_EQ(recorder.types(),
              (std::vector<juce::String>{"InsertLauncherSceneAction", "CopyContentToLauncherSlotAction",
                                         "CopyContentToLauncherSlotAction", "SetLauncherSceneNameAction"}));
    for (const auto& a : recorder.actions)
        EXPECT_TRUE(a.inGroup);
    expectUndoRestores(store, recorder.initial);
}

TEST(LauncherEditsScenes, DuplicateOfAnUnnamedSceneSetsNoName)
{
    SceneProject p;
    StateStore store(p.state);
    Recorder recorder(store);

    EXPECT_EQ(duplicateLauncherScene(store, 1), 2);
    EXPECT_EQ(recorder.types(), std::vector<juce::String>{"InsertLauncherSceneAction"});
    EXPECT_EQ(clipIn(store, 11).launcherScene, 3);
    EXPECT_EQ(store.getState().global.launcherSceneNames,
              (std::vector<juce::String>{"Intro", "", "", "Verse", "Chorus", "", "", "", ""}));
}

TEST(LauncherEditsScenes, DuplicateAtTheGridLimit)
{
    {
        StateStore store(gridOf(63));
        EXPECT_EQ(duplicateLauncherScene(store, 62), 63);
        EXPECT_EQ(launcherSceneCount(store.getState()), 64);
        EXPECT_EQ(launcherSceneClips(store.getState(), 63).size(), 1u);
    }
    const struct
    {
        const char* what;
        AppState state;
        juce::int32 index;
    } refused[] = {
        {"full grid", gridOf(64), 10},
        {"full grid, last scene", gridOf(64), 63},
        {"past the end", gridOf(8), 8},
        {"negative", gridOf(8), -1},
    };
    for (const auto& c : refused)
    {
        StateStore store(c.state);
        Recorder recorder(store);
        EXPECT_EQ(duplicateLauncherScene(store, c.index), -1) << c.what;
        EXPECT_TRUE(recorder.actions.empty()) << c.what;
        EXPECT_EQ(store.undoCount(), 0u) << c.what;
    }
}

TEST(LauncherEditsScenes, DeleteRemovesClipsThenSceneAsOneStep)
{
    SceneProject p;
    StateStore store(p.state);
    Recorder recorder(store);

    EXPECT_TRUE(deleteLauncherScene(store, 2));

    const auto state = store.getState();
    EXPECT_EQ(state.contents.find(10), nullptr);
    EXPECT_EQ(state.contents.find(11), nullptr);
    EXPECT_EQ(state.contents.at(12).launcherScene, 2);
    EXPECT_EQ(state.contents.at(13).launcherScene, -1);
    EXPECT_EQ(state.global.launcherSceneNames, (std::vector<juce::String>{"Intro", "", "Chorus"}));
    EXPECT_EQ(launcherSceneCount(state), 8);
    EXPECT_EQ(recorder.types(), (std::vector<juce::String>{"DeleteContentAction", "DeleteContentAction",
                                                           "RemoveLauncherSceneAction"}));
    EXPECT_EQ(recorder.actions[2].label, "Delete scene");
    EXPECT_EQ(store.undoLabels(), Labels{"Delete scene"});

    // One undo brings back the scene, its clips and its name.
    expectUndoRestores(store, recorder.initial);
}

TEST(LauncherEditsScenes, DeleteOutsideTheGridIsRefused)
{
    SceneProject p;
    for (juce::int32 index : {-1, 8, 64})
    {
        StateStore store(p.state);
        Recorder recorder(store);
        EXPECT_FALSE(deleteLauncherScene(store, index)) << index;
        EXPECT_TRUE(recorder.actions.empty()) << index;
    }
}

TEST(LauncherEditsScenes, GroupClosesWhenADispatchThrows)
{
    SceneProject p;
    StateStore store(p.state);
    store.setMiddleware(
        [](const Action& action)
        {
            if (action.holds<RemoveLauncherSceneAction>())
                throw std::runtime_error("refused");
            return true;
        });

    EXPECT_THROW(deleteLauncherScene(store, 2), std::runtime_error);
    EXPECT_FALSE(store.isInUndoGroup());
    // The clips that went before the failure still undo as one step.
    EXPECT_EQ(store.undoLabels(), Labels{"Delete scene"});
}
