#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace Corvane
{
// The one way a track's hosted plug-in is made from what the project stores:
// refused when the project screen blocked the path, else from the scanned
// plug-in list, else from a scan of the file, else from a bare description.
// errorMessage holds the reason when nothing comes back.
std::unique_ptr<juce::AudioPluginInstance> createHostedPluginInstance(juce::AudioPluginFormatManager& formats,
                                                                      const juce::String& pathOrIdentifier,
                                                                      int uniqueId,
                                                                      juce::String& errorMessage);
// Whether the project screen blocked a plug-in path that a loaded project
// named; installed by the project loader, none by default.
void setBlockedPluginCheck(std::function<bool(const juce::String&)> check);
} // namespace Corvane
