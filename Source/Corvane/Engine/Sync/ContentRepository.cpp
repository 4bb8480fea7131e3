#include "Corvane/Engine/Sync/ContentRepository.h"

#include "Corvane/Common/JsonEquals.h"
#include "Corvane/Dsp/SampleEditRenderer.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/Sync/PitchRenderHandover.h"
#include "Corvane/Engine/Sync/StateStoreSync.h"
#include "Corvane/Store/AppState.h"
#include "Corvane/Store/RecordJson.h"

#include <unordered_set>
#include <vector>

namespace Corvane
{
void parseBeatsPattern(const CorvaneStore::ContentState& record, TrackContent::BeatsStepData& beats)
{
    beats = TrackContent::BeatsStepData();
    beats.beatsNumSteps = juce::jlimit(1, 64, record.beatsNumSteps);
    const auto grid = juce::StringArray::fromTokens(record.beatsGridData, "|", {});
    const auto velocities = juce::StringArray::fromTokens(record.beatsVelocityData, "|", {});
    const auto pans = juce::StringArray::fromTokens(record.beatsPanData, "|", {});
    for (int row = 0; row < 24; ++row)
    {
        if (row < grid.size())
        {
            const auto& text = grid[row];
            for (int step = 0; step < std::min(64, text.length()); ++step)
                beats.beatsGrid[row][step] = text[step] == '1';
        }
        if (row < velocities.size())
        {
            const auto values = juce::StringArray::fromTokens(velocities[row], ",", {});
            for (int step = 0; step < std::min(64, values.size()); ++step)
                beats.beatsVelocity[row][step] = values[step].getFloatValue();
        }
        if (row < pans.size())
        {
            const auto values = juce::StringArray::fromTokens(pans[row], ",", {});
            for (int step = 0; step < std::min(64, values.size()); ++step)
                beats.beatsPan[row][step] = values[step].getFloatValue();
        }
    }
}

void fillClipNotes(const juce::var& notesData, juce::MidiMessageSequence& notes)
{
    notes.clear();
    const auto* list = notesData.getArray();
    if (list == nullptr)
        return;
    for (const auto& note : *list)
    {
        if (!note.isObject() || static_cast<bool>(note.getProperty("muted", false)))
            continue;
        const int pitch = static_cast<int>(note.getProperty("note", -1));
        if (pitch < 0 || pitch > 127)
            continue;
        const double start = static_cast<double>(note.getProperty("start", 0.0));
        const double duration = static_cast<double>(note.getProperty("duration", 0.0));
        if (!std::isfinite(start) || !std::isfinite(duration) || duration <= 0.0)
            continue;
        const auto velocity = static_cast<juce::uint8>(
            juce::jlimit(1, 127, static_cast<int>(note.getProperty("velocity", 100))));
        notes.addEvent(juce::MidiMessage::noteOn(1, pitch, velocity), start);
        notes.addEvent(juce::MidiMessage::noteOff(1, pitch), start + duration);
    }
    notes.sort();
    notes.updateMatchedPairs();
}

void fillEngineClip(const CorvaneStore::ContentState& record, TrackContent& clip)
{
    clip.uniqueId = record.id;
    clip.sourceContentId = record.sourceContentId != 0 ? record.sourceContentId : record.id;
    clip.type = record.type;
    clip.name = record.name;
    clip.startBeat = record.startBeat;
    clip.lengthBeats = record.lengthBeats;
    clip.contentStartOffset = record.contentStartOffset;
    clip.loopLengthBeats = record.loopLengthBeats;
    clip.launcherScene = record.launcherScene;
    clip.lengthIsManual = record.lengthIsManual;
    clip.loopDisabled = record.loopDisabled;
    clip.sampleGain = record.sampleGain;
    clip.fadeInBeats = record.fadeInBeats;
    clip.fadeOutBeats = record.fadeOutBeats;
    clip.fadeInCurveY = record.fadeInCurveY;
    clip.fadeOutCurveY = record.fadeOutCurveY;
    clip.clipAutomationLanes.clear();
    if (record.type == CorvaneStore::ContentType::notes)
    {
        fillClipNotes(record.notesData, clip.notes);
        if (record.clipAutomationData.isArray())
            for (const auto& lane : CorvaneStore::automationLanesFromVar(record.clipAutomationData))
                clip.clipAutomationLanes.push_back(CorvaneStore::engineAutomationLane(lane));
    }
    else
    {
        clip.notes.clear();
    }
}
} // namespace Corvane

