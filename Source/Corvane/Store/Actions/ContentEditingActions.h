#pragma once

#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"

#include <limits>
#include <vector>

namespace CorvaneStore
{
// Editing what clips hold: notes, samples, generators and beats. Most
// records carry a whole new value for one part of a clip, not a difference.

struct SetContentNotesAction
{
    juce::int64 contentId = 0;
    juce::var notesData;
    ActionMetadata metadata{"Edit notes", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("contentId", &SetContentNotesAction::contentId),
                               field("notesData", &SetContentNotesAction::notesData));
    }
};

struct SetContentSelectedNotesAction
{
    juce::int64 contentId = 0;
    std::vector<juce::int32> selectedNoteIndices;
    ActionMetadata metadata{"Select notes", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(
            field("contentId", &SetContentSelectedNotesAction::contentId),
            field("selectedNoteIndices", &SetContentSelectedNotesAction::selectedNoteIndices));
    }
};

struct SetContentClipAutomationAction
{
    juce::int64 contentId = 0;
    juce::var clipAutomationData;
    ActionMetadata metadata{"Edit clip automation", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(
            field("contentId", &SetContentClipAutomationAction::contentId),
            field("clipAutomationData", &SetContentClipAutomationAction::clipAutomationData));
    }
};

struct SetContentSingerLyricsAction
{
    juce::int64 contentId = 0;
    juce::String singerLyrics;
    ActionMetadata metadata{"Edit singer lyrics", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("contentId", &SetContentSingerLyricsAction::contentId),
                               field("singerLyrics", &SetContentSingerLyricsAction::singerLyrics));
    }
};

struct SetContentSingerLyricGroupsAction
{
    juce::int64 contentId = 0;
    std::vector<SingerLyricGroup> singerLyricGroups;
    ActionMetadata metadata{"Auto-fit singer lyrics", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(
            field("contentId", &SetContentSingerLyricGroupsAction::contentId),
            field("singerLyricGroups", &SetContentSingerLyricGroupsAction::singerLyricGroups));
    }
};

struct SetContentSingerPhonemeOverridesAction
{
    juce::int64 contentId = 0;
    juce::String singerPhonemeOverrides;
    ActionMetadata metadata{"Edit singer phoneme overrides", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(
            field("contentId", &SetContentSingerPhonemeOverridesAction::contentId),
            field("singerPhonemeOverrides", &SetContentSingerPhonemeOverridesAction::singerPhonemeOverrides));
    }
};

struct SetContentSingerPhonemeTimingAction
{
    juce::int64 contentId = 0;
    juce::String singerPhonemeTiming;
    ActionMetadata metadata{"Edit singer phoneme timing", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(
            field("contentId", &SetContentSingerPhonemeTimingAction::contentId),
            field("singerPhonemeTiming", &SetContentSingerPhonemeTimingAction::singerPhonemeTiming));
    }
};

struct SetContentSingerSubbankAction
{
    juce::int64 contentId = 0;
    juce::String singerSubbank;
    ActionMetadata metadata{"Set singer voice mode", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("contentId", &SetContentSingerSubbankAction::contentId),
                               field("singerSubbank", &SetContentSingerSubbankAction::singerSubbank));
    }
};

struct SetContentSingerRenderedAudioAction
{
    juce::int64 contentId = 0;
    juce::String audioFilePath;
    juce::String signature;
    ActionMetadata metadata{"Update singer render", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("contentId", &SetContentSingerRenderedAudioAction::contentId),
                               field("audioFilePath", &SetContentSingerRenderedAudioAction::audioFilePath),
                               field("signature", &SetContentSingerRenderedAudioAction::signature));
    }
};

struct SetSampleGainAction
{
    juce::int64 contentId = 0;
    float gain = 1.0f;
    ActionMetadata metadata{"Set sample gain", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("contentId", &SetSampleGainAction::contentId),
                               field("gain", &SetSampleGainAction::gain));
    }
};

