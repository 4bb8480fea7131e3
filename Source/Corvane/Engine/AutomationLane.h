#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// One point of an engine automation lane: a normalised value (0..1) at a
// beat; curve and shape say how the lane moves on to the next point
// (shape 0 curve, 1 hold, 2 S-curve).
struct AutomationPoint
{
    double beatPosition = 0.0;
    float value = 0.5f;
    float curve = 0.0f;
    std::uint8_t shape = 0;
};

// The engine's copy of an automation lane, points sorted by beat.
struct AutomationLane
{
    juce::String parameterId;
    std::vector<AutomationPoint> points;
    bool enabled = true;
};

namespace Corvane
{
// The lane's value at a beat (lane time); an empty lane gives 0.5. Of
// points at one beat the last one counts from that beat on.
float automationValueAt(const AutomationLane& lane, double beat) noexcept;
inline float automationLaneValueAt(const AutomationLane& lane, double beat) noexcept
{
    return automationValueAt(lane, beat);
}
} // namespace Corvane
