#include "Corvane/Engine/VstModulationBridge.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

void VstModulationBridge::bind(juce::AudioPluginInstance* newInstance)
{
    if (newInstance == nullptr)
    {
        clear();
        return;
    }
    instance = newInstance;
    const auto& parameters = newInstance->getParameters();
    values.clear();
    parameterIds.clear();
    values.reserve(static_cast<size_t>(parameters.size()));
    for (int i = 0; i < parameters.size(); ++i)
    {
        values.push_back(parameters[i]->getValue());
        parameterIds.add("vst:" + juce::String(i));
    }
    auto flags = std::make_shared<ActiveFlagSet>();
    flags->flags.assign(static_cast<size_t>(parameters.size()), 0);
    activeFlags.publish(std::move(flags), blockCounter);
}

void VstModulationBridge::clear()
{
    instance = nullptr;
    values.clear();
    parameterIds.clear();
    activeFlags.publish(std::make_shared<ActiveFlagSet>(), blockCounter);
}

void VstModulationBridge::publishActiveFlags(std::vector<std::uint8_t> flags)
{
    auto set = std::make_shared<ActiveFlagSet>();
    set->setCount = static_cast<std::int32_t>(std::count_if(flags.begin(), flags.end(), [](auto f) { return f != 0; }));
    set->flags = std::move(flags);
    activeFlags.publish(std::move(set), blockCounter);
}
