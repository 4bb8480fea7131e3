#pragma once

#include "Corvane/Engine/HostAudioProcessor.h"

#include <xmmintrin.h>

namespace Corvane
{
// Flush-to-zero and denormals-are-zero for the scope, restored after.
class ScopedDenormalFlush
{
public:
    ScopedDenormalFlush() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040); }
    ~ScopedDenormalFlush() { _mm_setcsr(saved); }

private:
    unsigned int saved;
};

// Holds the engine's one-offline-render flag for the scope: releases it on
// every way out, then replays on the message thread what waited for it.
class ScopedOfflineRenderClaim
{
public:
    explicit ScopedOfflineRenderClaim(HostAudioProcessor& owner);
    ~ScopedOfflineRenderClaim();

    bool claimed() const noexcept { return held; }

private:
    HostAudioProcessor& engine;
    bool held = false;
};
} // namespace Corvane
