#pragma once

#include "Corvane/Engine/AudioRecordingLane.h"
#include "Corvane/Engine/AutomationLane.h"
#include "Corvane/Engine/AutomationTargets.h"
#include "Corvane/Engine/AutomationWriteMask.h"
#include "Corvane/Engine/BlockCounter.h"
#include "Corvane/Engine/BlockSegmentation.h"
#include "Corvane/Engine/BrowserAudition.h"
#include "Corvane/Engine/EngineCommandChannel.h"
#include "Corvane/Engine/EngineGraph.h"
#include "Corvane/Engine/EngineMeterBank.h"
#include "Corvane/Engine/EngineMetering.h"
#include "Corvane/Engine/EngineUiSnapshot.h"
#include "Corvane/Engine/LauncherScheduler.h"
#include "Corvane/Engine/LauncherStatusBoard.h"
#include "Corvane/Engine/EnginePreviewState.h"
#include "Corvane/Engine/LoopStateManager.h"
#include "Corvane/Engine/MasterFoldStage.h"
#include "Corvane/Engine/MetronomeClick.h"
#include "Corvane/Engine/MidiRecordingCapture.h"
#include "Corvane/Engine/NodeRetireBin.h"
#include "Corvane/Engine/OutputDeclicker.h"
#include "Corvane/Engine/PitchToMidiTracker.h"
#include "Corvane/Engine/PublishedPayload.h"
#include "Corvane/Engine/RenderContext.h"
#include "Corvane/Engine/Track.h"
#include "Corvane/Engine/TrackRender.h"
#include "Corvane/Engine/TrackMidiState.h"
#include "Corvane/Engine/TrackRenderScratch.h"
#include "Corvane/Music/MusicalTimeMaps.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Corvane
{
class RenderWorkerPool;
class InternalInstrumentProcessor;
class LauncherTake;
} // namespace Corvane

// The audio engine: the audio processor that the device's player drives,
// and the play head of the processors it hosts. It owns the 128 engine
// tracks, the command channel, the payloads published to the audio thread
// and the engine mutex, which the audio thread only ever try-locks.
class HostAudioProcessor : public juce::AudioProcessor, public juce::AudioPlayHead
{
public:
    using EngineGraphSnapshot = ::EngineGraphSnapshot;

    static constexpr int trackSlotCount = Corvane::engineTrackCount;
    static constexpr int maxInputChannels = 32;
    static constexpr int monitorTapFrames = 16384;
    static constexpr int midiScratchBytes = 4096;
    static constexpr int midiQueueReserve = 256;
    // With no block rendered for this long, the retire drain moves the block
    // count on itself, so that replaced payloads are still freed.
    static constexpr juce::uint32 idleDrainAfterMs = 1000;
    static constexpr int retireDrainIntervalMs = 100;

    HostAudioProcessor();
    ~HostAudioProcessor() override;

    //==========================================================================
    // juce::AudioProcessor
    const juce::String getName() const override { return "HostProcessor"; }
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    // juce::AudioPlayHead
    juce::Optional<juce::AudioPlayHead::PositionInfo> getPosition() const override;

    //==========================================================================
    // Block cycle (audio thread).
    // The render core; the caller holds engineMutex.
    void renderBlock(juce::AudioBuffer<float>& buffer);
    void writeMonitorTap(const juce::AudioBuffer<float>& source, int numSamples) noexcept;

    // Commands (the consumer side runs on the audio thread, or here with
    // engineMutex held before an offline render takes the engine).
    void drainCommandChannel();
    void applyTrackCommand(const Corvane::EngineTrackCommand& command);
    Track* findTrackById(std::int64_t trackId, std::int32_t* indexOut = nullptr) const noexcept;

    //==========================================================================
    // Engine graph (any thread but the audio thread).
    void publishEngineGraph();
    void rebuildEngineGraph() { publishEngineGraph(); }
    const EngineGraphSnapshot* currentGraph() const noexcept { return graphPayload.current(); }

    // Payloads and scalar settings (message thread).
    void publishMasterEffectChain();
    void publishMasterAutomationLanes();
    void publishMusicalTime(Corvane::TempoMap tempo, Corvane::MeterMap meter);
    void setTempoBpm(double bpm);
    void setBeatsPerBar(int beats);
    void setBeatUnit(int unit);
    void publishAutomationWriteMask(std::vector<Corvane::AutomationWriteMask::Entry> entries);
    void publishInputChannelTable(const juce::StringArray& names, const juce::BigInteger& active);
    void publishInputListenMask(std::uint32_t mask);
    void publishInputTrimDb(int channel, float db);
    void applyMasterLayout(int layout);
    bool takeGraphRepublishPending() noexcept { return graphRepublishPending.exchange(0) != 0; }

    // Retirement of replaced nodes and payloads.
    void armNodeRetireDrain();
    void retireNode(std::shared_ptr<void> node);
    void setRetireDrainSuspended(bool suspended);
    // One pass of the drain timer (message thread).
    void runRetireDrain();
    bool hasPendingRetirements() const;

