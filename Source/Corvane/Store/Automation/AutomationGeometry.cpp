#include "Corvane/Store/Automation/AutomationGeometry.h"

#include "Corvane/Store/Automation/AutomationLanes.h"

#include <algorithm>
#include <cmath>

namespace CorvaneStore::TimelineAutomationEditor
{
namespace
{
constexpr float minimumHandleRise = 2.0f;

const AutomationPoints& pointsOf(const AutomationLaneState& lane)
{
    return lane.points != nullptr ? *lane.points : *emptyAutomationPoints();
}

double handlePosition(juce::int32 shape, juce::int32 handle)
{
    if (shape == AutomationShape::sCurve)
        return handle == 0 ? 0.25 : 0.75;
    return 0.5;
}
} // namespace

float usableHeight(const LaneView& view)
{
    return static_cast<float>(std::max(1, view.height - 2));
}

float beatToX(const LaneView& view, double beat)
{
    return static_cast<float>(view.left) + static_cast<float>(beat * view.pixelsPerBeat);
}

double beatAtX(const LaneView& view, float x)
{
    return (static_cast<double>(x) - view.left) / std::max(view.pixelsPerBeat, 1.0);
}

float valueToY(const LaneView& view, float value)
{
    return static_cast<float>(view.top) + (1.0f - std::clamp(value, 0.0f, 1.0f)) * usableHeight(view);
}

float yToValue(const LaneView& view, float y)
{
    return std::clamp(1.0f - (y - static_cast<float>(view.top)) / usableHeight(view), 0.0f, 1.0f);
}

double xToBeat(const LaneView& view, float x, double grid)
{
    auto beat = beatAtX(view, x);
    if (grid > 0.0)
        beat = std::round(beat / grid) * grid;
    return std::max(beat, 0.0);
}

double gridBeatNearX(const LaneView& view, float x, double grid, float radius)
{
    if (!(grid > 0.0))
        return -1.0;
    const auto beat = std::max(0.0, std::round(beatAtX(view, x) / grid) * grid);
    return std::abs(x - beatToX(view, beat)) > radius ? -1.0 : beat;
}

float segmentPixelRise(const AutomationLaneState& lane, size_t segment, const LaneView& view)
{
    const auto& points = pointsOf(lane);
    if (segment + 1 >= points.size())
        return 0.0f;
    return std::abs(valueToY(view, points[segment].value) - valueToY(view, points[segment + 1].value));
}

bool segmentHasCurveHandle(const AutomationLaneState& lane, size_t segment, const LaneView& view)
{
    const auto& points = pointsOf(lane);
    return segment + 1 < points.size() && points[segment].shape != AutomationShape::hold &&
           segmentPixelRise(lane, segment, view) >= minimumHandleRise;
}

juce::int32 curveHandleCount(const AutomationLaneState& lane, size_t segment, const LaneView& view)
{
    if (!segmentHasCurveHandle(lane, segment, view))
        return 0;
    return pointsOf(lane)[segment].shape == AutomationShape::sCurve ? 2 : 1;
}

juce::Point<float> curveHandlePosition(const AutomationLaneState& lane, size_t segment, const LaneView& view,
                                       juce::int32 handle)
{
    const auto& points = pointsOf(lane);
    const auto& a = points[segment];
    const auto& b = points[segment + 1];
    const auto t = handlePosition(a.shape, handle);
    const auto beat = a.beatPosition + (b.beatPosition - a.beatPosition) * t;
    const auto xa = beatToX(view, a.beatPosition);
    const auto xb = beatToX(view, b.beatPosition);
    return {xa + (xb - xa) * static_cast<float>(t), valueToY(view, automationValueAtBeat(points, beat))};
}

juce::int32 hitTestPoint(const AutomationLaneState* lane, const LaneView& view, juce::Point<float> position,
                         float radius)
{
    if (lane == nullptr)
        return -1;
    const auto& points = pointsOf(*lane);
    for (size_t i = 0; i < points.size(); ++i)
        if (std::abs(position.x - beatToX(view, points[i].beatPosition)) < radius &&
            std::abs(position.y - valueToY(view, points[i].value)) < radius)
            return static_cast<juce::int32>(i);
    return -1;
}

juce::int32 hitTestSegment(const AutomationLaneState* lane, const LaneView& view, juce::Point<float> position,
                           float radius)
{
    if (lane == nullptr)
        return -1;
    const auto& points = pointsOf(*lane);
    for (size_t k = 0; k + 1 < points.size(); ++k)
    {
        const auto xa = beatToX(view, points[k].beatPosition);
        const auto xb = beatToX(view, points[k + 1].beatPosition);
        if (position.x < xa || position.x > xb)
            continue;
        const auto value = automationValueAtBeat(points, std::max(0.0, beatAtX(view, position.x)));
        if (std::abs(position.y - valueToY(view, value)) <= radius)
            return static_cast<juce::int32>(k);
        // A hold is also hit on its vertical jump at the next point.
        if (points[k].shape == AutomationShape::hold && std::abs(position.x - xb) <= radius)
        {
            const auto ya = valueToY(view, points[k].value);
            const auto yb = valueToY(view, points[k + 1].value);
            if (position.y >= std::min(ya, yb) - radius && position.y <= std::max(ya, yb) + radius)
                return static_cast<juce::int32>(k);
        }
    }
    return -1;
}

CurveHandleHit hitTestCurveHandle(const AutomationLaneState* lane, const LaneView& view,
                                  juce::Point<float> position, float radius)
{
    if (lane == nullptr)
        return {};
    const auto& points = pointsOf(*lane);
    for (size_t k = 0; k + 1 < points.size(); ++k)
    {
        const auto count = curveHandleCount(*lane, k, view);
        for (juce::int32 handle = 0; handle < count; ++handle)
        {
            const auto at = curveHandlePosition(*lane, k, view, handle);
            if (std::abs(position.x - at.x) < radius && std::abs(position.y - at.y) < radius)
                return {static_cast<juce::int32>(k), handle};
        }
    }
    return {};
}

float curveForHandleValue(juce::int32 shape, juce::int32 handle, float target, float start, float end)
{
    if (std::abs(static_cast<double>(end) - start) < 1e-6)
        return 0.0f;
    const auto isSCurve = shape == AutomationShape::sCurve;
    auto g = (static_cast<double>(target) - start) / (static_cast<double>(end) - start);
    // A value that is no number would be stored as a curve that is none.
    if (!std::isfinite(g))
        return 0.0f;
    if (isSCurve && handle == 1)
        g = 1.0 - g;
    g = std::min(g, isSCurve ? 0.4999 : 0.9999);
    // The exponent that makes the curve pass through g at the handle.
    auto exponent = g < 1e-4 ? 13.287712379549449 : std::log(g) / -0.6931471805599453;
    if (isSCurve)
        exponent -= 1.0;
    return static_cast<float>(std::clamp(std::log2(exponent) / 3.0, -1.0, 1.0));
}
} // namespace CorvaneStore::TimelineAutomationEditor
