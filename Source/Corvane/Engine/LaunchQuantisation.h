#pragma once

#include <cstdint>

namespace Corvane
{
class MeterMap;

// The next boundary of a launch grid at or after beat: codes 1 to 4 are 8,
// 4, 2 and 1 bars counted from bar 0, codes 5 to 8 are 2, 1, 1/2 and 1/4
// beats restarting at every bar; any other code returns the beat itself. A
// beat at most tolerance after a boundary returns that boundary.
double nextLaunchBeat(std::int32_t quantize, const MeterMap& meter, double beat, double tolerance) noexcept;
} // namespace Corvane
