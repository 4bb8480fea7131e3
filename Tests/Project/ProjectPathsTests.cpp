#include "Corvane/Project/ProjectPaths.h"

#include <gtest/gtest.h>

namespace
{
using namespace Corvane::ProjectPaths;

juce::var object(std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty(key, value);
    return juce::var(o);
}

juce::var array(std::initializer_list<juce::var> items)
{
    return juce::var(juce::Array<juce::var>(items));
}

class ProjectPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("corvane-paths-" + juce::Uuid().toString());
        folder = root.getChildFile("Song");
        ASSERT_TRUE(folder.createDirectory());
        projectFile = folder.getChildFile("Song.corv");
    }

    void TearDown() override { root.deleteRecursively(); }

    juce::String inFolder(const juce::String& relative) const
    {
        return folder.getFullPathName() + "/" + relative;
    }

    juce::File root, folder, projectFile;
};

TEST_F(ProjectPathsTest, SampleInsideFolderTravelsWithTheMovedProject)
{
    const auto written = toPortablePath(inFolder("Samples/Kick 01.wav"), projectFile);
    EXPECT_EQ(written, "project:Samples/Kick 01.wav");

    const auto moved = root.getChildFile("Elsewhere/Deeper/Song.corv");
    EXPECT_EQ(fromPortablePath(written, moved),
              moved.getParentDirectory().getChildFile("Samples/Kick 01.wav").getFullPathName());
    EXPECT_EQ(fromPortablePath(written, projectFile), inFolder("Samples/Kick 01.wav"));
}

