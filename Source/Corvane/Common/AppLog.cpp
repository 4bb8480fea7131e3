#include "Corvane/Common/AppLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace Corvane::AppLog
{
namespace
{
std::atomic<int> levelPreference{2};
std::atomic<bool> verboseRunFlag{false};
std::atomic<bool> testRunFlag{false};
ForwardingLogger* installedLogger = nullptr;

// Appends from several threads must not interleave within the file.
std::mutex& appendMutex()
{
    static std::mutex m;
    return m;
}

juce::String megabytes(juce::int64 bytes)
{
    return juce::String(static_cast<double>(bytes) / 1048576.0, 1);
}

bool startsWithPrefix(const juce::String& message, const char* prefix)
{
    return message.startsWith(prefix);
}
} // namespace

juce::String levelName(int value)
{
    switch (value)
    {
    case 0:
        return "errors";
    case 1:
        return "warnings";
    case 3:
        return "verbose";
    default:
        return "info";
    }
}

int levelFromName(const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.equalsIgnoreCase("errors"))
        return 0;
    if (trimmed.equalsIgnoreCase("warnings"))
        return 1;
    if (trimmed.equalsIgnoreCase("verbose"))
        return 3;
    return 2;
}

int levelFromSettingsFile(const juce::File& settingsFile)
{
    if (!settingsFile.existsAsFile())
        return 2;
    auto xml = juce::parseXML(settingsFile);
    if (xml == nullptr)
        return 2;
    if (!xml->hasAttribute("logLevel"))
        return 2;
    return levelFromName(xml->getStringAttribute("logLevel"));
}

void setLevel(int value)
{
    levelPreference.store(value);
}
int level()
{
    return levelPreference.load();
}
void setVerboseRun(bool value)
{
    verboseRunFlag.store(value);
}
void setTestRun(bool value)
{
    testRunFlag.store(value);
}

int effectiveLevel()
{
    if (verboseRunFlag.load())
        return 3;
    if (testRunFlag.load())
        return 2;
    return level();
}

bool isVerbose()
{
    if (verboseRunFlag.load())
        return true;
    if (testRunFlag.load())
        return false;
    return level() == 3;
}

juce::String logLevelBanner()
{
    const auto preference = levelName(level());
    if (verboseRunFlag.load())
        return "verbose (--verbose, this run only; the preference is " + preference + ")";
    if (testRunFlag.load())
    {
        if (level() != 2)
            return "info (a test run; the preference is " + preference + ")";
        return "info";
    }
    return preference;
}

int classify(const juce::String& message)
{
    static const char* const errorWords[] = {"error",    "fail",   "fatal", "exception", "could not",
                                             "couldn't", "cannot", "can't", "unable to"};
    for (auto* word : errorWords)
        if (message.containsIgnoreCase(word))
            return 0;
    if (message.containsIgnoreCase("warn") || message.containsIgnoreCase("crash"))
        return 1;
    return 2;
}

void log(const juce::String& message)
{
    if (verboseRunFlag.load() || testRunFlag.load())
    {
        write(message);
        return;
    }
    const auto preference = level();
    if (preference <= 1 && classify(message) > preference)
        return;
    write(message);
}

void error(const juce::String& message)
{
    write(startsWithPrefix(message, "[ERROR] ") ? message : "[ERROR] " + message);
}

void warning(const juce::String& message)
{
    if (!(verboseRunFlag.load() || testRunFlag.load() || level() > 0))
        return;
    write(startsWithPrefix(message, "[WARNING] ") ? message : "[WARNING] " + message);
}

void verbose(const juce::String& message)
{
    bool enabled = false;
    if (verboseRunFlag.load())
        enabled = true;
    else if (testRunFlag.load())
        enabled = false;
    else
        enabled = level() == 3;
    if (enabled)
        write("[VERBOSE] " + message);
}

void logUnfiltered(const juce::String& message)
{
    write(message);
}

juce::File logFile()
{
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
        .getChildFile("Corvane")
        .getChildFile("Corvane_Debug.log");
}

void write(const juce::String& message)
{
    const auto line = juce::Time::getCurrentTime().toString(true, true, true, false) + ": " + message + "\n";
    {
        std::lock_guard<std::mutex> lock(appendMutex());
        const auto file = logFile();
        const auto folder = file.getParentDirectory();
        if (!folder.isDirectory())
            folder.createDirectory();
        // Opened, written and closed per line so a crash never loses buffered lines.
        file.appendText(line, false, false, "\r\n");
    }
    const auto utf8 = line.toStdString();
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

RestartResult restartIfLarger(const juce::File& file, juce::int64 byteLimit)
{
    RestartResult result;
    result.oldSize = file.existsAsFile() ? file.getSize() : 0;
    if (result.oldSize <= byteLimit)
        return result;

    if (file.deleteFile())
    {
        result.restarted = true;
        return result;
    }

    juce::FileOutputStream stream(file, 16384);
    if (stream.openedOk())
    {
        stream.setPosition(0);
        result.restarted = stream.truncate().wasOk();
    }
    return result;
}

void open()
{
    const auto file = logFile();
    const auto restart = restartIfLarger(file, restartLimitBytes);
    if (restart.restarted)
    {
        logUnfiltered("Started a new log: the previous one was " + megabytes(restart.oldSize) + " MB" +
                      " (a log over " + "20.0" + " MB" + " is started over when Corvane starts)");
    }
    else if (restart.oldSize > restartLimitBytes)
    {
        logUnfiltered("The log is " + megabytes(restart.oldSize) + " MB" +
                      " but could not be started over - is another program holding " +
                      file.getFullPathName() + " open?");
    }

    auto* previous = installedLogger;
    installedLogger = new ForwardingLogger();
    juce::Logger::setCurrentLogger(installedLogger);
    delete previous;
}

void close()
{
    juce::Logger::setCurrentLogger(nullptr);
    delete installedLogger;
    installedLogger = nullptr;
}

void ForwardingLogger::logMessage(const juce::String& message)
{
    log(message);
}
} // namespace Corvane::AppLog
