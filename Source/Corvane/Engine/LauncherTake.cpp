#include "Corvane/Engine/LauncherTake.h"

#include "Corvane/Common/RtSanity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvane
{
namespace
{
constexpr double largest = std::numeric_limits<double>::max();

bool isNoteOffEvent(const LauncherNoteEvent& e) noexcept
{
    const int kind = e.data[0] & 0xF0;
    return e.size == 3 && (kind == 0x80 || (kind == 0x90 && e.data[2] == 0));
}

bool isNoteOnEvent(const LauncherNoteEvent& e) noexcept
{
    return e.size == 3 && (e.data[0] & 0xF0) == 0x90 && e.data[2] > 0;
}

double foldIntoCycle(double x, double cycle, double& cycles) noexcept
{
    cycles = std::floor(x / cycle);
    double r = x - cycles * cycle;
    if (r < 0.0)
    {
        cycles -= 1.0;
        r += cycle;
    }
    else if (r >= cycle)
    {
        cycles += 1.0;
        r -= cycle;
    }
    return r;
}
} // namespace

//==============================================================================
void LauncherTake::reserveEvents()
{
    if (events.capacity() < static_cast<std::size_t>(eventCapacity))
    {
        LauncherNoteList grown;
        grown.reserve(static_cast<std::size_t>(eventCapacity));
        grown.insert(grown.end(), events.begin(), events.end());
        events.swap(grown);
    }
}

void LauncherTake::prepareMidi(std::int32_t midiLatency, std::int32_t lengthBars, bool launchAfter,
                               double earlyWindow)
{
    RtSanity::check("LauncherTake::prepareMidi");
    reserveEvents();
    events.clear();
    audio = false;
    latencySamples = 0;
    midiLatencySamples = midiLatency;
    earlyWindowBeats = std::isfinite(earlyWindow) ? std::max(earlyWindow, 0.0) : 0.25;
    noteFeedReadCount = noteFeedWriteCount.load(std::memory_order_acquire);
    recordLengthBars = static_cast<std::uint32_t>(lengthBars) <= 32u ? lengthBars : 0;
    launchWhenDone = launchAfter;
    overdub = false;
}

void LauncherTake::prepareMidi(std::int32_t midiLatency)
{
    RtSanity::check("LauncherTake::prepareMidi");
    reserveEvents();
    events.clear();
    audio = false;
    latencySamples = 0;
    midiLatencySamples = midiLatency;
    earlyWindowBeats = 0.25;
    noteFeedReadCount = noteFeedWriteCount.load(std::memory_order_acquire);
    recordLengthBars = 0;
    launchWhenDone = false;
    overdub = true;
}

bool LauncherTake::prepareAudio(const AudioRecordingLane::ArmRequest& request, std::int32_t capacitySamples,
                                std::int32_t latency, std::int32_t lengthBars, bool launchAfter)
{
    RtSanity::check("LauncherTake::prepareAudio");
    events.clear();
    audio = true;
    overdub = false;
    latencySamples = std::max(latency, 0);
    midiLatencySamples = 0;
    recordLengthBars = static_cast<std::uint32_t>(lengthBars) <= 32u ? lengthBars : 0;
    launchWhenDone = launchAfter;
    // Kept in memory only: the controller commits the clip from the lane.
    const bool armed =
        lane.arm(request, std::max(capacitySamples, 1), 200, TakeStreamTarget{juce::File(), 32}, 0.0);
    if (armed)
        audioArmCount.fetch_add(1);
    return armed;
}

void LauncherTake::releaseStorage()
{
    RtSanity::check("LauncherTake::releaseStorage");
    if (lane.disarm(1000))
        lane.releaseBuffer();
    events.clear();
}

//==============================================================================
void LauncherTake::resetMidiTables() noexcept
{
    for (int c = 0; c < 16; ++c)
    {
        pedalDown[c] = false;
        for (int n = 0; n < 128; ++n)
        {
            noteHeld[c][n] = false;
            noteHeldByPedal[c][n] = false;
            noteStartShift[c][n] = 0.0;
            closedAtEnd[c][n] = false;
            lastNoteOff[c][n] = -1.0;
        }
    }
    heldNotes = 0;
    preRollCount = 0;
    preRollClock = 0.0;
}

void LauncherTake::resetForBegin() noexcept
{
    audioArmSeen = audioArmCount.load();
    endScheduled = false;
    playbackHold = false;
    eventsOverflowed = false;
    progress.store(0.0f, std::memory_order_relaxed);
    endBeat = 0.0;
    loopBeats = 0.0;
    startSample = 0;
    endSample = 0;
    tailEndSample = 0;
    settleBlocks = 0;
    settleSamples = 0;
    overdubLengthBeats = 0.0;
    noteCountAtEnd = 0;
    events.clear();
    resetMidiTables();
}

void LauncherTake::beginWaiting(std::int64_t clip, std::int64_t track, std::int32_t launcherScene,
                                bool withTransport, double start) noexcept
{
    resetForBegin();
    clipId = clip;
    trackId = track;
    scene = launcherScene;
    startsWithTransport = withTransport;
    startBeat = start;
    setState(waiting);
}

void LauncherTake::beginOverdubWaiting(std::int64_t clip, std::int64_t track, std::int32_t launcherScene,
                                       bool withTransport, double start, double cycleBeats) noexcept
{
    beginWaiting(clip, track, launcherScene, withTransport, start);
    loopBeats = cycleBeats;
}

void LauncherTake::beginOverdub(std::int64_t clip, std::int64_t track, std::int32_t launcherScene,
                                double clipStartBeat, double cycleBeats) noexcept
{
    resetForBegin();
    clipId = clip;
    trackId = track;
    scene = launcherScene;
    startsWithTransport = false;
    startBeat = clipStartBeat;
    loopBeats = cycleBeats;
    playbackHold = true;
    setState(recording);
}

void LauncherTake::startOverdub(double clipStartBeat) noexcept
{
    if (!overdub || getState() != waiting)
        return;
    if (clipStartBeat != startBeat)
    {
        // Held notes keep their place on the launcher clock.
        const double shift = startBeat - clipStartBeat;
        for (int c = 0; c < 16; ++c)
            for (int n = 0; n < 128; ++n)
                if (noteHeld[c][n] || noteHeldByPedal[c][n])
                    noteStart[c][n] += shift;
    }
    startBeat = clipStartBeat;
    startsWithTransport = false;
    playbackHold = true;
    setState(recording);
}

void LauncherTake::finishOverdub(double lengthBeats) noexcept
{
    if (!overdub || getState() != recording)
        return;
    overdubLengthBeats = lengthBeats > 0.0 ? lengthBeats : 0.0;
    endBeat = startBeat + overdubLengthBeats;
    endScheduled = false;
    closeHeldNotes(overdubLengthBeats);
    beginSettle();
    setState(finishing);
}

void LauncherTake::beginSettle() noexcept
{
    settleBlocks = 2;
    settleSamples = std::max(midiLatencySamples, 0);
}

bool LauncherTake::buildPlaybackEntry(double sampleRate) noexcept
{
    playbackEntry = ClipSnapshot::Entry();
    playbackEntry.clipId = clipId;
    playbackEntry.lengthBeats = loopBeats;
    playbackEntry.startBeat = 0.0;
    playbackEntry.contentStartOffset = 0.0;
    playbackEntry.loopLengthBeats = 0.0;
    playbackEntry.launcherScene = scene;
    if (audio)
    {
        if (!(sampleRate > 0.0) || startSample >= endSample)
            return false;
        const int start = startSample + latencySamples;
        const int length = endSample - startSample;
        const int channels = std::min(lane.getNumChannels(), 2);
        if (channels <= 0 || start < 0 || length <= 0 ||
            static_cast<std::int64_t>(start) + length > lane.getCapacity())
            return false;
        float* data[2] = {lane.channelData(0), lane.channelData(1)};
        audioView.setDataToReferTo(data, channels, start, length);
        playbackEntry.contentType = 1;
        playbackEntry.audioReady = true;
        playbackEntry.sampleRate = sampleRate;
        playbackEntry.sampleGain = 1.0f;
        // Refers to the lane without owning it; the adapter drops every
        // reference before the take is released.
        playbackEntry.sampleBuffer =
            std::shared_ptr<const juce::AudioBuffer<float>>(std::shared_ptr<void>(), &audioView);
        return true;
    }
    playbackEntry.contentType = 0;
    playbackEntry.notes = std::shared_ptr<const LauncherNoteList>(std::shared_ptr<void>(), &events);
    playbackEntry.notesHash = hashLauncherNoteList(events);
    return true;
}

//==============================================================================
double LauncherTake::recordingLimit() const noexcept
{
    if (loopBeats > 0.0)
        return loopBeats;
    if (endScheduled)
        return endBeat - startBeat;
    return largest;
}

double LauncherTake::takeLengthBeats() const noexcept
{
    return overdub ? overdubLengthBeats : loopBeats;
}

void LauncherTake::refreshPlaybackHash() noexcept
{
    if (!audio && playbackHold && playbackEntry.notes.get() == &events)
        playbackEntry.notesHash = hashLauncherNoteList(events);
}

void LauncherTake::writeNoteFeed(double start, double end, int note, int velocity) noexcept
{
    const auto count = noteFeedWriteCount.load(std::memory_order_relaxed);
    auto& record = noteFeed[static_cast<std::size_t>(static_cast<std::uint32_t>(count) % noteFeedCapacity)];
    record.sequence.store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    record.startBeat.store(start, std::memory_order_relaxed);
    record.endBeat.store(end, std::memory_order_relaxed);
    record.noteAndVelocity.store(((velocity & 0x7F) << 8) | (note & 0x7F), std::memory_order_relaxed);
    record.sequence.store(count + 1, std::memory_order_release);
    noteFeedWriteCount.store(count + 1, std::memory_order_release);
}

int LauncherTake::readNoteFeed(FeedNote* out, int maxCount) noexcept
{
    const auto end = noteFeedWriteCount.load(std::memory_order_acquire);
    if (static_cast<std::uint32_t>(end - noteFeedReadCount) > static_cast<std::uint32_t>(noteFeedCapacity))
        noteFeedReadCount = end - noteFeedCapacity;
    int written = 0;
    while (noteFeedReadCount != end && written < maxCount)
    {
        const auto& record = noteFeed[static_cast<std::size_t>(static_cast<std::uint32_t>(noteFeedReadCount) %
                                                               noteFeedCapacity)];
        const auto expected = noteFeedReadCount + 1;
        const auto before = record.sequence.load(std::memory_order_acquire);
        FeedNote note;
        note.startBeat = record.startBeat.load(std::memory_order_relaxed);
        note.endBeat = record.endBeat.load(std::memory_order_relaxed);
        const auto packed = record.noteAndVelocity.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        const auto after = record.sequence.load(std::memory_order_relaxed);
        if (before == expected && after == expected)
        {
            note.note = packed & 0x7F;
            note.velocity = (packed >> 8) & 0x7F;
            out[written++] = note;
        }
        ++noteFeedReadCount;
    }
    return written;
}

void LauncherTake::insertEvent(std::uint8_t status, std::uint8_t note, std::uint8_t velocity,
                               double beat) noexcept
{
    if (events.size() >= events.capacity())
    {
        eventsOverflowed = true;
        return;
    }
    LauncherNoteEvent event;
    event.beat = beat;
    event.data[0] = status;
    event.data[1] = note;
    event.data[2] = velocity;
    event.size = 3;
    std::size_t at = events.size();
    if (isNoteOffEvent(event))
    {
        const int ownOn = 0x90 | (status & 0x0F);
        while (at > 0)
        {
            const auto& before = events[at - 1];
            if (isNoteOnEvent(before) && before.data[0] == ownOn && before.data[1] == note)
                break;
            if (before.size != 3 || before.beat > beat || (before.beat == beat && isNoteOnEvent(before)))
                --at;
            else
                break;
        }
    }
    else
    {
        while (at > 0 && events[at - 1].beat > beat)
            --at;
    }
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(at), event);
}

