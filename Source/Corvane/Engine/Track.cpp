#include "Corvane/Engine/Track.h"

#include "Corvane/Common/RtSanity.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Engine/EngineSerials.h"
#include "Corvane/Plugins/PluginInstanceLifecycle.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float mixTolerance = 1e-6f;
constexpr double beatTolerance = 1e-9;
constexpr int maxDelayOffsetSamples = 96000;

// The fingerprint of an empty note list without wrapped notes.
constexpr std::uint64_t emptyNotesFingerprint = (0ull ^ 0x14650fb0739d0383ull) * 0x100000001b3ull;

bool isClapInstance(const juce::AudioPluginInstance& instance)
{
    return instance.getPluginDescription().pluginFormatName == "CLAP";
}

bool notesEqual(const juce::MidiMessageSequence& a, const juce::MidiMessageSequence& b)
{
    if (a.getNumEvents() != b.getNumEvents())
        return false;
    for (int i = 0; i < a.getNumEvents(); ++i)
    {
        const auto& ma = a.getEventPointer(i)->message;
        const auto& mb = b.getEventPointer(i)->message;
        if (std::abs(ma.getTimeStamp() - mb.getTimeStamp()) > beatTolerance ||
            ma.getRawDataSize() != mb.getRawDataSize() ||
            std::memcmp(ma.getRawData(), mb.getRawData(), static_cast<size_t>(ma.getRawDataSize())) != 0)
            return false;
    }
    return true;
}

bool stepsEqual(const TrackContent::BeatsStepData& a, const TrackContent::BeatsStepData& b)
{
    if (a.beatsNumSteps != b.beatsNumSteps || a.beatsPatternName != b.beatsPatternName)
        return false;
    for (int row = 0; row < 24; ++row)
        for (int step = 0; step < 64; ++step)
            if (a.beatsGrid[row][step] != b.beatsGrid[row][step] ||
                std::abs(a.beatsVelocity[row][step] - b.beatsVelocity[row][step]) > mixTolerance ||
                std::abs(a.beatsPan[row][step] - b.beatsPan[row][step]) > mixTolerance)
                return false;
    return true;
}

// Whether two engine clips hold the same content.
bool clipsEqual(const TrackContent& a, const TrackContent& b)
{
    if (a.uniqueId != b.uniqueId || a.identity() != b.identity() || a.type != b.type)
        return false;
    if (std::abs(a.startBeat - b.startBeat) > beatTolerance ||
        std::abs(a.lengthBeats - b.lengthBeats) > beatTolerance ||
        std::abs(a.contentStartOffset - b.contentStartOffset) > beatTolerance ||
        std::abs(a.loopLengthBeats - b.loopLengthBeats) > beatTolerance)
        return false;
    switch (a.type)
    {
    case 0:
        return notesEqual(a.notes, b.notes);
    case 1:
        return a.sampleBuffer == b.sampleBuffer && std::abs(a.sampleGain - b.sampleGain) <= mixTolerance &&
               std::abs(a.fadeInBeats - b.fadeInBeats) <= beatTolerance &&
               std::abs(a.fadeOutBeats - b.fadeOutBeats) <= beatTolerance &&
               std::abs(a.fadeInCurveY - b.fadeInCurveY) <= mixTolerance &&
               std::abs(a.fadeOutCurveY - b.fadeOutCurveY) <= mixTolerance &&
               a.sampleLoaded == b.sampleLoaded;
    case 3:
        return stepsEqual(a.beats, b.beats);
    default:
        return true;
    }
}

// The part of an entry both kinds of clip share.
ClipSnapshot::Entry makeBaseEntry(const TrackContent& clip)
{
    ClipSnapshot::Entry entry;
    entry.clipId = clip.uniqueId;
    entry.contentType = clip.type;
    entry.startBeat = clip.startBeat;
    entry.lengthBeats = clip.lengthBeats;
    entry.contentStartOffset = clip.contentStartOffset;
    entry.loopLengthBeats = clip.loopLengthBeats;
    entry.audioReady = clip.sampleLoaded;
    if (clip.type == 1)
    {
        entry.sampleBuffer = clip.sampleBuffer;
        entry.sampleRate = clip.sampleRate;
        entry.sampleGain = clip.sampleGain;
        entry.fadeInBeats = clip.fadeInBeats;
        entry.fadeOutBeats = clip.fadeOutBeats;
        entry.fadeInCurveY = clip.fadeInCurveY;
        entry.fadeOutCurveY = clip.fadeOutCurveY;
    }
    else if (clip.type == 3)
    {
        entry.beatsSteps = std::make_shared<const TrackContent::BeatsStepData>(clip.beats);
    }
    return entry;
}

