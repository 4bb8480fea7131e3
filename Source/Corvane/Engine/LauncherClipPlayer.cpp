#include "Corvane/Engine/LauncherClipPlayer.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
bool isNoteOff(const LauncherNoteEvent& e) noexcept
{
    const int status = e.data[0] & 0xf0;
    return e.size == 3 && (status == 0x80 || (status == 0x90 && e.data[2] == 0));
}

bool isNoteOn(const LauncherNoteEvent& e) noexcept
{
    return e.size == 3 && (e.data[0] & 0xf0) == 0x90 && e.data[2] > 0;
}

void releaseHeld(LauncherTrackState& state, juce::MidiBuffer& midi) noexcept
{
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n)
            if (state.activeNotes[c][n] > 0)
            {
                midi.addEvent(juce::MidiMessage::noteOff(c + 1, n, static_cast<std::uint8_t>(0)), 0);
                state.activeNotes[c][n] = 0;
            }
}

// Splits x into whole cycles k and a remainder in [0, e).
void splitCycles(double x, double e, double& k, double& r) noexcept
{
    k = std::floor(x / e);
    r = x - k * e;
    if (r < 0.0)
    {
        k -= 1.0;
        r += e;
    }
    else if (r >= e)
    {
        k += 1.0;
        r -= e;
    }
}

std::size_t firstAtOrAfter(const LauncherNoteList& list, double beat) noexcept
{
    return static_cast<std::size_t>(std::lower_bound(list.begin(), list.end(), beat,
                                                     [](const LauncherNoteEvent& e, double b)
                                                     { return e.beat < b; }) -
                                    list.begin());
}

void countBefore(const LauncherNoteList& list, double w, int forced, std::uint8_t (&counts)[16][128],
                 std::uint8_t (&velocities)[16][128]) noexcept
{
    for (const auto& e : list)
    {
        if (e.size != 3 || e.beat > w)
            break;
        if (e.beat == w && isNoteOn(e))
            break;
        const int status = e.data[0] & 0xf0;
        if (status != 0x80 && status != 0x90)
            continue;
        const int channel = forced >= 1 && forced <= 16 ? forced - 1 : (e.data[0] & 0x0f);
        const int note = e.data[1] & 0x7f;
        if (isNoteOn(e))
        {
            if (counts[channel][note] < 255)
                ++counts[channel][note];
            velocities[channel][note] = e.data[2];
        }
        else if (isNoteOff(e) && counts[channel][note] > 0)
        {
            --counts[channel][note];
        }
    }
}

void emit(LauncherTrackState& state, const LauncherNoteEvent& e, int sample, int forced,
          juce::MidiBuffer& midi) noexcept
{
    std::uint8_t bytes[3] = {e.data[0], e.data[1], e.data[2]};
    const int size = std::clamp(static_cast<int>(e.size), 1, 3);
    if (forced >= 1 && forced <= 16 && bytes[0] < 0xf0)
        bytes[0] = static_cast<std::uint8_t>((bytes[0] & 0xf0) | (forced - 1));
    if (size == 3)
    {
        const int channel = bytes[0] & 0x0f;
        const int note = bytes[1] & 0x7f;
        LauncherNoteEvent shaped = e;
        shaped.data[0] = bytes[0];
        if (isNoteOn(shaped))
        {
            if (state.activeNotes[channel][note] < 255)
                ++state.activeNotes[channel][note];
        }
        else if (isNoteOff(shaped))
        {
            if (state.activeNotes[channel][note] == 0)
                return;
            --state.activeNotes[channel][note];
        }
    }
    midi.addEvent(bytes, size, sample);
}
} // namespace

bool computeLauncherClipWindow(const LauncherTrackState& state, double cycleBeats, double launcherBeat,
                               double segmentStartBeat, double segmentEndBeat,
                               LauncherClipWindow& window) noexcept
{
    if (!(cycleBeats > 0.0) || state.playingClipId == 0)
        return false;
    const double p = std::max(launcherBeat - state.clipStartBeat, 0.0);
    if (state.clipLoops != 0)
    {
        double phase = p - std::floor(p / cycleBeats) * cycleBeats;
        if (!(phase < cycleBeats) || phase < 0.0)
            phase = 0.0;
        window.originBeat = segmentStartBeat - phase;
        window.windowEndBeats = cycleBeats + std::max(segmentEndBeat - segmentStartBeat, 0.0) + phase;
        window.cycleBeats = cycleBeats;
        window.wrapped = p - phase > 1e-9;
        return true;
    }
    if (p >= cycleBeats)
        return false;
    window.originBeat = segmentStartBeat - p;
    window.windowEndBeats = cycleBeats;
    window.cycleBeats = 0.0;
    window.wrapped = false;
    return true;
}

