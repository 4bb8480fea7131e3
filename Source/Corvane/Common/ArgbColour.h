#pragma once

#include <juce_core/juce_core.h>

#include <concepts>

namespace Corvane
{
// A colour as one 32-bit ARGB value, which is how the project model keeps
// colours: no graphics library behind the model. Built from, and compared
// with, anything that gives its ARGB value (juce::Colour at the user
// interface); the UI converts back with juce::Colour(colour.getARGB()).
class ArgbColour
{
public:
    constexpr ArgbColour() noexcept = default;
    constexpr ArgbColour(juce::uint32 value) noexcept : argb(value) {}

    template <class Other>
    requires(!std::same_as<Other, ArgbColour> && requires(const Other& c) {
        {
            c.getARGB()
            } -> std::convertible_to<juce::uint32>;
    }) ArgbColour(const Other& other)
    noexcept : argb(static_cast<juce::uint32>(other.getARGB())) {}

    constexpr juce::uint32 getARGB() const noexcept { return argb; }
    constexpr juce::uint8 getAlpha() const noexcept { return static_cast<juce::uint8>(argb >> 24); }
    constexpr juce::uint8 getRed() const noexcept { return static_cast<juce::uint8>(argb >> 16); }
    constexpr juce::uint8 getGreen() const noexcept { return static_cast<juce::uint8>(argb >> 8); }
    constexpr juce::uint8 getBlue() const noexcept { return static_cast<juce::uint8>(argb); }

    friend constexpr bool operator==(ArgbColour a, ArgbColour b) noexcept { return a.argb == b.argb; }

    // Hue, saturation and brightness in 0..1, computed as the UI's colour class does.
    float getHue() const noexcept;
    float getSaturation() const noexcept;
    float getBrightness() const noexcept;
    static ArgbColour fromHSV(float hue, float saturation, float brightness, float alpha) noexcept;

    // A blend of two opaque colours, in steps of 1/255, as the UI blends them.
    ArgbColour interpolatedWith(ArgbColour other, float proportionOfOther) const noexcept;

private:
    juce::uint32 argb = 0;
};

// A clip colour as stored: "FF" plus six upper-case hex digits (a leading "#"
// or "0x" dropped, 6 or 8 digits taken), or empty for text that is no colour.
juce::String normaliseColourHexString(const juce::String& text);
} // namespace Corvane
