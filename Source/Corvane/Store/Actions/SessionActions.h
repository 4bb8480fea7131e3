#pragma once

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"

#include <vector>

namespace CorvaneStore
{
// Selection, transport, view, clipboard, project and history.

struct SelectContentAction
{
    juce::int64 contentId = 0;
    bool addToSelection = false;
    ActionMetadata metadata{"Select clip", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("contentId", &SelectContentAction::contentId),
                               field("addToSelection", &SelectContentAction::addToSelection));
    }
};

struct SelectContentsAction
{
    std::vector<juce::int64> contentIds;
    ActionMetadata metadata{"Select clips", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(
            field("contentIds", &SelectContentsAction::contentIds, FieldRule::voidIfEmpty));
    }
};

struct SelectAllContentsAction
{
    ActionMetadata metadata{"Select all", false, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct DeselectAllAction
{
    ActionMetadata metadata{"Deselect all", false, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SelectTrackAction
{
    juce::int32 trackIndex = 0;
    bool addToSelection = false;
    ActionMetadata metadata{"Select track", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SelectTrackAction::trackIndex),
                               field("addToSelection", &SelectTrackAction::addToSelection));
    }
};

struct SelectTracksAction
{
    juce::int32 primaryTrackIndex = 0;
    std::vector<juce::int32> selectedTrackIndices;
    ActionMetadata metadata{"Select tracks", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(
            field("primaryTrackIndex", &SelectTracksAction::primaryTrackIndex),
            field("selectedTrackIndices", &SelectTracksAction::selectedTrackIndices, FieldRule::voidIfEmpty));
    }
};

struct PlayAction
{
    ActionMetadata metadata{"Play", false, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct StopAction
{
    // Negative: the reducer picks the position.
    double positionBeats = -1.0;
    ActionMetadata metadata{"Stop", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("positionBeats", &StopAction::positionBeats, FieldRule::notWritten));
    }

    // Written only when 0 or more, so neither a negative value nor a NaN
    // (which JSON text cannot hold) reaches the payload.
    static void writeExtra(const StopAction& action, juce::DynamicObject& object)
    {
        if (action.positionBeats >= 0.0)
            object.setProperty("positionBeats", action.positionBeats);
    }

    static void readExtra(StopAction& action, const juce::var& object)
    {
        action.positionBeats = readDoubleProperty(object, "positionBeats", action.positionBeats);
    }
};

struct PauseAction
{
    ActionMetadata metadata{"Pause", false, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetPlayheadPositionAction
{
    double positionBeats = 0.0;
    ActionMetadata metadata{"Seek", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("positionBeats", &SetPlayheadPositionAction::positionBeats));
    }
};

struct StartRecordingAction
{
    ActionMetadata metadata{"Record", false, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct StopRecordingAction
{
    ActionMetadata metadata{"Stop recording", false, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetPreviewModeAction
{
    juce::int32 mode = 0;
    juce::int64 contentId = 0;
    ActionMetadata metadata{"Set preview mode", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("mode", &SetPreviewModeAction::mode),
                               field("contentId", &SetPreviewModeAction::contentId));
    }
};

struct SetEditorModeAction
{
    juce::int32 mode = 0;
    juce::int64 contentId = 0;
    ActionMetadata metadata{"Change editor", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("mode", &SetEditorModeAction::mode),
                               field("contentId", &SetEditorModeAction::contentId));
    }
};

struct SetZoomAction
{
    double beatsPerPixel = 1.0;
    ActionMetadata metadata{"Zoom", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("beatsPerPixel", &SetZoomAction::beatsPerPixel));
    }
};

struct SetScrollPositionAction
{
    double positionBeats = 0.0;
    ActionMetadata metadata{"Scroll", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("positionBeats", &SetScrollPositionAction::positionBeats));
    }
};

struct SetGridSnapAction
{
    // -1 switches snapping off.
    double snapBeats = 4.0;
    ActionMetadata metadata{"Set grid snap", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("snapBeats", &SetGridSnapAction::snapBeats));
    }
};

struct CopySelectionAction
{
    ActionMetadata metadata{"Copy", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct CutSelectionAction
{
    ActionMetadata metadata{"Cut", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct PasteAction
{
    double atBeat = 0.0;
    juce::int32 trackIndex = 0;
    bool asAlias = false;
    ActionMetadata metadata{"Paste", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("atBeat", &PasteAction::atBeat),
                               field("trackIndex", &PasteAction::trackIndex),
                               field("asAlias", &PasteAction::asAlias));
    }
};

struct NewProjectAction
{
    juce::int32 numTracks = 8;
    ActionMetadata metadata{"New project", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("numTracks", &NewProjectAction::numTracks));
    }
};

struct LoadProjectAction
{
    juce::String filePath;
    ActionMetadata metadata{"Open project", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("filePath", &LoadProjectAction::filePath));
    }
};

// The path travels so that a replayed or shared save keeps the project path.
struct SaveProjectAction
{
    juce::String filePath;
    ActionMetadata metadata{"Save project", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("filePath", &SaveProjectAction::filePath));
    }
};

// The strings travel so that a replayed or shared action does not clear
// the project information.
struct SetProjectMetadataAction
{
    juce::String projectTitle;
    juce::String comment;
    juce::String author;
    juce::String genre;
    ActionMetadata metadata{"Set project info", true, false};
    static constexpr auto fields()
    {
        using T = SetProjectMetadataAction;
        return std::make_tuple(field("projectTitle", &T::projectTitle), field("comment", &T::comment),
                               field("author", &T::author), field("genre", &T::genre));
    }
};

struct SetProjectPathAction
{
    juce::String filePath;
    ActionMetadata metadata{"Set project path", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("filePath", &SetProjectPathAction::filePath));
    }
};

struct PluginRescanCompleteAction
{
    ActionMetadata metadata{"Plugin scan complete", false, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct UndoAction
{
    ActionMetadata metadata{"Undo", false, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct RedoAction
{
    ActionMetadata metadata{"Redo", false, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

} // namespace CorvaneStore
