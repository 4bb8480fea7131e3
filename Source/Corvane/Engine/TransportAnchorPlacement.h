#pragma once

#include "Corvane/Engine/RenderContext.h"

namespace Corvane
{
// An event's timeline position in samples, less offset, never negative:
// placed by the anchor when it is within 0.25 s of the event (and never
// after the anchored block's end), else fallbackPosition less offset.
double anchoredSamplePosition(const TransportAnchor* anchor, std::int32_t offset, bool& usedFallback,
                              double eventTime, double fallbackPosition) noexcept;
} // namespace Corvane
