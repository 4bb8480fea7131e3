#pragma once

#include <vector>

namespace Corvane
{
// One tempo change. ramp, curve and scurve say how the tempo moves on to the
// next point: held when ramp is clear, otherwise glided along u^p (or the
// S-shaped ease of the same power) with p = 2^(3 * curve).
struct TempoPoint
{
    double beat = 0.0;
    double bpm = 120.0;
    bool ramp = false;
    float curve = 0.0f;
    bool scurve = false;

    // Tolerant, so that rounding noise from editing or reloading is not
    // taken for a tempo change.
    bool operator==(const TempoPoint& other) const noexcept;
};

// The project's tempo as a value: sorted tempo points with the time of each
// point and the integrated curved ramps precomputed, so that every query is
// a logarithmic search plus a few evaluations and never allocates.
// Positions are in beats (quarter notes), times in seconds from beat 0.
class TempoMap
{
public:
    struct RampSegment
    {
        double exponent = 1.0;
        bool sCurve = false;
        // 65 running integrals of 1 / tempo over the segment fraction for
        // curved ramps; empty for every other segment.
        std::vector<double> integral;
    };

    TempoMap();
    explicit TempoMap(double bpm);

    void setConstant(double bpm);
    void setPoints(std::vector<TempoPoint> newPoints);

    const std::vector<TempoPoint>& getPoints() const noexcept { return points; }

    double startTempo() const noexcept;
    double tempoAtBeat(double beat) const noexcept;
    double tempoAtSeconds(double seconds) const noexcept;
    double beatsToSeconds(double beat) const noexcept;
    double secondsToBeats(double seconds) const noexcept;
    bool rampAtBeat(double beat) const noexcept;
    bool isRampSegment(int index) const noexcept;
    int segmentIndexAtBeat(double beat) const noexcept;
    int segmentIndexAtSeconds(double seconds) const noexcept;
    // Time of the first point more than 1e-9 s after the argument, or -1.
    double nextPointAfterSeconds(double seconds) const noexcept;

private:
    void rebuild();
    double rampTempo(int segment, double fraction) const noexcept;
    double rampIntegral(int segment, double fraction) const noexcept;
    double rampFractionForIntegral(int segment, double value) const noexcept;

    std::vector<TempoPoint> points;
    std::vector<double> secondsAtPoint;
    std::vector<RampSegment> rampSegments;
};
} // namespace Corvane
