#pragma once

#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"

namespace CorvaneStore
{
// Track folders.

struct CreateTrackFolderAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct DeleteTrackFolderAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetTrackFolderPropertiesAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetTrackFolderFoldedAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct MoveTracksToFolderAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct MoveTrackFolderAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetTrackFolderBusAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

} // namespace CorvaneStore
