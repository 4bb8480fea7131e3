#pragma once

#include "Corvane/Engine/AutomationLane.h"
#include "Corvane/Engine/BeatsEngine.h"
#include "Corvane/Engine/BlockCounter.h"
#include "Corvane/Engine/ClipSnapshot.h"
#include "Corvane/Engine/EffectSlot.h"
#include "Corvane/Engine/LauncherRecords.h"
#include "Corvane/Engine/MidiEffectSlot.h"
#include "Corvane/Engine/ModulatorEngine.h"
#include "Corvane/Engine/PublishedPayload.h"
#include "Corvane/Engine/TrackChainPayloads.h"
#include "Corvane/Engine/TrackContent.h"
#include "Corvane/Engine/TrackMidiState.h"
#include "Corvane/Engine/VstModulationBridge.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Corvane
{
class InternalInstrumentProcessor;
class TempoMap;
} // namespace Corvane

// The engine's object for one track: its clips, instrument, MIDI effect and
// effect slots, automation lanes, frozen audio, mix settings and render
// state. The message thread changes it and republishes what changed; the
// audio thread reads only published payloads, the atomic mix settings and
// the render state the engine core owns. The engine keeps 128 of them for
// its whole life; a slot is emptied with resetAndDetach, never destroyed.
class Track
{
public:
    using NoteEvent = TrackNoteEvent;
    using NoteEventList = TrackNoteEventList;
    using PlaybackNotesPayload = TrackPlaybackNotesPayload;

    struct FrozenAudio
    {
        std::shared_ptr<const juce::AudioBuffer<float>> buffer;
        double sampleRate = 0.0;
    };

    struct FrozenSlot
    {
        std::int64_t clipId = 0;
        std::shared_ptr<const juce::AudioBuffer<float>> buffer;
        double sampleRate = 0.0;
    };
    using FrozenSlots = std::vector<FrozenSlot>;

    // What a reset hands back: objects that must not be destroyed while the
    // engine mutex is held. Disposing of it releases the hosted instrument
    // through the plug-in lifecycle (after releaseResources unless it is
    // quarantined), then the built-in instrument, then the beats engine.
    struct DetachedResources
    {
        DetachedResources() = default;
        DetachedResources(DetachedResources&& other) noexcept;
        DetachedResources& operator=(DetachedResources&& other) noexcept;
        DetachedResources(const DetachedResources&) = delete;
        DetachedResources& operator=(const DetachedResources&) = delete;
        ~DetachedResources();

        juce::AudioPluginInstance* instrument = nullptr;
        bool instrumentQuarantined = false;
        std::unique_ptr<Corvane::InternalInstrumentProcessor> internalInstrument;
        std::unique_ptr<BeatsEngine> beatsEngine;
    };

    // Every change of the clips is made inside one of these two scopes, so
    // that the audio thread hears it through a new clip snapshot. A null
    // track makes them do nothing.
    class ContentsModifyGuard
    {
    public:
        explicit ContentsModifyGuard(Track* track);
        ~ContentsModifyGuard();
        ContentsModifyGuard(const ContentsModifyGuard&) = delete;
        ContentsModifyGuard& operator=(const ContentsModifyGuard&) = delete;

    private:
        Track* track;
    };

    // Also holds contentsLock, and publishes while still holding it.
    class ContentsLockedModifier
    {
    public:
        explicit ContentsLockedModifier(Track* track);
        ~ContentsLockedModifier();
        ContentsLockedModifier(const ContentsLockedModifier&) = delete;
        ContentsLockedModifier& operator=(const ContentsLockedModifier&) = delete;

    private:
        Track* track;
    };

    Track();
    // The caller must have made sure the audio thread can no longer reach it.
    ~Track();

    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    // Type, mix, chain settings and clips compared; instrument, slots and
    // lanes are not.
    bool operator==(const Track& other) const;

    // Message thread, engine mutex held: empties the track.
    DetachedResources resetAndDetach();
    void reset();

    // Audio thread.
    const ClipSnapshot* effectiveClipSnapshot() const noexcept;
    const PlaybackNotesPayload* effectivePlaybackNotes() const noexcept;

    // Payload publication (message thread).
    void publishClipSnapshot();
    void publishEffectChain();
    void publishMidiEffectChain();
    void publishAutomationLanes();
    void publishFrozenAudio(std::shared_ptr<const juce::AudioBuffer<float>> buffer, double sampleRate);
    void publishFrozenSlots(std::shared_ptr<const FrozenSlots> slots);
    void clearPlaybackNotes();
    bool clearPreviewNotesOverride();

