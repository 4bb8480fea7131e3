#include "Corvane/Music/DrumKits/DrumKitWriter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Corvane;

namespace
{
class DrumKitWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("corvane-kitwriter-" + juce::Uuid().toString());
        ASSERT_TRUE(root.createDirectory().wasOk());
        target = root.getChildFile("user/Saved Kit");
    }

    void TearDown() override { root.deleteRecursively(false); }

    juce::File sample(const juce::String& relativePath, const juce::String& contents)
    {
        const auto file = root.getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE(file.replaceWithText(contents));
        return file;
    }

    // Instruments are added row by row with all parallel fields filled.
    static void addInstrument(DrumKit& kit, const juce::String& name, std::vector<DrumKitLayer> layers,
                              float volume = 0.8f)
    {
        kit.instrumentNames.add(name);
        kit.instrumentCategories.add("perc");
        kit.instrumentFiles.add(layers.empty() || layers[0].files.isEmpty() ? juce::String()
                                                                            : layers[0].files[0]);
        kit.volumes.push_back(volume);
        kit.pans.push_back(0.0f);
        kit.pitches.push_back(0.0f);
        kit.ambienceAmounts.push_back(0.0f);
        kit.delayAmounts.push_back(0.0f);
        kit.notes.push_back(-1);
        kit.layers.push_back(std::move(layers));
    }

    static DrumKitLayer layer(float minVelocity, juce::StringArray files)
    {
        return {minVelocity, std::move(files)};
    }

    juce::var writtenInstrument(int i) const
    {
        return juce::JSON::parse(target.getChildFile("drumkit.json").loadFileAsString())["instruments"][i];
    }

    juce::StringArray targetFiles() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator(target, false, "*", juce::File::findFiles))
            names.add(entry.getFile().getFileName());
        names.sort(true);
        return names;
    }

    juce::File root;
    juce::File target;
};
} // namespace

TEST_F(DrumKitWriterTest, SampleNamesNeverCollide)
{
    sample("one/kick.wav", "kick A");
    const auto kickB = sample("two/kick.wav", "kick B");
    sample("three/kick.wav", "kick C");
    const auto resident = sample("user/Saved Kit/Snare.wav", "resident snare");
    sample("one/snare.wav", "other snare");
    sample("user/Saved Kit/notes.txt", "kept");

    DrumKit kit;
    kit.name = "Saved";
    kit.folder = root.getFullPathName();
    addInstrument(kit, "A", {layer(0, {"one/kick.wav"})});
    addInstrument(kit, "B", {layer(0, {kickB.getFullPathName()})});
    // The same file again, through another spelling of its path.
    addInstrument(kit, "C", {layer(0, {"one/../one/kick.wav", "three/kick.wav"})});
    addInstrument(kit, "D", {layer(0, {"one/snare.wav"})});
    addInstrument(kit, "E", {layer(0, {resident.getFullPathName()})});

    juce::StringArray missing;
    ASSERT_TRUE(writeDrumKit(kit, target, &missing).wasOk());
    EXPECT_TRUE(missing.isEmpty());

    EXPECT_EQ(writtenInstrument(0)["file"], "kick.wav");
    EXPECT_EQ(writtenInstrument(1)["file"], "kick_2.wav");
    EXPECT_EQ(juce::JSON::toString(writtenInstrument(2)["layers"][0]["files"], true),
              R"(["kick.wav", "kick_3.wav"])");
    // The resident Snare.wav keeps its name even against a lower-case snare.wav.
    EXPECT_EQ(writtenInstrument(3)["file"], "snare_2.wav");
    EXPECT_EQ(writtenInstrument(4)["file"], "Snare.wav");

    EXPECT_EQ(targetFiles(), juce::StringArray({"drumkit.json", "kick.wav", "kick_2.wav", "kick_3.wav",
                                                "notes.txt", "Snare.wav", "snare_2.wav"}));
    EXPECT_EQ(target.getChildFile("kick.wav").loadFileAsString(), "kick A");
    EXPECT_EQ(target.getChildFile("kick_2.wav").loadFileAsString(), "kick B");
    EXPECT_EQ(target.getChildFile("kick_3.wav").loadFileAsString(), "kick C");
    EXPECT_EQ(target.getChildFile("snare_2.wav").loadFileAsString(), "other snare");
    EXPECT_EQ(resident.loadFileAsString(), "resident snare");
    EXPECT_EQ(target.getChildFile("notes.txt").loadFileAsString(), "kept");
}