void raiseFlags(ClipSnapshot& snapshot, const ClipSnapshot::Entry& entry)
{
    if (entry.contentType == 1 && entry.audioReady)
        snapshot.hasLoadedAudio = true;
    if (entry.renderedAudio != nullptr)
        snapshot.hasRenderedAudio = true;
    if (entry.contentType == 3)
        snapshot.hasBeats = true;
    if (entry.clipAutomation != nullptr)
        snapshot.hasClipAutomation = true;
}

// Takes every slot out of an owned array, last first, publishes the emptied
// chain, then hands the slots to the retire sink (or deletes them at once
// when the track has none).
template <typename Slot, typename Publish>
void retireAllSlots(juce::OwnedArray<Slot>& slots, juce::SpinLock& lock,
                    const std::function<void(std::shared_ptr<void>)>& retireSink, Publish&& publish)
{
    const juce::SpinLock::ScopedLockType scoped(lock);
    std::vector<std::unique_ptr<Slot>> taken;
    taken.reserve(static_cast<size_t>(slots.size()));
    while (!slots.isEmpty())
        taken.emplace_back(slots.removeAndReturn(slots.size() - 1));
    slots.minimiseStorageOverheads();
    publish();
    for (auto& slot : taken)
    {
        if (slot == nullptr)
            continue;
        if (!retireSink)
        {
            slot.reset();
            continue;
        }
        try
        {
            retireSink(std::shared_ptr<void>(std::shared_ptr<Slot>(std::move(slot))));
        }
        catch (...)
        {
            // The hand-over failed; the slot is freed with the list below.
        }
    }
}
} // namespace

ClipSnapshot::Entry makeClipSnapshotBaseEntry(const TrackContent& clip)
{
    return makeBaseEntry(clip);
}

void raiseClipSnapshotFlags(ClipSnapshot& snapshot, const ClipSnapshot::Entry& entry)
{
    raiseFlags(snapshot, entry);
}

//==============================================================================
Track::DetachedResources::DetachedResources(DetachedResources&& other) noexcept
    : instrument(std::exchange(other.instrument, nullptr)),
      instrumentQuarantined(std::exchange(other.instrumentQuarantined, false)),
      internalInstrument(std::move(other.internalInstrument)), beatsEngine(std::move(other.beatsEngine))
{
}

Track::DetachedResources& Track::DetachedResources::operator=(DetachedResources&& other) noexcept
{
    if (this != &other)
    {
        Corvane::PluginInstanceLifecycle::release(std::exchange(instrument, nullptr));
        internalInstrument.reset();
        beatsEngine.reset();
        instrument = std::exchange(other.instrument, nullptr);
        instrumentQuarantined = std::exchange(other.instrumentQuarantined, false);
        internalInstrument = std::move(other.internalInstrument);
        beatsEngine = std::move(other.beatsEngine);
    }
    return *this;
}

Track::DetachedResources::~DetachedResources()
{
    if (instrument != nullptr)
    {
        // A crashed instrument is never called again.
        if (!instrumentQuarantined)
            instrument->releaseResources();
        Corvane::PluginInstanceLifecycle::release(std::exchange(instrument, nullptr));
    }
    internalInstrument.reset();
    beatsEngine.reset();
}

//==============================================================================
Track::ContentsModifyGuard::ContentsModifyGuard(Track* t) : track(t)
{
    if (track == nullptr)
        return;
    Corvane::RtSanity::check("Track::ContentsModifyGuard");
    track->contentsModifying.store(true);
}

Track::ContentsModifyGuard::~ContentsModifyGuard()
{
    if (track == nullptr)
        return;
    track->publishClipSnapshot();
    track->contentsModifying.store(false);
}

Track::ContentsLockedModifier::ContentsLockedModifier(Track* t) : track(t)
{
    if (track == nullptr)
        return;
    Corvane::RtSanity::check("Track::ContentsLockedModifier");
    track->contentsModifying.store(true);
    track->contentsLock.enter();
}

Track::ContentsLockedModifier::~ContentsLockedModifier()
{
    if (track == nullptr)
        return;
    track->publishClipSnapshot();
    track->contentsLock.exit();
    track->contentsModifying.store(false);
}

