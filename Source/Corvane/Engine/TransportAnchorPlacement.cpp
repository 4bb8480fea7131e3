#include "Corvane/Engine/TransportAnchorPlacement.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
double anchoredSamplePosition(const TransportAnchor* anchor, std::int32_t offset, bool& usedFallback,
                              double eventTime, double fallbackPosition) noexcept
{
    const bool usable = anchor != nullptr && std::isfinite(eventTime) && anchor->sampleRate > 0.0 &&
                        std::isfinite(anchor->time) && std::isfinite(eventTime - anchor->time) &&
                        std::abs(eventTime - anchor->time) <= 0.25;
    if (!usable)
    {
        usedFallback = true;
        return std::max(fallbackPosition - offset, 0.0);
    }
    usedFallback = false;
    const double start = static_cast<double>(anchor->samplePosition);
    double x = (eventTime - anchor->time) * anchor->sampleRate + start;
    x = std::min(x, start + std::max(anchor->blockLength, 0));
    return std::max(std::max(x, 0.0) - offset, 0.0);
}
} // namespace Corvane
