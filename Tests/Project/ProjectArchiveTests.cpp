#include "Corvane/Project/ProjectArchive.h"

#include <gtest/gtest.h>

namespace
{
using namespace Corvane;

struct Entry
{
    juce::String name;
    juce::String text;
};

juce::MemoryBlock zipOf(const std::vector<Entry>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& entry : entries)
        builder.addEntry(
            new juce::MemoryInputStream(entry.text.toRawUTF8(), entry.text.getNumBytesAsUTF8(), true), 0,
            entry.name, juce::Time());
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}

// The central directory record of entry `index` (archive order).
size_t centralRecord(const juce::MemoryBlock& zip, int index)
{
    const auto* data = static_cast<const juce::uint8*>(zip.getData());
    for (size_t i = 0; i + 4 <= zip.getSize(); ++i)
        if (data[i] == 'P' && data[i + 1] == 'K' && data[i + 2] == 1 && data[i + 3] == 2 && index-- == 0)
            return i;
    ADD_FAILURE() << "no central record";
    return 0;
}

void markAsLink(juce::MemoryBlock& zip, int index)
{
    static_cast<juce::uint8*>(zip.getData())[centralRecord(zip, index) + 41] = 0xA1;
}

void declareSize(juce::MemoryBlock& zip, int index, juce::uint32 size)
{
    auto* field = static_cast<juce::uint8*>(zip.getData()) + centralRecord(zip, index) + 24;
    for (int i = 0; i < 4; ++i)
        field[i] = static_cast<juce::uint8>(size >> (8 * i));
}

const juce::String project = R"({"version": 1, "tracks": []})";

class ProjectArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("corvane-archive-" + juce::Uuid().toString())
                     .getChildFile("Projects");
        ASSERT_TRUE(parent.createDirectory());
    }
    void TearDown() override { parent.getParentDirectory().deleteRecursively(); }

    std::optional<UnpackedProject> extract(const juce::MemoryBlock& zip, const char* hint = "Song")
    {
        error.clear();
        return extractProjectArchive(zip, hint, parent, error, limits);
    }

    juce::String screen(const juce::MemoryBlock& zip)
    {
        juce::String message;
        const auto passed = screenProjectArchive(zip, message, limits);
        EXPECT_EQ(passed, message.isEmpty());
        return message;
    }

    int foldersInParent() const { return parent.getNumberOfChildFiles(juce::File::findDirectories); }

    juce::File parent;
    juce::String error;
    ArchiveLimits limits;
};

TEST(ProjectArchivePaths, ForbiddenPartsAndSafeRelativePaths)
{
    EXPECT_TRUE(isZipArchive(zipOf({{"a", "b"}})));
    juce::MemoryBlock text("PK\3", 3);
    EXPECT_FALSE(isZipArchive(text));

    for (const char* name : {"Plugin.vst3/", "Plugin.vst3/Contents/x.txt", "lib/libfoo.so.1", "RUN.EXE. ",
                             "tools\\setup.bat", "a/b.PY", "Synth.clap"})
        EXPECT_TRUE(isForbiddenArchivePath(name)) << name;
    for (const char* name : {"audio/kick.wav", "notes.txt", "so.wav", "Song.corv"})
        EXPECT_FALSE(isForbiddenArchivePath(name)) << name;

    EXPECT_EQ(sanitizeRelativePath(" a\\ ./b /c.wav"), juce::String("a/b/c.wav"));
    EXPECT_EQ(sanitizeRelativePath("./"), juce::String());
    EXPECT_FALSE(sanitizeRelativePath("a/../b").has_value());
    EXPECT_FALSE(sanitizeRelativePath("C:/x").has_value());
    EXPECT_FALSE(sanitizeRelativePath("~/x").has_value());

    EXPECT_EQ(projectNameFromHint(" My Song.final.corv "), "My Song.final");
    EXPECT_EQ(projectNameFromHint("<>:"), "Project");
}

