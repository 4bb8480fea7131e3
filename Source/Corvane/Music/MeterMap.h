#pragma once

#include <cstdint>
#include <vector>

namespace Corvane
{
// A time signature that holds from its bar (0-based) onwards.
struct MeterPoint
{
    std::int32_t bar = 0;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    std::int32_t color = 0; // shown by the time-signature lane; 0 is none

    bool operator==(const MeterPoint&) const = default;
};

// 1 to 32.
int clampMeterNumerator(int numerator) noexcept;
// 1, 2, 4, 8, 16 or 32; anything else is 4.
int validMeterDenominator(int denominator) noexcept;

// The project's time signatures as a value: meter points sorted by bar with
// the beat at which each one's bar starts precomputed. Beats are quarter
// notes; queries are logarithmic and never allocate.
class MeterMap
{
public:
    struct BarPosition
    {
        std::int32_t bar = 0;
        double beatInBar = 0.0; // in the meter's own beats (denominator note values)
        std::int32_t numerator = 4;
        std::int32_t denominator = 4;
    };

    MeterMap();
    MeterMap(int numerator, int denominator);

    void reset(int numerator, int denominator);
    void setPoints(std::vector<MeterPoint> newPoints);

    const std::vector<MeterPoint>& getPoints() const noexcept { return points; }

    MeterPoint meterAtBar(int bar) const noexcept;
    double barLengthInBeats(int bar) const noexcept;
    double barToBeats(int bar) const noexcept;
    BarPosition beatToBarPosition(double beat) const noexcept;
    // End of the arrangement: explicitEnd when it is >= 0, else the next bar
    // line at or after beat; never shorter than one bar.
    double barAlignedEnd(double beat, double explicitEnd) const noexcept;
    int pointIndexAtBar(int bar) const noexcept;
    int pointIndexAtBeat(double beat) const noexcept;

private:
    void rebuild();

    std::vector<MeterPoint> points;
    std::vector<double> barStartBeats;
};
} // namespace Corvane
