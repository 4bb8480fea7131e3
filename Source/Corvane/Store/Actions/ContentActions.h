#pragma once

#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"

#include <vector>

namespace CorvaneStore
{
// Contents, clips and the launcher. Ids are 64-bit; a new-id field of 0 lets
// the reducer take the next free content id.

struct CreateContentAction
{
    juce::int32 trackIndex = 0;
    juce::int32 type = 0;
    double startBeat = 0.0;
    double lengthBeats = 1.0;
    juce::String name;
    juce::String sampleFilePath;
    double sampleRate = 44100.0;
    double sampleLengthSeconds = 0.0;
    bool sampleLoaded = false;
    // 0 takes the next free content id.
    juce::int64 contentId = 0;
    // When not 0 it takes the place of trackIndex.
    juce::int64 targetTrackId = 0;
    ActionMetadata metadata{"Create clip", true, false};
    static constexpr auto fields()
    {
        using A = CreateContentAction;
        return std::make_tuple(
            field("trackIndex", &A::trackIndex), field("type", &A::type), field("startBeat", &A::startBeat),
            field("lengthBeats", &A::lengthBeats), field("name", &A::name),
            field("sampleFilePath", &A::sampleFilePath), field("sampleRate", &A::sampleRate),
            field("sampleLengthSeconds", &A::sampleLengthSeconds), field("sampleLoaded", &A::sampleLoaded),
            field("contentId", &A::contentId), field("targetTrackId", &A::targetTrackId));
    }
};

struct DeleteContentAction
{
    juce::int64 contentId = 0;
    ActionMetadata metadata{"Delete clip", true, false};
    static constexpr auto fields()
    {
        using A = DeleteContentAction;
        return std::make_tuple(field("contentId", &A::contentId));
    }
};

struct UpsertContentAction
{
    juce::int64 contentId = 0;
    // The clip in its project-file form, passed through untouched.
    juce::var contentData;
    ActionMetadata metadata{"Update clip", true, false};
    static constexpr auto fields()
    {
        using A = UpsertContentAction;
        return std::make_tuple(field("contentId", &A::contentId), field("contentData", &A::contentData));
    }
};

struct SetContentSampleHashAction
{
    juce::int64 contentId = 0;
    juce::String sampleHash;
    ActionMetadata metadata{"Set sample hash", false, false};
    static constexpr auto fields()
    {
        using A = SetContentSampleHashAction;
        return std::make_tuple(field("contentId", &A::contentId), field("sampleHash", &A::sampleHash));
    }
};

struct SetContentSamplePathLocalAction
{
    juce::int64 contentId = 0;
    juce::String sampleFilePath;
    ActionMetadata metadata{"Resolve sample", false, false};
    static constexpr auto fields()
    {
        using A = SetContentSamplePathLocalAction;
        return std::make_tuple(field("contentId", &A::contentId),
                               field("sampleFilePath", &A::sampleFilePath));
    }
};

struct DeleteSelectedContentsAction
{
    ActionMetadata metadata{"Delete selected clips", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct MergeSelectedClipsAction
{
    juce::int32 targetTrackIndex = 0;
    ActionMetadata metadata{"Merge selected clips", true, false};
    static constexpr auto fields()
    {
        using A = MergeSelectedClipsAction;
        return std::make_tuple(field("targetTrackIndex", &A::targetTrackIndex));
    }
};

struct SplitSelectedClipsAction
{
    double splitAtBeat = 0.0;
    ActionMetadata metadata{"Split selected clips", true, false};
    static constexpr auto fields()
    {
        using A = SplitSelectedClipsAction;
        return std::make_tuple(field("splitAtBeat", &A::splitAtBeat));
    }
};

struct MoveContentAction
{
    juce::int64 contentId = 0;
    double newStartBeat = 0.0;
    ActionMetadata metadata{"Move clip", true, true};
    static constexpr auto fields()
    {
        using A = MoveContentAction;
        return std::make_tuple(field("contentId", &A::contentId), field("newStartBeat", &A::newStartBeat));
    }
};

struct MoveContentToTrackAction
{
    juce::int64 contentId = 0;
    juce::int32 newTrackIndex = 0;
    double newStartBeat = 0.0;
    ActionMetadata metadata{"Move clip to track", true, false};
    static constexpr auto fields()
    {
        using A = MoveContentToTrackAction;
        return std::make_tuple(field("contentId", &A::contentId), field("newTrackIndex", &A::newTrackIndex),
                               field("newStartBeat", &A::newStartBeat));
    }
};

struct ResizeContentAction
{
    juce::int64 contentId = 0;
    double newStartBeat = 0.0;
    double newLengthBeats = 1.0;
    double newContentStartOffset = 0.0;
    // Negative keeps the clip's current loop length.
    double newLoopLengthBeats = -1.0;
    ActionMetadata metadata{"Resize clip", true, true};
    static constexpr auto fields()
    {
        using A = ResizeContentAction;
        return std::make_tuple(field("contentId", &A::contentId), field("newStartBeat", &A::newStartBeat),
                               field("newLengthBeats", &A::newLengthBeats),
                               field("newContentStartOffset", &A::newContentStartOffset),
                               field("newLoopLengthBeats", &A::newLoopLengthBeats));
    }
};

struct SetContentLoopAction
{
    juce::int64 contentId = 0;
    double loopLengthBeats = 0.0;
    bool allowLooping = true;
    ActionMetadata metadata{"Set clip loop", true, false};
    static constexpr auto fields()
    {
        using A = SetContentLoopAction;
        return std::make_tuple(field("contentId", &A::contentId),
                               field("loopLengthBeats", &A::loopLengthBeats),
                               field("allowLooping", &A::allowLooping));
    }
};

struct CopyContentToLauncherSlotAction
{
    juce::int64 contentId = 0;
    juce::int32 trackIndex = 0;
    juce::int32 sceneIndex = 0;
    juce::int64 newContentId = 0;
    ActionMetadata metadata{"Copy clip to launcher", true, false};
    static constexpr auto fields()
    {
        using A = CopyContentToLauncherSlotAction;
        return std::make_tuple(field("contentId", &A::contentId), field("trackIndex", &A::trackIndex),
                               field("sceneIndex", &A::sceneIndex), field("newContentId", &A::newContentId));
    }
};

struct MoveLauncherClipAction
{
    juce::int64 contentId = 0;
    juce::int32 trackIndex = 0;
    juce::int32 sceneIndex = 0;
    ActionMetadata metadata{"Move launcher clip", true, false};
    static constexpr auto fields()
    {
        using A = MoveLauncherClipAction;
        return std::make_tuple(field("contentId", &A::contentId), field("trackIndex", &A::trackIndex),
                               field("sceneIndex", &A::sceneIndex));
    }
};

struct CopyLauncherClipToArrangementAction
{
    juce::int64 contentId = 0;
    juce::int32 trackIndex = 0;
    double startBeat = 0.0;
    // 0 or less places one loop of the launcher clip.
    double lengthBeats = 0.0;
    double phaseBeats = 0.0;
    juce::int64 newContentId = 0;
    // Id of the second clip when the phase splits the placement.
    juce::int64 newContentIdTail = 0;
    ActionMetadata metadata{"Place launcher clip in arrangement", true, false};
    static constexpr auto fields()
    {
        using A = CopyLauncherClipToArrangementAction;
        return std::make_tuple(field("contentId", &A::contentId), field("trackIndex", &A::trackIndex),
                               field("startBeat", &A::startBeat), field("lengthBeats", &A::lengthBeats),
                               field("phaseBeats", &A::phaseBeats), field("newContentId", &A::newContentId),
                               field("newContentIdTail", &A::newContentIdTail));
    }
};

struct CreateLauncherClipAction
{
    juce::int32 trackIndex = 0;
    juce::int32 sceneIndex = 0;
    double lengthBeats = 4.0;
    juce::String name;
    juce::int64 newContentId = 0;
    ActionMetadata metadata{"Create launcher clip", true, false};
    static constexpr auto fields()
    {
        using A = CreateLauncherClipAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("sceneIndex", &A::sceneIndex),
                               field("lengthBeats", &A::lengthBeats), field("name", &A::name),
                               field("newContentId", &A::newContentId));
    }
};

struct PlaceClipInLauncherSlotAction
{
    juce::int32 trackIndex = 0;
    juce::int32 sceneIndex = 0;
    juce::var contentData;
    juce::int64 newContentId = 0;
    ActionMetadata metadata{"Add clip to launcher", true, false};
    static constexpr auto fields()
    {
        using A = PlaceClipInLauncherSlotAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("sceneIndex", &A::sceneIndex),
                               field("contentData", &A::contentData),
                               field("newContentId", &A::newContentId));
    }
};

struct SetLauncherClipSettingsAction
{
    juce::int64 contentId = 0;
    // -1 follows the global launch quantisation.
    juce::int32 quantize = -1;
    juce::int32 launchMode = 0;
    bool legato = false;
    bool loop = true;
    ActionMetadata metadata{"Set launch settings", true, false};
    static constexpr auto fields()
    {
        using A = SetLauncherClipSettingsAction;
        return std::make_tuple(field("contentId", &A::contentId), field("quantize", &A::quantize),
                               field("launchMode", &A::launchMode), field("legato", &A::legato),
                               field("loop", &A::loop));
    }
};

struct SetLauncherQuantizeAction
{
    juce::int32 quantize = 4;
    ActionMetadata metadata{"Set launch quantize", true, false};
    static constexpr auto fields()
    {
        using A = SetLauncherQuantizeAction;
        return std::make_tuple(field("quantize", &A::quantize));
    }
};

struct SetLauncherSceneNameAction
{
    juce::int32 sceneIndex = 0;
    juce::String name;
    ActionMetadata metadata{"Rename scene", true, false};
    static constexpr auto fields()
    {
        using A = SetLauncherSceneNameAction;
        return std::make_tuple(field("sceneIndex", &A::sceneIndex), field("name", &A::name));
    }
};

struct InsertLauncherSceneAction
{
    juce::int32 sceneIndex = 0;
    ActionMetadata metadata{"Insert scene", true, false};
    static constexpr auto fields()
    {
        using A = InsertLauncherSceneAction;
        return std::make_tuple(field("sceneIndex", &A::sceneIndex));
    }
};

struct RemoveLauncherSceneAction
{
    juce::int32 sceneIndex = 0;
    ActionMetadata metadata{"Delete scene", true, false};
    static constexpr auto fields()
    {
        using A = RemoveLauncherSceneAction;
        return std::make_tuple(field("sceneIndex", &A::sceneIndex));
    }
};

struct SetTrackLauncherRecordLengthAction
{
    juce::int32 trackIndex = 0;
    // -1: no fixed recording length.
    juce::int32 bars = -1;
    ActionMetadata metadata{"Set track record length", true, false};
    static constexpr auto fields()
    {
        using A = SetTrackLauncherRecordLengthAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("bars", &A::bars));
    }
};

