#include "Corvane/Store/StableUid.h"

namespace CorvaneStore
{
namespace
{
std::uint64_t mix64(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

std::uint64_t fnv1a(const juce::String& text, std::uint64_t basis)
{
    auto hash = basis;
    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        hash ^= static_cast<std::uint8_t>(*p);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

juce::String hex16(std::uint64_t value)
{
    return juce::String::toHexString(static_cast<juce::int64>(value)).paddedLeft('0', 16);
}
} // namespace

juce::String stableUidText(const juce::String& seed)
{
    const auto a = mix64(fnv1a(seed, 0xcbf29ce484222325ull));
    const auto b = mix64(fnv1a(seed, 0x84222325cbf29ce4ull) + 0x9e3779b97f4a7c15ull);
    return hex16(a) + hex16(b);
}

std::vector<juce::String> splitAt(const juce::String& text, juce::juce_wchar separator)
{
    std::vector<juce::String> pieces;
    int begin = 0;
    for (;;)
    {
        const auto end = text.indexOfChar(begin, separator);
        if (end < 0)
        {
            pieces.push_back(text.substring(begin));
            return pieces;
        }
        pieces.push_back(text.substring(begin, end));
        begin = end + 1;
    }
}

juce::String joinWith(const std::vector<juce::String>& pieces, const juce::String& separator)
{
    juce::String joined;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        if (i > 0)
            joined << separator;
        joined << pieces[i];
    }
    return joined;
}
} // namespace CorvaneStore
