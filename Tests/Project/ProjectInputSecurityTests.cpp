#include "Corvane/Project/Persistence/ProjectInputSecurity.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Corvane::ProjectInputSecurity;

namespace
{
juce::String nested(int levels)
{
    return juce::String::repeatedString("[", levels) + juce::String::repeatedString("]", levels);
}

juce::var screen(const juce::String& json, Policy policy, juce::Array<Finding>& findings)
{
    auto document = juce::JSON::parse(json);
    screenProjectDocument(document, policy, findings);
    return document;
}
} // namespace

TEST(ProjectDocumentRead, LimitsOnSizeNestingAndText)
{
    const auto file = juce::File::createTempFile(".corv");
    juce::var document;
    const struct
    {
        juce::String text;
        bool ok;
    } cases[] = {{nested(64), true},
                 {nested(65), false},
                 {"", false},
                 {"]", false},
                 {R"({"a": "[[[[", "version": 1})", true},
                 {"{\"a\": 1", false}};
    for (const auto& c : cases)
    {
        file.replaceWithText(c.text);
        const auto result = readProjectDocument(file, document);
        EXPECT_EQ(c.ok, result.wasOk()) << c.text.substring(0, 20);
        if (!c.ok)
        {
            EXPECT_EQ("Failed to parse JSON.", result.getErrorMessage());
            EXPECT_TRUE(document.isVoid());
        }
    }
    // A sparse file one byte above the limit is refused before it is read.
    ASSERT_EQ(0, ::truncate(file.getFullPathName().toRawUTF8(), maximumProjectFileBytes + 1));
    EXPECT_EQ("The project file is too large to open: " + file.getFullPathName(),
              readProjectDocument(file, document).getErrorMessage());
    file.deleteFile();
    EXPECT_EQ("File does not exist: " + file.getFullPathName(),
              readProjectDocument(file, document).getErrorMessage());
}

TEST(ProjectDocumentScreening, IdentifierReferencesAndFolders)
{
    const struct
    {
        const char* reference;
        bool identifier;
    } cases[] = {{"AudioUnit:Synths/aumu,abcd,EFGH", true},
                 {"audiounit:x", true},
                 {"https://example.org/plugins/synth", true},
                 {"urn:plugin:x", true},
                 {"https://example.org/a.clap", false},
                 {"urn:a\\b", false},
                 {"/usr/lib/vst3/A.vst3", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.identifier, isPluginIdentifierReference(c.reference)) << c.reference;

    EXPECT_TRUE(isPathInsideFolder("/usr/lib/vst3/A.vst3", "/usr/lib/vst3"));
    EXPECT_TRUE(isPathInsideFolder("/usr/lib/vst3", "/usr/lib/vst3/"));
    EXPECT_FALSE(isPathInsideFolder("/usr/lib/vst3/../x/A.vst3", "/usr/lib/vst3"));
    EXPECT_FALSE(isPathInsideFolder("lib/vst3/A.vst3", "/usr/lib/vst3"));
    EXPECT_TRUE(standardPluginFolders().contains("/usr/lib/vst3"));
    EXPECT_TRUE(isPathLikeKey("sampleFilePath"));
    EXPECT_TRUE(isPathLikeKey("Folder"));
    EXPECT_FALSE(isPathLikeKey("name"));
}

TEST(ProjectDocumentScreening, BlocksUnknownPluginsOnceAndRemembersThem)
{
    auto policy = currentPolicy();
    juce::Array<Finding> findings;
    screen(R"({"tracks": [
        {"instrumentPluginPath": "/tmp/evil/Evil.clap"},
        {"effects": [{"pluginPath": "/tmp/evil/Evil.clap"}, {"pluginPath": "/usr/lib/vst3/Fine.vst3"}]},
        {"effects": [{"pluginPath": "/tmp/evil/../evil/Evil.clap"}]}],
        "plugins": {"0": {"instrument": {"name": " Evil Synth ", "identifier": "/tmp/evil/Evil.clap"}},
                    "1": {"effects": [{"name": "AU", "identifier": "AudioUnit:aufx,a,b"}]}}})",
           policy, findings);
    ASSERT_EQ(2, findings.size());
    EXPECT_EQ("Plugin not loaded: Evil Synth", findings[0].title);
    EXPECT_TRUE(findings[0].details.endsWith("\nFile: /tmp/evil/Evil.clap"));
    EXPECT_EQ("Plugin not loaded: Evil", findings[1].title);
    EXPECT_TRUE(isBlockedPluginReference("/tmp/evil/Evil.clap"));
    EXPECT_TRUE(isBlockedPluginReference("/tmp/evil/./Evil.clap"));
    EXPECT_FALSE(isBlockedPluginReference("/usr/lib/vst3/Fine.vst3"));
    EXPECT_FALSE(isBlockedPluginReference("AudioUnit:aufx,a,b"));
    forgetBlockedPluginReference("/tmp/evil/Evil.clap");
    EXPECT_FALSE(isBlockedPluginReference("/tmp/evil/Evil.clap"));

    // Skipped screening: no findings, and the blocked list is emptied.
    screen(R"({"pluginPath": "/tmp/evil/Other.clap"})", policy, findings);
    EXPECT_TRUE(isBlockedPluginReference("/tmp/evil/Other.clap"));
    policy.skipPluginScreening = true;
    findings.clear();
    screen(R"({"pluginPath": "/tmp/evil/Other.clap"})", policy, findings);
    EXPECT_TRUE(findings.isEmpty());
    EXPECT_FALSE(isBlockedPluginReference("/tmp/evil/Other.clap"));
}

TEST(ProjectDocumentScreening, NetworkReferences)
{
    auto policy = currentPolicy();
    juce::Array<Finding> findings;
    // A blocked plug-in on another computer is blanked, nothing else changes.
    auto document = screen(
        R"({"pluginPath": "//server/share/Evil.vst3", "sampleFilePath": "\\\\server\\share\\kick.wav"})",
        policy, findings);
    EXPECT_EQ("", document.getProperty("pluginPath", {}).toString());
    EXPECT_EQ("\\\\server\\share\\kick.wav", document.getProperty("sampleFilePath", {}).toString());
    EXPECT_EQ(1, findings.size());

    policy.screenNetworkFiles = true;
    policy.allowedNetworkFolders = {"//server/linked"};
    findings.clear();
    document = screen(R"({"clips": [{"sampleFilePath": "\\\\server\\share\\kick.wav"},
                                    {"sampleFilePath": "//server/linked/snare.wav"}],
                          "sampleFiles": ["//server/share/a.wav", "/home/a.wav"]})",
                      policy, findings);
    ASSERT_EQ(2, findings.size());
    EXPECT_EQ("Network file not opened: kick.wav", findings[0].title);
    EXPECT_EQ("Network file not opened: a.wav", findings[1].title);
    EXPECT_EQ("", document["clips"][0].getProperty("sampleFilePath", {}).toString());
    EXPECT_EQ("//server/linked/snare.wav", document["clips"][1].getProperty("sampleFilePath", {}).toString());
    EXPECT_EQ("", document["sampleFiles"][0].toString());
    EXPECT_EQ("/home/a.wav", document["sampleFiles"][1].toString());
}
