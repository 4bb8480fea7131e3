#include "Corvane/Store/Automation/AutomationLanes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace CorvaneStore
{
namespace
{
constexpr double sameBeat = 1e-9;
constexpr double sameBeatForEdits = 0.001;

void sortByBeat(AutomationPoints& points)
{
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.beatPosition < b.beatPosition; });
}

const AutomationPoints& pointsOf(const AutomationLaneState& lane)
{
    return lane.points != nullptr ? *lane.points : *emptyAutomationPoints();
}

// Shaping of t in [0, 1] by the segment's curve and shape.
double shapedPosition(double t, const AutomationPointState& from)
{
    if (from.curve == 0.0f)
        return t;
    const auto exponent = std::pow(2.0, 3.0 * static_cast<double>(from.curve));
    if (from.shape == AutomationShape::sCurve)
        return t < 0.5 ? 0.5 * std::pow(2.0 * t, exponent) : 1.0 - 0.5 * std::pow(2.0 - 2.0 * t, exponent);
    return std::pow(t, exponent);
}

// One Douglas-Peucker pass; true when it removed points.
bool simplifyPass(AutomationPoints& points, double tolerance)
{
    const auto count = points.size();
    std::vector<bool> keep(count, false);
    keep.front() = true;
    keep.back() = true;
    for (size_t i = 0; i < count; ++i)
    {
        if (!isPlainAutomationPoint(points[i]))
        {
            keep[i] = true;
            if (i + 1 < count)
                keep[i + 1] = true;
        }
    }

    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t s = 0, e = 1; e < count; ++e)
    {
        if (!keep[e])
            continue;
        if (e - s > 1)
            spans.emplace_back(s, e);
        s = e;
    }

    while (!spans.empty())
    {
        const auto [s, e] = spans.back();
        spans.pop_back();
        const auto& a = points[s];
        const auto& b = points[e];
        const auto width = b.beatPosition - a.beatPosition;
        auto worst = s;
        auto worstDeviation = -1.0;
        for (auto i = s + 1; i < e; ++i)
        {
            const auto& p = points[i];
            const auto line = width < sameBeat ? static_cast<double>(a.value)
                                               : static_cast<double>(a.value) +
                                                     (p.beatPosition - a.beatPosition) / width *
                                                         (static_cast<double>(b.value) - a.value);
            const auto deviation = std::abs(static_cast<double>(p.value) - line);
            if (deviation > worstDeviation)
            {
                worstDeviation = deviation;
                worst = i;
            }
        }
        if (worstDeviation > tolerance)
        {
            keep[worst] = true;
            spans.emplace_back(s, worst);
            spans.emplace_back(worst, e);
        }
    }

    AutomationPoints kept;
    kept.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (keep[i])
            kept.push_back(points[i]);
    if (kept.size() == count)
        return false;
    points = std::move(kept);
    return true;
}
} // namespace

bool isPlainAutomationPoint(const AutomationPointState& point)
{
    return point.curve == 0.0f && point.shape == AutomationShape::bend;
}

float automationValueAtBeat(const AutomationPoints& points, double beat)
{
    if (points.empty())
        return 0.5f;
    const auto next = std::upper_bound(points.begin(), points.end(), beat,
                                       [](double b, const auto& p) { return b < p.beatPosition; });
    if (next == points.begin())
        return points.front().value;
    if (next == points.end())
        return points.back().value;

    const auto& a = *(next - 1);
    const auto& b = *next;
    if (std::abs(a.beatPosition - beat) < sameBeat || a.shape == AutomationShape::hold ||
        b.beatPosition - a.beatPosition < sameBeat)
        return a.value;
    const auto t = (beat - a.beatPosition) / (b.beatPosition - a.beatPosition);
    return a.value + (b.value - a.value) * static_cast<float>(shapedPosition(t, a));
}

float automationValueAtBeat(const AutomationLaneState& lane, double beat)
{
    return automationValueAtBeat(pointsOf(lane), beat);
}

void setAutomationPointAt(AutomationPoints& points, juce::int32 shape, double beat, float value)
{
    if (!std::isfinite(beat) || !std::isfinite(value))
        return;
    removeAutomationPointsNear(points, beat, sameBeatForEdits);
    points.push_back({beat, std::clamp(value, 0.0f, 1.0f), 0.0f,
                      std::clamp(shape, AutomationShape::bend, AutomationShape::sCurve)});
    sortByBeat(points);
}

void setAutomationPointAt(AutomationLaneState& lane, juce::int32 shape, double beat, float value)
{
    if (!std::isfinite(beat) || !std::isfinite(value))
        return;
    setAutomationPointAt(makeUniqueAutomationPoints(lane.points), shape, beat, value);
}

