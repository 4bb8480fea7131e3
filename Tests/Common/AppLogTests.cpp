#include "Corvane/Common/AppLog.h"

#include <gtest/gtest.h>

namespace AppLog = Corvane::AppLog;

namespace
{
// Each test runs with a home folder of its own, so the log lands in a
// folder the test can read and throw away.
class AppLogTest : public ::testing::Test
{
protected:
    juce::TemporaryFile home;
    juce::String previousHome;

    void SetUp() override
    {
        previousHome = juce::SystemStats::getEnvironmentVariable("HOME", {});
        home.getFile().createDirectory();
        setenv("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
        AppLog::setLevel(2);
        AppLog::setVerboseRun(false);
        AppLog::setTestRun(false);
    }

    void TearDown() override
    {
        AppLog::setLevel(2);
        AppLog::setVerboseRun(false);
        AppLog::setTestRun(false);
        setenv("HOME", previousHome.toRawUTF8(), 1);
        home.getFile().deleteRecursively();
    }

    juce::String written() const { return AppLog::logFile().loadFileAsString(); }
};
} // namespace

TEST_F(AppLogTest, LinesGoToTheDocumentsFolderWithCrLf)
{
    AppLog::log("[APP] hello");
    const auto file = AppLog::logFile();
    EXPECT_EQ(file.getFileName(), "Corvane_Debug.log");
    EXPECT_EQ(file.getParentDirectory().getFileName(), "Corvane");
    const auto text = written();
    EXPECT_TRUE(text.contains(": [APP] hello\r\n"));
    EXPECT_FALSE(text.contains("\r\r"));
}

TEST_F(AppLogTest, ClassificationByWords)
{
    struct Case
    {
        const char* message;
        int expected;
    };
    for (const auto& c : {Case{"Could Not open device", 0}, Case{"an EXCEPTION", 0}, Case{"can't", 0},
                          Case{"unable to start", 0}, Case{"plugin crash seen", 1}, Case{"Warning: low", 1},
                          Case{"a crash that failed", 0}, Case{"all good", 2}})
        EXPECT_EQ(AppLog::classify(c.message), c.expected) << c.message;
}

TEST_F(AppLogTest, LevelsFilterPlainMessages)
{
    AppLog::setLevel(0);
    AppLog::log("the device could not start");
    AppLog::log("plugin crash report");
    AppLog::log("plain info line");
    AppLog::setLevel(1);
    AppLog::log("second crash report");
    AppLog::log("second plain line");
    const auto text = written();
    EXPECT_TRUE(text.contains("could not start"));
    EXPECT_FALSE(text.contains("plugin crash report"));
    EXPECT_FALSE(text.contains("plain info line"));
    EXPECT_TRUE(text.contains("second crash report"));
    EXPECT_FALSE(text.contains("second plain line"));
}

TEST_F(AppLogTest, ExplicitCallsAndRunFlags)
{
    AppLog::setLevel(0);
    AppLog::error("[ERROR] already prefixed");
    AppLog::error("bare");
    AppLog::warning("hidden at the errors level");
    AppLog::verbose("hidden too");
    AppLog::setTestRun(true);
    AppLog::log("test run writes plain lines");
    AppLog::verbose("but not verbose ones");
    AppLog::setVerboseRun(true);
    AppLog::verbose("verbose run writes them");

    const auto text = written();
    EXPECT_TRUE(text.contains(": [ERROR] already prefixed\r\n"));
    EXPECT_FALSE(text.contains("[ERROR] [ERROR]"));
    EXPECT_TRUE(text.contains(": [ERROR] bare"));
    EXPECT_FALSE(text.contains("hidden"));
    EXPECT_TRUE(text.contains("test run writes plain lines"));
    EXPECT_FALSE(text.contains("but not verbose ones"));
    EXPECT_TRUE(text.contains(": [VERBOSE] verbose run writes them"));
    EXPECT_EQ(AppLog::effectiveLevel(), 3);
}

TEST_F(AppLogTest, LevelNamesBannerAndSettingsFile)
{
    EXPECT_EQ(AppLog::levelFromName("  Verbose "), 3);
    EXPECT_EQ(AppLog::levelFromName("loud"), 2);
    EXPECT_EQ(AppLog::levelName(7), "info");

    juce::TemporaryFile settings(".xml");
    EXPECT_EQ(AppLog::levelFromSettingsFile(settings.getFile()), 2);
    settings.getFile().replaceWithText(R"(<CorvaneSettings logLevel=" Verbose "/>)");
    EXPECT_EQ(AppLog::levelFromSettingsFile(settings.getFile()), 3);
    settings.getFile().replaceWithText("not xml at all");
    EXPECT_EQ(AppLog::levelFromSettingsFile(settings.getFile()), 2);

    AppLog::setLevel(0);
    EXPECT_EQ(AppLog::logLevelBanner(), "errors");
    AppLog::setTestRun(true);
    EXPECT_EQ(AppLog::logLevelBanner(), "info (a test run; the preference is errors)");
    AppLog::setVerboseRun(true);
    EXPECT_EQ(AppLog::logLevelBanner(), "verbose (--verbose, this run only; the preference is errors)");
}

TEST_F(AppLogTest, OpenRestartsOnlyALogOverTheLimit)
{
    const auto file = AppLog::logFile();
    file.getParentDirectory().createDirectory();

    file.replaceWithText(juce::String::repeatedString("x", (int)AppLog::restartLimitBytes));
    EXPECT_FALSE(AppLog::restartIfLarger(file, AppLog::restartLimitBytes).restarted);
    EXPECT_EQ(file.getSize(), AppLog::restartLimitBytes);

    file.appendText("y");
    AppLog::open();
    AppLog::close();
    const auto text = written();
    EXPECT_TRUE(
        text.contains(": Started a new log: the previous one was 20.0 MB (a log over 20.0 MB is started "
                      "over when Corvane starts)\r\n"));
    EXPECT_LT(file.getSize(), 1000);
}

TEST_F(AppLogTest, JuceLoggerReachesTheLogWhileOpen)
{
    AppLog::open();
    juce::Logger::writeToLog("from the framework");
    AppLog::close();
    juce::Logger::writeToLog("after closing");
    EXPECT_TRUE(written().contains("from the framework"));
    EXPECT_FALSE(written().contains("after closing"));
}