void LauncherTake::moveNoteOffEarlier(int channel, int note, double beat) noexcept
{
    for (std::size_t i = events.size(); i > 0; --i)
    {
        const auto& e = events[i - 1];
        if (!(e.beat > beat))
            return;
        if (isNoteOffEvent(e) && (e.data[0] & 0x0F) == channel && e.data[1] == note)
        {
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(i - 1));
            insertEvent(static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(note), 0, beat);
            lastNoteOff[channel][note] = beat;
            return;
        }
    }
}

void LauncherTake::closeOverdubNote(int channel, int note, std::uint8_t velocity, double start,
                                    double end) noexcept
{
    const double cycle = loopBeats;
    if (!(cycle > 0.0))
        return;
    double cycles = 0.0;
    const double s = foldIntoCycle(std::max(start, 0.0), cycle, cycles);
    insertEvent(static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(note),
                velocity == 0 ? 1 : velocity, s);
    // A note that crosses the end of the cycle is cut there.
    const double e = std::min(std::max(end - cycles * cycle, s), cycle);
    insertEvent(static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(note), 0, e);
    writeNoteFeed(s, e, note, velocity);
}

void LauncherTake::closeNote(int channel, int note, double beat, double cap) noexcept
{
    if (!noteHeld[channel][note] && !noteHeldByPedal[channel][note])
        return;
    if (overdub)
    {
        closeOverdubNote(channel, note, noteVelocity[channel][note], noteStart[channel][note],
                         std::max(beat + noteStartShift[channel][note], 0.0));
        noteStartShift[channel][note] = 0.0;
    }
    else
    {
        const double end =
            std::max(std::min({recordingLimit(), cap, beat + noteStartShift[channel][note]}), 0.0);
        insertEvent(static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(note), 0, end);
        lastNoteOff[channel][note] = end;
        noteStartShift[channel][note] = 0.0;
        writeNoteFeed(noteStart[channel][note], end, note, noteVelocity[channel][note]);
    }
    noteHeld[channel][note] = false;
    noteHeldByPedal[channel][note] = false;
    heldNotes = std::max(heldNotes - 1, 0);
}