//==============================================================================
Track::Track() : trackUid(Corvane::newEngineUid()), trackId(Corvane::takeEngineSerial()) {}

Track::~Track()
{
    beatsEngine.reset();
    instrumentModulationBridge.reset();
    effectSlots.clear();
    midiEffectSlots.clear();
    internalInstrument.reset();
    Corvane::PluginInstanceLifecycle::release(std::exchange(instrument, nullptr));
}

bool Track::operator==(const Track& other) const
{
    const auto near = [](float a, float b) { return std::abs(a - b) <= mixTolerance; };
    if (type.load() != other.type.load() || !near(volume.load(), other.volume.load()) ||
        !near(pan.load(), other.pan.load()) || mute.load() != other.mute.load() ||
        solo.load() != other.solo.load() || effectChainBypassed.load() != other.effectChainBypassed.load() ||
        !near(effectChainOutputGainDb.load(), other.effectChainOutputGainDb.load()) ||
        !near(instrumentOutputGainDb.load(), other.instrumentOutputGainDb.load()) ||
        !near(instrumentOutputPan.load(), other.instrumentOutputPan.load()) ||
        contents.size() != other.contents.size())
        return false;
    for (int i = 0; i < contents.size(); ++i)
    {
        const auto* a = contents.getUnchecked(i);
        const auto* b = other.contents.getUnchecked(i);
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !clipsEqual(*a, *b)))
            return false;
    }
    return true;
}

//==============================================================================
Track::DetachedResources Track::resetAndDetach()
{
    Corvane::RtSanity::check("Track::resetAndDetach");
    DetachedResources result;

    launcherResetRequested.store(1);
    type.store(0);

    {
        Corvane::RtSanity::check("Track::ContentsLockedModifier");
        contentsModifying.store(true);
        const juce::SpinLock::ScopedLockType scoped(contentsLock);
        while (!contents.isEmpty())
            contents.remove(contents.size() - 1);
        contents.minimiseStorageOverheads();
        midiPlaybackOffsetMs = 0;
        loopWindowStartSeconds = 0.0;
        loopWindowEndSeconds = -1.0;
        publishClipSnapshot();
    }
    contentsModifying.store(false);

    clearPlaybackNotes();
    clearPreviewNotesOverride();
    resetModulationTargets();
    midiState.clipNotes.clear();
    midiState.liveNotes.clear();
    midiState.pendingNoteOffs.clear();

    result.instrumentQuarantined = instrumentQuarantined.load();
    result.instrument = std::exchange(instrument, nullptr);

    refreshInstrumentModulationBridge();

    if (internalInstrument != nullptr)
    {
        internalInstrument->reset();
        result.internalInstrument = std::move(internalInstrument);
    }
    internalInstrumentId = {};

    if (beatsEngine != nullptr)
    {
        beatsEngine->resetVoices();
        result.beatsEngine = std::move(beatsEngine);
    }

    retireAllSlots(midiEffectSlots, midiEffectSlotsLock, retireSink, [this] { publishMidiEffectChain(); });
    retireAllSlots(effectSlots, effectSlotsLock, retireSink, [this] { publishEffectChain(); });

    frozen = false;
    publishFrozenAudio(nullptr, 0.0);
    frozenAudioKey = {};
    Corvane::RtSanity::check("Track::publishFrozenSlots");
    frozenSlots.publish(nullptr, blockCounter);
    frozenSlotsKey = {};

    instrumentDescription = juce::PluginDescription();
    instrumentLoadFailed = false;
    instrumentLoadError = {};

    midiFileName = "(empty)";
    trackUid = Corvane::newEngineUid();
    instrumentName = {};

    hasInstrument.store(false);
    instrumentQuarantined.store(false);
    instrumentCrashReported.store(false);
    instrumentGuarded.store(false);
    instrumentGeneration.fetch_add(1);
    instrumentOutputChannels.store(2);

    instrumentAuxTargets.clear();
    sidechainSourceId = 0;
    resolvedSidechainSource.store(-1);

    volume.store(1.0f);
    pan.store(0.0f);
    mute.store(false);
    solo.store(false);
    recordArmed.store(false);
    monitorEnabled.store(false);
    effectChainBypassed.store(false);
    effectChainOutputGainDb.store(0.0f);
    instrumentOutputGainDb.store(0.0f);
    instrumentOutputPan.store(0.0f);

    {
        const juce::SpinLock::ScopedLockType scoped(automationLanesLock);
        automationLanes.clear();
    }
    publishAutomationLanes();
    return result;
}

