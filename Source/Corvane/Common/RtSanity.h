#pragma once

#include <cstdint>

namespace Corvane::RtSanity
{
// The render path marks itself with a per-thread depth; guarded operations
// call check() first so a call from the audio thread is reported.
void enterRenderPath() noexcept;
void leaveRenderPath() noexcept;
bool isOnRenderPath() noexcept;

// Logs the first 8 hits of the process; never stops the caller.
void check(const char* name) noexcept;

std::uint64_t violationCount() noexcept;

// Pairs enter and leave on every way out of a scope.
struct RenderPathScope
{
    RenderPathScope() noexcept { enterRenderPath(); }
    ~RenderPathScope() { leaveRenderPath(); }
    RenderPathScope(const RenderPathScope&) = delete;
    RenderPathScope& operator=(const RenderPathScope&) = delete;
};
} // namespace Corvane::RtSanity
