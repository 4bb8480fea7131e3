#include "Corvane/Store/Action.h"
#include "Corvane/Store/Automation/AutomationLaneRenumber.h"
#include "Corvane/Store/Automation/DeviceAutomationCleanup.h"
#include "Corvane/Store/RecordJson.h"
#include "Corvane/Store/StateQueries.h"
#include "Corvane/Store/StateStore.h"

#include <gtest/gtest.h>

#include <climits>

using namespace CorvaneStore;
namespace Renumber = CorvaneStore::AutomationLaneRenumber;

namespace
{
AutomationLaneState lane(const juce::String& id, std::vector<double> beats = {1.0}, bool enabled = true)
{
    AutomationLaneState result;
    result.parameterId = id;
    result.enabled = enabled;
    if (!beats.empty())
    {
        auto points = std::make_shared<AutomationPoints>();
        for (auto beat : beats)
            points->push_back({beat, 0.25f, 0.0f, 0});
        result.points = std::move(points);
    }
    return result;
}

std::vector<juce::String> idsOf(const std::vector<AutomationLaneState>& lanes)
{
    std::vector<juce::String> ids;
    for (const auto& l : lanes)
        ids.push_back(l.parameterId);
    return ids;
}

std::vector<double> beatsOf(const AutomationLaneState& l)
{
    std::vector<double> beats;
    for (const auto& p : *l.points)
        beats.push_back(p.beatPosition);
    return beats;
}

ContentState clip(juce::int64 id, juce::int32 type, std::vector<AutomationLaneState> lanes,
                  juce::int64 source = 0)
{
    ContentState content;
    content.id = id;
    content.sourceContentId = source;
    content.type = type;
    content.trackIndex = 0;
    content.name = "Clip " + juce::String(id);
    content.clipAutomationData = automationLanesToVar(lanes);
    return content;
}

void addClip(AppState& state, int trackIndex, ContentState content)
{
    content.trackIndex = trackIndex;
    state.tracks.edit(static_cast<size_t>(trackIndex)).contentIds.push_back(content.id);
    state.contents.set(content.id, content);
}

// Every action handed to the store, also those that turn out to change nothing.
struct DispatchLog
{
    std::vector<std::string> lines;
    std::vector<SetContentClipAutomationAction> clipEdits;

    explicit DispatchLog(StateStore& store)
    {
        store.setMiddleware(
            [this](const Action& action)
            {
                record(action);
                return true;
            });
    }

    void record(const Action& action)
    {
        if (const auto* a = action.getIf<RenameAutomationLaneAction>())
            lines.push_back("rename " + std::to_string(a->trackIndex) + " " +
                            a->oldParameterId.toStdString() + " -> " + a->newParameterId.toStdString() +
                            " | " + a->metadata.description.toStdString());
        else if (const auto* c = action.getIf<ClearAutomationLaneAction>())
            lines.push_back("clear " + std::to_string(c->trackIndex) + " " + c->parameterId.toStdString() +
                            " | " + c->metadata.description.toStdString());
        else if (const auto* e = action.getIf<SetAutomationLaneEnabledAction>())
            lines.push_back("enable " + std::to_string(e->trackIndex) + " " + e->parameterId.toStdString() +
                            (e->enabled ? " on" : " off") + " | " + e->metadata.description.toStdString());
        else if (const auto* s = action.getIf<SetContentClipAutomationAction>())
        {
            lines.push_back("clip " + std::to_string(s->contentId) + " | " +
                            s->metadata.description.toStdString());
            clipEdits.push_back(*s);
        }
        else if (action.getIf<RemoveEffectAction>() != nullptr)
            lines.push_back("remove effect");
        else
            lines.push_back("other");
    }
};

using Lines = std::vector<std::string>;

AppState twoTracks()
{
    return makeDefaultAppState(2);
}

AppState withTrackLanes(AppState state, int trackIndex, std::vector<AutomationLaneState> lanes)
{
    state.tracks.edit(static_cast<size_t>(trackIndex)).automationLanes = std::move(lanes);
    return state;
}
} // namespace

