#include "Corvane/Engine/LaunchQuantisation.h"

#include "Corvane/Music/MeterMap.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
double nextLaunchBeat(std::int32_t quantize, const MeterMap& meter, double beat, double tolerance) noexcept
{
    if (quantize < 1 || quantize > 8)
        return beat;
    const double c = std::max(beat, 0.0);
    const int e = std::max(meter.beatToBarPosition(c).bar, 0);
    const double barStart = meter.barToBeats(e);
    const double nextBar = meter.barToBeats(e + 1);
    if (quantize <= 4)
    {
        static constexpr int bars[] = {8, 4, 2, 1};
        const int g = bars[quantize - 1];
        if (e % g == 0 && c - barStart <= tolerance)
            return barStart;
        return meter.barToBeats(g * (e / g + 1));
    }
    static constexpr double steps[] = {2.0, 1.0, 0.5, 0.25};
    const double h = steps[quantize - 5];
    const double k = std::max(std::ceil((c - barStart) / h - tolerance / h), 0.0);
    return std::min(barStart + k * h, nextBar);
}
} // namespace Corvane