void LauncherTake::recordMidiEvent(const std::uint8_t* bytes, std::int32_t size, double beat) noexcept
{
    if (bytes == nullptr || size < 2 || audio || !std::isfinite(beat))
        return;
    const auto current = getState();
    bool late = false;
    if (current == waiting)
    {
        if (startsWithTransport)
            return;
    }
    else if (current == recording)
    {
        if (endScheduled && beat >= endBeat - startBeat)
            return;
    }
    else if (current == finishing)
    {
        if (!(beat < takeLengthBeats()))
            return;
        late = true;
    }
    else
    {
        return;
    }

    const std::uint8_t status = bytes[0];
    const int kind = status & 0xF0;
    const int c = status & 0x0F;
    const int n = bytes[1] & 0x7F;
    if (kind == 0x90 && size >= 3 && bytes[2] > 0)
    {
        if (beat < -earlyWindowBeats)
            return;
        const double start = std::max(beat, 0.0);
        closeNote(c, n, beat, start);
        if (!overdub && start < lastNoteOff[c][n])
            moveNoteOffEarlier(c, n, start);
        // Room for the note-offs of every held note (pairs for an overdub).
        const auto needed = events.size() + static_cast<std::size_t>(heldNotes) * (overdub ? 2u : 1u) + 2u;
        if (needed > events.capacity())
        {
            eventsOverflowed = true;
            return;
        }
        const auto velocity = bytes[2];
        noteStart[c][n] = start;
        noteVelocity[c][n] = velocity;
        noteStartShift[c][n] = start - beat;
        if (!overdub)
        {
            insertEvent(static_cast<std::uint8_t>(0x90 | c), static_cast<std::uint8_t>(n), velocity, start);
            writeNoteFeed(start, -1.0, n, velocity);
        }
        else
        {
            double folded = start;
            if (loopBeats > 0.0)
            {
                double cycles = 0.0;
                folded = foldIntoCycle(start, loopBeats, cycles);
            }
            writeNoteFeed(folded, -1.0, n, velocity);
        }
        noteHeld[c][n] = true;
        ++heldNotes;
        if (late)
        {
            closeNote(c, n, takeLengthBeats(), largest);
            refreshPlaybackHash();
        }
        return;
    }
    if (kind == 0xB0 && size >= 3 && bytes[1] == 64)
    {
        if (bytes[2] >= 64)
        {
            pedalDown[c] = true;
            return;
        }
        pedalDown[c] = false;
        for (int note = 0; note < 128; ++note)
            if (noteHeldByPedal[c][note])
                closeNote(c, note, beat, largest);
        return;
    }
    const bool noteOff = kind == 0x80 || (kind == 0x90 && size >= 3 && bytes[2] == 0);
    if (!noteOff)
        return;
    if (noteHeld[c][n])
    {
        if (pedalDown[c])
        {
            noteHeld[c][n] = false;
            noteHeldByPedal[c][n] = true;
        }
        else
        {
            closeNote(c, n, beat, largest);
        }
        return;
    }
    if (late && !overdub && closedAtEnd[c][n])
    {
        closedAtEnd[c][n] = false;
        const double t = std::max(beat + closedAtEndShift[c][n], noteStart[c][n]);
        if (lastNoteOff[c][n] > t)
        {
            moveNoteOffEarlier(c, n, t);
            refreshPlaybackHash();
        }
    }
}

