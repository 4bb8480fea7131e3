#include "Corvane/Store/Action.h"
#include "Corvane/Store/Folders/FolderToggles.h"
#include "Corvane/Store/Folders/TrackFolders.h"
#include "Corvane/Store/Reducer/FolderHandlers.h"
#include "Corvane/Store/Reducer/Reducer.h"
#include "Corvane/Store/StateComparison.h"
#include "Corvane/Store/StateQueries.h"
#include "Corvane/Store/StateStore.h"

#include "FolderTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace CorvaneStore;
using namespace CorvaneTest;

namespace
{
constexpr auto busType = Type::Bus;

// Bus tracks named in a folder record get that folder's name, so that the
// passes have nothing to copy.
AppState busNamedProject(const Ids& folderOfTrack, const FolderList& folders = {},
                         const std::vector<Type>& types = {})
{
    auto state = CorvaneTest::project(folderOfTrack, folders, types);
    for (const auto& f : folders)
    {
        const auto index = findTrackIndexById(state, f.busTrackId);
        if (f.busTrackId != 0 && index >= 0)
            state.tracks.edit((size_t)index).name = f.name;
    }
    return state;
}

// One clip per track, id 100 + track id.
void addClips(AppState& state)
{
    for (size_t i = 0; i < state.tracks.size(); ++i)
    {
        ContentState c;
        c.id = 100 + state.tracks[i].trackId;
        c.trackIndex = (juce::int32)i;
        state.contents.set(c.id, c);
        state.tracks.edit(i).contentIds.push_back(c.id);
    }
}

const TrackState& track(const AppState& state, juce::int64 id)
{
    return state.tracks[(size_t)findTrackIndexById(state, id)];
}

const TrackFolderState* folderOf(const AppState& state, juce::int64 id)
{
    return findTrackFolder(state.global, id);
}

Ids folderList(const AppState& state)
{
    Ids ids;
    for (const auto& f : state.global.trackFolders)
        ids.push_back(f.id);
    return ids;
}

void expectUnchanged(const AppState& before, const AppState& after)
{
    EXPECT_FALSE(statesDiffer(before, after));
    EXPECT_EQ(before.isDirty, after.isDirty);
}

void setRoute(AppState& state, juce::int64 trackId, Ids targets, std::vector<float> levels)
{
    auto& t = trackWithId(state, trackId);
    t.effectOutputBusTargets = std::move(targets);
    t.effectOutputBusSendLevels = std::move(levels);
}

void expectRoute(const AppState& state, juce::int64 trackId, const Ids& targets, float level)
{
    const auto& t = track(state, trackId);
    EXPECT_EQ(t.effectOutputBusTargets, targets) << "track " << trackId;
    ASSERT_EQ(t.effectOutputBusSendLevels.size(), 1u) << "track " << trackId;
    EXPECT_FLOAT_EQ(t.effectOutputBusSendLevels[0], level) << "track " << trackId;
}

CreateTrackFolderAction create(juce::int64 id, Ids members = {}, juce::int64 parent = 0,
                               juce::int64 anchor = 0)
{
    CreateTrackFolderAction a;
    a.folderId = id;
    a.memberTrackIds = std::move(members);
    a.parentFolderId = parent;
    a.anchorTrackId = anchor;
    a.name = "New";
    return a;
}

MoveTracksToFolderAction moveTracks(Ids ids, juce::int64 folderId, juce::int64 before = 0)
{
    MoveTracksToFolderAction a;
    a.trackIds = std::move(ids);
    a.folderId = folderId;
    a.beforeTrackId = before;
    return a;
}

MoveTrackAction moveTrack(juce::int32 from, juce::int32 to, juce::int64 fromId = 0, juce::int64 toFolder = -1)
{
    MoveTrackAction a;
    a.fromIndex = from;
    a.toIndex = to;
    a.fromTrackId = fromId;
    a.toFolderId = toFolder;
    return a;
}

MoveTrackFolderAction moveFolder(juce::int64 id, juce::int64 parent, juce::int64 before = 0)
{
    MoveTrackFolderAction a;
    a.folderId = id;
    a.newParentFolderId = parent;
    a.beforeTrackId = before;
    return a;
}

SetTrackFolderBusAction setBus(juce::int64 id, juce::int64 busId)
{
    SetTrackFolderBusAction a;
    a.folderId = id;
    a.busTrackId = busId;
    return a;
}
} // namespace

// ---------------------------------------------------------------------------
// Track positions for ids

