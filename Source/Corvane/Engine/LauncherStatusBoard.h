#pragma once

#include "Corvane/Engine/ClipLauncherTrackStatus.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Corvane
{
struct LauncherTrackState;

// The launcher's per-track status, written by the audio thread after each
// block and read by the message thread for the control serialisers.
// Sequence-locked; every field is an atomic.
class LauncherStatusBoard
{
public:
    static constexpr int trackCapacity = 128;

    // Audio thread; states holds one pointer per slot (null for an empty one).
    void publish(const LauncherTrackState* const* states, int count, double launcherBeat) noexcept;
    // Any thread: false when no stable copy was had in 8 tries.
    bool read(std::vector<ClipLauncherTrackStatus>& out) const;

private:
    struct Record
    {
        std::atomic<std::uint8_t> launcherMode{0};
        std::atomic<std::int64_t> playingClipId{0};
        std::atomic<std::int64_t> queuedClipId{0};
        std::atomic<std::uint8_t> queuedStop{0};
        std::atomic<float> phase{0.0f};
        std::atomic<float> beatsToStart{-1.0f};
        std::atomic<std::int64_t> overdubClipId{0};
    };
    std::atomic<std::uint32_t> sequence{0};
    std::array<Record, trackCapacity> records;
};
} // namespace Corvane