namespace CorvaneStore
{
namespace
{
constexpr int slotCount = HostAudioProcessor::trackSlotCount;

// The sample fields a pass always takes from the record, recording or not.
void copySampleRecordFields(const ContentState& record, TrackContent& clip)
{
    clip.sampleFilePath = record.sampleFilePath;
    Corvane::sampleEditOpsFromVar(clip, record.sampleEditOpsData);
    clip.slicePoints.clear();
    if (const auto* points = record.slicePointsData.getArray())
        for (const auto& point : *points)
            clip.slicePoints.push_back(static_cast<std::int64_t>(static_cast<juce::int64>(point)));
    clip.pitchEdits = record.pitchEditsData;
    clip.sampleReverse = record.sampleReverse;
    clip.sampleRemoveDc = record.sampleRemoveDc;
    clip.sampleReversePolarity = record.sampleReversePolarity;
    clip.sampleNormalize = record.sampleNormalize;
}
} // namespace

ContentRepository::ContentRepository(HostAudioProcessor& e, StateStoreSync& s)
    : engine(e), sync(s), pitchRenders(std::make_unique<PitchRenderHandover>(e))
{
}

ContentRepository::~ContentRepository()
{
    // No result may reach a clip once teardown has begun.
    pitchRenders.reset();
}

void ContentRepository::requestPitchRender(Track* track, TrackContent* clip)
{
    pitchRenders->requestPitchRender(track, clip);
}

int ContentRepository::settlePendingPitchRenders()
{
    return pitchRenders->settlePendingPitchRenders();
}

void ContentRepository::stashDecodedAudio(const juce::String& path, juce::AudioBuffer<float>&& buffer,
                                          double sampleRate)
{
    if (path.isEmpty() || !(sampleRate > 0.0) || buffer.getNumChannels() < 1 || buffer.getNumSamples() < 1)
        return;
    auto& entry = stash[path];
    entry.buffer = std::move(buffer);
    entry.sampleRate = sampleRate;
}

std::optional<ContentRepository::StashedDecodedAudio>
ContentRepository::takeStashedAudio(const juce::String& path)
{
    const auto found = stash.find(path);
    if (found == stash.end())
        return std::nullopt;
    auto taken = std::make_optional(std::move(found->second));
    stash.erase(found);
    return taken;
}

std::unique_ptr<TrackContent> ContentRepository::buildClip(const ContentState& record, TrackContent* old,
                                                           bool& needsPitchRequest)
{
    needsPitchRequest = false;
    auto clip = std::make_unique<TrackContent>();
    Corvane::fillEngineClip(record, *clip);
    // A take being written into the clip owns its timing, notes and audio until it is stored.
    const bool recording = old != nullptr && old->recordingInProgress &&
                           (old->type == ContentType::notes || old->type == ContentType::sample) &&
                           old->type == record.type;
    if (recording)
    {
        clip->recordingInProgress = true;
        clip->startBeat = old->startBeat;
        clip->sourceContentId = old->sourceContentId;
        clip->lengthBeats = old->lengthBeats;
        clip->contentStartOffset = old->contentStartOffset;
        clip->loopLengthBeats = old->loopLengthBeats;
        clip->loopDisabled = old->loopDisabled;
        if (record.type == ContentType::notes)
        {
            clip->notes = old->notes;
            clip->clipAutomationLanes = old->clipAutomationLanes;
        }
    }
    if (record.type == ContentType::sample)
    {
        if (recording)
            keepRecordingAudio(record, *clip, *old);
        else
            fillSampleAudio(record, *clip, old, needsPitchRequest);
    }
    else if (record.type == ContentType::beats)
        Corvane::parseBeatsPattern(record, clip->beats);
    if (record.type == ContentType::notes)
        fillSungAudio(record, *clip, old);
    return clip;
}

void ContentRepository::keepRecordingAudio(const ContentState& record, TrackContent& clip, TrackContent& old)
{
    copySampleRecordFields(record, clip);
    clip.pitchRenderGeneration.value = old.pitchRenderGeneration.value;
    // Neither reloaded nor rendered: the audio so far and its rate stay as the recorder left them.
    clip.sampleRate = old.sampleRate;
    clip.sampleLengthSeconds = old.sampleLengthSeconds;
    clip.sampleLoaded = old.sampleLoaded;
    clip.sourceBuffer = std::move(old.sourceBuffer);
    clip.sourceSampleRate = old.sourceSampleRate;
    clip.sourceSampleLengthSeconds = old.sourceSampleLengthSeconds;
    clip.sampleBuffer = old.sampleBuffer;
    clip.prePitchSampleBuffer = old.prePitchSampleBuffer;
}

void ContentRepository::fillSungAudio(const ContentState& record, TrackContent& clip, const TrackContent* old)
{
    clip.sungAudioFilePath = record.singerRenderedAudioPath;
    clip.sungAudioSignature = record.singerRenderedSignature;
    clip.sungAudioLoadedPath = record.singerRenderedAudioPath;
    if (old != nullptr && old->sungAudioLoadedPath == record.singerRenderedAudioPath)
    {
        clip.sungAudioBuffer = old->sungAudioBuffer;
        clip.sungAudioSampleRate = old->sungAudioSampleRate;
        return;
    }
    // A missing or unreadable file leaves the clip without sung audio; nothing is reported.
    const auto loaded = record.singerRenderedAudioPath.isEmpty()
                            ? Corvane::LoadedAudio{}
                            : audioFiles.load(record.singerRenderedAudioPath);
    clip.sungAudioBuffer = loaded.buffer;
    if (loaded.buffer != nullptr)
        clip.sungAudioSampleRate = loaded.sampleRate;
}

namespace
{
// Without edit operations the record's length is the file's: a different
// length means the file was written again (a finished take), so it is read anew.
bool recordedLengthChanged(const ContentState& record, const TrackContent& old)
{
    const auto* ops = record.sampleEditOpsData.getArray();
    return (ops == nullptr || ops->isEmpty()) && old.sourceSampleLengthSeconds > 0.0 &&
           std::abs(record.sampleLengthSeconds - old.sourceSampleLengthSeconds) > 0.000001;
}
} // namespace

void ContentRepository::fillSampleAudio(const ContentState& record, TrackContent& clip, TrackContent* old,
                                        bool& needsPitchRequest)
{
    copySampleRecordFields(record, clip);
    // A render asked for by the replaced clip must not match this clip's first request.
    if (old != nullptr)
        clip.pitchRenderGeneration.value = old->pitchRenderGeneration.value;

    const bool plainPlayback = clip.sampleEditOps.empty() && !clip.sampleReverse && !clip.sampleRemoveDc &&
                               !clip.sampleReversePolarity && !clip.sampleNormalize;

    // The material and its edit chain are unchanged: the previous clip's
    // decoded source and playable audio carry over, nothing is rendered.
    if (old != nullptr && old->type == ContentType::sample && old->sampleLoaded &&
        old->sampleFilePath == clip.sampleFilePath && old->sourceBuffer.getNumSamples() > 0 &&
        Corvane::jsonEquals(Corvane::sampleEditOpsToVar(*old), Corvane::sampleEditOpsToVar(clip)) &&
        old->sampleReverse == clip.sampleReverse && old->sampleRemoveDc == clip.sampleRemoveDc &&
        old->sampleReversePolarity == clip.sampleReversePolarity &&
        old->sampleNormalize == clip.sampleNormalize &&
        !(clip.sampleNormalize && std::abs(old->sampleGain - clip.sampleGain) > 0.000001f) &&
        !recordedLengthChanged(record, *old))
    {
        // The old clip is replaced in this pass; its source moves over.
        clip.sourceBuffer = std::move(old->sourceBuffer);
        clip.sourceSampleRate = old->sourceSampleRate;
        clip.sourceSampleLengthSeconds = old->sourceSampleLengthSeconds;
        clip.sampleRate = old->sampleRate;
        clip.sampleLengthSeconds = old->sampleLengthSeconds;
        clip.sampleLoaded = true;
        const bool corrected = old->prePitchSampleBuffer != nullptr;
        if (corrected && !old->pitchRenderPending.value &&
            Corvane::jsonEquals(old->pitchEdits, clip.pitchEdits))
        {
            clip.sampleBuffer = old->sampleBuffer;
            clip.prePitchSampleBuffer = old->prePitchSampleBuffer;
        }
        else
        {
            clip.sampleBuffer = corrected ? old->prePitchSampleBuffer : old->sampleBuffer;
            needsPitchRequest = true;
        }
        return;
    }

    // Audio an importer decoded is taken once; other files are shared through the cache.
    Corvane::LoadedAudio loaded;
    if (auto stashed = takeStashedAudio(record.sampleFilePath))
    {
        loaded.sampleRate = stashed->sampleRate;
        loaded.buffer = std::make_shared<const juce::AudioBuffer<float>>(std::move(stashed->buffer));
    }
    else
    {
        loaded = audioFiles.load(record.sampleFilePath);
    }
    if (loaded.buffer == nullptr)
    {
        clip.sampleRate = record.sampleRate;
        clip.sampleLengthSeconds = record.sampleLengthSeconds;
        clip.sampleLoaded = false;
        if (record.sampleFilePath.isNotEmpty())
            sync.reportProblem("sample:" + juce::String(record.id) + ":" + record.sampleFilePath,
                               "clip " + juce::String(record.id) + " names the sample '" +
                                   record.sampleFilePath + "', which could not be read; it plays silent");
        return;
    }

    clip.sourceBuffer.makeCopyOf(*loaded.buffer);
    clip.sourceSampleRate = loaded.sampleRate;
    clip.sourceSampleLengthSeconds = loaded.buffer->getNumSamples() / loaded.sampleRate;
    if (plainPlayback)
    {
        clip.sampleBuffer = std::move(loaded.buffer);
        clip.sampleRate = loaded.sampleRate;
        clip.sampleLengthSeconds = clip.sourceSampleLengthSeconds;
        clip.sampleLoaded = true;
    }
    else
    {
        juce::AudioBuffer<float> rendered;
        double renderedRate = loaded.sampleRate;
        double renderedSeconds = 0.0;
        bool renderedLoaded = false;
        Corvane::applySampleEditOps(clip.sourceBuffer, clip.sampleEditOps, clip.sampleRemoveDc,
                                    clip.sampleNormalize, clip.sampleReversePolarity, clip.sampleReverse,
                                    clip.sourceSampleRate, clip.sampleGain, rendered, renderedRate,
                                    renderedSeconds, renderedLoaded);
        if (renderedLoaded)
            clip.sampleBuffer = std::make_shared<const juce::AudioBuffer<float>>(std::move(rendered));
        clip.sampleRate = renderedRate;
        clip.sampleLengthSeconds = renderedLoaded ? renderedSeconds : 0.0;
        clip.sampleLoaded = renderedLoaded;
    }
    needsPitchRequest = clip.sampleLoaded;
}

void ContentRepository::syncContents(const AppState& state)
{
    auto& stats = sync.passStats();

    struct Change
    {
        std::vector<std::int64_t> removals;
        std::vector<std::unique_ptr<TrackContent>> additions;
        std::vector<std::pair<TrackContent*, std::unique_ptr<TrackContent>>> replacements;
        std::vector<std::pair<TrackContent*, bool>> pitchRequests; // clip, its pitch edits changed
    };
    std::unordered_map<Track*, Change> changes;

    // Another sync (the project loader's) may have made the engine's clips:
    // they are taken over on the first pass and compared like any other.
    if (previous == nullptr && entries.empty())
        for (int slot = 0; slot < slotCount; ++slot)
            if (auto* track = engine.trackSlots[static_cast<size_t>(slot)].get())
            {
                const juce::SpinLock::ScopedLockType scoped(track->contentsLock);
                for (auto* clip : track->contents)
                    if (clip != nullptr && entries.count(clip->uniqueId) == 0)
                        entries[clip->uniqueId] = {track, clip, nullptr};
            }

    // Removed contents first, so that a clip moved between tracks is taken
    // out of its old track in the same pass.
    std::vector<std::int64_t> gone;
    for (const auto& [id, entry] : entries)
        if (!state.contents.contains(id))
            gone.push_back(id);
    for (const auto id : gone)
    {
        auto& entry = entries[id];
        changes[entry.track].removals.push_back(id);
        entries.erase(id);
        ++stats.clipsRemoved;
    }

    for (const auto& item : state.contents)
    {
        const auto id = item.first;
        const auto& record = item.second;
        auto found = entries.find(id);
        Track* target = record.trackIndex >= 0 && record.trackIndex < slotCount
                            ? engine.trackSlots[static_cast<size_t>(record.trackIndex)].get()
                            : nullptr;
        if (found != entries.end() && found->second.record == &record && found->second.track == target)
            continue;

        if (target == nullptr)
        {
            sync.reportProblem("content-track:" + juce::String(id) + ":" + juce::String(record.trackIndex),
                               "clip " + juce::String(id) + " names track index " +
                                   juce::String(record.trackIndex) + ", which has no engine track; skipped");
            if (found != entries.end())
            {
                changes[found->second.track].removals.push_back(id);
                entries.erase(found);
                ++stats.clipsRemoved;
            }
            continue;
        }

        if (found != entries.end() && found->second.track != target)
        {
            changes[found->second.track].removals.push_back(id);
            entries.erase(found);
            found = entries.end();
        }

        bool needsPitchRequest = false;
        if (found == entries.end())
        {
            auto clip = buildClip(record, nullptr, needsPitchRequest);
            if (needsPitchRequest)
                changes[target].pitchRequests.emplace_back(clip.get(), !record.pitchEditsData.isVoid());
            entries[id] = {target, clip.get(), &record};
            changes[target].additions.push_back(std::move(clip));
            ++stats.clipsCreated;
        }
        else
        {
            auto clip = buildClip(record, found->second.clip, needsPitchRequest);
            if (needsPitchRequest)
                changes[target].pitchRequests.emplace_back(
                    clip.get(), !Corvane::jsonEquals(found->second.clip->pitchEdits, record.pitchEditsData));
            auto* old = found->second.clip;
            found->second.clip = clip.get();
            found->second.record = &record;
            changes[target].replacements.emplace_back(old, std::move(clip));
            ++stats.clipsRefreshed;
        }
    }

    std::vector<std::unique_ptr<TrackContent>> takenOut;
    for (auto& [track, change] : changes)
    {
        if (track == nullptr)
            continue;
        Track::ContentsLockedModifier modifier(track);
        for (const auto id : change.removals)
            for (int i = track->contents.size(); --i >= 0;)
                if (const auto* clip = track->contents.getUnchecked(i);
                    clip != nullptr && clip->uniqueId == id)
                {
                    takenOut.emplace_back(track->contents.removeAndReturn(i));
                    break;
                }
        for (auto& [old, clip] : change.replacements)
        {
            const int index = track->contents.indexOf(old);
            if (index >= 0)
                track->contents.set(index, clip.release(), true);
            else
                track->contents.add(clip.release());
        }
        for (auto& clip : change.additions)
            track->contents.add(clip.release());
        ++stats.clipSnapshotsPublished;
    }
    for (auto& [track, change] : changes)
    {
        rebuildNotes(track);
        // Installed audio plays uncorrected until its pitch render comes back.
        for (auto [clip, pitchChanged] : change.pitchRequests)
        {
            requestPitchRender(track, clip);
            const auto& told = pitchChanged ? onPitchEditsRendered : onSampleAudioRendered;
            if (told)
                told(clip->uniqueId);
        }
    }

    // A clip that moved to another track is the same entry again; the others
    // left the engine: the editors let go of them before they are destroyed.
    for (auto& clip : takenOut)
        if (entries.count(clip->uniqueId) == 0)
        {
            clip->cancelPitchRender();
            notifyContentRemoved(clip.get());
        }
    while (!takenOut.empty())
        takenOut.pop_back();

    previous = std::make_unique<AppState>(state);
}

void ContentRepository::notifyContentRemoved(TrackContent* clip)
{
    if (clip != nullptr && onContentRemoved)
        onContentRemoved(clip);
}

int ContentRepository::slotOf(const Track* track) const
{
    for (int slot = 0; slot < slotCount; ++slot)
        if (engine.trackSlots[static_cast<size_t>(slot)].get() == track)
            return slot;
    return -1;
}

TrackContent* ContentRepository::findEngineContent(std::int64_t id) const
{
    return findEngineContentAndTrack(id).second;
}

std::pair<int, TrackContent*> ContentRepository::findEngineContentAndTrack(std::int64_t id) const
{
    const auto found = entries.find(id);
    if (found == entries.end())
        return {-1, nullptr};
    const int slot = slotOf(found->second.track);
    return slot < 0 ? std::pair<int, TrackContent*>{-1, nullptr}
                    : std::pair<int, TrackContent*>{slot, found->second.clip};
}

std::map<std::int64_t, std::pair<int, TrackContent*>> ContentRepository::engineContentIndex() const
{
    std::map<std::int64_t, std::pair<int, TrackContent*>> index;
    for (int slot = 0; slot < slotCount; ++slot)
    {
        auto* track = engine.trackSlots[static_cast<size_t>(slot)].get();
        if (track == nullptr)
            continue;
        const juce::SpinLock::ScopedLockType scoped(track->contentsLock);
        for (auto* clip : track->contents)
            if (clip != nullptr)
                index[clip->uniqueId] = {slot, clip};
    }
    return index;
}

TrackContent* ContentRepository::createEngineContent(const ContentState& content)
{
    if (content.trackIndex < 0 || content.trackIndex >= slotCount)
        return nullptr;
    auto* track = engine.trackSlots[static_cast<size_t>(content.trackIndex)].get();
    if (track == nullptr)
        return nullptr;
    bool needsPitchRequest = false;
    auto clip = buildClip(content, nullptr, needsPitchRequest);
    auto* raw = clip.get();
    {
        Track::ContentsLockedModifier modifier(track);
        track->contents.add(clip.release());
    }
    // Not a store record: the next pass compares it by content, not identity.
    entries[content.id] = {track, raw, nullptr};
    rebuildNotes(track);
    if (needsPitchRequest)
        requestPitchRender(track, raw);
    return raw;
}

void ContentRepository::refreshEngineContent(const ContentState& content)
{
    const auto found = entries.find(content.id);
    if (found == entries.end())
        return;
    bool needsPitchRequest = false;
    auto clip = buildClip(content, found->second.clip, needsPitchRequest);
    auto* raw = clip.get();
    auto* track = found->second.track;
    {
        Track::ContentsLockedModifier modifier(track);
        const int index = track->contents.indexOf(found->second.clip);
        found->second.clip = clip.get();
        found->second.record = nullptr;
        if (index >= 0)
            track->contents.set(index, clip.release(), true);
        else
            track->contents.add(clip.release());
    }
    rebuildNotes(track);
    if (needsPitchRequest)
        requestPitchRender(track, raw);
}

void ContentRepository::removeEngineContent(std::int64_t id)
{
    const auto found = entries.find(id);
    if (found == entries.end())
        return;
    auto* track = found->second.track;
    auto* clip = found->second.clip;
    entries.erase(found);
    std::unique_ptr<TrackContent> taken;
    {
        Track::ContentsLockedModifier modifier(track);
        const int index = track->contents.indexOf(clip);
        if (index >= 0)
            taken.reset(track->contents.removeAndReturn(index));
    }
    if (taken != nullptr)
    {
        taken->cancelPitchRender();
        notifyContentRemoved(taken.get());
    }
    rebuildNotes(track);
}

void ContentRepository::rebuildNotes(Track* track)
{
    if (track != nullptr)
        track->rebuildNotesWithPlayers(engine.tempoMap);
}

void ContentRepository::syncContentSelection(const AppState&)
{
    // Engine clips carry no selection; the views read it from the store.
}

void ContentRepository::forgetTrack(const Track& track)
{
    for (auto it = entries.begin(); it != entries.end();)
        it = it->second.track == &track ? entries.erase(it) : std::next(it);
}
} // namespace CorvaneStore
