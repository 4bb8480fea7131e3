#pragma once

#include "Corvane/Engine/EngineTrackCommand.h"

#include <cstdint>
#include <functional>

class HostAudioProcessor;
class Track;

namespace CorvaneStore
{
struct TrackState;

// Turns a track's mix settings into the fourteen track commands. It never
// compares: every call sends all of them, and the command channel keeps
// only the newest value per target once the ring is full.
class TrackStatePlanner
{
public:
    using Sink = std::function<void(const Corvane::EngineTrackCommand&)>;

    static constexpr int commandCount = 14;

    // Indices 0 to 13 of the command variant, addressed to engineTrackId.
    static void plan(const TrackState& state, std::int64_t engineTrackId, const Sink& sink);

    // Queues each command on the engine's command channel; a refusal is
    // counted by the channel and the next pass sends the value again.
    static Sink enqueueingSink(HostAudioProcessor& engine);

    // Writes each command straight into the track, whatever its id says.
    // Only while the audio thread cannot render the track (engine mutex held).
    static Sink directApplySink(Track& track);
};
} // namespace CorvaneStore