struct SetContentFadesAction
{
    juce::int64 contentId = 0;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
    float fadeInCurveY = 0.5f;
    float fadeOutCurveY = 0.5f;
    bool fadeInIsAuto = false;
    bool fadeOutIsAuto = false;
    bool fadeInUserSized = false;
    bool fadeOutUserSized = false;
    ActionMetadata metadata{"Adjust clip fades", true, true};
    static constexpr auto fields()
    {
        using T = SetContentFadesAction;
        return std::make_tuple(
            field("contentId", &T::contentId), field("fadeInBeats", &T::fadeInBeats),
            field("fadeOutBeats", &T::fadeOutBeats), field("fadeInCurveY", &T::fadeInCurveY),
            field("fadeOutCurveY", &T::fadeOutCurveY), field("fadeInIsAuto", &T::fadeInIsAuto),
            field("fadeOutIsAuto", &T::fadeOutIsAuto), field("fadeInUserSized", &T::fadeInUserSized),
            field("fadeOutUserSized", &T::fadeOutUserSized));
    }
};

struct ModifySampleBufferAction
{
    juce::int64 contentId = 0;
    juce::int64 snapshotId = 0;
    // The edit operation's name; the undo label lives in metadata.
    juce::String description;
    juce::var sampleEditOpsData;
    double sampleLengthSeconds = 0.0;
    ActionMetadata metadata{"Modify sample", true, false};
    static constexpr auto fields()
    {
        using T = ModifySampleBufferAction;
        return std::make_tuple(field("contentId", &T::contentId), field("snapshotId", &T::snapshotId),
                               field("description", &T::description),
                               field("sampleEditOpsData", &T::sampleEditOpsData),
                               field("sampleLengthSeconds", &T::sampleLengthSeconds));
    }
};

struct ReplaceSampleSourceAction
{
    juce::int64 contentId = 0;
    juce::String sampleFilePath;
    double sampleRate = 44100.0;
    double sampleLengthSeconds = 0.0;
    bool sampleLoaded = false;
    juce::var sampleEditOpsData;
    bool reverse = false;
    bool removeDc = false;
    bool reversePolarity = false;
    bool normalize = false;
    ActionMetadata metadata{"Replace sample source", true, false};
    static constexpr auto fields()
    {
        using T = ReplaceSampleSourceAction;
        return std::make_tuple(
            field("contentId", &T::contentId), field("sampleFilePath", &T::sampleFilePath),
            field("sampleRate", &T::sampleRate), field("sampleLengthSeconds", &T::sampleLengthSeconds),
            field("sampleLoaded", &T::sampleLoaded), field("sampleEditOpsData", &T::sampleEditOpsData),
            field("reverse", &T::reverse), field("removeDc", &T::removeDc),
            field("reversePolarity", &T::reversePolarity), field("normalize", &T::normalize));
    }
};

struct SetSamplePlaybackOptionsAction
{
    juce::int64 contentId = 0;
    bool reverse = false;
    bool removeDc = false;
    bool reversePolarity = false;
    bool normalize = false;
    ActionMetadata metadata{"Set sample playback options", true, false};
    static constexpr auto fields()
    {
        using T = SetSamplePlaybackOptionsAction;
        return std::make_tuple(field("contentId", &T::contentId), field("reverse", &T::reverse),
                               field("removeDc", &T::removeDc), field("reversePolarity", &T::reversePolarity),
                               field("normalize", &T::normalize));
    }
};

struct SetSliceMarkersAction
{
    juce::int64 contentId = 0;
    juce::var slicePointsData;
    ActionMetadata metadata{"Set slice markers", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("contentId", &SetSliceMarkersAction::contentId),
                               field("slicePointsData", &SetSliceMarkersAction::slicePointsData));
    }
};

struct SetPitchEditsAction
{
    juce::int64 contentId = 0;
    juce::var pitchEditsData;
    ActionMetadata metadata{"Edit pitch", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("contentId", &SetPitchEditsAction::contentId),
                               field("pitchEditsData", &SetPitchEditsAction::pitchEditsData));
    }
};

struct SetContentGeneratorConfigAction
{
    juce::int64 contentId = 0;
    juce::int32 generatorType = 0;
    juce::int32 generatorMode = 0;
    juce::var generatorState;
    bool regenerateNow = true;
    ActionMetadata metadata{"Set content generator", true, true};
    static constexpr auto fields()
    {
        using T = SetContentGeneratorConfigAction;
        return std::make_tuple(field("contentId", &T::contentId), field("generatorType", &T::generatorType),
                               field("generatorMode", &T::generatorMode),
                               field("generatorState", &T::generatorState),
                               field("regenerateNow", &T::regenerateNow));
    }
};