void Track::reset()
{
    auto detached = resetAndDetach();
    juce::ignoreUnused(detached);
}

const ClipSnapshot* Track::effectiveClipSnapshot() const noexcept
{
    if (const auto* isolation = renderIsolation.load(std::memory_order_acquire))
        return isolation->snapshot.get();
    return clipSnapshot.current();
}

const Track::PlaybackNotesPayload* Track::effectivePlaybackNotes() const noexcept
{
    if (const auto* isolation = renderIsolation.load(std::memory_order_acquire))
        return isolation->notes.get();
    return playbackNotes.current();
}

//==============================================================================
void Track::publishClipSnapshot()
{
    Corvane::RtSanity::check("Track::publishClipSnapshot");
    std::shared_ptr<ClipSnapshot> snapshot;
    try
    {
        snapshot = std::make_shared<ClipSnapshot>();
        snapshot->arrangementClips.reserve(static_cast<size_t>(contents.size()));
        for (const auto* clip : contents)
        {
            if (clip == nullptr)
                continue;
            auto entry = makeBaseEntry(*clip);
            if (clip->launcherScene < 0)
            {
                if (clip->type == 0 && clip->renderedAudio != nullptr &&
                    clip->renderedAudio->getNumSamples() > 0)
                {
                    entry.renderedAudio = clip->renderedAudio;
                    entry.renderedAudioSampleRate = clip->renderedAudioSampleRate;
                }
                if (!clip->clipAutomationLanes.empty())
                    entry.clipAutomation =
                        std::make_shared<const std::vector<AutomationLane>>(clip->clipAutomationLanes);
                raiseFlags(*snapshot, entry);
                snapshot->endBeat = std::max(snapshot->endBeat, clip->startBeat + clip->lengthBeats);
                snapshot->arrangementClips.push_back(std::move(entry));
            }
            else
            {
                raiseFlags(*snapshot, entry);
                entry.launcherScene = clip->launcherScene;
                if (clip->type == 0)
                {
                    const double cycle = clip->loopLengthBeats >= 0.0625 &&
                                                 clip->loopLengthBeats + beatTolerance < clip->lengthBeats
                                             ? clip->loopLengthBeats
                                             : clip->lengthBeats;
                    auto list = std::make_shared<const Corvane::LauncherNoteList>(
                        Corvane::buildLauncherNoteList(clip->notes, clip->contentStartOffset, cycle));
                    entry.notesHash = Corvane::hashLauncherNoteList(*list);
                    entry.notes = std::move(list);
                }
                snapshot->launcherClips.push_back(std::move(entry));
            }
        }
    }
    catch (...)
    {
        return; // nothing half built is ever published
    }
    clipSnapshot.publish(std::move(snapshot), blockCounter);
}

void Track::publishEffectChain()
{
    Corvane::RtSanity::check("Track::publishEffectChain");
    std::shared_ptr<EffectChainPayload> payload;
    try
    {
        payload = std::make_shared<EffectChainPayload>();
        payload->slots.reserve(static_cast<size_t>(effectSlots.size()));
        for (auto* slot : effectSlots)
        {
            if (slot == nullptr)
                continue;
            if (!slot->modulatorEngine.blockCounter)
                slot->modulatorEngine.blockCounter = blockCounter;
            if (slot->modulationBridge != nullptr && !slot->modulationBridge->blockCounter)
                slot->modulationBridge->blockCounter = blockCounter;
            payload->slots.push_back(slot);
        }
    }
    catch (...)
    {
        return;
    }
    effectChain.publish(std::move(payload), blockCounter);
}

void Track::publishMidiEffectChain()
{
    Corvane::RtSanity::check("Track::publishMidiEffectChain");
    std::shared_ptr<MidiChainPayload> payload;
    try
    {
        payload = std::make_shared<MidiChainPayload>();
        payload->slots.reserve(static_cast<size_t>(midiEffectSlots.size()));
        for (auto* slot : midiEffectSlots)
        {
            if (slot == nullptr)
                continue;
            if (!slot->modulatorEngine.blockCounter)
                slot->modulatorEngine.blockCounter = blockCounter;
            if (slot->modulationBridge != nullptr && !slot->modulationBridge->blockCounter)
                slot->modulationBridge->blockCounter = blockCounter;
            payload->slots.push_back({slot, slot->name, slot->bypass.load(), slot->solo.load()});
        }
    }
    catch (...)
    {
        return;
    }
    midiEffectChain.publish(std::move(payload), blockCounter);
}

