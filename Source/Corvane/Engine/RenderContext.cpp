#include "Corvane/Engine/RenderContext.h"

namespace Corvane
{
void AudioClockStamp::write(const TransportAnchor& anchor, bool rolling) noexcept
{
    const auto s = sequence.load(std::memory_order_relaxed);
    sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    time.store(anchor.time, std::memory_order_relaxed);
    samplePosition.store(anchor.samplePosition, std::memory_order_relaxed);
    sampleRate.store(anchor.sampleRate, std::memory_order_relaxed);
    blockLength.store(anchor.blockLength, std::memory_order_relaxed);
    rolling_.store(rolling ? 1 : 0, std::memory_order_relaxed);
    sequence.store(s + 2, std::memory_order_release);
}

bool AudioClockStamp::read(TransportAnchor& anchor, bool& rolling) const noexcept
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto before = sequence.load(std::memory_order_acquire);
        if (before == 0 || (before & 1u) != 0)
            continue;
        TransportAnchor copy;
        copy.time = time.load(std::memory_order_relaxed);
        copy.samplePosition = samplePosition.load(std::memory_order_relaxed);
        copy.sampleRate = sampleRate.load(std::memory_order_relaxed);
        copy.blockLength = blockLength.load(std::memory_order_relaxed);
        const bool copyRolling = rolling_.load(std::memory_order_relaxed) != 0;
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) == before)
        {
            anchor = copy;
            rolling = copyRolling;
            return true;
        }
    }
    return false;
}
} // namespace Corvane
