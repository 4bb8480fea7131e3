#include "Corvane/App/HeadlessRender.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Corvane::HeadlessRender
{
namespace
{
bool isCommandWord(const juce::String& word)
{
    return word == "render" || word == "rendertracks" || word == "inspect" || word == "dump-state" ||
           word == "help";
}

void writeLine(std::FILE* stream, const juce::String& text)
{
    const auto line = text.toStdString() + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

// Quotes a shell left in place are removed: a leading one, then a trailing one.
juce::String withoutQuotes(juce::String text)
{
    if (text.startsWithChar('"') || text.startsWithChar('\''))
        text = text.substring(1);
    if (text.endsWithChar('"') || text.endsWithChar('\''))
        text = text.dropLastCharacters(1);
    return text;
}

juce::String absolutePath(const juce::String& typed)
{
    auto text = withoutQuotes(typed);
    if (text == "~" || text.startsWith("~/"))
        return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
            .getChildFile(text.substring(juce::jmin(2, text.length())))
            .getFullPathName();
    if (juce::File::isAbsolutePath(text))
        return juce::File(text).getFullPathName();
    return juce::File::getCurrentWorkingDirectory().getChildFile(text).getFullPathName();
}

bool parseFormat(const juce::String& typed, ExportFormat& format)
{
    auto word = typed.trim().toLowerCase();
    if (word.startsWithChar('.'))
        word = word.substring(1);
    if (word == "wav")
        format = ExportFormat::wav;
    else if (word == "flac")
        format = ExportFormat::flac;
    else if (word == "mp3")
        format = ExportFormat::mp3;
    else
        return false;
    return true;
}

bool isSkippedText(const char* end)
{
    while (*end != 0)
    {
        if (!std::isspace(static_cast<unsigned char>(*end)))
            return false;
        ++end;
    }
    return true;
}
} // namespace

int findCommandIndex(const juce::StringArray& arguments)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto word = arguments[i].toLowerCase();
        if (word == "--verbose")
            continue;
        return isCommandWord(word) ? i : -1;
    }
    return -1;
}

bool isHeadlessCommand(const juce::StringArray& arguments)
{
    return findCommandIndex(arguments) >= 0;
}

void printLine(const juce::String& text)
{
    writeLine(stdout, text);
}

void printError(const juce::String& text)
{
    writeLine(stderr, text);
}

void printUsage()
{
    printLine("Corvane headless commands");
    printLine("");
    printLine("  corvane render <project.corv> --output <file> [--format wav|flac|mp3]");
    printLine("      [--sample-rate 44100] [--bit-depth 16|24|32] [--start seconds] [--end seconds]");
    printLine("      [--no-dither]   (16/24-bit TPDF dither is ON by default)");
    printLine("      [--fold none|stereo|binaural]   (fold a surround master to stereo; default none)");
    printLine("");
    printLine("  corvane rendertracks <project.corv> --output-dir <dir> [--format wav|flac|mp3]");
    printLine("      [--base-name name] [--sample-rate 44100] [--bit-depth 16|24|32] [--no-dither]");
    printLine("");
    printLine("  corvane inspect <project.corv>");
}

juce::String formatExtension(ExportFormat format)
{
    switch (format)
    {
    case ExportFormat::flac:
        return ".flac";
    case ExportFormat::mp3:
        return ".mp3";
    case ExportFormat::wav:
    default:
        return ".wav";
    }
}

ExportFormat formatFromFileExtension(const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".flac")
        return ExportFormat::flac;
    if (extension == ".mp3")
        return ExportFormat::mp3;
    return ExportFormat::wav;
}

juce::File withFormatExtension(const juce::File& file, ExportFormat format)
{
    const auto extension = formatExtension(format);
    if (file.getFileExtension().equalsIgnoreCase(extension))
        return file;
    return file.withFileExtension(extension);
}

int foldModeFromName(const juce::String& name)
{
    const auto word = name.trim().toLowerCase();
    if (word == "stereo")
        return 1;
    if (word == "binaural")
        return 2;
    return 0;
}

bool takeOptionValue(const juce::StringArray& arguments, int& index, juce::String& value)
{
    if (index + 1 >= arguments.size())
        return false;
    value = arguments[++index];
    return true;
}

bool parseFiniteNumber(const juce::String& text, double& value)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(trimmed.c_str(), &end);
    if (end == trimmed.c_str() || errno == ERANGE || !std::isfinite(parsed) || !isSkippedText(end))
        return false;
    value = parsed;
    return true;
}

