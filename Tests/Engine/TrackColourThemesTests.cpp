#include "Corvane/Engine/TrackColourThemes.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
TEST(TrackColourThemes, NamesResolveByThemeNameOrPaletteIdIgnoringCase)
{
    EXPECT_EQ(Corvane::trackColourThemeNames().size(), 22);
    EXPECT_EQ(Corvane::trackColourThemeNames()[0], "It's Logical");
    EXPECT_EQ(Corvane::trackColourThemeNames()[21], "Halloween");
    struct Case
    {
        const char* name;
        const char* resolved;
    };
    for (const auto& c :
         {Case{"Neon Pulse", "Neon Pulse"}, Case{"neon pulse", "Neon Pulse"}, Case{"plum", "Neon Pulse"},
          Case{"PLUM", "Neon Pulse"}, Case{"", "It's Logical"}, Case{"Grey", "It's Logical"},
          Case{"dusk", "Autumn Ember"}, Case{"halloween", "Halloween"}, Case{"90S", "90s"}})
        EXPECT_EQ(Corvane::trackColourPalette(c.name), juce::String(c.resolved)) << c.name;
}

TEST(TrackColourThemes, TwelveColoursSpreadAlongTheAnchors)
{
    const auto unknown = Corvane::trackColourThemeFor("no such theme").colours;
    EXPECT_EQ(unknown[0], 0xFF2696CEu);
    EXPECT_EQ(unknown[11], 0xFFC910A5u);
    EXPECT_EQ(TrackMixerColorTheme("It's Logical").colours, unknown);

    const auto verdant = TrackMixerColorTheme("Royal Verdant").colours;
    for (int k = 0; k < 12; ++k)
    {
        const auto expected = juce::Colour(0xFF1A4F58u)
                                  .interpolatedWith(juce::Colour(0xFFC9B070u), static_cast<float>(k) / 11.0f);
        EXPECT_EQ(verdant[static_cast<size_t>(k)], expected.getARGB()) << k;
    }
    const auto tropical = TrackMixerColorTheme("reef").colours;
    EXPECT_EQ(tropical[0], 0xFFF94144u);
    EXPECT_EQ(tropical[11], 0xFF277DA1u);

    const auto single = Corvane::spreadThemeColours({0xFF102030u});
    for (auto colour : single)
        EXPECT_EQ(colour, 0xFF102030u);
}

TEST(TrackColourThemes, ColourListEnds)
{
    const auto ends = Corvane::colourListEnds({1, 2, 3, 4, 5});
    EXPECT_EQ(ends[0], 1u);
    EXPECT_EQ(ends[1], 5u);
    EXPECT_EQ(ends[2], 3u);
    const auto none = Corvane::colourListEnds({});
    EXPECT_EQ(none[0] | none[1] | none[2], 0u);
}
} // namespace
