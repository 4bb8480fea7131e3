#include "Corvane/Engine/Sync/HostedPluginCreation.h"

#include <gtest/gtest.h>

namespace
{
TEST(HostedPluginCreation, BlockedPathIsRefusedAndUnknownPathsReportTheFormatError)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    Corvane::setBlockedPluginCheck([](const juce::String& path) { return path == "/blocked/Thing.vst3"; });
    juce::String error;
    EXPECT_EQ(Corvane::createHostedPluginInstance(formats, "/blocked/Thing.vst3", 0, error), nullptr);
    EXPECT_EQ(error,
              "Not loaded: this plugin is not in your scanned plugin list or in a standard plugin folder.");

    for (const auto* path : {"/nowhere/Plain.xyz", "/nowhere/Missing.vst3", "/nowhere/Test.MOCK"})
    {
        error = {};
        EXPECT_EQ(Corvane::createHostedPluginInstance(formats, path, 0, error), nullptr) << path;
        EXPECT_TRUE(error.isNotEmpty()) << path;
    }
    Corvane::setBlockedPluginCheck({});
}
} // namespace
