#pragma once

#include "Corvane/Engine/Sync/SyncAudioFiles.h"
#include "Corvane/Engine/TrackContent.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

class HostAudioProcessor;
class Track;

namespace CorvaneStore
{
struct AppState;
struct ContentState;
class StateStoreSync;
class PitchRenderHandover;

// Keeps the engine's clips (TrackContent) in line with the store's contents:
// clips are created, refilled, moved between tracks and removed, and each
// changed track publishes one new clip snapshot. A record the store did not
// touch is the same shared record as in the previous state, so it is
// skipped by identity without looking at its fields.
class ContentRepository
{
public:
    ContentRepository(HostAudioProcessor& engine, StateStoreSync& sync);
    ~ContentRepository();

    void syncContents(const AppState& state);

    TrackContent* findEngineContent(std::int64_t contentId) const;
    std::pair<int, TrackContent*> findEngineContentAndTrack(std::int64_t contentId) const;
    std::map<std::int64_t, std::pair<int, TrackContent*>> engineContentIndex() const;
    TrackContent* createEngineContent(const ContentState& content);
    void refreshEngineContent(const ContentState& content);
    void removeEngineContent(std::int64_t contentId);
    void syncContentSelection(const AppState& state);

    // The track was emptied by the engine: its clips are gone.
    void forgetTrack(const Track& track);

    // Background pitch renders of sample clips: asked for after fresh audio
    // was installed; settled before an offline render so the corrected
    // audio is in place. The hand-over's callbacks are set through pitch().
    void requestPitchRender(Track* track, TrackContent* clip);
    int settlePendingPitchRenders();
    PitchRenderHandover& pitch() noexcept { return *pitchRenders; }
    // Told a clip's id after its audio was rebuilt, in a pass that changed
    // its pitch edits or one that left them alone.
    std::function<void(std::int64_t)> onPitchEditsRendered;
    std::function<void(std::int64_t)> onSampleAudioRendered;
    // Told about each clip that left the engine, before it is destroyed.
    std::function<void(TrackContent*)> onContentRemoved;
    void setOnContentRemoved(std::function<void(TrackContent*)> callback)
    {
        onContentRemoved = std::move(callback);
    }
    void notifyContentRemoved(TrackContent* clip);

    // Audio an importer already decoded: the next load of that path takes it
    // instead of reading the file again.
    struct StashedDecodedAudio
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 0.0;
    };
    void stashDecodedAudio(const juce::String& path, juce::AudioBuffer<float>&& buffer, double sampleRate);
    std::optional<StashedDecodedAudio> takeStashedAudio(const juce::String& path);
    void clearStashedAudio() { stash.clear(); }

private:
    // The track's notes, and the notes of the tracks that play them, follow its clips.
    void rebuildNotes(Track* track);
    struct Entry
    {
        Track* track = nullptr;
        TrackContent* clip = nullptr;
        const ContentState* record = nullptr;
    };

    // needsPitchRequest: the clip got audio without a correction that its plan may still ask for.
    std::unique_ptr<TrackContent> buildClip(const ContentState& record, TrackContent* previous,
                                            bool& needsPitchRequest);
    void fillSampleAudio(const ContentState& record, TrackContent& clip, TrackContent* previous,
                         bool& needsPitchRequest);
    // A recording clip keeps its audio, rate and length; the rest follows the record.
    void keepRecordingAudio(const ContentState& record, TrackContent& clip, TrackContent& previous);
    // The singer's rendered audio of a notes clip, read when its path changed.
    void fillSungAudio(const ContentState& record, TrackContent& clip, const TrackContent* previous);
    int slotOf(const Track* track) const;

    HostAudioProcessor& engine;
    StateStoreSync& sync;
    std::unordered_map<std::int64_t, Entry> entries;
    // Keeps the records of the last pass alive, so that a record address
    // seen again is the same record.
    std::unique_ptr<AppState> previous;
    Corvane::SharedAudioFileCache audioFiles;
    std::map<juce::String, StashedDecodedAudio> stash;
    // Declared last: cut first on teardown, before the clips it may touch.
    std::unique_ptr<PitchRenderHandover> pitchRenders;
};
} // namespace CorvaneStore

namespace Corvane
{
// Writes a store clip record into an engine clip (the sample audio and the
// beats pattern are the content repository's).
void fillEngineClip(const CorvaneStore::ContentState& record, TrackContent& clip);
// The 24 rows of a beats clip from the record's three pattern texts.
void parseBeatsPattern(const CorvaneStore::ContentState& record, TrackContent::BeatsStepData& beats);
// The clip's notes from the store's note list (beats from the clip start).
void fillClipNotes(const juce::var& notesData, juce::MidiMessageSequence& notes);
} // namespace Corvane
