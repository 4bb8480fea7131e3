#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Engine/EngineSerials.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/MasterOutputLayouts.h"
#include "Corvane/Engine/Sync/StateStoreSync.h"
#include "Corvane/Store/AppState.h"
#include "Corvane/Store/StateQueries.h"

namespace CorvaneStore
{
namespace
{
ContentState captureClip(const TrackContent& clip, int slot)
{
    ContentState c;
    c.id = clip.uniqueId;
    c.sourceContentId = clip.sourceContentId != 0 ? clip.sourceContentId : clip.uniqueId;
    c.trackIndex = slot;
    c.type = (clip.type == 0 || clip.type == 3) ? clip.type : 1;
    c.name = clip.name;
    c.startBeat = clip.startBeat;
    c.lengthBeats = clip.lengthBeats;
    c.contentStartOffset = clip.contentStartOffset;
    c.loopLengthBeats = clip.loopLengthBeats;
    c.launcherScene = clip.launcherScene;
    if (c.type == ContentType::sample)
    {
        c.sampleRate = clip.sampleRate;
        c.sampleLengthSeconds = clip.sampleLengthSeconds;
        c.sampleGain = clip.sampleGain;
        c.sampleLoaded = clip.sampleLoaded;
        c.fadeInBeats = clip.fadeInBeats;
        c.fadeOutBeats = clip.fadeOutBeats;
        c.fadeInCurveY = clip.fadeInCurveY;
        c.fadeOutCurveY = clip.fadeOutCurveY;
    }
    else if (c.type == ContentType::beats)
    {
        const int steps = juce::jlimit(1, 64, clip.beats.beatsNumSteps);
        c.beatsNumSteps = steps;
        juce::StringArray grid, velocities, pans;
        for (int row = 0; row < 24; ++row)
        {
            juce::String cells;
            juce::StringArray v, p;
            for (int step = 0; step < steps; ++step)
            {
                cells << (clip.beats.beatsGrid[row][step] ? "1" : "0");
                v.add(juce::String(clip.beats.beatsVelocity[row][step], 2));
                p.add(juce::String(clip.beats.beatsPan[row][step], 3));
            }
            grid.add(cells);
            velocities.add(v.joinIntoString(","));
            pans.add(p.joinIntoString(","));
        }
        c.beatsGridData = grid.joinIntoString("|");
        c.beatsVelocityData = velocities.joinIntoString("|");
        c.beatsPanData = pans.joinIntoString("|");
    }
    else if (clip.notes.getNumEvents() > 0)
    {
        juce::Array<juce::var> notes;
        for (int i = 0; i < clip.notes.getNumEvents(); ++i)
        {
            const auto* event = clip.notes.getEventPointer(i);
            if (!event->message.isNoteOn())
                continue;
            const double start = event->message.getTimeStamp();
            const double end =
                event->noteOffObject != nullptr ? event->noteOffObject->message.getTimeStamp() : start;
            auto* note = new juce::DynamicObject();
            note->setProperty("note", event->message.getNoteNumber());
            note->setProperty("velocity", static_cast<int>(event->message.getVelocity()));
            note->setProperty("start", start);
            note->setProperty("duration", std::max(end - start, 1.0 / 32.0));
            notes.add(juce::var(note));
        }
        c.notesData = juce::var(notes);
    }
    return c;
}
} // namespace

AppState StateStoreSync::captureState() const
{
    auto state = makeDefaultAppState(0);
    auto& g = state.global;
    g.bpm = engine.tempoBpm.load();
    g.masterVolume = engine.masterVolume.load();
    g.masterPan = engine.masterPan.load();
    g.masterLayout = static_cast<MasterLayout>(Corvane::sanitizeMasterLayout(engine.masterLayout.load()));
    {
        std::vector<AutomationLaneState> lanes;
        for (const auto& lane : engine.masterAutomationLanes)
            lanes.push_back(captureAutomationLane(lane));
        g.masterAutomationLanes = CowVector<AutomationLaneState>(std::move(lanes));
    }
    if (engine.tempoMap.getPoints().size() > 1)
        g.tempoPoints = CowVector<Corvane::TempoPoint>(engine.tempoMap.getPoints());
    if (engine.meterMap.getPoints().size() > 1)
        g.meterPoints = CowVector<Corvane::MeterPoint>(engine.meterMap.getPoints());

    const double rate = std::max(engine.currentSampleRate.load(), 1.0);
    state.transport.isPlaying = engine.playing.load();
    state.transport.isRecording = false;
    state.transport.positionSeconds = static_cast<double>(engine.playPositionSamples.load()) / rate;
    state.transport.positionBeats = engine.tempoMap.secondsToBeats(state.transport.positionSeconds);
    g.isLoopingEnabled = engine.loopEnabled.load();
    g.loopStartBeat = engine.tempoMap.secondsToBeats(engine.loopState.startSeconds.load());
    const double loopEnd = engine.loopState.endSeconds.load();
    g.loopEndBeat = loopEnd < 0.0 ? -1.0 : engine.tempoMap.secondsToBeats(loopEnd);
    g.loopOwnerContentId = engine.loopState.ownsTransport() ? engine.loopState.previewTarget.load() : 0;

    state.tracks = {};
    state.contents = {};
    for (int slot = 0; slot < HostAudioProcessor::trackSlotCount; ++slot)
    {
        auto* t = engine.trackSlots[static_cast<size_t>(slot)].get();
        if (t == nullptr || (t->contents.isEmpty() && t->instrument == nullptr && t->effectSlots.isEmpty() &&
                             t->midiEffectSlots.isEmpty()))
            continue;
        TrackState s;
        s.index = slot;
        const auto kind = t->type.load();
        s.type = static_cast<TrackState::Type>((kind == 0 || kind == 2 || kind == 3) ? kind : 1);
        s.trackUid = t->trackUid;
        s.volume = t->volume.load();
        s.pan = t->pan.load();
        s.mute = t->mute.load();
        s.solo = t->solo.load();
        s.armed = t->recordArmed.load();
        s.monitor = t->monitorEnabled.load();
        s.effectChainBypassed = t->effectChainBypassed.load();
        s.audioInputChannelIndex = t->audioInputChannelIndex.load();
        s.audioInputStereo = t->audioInputStereo.load();
        s.audioInputGainDb = t->audioInputGainDb.load();
        s.midiPlaybackOffsetMs = t->midiPlaybackOffsetMs;
        if (t->instrument != nullptr)
            s.instrumentPluginPath = t->instrumentDescription.fileOrIdentifier;
        s.internalInstrumentId = t->internalInstrumentId;
        if (t->internalInstrument != nullptr)
            s.internalInstrumentState = t->internalInstrument->getState();
        s.effectChainOutputGainDb = t->effectChainOutputGainDb.load();
        s.instrumentOutputGainDb = t->instrumentOutputGainDb.load();
        s.instrumentOutputPan = t->instrumentOutputPan.load();
        for (const auto& lane : t->automationLanes)
            s.automationLanes.push_back(captureAutomationLane(lane));
        for (auto* slotPtr : t->effectSlots)
        {
            if (slotPtr == nullptr)
                continue;
            if (slotPtr->uid.isEmpty())
                slotPtr->uid = Corvane::newEngineUid();
            EffectSlotState e;
            e.uid = slotPtr->uid;
            e.name = slotPtr->name;
            e.mixLevel = slotPtr->mixLevel.load();
            e.pan = slotPtr->pan.load();
            e.mute = slotPtr->mute.load();
            e.solo = slotPtr->solo.load();
            e.isInternal = slotPtr->isInternal;
            e.internalPluginId = slotPtr->internalPluginId;
            s.effects.push_back(e);
        }
        {
            const juce::SpinLock::ScopedLockType scoped(t->contentsLock);
            for (const auto* clip : t->contents)
            {
                if (clip == nullptr)
                    continue;
                state.contents.set(clip->uniqueId, captureClip(*clip, slot));
                s.contentIds.push_back(clip->uniqueId);
                state.nextContentId = std::max<juce::int64>(state.nextContentId, clip->uniqueId + 1);
            }
        }
        s.trackId = state.nextTrackId++;
        state.tracks.push_back(std::move(s));
    }
    return state;
}
} // namespace CorvaneStore
