#include "Corvane/Project/ProjectLoadIssue.h"

namespace ProjectPersistence
{
void addLoadIssue(LoadIssues* issues, const juce::String& title, const juce::String& details)
{
    if (issues != nullptr)
        issues->add({title, details});
}
} // namespace ProjectPersistence