TEST_F(DrumKitWriterTest, MissingAndUncopyableSamples)
{
    sample("one/kick.wav", "kick A");
    sample("two/kick.wav", "kick B");
    // A non-empty folder where the copy would go makes that copy fail.
    sample("user/Saved Kit/kick.wav/blocker", "x");

    DrumKit kit;
    kit.folder = root.getFullPathName();
    addInstrument(kit, "A", {layer(0, {"gone.wav"})});
    addInstrument(kit, "B", {layer(0, {"gone.wav", "/nowhere/else.wav"}), layer(10, {"gone.wav"})});
    addInstrument(kit, "C", {layer(0, {"one/kick.wav"})});
    addInstrument(kit, "D", {layer(0, {"two/kick.wav"})});
    addInstrument(kit, "E", {layer(0, {"one/kick.wav"})});

    juce::StringArray missing;
    ASSERT_TRUE(writeDrumKit(kit, target, &missing).wasOk());
    EXPECT_EQ(missing, juce::StringArray({"gone.wav", "/nowhere/else.wav", "one/kick.wav"}));
    EXPECT_EQ(writtenInstrument(0)["file"], "gone.wav");
    EXPECT_EQ(juce::JSON::toString(writtenInstrument(1)["layers"], true),
              R"([{"minVelocity": 0.0, "files": ["gone.wav", "/nowhere/else.wav"]}, )"
              R"({"minVelocity": 10.0, "files": ["gone.wav"]}])");
    // The failed name stays taken, so the next kick.wav goes elsewhere.
    EXPECT_EQ(writtenInstrument(2)["file"], "one/kick.wav");
    EXPECT_EQ(writtenInstrument(3)["file"], "kick_2.wav");
    EXPECT_EQ(writtenInstrument(4)["file"], "one/kick.wav");

    // Without a list the write still goes through.
    EXPECT_TRUE(writeDrumKit(kit, root.getChildFile("elsewhere"), nullptr).wasOk());
}

TEST_F(DrumKitWriterTest, InstrumentObjectForms)
{
    sample("a.wav", "a");
    sample("b.wav", "b");

    DrumKit kit;
    kit.name = "Forms";
    kit.folder = root.getFullPathName();
    addInstrument(kit, "single", {layer(0, {"a.wav"})});
    addInstrument(kit, "raised", {layer(10, {"a.wav"})});
    addInstrument(kit, "pair", {layer(0, {"a.wav", "b.wav"})});
    addInstrument(kit, "layered", {layer(0, {"a.wav"}), layer(64, {"b.wav"})});
    addInstrument(kit, "silent", {});
    addInstrument(kit, "fileless layer", {layer(0, {})});
    // Only a name and a primary file: every other field takes its default.
    kit.instrumentNames.add("bare");
    kit.instrumentFiles.add("b.wav");

    ASSERT_TRUE(writeDrumKit(kit, target).wasOk());
    const char* const samples[] = {
        R"("file": "a.wav")",
        R"("layers": [{"minVelocity": 10.0, "files": ["a.wav"]}])",
        R"("layers": [{"minVelocity": 0.0, "files": ["a.wav", "b.wav"]}])",
        R"("layers": [{"minVelocity": 0.0, "files": ["a.wav"]}, {"minVelocity": 64.0, "files": ["b.wav"]}])",
        R"("layers": [])",
        R"("layers": [{"minVelocity": 0.0, "files": []}])",
    };
    for (int i = 0; i < 6; ++i)
    {
        const auto name = kit.instrumentNames[i];
        EXPECT_EQ(juce::JSON::toString(writtenInstrument(i), true),
                  R"({"name": ")" + name +
                      R"(", "category": "perc", "note": -1, "volume": 0.800000011920929, "pan": 0.0, )"
                      R"("pitch": 0.0, )" +
                      samples[i] + "}")
            << name;
    }
    EXPECT_EQ(juce::JSON::toString(writtenInstrument(6), true),
              R"({"name": "bare", "category": "percussion", "note": -1, "volume": 0.800000011920929, )"
              R"("pan": 0.0, "pitch": 0.0, "file": "b.wav"})");
}