void LauncherTake::closeHeldNotes(double lengthBeats) noexcept
{
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n)
        {
            if (!noteHeld[c][n] && !noteHeldByPedal[c][n])
                continue;
            const double shift = noteStartShift[c][n];
            if (!overdub)
            {
                if (noteHeld[c][n] && !pedalDown[c])
                {
                    closedAtEnd[c][n] = true;
                    closedAtEndShift[c][n] = shift;
                }
                const double end = std::max(std::min(recordingLimit(), lengthBeats + shift), 0.0);
                insertEvent(static_cast<std::uint8_t>(0x80 | c), static_cast<std::uint8_t>(n), 0, end);
                lastNoteOff[c][n] = end;
                noteStartShift[c][n] = 0.0;
                writeNoteFeed(noteStart[c][n], end, n, noteVelocity[c][n]);
            }
            else if (loopBeats > 0.0)
            {
                closeOverdubNote(c, n, noteVelocity[c][n], noteStart[c][n],
                                 std::max(lengthBeats + shift, 0.0));
            }
            noteHeld[c][n] = false;
            noteHeldByPedal[c][n] = false;
            heldNotes = std::max(heldNotes - 1, 0);
        }
    for (auto& down : pedalDown)
        down = false;
    heldNotes = 0;
}

void LauncherTake::pullBackTrailingEvents(double lengthBeats) noexcept
{
    std::size_t first = events.size();
    while (first > 0 && events[first - 1].beat > lengthBeats)
        --first;
    for (std::size_t i = first; i < events.size(); ++i)
        if (isNoteOnEvent(events[i]))
            return;
    for (std::size_t i = first; i < events.size(); ++i)
        events[i].beat = lengthBeats;
}

