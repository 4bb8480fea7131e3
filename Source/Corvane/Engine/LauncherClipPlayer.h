#pragma once

#include "Corvane/Engine/LauncherRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace Corvane
{
// Where one segment falls in the launched clip.
struct LauncherClipWindow
{
    double originBeat = 0.0;
    double windowEndBeats = 0.0;
    double cycleBeats = 0.0;
    bool wrapped = false;
};

struct LauncherSegmentInput
{
    double launcherBeat = 0.0;
    double segmentBeats = 0.0;
    std::int32_t numSamples = 0;
    std::int32_t forcedChannel = 0; // 1 to 16 forces every channel message onto it
};

// Arbitration flags: play the arrangement's notes, silence them now, chase them now.
constexpr std::int32_t launcherPlayArrangement = 0x1;
constexpr std::int32_t launcherSilenceArrangement = 0x100;
constexpr std::int32_t launcherChaseArrangement = 0x10000;

// False when no clip plays, the cycle is not positive or a one-shot clip is over.
bool computeLauncherClipWindow(const LauncherTrackState& state, double cycleBeats, double launcherBeat,
                               double segmentStartBeat, double segmentEndBeat,
                               LauncherClipWindow& window) noexcept;

// The launched clip's events of one segment, with the note releases and
// chases of switches, edits and repositions.
void renderLauncherClipMidi(LauncherTrackState& state, const LauncherNoteList* notes, std::uint64_t notesHash,
                            const LauncherSegmentInput& input, juce::MidiBuffer& midi,
                            double cycleBeats) noexcept;

std::int32_t arbitrateLauncherPlayback(LauncherTrackState& state, bool launcherInCharge, bool offlineExport,
                                       juce::MidiBuffer& midi) noexcept;
} // namespace Corvane
