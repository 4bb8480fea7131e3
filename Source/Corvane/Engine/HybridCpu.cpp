#include "Corvane/Engine/HybridCpu.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <set>
#include <utility>

namespace Corvane
{
HybridCpuSummary summarizeHybridCpu(const HybridCpuRecord* records, int count)
{
    HybridCpuSummary summary;
    if (records == nullptr || count <= 0)
        return summary;
    std::uint32_t highest = 0;
    for (int i = 0; i < count; ++i)
        highest = std::max(highest, records[i].efficiencyClass);
    std::set<std::pair<std::int32_t, std::int32_t>> cores;
    for (int i = 0; i < count; ++i)
    {
        if (records[i].efficiencyClass != highest)
        {
            summary.hybrid = true;
            continue;
        }
        ++summary.performanceThreads;
        cores.insert({records[i].core, records[i].group});
    }
    summary.performanceCores = static_cast<std::uint32_t>(cores.size());
    return summary;
}

HybridCpuSummary queryHybridCpu()
{
    // Linux gives each processor a relative capacity; the largest capacity
    // stands for the performance class.
    std::vector<HybridCpuRecord> records;
    const juce::File root("/sys/devices/system/cpu");
    for (int cpu = 0; cpu < 1024; ++cpu)
    {
        const auto folder = root.getChildFile("cpu" + juce::String(cpu));
        if (!folder.isDirectory())
            break;
        HybridCpuRecord record;
        record.core = folder.getChildFile("topology/core_id").loadFileAsString().trim().getIntValue();
        record.group = folder.getChildFile("topology/physical_package_id").loadFileAsString().trim().getIntValue();
        const auto capacity = folder.getChildFile("cpu_capacity");
        record.efficiencyClass =
            capacity.existsAsFile() ? static_cast<std::uint32_t>(capacity.loadFileAsString().trim().getIntValue()) : 0;
        records.push_back(record);
    }
    return summarizeHybridCpu(records.data(), static_cast<int>(records.size()));
}
} // namespace Corvane
