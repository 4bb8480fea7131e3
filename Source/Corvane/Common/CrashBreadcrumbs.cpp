#include "Corvane/Common/CrashBreadcrumbs.h"

#include <array>
#include <atomic>
#include <cstring>

namespace Corvane
{
namespace
{
constexpr int slotCount = 24;
constexpr int textCapacity = 159;

// Plain fixed-size slots, so a crash handler can read them without allocating.
struct Slot
{
    std::atomic<juce::int64> timeMs{0};
    char text[textCapacity + 1] = {};
};

std::array<Slot, slotCount> slots;
std::atomic<juce::uint32> writeCounter{0};
std::atomic<int> newestSlot{-1};

void copyTruncated(char* destination, const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    const auto length = std::min<size_t>(std::strlen(utf8), textCapacity);
    std::memcpy(destination, utf8, length);
    destination[length] = '\0';
}
} // namespace

void recordCrashBreadcrumb(const juce::String& text)
{
    char truncated[textCapacity + 1];
    copyTruncated(truncated, text);
    const auto now = juce::Time::currentTimeMillis();

    const auto newest = newestSlot.load();
    if (newest >= 0 && std::strcmp(slots[(size_t)newest].text, truncated) == 0)
    {
        slots[(size_t)newest].timeMs.store(now);
        return;
    }

    const auto index = static_cast<int>(writeCounter.fetch_add(1) % slotCount);
    std::memcpy(slots[(size_t)index].text, truncated, sizeof(truncated));
    slots[(size_t)index].timeMs.store(now);
    newestSlot.store(index);
}

std::vector<CrashBreadcrumb> recentCrashBreadcrumbs()
{
    std::vector<CrashBreadcrumb> result;
    const auto written = writeCounter.load();
    const auto count = std::min<juce::uint32>(written, slotCount);
    for (juce::uint32 i = 0; i < count; ++i)
    {
        const auto index = (written - count + i) % slotCount;
        result.push_back({juce::String::fromUTF8(slots[index].text), slots[index].timeMs.load()});
    }
    return result;
}
} // namespace Corvane
