#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace CorvaneStore
{
struct AppState;
}

namespace Corvane
{
// Inputs are counted two ways: the device's channel number, and the packed
// index among the enabled channels only. An empty mask enables every channel.
struct InputChannelLabel
{
    int channel = 0;
    int packedIndex = 0;
    juce::String label;
};

struct InputListenerEntry
{
    int trackIndex = 0;
    juce::String name;
    int colorIndex = 0;
    juce::String customColor;
    int role = 0; // 0 mono, 1 left of a pair, 2 right of a pair
    bool armed = false;
    bool monitor = false;
    bool autoChannel = false; // no channel of its own: the first available
};

using InputListenerMap = std::map<int, std::vector<InputListenerEntry>>;

std::vector<InputChannelLabel> makeInputChannelLabels(const juce::StringArray& names,
                                                      const juce::BigInteger& enabled);
int inputChannelToPackedIndex(const juce::BigInteger& enabled, int channel);
int packedIndexToInputChannel(const juce::BigInteger& enabled, int packedIndex, int deviceChannelCount);
// availableInputs: the device channel numbers that can be listened to, in order.
InputListenerMap makeInputListenerMap(const CorvaneStore::AppState& state,
                                      const std::vector<int>& availableInputs);
} // namespace Corvane