TEST_F(ProjectPathsTest, WritingLeavesEverythingButPathsInsideTheFolderAsTheyAre)
{
    const auto beside = root.getChildFile("Other/kick.wav").getFullPathName();
    const auto above = root.getChildFile("kick.wav").getFullPathName();
    const auto sameStart = root.getFullPathName() + "/SongB/kick.wav"; // shares the folder's name as a prefix

    const std::vector<std::pair<juce::String, juce::String>> cases{
        {beside, beside},
        {above, above},
        {sameStart, sameStart},
        {"/opt/other-volume/kick.wav", "/opt/other-volume/kick.wav"},
        {"  " + beside + "\t", beside},
        {folder.getFullPathName(), "project:."},
        {inFolder("a/../b.wav"), "project:b.wav"},
        {"https://example.com/kick.wav", "https://example.com/kick.wav"},
        {"VST3:1234abcd", "VST3:1234abcd"},
        {"internal:sampler", "internal:sampler"},
        {"project:Samples/x.wav", "project:Samples/x.wav"},
        {"C:\\Samples\\x.wav", "C:\\Samples\\x.wav"},
        {"Samples/x.wav", "Samples/x.wav"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(toPortablePath(input, projectFile), expected) << input;

    EXPECT_EQ(fromPortablePath("project:.", projectFile), folder.getFullPathName());
}

TEST_F(ProjectPathsTest, ReadingResolvesPortableAndOldRelativeValues)
{
    const auto parent = root.getFullPathName();
    const std::vector<std::pair<juce::String, juce::String>> cases{
        {"project:Samples/k.wav", inFolder("Samples/k.wav")},
        {" project:k.wav ", inFolder("k.wav")},
        // Unsafe portable values fall back to their last segment inside the folder.
        {"project:../../etc/passwd", inFolder("passwd")},
        {"project:/etc/passwd", inFolder("passwd")},
        {"project://server/share/kick.wav", inFolder("kick.wav")},
        {"project:..\\..\\kick.wav", inFolder("kick.wav")},
        {"project:~/kick.wav", inFolder("kick.wav")},
        {"project:", ""},
        {"project:Samples/..", ""},
        {"project:../b:c.wav", ""},
        {"project:a/b:c.wav", inFolder("a/b:c.wav")},
        // Older documents: relative file paths resolve against the folder.
        {"Samples/k.wav", inFolder("Samples/k.wav")},
        {"KICK.WAV", inFolder("KICK.WAV")},
        {".hidden", inFolder(".hidden")},
        {"C:\\Samples\\x.wav", inFolder("C:\\Samples\\x.wav")},
        {"../shared/k.wav", parent + "/shared/k.wav"},
        {"word", "word"},
        {"/abs/k.wav", "/abs/k.wav"},
        {"https://example.com/k.wav", "https://example.com/k.wav"},
        {"VST3:1234abcd", "VST3:1234abcd"},
        {"internal:x", "internal:x"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(fromPortablePath(input, projectFile), expected) << input;
}

// A document may hold any text after "project:"; none of it may name a place outside the folder.
TEST_F(ProjectPathsTest, PortableValuesNeverResolveOutsideTheFolder)
{
    const juce::StringArray hostile{"project:../..",
                                    "project:../../../../etc/passwd",
                                    "project:a/../../x.wav",
                                    "project:./../x.wav",
                                    "project: ../x.wav",
                                    "project:a/.. /x.wav",
                                    "project:../~",
                                    "project:/~",
                                    "project:../~root",
                                    "project:~",
                                    "project:~root/x",
                                    "project:\\\\server\\share\\x.wav",
                                    "project:/?\?/C:/x",
                                    "project:..",
                                    "project:.",
                                    "project:a\\..\\..\\x"};
    for (const auto& value : hostile)
    {
        const auto resolved = fromPortablePath(value, projectFile);
        if (resolved.isEmpty())
            continue;
        const juce::File file(resolved);
        EXPECT_TRUE(file == folder || file.isAChildOf(folder)) << value << " -> " << resolved;
    }
}

TEST_F(ProjectPathsTest, PredicatesClassifyTexts)
{
    const std::vector<std::pair<juce::String, bool>> schemes{
        {"", true},          {"project:x", true},      {"internal:x", true},  {"a://b", true},
        {"VST3:abc", true},  {"AudioUnit:aumu", true}, {"x+y.z-1:q", true},   {"C:\\x.wav", false},
        {":x", false},       {"ab cd:x", false},       {"/a/b:c.wav", false}, {"Project:x", true},
        {"kick.wav", false},
    };
    for (const auto& [text, expected] : schemes)
        EXPECT_EQ(isSchemeOrEmpty(text), expected) << text;

    const std::vector<std::pair<juce::String, bool>> network{
        {"//server/x", true}, {"\\\\server\\x", true}, {" /\\server", true}, {"\\??\\C:\\x", true},
        {"/?\\x", false},     {"/server/x", false},    {"/", false},         {"", false},
    };
    for (const auto& [text, expected] : network)
        EXPECT_EQ(isNetworkOrDevicePath(text), expected) << text;

    const std::vector<std::pair<juce::String, bool>> parent{
        {"..", true},     {"a/../b", true}, {"a\\ ..\\b", true},
        {"a/..b", false}, {"...", false},   {"a//b", false},
    };
    for (const auto& [text, expected] : parent)
        EXPECT_EQ(hasParentSegment(text), expected) << text;

    const std::vector<std::pair<juce::String, bool>> safe{
        {"a/b.wav", true}, {".", true},    {"", false},       {"  ", false},      {"/a", false},
        {"\\a", false},    {"~/a", false}, {"a/../b", false}, {"//srv/a", false},
    };
    for (const auto& [text, expected] : safe)
        EXPECT_EQ(isSafeRelativePath(text), expected) << text;

    const std::vector<std::pair<juce::String, bool>> files{
        {"kick.WAV", true},   {"x.Component", true}, {"lib.so", true}, {"a/b", true}, {"a\\b", true},
        {".x", true},         {"kick", false},       {"wav", false},   {"", false},   {"x.wavs", false},
        {"Synth.vst3", true}, {"x.aiff", true},      {"x.mp4", false},
    };
    for (const auto& [text, expected] : files)
        EXPECT_EQ(looksLikeFilePath(text), expected) << text;
}

TEST_F(ProjectPathsTest, DocumentRewriteReachesEveryPathKeyAndNothingElse)
{
    const auto p = [this](const char* relative) { return juce::var(inFolder(relative)); };

    auto samplerState = object({{"samplePath", p("s/root.wav")},
                                {"layers", array({object({{"samplePath", p("s/l1.wav")}}),
                                                  object({{"samplePath", ""}}), juce::var(3)})},
                                {"other", p("s/keep.wav")}});
    auto effectState = object({{"sampleFilePath", p("ir/hall.wav")}, {"irPath", p("ir/keep.wav")}});
    auto track = object({
        {"instrumentPluginPath", p("plug/inst.vst3")},
        {"effectPluginPath", p("plug/fx.vst3")},
        {"instrumentDesc", object({{"identifier", p("plug/inst.vst3")}})},
        {"effectDesc", object({{"identifier", p("plug/fx.vst3")}})},
        {"internalInstrumentId", "sampler"},
        {"internalInstrumentState", samplerState},
        {"contents", array({object({{"sampleFilePath", p("clips/a.wav")}})})},
        {"effects", array({object({{"pluginPath", p("plug/slot.vst3")},
                                   {"desc", object({{"identifier", p("plug/slot.vst3")}})},
                                   {"internalState", effectState}})})},
        {"plugins", object({{"instrument", object({{"identifier", p("plug/i.vst3")}})},
                            {"effect", object({{"identifier", p("plug/e.vst3")}})},
                            {"effects", array({object({{"identifier", p("plug/e2.vst3")}})})},
                            {"midiEffects", array({object({{"identifier", p("plug/midi.vst3")}})})}})},
        {"name", p("not/a/path/key.wav")},
        {"samplePath", p("s/wrong-place.wav")},
    });
    auto numericTrack = object({{"instrumentPluginPath", 42}, {"effectPluginPath", true}});
    auto document = object({
        {"contents", array({object({{"sampleFilePath", p("Samples/Kick.wav")}, {"name", p("x.wav")}})})},
        {"tracks", array({track, numericTrack, juce::var("not an object")})},
        {"global", object({{"masterEffects", array({object({{"pluginPath", p("plug/master.vst3")}})})}})},
        {"plugins",
         object({{"masterEffects", array({object({{"identifier", p("plug/m.vst3")}})})},
                 {"7", object({{"instrument", object({{"identifier", p("plug/t7.vst3")}})},
                               {"midiEffects", array({object({{"identifier", p("plug/m7.vst3")}})})}})},
                 {"8", p("plug/not-an-object.vst3")}})},
    });

    const auto original = juce::JSON::toString(document, true);
    rewriteProjectObject(document, projectFile, true);
    const auto& d = document;
    const auto& t = d["tracks"][0];

    EXPECT_EQ(d["contents"][0]["sampleFilePath"].toString(), "project:Samples/Kick.wav");
    EXPECT_EQ(t["instrumentPluginPath"].toString(), "project:plug/inst.vst3");
    EXPECT_EQ(t["effectPluginPath"].toString(), "project:plug/fx.vst3");
    EXPECT_EQ(t["instrumentDesc"]["identifier"].toString(), "project:plug/inst.vst3");
    EXPECT_EQ(t["effectDesc"]["identifier"].toString(), "project:plug/fx.vst3");
    EXPECT_EQ(t["internalInstrumentState"]["samplePath"].toString(), "project:s/root.wav");
    EXPECT_EQ(t["internalInstrumentState"]["layers"][0]["samplePath"].toString(), "project:s/l1.wav");
    EXPECT_EQ(t["internalInstrumentState"]["layers"][1]["samplePath"].toString(), "");
    EXPECT_EQ(t["contents"][0]["sampleFilePath"].toString(), "project:clips/a.wav");
    EXPECT_EQ(t["effects"][0]["pluginPath"].toString(), "project:plug/slot.vst3");
    EXPECT_EQ(t["effects"][0]["desc"]["identifier"].toString(), "project:plug/slot.vst3");
    EXPECT_EQ(t["effects"][0]["internalState"]["sampleFilePath"].toString(), "project:ir/hall.wav");
    EXPECT_EQ(t["plugins"]["instrument"]["identifier"].toString(), "project:plug/i.vst3");
    EXPECT_EQ(t["plugins"]["effect"]["identifier"].toString(), "project:plug/e.vst3");
    EXPECT_EQ(t["plugins"]["effects"][0]["identifier"].toString(), "project:plug/e2.vst3");
    EXPECT_EQ(d["global"]["masterEffects"][0]["pluginPath"].toString(), "project:plug/master.vst3");
    EXPECT_EQ(d["plugins"]["masterEffects"][0]["identifier"].toString(), "project:plug/m.vst3");
    EXPECT_EQ(d["plugins"]["7"]["instrument"]["identifier"].toString(), "project:plug/t7.vst3");

    // Keys the rewrite does not own stay as written.
    EXPECT_EQ(t["plugins"]["midiEffects"][0]["identifier"].toString(), inFolder("plug/midi.vst3"));
    EXPECT_EQ(d["plugins"]["7"]["midiEffects"][0]["identifier"].toString(), inFolder("plug/m7.vst3"));
    EXPECT_EQ(d["plugins"]["8"].toString(), inFolder("plug/not-an-object.vst3"));
    EXPECT_EQ(t["name"].toString(), inFolder("not/a/path/key.wav"));
    EXPECT_EQ(t["samplePath"].toString(), inFolder("s/wrong-place.wav"));
    EXPECT_EQ(t["internalInstrumentState"]["other"].toString(), inFolder("s/keep.wav"));
    EXPECT_EQ(t["effects"][0]["internalState"]["irPath"].toString(), inFolder("ir/keep.wav"));
    EXPECT_EQ(d["contents"][0]["name"].toString(), inFolder("x.wav"));
    EXPECT_TRUE(d["tracks"][1]["instrumentPluginPath"].isInt());
    EXPECT_TRUE(d["tracks"][1]["effectPluginPath"].isBool());

    // The device states of the in-memory project keep their absolute paths.
    EXPECT_EQ(samplerState["samplePath"].toString(), inFolder("s/root.wav"));
    EXPECT_EQ(samplerState["layers"][0]["samplePath"].toString(), inFolder("s/l1.wav"));
    EXPECT_EQ(effectState["sampleFilePath"].toString(), inFolder("ir/hall.wav"));

    // Through text and back, beside the project file: the original document again.
    auto reread = juce::JSON::parse(juce::JSON::toString(document, true));
    rewriteProjectObject(reread, projectFile, false);
    EXPECT_EQ(juce::JSON::toString(reread, true), original);
}

TEST_F(ProjectPathsTest, SamplerStateIsRewrittenOnlyForTheSampler)
{
    for (const auto* id : {"Sampler", "sampler2", ""})
    {
        auto track = object({{"internalInstrumentId", id},
                             {"internalInstrumentState", object({{"samplePath", inFolder("a.wav")}})}});
        rewriteTrackObject(track, projectFile, true);
        EXPECT_EQ(track["internalInstrumentState"]["samplePath"].toString(), inFolder("a.wav")) << id;
    }
}

TEST_F(ProjectPathsTest, MalformedDocumentsAreSkipped)
{
    juce::var notAnObject{"text"};
    rewriteProjectObject(notAnObject, projectFile, true);
    EXPECT_EQ(notAnObject.toString(), "text");

    auto document = object({{"contents", object({{"sampleFilePath", inFolder("a.wav")}})},
                            {"tracks", 5},
                            {"global", object({{"masterEffects", object({})}})},
                            {"plugins", array({})}});
    const auto before = juce::JSON::toString(document, true);
    rewriteProjectObject(document, projectFile, true);
    EXPECT_EQ(juce::JSON::toString(document, true), before);

    auto effect = object({{"pluginPath", juce::var()}, {"desc", "nope"}, {"internalState", array({})}});
    rewriteEffectObject(effect, projectFile, false);
    EXPECT_TRUE(effect["pluginPath"].isVoid());
    EXPECT_TRUE(effect["internalState"].isArray());
}
} // namespace