TEST(AutomationLaneRenumber, SlotIdsAreReadAndWrittenLeniently)
{
    struct Case
    {
        const char* id;
        const char* prefix;
        int slot;
    };
    const Case cases[] = {
        {"effect:3:gain", "effect:", 3},
        {"effect:12:band:1:freq", "effect:", 12},
        {"master_effect:0:mix", "master_effect:", 0},
        {"midi_effect:4:rate", "midi_effect:", 4},
        {"effect: +4:x", "effect:", 4},
        {"effect:7abc:x", "effect:", 7},
        {"effect:abc:x", "effect:", 0},
        {"effect:-2:x", "effect:", -1},
        {"effect:3", "effect:", -1},
        {"effect::gain", "effect:", -1},
        {"Effect:3:gain", "effect:", -1},
        {"master_effect:2:x", "effect:", -1},
        {"effect:2:x", "master_effect:", -1},
        {"track:volume", "effect:", -1},
        {"effect:99999999999999:x", "effect:", INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Renumber::parseSlotIndex(c.id, c.prefix), c.slot) << c.id;

    EXPECT_EQ(Renumber::withSlotIndex("effect:12:band:1:freq", "effect:", 5), "effect:5:band:1:freq");
    EXPECT_EQ(Renumber::withSlotIndex("effect: +4:x", "effect:", 2), "effect:2:x");

    EXPECT_EQ(effectParameterPrefix(-1), "master_effect:");
    EXPECT_EQ(effectParameterPrefix(0), "effect:");
    EXPECT_EQ(effectParameterPrefix(7), "effect:");
}

TEST(AutomationLaneRenumber, InsertingTwoDevicesShiftsLaterLanesInOneUndoStep)
{
    const auto original = withTrackLanes(
        twoTracks(), 0,
        {lane("effect:0:gain", {1.0}), lane("effect:1:gain", {2.0}), lane("effect:3:gain", {3.0})});
    StateStore store(original);
    DispatchLog log(store);

    Renumber::shiftAfterInsertion(store, 0, 1, 2, "effect:");

    EXPECT_EQ(log.lines, (Lines{"rename 0 effect:3:gain -> effect:5:gain | Rename automation lane",
                                "rename 0 effect:1:gain -> effect:3:gain | Rename automation lane"}));
    const auto after = store.getState().tracks[0].automationLanes;
    ASSERT_EQ(idsOf(after), (std::vector<juce::String>{"effect:0:gain", "effect:3:gain", "effect:5:gain"}));
    EXPECT_EQ(beatsOf(after[0]), std::vector<double>{1.0});
    EXPECT_EQ(beatsOf(after[1]), std::vector<double>{2.0});
    EXPECT_EQ(beatsOf(after[2]), std::vector<double>{3.0});

    EXPECT_EQ(store.undoLabels(), std::vector<juce::String>{"Rename automation lane"});
    store.dispatch(UndoAction{});
    EXPECT_EQ(idsOf(store.getState().tracks[0].automationLanes),
              (std::vector<juce::String>{"effect:0:gain", "effect:1:gain", "effect:3:gain"}));
    EXPECT_FALSE(store.canUndo());
}

TEST(AutomationLaneRenumber, ShiftJoinsTheCallersUndoGroup)
{
    StateStore store(withTrackLanes(twoTracks(), 0, {lane("effect:0:gain"), lane("effect:1:gain")}));
    store.beginUndoGroup("Add effect");
    Renumber::shiftAfterInsertion(store, 0, 0, 1, "effect:");
    store.dispatch(SetTrackVolumeAction{0, 0.3f});
    store.endUndoGroup();

    EXPECT_EQ(idsOf(store.getState().tracks[0].automationLanes),
              (std::vector<juce::String>{"effect:1:gain", "effect:2:gain"}));
    EXPECT_EQ(store.undoLabels(), std::vector<juce::String>{"Add effect"});
}

TEST(AutomationLaneRenumber, CallsThatDescribeNoChangeDispatchNothing)
{
    const auto state = withTrackLanes(
        twoTracks(), 0, {lane("effect:0:a"), lane("effect:1:a"), lane("effect:2:a"), lane("effect:3:a")});
    const std::vector<std::pair<const char*, std::function<void(StateStore&)>>> calls = {
        {"insert count 0", [](StateStore& s) { Renumber::shiftAfterInsertion(s, 0, 1, 0, "effect:"); }},
        {"insert index -1", [](StateStore& s) { Renumber::shiftAfterInsertion(s, 0, -1, 2, "effect:"); }},
        {"insert past the lanes",
         [](StateStore& s) { Renumber::shiftAfterInsertion(s, 0, 4, 2, "effect:"); }},
        {"remove -1", [](StateStore& s) { Renumber::shiftAfterRemoval(s, 0, -1, "effect:"); }},
        {"remove the last slot", [](StateStore& s) { Renumber::shiftAfterRemoval(s, 0, 3, "effect:"); }},
        {"move onto itself", [](StateStore& s) { Renumber::shiftAfterMove(s, 0, 1, 1, "effect:"); }},
        {"move 1 to 2", [](StateStore& s) { Renumber::shiftAfterMove(s, 0, 1, 2, "effect:"); }},
        {"move from -1", [](StateStore& s) { Renumber::shiftAfterMove(s, 0, -1, 2, "effect:"); }},
        {"move to -1", [](StateStore& s) { Renumber::shiftAfterMove(s, 0, 2, -1, "effect:"); }},
        {"track past the end", [](StateStore& s) { Renumber::shiftAfterInsertion(s, 2, 0, 1, "effect:"); }},
        {"track -2", [](StateStore& s) { Renumber::shiftAfterRemoval(s, -2, 0, "effect:"); }},
        {"other prefix", [](StateStore& s) { Renumber::shiftAfterInsertion(s, 0, 0, 1, "midi_effect:"); }},
        {"clear slot -1", [](StateStore& s) { Renumber::removeSlotLanes(s, 0, -1, "effect:"); }},
        {"clear slot 9", [](StateStore& s) { Renumber::removeSlotLanes(s, 0, 9, "effect:"); }},
    };
    for (const auto& [name, call] : calls)
    {
        StateStore store(state);
        DispatchLog log(store);
        call(store);
        EXPECT_TRUE(log.lines.empty()) << name;
        EXPECT_FALSE(store.canUndo()) << name;
    }
}

TEST(AutomationLaneRenumber, PlansOrderRenamesSoNoLaneIsOverwritten)
{
    const auto state =
        withTrackLanes(twoTracks(), 0,
                       {lane("effect:1:b"), lane("effect:0:a"), lane("effect:1:a"), lane("effect:2:a"),
                        lane("effect:3:a"), lane("effect:10:a"), lane("track:volume")});
    struct Case
    {
        const char* name;
        std::function<void(StateStore&)> call;
        Lines expected;
    };
    const Case cases[] = {
        {"removal, lowest slot first",
         [](StateStore& s) { Renumber::shiftAfterRemoval(s, 0, 1, "effect:"); },
         {"effect:2:a -> effect:1:a", "effect:3:a -> effect:2:a", "effect:10:a -> effect:9:a"}},
        {"move towards the end",
         [](StateStore& s) { Renumber::shiftAfterMove(s, 0, 1, 3, "effect:"); },
         {"effect:1:b -> __move_temp__:b", "effect:1:a -> __move_temp__:a", "effect:2:a -> effect:1:a",
          "__move_temp__:b -> effect:2:b", "__move_temp__:a -> effect:2:a"}},
        {"move towards the start, highest shifted slot first",
         [](StateStore& s) { Renumber::shiftAfterMove(s, 0, 3, 1, "effect:"); },
         {"effect:3:a -> __move_temp__:a", "effect:2:a -> effect:3:a", "effect:1:b -> effect:2:b",
          "effect:1:a -> effect:2:a", "__move_temp__:a -> effect:1:a"}},
    };
    for (const auto& c : cases)
    {
        StateStore store(state);
        DispatchLog log(store);
        c.call(store);
        Lines expected;
        for (const auto& line : c.expected)
            expected.push_back("rename 0 " + line + " | Rename automation lane");
        EXPECT_EQ(log.lines, expected) << c.name;
    }
}

TEST(AutomationLaneRenumber, MovedDeviceKeepsItsLanesInTheStore)
{
    StateStore store(withTrackLanes(
        twoTracks(), 0, {lane("effect:1:a", {1.0}), lane("effect:2:a", {2.0}), lane("effect:3:a", {3.0})}));
    Renumber::shiftAfterMove(store, 0, 3, 1, "effect:");

    const auto lanes = store.getState().tracks[0].automationLanes;
    ASSERT_EQ(lanes.size(), 3u);
    for (const auto& [id, beat] : std::vector<std::pair<juce::String, double>>{
             {"effect:1:a", 3.0}, {"effect:2:a", 1.0}, {"effect:3:a", 2.0}})
    {
        const auto found =
            std::find_if(lanes.begin(), lanes.end(), [&](const auto& l) { return l.parameterId == id; });
        ASSERT_NE(found, lanes.end()) << id;
        EXPECT_EQ(beatsOf(*found), std::vector<double>{beat}) << id;
    }
    EXPECT_EQ(store.undoCount(), 1u);
}

TEST(AutomationLaneRenumber, RemovalOntoALeftoverLaneKeepsItsPlaceAndTakesTheLaneFromAbove)
{
    StateStore store(withTrackLanes(twoTracks(), 0,
                                    {lane("effect:0:gain", {0.5}), lane("effect:1:gain", {1.0}, false),
                                     lane("effect:2:gain", {2.0, 4.0}, true)}));
    Renumber::shiftAfterRemoval(store, 0, 1, "effect:");

    const auto lanes = store.getState().tracks[0].automationLanes;
    ASSERT_EQ(idsOf(lanes), (std::vector<juce::String>{"effect:0:gain", "effect:1:gain"}));
    EXPECT_EQ(beatsOf(lanes[1]), (std::vector<double>{2.0, 4.0}));
    EXPECT_TRUE(lanes[1].enabled);
}

TEST(AutomationLaneRenumber, MasterChainRenamesMasterLanesOnlyAndNeverTouchesClips)
{
    auto state = withTrackLanes(twoTracks(), 0, {lane("master_effect:1:gain"), lane("effect:1:gain")});
    state.global.masterAutomationLanes = {lane("master_effect:0:mix"), lane("master_effect:1:gain")};
    addClip(state, 0, clip(40, ContentType::notes, {lane("master_effect:1:gain"), lane("effect:1:gain")}));
    StateStore store(state);
    DispatchLog log(store);

    Renumber::shiftAfterInsertion(store, -1, 1, 1, "master_effect:");

    EXPECT_EQ(log.lines,
              Lines{"rename -1 master_effect:1:gain -> master_effect:2:gain | Rename automation lane"});
    const auto after = store.getState();
    EXPECT_EQ(idsOf(after.global.masterAutomationLanes),
              (std::vector<juce::String>{"master_effect:0:mix", "master_effect:2:gain"}));
    EXPECT_EQ(idsOf(after.tracks[0].automationLanes),
              (std::vector<juce::String>{"master_effect:1:gain", "effect:1:gain"}));
}

TEST(AutomationLaneRenumber, ClipSelectionSkipsOtherClipKindsAndRepeatedSources)
{
    auto state = twoTracks();
    const auto slotOne = [](const juce::String& id) { return Renumber::parseSlotIndex(id, "effect:") >= 1; };
    state.tracks.edit(0).contentIds.push_back(999); // names no content
    addClip(state, 0,
            clip(21, ContentType::notes, {lane("effect:1:a")}, 20)); // shares source 20, first in order
    addClip(state, 0, clip(20, ContentType::notes, {lane("effect:1:a")}));
    addClip(state, 0, clip(22, ContentType::sample, {lane("effect:1:a")}));
    addClip(state, 0, clip(23, ContentType::beats, {lane("effect:1:a")}));
    addClip(state, 0, clip(24, ContentType::notes, {lane("effect:0:a")}));
    auto noArray = clip(25, ContentType::notes, {});
    noArray.clipAutomationData = juce::var("effect:1:a");
    addClip(state, 0, noArray);
    addClip(state, 0, clip(26, ContentType::notes, {lane("track:volume"), lane("effect:3:b")}));
    addClip(state, 1, clip(27, ContentType::notes, {lane("effect:1:a")}));

    EXPECT_EQ(Renumber::contentsWithMatchingClipLanes(state, 0, slotOne), (std::vector<juce::int64>{21, 26}));
    EXPECT_EQ(Renumber::contentsWithMatchingClipLanes(state, 1, slotOne), std::vector<juce::int64>{27});
    EXPECT_TRUE(Renumber::contentsWithMatchingClipLanes(state, 2, slotOne).empty());
    EXPECT_TRUE(Renumber::contentsWithMatchingClipLanes(state, -1, slotOne).empty());
}

TEST(AutomationLaneRenumber, ClipAutomationFollowsTheShiftWithTheStoresRenameRule)
{
    auto state = twoTracks();
    // Two clips of one source carry the same automation.
    const std::vector<AutomationLaneState> shared = {
        lane("track:volume", {0.0}), lane("effect:1:gain", {1.0}, true), lane("effect:2:gain", {2.0}, false),
        lane("effect:3:mix", {3.0})};
    addClip(state, 0, clip(31, ContentType::notes, shared, 30));
    addClip(state, 0, clip(30, ContentType::notes, shared));
    addClip(state, 0, clip(32, ContentType::sample, {lane("effect:2:gain")}));
    StateStore store(state);
    DispatchLog log(store);

    Renumber::shiftAfterRemoval(store, 0, 1, "effect:");

    ASSERT_EQ(log.lines, Lines{"clip 31 | Edit clip automation"});
    const auto lanes = automationLanesFromVar(log.clipEdits[0].clipAutomationData);
    ASSERT_EQ(idsOf(lanes), (std::vector<juce::String>{"track:volume", "effect:1:gain", "effect:2:mix"}));
    EXPECT_EQ(beatsOf(lanes[1]), std::vector<double>{2.0});
    EXPECT_FALSE(lanes[1].enabled);
    EXPECT_EQ(beatsOf(lanes[2]), std::vector<double>{3.0});
    EXPECT_TRUE(log.clipEdits[0].metadata.undoable);
    EXPECT_FALSE(log.clipEdits[0].metadata.coalesce);
}

TEST(AutomationLaneRenumber, ClearingASlotEmptiesItsTrackLanesAndDropsItsClipLanes)
{
    auto state = withTrackLanes(twoTracks(), 0,
                                {lane("effect:1:gain", {1.0}), lane("effect:1:mix", {}),
                                 lane("effect:10:gain"), lane("effect:2:gain"), lane("effect:1:pan", {2.0})});
    addClip(state, 0,
            clip(50, ContentType::notes,
                 {lane("effect:1:gain"), lane("effect:10:gain"), lane("effect:1:mix", {})}));
    addClip(state, 0, clip(51, ContentType::notes, {lane("effect:10:gain")}));
    StateStore store(state);
    DispatchLog log(store);

    Renumber::removeSlotLanes(store, 0, 1, "effect:");

    EXPECT_EQ(log.lines, (Lines{"clear 0 effect:1:gain | Clear automation lane",
                                "enable 0 effect:1:gain off | Toggle automation lane",
                                "clear 0 effect:1:pan | Clear automation lane",
                                "enable 0 effect:1:pan off | Toggle automation lane",
                                "clip 50 | Edit clip automation"}));
    ASSERT_EQ(log.clipEdits.size(), 1u);
    EXPECT_EQ(idsOf(automationLanesFromVar(log.clipEdits[0].clipAutomationData)),
              std::vector<juce::String>{"effect:10:gain"});
    EXPECT_EQ(store.undoLabels(), std::vector<juce::String>{"Clear automation lane"});

    StateStore other(state);
    DispatchLog otherLog(other);
    Renumber::removeSlotLanes(other, 0, 10, "effect:");
    EXPECT_EQ(otherLog.lines, (Lines{"clear 0 effect:10:gain | Clear automation lane",
                                     "enable 0 effect:10:gain off | Toggle automation lane",
                                     "clip 50 | Edit clip automation", "clip 51 | Edit clip automation"}));
}

TEST(AutomationLaneRenumber, RemoveSlotAndShiftClearsThenRemovesThenShifts)
{
    const auto original = withTrackLanes(
        twoTracks(), 0, {lane("effect:1:gain", {1.0}, true), lane("effect:2:gain", {2.0, 3.0}, true)});
    StateStore store(original);
    DispatchLog log(store);

    store.beginUndoGroup("Remove effect");
    Renumber::removeSlotAndShift(store, 0, 1, "effect:", [&] { store.dispatch(RemoveEffectAction{0, 1}); });
    store.endUndoGroup();

    EXPECT_EQ(log.lines, (Lines{"clear 0 effect:1:gain | Clear automation lane",
                                "enable 0 effect:1:gain off | Toggle automation lane", "remove effect",
                                "rename 0 effect:2:gain -> effect:1:gain | Rename automation lane"}));
    // The emptied lane of the removed device keeps its place and takes over the lane from above.
    const auto lanes = store.getState().tracks[0].automationLanes;
    ASSERT_EQ(idsOf(lanes), std::vector<juce::String>{"effect:1:gain"});
    EXPECT_EQ(beatsOf(lanes[0]), (std::vector<double>{2.0, 3.0}));
    EXPECT_TRUE(lanes[0].enabled);
    EXPECT_EQ(store.undoLabels(), std::vector<juce::String>{"Remove effect"});
    store.dispatch(UndoAction{});
    const auto restored = store.getState().tracks[0].automationLanes;
    ASSERT_EQ(idsOf(restored), (std::vector<juce::String>{"effect:1:gain", "effect:2:gain"}));
    EXPECT_EQ(beatsOf(restored[0]), std::vector<double>{1.0});

    StateStore bare(withTrackLanes(twoTracks(), 0, {lane("effect:2:gain")}));
    DispatchLog bareLog(bare);
    Renumber::removeSlotAndShift(bare, 0, 1, "effect:", {});
    EXPECT_EQ(bareLog.lines, Lines{"rename 0 effect:2:gain -> effect:1:gain | Rename automation lane"});
}

namespace
{
struct FakeEngine
{
    std::vector<AutomationLaneState> master;
    std::vector<AutomationLaneState> track;
    std::vector<AutomationLaneState> clipLanes;
    std::vector<AutomationLaneState> sampleClipLanes;
    bool hasTrack = true;

    Corvane::EngineAutomationReader reader()
    {
        Corvane::EngineAutomationReader r;
        r.visitMasterLanes = [this](const auto& visit)
        {
            for (const auto& l : master)
                visit(l);
        };
        r.visitTrackLanes = [this](int, const auto& visit)
        {
            if (!hasTrack)
                return false;
            for (const auto& l : track)
                visit(l);
            return true;
        };
        r.visitTrackClips = [this](int, const auto& visit)
        {
            visit({61, ContentType::sample, "Drums", &sampleClipLanes});
            visit({60, ContentType::notes, "Lead", &clipLanes});
        };
        return r;
    }
};

std::optional<juce::var> slotOneFilter(const AutomationLaneState& l)
{
    const auto prefix = l.parameterId.startsWith("master_") ? "master_effect:1:" : "effect:1:";
    if (!l.parameterId.startsWith(prefix))
        return std::nullopt;
    return juce::var(l.parameterId.fromLastOccurrenceOf(":", false, false));
}
} // namespace

TEST(DeviceAutomationCleanup, CollectsTheDevicesLanesThatHoldPoints)
{
    FakeEngine engine;
    engine.master = {lane("master_effect:1:gain", {1.0, 2.0}), lane("master_effect:0:gain")};
    engine.track = {lane("effect:1:gain", {1.0, 2.0}), lane("effect:1:mix", {}), lane("effect:2:gain")};
    engine.clipLanes = {lane("effect:0:gain"), lane("effect:1:pan", {4.0})};
    engine.sampleClipLanes = {lane("effect:1:gain")};
    StateStore store(twoTracks());
    Corvane::DeviceAutomationCleanup cleanup(engine.reader(), store);
    cleanup.parameterLabel = [](int track, const AutomationLaneState&, const juce::var& match)
    { return "T" + juce::String(track) + " " + match.toString(); };

    const auto trackLanes = cleanup.collectAffectedAutomation(0, slotOneFilter);
    ASSERT_EQ(trackLanes.size(), 2u);
    EXPECT_EQ(trackLanes[0].parameterId, "effect:1:gain");
    EXPECT_EQ(trackLanes[0].label, "T0 gain");
    EXPECT_EQ(trackLanes[0].pointCount, 2);
    EXPECT_EQ(trackLanes[0].contentId, 0);
    EXPECT_EQ(trackLanes[1].parameterId, "effect:1:pan");
    EXPECT_EQ(trackLanes[1].contentId, 60);
    EXPECT_EQ(trackLanes[1].clipName, "Lead");

    const auto masterLanes = cleanup.collectAffectedAutomation(-1, slotOneFilter);
    ASSERT_EQ(masterLanes.size(), 1u);
    EXPECT_EQ(masterLanes[0].label, "T-1 gain");

    EXPECT_TRUE(cleanup.collectAffectedAutomation(128, slotOneFilter).empty());
    EXPECT_TRUE(cleanup.collectAffectedAutomation(-2, slotOneFilter).empty());
    engine.hasTrack = false;
    EXPECT_TRUE(cleanup.collectAffectedAutomation(0, slotOneFilter).empty());

    const auto text = Corvane::formatAffectedAutomationList({masterLanes[0], trackLanes[0], trackLanes[1]});
    EXPECT_EQ(text, "  - Master: T-1 gain (2 points)\n"
                    "  - Track: T0 gain (2 points)\n"
                    "  - Clip \"Lead\": T0 pan (1 point)\n");
}

TEST(DeviceAutomationCleanup, ClearingEmptiesTrackLanesAndRewritesEachClipOnce)
{
    auto state = twoTracks();
    addClip(state, 0,
            clip(9, ContentType::notes, {lane("effect:1:a"), lane("effect:0:a"), lane("effect:1:b", {})}));
    addClip(state, 0, clip(4, ContentType::notes, {lane("effect:2:a"), lane("effect:1:a")}));
    StateStore store(state);
    DispatchLog log(store);
    Corvane::DeviceAutomationCleanup cleanup({}, store);

    const std::vector<Corvane::AffectedAutomationLane> affected = {
        {"effect:1:a", "a", 1, 9, "Clip 9"}, {"effect:1:gain", "gain", 2, 0, {}},
        {"effect:1:a", "a", 1, 4, "Clip 4"}, {"effect:1:a", "a", 1, 7, "Gone"},
        {"effect:1:b", "b", 1, 9, "Clip 9"}, {"effect:1:mix", "mix", 1, 0, {}}};
    cleanup.clearAffectedAutomation(0, affected, slotOneFilter);

    EXPECT_EQ(log.lines, (Lines{"clear 0 effect:1:gain | Clear automation lane",
                                "enable 0 effect:1:gain off | Toggle automation lane",
                                "clear 0 effect:1:mix | Clear automation lane",
                                "enable 0 effect:1:mix off | Toggle automation lane",
                                "clip 4 | Edit clip automation", "clip 9 | Edit clip automation"}));
    ASSERT_EQ(log.clipEdits.size(), 2u);
    EXPECT_EQ(idsOf(automationLanesFromVar(log.clipEdits[0].clipAutomationData)),
              std::vector<juce::String>{"effect:2:a"});
    EXPECT_EQ(idsOf(automationLanesFromVar(log.clipEdits[1].clipAutomationData)),
              std::vector<juce::String>{"effect:0:a"});
}

TEST(DeviceAutomationCleanup, SlotChangesRenumberTheRightChain)
{
    auto state = withTrackLanes(twoTracks(), 0, {lane("effect:0:a"), lane("midi_effect:0:rate")});
    state.global.masterAutomationLanes = {lane("master_effect:1:gain")};
    StateStore store(state);
    DispatchLog log(store);
    Corvane::DeviceAutomationCleanup cleanup({}, store);

    cleanup.onMidiEffectSlotMoved(-1, 0, 3);
    cleanup.onMidiEffectSlotsInserted(-1, 0, 1);
    cleanup.onMidiEffectSlotRemoved(-1, 0);
    EXPECT_TRUE(log.lines.empty());

    cleanup.onEffectSlotRemoved(-1, 0);
    cleanup.onMidiEffectSlotsInserted(0, 0, 2);
    cleanup.onEffectSlotMoved(0, 0, 2);
    EXPECT_EQ(log.lines,
              (Lines{"rename -1 master_effect:1:gain -> master_effect:0:gain | Rename automation lane",
                     "rename 0 midi_effect:0:rate -> midi_effect:2:rate | Rename automation lane",
                     "rename 0 effect:0:a -> __move_temp__:a | Rename automation lane",
                     "rename 0 __move_temp__:a -> effect:1:a | Rename automation lane"}));
}
