#include "Corvane/App/HeadlessProjectLoad.h"

#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Project/ProjectPaths.h"
#include "Corvane/Store/ProjectDocument.h"

namespace Corvane::HeadlessRender
{
// Reads the document with the store's codec. The engine side is built by
// the store-to-engine sync.
juce::String loadProjectFile(const juce::File& file, CorvaneStore::AppState& state,
                             HostAudioProcessor& engine, juce::AudioPluginFormatManager& formats,
                             std::vector<LoadWarning>& warnings, std::vector<PendingPluginState>& pending)
{
    juce::ignoreUnused(engine, formats, pending);
    auto document = juce::JSON::parse(file.loadFileAsString());
    if (!document.isObject())
        return "Invalid project file: " + file.getFullPathName() + " is not a project document.";
    const auto version = document.getProperty("version", {});
    if (version.isVoid())
        return "Invalid project file: Missing version.";
    const int number = static_cast<int>(version);
    if (number > CorvaneStore::projectDocumentVersion)
        return "This project uses file format version " + juce::String(number) +
               ", which is newer than this version of Corvane supports (" +
               juce::String(CorvaneStore::projectDocumentVersion) + "). Please update Corvane.";

    ProjectPaths::rewriteProjectObject(document, file, false);
    juce::StringArray problems;
    state = CorvaneStore::appStateFromVar(document, problems);
    state.projectPath = file.getFullPathName();
    for (const auto& problem : problems)
        warnings.push_back({problem, {}});
    return {};
}
} // namespace Corvane::HeadlessRender
