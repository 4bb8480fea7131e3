#pragma once

#include "Corvane/Engine/LauncherScheduler.h"

#include <map>
#include <vector>

namespace LauncherTest
{
// A host of a few tracks with launcher states and clip cycles, for driving
// the scheduler without an engine.
class FakeHost : public Corvane::LauncherHost
{
public:
    explicit FakeHost(int count) : states(static_cast<size_t>(count)) {}

    std::int32_t trackCount() override { return static_cast<std::int32_t>(states.size()); }
    Corvane::LauncherTrackState* trackLauncherState(std::int32_t track) override
    {
        return track >= 0 && track < trackCount() ? &states[static_cast<size_t>(track)] : nullptr;
    }
    bool takeTrackResetRequest(std::int32_t) override { return false; }
    std::int32_t trackIndexForId(std::int64_t trackId) override
    {
        const auto index = static_cast<std::int32_t>(trackId - 100);
        return trackId != 0 && index >= 0 && index < trackCount() ? index : -1;
    }
    bool isClipOutsideFreeze(std::int32_t, std::int64_t) override { return false; }
    double clipCycleBeats(std::int32_t, std::int64_t clipId) override
    {
        const auto found = cycles.find(clipId);
        return found != cycles.end() ? found->second : 0.0;
    }
    double playingClipCycleBeats(std::int32_t track) override
    {
        const auto found = cycles.find(states[static_cast<size_t>(track)].playingClipId);
        return found != cycles.end() ? found->second : -1.0;
    }
    void abortTrackTake(std::int32_t, double) override {}
    void stopTrackTakeAtTransportStop(std::int32_t) override {}
    void handleRecordCommand(const Corvane::LauncherCommand&, bool, bool, double,
                             const Corvane::MeterMap*) override
    {
    }
    void cancelWaitingTake(std::int32_t, double) override {}
    void finishTrackTake(std::int32_t, bool, std::int64_t, double, double) override {}
    void beginOverdubTake(std::int32_t, std::int64_t) override {}
    void advanceTakes(double, std::int32_t) override {}
    bool nextTakeBoundary(std::int32_t, double*) override { return false; }
    void advanceTrackTake(std::int32_t, bool, bool, double, double, double) override {}

    std::vector<Corvane::LauncherTrackState> states;
    std::map<std::int64_t, double> cycles;
};

inline Corvane::LauncherCommand launch(std::int64_t trackId, std::int64_t clipId, int quantize = 4,
                                       bool loop = true)
{
    Corvane::LauncherCommand command;
    command.kind = 0;
    command.trackId = trackId;
    command.clipId = clipId;
    command.quantize = quantize;
    command.legato = 0;
    command.loop = loop ? 1 : 0;
    return command;
}
} // namespace LauncherTest
