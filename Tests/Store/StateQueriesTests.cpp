#include "Corvane/Store/StateComparison.h"
#include "Corvane/Store/StateQueries.h"

#include <gtest/gtest.h>

using namespace CorvaneStore;

namespace
{
ContentState clip(juce::int64 id, int track, juce::int64 source = 0)
{
    ContentState c;
    c.id = id;
    c.trackIndex = track;
    c.sourceContentId = source;
    return c;
}

void place(AppState& state, const ContentState& c)
{
    state.contents.set(c.id, c);
    state.tracks.edit((size_t)c.trackIndex).contentIds.push_back(c.id);
}

juce::var parse(const char* text)
{
    return juce::JSON::parse(text);
}
} // namespace

TEST(StateComparison, ToleranceAndExactFields)
{
    auto a = clip(1, 0);
    auto b = a;
    b.startBeat += 0.00005;
    EXPECT_TRUE(contentsEqual(a, b));
    b.startBeat = a.startBeat + 0.0002;
    EXPECT_FALSE(contentsEqual(a, b));

    auto own = clip(5, 0, 0);
    auto ownExplicit = clip(5, 0, 5);
    EXPECT_TRUE(contentsEqual(own, ownExplicit));

    auto selected = own;
    selected.selected = true;
    EXPECT_FALSE(contentsEqual(own, selected));
    auto notesPicked = own;
    notesPicked.selectedNoteIndices = {0};
    EXPECT_FALSE(contentsEqual(own, notesPicked));

    auto nan = own;
    nan.startBeat = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(contentsEqual(nan, nan));
}

TEST(StateComparison, JsonValuesCompareDeeplyAndInKeyOrder)
{
    auto a = clip(1, 0);
    auto b = a;
    a.notesData = parse(R"([{"note":60,"start":0.5}])");
    b.notesData = parse(R"([{"note":60,"start":0.5}])");
    EXPECT_TRUE(contentsEqual(a, b));
    b.notesData = parse(R"([{"start":0.5,"note":60}])");
    EXPECT_FALSE(contentsEqual(a, b));
}

TEST(StateComparison, LanesSlotsLinksAndSendLevels)
{
    AutomationLaneState first;
    first.parameterId = "volume";
    AutomationLaneState second = first;
    makeUniqueAutomationPoints(first.points) = {{0.0, 0.2f, 0.0f, 0}, {1.0, 0.8f, 0.0f, 0}};
    makeUniqueAutomationPoints(second.points) = {{0.0, 0.2f, 0.0f, 0}, {1.0, 0.8f, 0.0f, 0}};
    EXPECT_TRUE(automationLaneStatesEqual(first, second));
    makeUniqueAutomationPoints(second.points) = {{1.0, 0.8f, 0.0f, 0}, {0.0, 0.2f, 0.0f, 0}};
    EXPECT_FALSE(automationLaneStatesEqual(first, second));

    ControllerLinkState link;
    auto other = link;
    other.sidechainAttackMs = 50.0f;
    EXPECT_FALSE(controllerLinksEqual(link, other));

    TrackState t;
    auto u = t;
    u.effectOutputBusSendLevels = {1.0f - 0.00001f};
    EXPECT_FALSE(tracksEqual(t, u)) << "send levels compare exactly";
    u = t;
    u.volume += 0.00001f;
    EXPECT_TRUE(tracksEqual(t, u));
}

TEST(StateComparison, FullAndDocumentTestsDiffer)
{
    auto a = makeDefaultAppState(2);
    auto b = a;
    b.transport.positionBeats = 8.0;
    EXPECT_TRUE(statesDiffer(a, b));
    EXPECT_FALSE(documentDiffers(a, b));
    b = a;
    b.automationValueSpace = 0;
    EXPECT_FALSE(statesDiffer(a, b));
    b.tracks.edit(1).name = "Bass";
    EXPECT_TRUE(documentDiffers(a, b));
}

TEST(StateQueries, DefaultStateMatchesANewProject)
{
    const auto state = makeDefaultAppState(3);
    ASSERT_EQ(state.tracks.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        const auto& t = state.tracks[(size_t)i];
        EXPECT_EQ(t.trackId, i + 1);
        EXPECT_EQ(t.index, i);
        EXPECT_EQ(t.name, "Track " + juce::String(i + 1));
        EXPECT_EQ(t.armed, i == 0);
        EXPECT_EQ(t.colorIndex, i);
        EXPECT_EQ(t.trackUid.length(), 32);
    }
    EXPECT_NE(state.tracks[0].trackUid, state.tracks[1].trackUid);
    EXPECT_EQ(state.nextTrackId, 4);
    EXPECT_EQ(state.global.bpm, 120);
    EXPECT_TRUE(state.global.masterCollapsed);
    EXPECT_EQ(state.automationValueSpace, 3);
    EXPECT_TRUE(makeDefaultAppState(-2).tracks.empty());
}