struct RegenerateGeneratedContentAction
{
    juce::int64 contentId = 0;
    ActionMetadata metadata{"Regenerate generated clip", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("contentId", &RegenerateGeneratedContentAction::contentId));
    }
};

struct ConvertGeneratedContentToManualAction
{
    juce::int64 contentId = 0;
    ActionMetadata metadata{"Convert generated clip", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("contentId", &ConvertGeneratedContentToManualAction::contentId));
    }
};

struct SetBeatsEditorSettingsAction
{
    juce::int32 colorScheme = 2;
    juce::int32 cellWidth = 28;
    juce::int32 maxVoices = 1;
    ActionMetadata metadata{"Set drums editor settings", false, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("colorScheme", &SetBeatsEditorSettingsAction::colorScheme),
                               field("cellWidth", &SetBeatsEditorSettingsAction::cellWidth),
                               field("maxVoices", &SetBeatsEditorSettingsAction::maxVoices));
    }
};

struct SetBeatsStepAction
{
    juce::int64 contentId = 0;
    juce::int32 drumTrack = 0;
    juce::int32 step = 0;
    bool active = false;
    float velocity = 1.0f;
    float pan = 0.0f;
    ActionMetadata metadata{"Toggle drum step", true, false};
    static constexpr auto fields()
    {
        using T = SetBeatsStepAction;
        return std::make_tuple(field("contentId", &T::contentId), field("drumTrack", &T::drumTrack),
                               field("step", &T::step), field("active", &T::active),
                               field("velocity", &T::velocity), field("pan", &T::pan));
    }
};

struct SetBeatsPatternAction
{
    juce::int64 contentId = 0;
    juce::var gridData;
    juce::var velocityData;
    juce::var panData;
    juce::int32 numSteps = 32;
    ActionMetadata metadata{"Set drums pattern", true, false};
    static constexpr auto fields()
    {
        using T = SetBeatsPatternAction;
        return std::make_tuple(field("contentId", &T::contentId), field("gridData", &T::gridData),
                               field("velocityData", &T::velocityData), field("panData", &T::panData),
                               field("numSteps", &T::numSteps));
    }
};

struct SetBeatsDrumParamAction
{
    juce::int32 trackIndex = 0;
    juce::int32 drumTrack = 0;
    juce::String param = "volume";
    float value = 0.0f;
    ActionMetadata metadata{"Set drum parameter", true, true};
    static constexpr auto fields()
    {
        using T = SetBeatsDrumParamAction;
        return std::make_tuple(field("trackIndex", &T::trackIndex), field("drumTrack", &T::drumTrack),
                               field("param", &T::param), field("value", &T::value));
    }
};

struct LoadBeatsKitAction
{
    juce::int32 trackIndex = 0;
    juce::String kitName;
    ActionMetadata metadata{"Load drumkit", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &LoadBeatsKitAction::trackIndex),
                               field("kitName", &LoadBeatsKitAction::kitName));
    }
};

struct SetBeatsNumStepsAction
{
    juce::int64 contentId = 0;
    juce::int32 numSteps = 32;
    ActionMetadata metadata{"Set pattern length", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("contentId", &SetBeatsNumStepsAction::contentId),
                               field("numSteps", &SetBeatsNumStepsAction::numSteps));
    }
};

struct SetBeatsEngineStateAction
{
    juce::int32 trackIndex = 0;
    juce::var newState;
    ActionMetadata metadata{"Update drums engine", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("trackIndex", &SetBeatsEngineStateAction::trackIndex),
                               field("newState", &SetBeatsEngineStateAction::newState));
    }
};

// Lyric groups read from JSON keep a start of 0 or more and span at least one note.
template <> struct RecordFields<SingerLyricGroup>
{
    static constexpr auto get()
    {
        using T = SingerLyricGroup;
        constexpr double largest = std::numeric_limits<juce::int32>::max();
        return std::make_tuple(clampedField("noteStartIndex", &T::noteStartIndex, 0.0, largest),
                               clampedField("noteCount", &T::noteCount, 1.0, largest),
                               field("displayLyric", &T::displayLyric));
    }
};
} // namespace CorvaneStore