    // Preparation (message thread).
    void prepareEngine(double sampleRate, int blockSize);
    // Replays a prepare that arrived while an offline render held the engine.
    void runDeferredPrepare();
    void prepareTrackPlugins(Track* track);
    void prepareAllTrackPlugins();
    void prepareInstrumentPlugin(Track* track);
    void prepareMasterEffectSlots();
    void sizeBlockLengthBuffers(int blockSize);
    void ensureRenderScratchWideCapacity(int channelCount);
    // Grows the render scratch areas and the master buffers for blocks of
    // blockSize (an offline render's block may exceed the device's).
    void ensureRenderScratchBlock(int blockSize);

    // Start-up options.
    void setPreEffectGainDb(float db) noexcept;

    //==========================================================================
    // Transport (message thread). Every mutator reports itself to the
    // transport mutation guard first.
    void play();
    void pause();
    void stop();
    void setPlayPositionSeconds(double seconds);
    // The stop shared by pause, stop and the destructor; mode as stopPlayheadMode.
    void haltTransport(int stopMode);
    std::int64_t resolvePlayStartSamples(std::int64_t resumeSamples, bool isRecording) const;
    double nextPlayStartSeconds(bool isRecording) const;
    double contentPreviewLengthSeconds() const;
    // Channel panic into every built-in instrument; hosted instruments get
    // note-offs in their next block.
    void silenceInstruments(bool resetMidiEffects);
    double songLengthSeconds() const;
    // (end <= start ? 0 : length, length), the tail adding 2 seconds.
    std::pair<double, double> exportRangeLengthSeconds(bool withTail, double startSeconds,
                                                       double endSeconds) const;
    void setMasterVolume(float volume) noexcept;
    void setMasterPan(float pan) noexcept;

    // Metronome and count-in.
    void armCountIn(std::int64_t lengthSamples, bool recordAfter);
    void disarmCountIn();
    // Audio thread, at the start of a block: whether the count-in holds the
    // transport; overshoot is how far its clock passed its end.
    bool runCountInStep(bool transportPlaying, int numSamples, std::int64_t& overshoot) noexcept;
    void renderMetronome(const Corvane::BlockRenderContext& context, juce::AudioBuffer<float>& clicks,
                         int barBeats, std::int64_t blockEnd) noexcept;
    void scheduleClicks(const Corvane::BlockRenderContext& context, int barBeats, std::int64_t blockEnd,
                        bool countIn, std::int64_t runningClock, Corvane::MetronomeTicks& ticks) noexcept;

    // The user interface's view (audio thread writes, any thread reads).
    void publishUiSnapshot() noexcept;
    std::uint64_t uiSnapshotCounter() const noexcept { return uiSnapshotRing.count(); }
    EngineUiSnapshot readLatestUiSnapshot() const noexcept { return ::readLatestUiSnapshot(uiSnapshotRing); }

    // Latency plan (message thread).
    void refreshLatencyPlanIfChanged();
    // What an offline render replays when it gives the engine back: the
    // deferred prepare, then a refresh that waited.
    void finishOfflineRenderHandOver();

    // One stable line per MIDI message, for the test device's MIDI log.
    static juce::String describeMidiMessage(const juce::MidiMessage& message);

    // Flags of the store-to-engine sync.
    bool consumeGraphDirty() noexcept { return graphDirty.exchange(false); }
    void setProjectLoading(bool loading) noexcept { projectLoading.store(loading); }

    BlockCounter blockCounter() const
    {
        return [this] { return renderedBlockCount.load(std::memory_order_acquire); };
    }

    //==========================================================================
    // Track render (audio thread) and the worker pool (message thread).
    void renderTrackLevels(const Corvane::BlockRenderContext& context, const EngineGraphSnapshot& graph,
                           juce::AudioBuffer<float>& deviceOutput) noexcept;
    void setWorkerThreadCount(int value);
    int getWorkerThreadCount() const noexcept { return workerThreadSetting.load(); }
    int getEffectiveWorkerThreadCount() const noexcept;
    // Audio thread: a hosted effect faulted, so latencies may have changed.
    void requestLatencyRefresh() noexcept { latencyRefreshUpdater.triggerAsyncUpdate(); }

    // Resets, panics and slot moves (message thread).
    void resetForOfflineRender();
    void resetProcessorStates();
    void moveTrackSlot(int from, int to, bool republishGraph);
    void resetAllTracks();
    // Tails of devices the render skipped, a few at a time (message thread).
    int clearTailsOfSkippedInstruments();
    int clearTailsOfSkippedEffectSlots();
    void stopTrackNotes(std::uint32_t slot);
    void requestTrackDelayReset(std::uint32_t slot);

    // Where invalid audio was caught, for the user-facing reports.
    struct InvalidAudioSource
    {
        std::int32_t kind = 0; // 0 none, 1 after the sources, 2 an effect slot, 3 after the chain
        std::int64_t slotSerial = 0;
        std::int32_t slotIndex = -1;
        juce::String slotName;
    };
    InvalidAudioSource describeInvalidAudioSource(int slot) const;
    InvalidAudioSource describeMasterInvalidAudioSource() const;
    AutomationLane* findMasterAutomationLane(const juce::String& parameterId);
    // Slots that receive MIDI from slot, directly or through other tracks.
    Corvane::TrackMask collectMidiSendTargets(int slot, const GraphTrackName* names, int nameCount,
                                              Corvane::TrackMask seed) const;

