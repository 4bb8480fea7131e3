#pragma once

#include "Corvane/App/HeadlessRender.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace Corvane::HeadlessRender
{
// A plug-in state to give its instance once the engine lock is released.
struct PendingPluginState
{
    juce::AudioPluginInstance* instance = nullptr;
    juce::MemoryBlock state;
};

// Reads a project file into the state and builds the engine from it; the
// caller holds the engine mutex. An error text, empty on success; problems
// that do not stop the load are appended to the warnings.
juce::String loadProjectFile(const juce::File& file, CorvaneStore::AppState& state,
                             HostAudioProcessor& engine, juce::AudioPluginFormatManager& formats,
                             std::vector<LoadWarning>& warnings, std::vector<PendingPluginState>& pending);
} // namespace Corvane::HeadlessRender
