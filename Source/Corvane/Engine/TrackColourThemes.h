#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Corvane
{
// The 22 built-in track colour themes, by display name.
const juce::StringArray& trackColourThemeNames();
// The display name of the theme a stored name stands for: a theme name or
// a palette id, compared without case; "It's Logical" otherwise.
juce::String trackColourPalette(const juce::String& name);
// Twelve colours evenly spread along the anchors' gradient (ARGB).
std::array<std::uint32_t, 12> spreadThemeColours(const std::vector<std::uint32_t>& anchors);
// First, last and middle colour of a list, for a three-colour preview.
std::array<std::uint32_t, 3> colourListEnds(const std::vector<std::uint32_t>& colours);
} // namespace Corvane

// Twelve track colours (ARGB) of a theme.
struct TrackMixerColorTheme
{
    TrackMixerColorTheme() = default;
    explicit TrackMixerColorTheme(const juce::String& themeName);

    std::array<std::uint32_t, 12> colours{};
};

namespace Corvane
{
TrackMixerColorTheme trackColourThemeFor(const juce::String& name);
}