    //==========================================================================
    // Offline export.
    enum class ExportFold : std::int32_t
    {
        keep = 0,
        stereo = 1,
        binaural = 2
    };
    // A capture of one track's render during an offline render.
    struct TrackCapture
    {
        std::shared_ptr<juce::AudioBuffer<float>> buffer;
        std::int64_t offset = 0;
        std::int64_t length = 0;
        std::int64_t startSample = 0;
        double sampleRate = 0.0;
    };
    struct TrackCaptureTarget
    {
        std::int32_t trackIndex = -1;
        TrackCapture capture;
    };
    bool exportSongToWavFile(const juce::File& file, std::function<bool(double)> progress,
                             juce::String& error, double startSeconds, double endSeconds, int bitsPerSample,
                             double sampleRate, bool writeFlac, bool writeMp3, int mp3BitRate,
                             int soloTrackIndex, bool dither, ExportFold fold, bool realtime);

    //==========================================================================
    // Track capture and freeze (worker threads; one offline render at a time).
    bool renderTrackCapture(int index, double startSeconds, double lengthSeconds,
                            std::shared_ptr<const TrackRenderIsolation> isolation,
                            const std::function<bool(double)>& progress, juce::String& error, TrackCapture& out);
    static bool writeCaptureToWavFile(const juce::File& file, const juce::AudioBuffer<float>& buffer, int first,
                                      int count, juce::String& error, double sampleRate);
    // Streams the track's render straight into the file.
    bool freezeTrackToFile(int index, const juce::File& file, std::function<bool(double)> progress,
                           juce::String& error, double* lengthOut);
    // Plug-in delay ahead of a track's captured audio, 0..192000 samples.
    int trackCaptureLatency(int index) const;

    //==========================================================================
    // Previews and the operations the user interface calls: the track preset
    // preview, editor preview players, the browser audition and MIDI preview,
    // the pitch tracker, held notes, latency and meter readings
    // (HostAudioProcessorPreviews.cpp, HostAudioProcessorUiOps.cpp).
    using TrackPresetPreview = Corvane::TrackPresetPreview;
    struct EngineLatencyReport
    {
        std::array<std::int32_t, trackSlotCount> ownLatency{};
        std::array<std::int32_t, trackSlotCount> downstreamLatency{};
        std::array<std::int32_t, trackSlotCount> compensationDelay{};
        std::int32_t maxPathLatency = 0;
        std::int32_t masterChainLatency = 0;
        std::int32_t unevenOutputCount = 0;
        std::int32_t uncompensatedBusCount = 0;
        std::int32_t unevenRouteCount = 0;
    };
    static constexpr size_t maxUiHeldNotes = 256;

    // Message thread.
    void startTrackPresetPreview(std::unique_ptr<Track> track, double seconds);
    void stopTrackPresetPreview();
    void refreshEditorPreviewPlayers(bool stopRemoved);
    bool startBrowserMidiPreview(const std::vector<Corvane::BrowserPreviewEvent>& events, bool loop, double endBeat);
    void endBrowserMidiPreview(bool force, bool flushWhenNotReleased);
    void stopBrowserMidiPreview(bool flush) { endBrowserMidiPreview(false, flush); }
    void forceStopBrowserMidiPreview() { endBrowserMidiPreview(true, false); }
    std::uint64_t publishBrowserPreviewTargets(const std::vector<int>& trackIndices);
    void setPitchToMidiEnabled(bool enabled);
    void sendMidiToTrack(int trackIndex, int subAddress, const juce::MidiMessage& message);
    void collectUiHeldNotes(int trackIndex, int highestSubAddress, float* velocities, int* channels,
                            float* velocityMaxima) const;
    void startReferenceTone() noexcept;
    void requestNoteFlushAndRelocate() noexcept;
    // Every track's playback notes from its clips, with the engine's tempo map.
    void rebuildAllTrackNotes();

    // Any thread, no lock.
    Corvane::TrackMask newestPreviewTrackMask() const noexcept;
    double browserPreviewPlayhead() const noexcept;
    EngineLatencyReport getLatencyReport() const noexcept;
    bool masterLaneHasPoints(const juce::String& parameterId) const noexcept;
    int readScopeRing(std::uint64_t& cursor, float* left, float* right, int maxFrames) const noexcept;
    Track* findTrackByObjectId(std::uint64_t objectId, std::int32_t* slotOut = nullptr) const noexcept;
    std::pair<float, float> getTrackBufferPeak(std::uint32_t slot) const noexcept;
    std::pair<float, float> getTrackLevelPair(std::uint32_t slot, bool second) const noexcept;
    std::pair<float, float> getTrackPeak(std::uint32_t slot) const noexcept;
    std::pair<float, float> getTrackRmsSlow(std::uint32_t slot) const noexcept;
    std::pair<float, float> getTrackRmsFast(std::uint32_t slot) const noexcept;
    std::pair<float, float> getMasterPeak() const noexcept;
    std::pair<float, float> getMasterRmsSlow() const noexcept;
    std::pair<float, float> getMasterRmsFast() const noexcept;

