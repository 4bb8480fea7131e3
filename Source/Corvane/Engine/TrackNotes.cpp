#include "Corvane/Common/RtSanity.h"
#include "Corvane/Engine/NotePlacement.h"
#include "Corvane/Engine/Track.h"
#include "Corvane/Music/TempoMap.h"

#include <algorithm>

namespace
{
Track::NoteEventList makeEventList(const juce::MidiMessageSequence& sequence)
{
    Track::NoteEventList list;
    list.events.reserve(static_cast<size_t>(sequence.getNumEvents()));
    list.endTime = sequence.getEndTime();
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& message = sequence.getEventPointer(i)->message;
        list.events.push_back({message.getTimeStamp(), message});
    }
    std::stable_sort(list.events.begin(), list.events.end(),
                     [](const Track::NoteEvent& a, const Track::NoteEvent& b) { return a.time < b.time; });
    return list;
}

void collectTrackNotes(Track& track, juce::MidiMessageSequence& notes, juce::MidiMessageSequence& sustained,
                       const Corvane::TempoMap& tempo)
{
    for (const auto* clip : track.contents)
    {
        if (clip == nullptr || clip->type != 0 || clip->launcherScene >= 0 || clip->renderedAudio != nullptr)
            continue;
        const auto& source =
            track.previewNotesOverrideClipId != 0 && track.previewNotesOverrideClipId == clip->uniqueId
                ? track.previewNotesOverride
                : clip->notes;
        Corvane::placeClipNotes(source, tempo, notes, clip->startBeat, clip->contentStartOffset,
                                clip->lengthBeats, clip->loopLengthBeats);
        Corvane::placeSustainedNotes(source, Corvane::findSustainPedalLane(clip->clipAutomationLanes), tempo,
                                     sustained, clip->startBeat, clip->contentStartOffset, clip->lengthBeats,
                                     clip->loopLengthBeats);
    }
}
} // namespace

void Track::replacePlaybackNotes(juce::MidiMessageSequence notes, juce::MidiMessageSequence wrappedNotes,
                                 juce::MidiMessageSequence sustainedNotes,
                                 juce::MidiMessageSequence wrappedSustainedNotes, double offsetSeconds,
                                 double loopWindowStart, double loopWindowEnd)
{
    Corvane::RtSanity::check("Track::replacePlaybackNotes");
    notes.updateMatchedPairs();
    if (wrappedNotes.getNumEvents() > 0)
        wrappedNotes.updateMatchedPairs();

    auto payload = std::make_shared<PlaybackNotesPayload>();
    payload->offsetSeconds = offsetSeconds;
    payload->loopWindowStartSeconds = loopWindowStart;
    payload->loopWindowEndSeconds = loopWindowEnd;
    payload->wrappedNotes.swapWith(wrappedNotes);
    payload->sustainedNotes.swapWith(sustainedNotes);
    payload->wrappedSustainedNotes.swapWith(wrappedSustainedNotes);
    payload->wrappedNoteEvents = makeEventList(payload->wrappedNotes);
    payload->noteEvents = makeEventList(notes);
    payload->notes = notes;

    auto events = payload->noteEvents.events;
    const auto hash =
        Corvane::playbackNotesFingerprint(notes, payload->wrappedNotes, loopWindowStart, loopWindowEnd);
    const auto oldHash = std::exchange(notesHash, hash);
    std::vector<NoteEvent> oldEvents;
    {
        const juce::SpinLock::ScopedLockType scoped(notesLock);
        noteSequence.swapWith(notes);
        oldEvents.swap(noteEvents);
        noteEvents = std::move(events);
        noteEventsEndTime = payload->noteEvents.endTime;
        noteSequenceEndTime = noteEvents.empty() ? noteSequence.getEndTime() : noteEventsEndTime;
    }
    playbackNotes.publish(std::move(payload), blockCounter);
    if (hash != oldHash)
        notesRevision.fetch_add(1);
}