    // Playback notes from the clips (message thread; TrackNotes.cpp).
    void replacePlaybackNotes(juce::MidiMessageSequence notes, juce::MidiMessageSequence wrappedNotes,
                              juce::MidiMessageSequence sustainedNotes,
                              juce::MidiMessageSequence wrappedSustainedNotes, double offsetSeconds,
                              double loopWindowStart, double loopWindowEnd);
    void rebuildNotesFromContent(const Corvane::TempoMap& tempoMap);
    void rebuildNotesWithPlayers(const Corvane::TempoMap& tempoMap);
    void rebuildNotesWithPlayers(double bpm);
    void publishPlaybackNotes(std::shared_ptr<const PlaybackNotesPayload> payload);
    std::int32_t getMidiPlaybackOffsetMs();
    void setMidiPlaybackTiming(std::int32_t offsetMs, const Corvane::TempoMap& tempoMap, double loopStartSeconds,
                               double loopEndSeconds);
    bool setFolderNoteSources(std::vector<Track*>& sources);
    bool setFolderNotePlayers(std::vector<Track*>& players);
    void setPreviewNotesOverride(std::int64_t clipId, juce::MidiMessageSequence notes);
    // A private snapshot and notes holding one clip only, for an offline
    // render that installs them in renderIsolation (message thread;
    // TrackNotes.cpp). Empty when the track has no such clip.
    std::shared_ptr<const TrackRenderIsolation> makeRenderIsolation(std::int64_t clipId,
                                                                    const Corvane::TempoMap& tempoMap,
                                                                    double lengthBeats);
    std::shared_ptr<const TrackRenderIsolation> makeLauncherSlotRenderIsolation(std::int64_t clipId, bool loop,
                                                                                const Corvane::TempoMap& tempoMap);

    // Services the engine calls.
    void releaseResources();
    void clearInstrumentTail();
    // Audio thread, after the engine took clapResetPending.
    void resetClapInstrument();
    // Engine mutex held (they reallocate memory the audio thread uses).
    void setDelayOffsetSamples(std::int32_t samples);
    void setLatencyCompensationSamples(std::int32_t samples);
    bool hasRetiredPayloads() const noexcept;
    bool drainExpiredPayloads();

    float automationValueAt(const juce::String& parameterId, double beat) const;
    AutomationLane* findAutomationLane(const juce::String& parameterId);
    AutomationLane* findOrCreateAutomationLane(const juce::String& parameterId);
    bool hasAutomationPoints() const;
    bool hasPublishedAutomation(const juce::String& parameterId) const;

    void resetModulationTargets();
    void refreshInstrumentModulationBridge();
    bool refreshInstrumentModulation();

    // 0 instrument, 1 sample, 2 beats, 3 bus.
    std::atomic<std::int32_t> type{0};
    juce::OwnedArray<TrackContent> contents;
    juce::SpinLock contentsLock;
    std::atomic<bool> contentsModifying{false};
    PublishedPayload<ClipSnapshot> clipSnapshot;
    BlockCounter blockCounter;
    PublishedPayload<PlaybackNotesPayload> playbackNotes;
    // Set and cleared by an offline render under the engine mutex.
    std::atomic<const TrackRenderIsolation*> renderIsolation{nullptr};
    juce::MidiMessageSequence noteSequence;
    std::vector<NoteEvent> noteEvents;
    double noteEventsEndTime = 0.0;
    juce::SpinLock notesLock;
    double noteSequenceEndTime = 0.0;

    // Owned, but only ever released through the plug-in lifecycle.
    juce::AudioPluginInstance* instrument = nullptr;
    juce::PluginDescription instrumentDescription;
    std::atomic<std::int32_t> instrumentOutputChannels{2};
    // The widest instrument this track has held, for the render scratch.
    std::atomic<std::int32_t> largestInstrumentChannelCount{2};
    bool instrumentLoadFailed = false;
    juce::String instrumentLoadError;
    std::unique_ptr<Corvane::InternalInstrumentProcessor> internalInstrument;
    juce::String internalInstrumentId;

    juce::OwnedArray<MidiEffectSlot> midiEffectSlots;
    juce::SpinLock midiEffectSlotsLock;
    PublishedPayload<MidiChainPayload> midiEffectChain;
    // Parks a removed engine object in the engine's retire bin and arms its drain.
    std::function<void(std::shared_ptr<void>)> retireSink;
    juce::OwnedArray<EffectSlot> effectSlots;
    juce::SpinLock effectSlotsLock;
    PublishedPayload<EffectChainPayload> effectChain;

    std::atomic<bool> hasInstrument{false};
    // Crashed: never called again, only released.
    std::atomic<bool> instrumentQuarantined{false};
    std::atomic<bool> instrumentCrashReported{false};
    // While set the track neither resets nor clears the instrument itself.
    std::atomic<bool> instrumentGuarded{false};
    std::atomic<std::uint64_t> instrumentGeneration{0};