TEST(StateQueries, LauncherSceneCountAndClipLookup)
{
    auto state = makeDefaultAppState(2);
    EXPECT_EQ(launcherSceneCount(state), 8);
    auto launcher = clip(1, 1);
    launcher.launcherScene = 20;
    place(state, launcher);
    EXPECT_EQ(launcherSceneCount(state), 21);
    EXPECT_EQ(findLauncherClipAt(state, 1, 20), 1);
    EXPECT_EQ(findLauncherClipAt(state, 1, -1), 0);
    EXPECT_EQ(findLauncherClipAt(state, 5, 20), 0);
    state.global.launcherSceneNames.assign(70, "Scene");
    EXPECT_EQ(launcherSceneCount(state), 64);
    EXPECT_EQ(arrangementEndBeat(state), 0.0);
    auto arranged = clip(2, 0);
    arranged.startBeat = 6;
    place(state, arranged);
    EXPECT_EQ(arrangementEndBeat(state), 10.0);
}

TEST(StateQueries, OutputRoutesAndCollapsedQueries)
{
    TrackState t;
    t.effectOutputBusTargets = {5, -1, 7};
    t.effectOutputBusSendLevels = {0.5f};
    const auto routes = effectiveOutputRoutes(t);
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].targetTrackId, 5);
    EXPECT_FLOAT_EQ(routes[0].sendLevel, 0.5f);
    EXPECT_EQ(routes[1].targetTrackId, 7);
    EXPECT_FLOAT_EQ(routes[1].sendLevel, 1.0f);
    t.effectOutputBusTargets.clear();
    ASSERT_EQ(effectiveOutputRoutes(t).size(), 1u);
    EXPECT_EQ(effectiveOutputRoutes(t)[0].targetTrackId, 0);

    auto none = makeDefaultAppState(0);
    EXPECT_FALSE(allTracksCollapsed(none));
    none.global.masterMixerCollapsed = true;
    EXPECT_TRUE(allMixerStripsCollapsed(none));
    auto state = makeDefaultAppState(1);
    EXPECT_FALSE(allDeviceSlotsCollapsed(state, 0));
    EffectSlotState slot;
    slot.isInternal = true;
    slot.internalCollapsed = true;
    state.tracks.edit(0).effects = {slot};
    EXPECT_TRUE(allDeviceSlotsCollapsed(state, 0));
    EXPECT_FALSE(allDeviceSlotsCollapsed(state, -1));
}

TEST(StateQueries, RemovingTheSourceOfAnAliasGroupHandsItToTheFirstAlias)
{
    auto state = makeDefaultAppState(2);
    place(state, clip(1, 0));
    place(state, clip(3, 1, 1));
    place(state, clip(2, 0, 1));
    state.view.selectedContentIds = {1, 2};
    state.view.editingContentId = 1;
    state.transport.previewContentId = 1;

    const auto after = withoutContent(state, 1);
    EXPECT_FALSE(after.contents.contains(1));
    EXPECT_EQ(after.contents.at(2).sourceContentId, 2);
    EXPECT_EQ(after.contents.at(3).sourceContentId, 2);
    EXPECT_EQ(after.tracks[0].contentIds, std::vector<juce::int64>{2});
    EXPECT_EQ(after.view.selectedContentIds, std::vector<juce::int64>{2});
    EXPECT_EQ(after.view.editingContentId, 0);
    EXPECT_EQ(after.transport.previewContentId, 0);
    EXPECT_TRUE(after.isDirty);
    EXPECT_TRUE(state.contents.contains(1)) << "the input state is never changed";
}

TEST(StateQueries, CopyFunctionsSetTheDirtyFlagOnlyForDocumentChanges)
{
    const auto state = makeDefaultAppState(2);
    EXPECT_TRUE(withGlobalSettings(state, state.global).isDirty);
    EXPECT_TRUE(withTrackAt(state, 1, state.tracks[1]).isDirty);
    EXPECT_FALSE(withTrackAt(state, 5, state.tracks[1]).isDirty);
    EXPECT_TRUE(withContent(state, 4, clip(4, 0)).isDirty);
    EXPECT_FALSE(withTransportState(state, state.transport).isDirty);
    EXPECT_FALSE(withEditorState(state, state.view).isDirty);

    auto withClips = state;
    withClips.contents.set(1, clip(1, 0));
    withClips.contents.set(2, clip(2, 0));
    const auto selected = withSelectedContentIds(withClips, {2});
    EXPECT_FALSE(selected.isDirty);
    EXPECT_FALSE(selected.contents.at(1).selected);
    EXPECT_TRUE(selected.contents.at(2).selected);
}

TEST(StateQueries, TempoAndMeterMapsFollowTheirPoints)
{
    GlobalSettings global;
    global.bpm = 60;
    EXPECT_NEAR(makeTempoMap(global).beatsToSeconds(4.0), 4.0, 1e-9);
    global.tempoPoints = {Corvane::TempoPoint{0.0, 120.0, false, 0.0f, false}};
    EXPECT_NEAR(makeTempoMap(global).beatsToSeconds(4.0), 2.0, 1e-9);

    global.beatsPerBar = 3;
    EXPECT_NEAR(makeMeterMap(global).barToBeats(2), 6.0, 1e-9);
    global.meterPoints = {Corvane::MeterPoint{0, 5, 4, 0}};
    EXPECT_NEAR(makeMeterMap(global).barToBeats(2), 10.0, 1e-9);
}
