#pragma once

#include "Corvane/Project/ProjectLoadIssue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A hosted plug-in in a project document: the parts of its description that
// find it again ("name", "id", "identifier", "manufacturer", "format") and
// its state ("state", juce::MemoryBlock's own base-64 text). Restoring first
// creates the plug-in from the saved description, then by examining its file
// with every format; what fails gives at most one load issue.
namespace ProjectPersistence
{
juce::var pluginToVar(juce::AudioPluginInstance* instance, const juce::PluginDescription& description);
juce::var pluginDescriptionToVar(const juce::PluginDescription& description,
                                 const juce::String& encodedState);

// The record's description fields (format completed from the identifier when
// missing); "state" is not read here.
juce::PluginDescription pluginDescriptionFromRecord(const juce::var& record);

// VST3 plug-ins are created on the message thread only (the framework's
// VST3 host initialises them there).
bool pluginMustBeCreatedOnMessageThread(const juce::PluginDescription& description);

std::unique_ptr<juce::AudioPluginInstance> restorePlugin(const juce::var& record,
                                                         juce::AudioPluginFormatManager& formats,
                                                         juce::PluginDescription& description,
                                                         LoadIssues* issues, const juce::String& trackLabel,
                                                         const juce::String& slotLabel);

juce::PluginDescription scanPluginFile(const juce::String& name, const juce::String& identifier,
                                       const juce::String& format, juce::AudioPluginFormatManager& formats,
                                       LoadIssues* issues, const juce::String& trackLabel,
                                       const juce::String& slotLabel, bool& recordedIssue);
} // namespace ProjectPersistence
