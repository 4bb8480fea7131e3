#pragma once

#include <juce_core/juce_core.h>

namespace CorvaneStore
{
// 32 lower-case hex digits derived from a seed text. The reducer uses it for
// new uids because every replay (undo merges, collaborators) must reach the
// same state, so it may not draw random numbers.
juce::String stableUidText(const juce::String& seed);

// Splits at every separator (an empty text gives one empty piece) and joins back.
std::vector<juce::String> splitAt(const juce::String& text, juce::juce_wchar separator);
juce::String joinWith(const std::vector<juce::String>& pieces, const juce::String& separator);
} // namespace CorvaneStore
