#include "Corvane/Music/DrumKits/DrumKits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Corvane;

namespace
{
// Every test works below its own temporary folder, never in the real
// documents or application data folders.
class DrumKitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("corvane-drumkits-" + juce::Uuid().toString());
        ASSERT_TRUE(root.createDirectory().wasOk());
        locations.factoryFolder = root.getChildFile("factory");
        locations.userFolder = root.getChildFile("user");
        locations.cacheFolder = root.getChildFile("cache");
    }

    void TearDown() override { root.deleteRecursively(false); }

    static void writeText(const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE(file.replaceWithText(text));
    }

    static juce::File makeKitFolder(const juce::File& parent, const juce::String& folderName,
                                    const juce::String& kitJson)
    {
        const auto folder = parent.getChildFile(folderName);
        writeText(folder.getChildFile("drumkit.json"), kitJson);
        return folder;
    }

    static juce::String kitJson(const juce::String& name, int instruments = 1)
    {
        juce::StringArray rows;
        for (int i = 0; i < instruments; ++i)
            rows.add("{\"name\": \"Row " + juce::String(i) + "\", \"file\": \"s" + juce::String(i) +
                     ".wav\"}");
        const auto nameField = name.isEmpty() ? juce::String() : "\"kitName\": \"" + name + "\", ";
        return "{" + nameField + "\"instruments\": [" + rows.joinIntoString(", ") + "]}";
    }

    using Entries = std::vector<std::pair<juce::String, juce::String>>;

    static juce::MemoryBlock zipBytes(const Entries& entries, const juce::Array<juce::File>& extraFiles = {},
                                      const juce::StringArray& extraNames = {})
    {
        juce::ZipFile::Builder builder;
        for (const auto& [path, text] : entries)
            builder.addEntry(new juce::MemoryInputStream(text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0,
                             path, juce::Time::getCurrentTime());
        for (int i = 0; i < extraFiles.size(); ++i)
            builder.addFile(extraFiles[i], 0, extraNames[i]);
        juce::MemoryOutputStream out;
        builder.writeToStream(out, nullptr);
        return out.getMemoryBlock();
    }

    static juce::File writeArchive(const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData(bytes.getData(), bytes.getSize());
        return file;
    }

    static std::vector<juce::String> kitNames(const std::vector<DrumKit>& kits)
    {
        std::vector<juce::String> names;
        for (const auto& kit : kits)
            names.push_back(kit.name);
        return names;
    }

    juce::File root;
    DrumKitLocations locations;
};

std::vector<float> floats(std::initializer_list<float> values)
{
    return values;
}
} // namespace

