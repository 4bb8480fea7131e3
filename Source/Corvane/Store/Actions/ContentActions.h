#pragma once

#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"

namespace CorvaneStore
{
// Contents, clips and the launcher.

struct CreateContentAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct DeleteContentAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct UpsertContentAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetContentSampleHashAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetContentSamplePathLocalAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct DeleteSelectedContentsAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct MergeSelectedClipsAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SplitSelectedClipsAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct MoveContentAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct MoveContentToTrackAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct ResizeContentAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetContentLoopAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct CopyContentToLauncherSlotAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct MoveLauncherClipAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct CopyLauncherClipToArrangementAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct CreateLauncherClipAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct PlaceClipInLauncherSlotAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetLauncherClipSettingsAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetLauncherQuantizeAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetLauncherSceneNameAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct InsertLauncherSceneAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct RemoveLauncherSceneAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetTrackLauncherRecordLengthAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct ResetContentLengthToAutoAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct ConvertAliasContentsAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct RenameContentAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetContentColorAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct DuplicateContentAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct DuplicateContentToTrackAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SplitContentAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

} // namespace CorvaneStore
