#pragma once

#include <juce_core/juce_core.h>

class Track;
struct AutomationLane;

namespace Corvane
{
// The JSON image of one live engine track: mix as the engine holds it, its
// clips, instrument, MIDI effect and effect chains with the built-in
// processors' current states, and its automation lanes. Track export and
// track presets store it. Message thread.
juce::var engineTrackToVar(Track& track);

// One automation lane as JSON: "parameterId", "enabled" and its "points".
juce::var automationLaneToVar(const AutomationLane& lane);
} // namespace Corvane