TEST_F(DrumKitsTest, InstrumentFieldsLayersAndDefaults)
{
    const auto folder = makeKitFolder(locations.factoryFolder, "Studio", R"({
        "kitName": "Studio Kit",
        "instruments": [
            {"name": "Kick", "category": "kick", "note": 36, "volume": 0.5, "pan": -0.25, "pitch": 2,
             "ambience": 0.3, "delay": 0.1, "file": "ignored.wav",
             "layers": [
                {"minVelocity": 90, "files": ["hard.wav"]},
                {"minVelocity": 0, "files": ["soft1.wav", "", "soft2.wav"]},
                {"minVelocity": 40, "file": "mid.wav", "files": "not a list"},
                {"minVelocity": 60, "files": []}
             ]},
            {"name": "Snare", "layers": [{"files": [""]}], "file": "snare.wav"},
            {},
            {"volume": "loud", "pan": 1e400, "note": 38.0}
        ]})");

    std::vector<DrumKit> kits;
    loadDrumKitFolder(folder, kits, locations.userFolder);
    ASSERT_EQ(kits.size(), 1u);
    const auto& kit = kits[0];
    EXPECT_EQ(kit.name, "Studio Kit");
    EXPECT_EQ(kit.folder, folder.getFullPathName());
    EXPECT_EQ(kit.instrumentNames, juce::StringArray({"Kick", "Snare", "Track", "Track"}));
    EXPECT_EQ(kit.instrumentCategories,
              juce::StringArray({"kick", "percussion", "percussion", "percussion"}));
    EXPECT_EQ(kit.volumes, floats({0.5f, 0.8f, 0.8f, 0.8f}));
    // A number beyond the float range counts as malformed and keeps the default.
    EXPECT_EQ(kit.pans, floats({-0.25f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(kit.pitches, floats({2.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(kit.ambienceAmounts, floats({0.3f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(kit.delayAmounts, floats({0.1f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(kit.notes, (std::vector<int>{36, -1, -1, 38}));

    ASSERT_EQ(kit.layers.size(), 4u);
    const auto& kick = kit.layers[0];
    ASSERT_EQ(kick.size(), 3u);
    EXPECT_EQ(kick[0].minVelocity, 0.0f);
    EXPECT_EQ(kick[0].files, juce::StringArray({"soft1.wav", "soft2.wav"}));
    EXPECT_EQ(kick[1].minVelocity, 40.0f);
    EXPECT_EQ(kick[1].files, juce::StringArray({"mid.wav"}));
    EXPECT_EQ(kick[2].minVelocity, 90.0f);

    // No usable layer: the instrument's "file" makes one layer at velocity 0.
    ASSERT_EQ(kit.layers[1].size(), 1u);
    EXPECT_EQ(kit.layers[1][0].files, juce::StringArray({"snare.wav"}));
    // Nothing at all: one layer without files is still kept.
    ASSERT_EQ(kit.layers[2].size(), 1u);
    EXPECT_TRUE(kit.layers[2][0].files.isEmpty());
    EXPECT_EQ(kit.instrumentFiles, juce::StringArray({"soft1.wav", "snare.wav", "", ""}));
}

TEST_F(DrumKitsTest, KitFilesThatAreNotKits)
{
    makeKitFolder(locations.factoryFolder, "Full", kitJson("Full", 24));
    makeKitFolder(locations.factoryFolder, "TooMany", kitJson("TooMany", 25));
    makeKitFolder(locations.factoryFolder, "NoInstruments", R"({"kitName": "Bare", "instruments": 5})");
    makeKitFolder(locations.factoryFolder, "Array", "[1, 2]");
    makeKitFolder(locations.factoryFolder, "Broken", "{\"kitName\": ");
    // Nesting this deep is refused before the recursive parser sees it.
    makeKitFolder(locations.factoryFolder, "Deep",
                  "{\"kitName\": \"Deep\", \"x\": " + juce::String::repeatedString("[", 100000) +
                      juce::String::repeatedString("]", 100000) + "}");
    locations.factoryFolder.getChildFile("NoFile").createDirectory();

    const auto kits = loadDrumKits(locations);
    EXPECT_EQ(kitNames(kits), (std::vector<juce::String>{"Full", "Bare"}));
    EXPECT_EQ(kits[0].instrumentNames.size(), 24);
    EXPECT_TRUE(kits[1].instrumentNames.isEmpty());
}

TEST_F(DrumKitsTest, EmptyKitWhenNothingIsFound)
{
    const auto kits = loadDrumKits(locations);
    ASSERT_EQ(kits.size(), 1u);
    const auto& kit = kits[0];
    EXPECT_EQ(kit.name, "Empty Kit");
    EXPECT_TRUE(kit.folder.isEmpty());
    EXPECT_EQ(kit.instrumentNames, juce::StringArray({"Track 1"}));
    EXPECT_EQ(kit.instrumentFiles, juce::StringArray({""}));
    EXPECT_EQ(kit.instrumentCategories, juce::StringArray({"percussion"}));
    EXPECT_EQ(kit.volumes, floats({0.8f}));
    EXPECT_EQ(kit.pans, floats({0.0f}));
    EXPECT_EQ(kit.pitches, floats({0.0f}));
    EXPECT_EQ(kit.notes, std::vector<int>{-1});
    EXPECT_TRUE(kit.ambienceAmounts.empty());
    EXPECT_TRUE(kit.delayAmounts.empty());
    EXPECT_TRUE(kit.layers.empty());
    EXPECT_TRUE(kit.patterns.empty());
    // Nothing is created while looking.
    EXPECT_FALSE(locations.userFolder.exists());
}

TEST_F(DrumKitsTest, NamesOrderAndReplacement)
{
    makeKitFolder(locations.factoryFolder, "a", kitJson("Acoustic"));
    makeKitFolder(locations.factoryFolder, "b", kitJson("TR-808"));
    makeKitFolder(locations.factoryFolder, "c", kitJson("tr-808"));
    makeKitFolder(locations.factoryFolder, "Garage", kitJson({}));
    writeArchive(locations.factoryFolder.getChildFile("Shed.drumkit"),
                 zipBytes({{"drumkit.json", kitJson({})}}));
    const auto userAcoustic = makeKitFolder(locations.userFolder, "mine", kitJson("Acoustic", 2));
    makeKitFolder(locations.userFolder, "other", kitJson("acoustic"));

    const auto kits = loadDrumKits(locations);
    // Folders are taken in name order, then the archives.
    EXPECT_EQ(kitNames(kits),
              (std::vector<juce::String>{"Garage", "Acoustic", "808 kit", "tr-808", "Shed", "acoustic"}));
    // The user's kit took the factory kit's place.
    EXPECT_EQ(kits[1].folder, userAcoustic.getFullPathName());
    EXPECT_EQ(kits[1].instrumentNames.size(), 2);
    EXPECT_EQ(kits[4].folder, locations.cacheFolder.getChildFile("Shed").getFullPathName());
}

TEST(DrumKits, CanonicalKitNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"TR-909", "909 kit"},       {"TR-808", "808 kit"},
        {"TR-707", "707 kit"},       {"TR-626", "626 kit"},
        {"Yamaha MR-10", "M10 kit"}, {"MR-16", "M16 kit"},
        {"LM-1", "L1 kit"},          {"Korg KR-55", "K55 kit"},
        {"Boss DR-55", "D55 kit"},   {"Boss DR-110", "D110 kit"},
        {"tr-909", "tr-909"},        {"TR-909 ", "TR-909 "},
        {"909 kit", "909 kit"},      {"", ""}};
    for (const auto& [stored, current] : cases)
        EXPECT_EQ(canonicalDrumKitName(stored), current) << stored;
}

TEST_F(DrumKitsTest, PatternLengthsAndTexts)
{
    const auto file = root.getChildFile("patterns.json");
    writeText(file, R"({"patterns": [
        {"name": "Thirteen", "steps": {"Kick": "1000100010001", "Snare": ""}},
        {"name": "Sixteen", "steps": {"Kick": "1000100010001000"}},
        {},
        {"name": "Fixed", "steps": {"Kick": "1000100010001000100"}, "length": 12},
        {"name": "Texts", "steps": {"Kick": 1001}, "velocities": {"Kick": "1,0.5"}, "pans": {"Kick": -1},
         "length": "20"},
        {"name": "Empty steps", "steps": {"Kick": ""}}
    ]})");

    DrumKit kit;
    loadDrumKitPatterns(kit, file, false);
    ASSERT_EQ(kit.patterns.size(), 6u);
    const std::pair<const char*, int> lengths[] = {{"Thirteen", 16}, {"Sixteen", 16}, {"Pattern", 32},
                                                   {"Fixed", 12},    {"Texts", 20},   {"Empty steps", 32}};
    for (size_t i = 0; i < kit.patterns.size(); ++i)
    {
        EXPECT_EQ(kit.patterns[i].name, lengths[i].first);
        EXPECT_EQ(kit.patterns[i].length, lengths[i].second) << lengths[i].first;
    }
    EXPECT_EQ(kit.patterns[4].steps.at("Kick"), "1001");
    EXPECT_EQ(kit.patterns[4].velocities.at("Kick"), "1,0.5");
    EXPECT_EQ(kit.patterns[4].pans.at("Kick"), "-1");

    // Missing, broken or list-less files add nothing.
    writeText(root.getChildFile("broken.json"), "{\"patterns\": [");
    writeText(root.getChildFile("nolist.json"), "{\"patterns\": {}}");
    for (const auto* name : {"missing.json", "broken.json", "nolist.json"})
        loadDrumKitPatterns(kit, root.getChildFile(name), true);
    EXPECT_EQ(kit.patterns.size(), 6u);
}

TEST_F(DrumKitsTest, UserPatternsOverrideByNameIgnoringCase)
{
    const auto folder = makeKitFolder(locations.factoryFolder, "Kit", kitJson("My Kit"));
    writeText(folder.getChildFile("patterns.json"), R"({"patterns": [
        {"name": "Groove", "steps": {"Kick": "1000"}}, {"name": "Fill", "steps": {"Kick": "1111"}},
        {"name": "Fill", "steps": {"Kick": "11"}}]})");
    writeText(folder.getChildFile("patterns_user.json"), R"({"patterns": [
        {"name": "groove", "steps": {"Kick": "10101010"}, "velocities": {"Kick": "0.5"}},
        {"name": "Break", "steps": {"Kick": "1"}}]})");
    // The user's own file for this kit, found by the kit's name.
    writeText(locations.userFolder.getChildFile("My Kit").getChildFile("patterns_user.json"),
              R"({"patterns": [{"name": "BREAK", "length": 8}, {"name": "Outro"}]})");

    const auto kits = loadDrumKits(locations);
    ASSERT_EQ(kits.size(), 1u);
    const auto& patterns = kits[0].patterns;
    ASSERT_EQ(patterns.size(), 5u);
    EXPECT_EQ(patterns[0].name, "groove");
    EXPECT_EQ(patterns[0].steps.at("Kick"), "10101010");
    EXPECT_EQ(patterns[0].length, 8);
    EXPECT_EQ(patterns[0].velocities.at("Kick"), "0.5");
    // Shipped patterns are appended even when their names repeat.
    EXPECT_EQ(patterns[1].name, "Fill");
    EXPECT_EQ(patterns[2].name, "Fill");
    EXPECT_EQ(patterns[3].name, "BREAK");
    EXPECT_EQ(patterns[3].length, 8);
    EXPECT_TRUE(patterns[3].steps.empty());
    EXPECT_EQ(patterns[4].name, "Outro");
}

TEST_F(DrumKitsTest, UserPatternFileLocation)
{
    const auto user = locations.userFolder;
    EXPECT_EQ(userPatternsFileForKit("  My Kit ", user), user.getChildFile("My Kit/patterns_user.json"));
    EXPECT_EQ(userPatternsFileForKit("A/B", user).getParentDirectory().getParentDirectory(), user);
    for (const auto* name : {"", "   ", "/", "..", "."})
        EXPECT_EQ(userPatternsFileForKit(name, user), juce::File()) << name;
}

TEST(DrumKits, StepValueLists)
{
    DrumKitPattern pattern;
    pattern.velocities["Kick"] = "1, ,abc,0.01,2";
    pattern.velocities["Hat"] = "0.5,1e999,-1e999,nan,inf,1-";
    pattern.pans["Kick"] = "-2,0.5";

    EXPECT_EQ(patternRowVelocities(pattern, "Kick", 6), floats({1.0f, 1.0f, 1.0f, 0.05f, 1.0f, 1.0f}));
    EXPECT_EQ(patternRowVelocities(pattern, "Hat", 6), floats({0.5f, 1.0f, 0.05f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(patternRowPans(pattern, "Kick", 3), floats({-1.0f, 0.5f, 0.0f}));
    // Extra entries beyond the count are ignored; the row name matches exactly.
    EXPECT_EQ(patternRowPans(pattern, "Kick", 1), floats({-1.0f}));
    EXPECT_EQ(patternRowVelocities(pattern, "kick", 2), floats({1.0f, 1.0f}));
    EXPECT_TRUE(patternRowVelocities(pattern, "Kick", 0).empty());
    EXPECT_TRUE(parseStepValueList("0.5", -3, 1.0f, 0.0f, 1.0f).empty());
    EXPECT_EQ(parseStepValueList(" +0.25 ,,", 3, 0.7f, 0.0f, 1.0f), floats({0.25f, 0.7f, 0.7f}));
}

TEST(DrumKits, ResolvingSampleReferences)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto kitFolder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("Kit");
    const auto path = kitFolder.getFullPathName();
    EXPECT_EQ(resolveDrumKitFile(path, ""), juce::File());
    EXPECT_EQ(resolveDrumKitFile(path, "/samples/kick.wav"), juce::File("/samples/kick.wav"));
    EXPECT_EQ(resolveDrumKitFile(path, "~/kick.wav"), home.getChildFile("kick.wav"));
    EXPECT_EQ(resolveDrumKitFile(path, "one/kick.wav"), kitFolder.getChildFile("one/kick.wav"));
    EXPECT_EQ(resolveDrumKitFile("", "kick.wav"), juce::File());
    EXPECT_EQ(resolveDrumKitFile("relative/kit", "kick.wav"), juce::File());
}

TEST(DrumKits, DrumTrackJson)
{
    DrumTrack track;
    track.volume = 0.5f;
    track.pan = -0.25f;
    track.pitch = 3.0f;
    track.solo = true;
    track.mute = true;
    track.name = "Clap";
    track.category = "clap";
    track.midiNote = 39;

    const auto json = drumTrackToVar(track);
    EXPECT_EQ(juce::JSON::toString(json, true),
              R"({"volume": 0.5, "pan": -0.25, "pitch": 3.0, "solo": true, "mute": true, "name": "Clap", )"
              R"("category": "clap", "midiNote": 39})");
    const auto back = drumTrackFromVar(json);
    EXPECT_EQ(back.volume, 0.5f);
    EXPECT_EQ(back.pan, -0.25f);
    EXPECT_EQ(back.pitch, 3.0f);
    EXPECT_TRUE(back.solo);
    EXPECT_TRUE(back.mute);
    EXPECT_EQ(back.name, "Clap");
    EXPECT_EQ(back.category, "clap");
    EXPECT_EQ(back.midiNote, 39);

    auto* odd = new juce::DynamicObject();
    juce::var oddVar(odd);
    odd->setProperty("volume", std::numeric_limits<double>::quiet_NaN());
    odd->setProperty("pan", std::numeric_limits<double>::infinity());
    for (const auto& value : {juce::var(), juce::var("text"), oddVar})
    {
        const auto defaults = drumTrackFromVar(value);
        EXPECT_EQ(defaults.volume, 0.8f);
        EXPECT_EQ(defaults.pan, 0.0f);
        EXPECT_EQ(defaults.pitch, 0.0f);
        EXPECT_FALSE(defaults.solo);
        EXPECT_FALSE(defaults.mute);
        EXPECT_EQ(defaults.name, "Track");
        EXPECT_TRUE(defaults.category.isEmpty());
        EXPECT_EQ(defaults.midiNote, -1);
    }
}

TEST_F(DrumKitsTest, ArchiveIsCachedUntilItChanges)
{
    const auto archive =
        writeArchive(locations.userFolder.getChildFile("Garage.drumkit"),
                     zipBytes({{"drumkit.json", kitJson({})}, {"samples\\s0.wav", "RIFF"}, {"empty/", ""}}));
    ASSERT_TRUE(archive.setLastModificationTime(juce::Time(1700000000000)));

    auto kits = loadDrumKits(locations);
    ASSERT_EQ(kits.size(), 1u);
    const auto target = locations.cacheFolder.getChildFile("Garage");
    EXPECT_EQ(kits[0].name, "Garage");
    EXPECT_EQ(kits[0].folder, target.getFullPathName());
    EXPECT_EQ(target.getChildFile("samples/s0.wav").loadFileAsString(), "RIFF");
    EXPECT_TRUE(target.getChildFile("empty").isDirectory());
    EXPECT_EQ(target.getChildFile(".extracted_from").loadFileAsString(), "1700000000000");

    // Unchanged: the cache is used as it is.
    const auto sentinel = target.getChildFile("sentinel");
    ASSERT_TRUE(sentinel.replaceWithText("x"));
    EXPECT_EQ(extractDrumKitArchive(archive, locations.cacheFolder), target);
    EXPECT_TRUE(sentinel.exists());

    // Changed: rebuilt from scratch.
    ASSERT_TRUE(archive.setLastModificationTime(juce::Time(1700000001000)));
    kits = loadDrumKits(locations);
    EXPECT_FALSE(sentinel.exists());
    EXPECT_EQ(target.getChildFile(".extracted_from").loadFileAsString(), "1700000001000");
    EXPECT_TRUE(target.getChildFile("drumkit.json").existsAsFile());

    // A cache without its marker, or holding a link, is not trusted either.
    ASSERT_TRUE(sentinel.replaceWithText("x"));
    ASSERT_TRUE(target.getChildFile(".extracted_from").deleteFile());
    EXPECT_EQ(extractDrumKitArchive(archive, locations.cacheFolder), target);
    EXPECT_FALSE(sentinel.exists());
    const auto link = target.getChildFile("samples/link.wav");
    ASSERT_TRUE(root.getChildFile("outside.wav").replaceWithText("x"));
    ASSERT_TRUE(root.getChildFile("outside.wav").createSymbolicLink(link, true));
    EXPECT_EQ(extractDrumKitArchive(archive, locations.cacheFolder), target);
    EXPECT_FALSE(link.isSymbolicLink());
    EXPECT_TRUE(root.getChildFile("outside.wav").existsAsFile());
}

TEST_F(DrumKitsTest, ArchivesThatCannotBeUsed)
{
    const auto notZip = locations.userFolder.getChildFile("Text.drumkit");
    writeText(notZip, "not a zip");
    const auto noEntries = writeArchive(locations.userFolder.getChildFile("Hollow.drumkit"), zipBytes({}));
    const auto unnamed = writeArchive(locations.userFolder.getChildFile("..drumkit"),
                                      zipBytes({{"drumkit.json", kitJson("Up")}}));

    for (const auto& archive :
         {notZip, noEntries, unnamed, locations.userFolder.getChildFile("None.drumkit")})
        EXPECT_EQ(extractDrumKitArchive(archive, locations.cacheFolder), juce::File())
            << archive.getFileName();
    EXPECT_EQ(kitNames(loadDrumKits(locations)), std::vector<juce::String>{"Empty Kit"});
    EXPECT_FALSE(root.getChildFile("drumkit.json").exists());
}

TEST_F(DrumKitsTest, ArchiveEntriesStayInsideTheirFolder)
{
    const auto absolute = root.getChildFile("absolute.txt");
    const auto linkFile = root.getChildFile("linkSource");
    ASSERT_TRUE(root.getChildFile("secret.txt").replaceWithText("secret"));
    ASSERT_TRUE(root.getChildFile("secret.txt").createSymbolicLink(linkFile, true));

    const auto archive = writeArchive(locations.userFolder.getChildFile("Evil.drumkit"),
                                      zipBytes({{"drumkit.json", kitJson("Evil")},
                                                {"../climb.txt", "x"},
                                                {"a/../../climb2.txt", "x"},
                                                {"..\\climb3.txt", "x"},
                                                {absolute.getFullPathName(), "x"},
                                                {"~/tilde.txt", "x"},
                                                {"C:/drive.txt", "x"},
                                                {"./ok/./fine.txt", "fine"}},
                                               {linkFile}, {"samples/link.wav"}));
    {
        juce::ZipFile zip(archive);
        ASSERT_TRUE(zip.getEntry(zip.getNumEntries() - 1)->isSymbolicLink);
    }

    const auto target = extractDrumKitArchive(archive, locations.cacheFolder);
    ASSERT_EQ(target, locations.cacheFolder.getChildFile("Evil"));
    EXPECT_EQ(target.getChildFile("ok/fine.txt").loadFileAsString(), "fine");
    EXPECT_FALSE(target.getChildFile("samples/link.wav").exists());
    EXPECT_FALSE(target.getChildFile("samples/link.wav").isSymbolicLink());
    for (const auto& outside :
         {locations.cacheFolder.getChildFile("climb.txt"), root.getChildFile("climb2.txt"),
          locations.cacheFolder.getChildFile("climb3.txt"), absolute})
        EXPECT_FALSE(outside.exists()) << outside.getFullPathName();

    juce::StringArray written;
    for (const auto& entry : juce::RangedDirectoryIterator(target, true, "*", juce::File::findFiles))
        written.add(entry.getFile().getRelativePathFrom(target));
    written.sort(false);
    EXPECT_EQ(written, juce::StringArray({".extracted_from", "drumkit.json", "ok/fine.txt"}));
}

TEST_F(DrumKitsTest, ArchiveSizeAndCountLimits)
{
    const auto archive = locations.userFolder.getChildFile("Big.drumkit");
    const auto target = locations.cacheFolder.getChildFile("Big");
    writeArchive(archive, zipBytes({{"drumkit.json", kitJson("Big")},
                                    {"a.wav", juce::String::repeatedString("a", 100)},
                                    {"b.wav", juce::String::repeatedString("b", 100)}}));

    struct Case
    {
        const char* what;
        DrumKitArchiveLimits limits;
        bool usable;
    };
    const auto kitBytes = static_cast<juce::int64>(kitJson("Big").getNumBytesAsUTF8());
    const Case cases[] = {
        {"defaults", {}, true},
        {"entries at the limit", {3, 100, 1000}, true},
        {"too many entries", {2, 100, 1000}, false},
        {"entry too large", {3, 99, 1000}, false},
        {"total at the limit", {3, 100, 200 + kitBytes}, true},
        {"total too large", {3, 100, 199 + kitBytes}, false},
    };
    for (const auto& c : cases)
    {
        target.deleteRecursively(false);
        EXPECT_EQ(extractDrumKitArchive(archive, locations.cacheFolder, c.limits) == target, c.usable)
            << c.what;
        EXPECT_EQ(target.exists(), c.usable) << c.what;
    }

    // An entry that declares fewer bytes than it holds stops at the limit and
    // leaves no partial folder behind.
    auto bytes =
        zipBytes({{"drumkit.json", kitJson("Liar")}, {"big.wav", juce::String::repeatedString("z", 5000)}});
    auto* data = static_cast<unsigned char*>(bytes.getData());
    int patched = 0;
    for (size_t i = 0; i + 46 < bytes.getSize(); ++i)
    {
        if (data[i] == 0x50 && data[i + 1] == 0x4b && data[i + 2] == 0x01 && data[i + 3] == 0x02 &&
            juce::String::fromUTF8(reinterpret_cast<const char*>(data + i + 46), 7) == "big.wav")
        {
            data[i + 24] = 10;
            data[i + 25] = data[i + 26] = data[i + 27] = 0;
            ++patched;
        }
    }
    ASSERT_EQ(patched, 1);
    const auto liar = writeArchive(locations.userFolder.getChildFile("Liar.drumkit"), bytes);
    EXPECT_EQ(extractDrumKitArchive(liar, locations.cacheFolder, {10, 1000, 100000}), juce::File());
    EXPECT_FALSE(locations.cacheFolder.getChildFile("Liar").exists());
    EXPECT_EQ(extractDrumKitArchive(liar, locations.cacheFolder, {10, 100000, 3000}), juce::File());
    EXPECT_FALSE(locations.cacheFolder.getChildFile("Liar").exists());
}

TEST_F(DrumKitsTest, ArchiveKitReferencesStayInsideTheKit)
{
    const auto outside = root.getChildFile("outside.wav");
    ASSERT_TRUE(outside.replaceWithText("private"));
    const auto kit = juce::String(R"({"kitName": "Remote", "instruments": [
        {"name": "A", "file": "ABSOLUTE"},
        {"name": "B", "file": "../../outside.wav"},
        {"name": "C", "layers": [{"minVelocity": 0, "files": ["~/outside.wav", "kick.wav", "x/../../y.wav"]},
                                 {"minVelocity": 50, "files": ["sub/../../../outside.wav"]}]},
        {"name": "D", "file": "./sub/snare.wav"}]})")
                         .replace("ABSOLUTE", outside.getFullPathName());
    writeArchive(locations.userFolder.getChildFile("Remote.drumkit"),
                 zipBytes({{"drumkit.json", kit}, {"kick.wav", "k"}, {"sub/snare.wav", "s"}}));
    // The same file as a plain folder kit keeps every reference.
    makeKitFolder(locations.factoryFolder, "Local", kit.replace("Remote", "Local"));

    const auto kits = loadDrumKits(locations);
    ASSERT_EQ(kitNames(kits), (std::vector<juce::String>{"Local", "Remote"}));
    const auto& local = kits[0];
    EXPECT_EQ(local.instrumentFiles[0], outside.getFullPathName());
    EXPECT_EQ(local.instrumentFiles[1], "../../outside.wav");

    const auto& remote = kits[1];
    EXPECT_EQ(remote.instrumentFiles, juce::StringArray({"", "", "kick.wav", "./sub/snare.wav"}));
    ASSERT_EQ(remote.layers[2].size(), 1u);
    EXPECT_EQ(remote.layers[2][0].files, juce::StringArray({"kick.wav"}));
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(remote.layers[static_cast<size_t>(i)].size(), 1u);
        EXPECT_TRUE(remote.layers[static_cast<size_t>(i)][0].files.isEmpty());
    }
    // Read again directly from its cache folder, it is still confined.
    std::vector<DrumKit> again;
    loadDrumKitFolder(juce::File(remote.folder), again, locations.userFolder);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].instrumentFiles, remote.instrumentFiles);
}