    juce::String midiFileName = "(empty)";
    juce::String trackUid;
    const std::int64_t trackId;
    juce::String instrumentName;

    // Mix settings, written by the track commands and read by the render.
    std::atomic<float> volume{1.0f};
    std::atomic<float> pan{0.0f};
    std::atomic<bool> mute{false};
    std::atomic<bool> solo{false};
    std::atomic<bool> recordArmed{false};
    std::atomic<bool> monitorEnabled{false};
    std::atomic<bool> effectChainBypassed{false};
    std::atomic<std::int32_t> audioInputChannelIndex{-1};
    std::atomic<bool> audioInputStereo{true};
    std::atomic<float> audioInputGainDb{0.0f};
    std::atomic<std::int32_t> delayOffsetSamples{0};
    std::atomic<float> effectChainOutputGainDb{0.0f};
    std::atomic<float> instrumentOutputGainDb{0.0f};
    std::atomic<float> instrumentOutputPan{0.0f};
    std::atomic<float> surroundAzimuthDeg{0.0f};
    std::atomic<float> surroundElevationDeg{0.0f};
    std::atomic<float> surroundWidthDeg{60.0f};
    std::atomic<float> surroundLfeSend{0.0f};
    // Asks the audio thread to restart the delay line.
    std::atomic<bool> delayLineRestartPending{false};
    // Taken by the render: note-offs for the hosted instrument, and the
    // channel panic through the track's MIDI effects.
    std::atomic<std::uint8_t> stopNotesRequested{0};
    std::atomic<std::uint8_t> midiResetRequested{0};

    // Held by the message thread while it resets or clears the instrument.
    juce::CriticalSection instrumentLock;
    // A CLAP instrument is reset on the audio thread, never from here.
    std::atomic<bool> clapResetPending{false};
    std::atomic<std::int32_t> notesRevision{0};
    std::int32_t midiPlaybackOffsetMs = 0;
    double loopWindowStartSeconds = 0.0;
    double loopWindowEndSeconds = -1.0;
    std::int64_t previewNotesOverrideClipId = 0;
    juce::MidiMessageSequence previewNotesOverride;
    std::vector<Track*> folderNoteSources;
    std::vector<Track*> folderNotePlayers;

    // Written only on the audio thread.
    Corvane::LauncherTrackState launcherState;
    // Set by each reset; the launcher consumes it on the audio thread.
    std::atomic<std::uint8_t> launcherResetRequested{0};
    std::uint64_t notesHash = 0;

    ModulatorEngine modulatorEngine;
    juce::var instrumentModulatorSlots;
    void* instrumentModulationOwner = nullptr; // cleared with the target table
    bool instrumentModulatorsPanelOpen = false;

    // Delays the track's output by delayOffsetSamples + latencyCompensationSamples.
    juce::AudioBuffer<float> delayLine;
    std::int32_t delayWritePosition = 0;
    std::atomic<std::int32_t> latencyCompensationSamples{0};
    std::unique_ptr<VstModulationBridge> instrumentModulationBridge;

    // Routing read by the engine graph.
    juce::String trackName;
    std::vector<std::int64_t> outputTargetIds{0}; // 0 the master, -1 none
    std::vector<float> outputTargetGains{1.0f};
    // The hosted instrument's auxiliary output lists.
    std::vector<std::vector<std::int64_t>> instrumentAuxTargets;
    std::int64_t sidechainSourceId = 0;
    juce::String sidechainInputName;
    // Written by the engine graph: a slot, 128 + a live input channel, or -1.
    std::atomic<std::int32_t> resolvedSidechainSource{-1};

    std::vector<AutomationLane> automationLanes;
    juce::SpinLock automationLanesLock;
    PublishedPayload<std::vector<AutomationLane>> publishedAutomationLanes;

    bool frozen = false;
    PublishedPayload<FrozenAudio> frozenAudio;
    juce::String frozenAudioKey;
    PublishedPayload<FrozenSlots> frozenSlots;
    juce::String frozenSlotsKey;

    std::unique_ptr<BeatsEngine> beatsEngine;

    // MIDI and instrument output state of the render, and the hosted
    // instrument's auxiliary output buses (bus k + 1 of the instance).
    Corvane::TrackMidiState midiState;
    struct InstrumentAuxBus
    {
        std::int32_t firstChannel = 0;
        std::int32_t channelCount = 0;
    };
    std::array<InstrumentAuxBus, 16> instrumentAuxBuses{};
    std::int32_t instrumentAuxBusCount = 0;

private:
    void sizeDelayLine(int samplesPerChannel);
};
