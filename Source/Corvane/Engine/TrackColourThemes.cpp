#include "Corvane/Engine/TrackColourThemes.h"

#include <juce_graphics/juce_graphics.h>

namespace Corvane
{
namespace
{
struct BuiltinTheme
{
    const char* name;
    std::vector<std::uint32_t> anchors;
};

const std::vector<BuiltinTheme>& builtinThemes()
{
    static const std::vector<BuiltinTheme> themes{
        {"It's Logical", {0xFF2696CEu, 0xFF553AC0u, 0xFFC910A5u}},
        {"Inferno Coast", {0xFFC00707u, 0xFFFF4400u, 0xFFFFB33Fu, 0xFF134E8Eu}},
        {"Vintage Harbor", {0xFF2B53A3u, 0xFF547792u, 0xFFFAB95Bu, 0xFFC2BDB7u}},
        {"Citrus Grove", {0xFF237227u, 0xFF519A66u, 0xFFFFAA00u, 0xFFDFBC75u}},
        {"Coral Heat", {0xFF309898u, 0xFFFF9F00u, 0xFFF4631Eu, 0xFFCB0404u}},
        {"Neon Pulse", {0xFF1FA8C8u, 0xFF7B5FFFu, 0xFFE94976u, 0xFFFFAA3Bu}},
        {"Magenta Flame", {0xFF72147Eu, 0xFFF21170u, 0xFFFA9905u, 0xFFFF5200u}},
        {"Sunset Bloom", {0xFFCFB64Cu, 0xFFF49D1Au, 0xFFDC3535u, 0xFFB01E68u}},
        {"Tropical Circuit",
         {0xFFF94144u, 0xFFF3722Cu, 0xFFF8961Eu, 0xFFF9844Au, 0xFFF9C74Fu, 0xFF90BE6Du, 0xFF43AA8Bu,
          0xFF4D908Eu, 0xFF577590u, 0xFF277DA1u}},
        {"Autumn Ember", {0xFF8EA604u, 0xFFF5BB00u, 0xFFEC9F05u, 0xFFD76A03u, 0xFFBF3100u}},
        {"Arctic Aurora", {0xFF1B6E7Au, 0xFF3FA88Eu, 0xFF6E5CB8u, 0xFFC757A8u}},
        {"Forest Mist", {0xFF2E5A40u, 0xFF6F9F73u, 0xFFC6B586u}},
        {"Cosmic Berry", {0xFF682B8Fu, 0xFF8E2C7Cu, 0xFFC7458Au, 0xFFE07A6Eu}},
        {"Royal Verdant", {0xFF1A4F58u, 0xFFC9B070u}},
        {"Sakura Dusk", {0xFF2F3F75u, 0xFFC66E8Bu, 0xFFE89D7Eu}},
        {"Grayscale", {0xFF2A2A2Au, 0xFF555555u, 0xFF888888u, 0xFFBBBBBBu}},
        {"50s", {0xFF4FB1B8u, 0xFFE8C97Au, 0xFFE8917Du, 0xFFC75474u}},
        {"60s", {0xFF3F7BC8u, 0xFF5DAA45u, 0xFFD86420u, 0xFFC73B7Cu}},
        {"70s", {0xFF80512Du, 0xFFB85220u, 0xFFC8943Bu, 0xFF7A8A30u}},
        {"80s", {0xFF5BE03Au, 0xFFF2DC1Au, 0xFFFF6D2Bu, 0xFFDC2A82u}},
        {"90s", {0xFF6E458Cu, 0xFF1E8FB8u, 0xFF5DBB6Eu, 0xFFE76F1Bu}},
        {"Halloween",
         {0xFFFF7A1Au, 0xFFF2A33Au, 0xFFB8461Au, 0xFF3C3A3Eu, 0xFF8E8C90u, 0xFF7BC043u, 0xFF2E6B2Cu}},
    };
    return themes;
}

struct PaletteAlias
{
    const char* id;
    const char* theme;
};

const PaletteAlias paletteAliases[] = {
    {"desert", "Inferno Coast"},    {"sunset", "Coral Heat"},       {"citrus", "Citrus Grove"},
    {"volcano", "Magenta Flame"},   {"reef", "Tropical Circuit"},   {"iris", "Neon Pulse"},
    {"copper", "Inferno Coast"},    {"meadow", "Citrus Grove"},     {"oceanic", "Vintage Harbor"},
    {"rosewood", "Autumn Ember"},   {"twilight", "Vintage Harbor"}, {"aurora", "Neon Pulse"},
    {"coastal", "Vintage Harbor"},  {"sakura", "Sunset Bloom"},     {"ember", "Coral Heat"},
    {"honey", "Citrus Grove"},      {"clay", "Inferno Coast"},      {"moss", "Citrus Grove"},
    {"lagoon", "Tropical Circuit"}, {"plum", "Neon Pulse"},         {"slate", "Vintage Harbor"},
    {"fern", "Citrus Grove"},       {"coral", "Coral Heat"},        {"dusk", "Autumn Ember"},
};

// k / 11 in single precision, as the spread uses it.
constexpr float spreadSteps[12] = {0.0f,        0.09090909f, 0.18181819f, 0.27272728f,
                                   0.36363637f, 0.45454547f, 0.54545456f, 0.6363636f,
                                   0.72727275f, 0.8181818f,  0.90909094f, 1.0f};
} // namespace

const juce::StringArray& trackColourThemeNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray list;
        for (const auto& theme : builtinThemes())
            list.add(theme.name);
        return list;
    }();
    return names;
}

juce::String trackColourPalette(const juce::String& name)
{
    for (const auto& theme : builtinThemes())
        if (name.equalsIgnoreCase(theme.name))
            return theme.name;
    for (const auto& alias : paletteAliases)
        if (name.equalsIgnoreCase(alias.id))
            return alias.theme;
    return builtinThemes().front().name;
}

std::array<std::uint32_t, 12> spreadThemeColours(const std::vector<std::uint32_t>& anchors)
{
    std::array<std::uint32_t, 12> colours{};
    const int n = static_cast<int>(anchors.size());
    if (n == 0)
        return colours;
    if (n == 1)
    {
        colours.fill(anchors.front());
        return colours;
    }
    for (int k = 0; k < 12; ++k)
    {
        const float t = spreadSteps[k] * static_cast<float>(n - 1);
        const int i = juce::jlimit(0, n - 2, static_cast<int>(std::floor(t)));
        const juce::Colour from(anchors[static_cast<size_t>(i)]);
        const juce::Colour to(anchors[static_cast<size_t>(i + 1)]);
        colours[static_cast<size_t>(k)] = from.interpolatedWith(to, t - static_cast<float>(i)).getARGB();
    }
    return colours;
}

std::array<std::uint32_t, 3> colourListEnds(const std::vector<std::uint32_t>& colours)
{
    if (colours.empty())
        return {0, 0, 0};
    return {colours.front(), colours.back(), colours[colours.size() / 2]};
}

TrackMixerColorTheme trackColourThemeFor(const juce::String& name)
{
    return TrackMixerColorTheme(name);
}
} // namespace Corvane

TrackMixerColorTheme::TrackMixerColorTheme(const juce::String& themeName)
{
    const auto resolved = Corvane::trackColourPalette(themeName);
    const auto& themes = Corvane::builtinThemes();
    const auto* chosen = &themes.front();
    for (const auto& theme : themes)
        if (resolved == theme.name)
        {
            chosen = &theme;
            break;
        }
    colours = Corvane::spreadThemeColours(chosen->anchors);
}