TEST_F(DrumKitsTest, ConcurrentExtractionsOfOneArchive)
{
    const auto payload = juce::String::repeatedString("0123456789", 20000);
    const auto archive = writeArchive(locations.userFolder.getChildFile("Shared.drumkit"),
                                      zipBytes({{"drumkit.json", kitJson("Shared")},
                                                {"a.wav", payload},
                                                {"b.wav", payload},
                                                {"c.wav", payload}}));
    const auto target = locations.cacheFolder.getChildFile("Shared");

    std::atomic<int> failures{0};
    for (int round = 0; round < 5; ++round)
    {
        // A new modification time makes every round extract again.
        ASSERT_TRUE(archive.setLastModificationTime(juce::Time(1600000000000 + round * 1000)));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [&]
                {
                    if (extractDrumKitArchive(archive, locations.cacheFolder) != target)
                        ++failures;
                });
        for (auto& thread : threads)
            thread.join();
        for (const auto* name : {"a.wav", "b.wav", "c.wav"})
            EXPECT_EQ(target.getChildFile(name).loadFileAsString(), payload) << name;
        EXPECT_EQ(target.getChildFile(".extracted_from").loadFileAsString(),
                  juce::String(archive.getLastModificationTime().toMilliseconds()));
    }
    EXPECT_EQ(failures.load(), 0);
}
