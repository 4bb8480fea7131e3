#pragma once

#include <juce_core/juce_core.h>

// A problem that did not stop a load, shown after it in the load problems
// table: a one-line title and details with lines separated by "\n".
namespace ProjectPersistence
{
struct LoadIssue
{
    juce::String title;
    juce::String details;
};

using LoadIssues = juce::Array<LoadIssue>;

// Appends one issue; a null list drops it.
void addLoadIssue(LoadIssues* issues, const juce::String& title, const juce::String& details);
} // namespace ProjectPersistence