void renderLauncherClipMidi(LauncherTrackState& state, const LauncherNoteList* notes, std::uint64_t notesHash,
                            const LauncherSegmentInput& input, juce::MidiBuffer& midi,
                            double cycleBeats) noexcept
{
    const double e = cycleBeats;
    if (state.notesResetRequested != 0)
    {
        state.notesResetRequested = 0;
        releaseHeld(state, midi);
    }
    const bool reposition = state.repositionRequested != 0;
    state.repositionRequested = 0;

    const LauncherNoteList* overdub = nullptr;
    if (state.overdubEvents != nullptr && !state.overdubEvents->empty() &&
        state.overdubClipId == state.playingClipId)
        overdub = state.overdubEvents;
    if (notes == nullptr)
        return;

    const bool sameClip = state.playingClipId != 0 && state.playingClipId == state.lastClipId;
    const bool contentChanged =
        sameClip && (notesHash != state.lastNoteListHash ||
                     (state.lastOverdubList != nullptr && !state.lastOverdubList->empty() &&
                      overdub != state.lastOverdubList));
    if (!(e > 0.0) || (overdub == nullptr && notes->empty()))
    {
        if (contentChanged)
            releaseHeld(state, midi);
        state.lastClipId = state.playingClipId;
        state.lastNoteListHash = notesHash;
        state.lastOverdubList = overdub;
        return;
    }
    if (!(input.segmentBeats > 0.0))
        return;

    const int forced = input.forcedChannel;
    if (contentChanged || reposition)
    {
        double w = std::max(input.launcherBeat - state.clipStartBeat, 0.0);
        if (state.clipLoops != 0)
        {
            double k = 0.0;
            splitCycles(w, e, k, w);
        }
        std::uint8_t counts[16][128] = {};
        std::uint8_t velocities[16][128] = {};
        countBefore(*notes, w, forced, counts, velocities);
        if (overdub != nullptr)
            countBefore(*overdub, w, forced, counts, velocities);
        for (int c = 0; c < 16; ++c)
            for (int n = 0; n < 128; ++n)
            {
                if (state.activeNotes[c][n] > 0 && counts[c][n] == 0)
                {
                    midi.addEvent(juce::MidiMessage::noteOff(c + 1, n, static_cast<std::uint8_t>(0)), 0);
                    state.activeNotes[c][n] = 0;
                }
                else if (state.activeNotes[c][n] == 0 && counts[c][n] > 0)
                {
                    midi.addEvent(
                        juce::MidiMessage::noteOn(c + 1, n, static_cast<std::uint8_t>(velocities[c][n])), 0);
                    state.activeNotes[c][n] = 1;
                }
            }
    }
    state.lastClipId = state.playingClipId;
    state.lastNoteListHash = notesHash;
    state.lastOverdubList = overdub;

    const double s0 = std::max(input.launcherBeat - state.clipStartBeat, 0.0);
    const double s1 = input.launcherBeat + input.segmentBeats - state.clipStartBeat;
    if (!(s1 > s0))
        return;
    double H = 0.0, S = 0.0, I = 0.0, T = 0.0;
    splitCycles(s0, e, H, S);
    splitCycles(s1, e, I, T);
    // A segment that ends exactly on a cycle boundary ends with pass I - 1:
    // pass I would be empty and must not take one of the 64 places below.
    if (T <= 0.0 && I > H)
    {
        I -= 1.0;
        T = e;
    }
    double carried = 0.0;
    if (state.clipLoops == 0)
    {
        if (H >= 1.0)
            return;
        if (I >= 1.0)
        {
            I = 0.0;
            T = e;
        }
    }
    else if (I - H > 63.0)
    {
        // Only the last 64 passes; the skipped beats still move the samples.
        const double newH = I - 63.0;
        carried = (newH - H) * e - S;
        H = newH;
        S = 0.0;
    }
    const double samplesPerBeat = input.numSamples / input.segmentBeats;
    const int last = std::max(input.numSamples - 1, 0);
    double played = carried;
    for (double k = H; k <= I; k += 1.0)
    {
        const double from = k == H ? S : 0.0;
        const double to = k == I ? T : e;
        if (!(to > from))
        {
            played += std::max(to - from, 0.0);
            continue;
        }
        const bool toCycleEnd = to >= e;
        auto inRange = [&](double beat) { return beat < to || (toCycleEnd && beat <= to + 1e-9); };
        std::size_t a = firstAtOrAfter(*notes, from);
        std::size_t b = overdub != nullptr ? firstAtOrAfter(*overdub, from) : 0;
        for (;;)
        {
            const LauncherNoteEvent* fromNotes =
                a < notes->size() && inRange((*notes)[a].beat) ? &(*notes)[a] : nullptr;
            const LauncherNoteEvent* fromOverdub =
                overdub != nullptr && b < overdub->size() && inRange((*overdub)[b].beat) ? &(*overdub)[b]
                                                                                         : nullptr;
            if (fromNotes == nullptr && fromOverdub == nullptr)
                break;
            const LauncherNoteEvent* next = nullptr;
            if (fromNotes != nullptr && fromOverdub != nullptr)
            {
                if (fromOverdub->beat < fromNotes->beat ||
                    (fromOverdub->beat == fromNotes->beat && isNoteOff(*fromOverdub) &&
                     !isNoteOff(*fromNotes)))
                    next = fromOverdub;
                else
                    next = fromNotes;
            }
            else
            {
                next = fromNotes != nullptr ? fromNotes : fromOverdub;
            }
            if (next == fromNotes)
                ++a;
            else
                ++b;
            const auto sample = static_cast<int>(std::clamp(
                std::floor((next->beat - from + played) * samplesPerBeat), 0.0, static_cast<double>(last)));
            emit(state, *next, sample, forced, midi);
        }
        played += to - from;
    }
}

std::int32_t arbitrateLauncherPlayback(LauncherTrackState& state, bool launcherInCharge, bool offlineExport,
                                       juce::MidiBuffer& midi) noexcept
{
    if (launcherInCharge)
    {
        const bool entered = state.launcherModeEntered != 0;
        state.launcherModeEntered = 0;
        return entered ? launcherSilenceArrangement : 0;
    }
    if (offlineExport || state.launcherModeLeft == 0)
        return launcherPlayArrangement;
    state.launcherModeLeft = 0;
    if (state.notesResetRequested != 0)
    {
        state.notesResetRequested = 0;
        releaseHeld(state, midi);
    }
    return launcherPlayArrangement | launcherChaseArrangement;
}
} // namespace Corvane
