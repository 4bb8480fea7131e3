#include "Corvane/Project/AtomicFileWrite.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
bool holdsAWholeProject(const juce::File& file, juce::String& title)
{
    const auto document = juce::JSON::parse(file.loadFileAsString());
    if (!document.hasProperty("version") || !document.hasProperty("plugins"))
        return false;
    title = document.getProperty("projectTitle", {}).toString();
    return true;
}

juce::Array<juce::File> temporaries(const juce::File& target)
{
    return target.getParentDirectory().findChildFiles(juce::File::findFiles, false,
                                                      Corvane::atomicWriteTemporaryPrefix(target) + "*");
}
} // namespace

// The saving child writes a project of some tens of megabytes in a loop; it
// is killed at once when a temporary file shows up (in the middle of a
// write) and after fixed delays. The project file is then always the old one
// or a whole new one.
TEST(AtomicSave, KillingTheSavingProcessNeverLeavesATruncatedProject)
{
    const auto folder = juce::File::createTempFile("atomic-save");
    folder.createDirectory();
    const auto target = folder.getChildFile("big.corv");
    ASSERT_TRUE(Corvane::replaceFileAtomically(
        target, juce::String(R"({"version": 1, "projectTitle": "old", "plugins": {}})")));

    int killedMidWrite = 0;
    int newSeen = 0;
    for (int run = 0; run < 6; ++run)
    {
        juce::ChildProcess child;
        ASSERT_TRUE(child.start(juce::StringArray{CORVANE_PROJECT_SAVE_CHILD, target.getFullPathName()},
                                juce::ChildProcess::wantStdOut));
        if (run < 3)
        {
            const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
            while (temporaries(target).isEmpty() && juce::Time::getMillisecondCounter() < giveUp)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            // Let part of the text reach the temporary file.
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * run));
            killedMidWrite += temporaries(target).isEmpty() ? 0 : 1;
        }
        else
        {
            // Once a whole new file is in place, at a different moment each run.
            const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
            while (target.getSize() < 100000 && juce::Time::getMillisecondCounter() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(37 * run));
        }
        ASSERT_TRUE(child.kill());
        child.waitForProcessToFinish(10000);

        juce::String title;
        ASSERT_TRUE(holdsAWholeProject(target, title)) << "run " << run;
        EXPECT_TRUE(title == "old" || title.startsWith("round ")) << title;
        newSeen += title.startsWith("round ") ? 1 : 0;
        for (const auto& leftover : temporaries(target))
            leftover.deleteFile();
    }
    EXPECT_GE(killedMidWrite, 1);
    EXPECT_GE(newSeen, 1);
    folder.deleteRecursively();
}

TEST(AtomicSave, ReplacesKeepsPermissionsAndRefusesFolders)
{
    const auto folder = juce::File::createTempFile("atomic");
    folder.createDirectory();
    const auto file = folder.getChildFile("a.txt");
    ASSERT_TRUE(Corvane::replaceFileAtomically(file, juce::String("one")));
    file.setExecutePermission(true);
    ASSERT_TRUE(Corvane::replaceFileAtomically(file, juce::String("two")));
    EXPECT_EQ("two", file.loadFileAsString());
    EXPECT_TRUE(file.hasWriteAccess());
    EXPECT_FALSE(Corvane::replaceFileAtomically(folder, juce::String("x")));
    EXPECT_FALSE(Corvane::replaceFileAtomically(folder.getChildFile("missing/b.txt"), juce::String("x")));
    EXPECT_TRUE(temporaries(file).isEmpty());
    EXPECT_EQ(1, folder.getNumberOfChildFiles(juce::File::findFiles));
    folder.deleteRecursively();
}
