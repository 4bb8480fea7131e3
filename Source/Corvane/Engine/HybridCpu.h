#pragma once

#include <cstdint>
#include <vector>

namespace Corvane
{
// One logical processor: its core and group, and its efficiency class.
struct HybridCpuRecord
{
    std::int32_t core = 0;
    std::int32_t group = 0;
    std::uint32_t efficiencyClass = 0;
};

struct HybridCpuSummary
{
    std::uint32_t performanceThreads = 0;
    std::uint32_t performanceCores = 0;
    bool hybrid = false;
};

HybridCpuSummary summarizeHybridCpu(const HybridCpuRecord* records, int count);
// This machine's processors (Linux: sysfs core ids and cpu capacities).
HybridCpuSummary queryHybridCpu();
} // namespace Corvane