    // Audio thread.
    void renderPreviews(const Corvane::BlockRenderContext& block, bool transportRunning, int numSamples) noexcept;
    void renderTrackPresetPreview(double tempo, double startBeats, int numSamples) noexcept;
    bool runPreviewHostedInstrument(juce::MidiBuffer& midi, int numSamples) noexcept;
    void renderBrowserAudition(const Corvane::BlockRenderContext& block, bool transportRunning,
                               int numSamples) noexcept;
    // The device's first input into the pitch tracker; its notes join the device MIDI.
    void runPitchToMidi(const juce::AudioBuffer<float>& input, int numSamples) noexcept;

    TrackPresetPreview trackPresetPreview;
    Corvane::TrackMaskRing editorPreviewMaskRing;
    std::vector<Track*> editorPreviewPlayers;
    Corvane::BrowserAudition browserAudition{blockCounter()};
    Corvane::BrowserMidiPreviewState browserMidiPreview;
    Corvane::PitchToMidiTracker pitchTracker;
    std::atomic<bool> pitchToMidiEnabled{false};
    juce::MidiBuffer pitchMidiScratch;
    std::vector<Corvane::UiHeldNote> uiHeldNotes;
    juce::CriticalSection uiHeldNotesLock;

    //==========================================================================
    // Members, by role.

    // Head: tracks and the master bus.
    bool idleSkipEnabled = true;
    NodeRetireBin nodeRetireBin;
    std::array<std::unique_ptr<Track>, trackSlotCount> trackSlots;
    std::atomic<std::int32_t> currentTrackIndex{0};
    juce::OwnedArray<EffectSlot> masterEffectSlots;
    juce::SpinLock masterEffectSlotsLock;
    std::vector<AutomationLane> masterAutomationLanes;
    juce::SpinLock masterAutomationLanesLock;
    PublishedPayload<EffectChainPayload> masterEffectChain;
    juce::AudioBuffer<float> stereoBlockBuffer;
    juce::AudioBuffer<float> masterMixBuffer;
    std::atomic<double> currentSampleRate{44100.0};
    std::atomic<std::int32_t> maxBlockSize{512};
    std::atomic<std::int32_t> workerThreadSetting{-1};

    // Musical time and payloads.
    PublishedPayload<EngineGraphSnapshot> graphPayload;
    PublishedPayload<Corvane::MusicalTimeMaps> musicalTime;
    PublishedPayload<std::vector<AutomationLane>> masterAutomationPayload;
    PublishedPayload<Corvane::AutomationWriteMask> writeMaskPayload;
    // Automation share: the master lanes collected for the current block.
    Corvane::AutomationTargetList masterAutomationList;
    Corvane::TempoMap tempoMap;
    Corvane::MeterMap meterMap;

    // Spine.
    EngineCommandChannel commandChannel;
    std::atomic<std::uint64_t> monitoredTrackMask[2] = {0, 0};
    std::atomic<bool> monitoredMaskDirty{true};

    // Transport values that the play head and the musical time use.
    std::atomic<bool> playing{false};
    std::atomic<std::int64_t> playPositionSamples{0};
    std::atomic<bool> countInHold{false};
    std::atomic<double> tempoBpm{120.0};
    std::atomic<std::int32_t> beatsPerBar{4};
    std::atomic<std::int32_t> beatUnit{4};
    std::atomic<bool> meterChanged{false};

    Corvane::OutputDeclicker outputContinuityGuard;
    std::atomic<std::uint8_t> silenceLocalOutput{0};
    std::atomic<std::uint8_t> offlineRenderActive{0};
    std::atomic<std::uint8_t> offlineRenderPlaying{0};
    std::atomic<std::int64_t> offlineRenderPosition{0};
    std::atomic<bool> offlineRenderBusy{false};
    std::atomic<std::uint64_t> renderedBlockCount{0};
    juce::CriticalSection engineMutex;
    std::atomic<std::uint8_t> forcedMidiChannelEnabled{0};
    std::atomic<std::int32_t> forcedMidiChannel{0};
    std::atomic<float> preEffectGainDb{0.0f};
    std::atomic<float> preEffectGain{1.0f};
    std::atomic<double> tuningReferenceHz{440.0};
    std::shared_ptr<bool> aliveFlag = std::make_shared<bool>(true);

    // The stereo capture that feeds the control server's monitor stream.
    struct MonitorTap
    {
        std::atomic<std::uint8_t> enabled{0};
        std::atomic<double> sampleRate{48000.0};
        juce::AbstractFifo fifo{monitorTapFrames};
        std::unique_ptr<float[]> frames{new float[monitorTapFrames * 2]()}; // interleaved left, right
    };
    MonitorTap monitorTap;
    std::atomic<std::int32_t> masterLayout{0};
    Corvane::MasterFoldStage surroundRenderer;
    std::atomic<std::int32_t> masterChannelCount{2};
    std::atomic<bool> masterVolumeJumpRequested{false};
    // Per slot: the track output stage has set up its record for the layout.
    std::array<std::atomic<bool>, trackSlotCount> outputStageInitialised{};

