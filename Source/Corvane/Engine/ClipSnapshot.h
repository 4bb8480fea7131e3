#pragma once

#include "Corvane/Engine/AutomationLane.h"
#include "Corvane/Engine/LauncherNoteList.h"
#include "Corvane/Engine/TrackContent.h"

#include <cstdint>
#include <memory>
#include <vector>

// What the audio thread plays of a track's clips: an immutable copy made on
// the message thread whenever the clips change. Audio, step data, lanes and
// note lists are shared with the clips, never copied into the audio path.
struct ClipSnapshot
{
    struct Entry
    {
        Entry() = default;
        Entry(Entry&&) noexcept = default;
        Entry& operator=(Entry&&) noexcept = default;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        std::int64_t clipId = 0;
        std::int32_t contentType = 0;
        double startBeat = 0.0;
        double lengthBeats = 0.0;
        double contentStartOffset = 0.0;
        double loopLengthBeats = 0.0;
        bool audioReady = false;
        std::shared_ptr<const juce::AudioBuffer<float>> sampleBuffer;
        double sampleRate = 44100.0;
        float sampleGain = 1.0f;
        double fadeInBeats = 0.0;
        double fadeOutBeats = 0.0;
        float fadeInCurveY = 0.5f;
        float fadeOutCurveY = 0.5f;
        std::shared_ptr<const juce::AudioBuffer<float>> renderedAudio;
        double renderedAudioSampleRate = 44100.0;
        std::shared_ptr<const TrackContent::BeatsStepData> beatsSteps;
        std::shared_ptr<const std::vector<AutomationLane>> clipAutomation;
        std::int32_t launcherScene = -1;
        std::shared_ptr<const Corvane::LauncherNoteList> notes;
        std::uint64_t notesHash = 0;
        double loopCrossfadeSeconds = 0.0;
    };

    std::vector<Entry> arrangementClips;
    bool hasLoadedAudio = false;
    bool hasBeats = false;
    bool hasClipAutomation = false;
    bool hasRenderedAudio = false;
    double endBeat = 0.0;
    std::vector<Entry> launcherClips;
};

// The immutable notes of a track's arrangement, in seconds on the timeline,
// played by the engine core (Track::PlaybackNotesPayload and its lists).
struct TrackNoteEvent
{
    double time = 0.0;
    juce::MidiMessage message;
};

struct TrackNoteEventList
{
    std::vector<TrackNoteEvent> events;
    double endTime = 0.0;
};

struct TrackPlaybackNotesPayload
{
    juce::MidiMessageSequence notes;
    double offsetSeconds = 0.0;
    juce::MidiMessageSequence wrappedNotes;
    TrackNoteEventList wrappedNoteEvents;
    double loopWindowStartSeconds = 0.0;
    double loopWindowEndSeconds = -1.0;
    TrackNoteEventList noteEvents;
    juce::MidiMessageSequence sustainedNotes;
    juce::MidiMessageSequence wrappedSustainedNotes;
};

// An entry with the fields every clip shares (no rendered audio, no clip
// automation, no launcher note list), and the snapshot flags an entry raises.
ClipSnapshot::Entry makeClipSnapshotBaseEntry(const TrackContent& clip);
void raiseClipSnapshotFlags(ClipSnapshot& snapshot, const ClipSnapshot::Entry& entry);

// A private snapshot and notes that an offline render installs in a track,
// so that only one clip of it is heard.
struct TrackRenderIsolation
{
    std::shared_ptr<const ClipSnapshot> snapshot;
    std::shared_ptr<const TrackPlaybackNotesPayload> notes;
};
