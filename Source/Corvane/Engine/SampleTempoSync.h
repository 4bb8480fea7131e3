#pragma once

namespace Corvane
{
// Whether an auditioned sample follows the project tempo, and how.
struct SampleTempoSync
{
    bool synced = false;
    double sourceTempo = 0.0;
    double stretchRatio = 1.0;
    double lengthBeats = 0.0;
    double loopBeats = 0.0;
};

SampleTempoSync planSampleTempoSync(bool syncWanted, double lengthSeconds, double fileTempo,
                                    double detectedTempo, double projectTempo, double quantumBeats) noexcept;
// The octave of tempo (t/4 .. 4t) nearest to reference.
double nearestOctaveTempo(double tempo, double reference) noexcept;
bool shouldDetectSampleTempo(double lengthSeconds, double fileTempo) noexcept;
} // namespace Corvane