void Track::publishAutomationLanes()
{
    Corvane::RtSanity::check("Track::publishAutomationLanes");
    std::shared_ptr<std::vector<AutomationLane>> lanes;
    try
    {
        lanes = std::make_shared<std::vector<AutomationLane>>(automationLanes);
    }
    catch (...)
    {
        return;
    }
    publishedAutomationLanes.publish(std::move(lanes), blockCounter);
}

void Track::publishFrozenAudio(std::shared_ptr<const juce::AudioBuffer<float>> buffer, double sampleRate)
{
    Corvane::RtSanity::check("Track::publishFrozenAudio");
    std::shared_ptr<FrozenAudio> payload;
    try
    {
        payload = std::make_shared<FrozenAudio>();
    }
    catch (...)
    {
        return; // the caller's buffer is left untouched
    }
    payload->buffer = std::move(buffer);
    payload->sampleRate = sampleRate;
    frozenAudio.publish(std::move(payload), blockCounter);
}

void Track::publishFrozenSlots(std::shared_ptr<const FrozenSlots> slots)
{
    Corvane::RtSanity::check("Track::publishFrozenSlots");
    frozenSlots.publish(std::move(slots), blockCounter);
}

void Track::clearPlaybackNotes()
{
    juce::MidiMessageSequence oldSequence;
    std::vector<NoteEvent> oldEvents;
    {
        const juce::SpinLock::ScopedLockType scoped(notesLock);
        oldSequence.swapWith(noteSequence);
        oldEvents.swap(noteEvents);
        noteEventsEndTime = 0.0;
        noteSequenceEndTime = 0.0;
    }
    std::shared_ptr<PlaybackNotesPayload> empty;
    try
    {
        empty = std::make_shared<PlaybackNotesPayload>();
    }
    catch (...)
    {
    }
    if (empty != nullptr)
        playbackNotes.publish(std::move(empty), blockCounter);
    notesHash = emptyNotesFingerprint;
    notesRevision.fetch_add(1);
}

bool Track::clearPreviewNotesOverride()
{
    Corvane::RtSanity::check("Track::clearPreviewNotesOverride");
    juce::MidiMessageSequence old;
    {
        const juce::SpinLock::ScopedLockType scoped(contentsLock);
        if (previewNotesOverrideClipId == 0)
            return false;
        previewNotesOverrideClipId = 0;
        old.swapWith(previewNotesOverride);
    }
    return true;
}

//==============================================================================
void Track::releaseResources()
{
    if (instrument != nullptr && !instrumentQuarantined.load())
        instrument->releaseResources();
    if (internalInstrument != nullptr)
        internalInstrument->reset();
    if (beatsEngine != nullptr)
        beatsEngine->resetVoices();
    for (auto* slot : midiEffectSlots)
        if (slot != nullptr)
            slot->release();
    for (auto* slot : effectSlots)
        if (slot != nullptr)
            slot->release();
}

void Track::clearInstrumentTail()
{
    const juce::ScopedLock scoped(instrumentLock);
    if (instrument != nullptr && !instrumentQuarantined.load() && !instrumentGuarded.load())
    {
        if (isClapInstance(*instrument))
            clapResetPending.store(true);
        else
            instrument->reset();
    }
    if (internalInstrument != nullptr)
        internalInstrument->reset();
    if (beatsEngine != nullptr)
        beatsEngine->resetVoices();
}

void Track::resetClapInstrument()
{
    if (instrument != nullptr && !instrumentQuarantined.load() && !instrumentGuarded.load() &&
        isClapInstance(*instrument))
        instrument->reset();
}

void Track::sizeDelayLine(int samplesPerChannel)
{
    delayLine.setSize(2, samplesPerChannel, false, true, false);
    delayLine.clear();
    delayWritePosition = 0;
}

void Track::setDelayOffsetSamples(std::int32_t samples)
{
    delayOffsetSamples.store(juce::jlimit(0, maxDelayOffsetSamples, static_cast<int>(samples)));
    const int n = delayOffsetSamples.load() + latencyCompensationSamples.load();
    const int length = (n < 2 ? 1 : n) + 1;
    if (delayLine.getNumSamples() != length || delayLine.getNumChannels() != 2)
        sizeDelayLine(length);
    delayWritePosition = 0;
}