TEST(TrackIndicesForIds, DropsMissingIdsSortsAndRemovesRepeats)
{
    const auto state = busNamedProject({0, 0, 0, 0});
    EXPECT_EQ(trackIndicesForIds(state, {4, 99, 2, 4, 0, 1}), (Indices{0, 1, 3}));
    EXPECT_TRUE(trackIndicesForIds(state, {7, -1}).empty());
}

// ---------------------------------------------------------------------------
// Creating folders

TEST(CreateTrackFolder, ChoosesOrRefusesTheFolderId)
{
    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    struct Case
    {
        const char* name;
        FolderList folders;
        juce::int64 requested;
        juce::int64 expected; // 0 = refused
    };
    const std::vector<Case> cases{
        {"next after the largest", {folder(3), folder(7)}, 0, 8},
        {"first folder", {}, 0, 1},
        {"given id", {folder(3)}, 5, 5},
        {"id in use", {folder(3), folder(7)}, 7, 0},
        {"negative id", {folder(3)}, -2, 0},
        {"no id left", {folder(largest)}, 0, 0},
    };
    for (const auto& c : cases)
    {
        const auto state = busNamedProject({0, 0}, c.folders);
        const auto next = reduce(state, create(c.requested));
        if (c.expected == 0)
        {
            SCOPED_TRACE(c.name);
            expectUnchanged(state, next);
            continue;
        }
        ASSERT_EQ(next.global.trackFolders.size(), c.folders.size() + 1) << c.name;
        const auto& made = next.global.trackFolders.back();
        EXPECT_EQ(made.id, c.expected) << c.name;
        EXPECT_EQ(made.name, "New") << c.name;
        EXPECT_EQ(made.parentId, 0) << c.name;
        EXPECT_FALSE(made.folded) << c.name;
        EXPECT_EQ(made.busTrackId, 0) << c.name;
        EXPECT_TRUE(next.isDirty) << c.name;
    }
}

TEST(CreateTrackFolder, LongNamesKeepTheirFirst256Characters)
{
    // Multi-byte characters: the cut counts characters, not bytes.
    const auto longName = juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 44) +
                          juce::String::repeatedString("abcdefghij", 25) + "tail";
    ASSERT_EQ(longName.length(), 298);

    auto action = create(0);
    action.name = longName;
    const auto created = reduce(busNamedProject({0}), action);
    ASSERT_EQ(created.global.trackFolders.size(), 1u);
    EXPECT_EQ(created.global.trackFolders[0].name, longName.substring(0, 256));
    EXPECT_EQ(created.global.trackFolders[0].name.length(), 256);

    SetTrackFolderPropertiesAction rename;
    rename.folderId = 1;
    rename.name = juce::String::repeatedString("x", 300);
    const auto renamed = reduce(busNamedProject({1}, {folder(1)}), rename);
    EXPECT_EQ(folderOf(renamed, 1)->name, juce::String::repeatedString("x", 256));
}

TEST(CreateTrackFolder, WithoutMembersUsesAnExistingParentAndTheAnchor)
{
    // Tracks 2 and 3 sit in folder 1.
    const auto state = busNamedProject({0, 1, 1, 0}, {folder(1)});

    const auto nested = reduce(state, create(0, {}, 1, 3));
    ASSERT_NE(folderOf(nested, 2), nullptr);
    EXPECT_EQ(folderOf(nested, 2)->parentId, 1);
    EXPECT_EQ(folderOf(nested, 2)->anchorTrackId, 3);
    EXPECT_EQ(folderIds(nested), (Ids{0, 1, 1, 0}));

    const auto orphan = reduce(state, create(0, {}, 42, 4));
    ASSERT_NE(folderOf(orphan, 2), nullptr);
    EXPECT_EQ(folderOf(orphan, 2)->parentId, 0);
    EXPECT_EQ(folderOf(orphan, 2)->anchorTrackId, 4);
}

TEST(CreateTrackFolder, GathersTopLevelMembersAfterTheFirstWithClipsAndSelection)
{
    auto state = busNamedProject({0, 0, 0, 0, 0, 0, 0});
    addClips(state);
    state.view.selectedTrackIndices = {5, 6};

    // Members at indices 2 and 5; an unknown id and a repeat are ignored. The
    // parent given with members is not used.
    const auto next = reduce(state, create(0, {6, 3, 77, 6}, 99));

    EXPECT_EQ(trackIds(next), (Ids{1, 2, 3, 6, 4, 5, 7}));
    EXPECT_EQ(folderIds(next), (Ids{0, 0, 1, 1, 0, 0, 0}));
    ASSERT_NE(folderOf(next, 1), nullptr);
    EXPECT_EQ(folderOf(next, 1)->parentId, 0);
    for (size_t i = 0; i < next.tracks.size(); ++i)
    {
        EXPECT_EQ(next.tracks[i].index, (juce::int32)i);
        EXPECT_EQ(next.contents.at(100 + next.tracks[i].trackId).trackIndex, (juce::int32)i);
    }
    EXPECT_EQ(next.view.selectedTrackIndices, (Indices{3, 6}));
    // Tracks ahead of the moved block are not copied.
    EXPECT_EQ(next.tracks.nodeAddress(0), state.tracks.nodeAddress(0));
    EXPECT_EQ(next.tracks.nodeAddress(1), state.tracks.nodeAddress(1));
}