TEST_F(ProjectArchiveTest, EntryCountAndLinksAreScreened)
{
    std::vector<Entry> many;
    for (int i = 0; i < 4096; ++i)
        many.push_back({"f" + juce::String(i), "x"});
    EXPECT_EQ(screen(zipOf(many)), "");
    many.push_back({"one-more", "x"});
    const auto tooMany = zipOf(many);
    EXPECT_EQ(screen(tooMany), "invalid archive or too many files");
    EXPECT_FALSE(extract(tooMany).has_value());
    EXPECT_EQ(error, "the archive contains too many files");
    EXPECT_EQ(screen(juce::MemoryBlock("not a zip", 9)), "invalid archive or too many files");

    auto linked = zipOf({{"Song.corv", project}, {"audio/kick.wav", "/etc/passwd"}});
    markAsLink(linked, 1);
    EXPECT_EQ(screen(linked), "project archives may not contain symbolic links");
    EXPECT_FALSE(extract(linked).has_value());
    EXPECT_EQ(error, "project archives may not contain symbolic links");
    EXPECT_EQ(foldersInParent(), 0);

    EXPECT_EQ(screen(zipOf({{"Song.corv", project}, {"x/Plugin.vst3/", ""}})),
              "project archives may not contain executable files or plugins");
}

TEST_F(ProjectArchiveTest, SizesAreCheckedDeclaredAndWhileReading)
{
    limits.maxEntryBytes = 100;
    limits.maxTotalBytes = 150;
    limits.maxProjectFileBytes = 40;
    const auto fill = [](int bytes) { return juce::String::repeatedString("x", bytes); };

    EXPECT_EQ(screen(zipOf({{"a", fill(100)}, {"b", fill(50)}})), "");
    EXPECT_EQ(screen(zipOf({{"a", fill(101)}})), "the expanded archive exceeds the size limit");
    EXPECT_EQ(screen(zipOf({{"a", fill(100)}, {"b", fill(51)}})),
              "the expanded archive exceeds the size limit");

    const juce::String fortyBytes = R"({"tracks": [], "name": "abcdefghijklmn"})";
    ASSERT_EQ(fortyBytes.length(), 40);
    EXPECT_TRUE(extract(zipOf({{"Song.corv", fortyBytes}})).has_value()) << error;
    EXPECT_FALSE(extract(zipOf({{"Song.corv", fortyBytes + " "}})).has_value());
    EXPECT_EQ(error, "the expanded archive exceeds the size limit");

    // Entries that declare less than they hold.
    auto lying = zipOf({{"Song.corv", project}, {"a.wav", fill(60)}});
    declareSize(lying, 1, 10);
    EXPECT_EQ(screen(lying), "an archive entry is incomplete");
    const auto before = foldersInParent();
    EXPECT_FALSE(extract(lying).has_value());
    EXPECT_EQ(error, "an archive entry is incomplete");
    EXPECT_EQ(foldersInParent(), before);

    auto huge = zipOf({{"Song.corv", project}, {"a.wav", fill(120)}});
    declareSize(huge, 1, 10);
    EXPECT_EQ(screen(huge), "the expanded archive exceeds the size limit");
    EXPECT_FALSE(extract(huge).has_value());
    EXPECT_EQ(error, "the expanded archive exceeds the size limit");
    EXPECT_EQ(foldersInParent(), before);
}

TEST_F(ProjectArchiveTest, ExtractionKeepsEverythingInsideANewFolder)
{
    const auto zip = zipOf({{"Nested/Other.corv", project},
                            {"Song.corv", project},
                            {"audio/loops/beat.wav", "beat"},
                            {"../../escape.wav", "evil"},
                            {"Nested/", ""}});
    const auto first = extract(zip);
    ASSERT_TRUE(first.has_value()) << error;
    EXPECT_EQ(first->folder, parent.getChildFile("Song"));
    EXPECT_EQ(first->projectFile, parent.getChildFile("Song/Song.corv"));
    EXPECT_EQ(first->name, "Song");
    EXPECT_EQ(parent.getChildFile("Song/audio/loops/beat.wav").loadFileAsString(), "beat");
    EXPECT_TRUE(parent.getChildFile("Song/Nested/Other.corv").existsAsFile());
    EXPECT_FALSE(parent.getParentDirectory().getChildFile("escape.wav").exists());
    EXPECT_FALSE(parent.getChildFile("escape.wav").exists());

    EXPECT_EQ(extract(zip)->folder, parent.getChildFile("Song (2)"));
    EXPECT_EQ(extract(zip)->folder, parent.getChildFile("Song (3)"));

    // A project entry whose path climbs out is written under its own name.
    const auto climbing = extract(zipOf({{"../Up.corv", project}}), "<>");
    ASSERT_TRUE(climbing.has_value()) << error;
    EXPECT_EQ(climbing->projectFile, parent.getChildFile("Project/Up.corv"));
}

