#include "Corvane/Music/Quantize.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Corvane
{
namespace
{
struct DivisionRow
{
    const char* shortName;
    const char* menuName;
    int straightSteps;
    int tripletSteps;
};

constexpr std::array<DivisionRow, 9> divisionRows{{
    {"off", "No Quantization", 0, 0},
    {"1/4", "1/4", 1, 0},
    {"1/8", "1/8", 2, 0},
    {"1/8T", "1/8T", 0, 3},
    {"1/8+T", "1/8 + 1/8T", 2, 3},
    {"1/16", "1/16", 4, 0},
    {"1/16T", "1/16T", 0, 6},
    {"1/16+T", "1/16 + 1/16T", 4, 6},
    {"1/32", "1/32", 8, 0},
}};

const DivisionRow& rowOf(GridDivision division)
{
    const auto id = static_cast<int>(division);
    return id >= 1 && id <= 8 ? divisionRows[static_cast<size_t>(id)] : divisionRows[0];
}

bool isOff(GridDivision division)
{
    const auto& row = rowOf(division);
    return row.straightSteps == 0 && row.tripletSteps == 0;
}

constexpr std::array<const char*, 4> targetIds{"start", "startAndEnd", "end", "length"};

bool isValidTarget(QuantizeTarget target)
{
    const auto id = static_cast<int>(target);
    return id >= 0 && id <= 3;
}

int swingOf(int swing)
{
    return std::clamp(swing, 50, 75);
}

double swingOffset(int swing, double step)
{
    return (2.0 * swingOf(swing) / 100.0 - 1.0) * step;
}

// Line k of the swung grid; k is held as a double so far positions cannot
// overflow an integer.
double swungLine(double k, double step, double offset)
{
    const bool odd = std::fmod(k, 2.0) != 0.0;
    return k * step + (odd ? offset : 0.0);
}
} // namespace

std::array<GridDivision, 9> allGridDivisions()
{
    std::array<GridDivision, 9> ids{};
    for (int i = 0; i < 9; ++i)
        ids[static_cast<size_t>(i)] = static_cast<GridDivision>(i);
    return ids;
}

juce::String gridDivisionName(GridDivision division)
{
    return rowOf(division).shortName;
}

juce::String quantizeDivisionName(GridDivision division)
{
    return rowOf(division).menuName;
}

std::pair<int, int> gridDivisionSteps(GridDivision division)
{
    const auto& row = rowOf(division);
    return {row.straightSteps, row.tripletSteps};
}

GridDivision parseGridDivision(const juce::String& text, GridDivision fallback)
{
    const auto trimmed = text.trim();
    for (size_t i = 0; i < divisionRows.size(); ++i)
        if (trimmed == divisionRows[i].shortName)
            return static_cast<GridDivision>(i);
    return fallback;
}

double RecordQuantizeGrid::snap(double beat) const
{
    const auto& row = rowOf(division);
    const auto s = row.straightSteps;
    const auto t = row.tripletSteps;
    // Beats that are not numbers have no bar to snap into.
    if ((s == 0 && t == 0) || !std::isfinite(beat))
        return beat;

    const auto c = std::max(beat, 0.0);
    const auto bar = meterMap.beatToBarPosition(c).bar;
    const auto barStart = meterMap.barToBeats(bar);
    const auto barEnd = barStart + meterMap.barLengthInBeats(bar);
    const auto e = c - barStart;

    // The bar end is the first candidate, so on equal distances it wins over
    // a grid line, and a straight line wins over a triplet line.
    auto best = barEnd;
    auto bestDistance = std::abs(barEnd - c);
    if (s > 0)
    {
        const auto h = std::min(barStart + std::round(e * s) / s, barEnd);
        if (std::abs(h - c) < bestDistance)
            best = h;
        bestDistance = std::min(std::abs(h - c), bestDistance);
    }
    if (t > 0)
    {
        const auto h = std::min(barStart + std::round(e * t) / t, barEnd);
        if (std::abs(h - c) < bestDistance)
            best = h;
    }
    return best;
}

namespace
{
bool loopWraps(const RecordQuantizeGrid& grid)
{
    return grid.wrapInLoop && std::isfinite(grid.loopStart) && std::isfinite(grid.loopEnd) &&
           grid.loopStart < grid.loopEnd;
}

double wrappedIntoLoop(const RecordQuantizeGrid& grid, double original, double snapped)
{
    if (!loopWraps(grid) || !(original < grid.loopEnd) || !(snapped >= grid.loopEnd - 1e-9))
        return snapped;
    auto r = std::max(snapped - grid.loopEnd, 0.0) + grid.loopStart;
    if (r >= grid.loopEnd)
        r = grid.loopStart;
    return r;
}
} // namespace

double RecordQuantizeGrid::snapWrapped(double beat) const
{
    if (isOff(division))
        return beat;
    return wrappedIntoLoop(*this, beat, snap(beat));
}

std::pair<double, double> RecordQuantizeGrid::snapNoteSpan(double start, double end) const
{
    if (isOff(division) || !std::isfinite(start) || !std::isfinite(end))
        return {start, end};

    const auto wraps = loopWraps(*this);
    auto length = end - start;
    if (length < 0.0 && wraps)
        length += loopEnd - loopStart;
    length = std::max(length, 0.0);

    if (!wrapInLoop)
    {
        const auto newStart = snap(start);
        return {newStart, newStart + length};
    }

    const auto newStart = wrappedIntoLoop(*this, start, snap(start));
    auto newEnd = newStart + length;
    if (wraps && newStart >= loopStart && newStart < loopEnd)
        newEnd = std::min(newEnd, loopEnd);
    return {newStart, newEnd};
}

bool isDefaultQuantizeSettings(const QuantizeSettings& settings)
{
    return settings.value == 0 && settings.target == QuantizeTarget::start && settings.strength == 100 &&
           settings.swing == 50;
}

bool sameQuantizeSettings(const QuantizeSettings& a, const QuantizeSettings& b)
{
    return a.value == b.value && a.target == b.target && a.strength == b.strength && a.swing == b.swing;
}

QuantizeSettings sanitizeQuantizeSettings(const QuantizeSettings& settings)
{
    QuantizeSettings result = settings;
    if (!isValidTarget(result.target))
        result.target = QuantizeTarget::start;
    result.strength = std::clamp(result.strength, 1, 100);
    result.swing = swingOf(result.swing);
    return result;
}

juce::String quantizeTargetId(QuantizeTarget target)
{
    return isValidTarget(target) ? targetIds[static_cast<size_t>(target)] : targetIds[0];
}

QuantizeTarget parseQuantizeTarget(const juce::String& text, QuantizeTarget fallback)
{
    for (size_t i = 0; i < targetIds.size(); ++i)
        if (text == targetIds[i])
            return static_cast<QuantizeTarget>(i);
    return fallback;
}

void writeQuantizeSettingsXml(juce::XmlElement& element, const QuantizeSettings& settings)
{
    element.setAttribute("value", settings.value);
    element.setAttribute("target", quantizeTargetId(settings.target));
    element.setAttribute("strength", settings.strength);
    element.setAttribute("swing", settings.swing);
}

QuantizeSettings readQuantizeSettingsXml(const juce::XmlElement* element)
{
    QuantizeSettings settings;
    if (element == nullptr)
        return settings;
    settings.value = readIntAttribute(*element, "value", 0);
    settings.target = parseQuantizeTarget(element->getStringAttribute("target"), QuantizeTarget::start);
    settings.strength = std::clamp(readIntAttribute(*element, "strength", 100), 1, 100);
    settings.swing = swingOf(readIntAttribute(*element, "swing", 50));
    return settings;
}

int readIntAttribute(const juce::XmlElement& element, const juce::String& name, int fallback)
{
    const auto text = element.getStringAttribute(name).trim();
    if (text.isEmpty() || !text.containsOnly("-0123456789") || text.lastIndexOfChar('-') > 0)
        return fallback;
    // A lone minus sign holds no number.
    if (!text.containsAnyOf("0123456789"))
        return fallback;
    // Out-of-range texts saturate instead of wrapping around.
    const bool negative = text.startsWithChar('-');
    juce::int64 magnitude = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if (*p >= '0' && *p <= '9')
            magnitude = std::min(magnitude * 10 + static_cast<juce::int64>(*p - '0'),
                                 static_cast<juce::int64>(INT_MAX) + 1);
    const auto value = negative ? -magnitude : magnitude;
    return static_cast<int>(
        std::clamp(value, static_cast<juce::int64>(INT_MIN), static_cast<juce::int64>(INT_MAX)));
}

double nearestSwungGridPoint(int swing, double position, double step)
{
    if (!(step > 0.0))
        return position;
    const auto offset = swingOffset(swing, step);
    if (offset == 0.0)
        return step * std::round(position / step);

    const auto g = std::floor(position / step);
    bool found = false;
    double best = 0.0;
    double bestDistance = 0.0;
    for (double k = g - 1.0; k <= g + 2.0; k += 1.0)
    {
        if (k < 0.0)
            continue;
        const auto line = swungLine(k, step, offset);
        const auto distance = std::abs(line - position);
        // The later line wins a tie.
        if (!found || distance <= bestDistance)
        {
            best = line;
            bestDistance = distance;
            found = true;
        }
    }
    return found ? best : 0.0;
}

double nextSwungGridPoint(int swing, double position, double step)
{
    if (!(step > 0.0))
        return position;
    const auto offset = swingOffset(swing, step);
    const auto g = std::floor(position / step);
    const auto k0 = g >= 2.0 ? g - 1.0 : 0.0;
    for (double k = k0; k <= k0 + 4.0; k += 1.0)
    {
        const auto line = swungLine(k, step, offset);
        if (line > position + 1e-9)
            return line;
    }
    return position + step;
}

std::pair<double, double> quantizeNoteSpan(const QuantizeSettings& settings, double start, double end,
                                           double step)
{
    // A note without finite bounds is left alone rather than moved to NaN.
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(start) || !std::isfinite(end))
        return {start, end};

    const auto p = std::clamp(settings.strength, 1, 100) / 100.0;
    const auto partial = settings.strength < 100;
    const auto swing = swingOf(settings.swing);
    const auto target = isValidTarget(settings.target) ? settings.target : QuantizeTarget::start;

    double newStart = start;
    double newEnd = end;
    switch (target)
    {
    case QuantizeTarget::start:
    {
        auto q = nearestSwungGridPoint(swing, start, step);
        if (partial)
            q = start + p * (q - start);
        newStart = std::max(q, 0.0);
        newEnd = newStart + (end - start);
        break;
    }
    case QuantizeTarget::startAndEnd:
    {
        const auto qs = std::max(nearestSwungGridPoint(swing, start, step), 0.0);
        auto qe = nearestSwungGridPoint(swing, end, step);
        if (qe <= qs + 1e-9)
            qe = nextSwungGridPoint(swing, qs, step);
        if (partial)
        {
            newStart = std::max(start + p * (qs - start), 0.0);
            newEnd = end + p * (qe - end);
        }
        else
        {
            newStart = qs;
            newEnd = qe;
        }
        break;
    }
    case QuantizeTarget::end:
    {
        auto qe = nearestSwungGridPoint(swing, end, step);
        if (qe <= start + 1e-9)
            qe = nextSwungGridPoint(swing, start, step);
        newEnd = partial ? end + p * (qe - end) : qe;
        break;
    }
    case QuantizeTarget::length:
    {
        const auto length = end - start;
        auto q = step * std::round(length / step);
        if (q < step - 1e-9)
            q = step;
        if (partial)
            q = length + p * (q - length);
        newEnd = start + q;
        break;
    }
    }

    if (newEnd <= newStart)
        newEnd = newStart + step;
    return {newStart, newEnd};
}
} // namespace Corvane