TEST_F(DrumKitWriterTest, FileTextAndRoundTrip)
{
    sample("kit/kick.wav", "kick");
    sample("kit/soft.wav", "soft");
    sample("kit/hard.wav", "hard");

    DrumKit kit;
    kit.name = "Round";
    kit.folder = root.getChildFile("kit").getFullPathName();
    addInstrument(kit, "Kick", {layer(0, {"kick.wav"})}, 0.8f);
    addInstrument(kit, "Snare", {layer(0, {"soft.wav", "missing.wav"}), layer(90.5f, {"hard.wav"})}, 0.25f);
    kit.instrumentCategories.set(1, "snare");
    kit.notes[1] = 38;
    kit.pans[1] = -0.5f;
    kit.pitches[1] = 1.5f;
    kit.ambienceAmounts[1] = 0.3f;
    kit.delayAmounts[0] = 0.2f;

    juce::StringArray missing;
    ASSERT_TRUE(writeDrumKit(kit, target, &missing).wasOk());
    EXPECT_EQ(missing, juce::StringArray({"missing.wav"}));

    juce::MemoryBlock bytes;
    ASSERT_TRUE(target.getChildFile("drumkit.json").loadFileAsData(bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE(text.startsWith("{\r\n  \"kitName\": \"Round\",\r\n  \"instruments\": ["));
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n'));
    EXPECT_TRUE(text.contains("\"volume\": 0.800000011920929,"));
    EXPECT_TRUE(text.contains("\"delay\": 0.200000002980232"));
    // Zero amounts are left out.
    EXPECT_EQ(text.indexOf("\"ambience\""), text.lastIndexOf("\"ambience\""));
    EXPECT_EQ(text.indexOf("\"delay\""), text.lastIndexOf("\"delay\""));
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), '{');

    std::vector<DrumKit> kits;
    loadDrumKitFolder(target, kits, root.getChildFile("user-kits"));
    ASSERT_EQ(kits.size(), 1u);
    const auto& back = kits[0];
    EXPECT_EQ(back.name, "Round");
    EXPECT_EQ(back.instrumentNames, kit.instrumentNames);
    EXPECT_EQ(back.instrumentCategories, kit.instrumentCategories);
    EXPECT_EQ(back.volumes, kit.volumes);
    EXPECT_EQ(back.pans, kit.pans);
    EXPECT_EQ(back.pitches, kit.pitches);
    EXPECT_EQ(back.ambienceAmounts, kit.ambienceAmounts);
    EXPECT_EQ(back.delayAmounts, kit.delayAmounts);
    EXPECT_EQ(back.notes, kit.notes);
    EXPECT_EQ(back.instrumentFiles, kit.instrumentFiles);
    ASSERT_EQ(back.layers.size(), 2u);
    ASSERT_EQ(back.layers[1].size(), 2u);
    EXPECT_EQ(back.layers[1][0].files, juce::StringArray({"soft.wav", "missing.wav"}));
    EXPECT_EQ(back.layers[1][1].minVelocity, 90.5f);
    EXPECT_EQ(back.layers[1][1].files, juce::StringArray({"hard.wav"}));
    // The copies sit in the saved folder, so its references resolve there.
    EXPECT_EQ(resolveDrumKitFile(back.folder, "hard.wav").loadFileAsString(), "hard");
}