    // Inputs.
    std::atomic<std::uint32_t> inputListenMask{0};
    std::array<std::atomic<float>, maxInputChannels> inputTrimDb{};
    juce::StringArray inputChannelNames;
    juce::BigInteger activeInputChannels;
    // Active inputs of the published table; -1 until one is published (every
    // device input is metered).
    std::atomic<std::int32_t> activeInputCount{-1};
    std::atomic<std::uint8_t> graphRepublishPending{0};

    // Engine graph.
    std::atomic<std::uint64_t> graphGeneration{0};
    juce::CriticalSection graphPublishMutex;
    std::int32_t reportedLatencyTotal = 0;
    std::atomic<std::uint32_t> sidechainInputMask{0};
    juce::AudioBuffer<float> latencyDelayLine;
    std::int32_t latencyDelayWritePos = 0;
    std::atomic<std::uint8_t> latencyDelayLineResetRequested{0};

    // Buffers sized at prepare.
    std::array<juce::AudioBuffer<float>, trackSlotCount> trackScratchBuffers;
    std::array<juce::AudioBuffer<float>, trackSlotCount> sidechainSourceBuffers;
    juce::AudioBuffer<float> clearedStereoBuffer;
    std::array<juce::AudioBuffer<float>, maxInputChannels> inputSidechainBuffers;
    juce::AudioBuffer<float> inputCopyBuffer;
    juce::AudioBuffer<float> clickBuffer;
    juce::AudioBuffer<float> previewBuiltInBuffer;
    juce::AudioBuffer<float> instrumentPrimeBuffer;
    juce::AudioBuffer<float> listenBuffer;
    juce::AudioBuffer<float> previewMixBuffer;
    juce::AudioBuffer<float> previewInstrumentBuffer;
    std::atomic<std::int32_t> previewChannelCount{2};
    std::array<float, maxInputChannels> inputGainRamp{};
    std::int32_t wideChannels = 8;
    juce::MidiBuffer resetMidiMessages;
    juce::MidiBuffer panicMidiMessages;

    // MIDI scratch and the queues other threads hand MIDI through.
    struct DeviceMidiEntry
    {
        juce::String sourceName;
        juce::MidiMessage message;
        double timeStamp = 0.0;
    };
    struct AddressedMidiEntry
    {
        std::int32_t trackIndex = -1;
        std::int32_t subAddress = 0;
        juce::MidiMessage message;
    };
    std::array<juce::MidiBuffer, 7> sharedMidiScratch;
    std::array<std::array<juce::MidiBuffer, trackSlotCount>, 3> trackMidiScratch;
    juce::CriticalSection deviceMidiLock;
    std::vector<DeviceMidiEntry> deviceMidiProducer;
    std::vector<DeviceMidiEntry> deviceMidiConsumer;
    juce::CriticalSection addressedMidiLock;
    std::vector<AddressedMidiEntry> addressedMidiProducer;
    std::vector<AddressedMidiEntry> addressedMidiConsumer;

    // Prepare requests recorded while an offline render or a project load
    // held the engine.
    std::atomic<bool> pendingPrepare{false};
    std::atomic<double> pendingSampleRate{0.0};
    std::atomic<std::int32_t> pendingBlockSize{0};

    // Flags of the store-to-engine sync.
    std::atomic<bool> graphDirty{false};
    std::atomic<bool> graphRefreshRequested{false};
    std::atomic<bool> projectLoading{false};

    // Retirement drain.
    bool retireDrainArmed = false;
    bool retireDrainSuspended = false;
    // Block progress the drain timer has seen, for the idle advance.
    std::uint64_t lastObservedBlockCount = 0;
    juce::uint32 lastBlockProgressMs = 0;

    // Per-slot state of the track output stage (audio thread; the message
    // thread writes it only with engineMutex held).
    struct TrackOutputState
    {
        float previousGains[2] = {-1.0f, -1.0f};
        float previousGain = -1.0f;
        float fadeInLevel = 1.0f;
        float silenceFadeLevel = 1.0f;
        std::uint8_t surroundValid = 0;
    };
    std::array<TrackOutputState, trackSlotCount> trackOutputStates{};
    std::array<std::atomic<std::int32_t>, trackSlotCount> trackBadAudioCounts{};
    // 0 nothing, -1 after the sources, -2 after the chain, else the slot's serial.
    std::array<std::atomic<std::int64_t>, trackSlotCount> trackBadAudioSources{};
    // Written only by the render of the slot's track.
    std::array<std::int64_t, trackSlotCount> trackSilentSamples{};
    std::atomic<std::int64_t> idleSkippedRenderCount{0};
    // Track jobs still running on a worker at the block's hard limit.
    std::atomic<std::uint32_t> lateTrackJobCount{0};
    // Set only under engineMutex by an offline render.
    TrackCaptureTarget* trackCapture = nullptr;
    std::unique_ptr<Corvane::TrackRenderPass> renderPass;
    std::unique_ptr<Corvane::RenderWorkerPool> workerPool;

