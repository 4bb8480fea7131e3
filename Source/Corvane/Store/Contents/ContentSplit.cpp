#include "Corvane/Store/Contents/ContentSplit.h"

#include "Corvane/Store/StableUid.h"

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Store/Automation/AutomationLanes.h"
#include "Corvane/Store/RecordJson.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace CorvaneStore
{
namespace
{
constexpr double edgeTolerance = 1e-9;
constexpr double shortestNote = 0.03125;
// Step indices stay far inside int32 whatever offset a clip carries.
constexpr double largestStep = 1 << 30;

bool hasPointNear(const AutomationPoints& points, double beat)
{
    return std::any_of(points.begin(), points.end(),
                       [beat](const auto& p) { return std::abs(p.beatPosition - beat) <= edgeTolerance; });
}

AutomationPoints slicePoints(const AutomationPoints& points, double from, double to)
{
    AutomationPoints sliced;
    const auto first = points.front().beatPosition;
    const auto last = points.back().beatPosition;

    if (!hasPointNear(points, from) && first < from - edgeTolerance && last > from + edgeTolerance)
    {
        // The segment running into the window keeps its curve from the new start.
        const AutomationPointState* before = nullptr;
        for (const auto& p : points)
            if (p.beatPosition < from)
                before = &p;
        sliced.push_back({0.0, automationValueAtBeat(points, from), before != nullptr ? before->curve : 0.0f,
                          before != nullptr ? before->shape : 0});
    }

    for (const auto& p : points)
        if (p.beatPosition >= from - edgeTolerance && p.beatPosition <= to + edgeTolerance)
            sliced.push_back({std::max(p.beatPosition - from, 0.0), p.value, p.curve, p.shape});

    if (!hasPointNear(points, to) && last > to + edgeTolerance && first < to - edgeTolerance)
        sliced.push_back({to - from, automationValueAtBeat(points, to), 0.0f, 0});

    if (sliced.empty())
        sliced.push_back({0.0, automationValueAtBeat(points, from), 0.0f, 0});
    return sliced;
}

juce::String sliceGridRows(const juce::String& grid, juce::int32 first, juce::int32 count)
{
    if (count <= 0 || grid.isEmpty())
        return {};
    auto rows = splitAt(grid, '|');
    for (auto& row : rows)
    {
        juce::String cut;
        cut.preallocateBytes(static_cast<size_t>(count) + 1);
        for (juce::int32 k = 0; k < count; ++k)
        {
            const auto index = static_cast<juce::int64>(first) + k;
            cut << (index >= 0 && index < row.length()
                        ? juce::String::charToString(row[static_cast<int>(index)])
                        : juce::String("0"));
        }
        row = cut;
    }
    return joinWith(rows, "|");
}
} // namespace

juce::var sliceClipAutomation(const juce::var& clipAutomation, double from, double to)
{
    if (!clipAutomation.isArray())
        return clipAutomation;
    auto lanes = automationLanesFromVar(clipAutomation);
    for (auto& lane : lanes)
    {
        if (lane.points == nullptr || lane.points->empty())
            continue;
        lane.points = std::make_shared<AutomationPoints>(slicePoints(*lane.points, from, to));
    }
    return automationLanesToVar(lanes);
}

juce::var mergedNoteToVar(const MergedNote& note)
{
    auto* object = new juce::DynamicObject();
    juce::var result(object);
    object->setProperty("note", note.note);
    object->setProperty("velocity", note.velocity);
    if (!note.channel.isVoid())
        object->setProperty("channel", note.channel);
    object->setProperty("start", note.start);
    object->setProperty("duration", std::max(note.duration, shortestNote));
    if (note.hasPan)
        object->setProperty("pan", note.pan);
    if (note.muted)
        object->setProperty("muted", true);
    return result;
}

juce::var retimeNoteObject(const juce::var& note, double start, double duration)
{
    auto* object = new juce::DynamicObject();
    juce::var result(object);
    object->setProperty("note", readIntProperty(note, "note", 60));
    object->setProperty("velocity", readIntProperty(note, "velocity", 100));
    // The channel decides which voice plays the note: a cut note keeps it.
    if (const auto* source = note.getDynamicObject(); source != nullptr && source->hasProperty("channel"))
        object->setProperty("channel", source->getProperty("channel"));
    if (const auto* source = note.getDynamicObject(); source != nullptr && source->hasProperty("pan"))
        object->setProperty("pan", source->getProperty("pan"));
    if (readBoolProperty(note, "muted", false))
        object->setProperty("muted", true);
    object->setProperty("start", std::abs(start) <= edgeTolerance ? 0.0 : start);
    object->setProperty("duration", std::max(duration, shortestNote));
    return result;
}

BeatsStepWindow beatsStepWindow(juce::int32 patternSteps, double from, double to)
{
    const auto start = std::isfinite(from) && from > 0.0 ? from : 0.0;
    const auto end = std::isfinite(to) && to > start ? to : start;
    const auto firstStep = std::clamp(std::floor(start * 4.0 + 1e-6), 0.0, largestStep);
    const auto lastStep = std::clamp(std::ceil(end * 4.0 - 1e-6), 0.0, largestStep);

    BeatsStepWindow window;
    window.firstStep = static_cast<juce::int32>(firstStep);
    const auto count = std::min(static_cast<double>(patternSteps), lastStep) - firstStep;
    window.stepCount = static_cast<juce::int32>(std::clamp(count, 4.0, 64.0));
    window.offsetBeats = start - firstStep * 0.25;
    if (window.offsetBeats < 1e-6)
        window.offsetBeats = 0.0;
    return window;
}

void applyBeatsStepWindow(const ContentState& source, ContentState& target, const BeatsStepWindow& window)
{
    target.beatsGridData = sliceGridRows(source.beatsGridData, window.firstStep, window.stepCount);
    target.beatsVelocityData =
        sliceBeatsCellRows(source.beatsVelocityData, window.firstStep, window.stepCount, "1.000");
    target.beatsPanData =
        sliceBeatsCellRows(source.beatsPanData, window.firstStep, window.stepCount, "0.000");
    target.beatsNumSteps = window.stepCount;
    target.contentStartOffset = window.offsetBeats;
}

juce::String sliceBeatsCellRows(const juce::String& rows, juce::int32 first, juce::int32 count,
                                const juce::String& fill)
{
    if (count <= 0 || rows.isEmpty())
        return {};
    auto lines = splitAt(rows, '|');
    for (auto& line : lines)
    {
        const auto cells = splitAt(line, ',');
        std::vector<juce::String> cut;
        cut.reserve(static_cast<size_t>(count));
        for (juce::int32 k = 0; k < count; ++k)
        {
            const auto index = static_cast<juce::int64>(first) + k;
            const bool present = index >= 0 && index < static_cast<juce::int64>(cells.size()) &&
                                 cells[static_cast<size_t>(index)].isNotEmpty();
            cut.push_back(present ? cells[static_cast<size_t>(index)] : fill);
        }
        line = joinWith(cut, ",");
    }
    return joinWith(lines, "|");
}
} // namespace CorvaneStore
