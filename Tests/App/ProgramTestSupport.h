#pragma once

#include <juce_core/juce_core.h>

namespace AppTest
{
// A folder of its own per test (ctest runs tests in parallel), removed after.
struct TempFolder
{
    TempFolder()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("corvane-app-" +
                                   juce::String::toHexString(juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder;
};

struct RunResult
{
    int exitCode = -1;
    juce::StringArray out;
    juce::StringArray err;
    juce::String outText;
    juce::String errText;
};

// Runs a program in a folder with the arguments, its standard output and
// error stream kept apart.
inline RunResult runProgram(const juce::String& program, const juce::StringArray& arguments,
                            const juce::File& folder, int timeoutMs = 120000)
{
    const auto outFile = folder.getChildFile(".stdout.txt");
    const auto errFile = folder.getChildFile(".stderr.txt");
    juce::StringArray command{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\" > .stdout.txt 2> .stderr.txt",
                              folder.getFullPathName(), program};
    command.addArray(arguments);
    RunResult result;
    juce::ChildProcess process;
    if (!process.start(command, 0))
        return result;
    if (!process.waitForProcessToFinish(timeoutMs))
    {
        process.kill();
        return result;
    }
    result.exitCode = static_cast<int>(process.getExitCode());
    result.outText = outFile.loadFileAsString();
    result.errText = errFile.loadFileAsString();
    result.out = juce::StringArray::fromLines(result.outText.trimEnd());
    result.err = juce::StringArray::fromLines(result.errText.trimEnd());
    outFile.deleteFile();
    errFile.deleteFile();
    return result;
}

inline RunResult runCorvane(const juce::StringArray& arguments, const juce::File& folder)
{
    return runProgram(CORVANE_EXECUTABLE, arguments, folder);
}

// The lines that begin with a prefix, in order.
inline juce::StringArray linesStartingWith(const juce::StringArray& lines, const juce::String& prefix)
{
    juce::StringArray found;
    for (const auto& line : lines)
        if (line.startsWith(prefix))
            found.add(line);
    return found;
}

// Runs an outside tool; its standard output and error together.
inline juce::String runTool(const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    if (!process.start(arguments))
        return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    return output;
}

// One value of "sox FILE -n stat" (or "soxi" with a flag).
inline double soxStat(const juce::File& file, const juce::String& name)
{
    for (const auto& line :
         juce::StringArray::fromLines(runTool({"sox", file.getFullPathName(), "-n", "stat"})))
        if (line.startsWith(name))
            return line.fromFirstOccurrenceOf(":", false, false).trim().getDoubleValue();
    return -1.0;
}

inline juce::String soxi(const juce::File& file, const juce::String& flag)
{
    return runTool({"soxi", flag, file.getFullPathName()}).trim();
}
} // namespace AppTest
