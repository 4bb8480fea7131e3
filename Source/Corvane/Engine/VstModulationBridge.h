#pragma once

#include "Corvane/Engine/BlockCounter.h"
#include "Corvane/Engine/PublishedPayload.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace juce
{
class AudioPluginInstance;
}

// Links modulators to a hosted plug-in's parameters: one normalised value
// per parameter, which modulation targets point into, and the published set
// of the parameters that are modulated.
class VstModulationBridge
{
public:
    struct ActiveFlagSet
    {
        std::vector<std::uint8_t> flags; // one per parameter, non-zero = modulated
        std::int32_t setCount = 0;
    };

    VstModulationBridge() = default;
    ~VstModulationBridge() { *alive = false; }
    VstModulationBridge(const VstModulationBridge&) = delete;
    VstModulationBridge& operator=(const VstModulationBridge&) = delete;

    // Message thread: one entry "vst:<index>" per parameter of the instance,
    // with its current value, and a fresh flag set with nothing modulated.
    // A null instance clears the bridge.
    void bind(juce::AudioPluginInstance* newInstance);
    // Empties the bridge and publishes an empty flag set.
    void clear();
    // Message thread: which parameters are modulated (one byte each).
    void publishActiveFlags(std::vector<std::uint8_t> flags);

    juce::AudioPluginInstance* getInstance() const noexcept { return instance; }
    int getEntryCount() const noexcept { return parameterIds.size(); }
    const juce::StringArray& getParameterIds() const noexcept { return parameterIds; }

    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    BlockCounter blockCounter;
    std::vector<float> values;
    PublishedPayload<ActiveFlagSet> activeFlags;

private:
    juce::AudioPluginInstance* instance = nullptr;
    juce::StringArray parameterIds;
};
