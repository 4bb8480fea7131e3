#pragma once

#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"

#include <vector>

namespace CorvaneStore
{
// Track folders.

struct CreateTrackFolderAction
{
    juce::int64 folderId = 0;
    juce::int64 parentFolderId = 0;
    juce::String name;
    juce::int32 colorIndex = 0;
    juce::String customColor;
    std::vector<juce::int64> memberTrackIds;
    juce::int64 anchorTrackId = 0;
    ActionMetadata metadata{"Create folder", true, false};
    static constexpr auto fields()
    {
        using T = CreateTrackFolderAction;
        return std::make_tuple(field("folderId", &T::folderId), field("parentFolderId", &T::parentFolderId),
                               field("name", &T::name), field("colorIndex", &T::colorIndex),
                               field("customColor", &T::customColor, FieldRule::omitIfDefault),
                               field("memberTrackIds", &T::memberTrackIds),
                               field("anchorTrackId", &T::anchorTrackId));
    }
};

struct DeleteTrackFolderAction
{
    juce::int64 folderId = 0;
    bool withSubfolders = false;
    ActionMetadata metadata{"Remove folder", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("folderId", &DeleteTrackFolderAction::folderId),
                               field("withSubfolders", &DeleteTrackFolderAction::withSubfolders));
    }
};

struct SetTrackFolderPropertiesAction
{
    juce::int64 folderId = 0;
    juce::String name;
    juce::int32 colorIndex = 0;
    juce::String customColor;
    ActionMetadata metadata{"Edit folder", true, false};
    static constexpr auto fields()
    {
        using T = SetTrackFolderPropertiesAction;
        return std::make_tuple(field("folderId", &T::folderId), field("name", &T::name),
                               field("colorIndex", &T::colorIndex),
                               field("customColor", &T::customColor, FieldRule::omitIfDefault));
    }
};

struct SetTrackFolderFoldedAction
{
    juce::int64 folderId = 0;
    bool folded = false;
    ActionMetadata metadata{"Fold folder", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("folderId", &SetTrackFolderFoldedAction::folderId),
                               field("folded", &SetTrackFolderFoldedAction::folded));
    }
};

struct MoveTracksToFolderAction
{
    std::vector<juce::int64> trackIds;
    juce::int64 folderId = 0;
    juce::int64 beforeTrackId = 0;
    ActionMetadata metadata{"Move tracks to folder", true, false};
    static constexpr auto fields()
    {
        using T = MoveTracksToFolderAction;
        return std::make_tuple(field("trackIds", &T::trackIds), field("folderId", &T::folderId),
                               field("beforeTrackId", &T::beforeTrackId));
    }
};

struct MoveTrackFolderAction
{
    juce::int64 folderId = 0;
    juce::int64 newParentFolderId = 0;
    juce::int64 beforeTrackId = 0;
    ActionMetadata metadata{"Move folder", true, false};
    static constexpr auto fields()
    {
        using T = MoveTrackFolderAction;
        return std::make_tuple(field("folderId", &T::folderId),
                               field("newParentFolderId", &T::newParentFolderId),
                               field("beforeTrackId", &T::beforeTrackId));
    }
};

struct SetTrackFolderBusAction
{
    juce::int64 folderId = 0;
    juce::int64 busTrackId = 0;
    ActionMetadata metadata{"Set folder bus", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("folderId", &SetTrackFolderBusAction::folderId),
                               field("busTrackId", &SetTrackFolderBusAction::busTrackId));
    }
};

} // namespace CorvaneStore
