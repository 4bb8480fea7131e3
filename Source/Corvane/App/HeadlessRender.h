#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class HostAudioProcessor;

namespace CorvaneStore
{
struct AppState;
}

namespace Corvane
{
class EngineProjectBridge;
}

// The program as a command-line tool: when its first argument is "render",
// "rendertracks", "inspect", "dump-state" or "help" it loads a project
// without any window, audio device or control server, renders the mix or
// each track to audio files, or prints a summary. Results go to the standard
// output, errors to the standard error stream; every command gives an exit
// status. Everything runs on the calling thread.
namespace Corvane::HeadlessRender
{
enum class CommandKind : std::int32_t
{
    none = 0,
    help = 1,
    render = 2,
    renderTracks = 3,
    inspect = 4
};

enum class ExportFormat : std::int32_t
{
    wav = 0,
    flac = 1,
    mp3 = 2
};

struct CommandOptions
{
    CommandKind kind = CommandKind::none;
    juce::String command;
    juce::String projectPath;
    juce::String outputFile;
    juce::String outputDir;
    juce::String baseName;
    ExportFormat format = ExportFormat::wav;
    bool formatGiven = false;
    double sampleRate = 44100.0;
    int bitDepth = 24;
    int mp3Bitrate = 320000;
    double startSeconds = -1.0;
    double endSeconds = -1.0;
    bool progress = true;
    bool dither = true;
    juce::String fold{"none"};
};

// A load problem: what happened and, when known, more about it.
struct LoadWarning
{
    juce::String message;
    juce::String detail;
};

// What one render command works on; the warnings go first, then the state,
// then the engine.
struct HeadlessProject
{
    HeadlessProject();
    ~HeadlessProject();

    std::unique_ptr<HostAudioProcessor> engine;
    std::unique_ptr<EngineProjectBridge> bridge;
    std::unique_ptr<CorvaneStore::AppState> state;
    std::vector<LoadWarning> warnings;
};

// Progress lines of one file: 0 % first, then steps of at least 10 points,
// 100 % always last.
struct ProgressPrinter
{
    bool enabled = true;
    int lastPercent = -10;
    juce::String label;

    void reportProgress(double fraction);
};

// Arguments are the command-line arguments without the program path, each
// trimmed, empty ones dropped.
int findCommandIndex(const juce::StringArray& arguments);
bool isHeadlessCommand(const juce::StringArray& arguments);
int run(const juce::StringArray& arguments);

bool parseCommandLine(const juce::StringArray& arguments, CommandOptions& options, juce::String& error);
juce::String checkCommandLine(const juce::StringArray& arguments, CommandOptions& options);

int renderProject(const CommandOptions& options);
int renderTracks(const CommandOptions& options);
int inspectProject(const CommandOptions& options);

void printUsage();
void printLine(const juce::String& text);
void printError(const juce::String& text);

juce::String formatExtension(ExportFormat format);
ExportFormat formatFromFileExtension(const juce::File& file);
juce::File withFormatExtension(const juce::File& file, ExportFormat format);

// 0 none (a surround master keeps its layout), 1 stereo, 2 binaural.
int foldModeFromName(const juce::String& name);

// The argument after index (advancing it), or false when there is none.
bool takeOptionValue(const juce::StringArray& arguments, int& index, juce::String& value);
// Whole text must be one finite number (white space around it allowed).
bool parseFiniteNumber(const juce::String& text, double& value);
bool parseWholeNumber(const juce::String& text, int& value);

// Loads the project file into the project record; an error text, empty on
// success.
juce::String loadHeadlessProject(HeadlessProject& project, const juce::String& projectPath,
                                 double sampleRate);
void printLoadWarnings(const std::vector<LoadWarning>& warnings);

// The file name stem of a track file: slot 0 named "Lead Synth!" gives
// "01_Lead_Synth".
juce::String trackFileStem(int slot, const juce::String& displayName);
} // namespace Corvane::HeadlessRender