    // Per-track render scratch, 128 areas in one heap block.
    std::unique_ptr<Corvane::TrackRenderScratch[]> renderScratch;
    std::uint32_t renderScratchBlock = 0;

    //==========================================================================
    // Transport (positions in samples at the current rate).
    std::atomic<bool> recording{false};
    std::atomic<std::int32_t> stopPlayheadMode{
        0}; // 0 TwoStage, 1 ReturnToStart, 2 StayWhereStopped, 3 ReturnToPlayStart
    double playStartSeconds = -1.0;
    std::int64_t pauseResumeSamples = -1;
    std::atomic<double> lastStopSeconds{-1.0};
    std::atomic<std::int64_t> locateMarkerSamples{-1};
    std::atomic<bool> naturalFinishLatched{false};
    std::atomic<bool> previewFinished{false};
    std::atomic<bool> noteFlushRequested{false};
    std::atomic<bool> relocateRequested{false};
    std::atomic<double> songEndSeconds{0.0};
    std::atomic<bool> songEndValid{false};
    std::atomic<double> songStartBeats{0.0};
    std::atomic<bool> loopEnabled{false};
    std::atomic<bool> previewLooping{false};
    std::atomic<std::int32_t> editorPreviewTrackIndex{0};
    LoopStateManager loopState;
    // Values refused or clamped: non-finite positions and tempi, rates and
    // block sizes of 0 or less.
    std::atomic<std::uint32_t> rejectedTransportValueCount{0};

    // Metronome and count-in.
    std::atomic<bool> metronomeEnabled{false};
    std::atomic<float> metronomeVolume{0.5f};
    std::atomic<bool> metronomeAccent{true};
    std::atomic<std::int64_t> metronomeLastBeatSample{0};
    std::atomic<std::int64_t> metronomeLastClickSample{-1000000};
    std::atomic<std::int64_t> samplesSincePlayStart{0};
    std::atomic<bool> countInActive{false};
    std::atomic<std::int64_t> countInCounter{0};
    std::atomic<std::int64_t> countInLengthSamples{0};
    std::atomic<std::int64_t> countInRecordEnd{-1};
    std::atomic<std::int64_t> countInLastClickSample{-1000000};
    bool countInRanThisBlock = false;
    bool countInRecordPendingThisBlock = false;
    std::int64_t countInClockAtBlockStart = 0;
    Corvane::MetronomeClick clickVoice;

    // Render pass state (the rendering thread, under engineMutex).
    bool previousBlockRolling = false;
    double expectedBlockStartSeconds = -1.0;
    std::int64_t lastLoopEndSample = Corvane::noLoopEndSample;
    const EngineGraphSnapshot* renderGraph = nullptr;
    Corvane::AudioClockStamp audioClockStamp;
    // The clip launcher's clock in beats.
    double launcherClockBeats = 0.0;
    // Beats engines that were busy at the stop edge; their voices are freed
    // at the next block.
    Corvane::TrackMask beatsVoiceResetPending;
    // The segments of the latest block: how many, their samples, and the
    // contexts of the first ones.
    static constexpr int keptSegmentContexts = 16;
    std::array<Corvane::BlockRenderContext, keptSegmentContexts> segmentContexts;
    std::int32_t segmentCount = 0;
    std::int32_t segmentSampleCount = 0;
    // Blocks longer than the prepared size: rendered silent and counted while
    // the message thread prepares for them.
    std::atomic<std::uint32_t> oversizedBlockCount{0};
    std::atomic<std::int32_t> oversizedBlockRequest{0};
    // A published musical time exists from construction on; this pair stands
    // in should none be readable.
    Corvane::MusicalTimeMaps fallbackTimeMaps;

    // Master stage.
    std::atomic<float> masterVolume{1.0f};
    std::atomic<float> masterPan{0.0f};
    float appliedMasterVolume = 1.0f;
    float appliedMasterPanGains[2] = {-1.0f, -1.0f};
    std::atomic<float> automatedMasterVolume{-1.0f};
    std::atomic<std::int32_t> masterBadAudioCount{0};
    std::atomic<std::int64_t> lastBadAudioSource{0};
    std::atomic<std::uint8_t> referenceToneEnabled{0};
    std::atomic<double> referenceTonePhase{0.0};
    std::atomic<std::int32_t> masterOutputChannelOffset{0};
    std::atomic<std::int32_t> clickOutputChannelOffset{-1};
    juce::MidiBuffer masterMidi;

    // Meters and what the user interface reads.
    EngineMeterBank meterBank;
    std::unique_ptr<Corvane::OutputScopeRing> outputScope{new Corvane::OutputScopeRing()};
    EngineUiSnapshotRing uiSnapshotRing;

    // A latency refresh that arrived while an offline render held the engine.
    std::atomic<bool> latencyRefreshPending{false};

    //==========================================================================
    // Audio recording, the clip launcher and beats tracks.

