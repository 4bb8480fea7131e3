#include "Corvane/Common/ArgbColour.h"

#include <cmath>

namespace Corvane
{
namespace
{
juce::uint8 unitToByte(float n) noexcept
{
    return n <= 0.0f ? 0 : (n >= 1.0f ? 255 : static_cast<juce::uint8>(juce::roundToInt(n * 255.0f)));
}

juce::uint32 packed(juce::uint8 a, juce::uint8 r, juce::uint8 g, juce::uint8 b) noexcept
{
    return (juce::uint32(a) << 24) | (juce::uint32(r) << 16) | (juce::uint32(g) << 8) | juce::uint32(b);
}

juce::uint8 roundedByte(float v) noexcept
{
    return static_cast<juce::uint8>(juce::roundToInt(v));
}
} // namespace

float ArgbColour::getHue() const noexcept
{
    const int r = getRed(), g = getGreen(), b = getBlue();
    const int hi = juce::jmax(r, g, b);
    const int lo = juce::jmin(r, g, b);
    if (hi <= 0 || hi == lo)
        return 0.0f;
    const auto invDiff = 1.0f / static_cast<float>(hi - lo);
    const auto red = static_cast<float>(hi - r) * invDiff;
    const auto green = static_cast<float>(hi - g) * invDiff;
    const auto blue = static_cast<float>(hi - b) * invDiff;
    float hue = 0.0f;
    if (r == hi)
        hue = blue - green;
    else if (g == hi)
        hue = 2.0f + red - blue;
    else
        hue = 4.0f + green - red;
    hue *= 1.0f / 6.0f;
    if (hue < 0.0f)
        hue += 1.0f;
    return hue;
}

float ArgbColour::getSaturation() const noexcept
{
    const int hi = juce::jmax<int>(getRed(), getGreen(), getBlue());
    const int lo = juce::jmin<int>(getRed(), getGreen(), getBlue());
    return hi > 0 ? static_cast<float>(hi - lo) / static_cast<float>(hi) : 0.0f;
}

float ArgbColour::getBrightness() const noexcept
{
    const int hi = juce::jmax<int>(getRed(), getGreen(), getBlue());
    return hi > 0 ? static_cast<float>(hi) / 255.0f : 0.0f;
}

ArgbColour ArgbColour::fromHSV(float h, float s, float v, float alpha) noexcept
{
    const auto a = unitToByte(alpha);
    v = juce::jlimit(0.0f, 255.0f, v * 255.0f);
    const auto intV = roundedByte(v);
    if (s <= 0)
        return packed(a, intV, intV, intV);

    s = juce::jmin(1.0f, s);
    h = ((h - std::floor(h)) * 360.0f) / 60.0f;
    const auto f = h - std::floor(h);
    const auto x = roundedByte(v * (1.0f - s));
    if (h < 1.0f)
        return packed(a, intV, roundedByte(v * (1.0f - (s * (1.0f - f)))), x);
    if (h < 2.0f)
        return packed(a, roundedByte(v * (1.0f - s * f)), intV, x);
    if (h < 3.0f)
        return packed(a, x, intV, roundedByte(v * (1.0f - (s * (1.0f - f)))));
    if (h < 4.0f)
        return packed(a, x, roundedByte(v * (1.0f - s * f)), intV);
    if (h < 5.0f)
        return packed(a, roundedByte(v * (1.0f - (s * (1.0f - f)))), x, intV);
    return packed(a, intV, x, roundedByte(v * (1.0f - s * f)));
}

ArgbColour ArgbColour::interpolatedWith(ArgbColour other, float proportionOfOther) const noexcept
{
    if (proportionOfOther <= 0)
        return *this;
    if (proportionOfOther >= 1.0f)
        return other;

    // Two channels per word, as the pixel blend works on opaque colours.
    const auto amount = static_cast<juce::uint32>(juce::roundToInt(proportionOfOther * 255.0f));
    auto evenBytes = argb & 0x00ff00ffu;
    evenBytes += (((other.argb & 0x00ff00ffu) - evenBytes) * amount) >> 8;
    evenBytes &= 0x00ff00ffu;
    auto oddBytes = (argb >> 8) & 0x00ff00ffu;
    oddBytes += ((((other.argb >> 8) & 0x00ff00ffu) - oddBytes) * amount) >> 8;
    oddBytes &= 0x00ff00ffu;
    return (oddBytes << 8) | evenBytes;
}
juce::String normaliseColourHexString(const juce::String& text)
{
    auto rest = text.trim();
    if (rest.startsWith("#"))
        rest = rest.substring(1);
    else if (rest.startsWith("0x"))
        rest = rest.substring(2);
    const auto length = rest.length();
    if ((length != 6 && length != 8) || !rest.containsOnly("0123456789abcdefABCDEF"))
        return {};
    return "FF" + rest.substring(length - 6).toUpperCase();
}
} // namespace Corvane