bool removeAutomationPointsNear(AutomationPoints& points, double beat, double tolerance)
{
    const auto before = points.size();
    points.erase(std::remove_if(points.begin(), points.end(),
                                [&](const auto& p) { return std::abs(p.beatPosition - beat) < tolerance; }),
                 points.end());
    return points.size() != before;
}

bool removeAutomationPointsNear(AutomationLaneState& lane, double beat, double tolerance)
{
    if (findAutomationPointNear(pointsOf(lane), beat, tolerance) < 0)
        return false;
    return removeAutomationPointsNear(makeUniqueAutomationPoints(lane.points), beat, tolerance);
}

bool removeAutomationPointAt(AutomationPoints& points, juce::int32 index)
{
    if (index < 0 || static_cast<size_t>(index) >= points.size())
        return false;
    points.erase(points.begin() + index);
    return true;
}

bool removeAutomationPointAt(AutomationLaneState& lane, juce::int32 index)
{
    if (index < 0 || static_cast<size_t>(index) >= pointsOf(lane).size())
        return false;
    return removeAutomationPointAt(makeUniqueAutomationPoints(lane.points), index);
}

juce::int32 findAutomationPointNear(const AutomationPoints& points, double beat, double tolerance)
{
    for (size_t i = 0; i < points.size(); ++i)
        if (std::abs(points[i].beatPosition - beat) < tolerance)
            return static_cast<juce::int32>(i);
    return -1;
}

juce::int32 simplifyAutomationPoints(AutomationPoints& points, bool escalate, double tolerance)
{
    // A NaN tolerance would keep no inner point at all.
    if (!std::isfinite(tolerance) || tolerance <= 0.0 || points.size() < 3)
        return 0;
    const auto before = points.size();
    for (;;)
    {
        if (simplifyPass(points, tolerance))
            return static_cast<juce::int32>(before - points.size());
        if (!escalate || tolerance >= 0.5)
            return 0;
        tolerance = std::min(tolerance * 2.0, 0.5);
    }
}

juce::int32 simplifyAutomationPoints(AutomationLaneState& lane, bool escalate, double tolerance)
{
    auto working = pointsOf(lane);
    const auto removed = simplifyAutomationPoints(working, escalate, tolerance);
    if (removed > 0)
        // Made writable: later edits of the lane write into it once it is
        // no longer shared.
        lane.points = std::make_shared<AutomationPoints>(std::move(working));
    return removed;
}

double quantizedAutomationBeat(double beat, double grid)
{
    const auto snapped = std::round(beat / grid) * grid;
    return std::isfinite(snapped) ? std::max(0.0, snapped) : beat;
}

juce::int32 quantizeAutomationPoints(AutomationPoints& points, double grid)
{
    if (!std::isfinite(grid) || grid <= 0.0 || points.empty())
        return 0;
    auto snapped = points;
    for (auto& p : snapped)
        p.beatPosition = quantizedAutomationBeat(p.beatPosition, grid);
    sortByBeat(snapped);

    AutomationPoints merged;
    merged.reserve(snapped.size());
    for (const auto& p : snapped)
    {
        if (!merged.empty() && std::abs(p.beatPosition - merged.back().beatPosition) < sameBeatForEdits)
        {
            // A shaped point is not lost to a plain one landing on it.
            if (isPlainAutomationPoint(merged.back()) || !isPlainAutomationPoint(p))
                merged.back() = p;
            continue;
        }
        merged.push_back(p);
    }
    const auto mergedAway = static_cast<juce::int32>(points.size() - merged.size());
    points = std::move(merged);
    return mergedAway;
}

juce::int32 quantizeAutomationPoints(AutomationLaneState& lane, double grid)
{
    if (!std::isfinite(grid) || grid <= 0.0 || pointsOf(lane).empty())
        return 0;
    return quantizeAutomationPoints(makeUniqueAutomationPoints(lane.points), grid);
}

bool automationLanesEqual(const AutomationLaneState& a, const AutomationLaneState& b)
{
    if (a.parameterId != b.parameterId || a.enabled != b.enabled)
        return false;
    const auto& p = pointsOf(a);
    const auto& q = pointsOf(b);
    // A NaN field fails every comparison and so makes the lanes unequal.
    return std::equal(p.begin(), p.end(), q.begin(), q.end(),
                      [](const auto& x, const auto& y)
                      {
                          return std::abs(x.beatPosition - y.beatPosition) < sameBeat &&
                                 std::abs(x.value - y.value) < 1e-6f && std::abs(x.curve - y.curve) < 1e-6f &&
                                 x.shape == y.shape;
                      });
}
} // namespace CorvaneStore
