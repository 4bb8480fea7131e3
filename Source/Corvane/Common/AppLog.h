#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::AppLog
{
// Levels: 0 errors, 1 warnings, 2 info, 3 verbose.
juce::String levelName(int level);
int levelFromName(const juce::String& name);
int levelFromSettingsFile(const juce::File& settingsFile);

void setLevel(int level);
int level();
void setVerboseRun(bool verboseRun);
void setTestRun(bool testRun);
int effectiveLevel();
bool isVerbose();
juce::String logLevelBanner();

// 0 error, 1 warning, 2 info, from the words of the message.
int classify(const juce::String& message);

void log(const juce::String& message);
void error(const juce::String& message);
void warning(const juce::String& message);
void verbose(const juce::String& message);
void logUnfiltered(const juce::String& message);

// Formats one time-stamped line and appends it to the file and stdout.
void write(const juce::String& message);

juce::File logFile();

struct RestartResult
{
    juce::int64 oldSize = 0;
    bool restarted = false;
};

RestartResult restartIfLarger(const juce::File& file, juce::int64 byteLimit);

inline constexpr juce::int64 restartLimitBytes = 20971520;

void open();
void close();

// The logger JUCE's own messages go through while the log is open.
class ForwardingLogger : public juce::Logger
{
protected:
    void logMessage(const juce::String& message) override;
};
} // namespace Corvane::AppLog
