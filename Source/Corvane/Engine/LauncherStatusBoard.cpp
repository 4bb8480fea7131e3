#include "Corvane/Engine/LauncherStatusBoard.h"

#include "Corvane/Engine/LauncherRecords.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
void LauncherStatusBoard::publish(const LauncherTrackState* const* states, int count,
                                  double launcherBeat) noexcept
{
    const auto start = sequence.load(std::memory_order_relaxed);
    sequence.store(start + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int t = 0; t < trackCapacity; ++t)
    {
        auto& record = records[static_cast<size_t>(t)];
        const auto* s = t < count ? states[t] : nullptr;
        if (s == nullptr)
        {
            record.launcherMode.store(0, std::memory_order_relaxed);
            record.playingClipId.store(0, std::memory_order_relaxed);
            record.queuedClipId.store(0, std::memory_order_relaxed);
            record.queuedStop.store(0, std::memory_order_relaxed);
            record.phase.store(0.0f, std::memory_order_relaxed);
            record.beatsToStart.store(-1.0f, std::memory_order_relaxed);
            record.overdubClipId.store(0, std::memory_order_relaxed);
            continue;
        }
        record.launcherMode.store(s->launcherMode, std::memory_order_relaxed);
        record.playingClipId.store(s->playingClipId, std::memory_order_relaxed);
        const bool queuedLaunch = s->queued != 0 && s->pending.kind == 0;
        record.queuedClipId.store(queuedLaunch ? s->pending.clipId : 0, std::memory_order_relaxed);
        record.queuedStop.store(s->queued != 0 && s->pending.kind == 1 ? 1 : 0, std::memory_order_relaxed);
        float phase = 0.0f;
        if (s->playingClipId != 0 && s->clipLengthBeats > 0.0)
        {
            double elapsed = std::max(launcherBeat - s->clipStartBeat, 0.0);
            if (s->clipLoops != 0)
                elapsed = std::fmod(elapsed, s->clipLengthBeats);
            phase = static_cast<float>(std::clamp(elapsed / s->clipLengthBeats, 0.0, 1.0));
        }
        record.phase.store(phase, std::memory_order_relaxed);
        const float toStart = s->queued != 0 && s->awaitsTransportStart == 0
                                  ? static_cast<float>(std::max(s->pendingBeat - launcherBeat, 0.0))
                                  : -1.0f;
        record.beatsToStart.store(toStart, std::memory_order_relaxed);
        record.overdubClipId.store(s->overdubEvents != nullptr ? s->overdubClipId : 0,
                                   std::memory_order_relaxed);
    }
    sequence.store(start + 2, std::memory_order_release);
}

bool LauncherStatusBoard::read(std::vector<ClipLauncherTrackStatus>& out) const
{
    out.resize(trackCapacity);
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto before = sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        for (int t = 0; t < trackCapacity; ++t)
        {
            const auto& record = records[static_cast<size_t>(t)];
            auto& status = out[static_cast<size_t>(t)];
            status = ClipLauncherTrackStatus{};
            status.launcherMode = record.launcherMode.load(std::memory_order_relaxed) != 0;
            status.playingClipId = record.playingClipId.load(std::memory_order_relaxed);
            status.queuedClipId = record.queuedClipId.load(std::memory_order_relaxed);
            status.queuedStop = record.queuedStop.load(std::memory_order_relaxed) != 0;
            status.phase = record.phase.load(std::memory_order_relaxed);
            status.beatsToStart = record.beatsToStart.load(std::memory_order_relaxed);
            status.overdubClipId = record.overdubClipId.load(std::memory_order_relaxed);
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) == before)
            return true;
    }
    return false;
}
} // namespace Corvane