TEST(CreateTrackFolder, MembersFromSiblingFoldersGoToTheirCommonParentWhereTheFirstBlockBegan)
{
    // F = 1 holds G = 2 (tracks 2, 3) and H = 3 (tracks 4, 5).
    const auto state = busNamedProject({0, 2, 2, 3, 3, 0}, {folder(1), folder(2, 1), folder(3, 1)});
    const auto next = reduce(state, create(0, {3, 4}));

    ASSERT_NE(folderOf(next, 4), nullptr);
    EXPECT_EQ(folderOf(next, 4)->parentId, 1);
    EXPECT_EQ(trackIds(next), (Ids{1, 3, 4, 2, 5, 6}));
    EXPECT_EQ(folderIds(next), (Ids{0, 4, 4, 2, 3, 0}));
}

TEST(CreateTrackFolder, MembersInDifferentTopLevelFoldersGoToTheTopLevel)
{
    const auto state = busNamedProject({1, 1, 2, 2}, {folder(1), folder(2)});
    const auto next = reduce(state, create(0, {2, 3}));
    ASSERT_NE(folderOf(next, 3), nullptr);
    EXPECT_EQ(folderOf(next, 3)->parentId, 0);
    // Folder 1's block began at track 1: the new folder takes that place.
    EXPECT_EQ(trackIds(next), (Ids{2, 3, 1, 4}));
    EXPECT_EQ(folderIds(next), (Ids{3, 3, 1, 2}));
}

// ---------------------------------------------------------------------------
// Deleting folders

TEST(DeleteTrackFolder, KeepsSubfoldersUnderTheParentAndAnchorsEmptyOnesAfterTheBlock)
{
    // F = 1 holds track 1 directly, H = 3 with track 2, and the empty G = 2.
    auto state = busNamedProject({1, 3, 0}, {folder(1), folder(2, 1), folder(3, 1)});
    const auto next = reduce(state, DeleteTrackFolderAction{1, false});

    EXPECT_EQ(folderList(next), (Ids{2, 3}));
    EXPECT_EQ(folderOf(next, 2)->parentId, 0);
    EXPECT_EQ(folderOf(next, 2)->anchorTrackId, 3);
    EXPECT_EQ(folderOf(next, 3)->parentId, 0);
    EXPECT_EQ(folderIds(next), (Ids{0, 3, 0}));
    EXPECT_EQ(trackIds(next), (Ids{1, 2, 3}));
}

TEST(DeleteTrackFolder, WithSubfoldersMovesEveryTrackToTheParent)
{
    // E = 4 holds F = 1, which holds G = 2, which holds K = 3.
    const auto state =
        busNamedProject({4, 1, 2, 3, 4, 0}, {folder(4), folder(1, 4), folder(2, 1), folder(3, 2), folder(5)});
    const auto next = reduce(state, DeleteTrackFolderAction{1, true});

    EXPECT_EQ(folderList(next), (Ids{4, 5}));
    EXPECT_EQ(folderIds(next), (Ids{4, 4, 4, 4, 4, 0}));
    // No track goes with the folders.
    EXPECT_EQ(next.tracks.size(), state.tracks.size());
}

TEST(DeleteTrackFolder, KeepsTheBusTrackOfADeletedFolder)
{
    const auto state = busNamedProject({1, 1, 0}, {folder(1, 0, 0, 1)}, {busType});
    const auto next = reduce(state, DeleteTrackFolderAction{1, false});
    EXPECT_TRUE(next.global.trackFolders.empty());
    EXPECT_EQ(trackIds(next), (Ids{1, 2, 3}));
    EXPECT_EQ(folderIds(next), (Ids{0, 0, 0}));
}