TEST_F(DrumKitWriterTest, NonFiniteValuesReadBackAsDefaults)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    DrumKit kit;
    kit.name = "Odd";
    addInstrument(kit, "Odd", {layer(nan, {"x.wav"}), layer(5, {"y.wav"})});
    kit.volumes[0] = nan;
    kit.pans[0] = std::numeric_limits<float>::infinity();
    kit.ambienceAmounts[0] = nan;

    ASSERT_TRUE(writeDrumKit(kit, target).wasOk());
    std::vector<DrumKit> kits;
    loadDrumKitFolder(target, kits, root.getChildFile("user-kits"));
    ASSERT_EQ(kits.size(), 1u);
    EXPECT_EQ(kits[0].volumes, std::vector<float>{0.8f});
    EXPECT_EQ(kits[0].pans, std::vector<float>{0.0f});
    EXPECT_EQ(kits[0].ambienceAmounts, std::vector<float>{0.0f});
    ASSERT_EQ(kits[0].layers[0].size(), 2u);
    EXPECT_EQ(kits[0].layers[0][0].minVelocity, 0.0f);
}

TEST_F(DrumKitWriterTest, WriteFailures)
{
    DrumKit kit;
    kit.name = "Fails";
    addInstrument(kit, "A", {});

    const auto blocker = sample("blocker", "a file");
    EXPECT_TRUE(writeDrumKit(kit, blocker.getChildFile("kit")).failed());
    EXPECT_EQ(blocker.loadFileAsString(), "a file");

    sample("user/Saved Kit/drumkit.json/inside", "x");
    const auto written = writeDrumKit(kit, target);
    EXPECT_TRUE(written.failed());
    EXPECT_EQ(written.getErrorMessage(),
              "Could not write " + target.getChildFile("drumkit.json").getFullPathName());
}

TEST_F(DrumKitWriterTest, ArchiveKitCopiesNothingFromOutside)
{
    const auto outside = sample("private/secret.wav", "private");
    const auto kitJson = juce::String(R"({"kitName": "Downloaded", "instruments": [
        {"name": "A", "file": "OUTSIDE"}, {"name": "B", "file": "../../../private/secret.wav"},
        {"name": "C", "layers": [{"files": ["kick.wav", "~/secret.wav", "OUTSIDE"]}]}]})")
                             .replace("OUTSIDE", outside.getFullPathName());
    juce::ZipFile::Builder builder;
    builder.addEntry(new juce::MemoryInputStream(kitJson.toRawUTF8(), kitJson.getNumBytesAsUTF8(), true), 0,
                     "drumkit.json", juce::Time::getCurrentTime());
    builder.addEntry(new juce::MemoryInputStream("kick", 4, true), 0, "kick.wav",
                     juce::Time::getCurrentTime());
    const auto archive = root.getChildFile("downloads/Downloaded.drumkit");
    archive.getParentDirectory().createDirectory();
    {
        juce::FileOutputStream out(archive);
        ASSERT_TRUE(builder.writeToStream(out, nullptr));
    }

    const DrumKitLocations locations{root.getChildFile("factory"), root.getChildFile("downloads"),
                                     root.getChildFile("cache")};
    const auto kits = loadDrumKits(locations);
    ASSERT_EQ(kits.size(), 1u);

    juce::StringArray missing;
    ASSERT_TRUE(writeDrumKit(kits[0], target, &missing).wasOk());
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(targetFiles(), juce::StringArray({"drumkit.json", "kick.wav"}));
    EXPECT_FALSE(target.getChildFile("drumkit.json").loadFileAsString().contains("secret"));
}