void Track::setLatencyCompensationSamples(std::int32_t samples)
{
    latencyCompensationSamples.store(juce::jmax(0, static_cast<int>(samples)));
    const int n = delayOffsetSamples.load() + latencyCompensationSamples.load();
    const int m = n < 2 ? 1 : n;
    if (delayLine.getNumChannels() == 2 && delayLine.getNumSamples() > m)
    {
        delayLineRestartPending.store(true);
        return;
    }
    sizeDelayLine(m + 1);
}

bool Track::hasRetiredPayloads() const noexcept
{
    return clipSnapshot.hasRetired() || playbackNotes.hasRetired() || midiEffectChain.hasRetired() ||
           effectChain.hasRetired() || publishedAutomationLanes.hasRetired() || frozenAudio.hasRetired();
}

bool Track::drainExpiredPayloads()
{
    bool remaining = false;
    remaining = clipSnapshot.drainExpired(blockCounter) || remaining;
    remaining = playbackNotes.drainExpired(blockCounter) || remaining;
    remaining = midiEffectChain.drainExpired(blockCounter) || remaining;
    remaining = effectChain.drainExpired(blockCounter) || remaining;
    remaining = publishedAutomationLanes.drainExpired(blockCounter) || remaining;
    remaining = frozenAudio.drainExpired(blockCounter) || remaining;
    return remaining;
}

//==============================================================================
float Track::automationValueAt(const juce::String& parameterId, double beat) const
{
    for (const auto& lane : automationLanes)
        if (lane.parameterId == parameterId && !lane.points.empty())
            return Corvane::automationLaneValueAt(lane, beat);
    if (parameterId == "volume")
        return volume.load();
    if (parameterId == "pan")
        return (1.0f + pan.load()) * 0.5f;
    return 0.5f;
}

AutomationLane* Track::findAutomationLane(const juce::String& parameterId)
{
    for (auto& lane : automationLanes)
        if (lane.parameterId == parameterId)
            return &lane;
    return nullptr;
}

AutomationLane* Track::findOrCreateAutomationLane(const juce::String& parameterId)
{
    AutomationLane* lane = nullptr;
    {
        const juce::SpinLock::ScopedLockType scoped(automationLanesLock);
        if (auto* existing = findAutomationLane(parameterId))
            return existing;
        AutomationLane fresh;
        fresh.parameterId = parameterId;
        fresh.enabled = true;
        automationLanes.push_back(std::move(fresh));
        lane = &automationLanes.back();
    }
    publishAutomationLanes();
    return lane;
}

bool Track::hasAutomationPoints() const
{
    for (const auto& lane : automationLanes)
        if (!lane.points.empty())
            return true;
    return false;
}

bool Track::hasPublishedAutomation(const juce::String& parameterId) const
{
    const auto lanes = publishedAutomationLanes.load();
    if (lanes == nullptr)
        return false;
    for (const auto& lane : *lanes)
        if (lane.parameterId == parameterId && !lane.points.empty())
            return true;
    return false;
}

//==============================================================================
void Track::resetModulationTargets()
{
    auto table = std::make_shared<ModulatorEngine::TargetTable>();
    if (const auto published = modulatorEngine.targetTable.load())
        *table = *published;
    for (auto& row : table->rows)
    {
        for (auto& target : row.targets)
            target.active = 0;
        row.count = 0;
    }
    modulatorEngine.publishTargets(std::move(table));
    instrumentModulationOwner = nullptr;
}

void Track::refreshInstrumentModulationBridge()
{
    if (instrument == nullptr)
    {
        if (instrumentModulationBridge != nullptr)
            instrumentModulationBridge->clear();
        return;
    }
    if (instrumentModulationBridge == nullptr)
        instrumentModulationBridge = std::make_unique<VstModulationBridge>();
    if (!instrumentModulationBridge->blockCounter)
        instrumentModulationBridge->blockCounter = blockCounter;
    instrumentModulationBridge->bind(instrument);
}

bool Track::refreshInstrumentModulation()
{
    if (instrument == nullptr)
        return false;
    if (instrumentModulationBridge != nullptr && instrumentModulationBridge->getInstance() == instrument &&
        instrumentModulationBridge->getEntryCount() == instrument->getParameters().size())
        return false;
    resetModulationTargets();
    refreshInstrumentModulationBridge();
    return true;
}