TEST(FolderHandlers, RefuseFoldersThatDoNotExist)
{
    const auto state = busNamedProject({1, 0}, {folder(1)});
    SetTrackFolderPropertiesAction props;
    props.folderId = 9;
    props.name = "X";
    SetTrackFolderFoldedAction fold;
    fold.folderId = 9;
    fold.folded = true;

    expectUnchanged(state, reduce(state, DeleteTrackFolderAction{0, false}));
    expectUnchanged(state, reduce(state, DeleteTrackFolderAction{9, true}));
    expectUnchanged(state, reduce(state, props));
    expectUnchanged(state, reduce(state, fold));
    expectUnchanged(state, reduce(state, moveTracks({2}, 9)));
    expectUnchanged(state, reduce(state, moveFolder(0, 0)));
    expectUnchanged(state, reduce(state, moveFolder(9, 0)));
    expectUnchanged(state, reduce(state, setBus(9, 0)));
}

// ---------------------------------------------------------------------------
// Properties and folding

TEST(SetTrackFolderProperties, ChangesNameAndColoursOnlyWhenTheyDiffer)
{
    auto state = busNamedProject({1, 0}, {folder(1)});
    state.global.trackFolders[0].colorIndex = 4;
    state.global.trackFolders[0].customColor = "ff112233";
    addClips(state);

    SetTrackFolderPropertiesAction same;
    same.folderId = 1;
    same.name = "Folder 1";
    same.colorIndex = 4;
    same.customColor = "ff112233";
    expectUnchanged(state, reduce(state, same));

    auto recolour = same;
    recolour.customColor = {};
    const auto next = reduce(state, recolour);
    EXPECT_EQ(folderOf(next, 1)->customColor, "");
    EXPECT_EQ(folderOf(next, 1)->colorIndex, 4);
    EXPECT_TRUE(next.isDirty);
    // Only the folder list is new.
    EXPECT_TRUE(next.tracks.sharesTableWith(state.tracks));
    EXPECT_TRUE(next.contents.sharesTableWith(state.contents));
}

TEST(SetTrackFolderFolded, SetsTheFlagOnlyWhenItDiffers)
{
    auto state = busNamedProject({1}, {folder(1)});
    const auto folded = reduce(state, SetTrackFolderFoldedAction{1, true});
    EXPECT_TRUE(folderOf(folded, 1)->folded);
    EXPECT_TRUE(folded.isDirty);
    EXPECT_TRUE(folded.tracks.sharesTableWith(state.tracks));

    auto clean = folded;
    clean.isDirty = false;
    expectUnchanged(clean, reduce(clean, SetTrackFolderFoldedAction{1, true}));
}

// ---------------------------------------------------------------------------
// Moving tracks into folders

TEST(MoveTracksToFolder, FolderZeroTakesTracksOutOfEveryFolder)
{
    // F = 1 holds track 2 and G = 2 with track 3.
    const auto state = busNamedProject({0, 1, 2, 0}, {folder(1), folder(2, 1)});
    const auto next = reduce(state, moveTracks({3}, 0));
    EXPECT_EQ(trackIds(next), (Ids{1, 2, 4, 3}));
    EXPECT_EQ(folderIds(next), (Ids{0, 1, 0, 0}));
}

TEST(MoveTracksToFolder, LandsAtTheEndOfTheFolderOrBeforeTheGivenTrack)
{
    auto state = busNamedProject({1, 1, 0, 0, 0}, {folder(1)});
    addClips(state);
    state.view.selectedTrackIndices = {4};

    const auto atEnd = reduce(state, moveTracks({5, 4}, 1));
    EXPECT_EQ(trackIds(atEnd), (Ids{1, 2, 4, 5, 3}));
    EXPECT_EQ(folderIds(atEnd), (Ids{1, 1, 1, 1, 0}));
    EXPECT_EQ(atEnd.view.selectedTrackIndices, (Indices{3}));
    EXPECT_EQ(atEnd.contents.at(105).trackIndex, 3);
    EXPECT_EQ(atEnd.contents.at(103).trackIndex, 4);

    const auto before = reduce(state, moveTracks({5}, 1, 2));
    EXPECT_EQ(trackIds(before), (Ids{1, 5, 2, 3, 4}));
    EXPECT_EQ(folderIds(before), (Ids{1, 1, 1, 0, 0}));
    EXPECT_EQ(before.contents.at(105).trackIndex, 1);
}

TEST(MoveTracksToFolder, RefusesWhenNoListedTrackExists)
{
    const auto state = busNamedProject({1, 0}, {folder(1)});
    expectUnchanged(state, reduce(state, moveTracks({}, 1)));
    expectUnchanged(state, reduce(state, moveTracks({8, 9}, 1)));
}

