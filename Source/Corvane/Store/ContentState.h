#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace CorvaneStore
{
// Values of ContentState::type.
namespace ContentType
{
constexpr juce::int32 notes = 0;
constexpr juce::int32 sample = 1;
constexpr juce::int32 automation = 2;
constexpr juce::int32 beats = 3;
} // namespace ContentType

struct SingerLyricGroup
{
    juce::int32 noteStartIndex = 0;
    juce::int32 noteCount = 1;
    juce::String displayLyric;
};

// One clip: notes, sample, automation or beats, on the timeline or in a
// launcher slot. Bulky clip data stays in shared JSON values.
struct ContentState
{
    juce::int64 id = 0;
    juce::int64 sourceContentId = 0;
    juce::int32 trackIndex = 0;
    juce::int32 type = 0;
    juce::String name;
    juce::String customColor;
    double startBeat = 0.0;
    double lengthBeats = 4.0;
    bool lengthIsManual = false;
    double contentStartOffset = 0.0;
    double loopLengthBeats = 0.0;
    bool loopDisabled = false;
    juce::int32 launcherScene = -1;
    juce::int32 launcherQuantize = -1;
    juce::int32 launcherLaunchMode = 0;
    bool launcherLegato = false;
    bool launcherLoop = true;
    juce::var notesData;
    juce::var clipAutomationData;
    juce::String sampleFilePath;
    juce::String sampleHash;
    double sampleRate = 44100.0;
    double sampleLengthSeconds = 0.0;
    float sampleGain = 1.0f;
    bool sampleLoaded = false;
    juce::var sampleEditOpsData;
    juce::var slicePointsData;
    juce::var pitchEditsData;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
    float fadeInCurveY = 0.5f;
    float fadeOutCurveY = 0.5f;
    bool fadeInIsAuto = false;
    bool fadeOutIsAuto = false;
    bool fadeInUserSized = false;
    bool fadeOutUserSized = false;
    bool sampleReverse = false;
    bool sampleRemoveDc = false;
    bool sampleReversePolarity = false;
    bool sampleNormalize = false;
    juce::String beatsGridData;
    juce::String beatsVelocityData;
    juce::String beatsPanData;
    juce::int32 beatsNumSteps = 32;
    juce::int32 generatorType = 0;
    juce::int32 generatorMode = 0;
    juce::var generatorState;
    juce::String singerLyrics;
    std::vector<SingerLyricGroup> singerLyricGroups;
    juce::String singerPhonemeOverrides;
    juce::String singerPhonemeTiming;
    juce::String singerSubbank;
    juce::String singerRenderedAudioPath;
    juce::String singerRenderedSignature;
    bool selected = false;
    std::vector<juce::int32> selectedNoteIndices;
};
} // namespace CorvaneStore
