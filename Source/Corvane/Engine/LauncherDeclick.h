#pragma once

#include "Corvane/Engine/LauncherRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Corvane
{
// A 3 ms crossfade from the last sample a track put out to its new signal
// whenever it switches between the arrangement and a launcher clip, or
// between clips; only the first 12 channels are smoothed.
void applyLauncherDeclick(LauncherDeclickState& state, juce::AudioBuffer<float>& buffer, bool playing,
                          std::uint8_t launcherMode, std::int64_t playingClipId, double clipStartBeat,
                          double sampleRate) noexcept;
} // namespace Corvane
