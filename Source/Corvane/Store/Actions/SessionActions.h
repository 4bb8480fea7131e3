#pragma once

#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"

namespace CorvaneStore
{
// Selection, transport, view, clipboard, project and history.

struct SelectContentAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SelectContentsAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SelectAllContentsAction
{
    ActionMetadata metadata{"", true, false};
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
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct PlayAction
{
    ActionMetadata metadata{"Play", false, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct StopAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct PauseAction
{
    ActionMetadata metadata{"Pause", false, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetPlayheadPositionAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct StartRecordingAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct StopRecordingAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetPreviewModeAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetEditorModeAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetZoomAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetScrollPositionAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetGridSnapAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct CopySelectionAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct CutSelectionAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct PasteAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct NewProjectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct LoadProjectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SaveProjectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetProjectMetadataAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetProjectPathAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct PluginRescanCompleteAction
{
    ActionMetadata metadata{"", true, false};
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