    // Arrangement recording into 16 capture lanes (message thread).
    static constexpr int captureLaneCount = 16;
    struct CaptureLaneRequest
    {
        std::int32_t trackIndex = -1;
        std::int32_t inputChannel = -1;
        bool stereo = false;
    };
    int startAudioRecording(const std::vector<CaptureLaneRequest>& requests, bool onlyWhileRolling,
                            bool streamToDisk, double maximumSeconds);
    bool stopAudioRecording();
    int startInputCapture(int inputChannel, bool stereo, bool onlyWhileRolling, bool streamToDisk,
                          double maximumSeconds);
    bool quiesceCapture(int timeoutMs);
    static int captureCapacityFrames(int lanes, int channels, double seconds, double sampleRate);
    int captureLaneTrackIndex(int lane) const;
    bool captureLaneTruncated(int lane) const;
    juce::String captureLaneTakeFilePath(int lane) const;
    juce::String captureLaneStreamingPath(int lane) const;
    void clearCaptureLaneTakeFilePath(int lane);
    int captureLaneFramesRecorded(int lane) const;
    int captureLaneChannelCount(int lane) const;
    juce::AudioBuffer<float> copyCaptureLaneTake(int lane) const;
    void copyCaptureLaneRange(juce::AudioBuffer<float>& destination, int destStart, int sourceStart, int frames,
                              int lane) const;
    // Audio thread: the block's input into the armed lanes.
    void captureLiveInput(const juce::AudioBuffer<float>& buffer, int numSamples, bool rolling,
                          std::int64_t position) noexcept;

    std::array<AudioRecordingLane, captureLaneCount> captureLanes;
    std::atomic<bool> captureActive{false};
    std::atomic<bool> captureInFlight{false};
    std::atomic<bool> captureOnlyWhileRolling{false};
    std::int32_t activeCaptureLaneCount = 0;
    std::atomic<std::int64_t> recordStartSamples{-1};

    // The clip launcher: its state and rings, the engine's host adapter and
    // the scheduler, built with the engine.
    class LauncherHostAdapter;
    struct LauncherDeleter
    {
        void operator()(LauncherHostAdapter* adapter) const noexcept;
    };
    // Message thread: the launcher status of every track slot.
    bool readClipLauncherStatus(std::vector<Corvane::ClipLauncherTrackStatus>& out) const;
    // Render core (audio thread).
    void beginLauncherBlock(bool rolling, bool contentPreview, double startBeats, double bpm, double rate,
                            int numSamples, const Corvane::TempoMap& tempo, const Corvane::MeterMap& meter,
                            Corvane::TransportBlockInput& input) noexcept;
    void beginLauncherSegment(Corvane::BlockRenderContext& context, bool firstSegment, bool jumped) noexcept;
    void endLauncherSegment(const Corvane::BlockRenderContext& context) noexcept;
    void endLauncherBlock() noexcept;

    // The launcher's eight takes; the message thread prepares and releases
    // them, the host adapter drives them.
    static constexpr int launcherTakeCount = 8;
    struct LauncherTakesDeleter
    {
        void operator()(Corvane::LauncherTake* takes) const noexcept;
    };
    std::unique_ptr<Corvane::LauncherTake[], LauncherTakesDeleter> launcherTakes{makeLauncherTakes()};
    Corvane::LauncherTake* launcherTakeAt(std::int32_t slot) const noexcept;
    Corvane::LauncherTake* launcherTakeOfTrack(const Track& track) const noexcept;
    // Audio thread, once per block before the launcher's block pass.
    void captureLauncherTakeAudio(const juce::AudioBuffer<float>& input, std::int32_t numSamples) noexcept;
    // MIDI recording of armed tracks: the serial, offset and start clock the
    // message thread sets, and the count-in buffer.
    Corvane::MidiRecordingState midiRecording;

    std::unique_ptr<Corvane::LauncherSchedulerState> launcherSchedulerState{
        std::make_unique<Corvane::LauncherSchedulerState>()};
    std::unique_ptr<LauncherHostAdapter, LauncherDeleter> launcherHostAdapter{makeLauncherHostAdapter()};
    std::unique_ptr<Corvane::LauncherScheduler> launcherScheduler{makeLauncherScheduler()};
    Corvane::LauncherStatusBoard launcherStatus;
    bool launcherBlockPlaying = false;

    //==========================================================================
    // MIDI and instruments: MIDI gathering and queues, the live input
    // stage's copies, external MIDI output and instrument installation
    // (bodies in HostAudioProcessorMidi.cpp and HostAudioProcessorInstruments.cpp).
    Corvane::EngineMidiState midiIo;
    std::array<std::uint8_t, maxInputChannels> inputSidechainHoldsInput{};
    std::uint32_t previousListenMask = 0;
    float listenTarget = 0.0f;
    float listenLevel = 0.0f;
    bool listenPresent = false;
    std::atomic<std::uint32_t> instrumentWidthShortfallCount{0};
    // On with a window: a new hosted instrument stays silent until its editor exists.
    std::atomic<bool> deferInstrumentUntilEditor{false};

    // Audio thread, once per block.
    void runLiveInputStage(const juce::AudioBuffer<float>& buffer, int numSamples, bool offline) noexcept;
    void gatherBlockMidi(bool offline) noexcept;
    void mixInputListen() noexcept;

