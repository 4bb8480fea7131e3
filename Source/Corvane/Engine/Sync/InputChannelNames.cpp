#include "Corvane/Engine/Sync/InputChannelNames.h"

#include "Corvane/Store/AppState.h"

#include <algorithm>

namespace Corvane
{
std::vector<InputChannelLabel> makeInputChannelLabels(const juce::StringArray& names,
                                                      const juce::BigInteger& enabled)
{
    std::vector<InputChannelLabel> labels;
    const bool all = enabled.isZero();
    for (int i = 0; i < names.size(); ++i)
    {
        if (!all && !enabled[i])
            continue;
        const auto label = names[i].isNotEmpty() ? names[i] : "In " + juce::String(i + 1);
        labels.push_back({i, static_cast<int>(labels.size()), label});
    }
    return labels;
}

int inputChannelToPackedIndex(const juce::BigInteger& enabled, int channel)
{
    if (channel < 0)
        return -1;
    if (enabled.isZero())
        return channel;
    if (!enabled[channel])
        return -1;
    int below = 0;
    for (int i = 0; i < channel; ++i)
        below += enabled[i] ? 1 : 0;
    return below;
}

int packedIndexToInputChannel(const juce::BigInteger& enabled, int packedIndex, int deviceChannelCount)
{
    if (packedIndex < 0)
        return -1;
    if (enabled.isZero())
        return packedIndex < deviceChannelCount ? packedIndex : -1;
    int seen = 0;
    for (int channel = 0; channel < deviceChannelCount; ++channel)
        if (enabled[channel] && seen++ == packedIndex)
            return channel;
    return -1;
}

InputListenerMap makeInputListenerMap(const CorvaneStore::AppState& state, const std::vector<int>& available)
{
    InputListenerMap map;
    if (available.empty())
        return map;
    const auto isAvailable = [&available](int channel)
    { return std::find(available.begin(), available.end(), channel) != available.end(); };
    for (const auto& track : state.tracks)
    {
        if (track.type != CorvaneStore::TrackState::Type::Sample ||
            !(track.armed || track.monitor || track.audioInputChannelIndex >= 0))
            continue;
        InputListenerEntry entry;
        entry.trackIndex = track.index;
        entry.name = track.name.isNotEmpty() ? track.name : "Track " + juce::String(track.index + 1);
        entry.colorIndex = track.colorIndex;
        entry.customColor = track.customColor;
        entry.armed = track.armed;
        entry.monitor = track.monitor;
        entry.autoChannel = track.audioInputChannelIndex < 0;

        int left = -1;
        int right = -1;
        if (track.audioInputChannelIndex < 0)
        {
            left = available[0];
            if (track.audioInputStereo && available.size() >= 2)
                right = available[1];
        }
        else
        {
            if (!isAvailable(track.audioInputChannelIndex))
                continue;
            left = track.audioInputChannelIndex;
            if (track.audioInputStereo && isAvailable(left + 1))
                right = left + 1;
        }
        if (right >= 0)
        {
            entry.role = 1;
            map[left].push_back(entry);
            entry.role = 2;
            map[right].push_back(entry);
        }
        else
        {
            entry.role = 0;
            map[left].push_back(entry);
        }
    }
    return map;
}
} // namespace Corvane
