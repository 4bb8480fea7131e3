#include "Corvane/Common/JsonNesting.h"

namespace Corvane
{
bool jsonNestingWithinLimit(const juce::String& jsonText, int maxDepth)
{
    int depth = 0;
    juce::juce_wchar quote = 0;
    bool escaped = false;
    for (auto p = jsonText.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
        {
            if (depth >= maxDepth)
                return false;
            ++depth;
        }
        else if (c == ']' || c == '}')
        {
            if (depth == 0)
                return false;
            --depth;
        }
    }
    return quote == 0 && depth == 0;
}
} // namespace Corvane
