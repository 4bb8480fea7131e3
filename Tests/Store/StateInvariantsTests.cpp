#include "Corvane/Store/StateInvariants.h"
#include "Corvane/Store/StateQueries.h"

#include <gtest/gtest.h>

using namespace CorvaneStore;

namespace
{
juce::var notes(int count)
{
    juce::Array<juce::var> list;
    for (int i = 0; i < count; ++i)
    {
        auto* note = new juce::DynamicObject();
        note->setProperty("note", 60 + i);
        list.add(juce::var(note));
    }
    return list;
}

void addClip(AppState& state, juce::int64 id, int track, juce::int64 source = 0, int type = 0)
{
    ContentState clip;
    clip.id = id;
    clip.trackIndex = track;
    clip.sourceContentId = source;
    clip.type = type;
    state.contents.set(id, clip);
    if (track >= 0 && track < (int)state.tracks.size())
        state.tracks.edit((size_t)track).contentIds.push_back(id);
}

std::vector<juce::String> codes(const AppState& state)
{
    std::vector<juce::String> result;
    for (const auto& v : validateStateInvariants(state))
        result.push_back(v.code);
    return result;
}
} // namespace

TEST(StateInvariants, NormaliseRepairsTrackSelection)
{
    auto state = makeDefaultAppState(3);
    state.view.selectedTrackIndices = {5, 2, -1, 2};
    EXPECT_EQ(normalizeState(state).view.selectedTrackIndices, (std::vector<juce::int32>{2, 2}));
    state.view.selectedTrackIndices = {};
    EXPECT_EQ(normalizeState(state).view.selectedTrackIndices, (std::vector<juce::int32>{0}));
    auto empty = makeDefaultAppState(0);
    EXPECT_TRUE(normalizeState(empty).view.selectedTrackIndices.empty());
}

TEST(StateInvariants, NormaliseRepairsClipAndNoteSelections)
{
    auto state = makeDefaultAppState(1);
    addClip(state, 7, 0);
    addClip(state, 8, 0);
    state.contents.edit(8).selected = true;
    state.contents.edit(7).notesData = notes(3);
    state.contents.edit(7).selectedNoteIndices = {0, 3, 2};
    state.contents.edit(8).selectedNoteIndices = {0};
    state.view.selectedContentIds = {7, 99};

    const auto repaired = normalizeState(state);
    EXPECT_EQ(repaired.view.selectedContentIds, std::vector<juce::int64>{7});
    EXPECT_TRUE(repaired.contents.at(7).selected);
    EXPECT_FALSE(repaired.contents.at(8).selected);
    EXPECT_EQ(repaired.contents.at(7).selectedNoteIndices, (std::vector<juce::int32>{0, 2}));
    EXPECT_TRUE(repaired.contents.at(8).selectedNoteIndices.empty());
    EXPECT_TRUE(validateStateInvariants(repaired).empty());
}

TEST(StateInvariants, NormaliseSharesWhatItDoesNotRepair)
{
    auto state = makeDefaultAppState(4);
    addClip(state, 1, 0);
    const auto repaired = normalizeState(state);
    EXPECT_TRUE(repaired.tracks.sharesTableWith(state.tracks));
    EXPECT_TRUE(repaired.contents.sharesTableWith(state.contents));
}

TEST(StateInvariants, SoundStateHasNoViolations)
{
    auto state = makeDefaultAppState(3);
    addClip(state, 1, 0);
    addClip(state, 2, 1, 1);
    state.tracks.edit(0).effectOutputBusTargets = {state.tracks[2].trackId};
    EXPECT_TRUE(validateStateInvariants(state).empty());
}

TEST(StateInvariants, ReportsEachKindOfBreach)
{
    auto state = makeDefaultAppState(3);
    state.tracks.edit(0).trackId = 0;
    state.tracks.edit(2).trackId = state.tracks[1].trackId;
    state.tracks.edit(1).effectOutputBusTargets = {0, state.tracks[1].trackId, 77};
    addClip(state, 10, 0);
    state.tracks.edit(0).contentIds.push_back(11);
    addClip(state, 12, 1);
    state.contents.edit(12).trackIndex = 0;
    addClip(state, 13, 9);
    addClip(state, 14, 2, 55);
    addClip(state, 15, 2, 10, 1);
    state.view.selectedTrackIndices = {4};
    state.view.selectedContentIds = {404};
    state.contents.edit(10).selectedNoteIndices = {1, 2};
    state.view.editingContentId = 500;
    state.transport.previewContentId = 501;

    const auto found = codes(state);
    for (const char* code :
         {"track_id_invalid", "track_id_duplicate", "track_content_missing", "track_content_owner_mismatch",
          "content_track_index_invalid", "content_not_listed_in_owner", "alias_source_missing",
          "alias_source_type_mismatch", "selected_track_invalid", "selected_content_dangling",
          "note_selection_out_of_range", "editing_content_dangling", "preview_content_dangling",
          "routing_self_edge", "routing_target_missing"})
        EXPECT_NE(std::find(found.begin(), found.end(), juce::String(code)), found.end()) << code;

    // One note-selection report per clip, and messages carry the ids.
    EXPECT_EQ(std::count(found.begin(), found.end(), juce::String("note_selection_out_of_range")), 1);
    const auto all = validateStateInvariants(state);
    const auto dup =
        std::find_if(all.begin(), all.end(), [](auto& v) { return v.code == "track_id_duplicate"; });
    EXPECT_EQ(dup->message, "Duplicate trackId " + juce::String(state.tracks[1].trackId) + " detected.");
    const auto note =
        std::find_if(all.begin(), all.end(), [](auto& v) { return v.code == "note_selection_out_of_range"; });
    EXPECT_EQ(note->message, "contentId 10 has selectedNoteIndices value 1 outside [0, 0).");
}

TEST(StateInvariants, RoutingCycleIsReportedOnceWithItsPath)
{
    auto state = makeDefaultAppState(3);
    state.tracks.edit(0).effectOutputBusTargets = {2};
    state.tracks.edit(1).effectOutputBusTargets = {1};
    const auto violations = validateStateInvariants(state);
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].code, "routing_cycle");
    EXPECT_EQ(violations[0].message, "Detected routing cycle in track graph: 1 -> 2 -> 1");
}

TEST(StateInvariants, AliasCyclesReachEveryMemberAndTheirFollowers)
{
    auto state = makeDefaultAppState(1);
    addClip(state, 1, 0, 2);
    addClip(state, 2, 0, 1);
    addClip(state, 3, 0, 1);
    addClip(state, 4, 0, 0);
    const auto found = codes(state);
    EXPECT_EQ(std::count(found.begin(), found.end(), juce::String("alias_source_cycle")), 3);
}