TEST_F(ProjectArchiveTest, DuplicatesAndBrokenProjectsLeaveNoFolder)
{
    EXPECT_FALSE(extract(zipOf({{"Song.corv", project}, {"a.wav", "1"}, {"./a.wav", "2"}})).has_value());
    EXPECT_EQ(error, "the archive contains a duplicate file");
    EXPECT_FALSE(extract(zipOf({{"Song.corv", "[1, 2]"}})).has_value());
    EXPECT_EQ(error, "the archive's Song.corv is not a Corvane project");
    EXPECT_FALSE(extract(zipOf({{"a.wav", "1"}})).has_value());
    EXPECT_EQ(error, "the archive holds no Corvane project (.corv)");
    EXPECT_EQ(foldersInParent(), 0);
}

TEST_F(ProjectArchiveTest, ProjectTextBecomesAProjectFolder)
{
    const auto written = writeProjectText("{\n\"tracks\": []\n}", "Demo.corv", parent, error);
    ASSERT_TRUE(written.has_value()) << error;
    EXPECT_EQ(written->projectFile, parent.getChildFile("Demo/Demo.corv"));
    EXPECT_EQ(written->projectFile.loadFileAsString(), "{\r\n\"tracks\": []\r\n}");

    juce::String deep;
    for (int i = 0; i < 70; ++i)
        deep << "{\"a\":";
    deep << "1";
    for (int i = 0; i < 70; ++i)
        deep << "}";
    for (const auto& text : {juce::String("[1]"), deep, juce::String("{")})
    {
        EXPECT_FALSE(writeProjectText(text, "X", parent, error).has_value());
        EXPECT_EQ(error, "not a Corvane project (.corv) file");
    }
    EXPECT_EQ(foldersInParent(), 1);
}
} // namespace

TEST_F(ProjectArchiveTest, AbsoluteNamesAreTreatedLikeClimbingOnes)
{
    for (const auto* name : {"/etc/cron.d/job.wav", "\\Windows\\evil.wav", " /tmp/x.wav", "C:/Users/a.wav"})
        EXPECT_FALSE(sanitizeRelativePath(name).has_value()) << name;

    // An absolute media entry is dropped; an absolute project entry is written
    // under its own file name directly in the folder.
    const auto unpacked =
        extract(zipOf({{"/abs/Song.corv", project}, {"/abs/audio/a.wav", "x"}, {"b.wav", "y"}}));
    ASSERT_TRUE(unpacked.has_value()) << error;
    EXPECT_EQ(unpacked->projectFile, parent.getChildFile("Song/Song.corv"));
    EXPECT_FALSE(parent.getChildFile("Song/abs").exists());
    EXPECT_EQ(parent.getChildFile("Song/b.wav").loadFileAsString(), "y");
    EXPECT_FALSE(juce::File("/abs/audio/a.wav").exists());
}

TEST_F(ProjectArchiveTest, CallersCannotLiftTheLimits)
{
    limits.maxFiles = 1000000;
    limits.maxProjectFileBytes = juce::int64(1) << 40;
    std::vector<Entry> many(4097, Entry{"", ""});
    for (size_t i = 0; i < many.size(); ++i)
        many[i].name = "f" + juce::String(static_cast<int>(i));
    many[0] = {"Song.corv", project};
    const auto tooMany = zipOf(many);
    EXPECT_FALSE(extract(tooMany).has_value());
    EXPECT_EQ(error, "the archive contains too many files");
    EXPECT_EQ(screen(tooMany), "invalid archive or too many files");

    // A project entry above 16 MiB, even with a caller's larger limit.
    auto big = zipOf({{"Song.corv", project}});
    declareSize(big, 0, 16 * 1024 * 1024 + 1);
    EXPECT_FALSE(extract(big).has_value());
    EXPECT_EQ(error, "the expanded archive exceeds the size limit");
}
