#include "Corvane/Engine/SampleTempoSync.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr double minimumSyncSeconds = 2.5;
}

double nearestOctaveTempo(double tempo, double reference) noexcept
{
    if (!(tempo > 0.0) || !(reference > 0.0))
        return tempo;
    const double candidates[5] = {tempo, tempo / 4.0, tempo / 2.0, tempo * 2.0, tempo * 4.0};
    double best = candidates[0];
    double bestDistance = std::abs(std::log2(best / reference));
    for (int i = 1; i < 5; ++i)
    {
        const double distance = std::abs(std::log2(candidates[i] / reference));
        if (distance < bestDistance)
        {
            best = candidates[i];
            bestDistance = distance;
        }
    }
    return best;
}

bool shouldDetectSampleTempo(double lengthSeconds, double fileTempo) noexcept
{
    return lengthSeconds >= minimumSyncSeconds && lengthSeconds <= 60.0 && !(fileTempo > 0.0);
}

SampleTempoSync planSampleTempoSync(bool syncWanted, double lengthSeconds, double fileTempo,
                                    double detectedTempo, double projectTempo, double quantumBeats) noexcept
{
    SampleTempoSync plan;
    if (!syncWanted || !(projectTempo > 0.0) || !(lengthSeconds > 0.0))
        return plan;
    double g = 0.0;
    if (fileTempo > 0.0)
    {
        g = nearestOctaveTempo(fileTempo, projectTempo);
    }
    else if (lengthSeconds >= minimumSyncSeconds && detectedTempo > 0.0)
    {
        const double r = nearestOctaveTempo(detectedTempo, projectTempo);
        const double beats = lengthSeconds * r / 60.0;
        if (r > 0.0 && beats >= 0.88 && std::abs(beats - std::round(beats)) <= 0.12)
            g = r;
    }
    if (lengthSeconds < minimumSyncSeconds && !(g > 0.0))
        return plan;
    plan.synced = true;
    plan.sourceTempo = g;
    double tempo = projectTempo;
    if (g > 0.0)
    {
        const double ratio = projectTempo / g;
        plan.stretchRatio = std::abs(ratio - 1.0) < 0.005 ? 1.0 : ratio;
        tempo = g;
    }
    plan.lengthBeats = lengthSeconds * tempo / 60.0;
    const double q = std::max(quantumBeats, 1.0);
    plan.loopBeats = std::max(std::ceil(plan.lengthBeats / q - 0.02), 1.0) * q;
    return plan;
}
} // namespace Corvane
