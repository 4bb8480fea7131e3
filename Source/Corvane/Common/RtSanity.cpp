#include "Corvane/Common/RtSanity.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace Corvane::RtSanity
{
namespace
{
thread_local int renderDepth = 0;
std::atomic<std::uint64_t> rtSanityViolationCount{0};
} // namespace

void enterRenderPath() noexcept
{
    ++renderDepth;
}
void leaveRenderPath() noexcept
{
    --renderDepth;
}
bool isOnRenderPath() noexcept
{
    return renderDepth > 0;
}

void check(const char* name) noexcept
{
    if (renderDepth <= 0)
        return;
    const auto previous = rtSanityViolationCount.fetch_add(1);
    if (previous > 7)
        return;
    try
    {
        juce::Logger::writeToLog(
            juce::String("[RT-SANITY] non-realtime-safe API entered on the realtime render path: ") +
            (name != nullptr ? juce::String(name) : juce::String("<unnamed>")));
    }
    catch (...)
    {
    }
}

std::uint64_t violationCount() noexcept
{
    return rtSanityViolationCount.load();
}
} // namespace Corvane::RtSanity