struct ResetContentLengthToAutoAction
{
    juce::int64 contentId = 0;
    ActionMetadata metadata{"Fit clip length to content", true, false};
    static constexpr auto fields()
    {
        using A = ResetContentLengthToAutoAction;
        return std::make_tuple(field("contentId", &A::contentId));
    }
};

struct ConvertAliasContentsAction
{
    std::vector<juce::int64> contentIds;
    ActionMetadata metadata{"Convert alias clips", true, false};
    static constexpr auto fields()
    {
        using A = ConvertAliasContentsAction;
        return std::make_tuple(field("contentIds", &A::contentIds));
    }
};

struct RenameContentAction
{
    juce::int64 contentId = 0;
    juce::String newName;
    ActionMetadata metadata{"Rename clip", true, false};
    static constexpr auto fields()
    {
        using A = RenameContentAction;
        return std::make_tuple(field("contentId", &A::contentId), field("newName", &A::newName));
    }
};

struct SetContentColorAction
{
    std::vector<juce::int64> contentIds;
    juce::String color;
    ActionMetadata metadata{"Set clip color", true, false};
    static constexpr auto fields()
    {
        using A = SetContentColorAction;
        return std::make_tuple(field("contentIds", &A::contentIds), field("color", &A::color));
    }
};

struct DuplicateContentAction
{
    juce::int64 contentId = 0;
    double offsetBeats = 0.0;
    bool asAlias = false;
    juce::int64 newContentId = 0;
    ActionMetadata metadata{"Duplicate clip", true, false};
    static constexpr auto fields()
    {
        using A = DuplicateContentAction;
        return std::make_tuple(field("contentId", &A::contentId), field("offsetBeats", &A::offsetBeats),
                               field("asAlias", &A::asAlias), field("newContentId", &A::newContentId));
    }
};

struct DuplicateContentToTrackAction
{
    juce::int64 contentId = 0;
    juce::int32 destTrackIndex = 0;
    double destStartBeat = 0.0;
    bool asAlias = false;
    ActionMetadata metadata{"Clone clip", true, false};
    static constexpr auto fields()
    {
        using A = DuplicateContentToTrackAction;
        return std::make_tuple(field("contentId", &A::contentId), field("destTrackIndex", &A::destTrackIndex),
                               field("destStartBeat", &A::destStartBeat), field("asAlias", &A::asAlias));
    }
};

struct SplitContentAction
{
    juce::int64 contentId = 0;
    double splitAtBeat = 0.0;
    ActionMetadata metadata{"Split clip", true, false};
    static constexpr auto fields()
    {
        using A = SplitContentAction;
        return std::make_tuple(field("contentId", &A::contentId), field("splitAtBeat", &A::splitAtBeat));
    }
};

} // namespace CorvaneStore