void Track::rebuildNotesFromContent(const Corvane::TempoMap& tempoMap)
{
    Corvane::RtSanity::check("Track::rebuildNotesFromContent");
    juce::MidiMessageSequence notes, sustained, wrapped, wrappedSustained;
    int offset = 0;
    double start = 0.0, end = -1.0;
    {
        const juce::SpinLock::ScopedLockType scoped(contentsLock);
        offset = midiPlaybackOffsetMs;
        start = loopWindowStartSeconds;
        end = loopWindowEndSeconds;
        if (type.load() != 3)
            collectTrackNotes(*this, notes, sustained, tempoMap);
    }
    for (auto* source : folderNoteSources)
    {
        if (source == nullptr || source == this)
            continue;
        const juce::SpinLock::ScopedLockType scoped(source->contentsLock);
        collectTrackNotes(*source, notes, sustained, tempoMap);
    }
    const auto window = Corvane::applyMidiPlaybackOffset(notes, offset, wrapped, start, end);
    if (sustained.getNumEvents() > 0)
        Corvane::applyMidiPlaybackOffset(sustained, offset, wrappedSustained, start, end);
    replacePlaybackNotes(std::move(notes), std::move(wrapped), std::move(sustained),
                         std::move(wrappedSustained), offset * 0.001, window.first, window.second);
}

void Track::rebuildNotesWithPlayers(const Corvane::TempoMap& tempoMap)
{
    rebuildNotesFromContent(tempoMap);
    const auto players = folderNotePlayers;
    for (auto* player : players)
        if (player != nullptr && player != this)
            player->rebuildNotesFromContent(tempoMap);
}

void Track::rebuildNotesWithPlayers(double bpm)
{
    rebuildNotesWithPlayers(Corvane::TempoMap(bpm));
}

void Track::publishPlaybackNotes(std::shared_ptr<const PlaybackNotesPayload> payload)
{
    playbackNotes.publish(std::move(payload), blockCounter);
}

std::int32_t Track::getMidiPlaybackOffsetMs()
{
    const juce::SpinLock::ScopedLockType scoped(contentsLock);
    return midiPlaybackOffsetMs;
}

void Track::setMidiPlaybackTiming(std::int32_t offsetMs, const Corvane::TempoMap& tempoMap,
                                  double loopStartSeconds, double loopEndSeconds)
{
    {
        const juce::SpinLock::ScopedLockType scoped(contentsLock);
        const int offset = std::clamp(offsetMs, -500, 500);
        if (offset == midiPlaybackOffsetMs && loopStartSeconds == loopWindowStartSeconds &&
            loopEndSeconds == loopWindowEndSeconds)
            return;
        const int old = std::exchange(midiPlaybackOffsetMs, offset);
        loopWindowStartSeconds = loopStartSeconds;
        loopWindowEndSeconds = loopEndSeconds;
        if (old == 0 && offset == 0)
            return;
    }
    if (type.load() == 3)
        rebuildNotesFromContent(tempoMap);
    else
        rebuildNotesWithPlayers(tempoMap);
}

bool Track::setFolderNoteSources(std::vector<Track*>& sources)
{
    Corvane::RtSanity::check("Track::setFolderNoteSources");
    if (sources == folderNoteSources)
        return false;
    folderNoteSources = std::move(sources);
    sources.clear();
    return true;
}

bool Track::setFolderNotePlayers(std::vector<Track*>& players)
{
    Corvane::RtSanity::check("Track::setFolderNotePlayers");
    if (players == folderNotePlayers)
        return false;
    folderNotePlayers = std::move(players);
    players.clear();
    return true;
}

void Track::setPreviewNotesOverride(std::int64_t clipId, juce::MidiMessageSequence notes)
{
    Corvane::RtSanity::check("Track::setPreviewNotesOverride");
    const juce::SpinLock::ScopedLockType scoped(contentsLock);
    previewNotesOverrideClipId = clipId;
    previewNotesOverride.swapWith(notes);
}

//==============================================================================
namespace
{
std::shared_ptr<const TrackRenderIsolation> finishIsolation(std::shared_ptr<ClipSnapshot> snapshot,
                                                            juce::MidiMessageSequence notes, int offsetMs)
{
    notes.updateMatchedPairs();
    if (offsetMs != 0)
    {
        Corvane::shiftNoteEvents(notes, offsetMs * 0.001);
        notes.updateMatchedPairs();
    }
    auto payload = std::make_shared<Track::PlaybackNotesPayload>();
    payload->offsetSeconds = offsetMs * 0.001;
    payload->noteEvents = makeEventList(notes);
    payload->notes.swapWith(notes);
    auto isolation = std::make_shared<TrackRenderIsolation>();
    isolation->snapshot = std::move(snapshot);
    isolation->notes = std::move(payload);
    return isolation;
}
} // namespace