// A track that followed the master follows the bus of the folder it moves
// into, at its old level, and the master again once it moves out.
TEST(FolderMoves, TracksFollowTheFolderBusInAndOut)
{
    // Folder 1 with bus track 1 and track 2; tracks 3 and 4 at the top level.
    auto state = busNamedProject({1, 1, 0, 0}, {folder(1, 0, 0, 1)}, {busType});
    setRoute(state, 3, {0}, {0.5f});
    setRoute(state, 4, {}, {});

    const auto in = reduce(state, moveTracks({3}, 1));
    EXPECT_EQ(folderIds(in), (Ids{1, 1, 1, 0}));
    expectRoute(in, 3, {1}, 0.5f);
    const auto out = reduce(in, moveTracks({3}, 0));
    EXPECT_EQ(track(out, 3).folderId, 0);
    expectRoute(out, 3, {0}, 0.5f);

    // The same through a single-track move naming the folder.
    const auto moved = reduce(state, moveTrack(0, 2, 4, 1));
    EXPECT_EQ(trackIds(moved), (Ids{1, 2, 4, 3}));
    EXPECT_EQ(track(moved, 4).folderId, 1);
    expectRoute(moved, 4, {1}, 1.0f);
    const auto back = reduce(moved, moveTrack(0, 3, 4, 0));
    EXPECT_EQ(trackIds(back), (Ids{1, 2, 3, 4}));
    EXPECT_EQ(track(back, 4).folderId, 0);
    expectRoute(back, 4, {0}, 1.0f);
}

TEST(FolderMoves, TracksRoutedElsewhereKeepTheirRouting)
{
    auto state = busNamedProject({1, 1, 0, 0}, {folder(1, 0, 0, 1)}, {busType, Type::Instrument, busType});
    setRoute(state, 4, {3}, {0.7f});
    const auto next = reduce(state, moveTracks({4}, 1));
    EXPECT_EQ(track(next, 4).folderId, 1);
    expectRoute(next, 4, {3}, 0.7f);
}

// ---------------------------------------------------------------------------
// Moving one track

TEST(MoveTrack, ClipsAndSelectionFollowTheMove)
{
    auto state = busNamedProject({0, 0, 0, 0});
    addClips(state);
    state.view.selectedTrackIndices = {0, 3};

    const auto next = reduce(state, moveTrack(0, 2));
    EXPECT_EQ(trackIds(next), (Ids{2, 3, 1, 4}));
    EXPECT_EQ(next.contents.at(101).trackIndex, 2);
    EXPECT_EQ(next.contents.at(102).trackIndex, 0);
    EXPECT_EQ(next.contents.at(103).trackIndex, 1);
    EXPECT_EQ(next.contents.at(104).trackIndex, 3);
    EXPECT_EQ(next.view.selectedTrackIndices, (Indices{2, 3}));
    for (size_t i = 0; i < next.tracks.size(); ++i)
        EXPECT_EQ(next.tracks[i].index, (juce::int32)i);
    EXPECT_TRUE(next.isDirty);

    // Upwards, by id: the id wins over the index.
    const auto up = reduce(state, moveTrack(0, 0, 4));
    EXPECT_EQ(trackIds(up), (Ids{4, 1, 2, 3}));
    EXPECT_EQ(up.contents.at(104).trackIndex, 0);
    EXPECT_EQ(up.view.selectedTrackIndices, (Indices{1, 0}));
}

