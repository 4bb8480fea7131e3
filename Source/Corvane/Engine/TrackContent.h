#pragma once

#include "Corvane/Dsp/SampleEdits.h"
#include "Corvane/Engine/AutomationLane.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

// The engine's record of one clip of a track: an arrangement clip, or a
// launcher clip when launcherScene is 0 or more. Owned by Track::contents
// and filled by the store-to-engine sync.
class TrackContent
{
public:
    // The pattern of a beats clip: rows are drum tracks, columns steps.
    struct BeatsStepData
    {
        BeatsStepData();

        bool beatsGrid[24][64];
        float beatsVelocity[24][64];
        float beatsPan[24][64];
        std::int32_t beatsNumSteps = 32;
        juce::String beatsPatternName;
    };

    // A group of sung notes with the lyric shown for it.
    struct SingerLyricGroup
    {
        std::int32_t noteStartIndex = 0;
        std::int32_t noteCount = 0;
        juce::String displayLyric;
    };

    TrackContent();

    // The next id of the process-wide content counter.
    static std::int64_t takeContentId() noexcept;

    // The clip as its engine JSON object: the common keys, then the keys of its type.
    juce::var toVar() const;
    // False, changing nothing, unless value is a JSON object.
    bool fromVar(const juce::var& value);
    static std::unique_ptr<TrackContent> createFromVar(const juce::var& value);

    std::int64_t uniqueId = 0;
    std::int64_t sourceContentId = 0; // 0: the content is its own source
    std::int32_t type = 0;            // 0 notes, 1 sample, 2 automation, 3 beats
    double startBeat = 0.0;
    double lengthBeats = 4.0;
    double contentStartOffset = 0.0;
    double loopLengthBeats = 0.0;
    std::int32_t launcherScene = -1;
    juce::String name = "Untitled";
    bool lengthIsManual = true;
    bool loopDisabled = false;
    juce::String customColor;
    bool selected = false;
    // Set by the recorder while a take is written into the clip: the sync keeps its timing and audio.
    bool recordingInProgress = false;
    std::int32_t generatorType = 0;
    std::int32_t generatorMode = 0;
    juce::var generatorState;
    juce::String singerLyrics;
    std::vector<SingerLyricGroup> singerLyricGroups;
    juce::String singerPhonemeOverrides;
    juce::String singerPhonemeTiming;
    juce::String singerSubbank;
    juce::String sungAudioFilePath;
    juce::String sungAudioSignature;
    double sungAudioSampleRate = 44100.0;
    std::shared_ptr<const juce::AudioBuffer<float>> sungAudioBuffer;
    // The sung audio file the buffer was read from (or tried): read again only when the path changes.
    juce::String sungAudioLoadedPath;

    // Audio rendered from a notes clip; when present the clip plays as audio.
    std::shared_ptr<const juce::AudioBuffer<float>> renderedAudio;
    double renderedAudioSampleRate = 44100.0;

    juce::MidiMessageSequence notes; // time stamps in beats from the content start
    std::vector<AutomationLane> clipAutomationLanes;

    std::shared_ptr<const juce::AudioBuffer<float>> sampleBuffer;
    double sampleRate = 44100.0;
    double sampleLengthSeconds = 0.0;
    float sampleGain = 1.0f;
    bool sampleLoaded = false;
    juce::String sampleFilePath;
    double sourceSampleRate = 44100.0;
    double sourceSampleLengthSeconds = 0.0;
    bool sampleReverse = false;
    bool sampleRemoveDc = false;
    bool sampleReversePolarity = false;
    bool sampleNormalize = false;
    Corvane::SampleEditOps sampleEditOps;
    std::vector<std::int64_t> slicePoints;
    juce::var pitchEdits;
    std::shared_ptr<const juce::AudioBuffer<float>> prePitchSampleBuffer;
    // Background pitch render state; a copy of the clip starts idle.
    struct PitchRenderGeneration
    {
        std::uint64_t value = 0;
        PitchRenderGeneration() = default;
        PitchRenderGeneration(const PitchRenderGeneration&) noexcept {}
        PitchRenderGeneration& operator=(const PitchRenderGeneration&) noexcept
        {
            value = 0;
            return *this;
        }
    };
    PitchRenderGeneration pitchRenderGeneration;
    struct PitchRenderPending
    {
        bool value = false;
        PitchRenderPending() = default;
        PitchRenderPending(const PitchRenderPending&) noexcept {}
        PitchRenderPending& operator=(const PitchRenderPending&) noexcept
        {
            value = false;
            return *this;
        }
    };
    PitchRenderPending pitchRenderPending;
    juce::AudioBuffer<float> sourceBuffer;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
    float fadeInCurveY = 0.5f;
    float fadeOutCurveY = 0.5f;

    BeatsStepData beats;

    // Pitch renders (TrackContentPitch.cpp). The signature names the material a
    // pitch plan was made for (edit list, sample flags, path, source length).
    juce::String pitchSourceSignature() const;
    // Whether the clip's pitch plan would change anything.
    bool needsPitchRender() const;
    // A background render starts: returns its token.
    std::uint64_t beginPitchRender() noexcept;
    // Any render still running can no longer be accepted.
    void cancelPitchRender() noexcept;
    // Takes a render's audio when it answers the latest request for the
    // clip's current audio, material and plan.
    bool acceptPitchRender(std::uint64_t token, const juce::String& signature,
                           std::shared_ptr<const juce::AudioBuffer<float>> source,
                           std::shared_ptr<const juce::AudioBuffer<float>> rendered);

    // The id that names the clip's material: its source's, else its own.
    std::int64_t identity() const noexcept { return sourceContentId != 0 ? sourceContentId : uniqueId; }
};

namespace Corvane
{
// The clip's edit list as its JSON array, and back (the list is emptied first).
juce::var sampleEditOpsToVar(const TrackContent& content);
void sampleEditOpsFromVar(TrackContent& content, const juce::var& value);
} // namespace Corvane