    // Any thread: MIDI from devices, the user interface and for one track
    // (subAddress: the MIDI-effect chain position it enters before).
    void queueDeviceMidi(const juce::String& sourceName, const juce::MidiMessage& message);
    void queueUiMidi(const juce::MidiMessage& message);
    void queueAddressedMidi(int trackIndex, int subAddress, const juce::MidiMessage& message);
    // Audio thread: straight into the external output ring.
    void queueMidiBufferOut(const juce::MidiBuffer& midi) noexcept;
    void queueMidiMessageOut(const juce::MidiMessage& message, const juce::String& portName) noexcept;
    // Message thread: hands at most maxRecords queued events to the callbacks.
    int drainMidiOutput(int maxRecords);
    std::uint64_t midiOutputDroppedCount() const noexcept { return midiIo.outputRing.droppedCount(); }
    void setMidiOutputCallbacks(Corvane::DefaultMidiOutputCallback toDefault,
                                Corvane::NamedMidiOutputCallback toNamed);

    // Instrument installation (message thread).
    void setInstrument(std::unique_ptr<juce::AudioPluginInstance>& instance);
    void setInternalInstrument(int slot, std::unique_ptr<Corvane::InternalInstrumentProcessor> instrument,
                               const juce::String& instrumentId);
    static int prepareHostedInstrumentForRender(juce::AudioPluginInstance& instance, juce::AudioPlayHead* playHead,
                                                int minimumOutputs, int maxBlock, double rate);
    static void requestStereoMainOutput(juce::AudioPluginInstance& instance);
    static bool enableInstrumentAuxOutputBuses(juce::AudioPluginInstance& instance);
    void captureInstrumentAuxBusGeometry(juce::AudioPluginInstance* instance, Track& track);
    bool refreshInstrumentAuxOutputBuses(int slot);
    void reapplyInstrumentAuxOutputBuses();
    void reapplyHostedSidechainConfigs();
    // One line per instrument that crashed since the last call, naming it.
    juce::StringArray takeInstrumentCrashReports();

private:
    // Reports latency changes of hosted processors; parameter changes are ignored.
    class LatencyChangeListener : public juce::AudioProcessorListener
    {
    public:
        explicit LatencyChangeListener(HostAudioProcessor& engine) : owner(engine) {}
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;

    private:
        HostAudioProcessor& owner;
    };

    class LatencyRefreshUpdater : public juce::AsyncUpdater
    {
    public:
        explicit LatencyRefreshUpdater(HostAudioProcessor& engine) : owner(engine) {}
        void handleAsyncUpdate() override;

    private:
        HostAudioProcessor& owner;
    };

    void buildEngineGraph(EngineGraphSnapshot& graph);
    void computeLatencies(EngineGraphSnapshot& graph);
    void applyCompensationDelays(const EngineGraphSnapshot& graph);
    void applyEffectSlotLatencies();
    int effectChainLatencySamples(const juce::OwnedArray<EffectSlot>& slots, juce::SpinLock& lock,
                                  bool includeBypassed) const;
    void silenceDeviceOutput(juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void applySilenceLocalOutput(juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void advanceBlockCountWhenIdle();
    void installTrack(int slot);
    int computeOwnLatency(int slot);
    int computeMasterChainLatency();

    // Render pass stages (rendering thread).
    void renderSilentBlock(juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void resetBeatsVoicesAtStopEdge(bool stopEdge) noexcept;
    // Peaks, clip sources and waveform points of the device inputs, trimmed.
    // Meters the device inputs and applies their trims in place.
    void meterInputs(juce::AudioBuffer<float>& buffer, int numSamples, bool offline) noexcept;
    double audioSongEndSeconds(const Corvane::TempoMap& tempo, const Corvane::MeterMap& meter) const noexcept;
    double previewLengthSecondsForRender(int kind, double tempo,
                                         const Corvane::MeterMap& meter) const noexcept;
    void renderMasterStage(juce::AudioBuffer<float>& buffer, const Corvane::BlockRenderContext& context,
                           const EngineGraphSnapshot& graph) noexcept;
    void runMasterEffectChain(const Corvane::BlockRenderContext& context) noexcept;
    bool clearIfBadSamples(juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void growForOversizedBlock();

    class OversizedBlockUpdater : public juce::AsyncUpdater
    {
    public:
        explicit OversizedBlockUpdater(HostAudioProcessor& engine) : owner(engine) {}
        void handleAsyncUpdate() override { owner.growForOversizedBlock(); }

    private:
        HostAudioProcessor& owner;
    };

    LauncherHostAdapter* makeLauncherHostAdapter();
    static Corvane::LauncherTake* makeLauncherTakes();
    std::unique_ptr<Corvane::LauncherScheduler> makeLauncherScheduler();

    LatencyChangeListener latencyChangeListener{*this};
    LatencyRefreshUpdater latencyRefreshUpdater{*this};
    OversizedBlockUpdater oversizedBlockUpdater{*this};
    std::int32_t pluginDisposeHookId = 0;
};