TEST(MoveTrack, RefusesInvalidPositions)
{
    const auto state = busNamedProject({0, 0, 0});
    struct Case
    {
        const char* name;
        MoveTrackAction action;
    };
    const std::vector<Case> cases{
        {"same position", moveTrack(1, 1)},       {"source below 0", moveTrack(-1, 1)},
        {"source past end", moveTrack(3, 1)},     {"target below 0", moveTrack(1, -1)},
        {"target past end", moveTrack(1, 3)},     {"unknown id", moveTrack(0, 2, 99)},
        {"id at its target", moveTrack(0, 2, 3)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectUnchanged(state, reduce(state, c.action));
    }
}

TEST(MoveTrack, FolderComesFromTheNeighboursUnlessAnExistingFolderIsNamed)
{
    // Folder 1 holds tracks 2 and 3; folder 2 holds track 5.
    const auto state = busNamedProject({0, 1, 1, 0, 2}, {folder(1), folder(2)});

    // Between two members of folder 1.
    const auto between = reduce(state, moveTrack(3, 2));
    EXPECT_EQ(trackIds(between), (Ids{1, 2, 4, 3, 5}));
    EXPECT_EQ(track(between, 4).folderId, 1);

    // A folder that does not exist: the neighbours decide as well.
    const auto missing = reduce(state, moveTrack(3, 2, 0, 77));
    EXPECT_EQ(track(missing, 4).folderId, 1);

    // Named explicitly: folder 2, which then gathers its tracks.
    const auto named = reduce(state, moveTrack(0, 3, 0, 2));
    EXPECT_EQ(track(named, 1).folderId, 2);
    EXPECT_EQ(folderIds(named), (Ids{1, 1, 0, 2, 2}));

    // 0 takes it to the top level although both neighbours are in folder 1.
    const auto top = reduce(state, moveTrack(3, 2, 0, 0));
    EXPECT_EQ(track(top, 4).folderId, 0);
}

TEST(MoveTrack, KeepsAnEmptyFolderAnchoredOnTheMovedTrackInPlace)
{
    // Empty folder 1 is shown before track 2, which moves to the end.
    const auto state = busNamedProject({0, 0, 0, 0}, {folder(1, 0, 2)});
    const auto next = reduce(state, moveTrack(1, 3));
    EXPECT_EQ(trackIds(next), (Ids{1, 3, 4, 2}));
    EXPECT_EQ(folderOf(next, 1)->anchorTrackId, 3);
}

// ---------------------------------------------------------------------------
// Moving folders

TEST(MoveTrackFolder, RefusesMovesIntoItselfItsSubfoldersOrMissingFolders)
{
    const auto state = busNamedProject({1, 2, 3}, {folder(1), folder(2, 1), folder(3, 2)});
    expectUnchanged(state, reduce(state, moveFolder(1, 1)));
    expectUnchanged(state, reduce(state, moveFolder(1, 2)));
    expectUnchanged(state, reduce(state, moveFolder(1, 3)));
    expectUnchanged(state, reduce(state, moveFolder(2, 42)));
    expectUnchanged(state, reduce(state, moveFolder(2, -1)));
}

TEST(MoveTrackFolder, MovesTheWholeBlockAndKeepsSubfolders)
{
    // F = 1 holds track 2 and G = 2 with track 3; H = 3 holds track 5.
    auto state = busNamedProject({0, 1, 2, 0, 3}, {folder(1, 0, 4), folder(2, 1), folder(3)});

    const auto top = reduce(state, moveFolder(1, 0, 5));
    EXPECT_EQ(trackIds(top), (Ids{1, 4, 2, 3, 5}));
    EXPECT_EQ(folderIds(top), (Ids{0, 0, 1, 2, 3}));
    EXPECT_EQ(folderOf(top, 1)->parentId, 0);
    EXPECT_EQ(folderOf(top, 1)->anchorTrackId, 0);

    const auto nested = reduce(state, moveFolder(1, 3));
    EXPECT_EQ(trackIds(nested), (Ids{1, 4, 5, 2, 3}));
    EXPECT_EQ(folderIds(nested), (Ids{0, 0, 3, 1, 2}));
    EXPECT_EQ(folderOf(nested, 1)->parentId, 3);
    EXPECT_EQ(folderOf(nested, 2)->parentId, 1);
}

TEST(MoveTrackFolder, AnEmptyFolderTakesTheGivenTrackAsItsAnchor)
{
    const auto state = busNamedProject({1, 1, 0}, {folder(1), folder(2)});
    const auto next = reduce(state, moveFolder(2, 1, 2));
    EXPECT_EQ(folderOf(next, 2)->parentId, 1);
    EXPECT_EQ(folderOf(next, 2)->anchorTrackId, 2);
    EXPECT_EQ(trackIds(next), trackIds(state));
    EXPECT_EQ(folderIds(next), folderIds(state));
}

// ---------------------------------------------------------------------------
// Folder bus tracks

TEST(SetTrackFolderBus, RefusesTracksThatCannotServeTheFolder)
{
    // Folder 1 (tracks 1, 2) already has bus 4; track 3 is a plain bus,
    // track 2 an instrument.
    const auto state = busNamedProject({1, 1, 0, 2}, {folder(1), folder(2, 0, 0, 4)},
                                       {Type::Instrument, Type::Instrument, busType, busType});
    struct Case
    {
        const char* name;
        SetTrackFolderBusAction action;
    };
    const std::vector<Case> cases{
        {"not a bus track", setBus(1, 2)},    {"another folder's bus", setBus(1, 4)},
        {"missing track", setBus(1, 99)},     {"same bus", setBus(2, 4)},
        {"unlink without bus", setBus(1, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectUnchanged(state, reduce(state, c.action));
    }
}

TEST(SetTrackFolderBus, LinkMovesTheBusToTheTopAndUnlinkLeavesItThere)
{
    // Folder 1 holds tracks 2 and 3; bus track 5 sits at the top level.
    auto state =
        busNamedProject({0, 1, 1, 0, 0}, {folder(1)},
                        {Type::Instrument, Type::Instrument, Type::Instrument, Type::Instrument, busType});
    addClips(state);
    const auto linked = reduce(state, setBus(1, 5));
    EXPECT_EQ(folderOf(linked, 1)->busTrackId, 5);
    EXPECT_EQ(trackIds(linked), (Ids{1, 5, 2, 3, 4}));
    EXPECT_EQ(folderIds(linked), (Ids{0, 1, 1, 1, 0}));
    EXPECT_EQ(linked.contents.at(105).trackIndex, 1);
    // The bus takes the folder's name; members that went to the master go
    // to the bus.
    EXPECT_EQ(track(linked, 5).name, "Folder 1");
    expectRoute(linked, 2, {5}, 1.0f);

    const auto unlinked = reduce(linked, setBus(1, 0));
    EXPECT_EQ(folderOf(unlinked, 1)->busTrackId, 0);
    EXPECT_EQ(trackIds(unlinked), trackIds(linked));
    EXPECT_EQ(folderIds(unlinked), folderIds(linked));
}

// ---------------------------------------------------------------------------
// Folder-wide toggles through the store

namespace
{
// Tracks 1 and 2 at the top level; folder 1 holds only folder 2, which holds
// tracks 3 and 4; folder 3 is empty.
AppState toggleProject()
{
    return busNamedProject({0, 0, 2, 2}, {folder(1), folder(2, 1), folder(3, 0, 1)});
}

std::vector<bool> flags(const AppState& state, bool TrackState::*flag)
{
    std::vector<bool> values;
    for (const auto& t : state.tracks)
        values.push_back(t.*flag);
    return values;
}
} // namespace

TEST(FolderToggles, MuteAndSoloReachTracksAtAnyDepthAsOneStep)
{
    struct Case
    {
        const char* label;
        bool TrackState::*flag;
        bool (*toggle)(StateStore&, juce::int64, bool);
    };
    const std::vector<Case> cases{{"Toggle mute", &TrackState::mute, &toggleTrackMute},
                                  {"Toggle solo", &TrackState::solo, &toggleTrackSolo}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        StateStore store(toggleProject());
        EXPECT_TRUE(c.toggle(store, 1, true));
        EXPECT_EQ(flags(store.getState(), c.flag), (std::vector<bool>{false, false, true, true}));
        EXPECT_EQ(store.undoLabels(), std::vector<juce::String>{c.label});

        // Already set: true, but nothing to record.
        EXPECT_TRUE(c.toggle(store, 2, true));
        EXPECT_EQ(store.undoCount(), 1u);

        // No tracks inside, or no such folder.
        EXPECT_FALSE(c.toggle(store, 3, false));
        EXPECT_FALSE(c.toggle(store, 42, true));
        EXPECT_EQ(store.undoCount(), 1u);

        // Folder 0 is every track of the project.
        EXPECT_TRUE(c.toggle(store, 0, true));
        EXPECT_EQ(flags(store.getState(), c.flag), (std::vector<bool>{true, true, true, true}));
        EXPECT_EQ(store.undoCount(), 2u);
        store.dispatch(UndoAction{});
        EXPECT_EQ(flags(store.getState(), c.flag), (std::vector<bool>{false, false, true, true}));
    }
}

TEST(FolderToggles, ArmingDisarmsOthersUnlessAdditiveOrKeptArmed)
{
    // Folder 1 holds bus track 1 (armed) and tracks 2 and 3; tracks 4 and 5
    // outside are armed.
    auto state = busNamedProject({1, 1, 1, 0, 0}, {folder(1)}, {busType});
    for (auto id : {1, 4, 5})
        trackWithId(state, id).armed = true;
    const auto keepFive = [](juce::int32 index) { return index == 4; };

    {
        StateStore store(state);
        EXPECT_TRUE(setTrackArmed(store, 1, true, false, keepFive));
        EXPECT_EQ(flags(store.getState(), &TrackState::armed),
                  (std::vector<bool>{false, true, true, false, true}));
        EXPECT_EQ(store.undoLabels(), std::vector<juce::String>{"Arm folder"});
    }
    {
        StateStore store(state);
        EXPECT_TRUE(setTrackArmed(store, 1, true, true, {}));
        EXPECT_EQ(flags(store.getState(), &TrackState::armed),
                  (std::vector<bool>{false, true, true, true, true}));
    }
    {
        // Disarming ignores the test and leaves the tracks outside alone.
        StateStore store(state);
        const auto keepAll = [](juce::int32) { return true; };
        EXPECT_TRUE(setTrackArmed(store, 1, false, false, keepAll));
        EXPECT_EQ(flags(store.getState(), &TrackState::armed),
                  (std::vector<bool>{false, false, false, true, true}));
    }
}

TEST(FolderToggles, ArmingThatDispatchesNothingReportsFalse)
{
    auto state = busNamedProject({1, 1, 0}, {folder(1)});
    for (auto id : {1, 2})
        trackWithId(state, id).armed = true;

    StateStore store(state);
    EXPECT_FALSE(setTrackArmed(store, 1, true, false, {}));
    EXPECT_FALSE(setTrackArmed(store, 0, true, false, {}));
    EXPECT_FALSE(setTrackArmed(store, 42, true, false, {}));

    // The only change would disarm track 3, which the test keeps.
    trackWithId(state, 3).armed = true;
    StateStore kept(state);
    bool asked = false;
    EXPECT_FALSE(setTrackArmed(kept, 1, true, false,
                               [&asked](juce::int32 index)
                               {
                                   asked = true;
                                   return index == 2;
                               }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(kept.undoCount(), 0u);
    EXPECT_FALSE(kept.isInUndoGroup());
}

TEST(FolderToggles, AddingABusLinksANewBusTrackAsOneStep)
{
    auto state = busNamedProject({0, 1, 1, 0}, {folder(1)});
    setRoute(state, 2, {0}, {0.8f});
    StateStore store(state);

    const auto busId = addFolderBusTrack(store, 1);
    ASSERT_NE(busId, 0);
    const auto after = store.getState();
    EXPECT_EQ(folderOf(after, 1)->busTrackId, busId);
    EXPECT_EQ(trackIds(after), (Ids{1, busId, 2, 3, 4}));
    EXPECT_EQ(track(after, busId).type, busType);
    EXPECT_EQ(track(after, busId).folderId, 1);
    expectRoute(after, 2, {busId}, 0.8f);
    EXPECT_EQ(store.undoLabels(), std::vector<juce::String>{"Add folder bus"});

    // A folder with a bus, or no folder: nothing happens.
    EXPECT_EQ(addFolderBusTrack(store, 1), 0);
    EXPECT_EQ(addFolderBusTrack(store, 42), 0);
    EXPECT_EQ(store.undoCount(), 1u);

    store.dispatch(UndoAction{});
    EXPECT_EQ(trackIds(store.getState()), (Ids{1, 2, 3, 4}));
    EXPECT_EQ(folderOf(store.getState(), 1)->busTrackId, 0);
}

TEST(FolderToggles, AddingABusGivesUpWhenTheTrackOrTheLinkIsRefused)
{
    {
        // A full project takes no further track.
        Ids folders(128, 0);
        folders[0] = 1;
        StateStore store(busNamedProject(folders, {folder(1)}));
        EXPECT_EQ(addFolderBusTrack(store, 1), 0);
        EXPECT_EQ(store.getState().tracks.size(), 128u);
        EXPECT_EQ(store.undoCount(), 0u);
    }
    {
        const auto state = busNamedProject({1, 0}, {folder(1)});
        StateStore store(state);
        store.setMiddleware([](const Action& action) { return !action.holds<SetTrackFolderBusAction>(); });
        EXPECT_EQ(addFolderBusTrack(store, 1), 0);
        EXPECT_EQ(trackIds(store.getState()), trackIds(state));
        EXPECT_EQ(folderOf(store.getState(), 1)->busTrackId, 0);
        EXPECT_FALSE(store.isInUndoGroup());
    }
}

TEST(FolderToggles, RemovingTheBusKeepsTheTrack)
{
    StateStore store(busNamedProject({1, 1, 0}, {folder(1, 0, 0, 1)}, {busType}));
    EXPECT_TRUE(removeFolderBusTrack(store, 1));
    const auto after = store.getState();
    EXPECT_EQ(folderOf(after, 1)->busTrackId, 0);
    EXPECT_EQ(trackIds(after), (Ids{1, 2, 3}));
    EXPECT_EQ(track(after, 1).type, busType);
    EXPECT_EQ(store.undoLabels(), std::vector<juce::String>{"Remove folder bus"});

    // Nothing left to remove.
    EXPECT_FALSE(removeFolderBusTrack(store, 1));
    EXPECT_FALSE(removeFolderBusTrack(store, 42));
    EXPECT_EQ(store.undoCount(), 1u);

    // A refused unlink reports that the bus is still there.
    StateStore refusing(busNamedProject({1, 1, 0}, {folder(1, 0, 0, 1)}, {busType}));
    refusing.setMiddleware([](const Action&) { return false; });
    EXPECT_FALSE(removeFolderBusTrack(refusing, 1));
    EXPECT_EQ(folderOf(refusing.getState(), 1)->busTrackId, 1);
}
