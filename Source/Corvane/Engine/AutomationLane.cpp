#include "Corvane/Engine/AutomationLane.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr double pointTolerance = 1e-9;
}

float automationValueAt(const AutomationLane& lane, double beat) noexcept
{
    const auto& points = lane.points;
    if (points.empty())
        return 0.5f;

    // The first point after the beat; points at equal beats keep their order.
    const auto next = std::upper_bound(points.begin(), points.end(), beat,
                                       [](double b, const AutomationPoint& p) { return b < p.beatPosition; });
    if (next == points.begin())
        return points.front().value;
    if (next == points.end())
        return points.back().value;

    const auto& p0 = *(next - 1);
    const auto& p1 = *next;
    if (std::abs(p0.beatPosition - beat) < pointTolerance || p0.shape == 1 ||
        p1.beatPosition - p0.beatPosition < pointTolerance)
        return p0.value;

    double t = (beat - p0.beatPosition) / (p1.beatPosition - p0.beatPosition);
    if (p0.curve != 0.0f)
    {
        const double power = std::pow(2.0, 3.0 * static_cast<double>(p0.curve));
        if (p0.shape == 2)
            t = t < 0.5 ? 0.5 * std::pow(2.0 * t, power) : 1.0 - 0.5 * std::pow(2.0 - 2.0 * t, power);
        else
            t = std::pow(t, power);
    }
    return p0.value + (p1.value - p0.value) * static_cast<float>(t);
}
} // namespace Corvane
