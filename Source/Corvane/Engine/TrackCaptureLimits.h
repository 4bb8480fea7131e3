#pragma once

#include <cstdint>

namespace Corvane
{
// The longest capture: latency pre-roll plus range, 2^29 frames (4 GiB of
// stereo floats).
constexpr std::int64_t maxCaptureFrames = 536870912;
constexpr std::int64_t maxCaptureLatency = 192000;

constexpr bool captureTooLong(std::int64_t latency, std::int64_t length) noexcept
{
    return latency + length > maxCaptureFrames;
}
} // namespace Corvane
