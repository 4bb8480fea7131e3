#include "Corvane/App/HeadlessRender.h"

#include "Corvane/Project/ProjectPaths.h"
#include "Corvane/Store/AppState.h"
#include "Corvane/Store/ProjectDocument.h"
#include "Corvane/Store/StateQueries.h"

#include <algorithm>

namespace Corvane::HeadlessRender
{
namespace
{
int countNoteEvents(const juce::var& notesData)
{
    if (const auto* array = notesData.getArray())
        return array->size();
    if (notesData.isObject())
        if (const auto* notes = notesData.getProperty("notes", {}).getArray())
            return notes->size();
    return notesData.isVoid() ? 0 : 1;
}

juce::String typeWord(int type)
{
    switch (type)
    {
    case CorvaneStore::ContentType::sample:
        return "sample";
    case CorvaneStore::ContentType::automation:
        return "automation";
    case CorvaneStore::ContentType::beats:
        return "beats";
    default:
        return "notes";
    }
}
} // namespace

int inspectProject(const CommandOptions& options)
{
    const juce::File file(options.projectPath);
    if (!file.existsAsFile())
    {
        printError("Project file does not exist: " + options.projectPath);
        return 1;
    }
    auto document = juce::JSON::parse(file.loadFileAsString());
    if (document.isVoid())
    {
        printError("Failed to parse project JSON.");
        return 1;
    }
    ProjectPaths::rewriteProjectObject(document, file, false);
    const auto state = CorvaneStore::appStateFromVar(document);

    int notes = 0, samples = 0, automation = 0, beats = 0, noteEvents = 0;
    double endBeat = 0.0;
    bool anyContent = false;
    for (const auto& [id, content] : state.contents)
    {
        juce::ignoreUnused(id);
        switch (content.type)
        {
        case CorvaneStore::ContentType::notes:
            ++notes;
            noteEvents += countNoteEvents(content.notesData);
            break;
        case CorvaneStore::ContentType::sample:
            ++samples;
            break;
        case CorvaneStore::ContentType::automation:
            ++automation;
            break;
        case CorvaneStore::ContentType::beats:
            ++beats;
            break;
        default:
            break;
        }
        endBeat = anyContent ? std::max(endBeat, content.startBeat + content.lengthBeats)
                             : content.startBeat + content.lengthBeats;
        anyContent = true;
    }
    const double seconds =
        anyContent ? CorvaneStore::makeTempoMap(state.global).beatsToSeconds(endBeat) : 0.0;
    const int contentCount = static_cast<int>(state.contents.size());

    const auto title =
        state.projectTitle.isNotEmpty() ? state.projectTitle : file.getFileNameWithoutExtension();
    printLine("Project: " + options.projectPath);
    printLine("Title: " + title);
    printLine("BPM: " + juce::String(state.global.bpm, 2));
    printLine("Tracks: " + juce::String(static_cast<int>(state.tracks.size())));
    printLine("Contents: " + juce::String(contentCount) + " (" + juce::String(notes) + " notes, " +
              juce::String(samples) + " samples, " + juce::String(beats) + " beats, " +
              juce::String(automation) + " automation)");
    printLine("Note events: " + juce::String(noteEvents));
    printLine("Estimated duration: " + juce::String(seconds, 2) + " seconds");

    for (const auto& track : state.tracks)
    {
        int clips = 0;
        juce::StringArray kinds;
        for (const auto contentId : track.contentIds)
            if (const auto* content = state.contents.find(contentId))
            {
                ++clips;
                kinds.add(typeWord(content->type));
            }
        auto line =
            "  [" + juce::String(track.index) + "] " + track.name + " - " + juce::String(clips) + " clip(s)";
        if (!kinds.isEmpty())
            line += " [" + kinds.joinIntoString(",") + "]";
        printLine(line);
    }
    return 0;
}
} // namespace Corvane::HeadlessRender