std::shared_ptr<const TrackRenderIsolation>
Track::makeRenderIsolation(std::int64_t clipId, const Corvane::TempoMap& tempoMap, double lengthBeats)
{
    Corvane::RtSanity::check("Track::makeRenderIsolation");
    auto snapshot = std::make_shared<ClipSnapshot>();
    juce::MidiMessageSequence notes;
    int offset = 0;
    {
        const juce::SpinLock::ScopedLockType scoped(contentsLock);
        const TrackContent* found = nullptr;
        for (const auto* clip : contents)
            if (clip != nullptr && clip->uniqueId == clipId && clip->launcherScene < 0)
            {
                found = clip;
                break;
            }
        if (found == nullptr)
            return {};
        offset = midiPlaybackOffsetMs;
        auto entry = makeClipSnapshotBaseEntry(*found);
        const bool rendered =
            found->type == 0 && found->renderedAudio != nullptr && found->renderedAudio->getNumSamples() > 0;
        if (rendered)
        {
            entry.renderedAudio = found->renderedAudio;
            entry.renderedAudioSampleRate = found->renderedAudioSampleRate;
        }
        if (!found->clipAutomationLanes.empty())
            entry.clipAutomation =
                std::make_shared<const std::vector<AutomationLane>>(found->clipAutomationLanes);
        if (lengthBeats > 0.0)
            entry.lengthBeats = lengthBeats;
        raiseClipSnapshotFlags(*snapshot, entry);
        snapshot->endBeat = entry.startBeat + entry.lengthBeats;
        // The stored notes: a preview override never reaches a render.
        if (found->type == 0 && !rendered)
            Corvane::placeClipNotes(found->notes, tempoMap, notes, entry.startBeat, entry.contentStartOffset,
                                    entry.lengthBeats, entry.loopLengthBeats);
        snapshot->arrangementClips.push_back(std::move(entry));
    }
    return finishIsolation(std::move(snapshot), std::move(notes), offset);
}

std::shared_ptr<const TrackRenderIsolation>
Track::makeLauncherSlotRenderIsolation(std::int64_t clipId, bool loop, const Corvane::TempoMap& tempoMap)
{
    Corvane::RtSanity::check("Track::makeLauncherSlotRenderIsolation");
    auto snapshot = std::make_shared<ClipSnapshot>();
    juce::MidiMessageSequence notes;
    int offset = 0;
    {
        const juce::SpinLock::ScopedLockType scoped(contentsLock);
        const TrackContent* found = nullptr;
        for (const auto* clip : contents)
            if (clip != nullptr && clip->uniqueId == clipId && clip->launcherScene >= 0)
            {
                found = clip;
                break;
            }
        if (found == nullptr)
            return {};
        const double cycle =
            found->loopLengthBeats >= 0.0625 && found->loopLengthBeats + 1e-9 < found->lengthBeats
                ? found->loopLengthBeats
                : found->lengthBeats;
        if (!(cycle > 0.0))
            return {};
        offset = midiPlaybackOffsetMs;
        auto entry = makeClipSnapshotBaseEntry(*found);
        entry.startBeat = 0.0;
        entry.fadeInBeats = 0.0;
        entry.fadeOutBeats = 0.0;
        if (loop)
        {
            // Two cycles, so that the second carries the loop seam.
            entry.lengthBeats = 2.0 * cycle;
            entry.loopLengthBeats = cycle;
            if (found->type == 1)
                entry.loopCrossfadeSeconds = 0.005;
        }
        else
        {
            entry.lengthBeats = cycle;
            entry.loopLengthBeats = 0.0;
        }
        raiseClipSnapshotFlags(*snapshot, entry);
        snapshot->endBeat = entry.lengthBeats;
        if (found->type == 0)
            Corvane::placeClipNotes(found->notes, tempoMap, notes, 0.0, entry.contentStartOffset,
                                    entry.lengthBeats, loop ? cycle : 0.0);
        snapshot->arrangementClips.push_back(std::move(entry));
    }
    return finishIsolation(std::move(snapshot), std::move(notes), offset);
}
