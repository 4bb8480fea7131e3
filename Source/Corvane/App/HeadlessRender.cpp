#include "Corvane/App/HeadlessRender.h"

#include "Corvane/App/EngineProjectBridge.h"
#include "Corvane/Common/AppLog.h"
#include "Corvane/Devices/Effects/InternalEffectRegistry.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Devices/Instruments/InternalInstrumentRegistry.h"
#include "Corvane/Devices/MidiEffects/InternalMidiEffectRegistry.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Plugins/Clap/ClapPluginFormat.h"
#include "Corvane/Project/Persistence/StateStoreProjectPersistence.h"
#include "Corvane/Store/AppState.h"

#include <cctype>
#include <cmath>
#include <locale.h>
#include <wctype.h>

namespace Corvane::HeadlessRender
{
HeadlessProject::HeadlessProject()
    : engine(std::make_unique<HostAudioProcessor>()), bridge(std::make_unique<EngineProjectBridge>(*engine)),
      state(std::make_unique<CorvaneStore::AppState>())
{
}

HeadlessProject::~HeadlessProject()
{
    warnings.clear();
    state.reset();
    bridge.reset();
    engine.reset();
}

void ProgressPrinter::reportProgress(double fraction)
{
    if (!enabled)
        return;
    const double scaled = std::isfinite(fraction) ? std::floor(fraction * 100.0) : 0.0;
    const int percent = static_cast<int>(juce::jlimit(-1.0e6, 1.0e6, scaled));
    const int shown = juce::jlimit(0, 100, percent);
    if (percent < 100 && shown < lastPercent + 10)
        return;
    lastPercent = shown;
    const auto value = juce::String(shown) + "%";
    printLine(label.isEmpty() ? "Progress: " + value : label + ": " + value);
}

namespace
{
// Letters and digits of any script, whatever the process locale is.
bool isLetterOrDigit(juce::juce_wchar c)
{
    if (c < 128)
        return std::isalnum(static_cast<int>(c)) != 0;
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return unicode == static_cast<locale_t>(nullptr) || iswalnum_l(static_cast<wint_t>(c), unicode) != 0;
}
} // namespace

juce::String trackFileStem(int slot, const juce::String& displayName)
{
    const auto raw = (juce::String(slot + 1).paddedLeft('0', 2) + "_" + displayName).trim();
    juce::String stem;
    for (auto p = raw.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (isLetterOrDigit(c) || c == '_' || c == '-')
            stem += juce::String::charToString(c);
        else if (juce::CharacterFunctions::isWhitespace(c))
            stem += "_";
    }
    return stem.isEmpty() ? juce::String("track") : stem;
}

void printLoadWarnings(const std::vector<LoadWarning>& warnings)
{
    for (const auto& warning : warnings)
        printError("Warning: " + warning.message + (warning.detail.isNotEmpty() ? " " + warning.detail : ""));
}

juce::String loadHeadlessProject(HeadlessProject& project, const juce::String& projectPath, double sampleRate)
{
    const juce::File file(projectPath);
    if (!file.existsAsFile())
        return "Project file does not exist: " + projectPath;

    registerAllInternalInstruments();
    static const bool effectsRegistered = []
    {
        registerAllInternalEffects();
        registerAllInternalMidiEffects();
        return true;
    }();
    juce::ignoreUnused(effectsRegistered);

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    Clap::registerClapFormat(formats);

    project.engine->prepareToPlay(sampleRate, 512);

    using Persistence = CorvaneStore::StateStoreProjectPersistence;
    ProjectPersistence::LoadIssues issues;
    std::vector<Persistence::DeferredPluginState> deferred;
    auto result = juce::Result::ok();
    {
        const juce::ScopedLock lock(project.engine->engineMutex);
        result = Persistence::loadProject(file, *project.state, *project.bridge, formats, &issues, {},
                                          &deferred, true, true);
    }
    if (result.wasOk())
        Persistence::createPendingPlugins(deferred, *project.state, *project.bridge, formats, &issues);
    for (const auto& issue : issues)
        project.warnings.push_back({issue.title, issue.details});
    if (result.failed())
        return result.getErrorMessage();
    for (const auto& entry : deferred)
        if (entry.instance != nullptr && entry.stateData.getSize() > 0)
            entry.instance->setStateInformation(entry.stateData.getData(),
                                                static_cast<int>(entry.stateData.getSize()));
    project.bridge->reapplyHostedLayouts();
    // No shell runs the ordinary pass that follows a load here.
    project.bridge->completeLoad(*project.state);
    return {};
}

namespace
{
bool exportFile(HostAudioProcessor& engine, const CommandOptions& options, const juce::File& output,
                ProgressPrinter& printer, int trackIndex, juce::String& error)
{
    return engine.exportSongToWavFile(
        output,
        [&printer](double fraction)
        {
            printer.reportProgress(fraction);
            return true;
        },
        error, options.startSeconds, options.endSeconds, options.bitDepth, options.sampleRate,
        options.format == ExportFormat::flac, options.format == ExportFormat::mp3, options.mp3Bitrate,
        trackIndex, options.dither,
        static_cast<HostAudioProcessor::ExportFold>(foldModeFromName(options.fold)), false);
}

bool isRenderableSlot(const Track& track)
{
    if (track.instrument != nullptr || track.internalInstrument != nullptr)
        return true;
    {
        const juce::SpinLock::ScopedLockType lock(track.notesLock);
        if (track.noteSequence.getNumEvents() > 0)
            return true;
    }
    const juce::SpinLock::ScopedLockType lock(track.contentsLock);
    for (const auto* content : track.contents)
    {
        if (content == nullptr || content->launcherScene >= 0)
            continue;
        if ((content->type == 0 && content->notes.getNumEvents() > 0) || content->type == 1 ||
            content->type == 3)
            return true;
    }
    return false;
}

juce::String extensionWord(ExportFormat format)
{
    return formatExtension(format).substring(1);
}
} // namespace

int renderProject(const CommandOptions& options)
{
    HeadlessProject project;
    if (const auto error = loadHeadlessProject(project, options.projectPath, options.sampleRate);
        error.isNotEmpty())
    {
        printError("Load failed: " + error);
        return 1;
    }
    printLoadWarnings(project.warnings);

    const auto output = withFormatExtension(juce::File(options.outputFile), options.format);
    const auto folder = output.getParentDirectory();
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
    {
        printError("Could not create output directory: " + folder.getFullPathName());
        return 1;
    }

    printLine("Rendering " + juce::File(options.projectPath).getFileName() + " -> " +
              output.getFullPathName());
    ProgressPrinter printer;
    printer.enabled = options.progress;
    juce::String error;
    if (!exportFile(*project.engine, options, output, printer, -1, error))
    {
        printError("Render failed: " + error);
        return 1;
    }
    printLine("Rendered: " + output.getFullPathName());
    return 0;
}

int renderTracks(const CommandOptions& options)
{
    HeadlessProject project;
    if (const auto error = loadHeadlessProject(project, options.projectPath, options.sampleRate);
        error.isNotEmpty())
    {
        printError("Load failed: " + error);
        return 1;
    }
    printLoadWarnings(project.warnings);

    const juce::File folder(options.outputDir);
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
    {
        printError("Could not create output directory: " + options.outputDir);
        return 1;
    }

    std::vector<int> slots;
    for (int i = 0; i < HostAudioProcessor::trackSlotCount; ++i)
        if (const auto& track = project.engine->trackSlots[static_cast<size_t>(i)];
            track && isRenderableSlot(*track))
            slots.push_back(i);
    if (slots.empty())
    {
        printError("No renderable tracks found.");
        return 1;
    }

    printLine("Rendering " + juce::String(static_cast<int>(slots.size())) + " track(s) to " +
              options.outputDir);
    int rendered = 0;
    for (const int slot : slots)
    {
        juce::String name;
        if (slot < static_cast<int>(project.state->tracks.size()))
            name = project.state->tracks[static_cast<size_t>(slot)].name;
        if (name.isEmpty())
            name = "Track " + juce::String(slot + 1);

        const auto output = folder.getChildFile(options.baseName + "_" + trackFileStem(slot, name) + "." +
                                                extensionWord(options.format));
        ProgressPrinter printer;
        printer.enabled = options.progress;
        printer.label = name;
        juce::String error;
        if (!exportFile(*project.engine, options, output, printer, slot, error))
        {
            printError("Track render failed for " + name + ": " + error);
            return 1;
        }
        printLine("Rendered track: " + output.getFullPathName());
        ++rendered;
    }
    printLine("Rendered " + juce::String(rendered) + " track(s).");
    return 0;
}

int run(const juce::StringArray& arguments)
{
    CommandOptions options;
    const int commandIndex = findCommandIndex(arguments);
    if (commandIndex < 0)
        return 1;
    bool wantsHelp = arguments[commandIndex].toLowerCase() == "help";
    for (const auto& argument : arguments)
        wantsHelp = wantsHelp || argument.equalsIgnoreCase("--help") || argument.equalsIgnoreCase("-h");
    if (wantsHelp)
    {
        printUsage();
        return 0;
    }

    juce::String error;
    if (!parseCommandLine(arguments, options, error))
    {
        printError(error);
        printUsage();
        return 1;
    }
    AppLog::log("[Headless] command=" + options.command + " project=" + options.projectPath);

    switch (options.kind)
    {
    case CommandKind::inspect:
        return inspectProject(options);
    case CommandKind::renderTracks:
        return renderTracks(options);
    case CommandKind::render:
        return renderProject(options);
    case CommandKind::help:
    case CommandKind::none:
    default:
        printUsage();
        return 0;
    }
}
} // namespace Corvane::HeadlessRender