bool parseWholeNumber(const juce::String& text, int& value)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(trimmed.c_str(), &end, 10);
    if (end == trimmed.c_str() || errno == ERANGE || !isSkippedText(end) ||
        parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool parseCommandLine(const juce::StringArray& arguments, CommandOptions& options, juce::String& error)
{
    const int commandIndex = findCommandIndex(arguments);
    if (commandIndex < 0)
    {
        error = "Missing headless command.";
        return false;
    }
    options.command = arguments[commandIndex].toLowerCase();
    if (options.command == "help")
    {
        options.kind = CommandKind::help;
        if (commandIndex + 1 < arguments.size())
            options.command = arguments[commandIndex + 1].toLowerCase();
        return true;
    }
    if (options.command == "render")
        options.kind = CommandKind::render;
    else if (options.command == "rendertracks")
        options.kind = CommandKind::renderTracks;
    else
        options.kind = CommandKind::inspect;

    const int projectIndex = commandIndex + 1;
    if (projectIndex >= arguments.size() || arguments[projectIndex].startsWithChar('-'))
    {
        error = "Missing project file.";
        return false;
    }
    options.projectPath = absolutePath(arguments[projectIndex]);

    bool startGiven = false;
    bool endGiven = false;
    for (int i = projectIndex + 1; i < arguments.size(); ++i)
    {
        const auto& typed = arguments[i];
        const auto name = typed.toLowerCase();
        juce::String value;
        const auto needValue = [&]
        {
            if (takeOptionValue(arguments, i, value))
                return true;
            error = "Missing value for " + typed;
            return false;
        };

        if (name == "--format")
        {
            if (!needValue())
                return false;
            if (!parseFormat(value, options.format))
            {
                error = "Unsupported export format: " + value;
                return false;
            }
            options.formatGiven = true;
        }
        else if (name == "--output")
        {
            if (!needValue())
                return false;
            options.outputFile = absolutePath(value);
        }
        else if (name == "--output-dir")
        {
            if (!needValue())
                return false;
            options.outputDir = absolutePath(value);
        }
        else if (name == "--base-name")
        {
            if (!needValue())
                return false;
            options.baseName = value;
        }
        else if (name == "--sample-rate")
        {
            if (!needValue())
                return false;
            double rate = 0.0;
            if (!parseFiniteNumber(value, rate))
            {
                error = "Sample rate must be a finite number.";
                return false;
            }
            if (rate < 8000.0 || rate > 384000.0)
            {
                error = "Sample rate must be between 8000 and 384000 Hz.";
                return false;
            }
            options.sampleRate = rate;
        }
        else if (name == "--bit-depth")
        {
            if (!needValue())
                return false;
            int bits = 0;
            if (!parseWholeNumber(value, bits) || (bits != 16 && bits != 24 && bits != 32))
            {
                error = "Bit depth must be 16, 24, or 32.";
                return false;
            }
            options.bitDepth = bits;
        }
        else if (name == "--mp3-bitrate")
        {
            if (!needValue())
                return false;
            int bitrate = 0;
            bool valid = parseWholeNumber(value, bitrate);
            if (valid && bitrate >= 1 && bitrate <= 999)
                bitrate *= 1000;
            if (!valid || bitrate < 32000 || bitrate > 320000)
            {
                error = "MP3 bitrate must be between 32 and 320 kbps.";
                return false;
            }
            options.mp3Bitrate = bitrate;
        }
        else if (name == "--start" || name == "--end")
        {
            if (!needValue())
                return false;
            const bool isStart = name == "--start";
            const juce::String label = isStart ? "Start" : "End";
            double seconds = 0.0;
            if (!parseFiniteNumber(value, seconds))
            {
                error = label + " time must be a finite number of seconds.";
                return false;
            }
            if (seconds < 0.0)
            {
                error = label + " time must be non-negative seconds.";
                return false;
            }
            (isStart ? options.startSeconds : options.endSeconds) = seconds;
            (isStart ? startGiven : endGiven) = true;
        }
        else if (name == "--quiet")
            options.progress = false;
        else if (name == "--progress")
            options.progress = true;
        else if (name == "--dither")
            options.dither = true;
        else if (name == "--no-dither")
            options.dither = false;
        else if (name == "--fold")
        {
            if (!needValue())
                return false;
            const auto word = value.trim().toLowerCase();
            if (word != "none" && word != "stereo" && word != "binaural")
            {
                error = "Invalid --fold value '" + value + "' (use none|stereo|binaural)";
                return false;
            }
            options.fold = word;
        }
        else if (name == "--help" || name == "-h" || name == "--verbose")
            continue;
        else
        {
            error = "Unknown option: " + typed;
            return false;
        }
    }

    const juce::File project(options.projectPath);
    if (options.kind == CommandKind::render)
    {
        if (options.outputFile.isEmpty())
            options.outputFile = project.withFileExtension(formatExtension(options.format)).getFullPathName();
        if (!options.formatGiven)
            options.format = formatFromFileExtension(juce::File(options.outputFile));
        options.outputFile =
            withFormatExtension(juce::File(options.outputFile), options.format).getFullPathName();
    }
    else if (options.kind == CommandKind::renderTracks)
    {
        if (options.outputDir.isEmpty())
            options.outputDir =
                project.getSiblingFile(project.getFileNameWithoutExtension() + "_tracks").getFullPathName();
        if (options.baseName.isEmpty())
            options.baseName = project.getFileNameWithoutExtension();
    }

    if (startGiven && endGiven && !(options.endSeconds > options.startSeconds))
    {
        error = "End time must be greater than start time.";
        return false;
    }
    return true;
}

juce::String checkCommandLine(const juce::StringArray& arguments, CommandOptions& options)
{
    juce::String error;
    if (parseCommandLine(arguments, options, error))
        return {};
    return error;
}
} // namespace Corvane::HeadlessRender