void LauncherTake::rememberPreRollEvent(const std::uint8_t* bytes, std::int32_t size, double time) noexcept
{
    if (audio || bytes == nullptr || size < 2)
        return;
    const int kind = bytes[0] & 0xF0;
    const bool kept = kind == 0x80 || kind == 0x90 || (kind == 0xB0 && size >= 3 && bytes[1] == 64);
    if (!kept)
        return;
    if (preRollCount >= preRollCapacity)
    {
        for (int i = 1; i < preRollCapacity; ++i)
            preRoll[static_cast<std::size_t>(i - 1)] = preRoll[static_cast<std::size_t>(i)];
        preRollCount = preRollCapacity - 1;
    }
    auto& record = preRoll[static_cast<std::size_t>(preRollCount++)];
    record.time = time;
    record.size = std::min(size, 3);
    for (int i = 0; i < 3; ++i)
        record.bytes[i] = i < record.size ? bytes[i] : 0;
}

void LauncherTake::flushPreRoll(double beatsPerSample, double now) noexcept
{
    if (getState() == waiting)
        return;
    if (now < 0.0)
        now = preRollClock;
    // Stable insertion sort by time.
    for (int i = 1; i < preRollCount; ++i)
    {
        const auto record = preRoll[static_cast<std::size_t>(i)];
        int j = i;
        while (j > 0 && preRoll[static_cast<std::size_t>(j - 1)].time > record.time)
        {
            preRoll[static_cast<std::size_t>(j)] = preRoll[static_cast<std::size_t>(j - 1)];
            --j;
        }
        preRoll[static_cast<std::size_t>(j)] = record;
    }
    const int count = preRollCount;
    preRollCount = 0;
    if (beatsPerSample > 0.0)
        for (int i = 0; i < count; ++i)
        {
            const auto& record = preRoll[static_cast<std::size_t>(i)];
            recordMidiEvent(record.bytes, record.size, -(now - record.time) * beatsPerSample);
        }
}
} // namespace Corvane
