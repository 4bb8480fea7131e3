#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Corvane
{
// Keeps the last 24 breadcrumbs in fixed slots for crash reports.
void recordCrashBreadcrumb(const juce::String& text);

struct CrashBreadcrumb
{
    juce::String text;
    juce::int64 timeMs = 0;
};

// Oldest first; for the crash reporter and for tests.
std::vector<CrashBreadcrumb> recentCrashBreadcrumbs();
} // namespace Corvane
