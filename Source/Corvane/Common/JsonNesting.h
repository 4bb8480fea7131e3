#pragma once

#include <juce_core/juce_core.h>

namespace Corvane
{
// True when the JSON text opens at most maxDepth nested arrays or objects at
// once and closes every one it opens; quoted strings (either quote) are
// passed over. One pass without allocating, so a reader can refuse deeply
// nested or broken text before the recursive parser sees it. A negative
// limit refuses every bracket.
bool jsonNestingWithinLimit(const juce::String& jsonText, int maxDepth);
} // namespace Corvane
