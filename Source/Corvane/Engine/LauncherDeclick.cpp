#include "Corvane/Engine/LauncherDeclick.h"

#include <cmath>

namespace Corvane
{
void applyLauncherDeclick(LauncherDeclickState& state, juce::AudioBuffer<float>& buffer, bool playing,
                          std::uint8_t launcherMode, std::int64_t playingClipId, double clipStartBeat,
                          double sampleRate) noexcept
{
    if (!playing)
    {
        state = LauncherDeclickState{};
        return;
    }
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;
    const bool involved = launcherMode != 0 || state.lastLauncherMode != 0;
    const bool changed = launcherMode != state.lastLauncherMode || playingClipId != state.lastPlayingClipId ||
                         clipStartBeat != state.lastClipStartBeat;
    if (involved && changed)
    {
        for (int c = 0; c < LauncherDeclickState::channels; ++c)
            state.heldOutput[c] = state.lastOutput[c];
        const auto length = std::llround(0.003 * sampleRate);
        state.rampLength = length >= 3 ? static_cast<std::int32_t>(length) : 2;
        state.rampRemaining = state.rampLength;
    }
    state.lastLauncherMode = launcherMode;
    state.lastPlayingClipId = playingClipId;
    state.lastClipStartBeat = clipStartBeat;

    const int m = std::min(state.rampRemaining, n);
    const int done = state.rampLength - state.rampRemaining;
    const int channels = std::min(buffer.getNumChannels(), LauncherDeclickState::channels);
    const bool wasClear = buffer.hasBeenCleared();
    for (int c = 0; c < channels; ++c)
    {
        float* samples = buffer.getWritePointer(c);
        if (wasClear)
            juce::FloatVectorOperations::clear(samples, n);
        if (m > 0)
        {
            const float held = state.heldOutput[c];
            const float denominator = static_cast<float>(std::max(state.rampLength - 1, 1));
            for (int j = 0; j < m; ++j)
                samples[j] = held + (samples[j] - held) * static_cast<float>(done + j) / denominator;
        }
        state.lastOutput[c] = samples[n - 1];
    }
    state.rampRemaining -= m;
}
} // namespace Corvane
