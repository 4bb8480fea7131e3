#pragma once

#include <juce_core/juce_core.h>

// Colours of the built-in default palette as ARGB values. Code whose result
// must not depend on the user's active theme (the store, which every peer of
// a shared session must reduce identically) reads them here, and the theme's
// default palette starts from the same values. They are plain integers so
// they are constant during static initialisation; wrap them in juce::Colour.
namespace Corvane::DefaultThemeColours
{
inline constexpr juce::uint32 accentPrimary = 0xff00d4ff;
inline constexpr juce::uint32 accentSecondary = 0xffff006e;

// The "internalEffects" group: one colour per built-in audio effect, and
// defaultColour (the group's "default" role) for any other effect.
namespace InternalEffects
{
inline constexpr juce::uint32 eq3 = 0xffdd8833;
inline constexpr juce::uint32 eqCurve3 = 0xff5588ff;
inline constexpr juce::uint32 limiter = 0xffcc4444;
inline constexpr juce::uint32 compressor = 0xffcc8844;
inline constexpr juce::uint32 maximize = 0xffd4af37;
inline constexpr juce::uint32 exciter = 0xffaa44cc;
inline constexpr juce::uint32 filter = 0xff4488ff;
inline constexpr juce::uint32 jchorus = 0xff7744ff;
inline constexpr juce::uint32 chorus = 0xff40e0d0;
inline constexpr juce::uint32 phaser = 0xff00c853;
inline constexpr juce::uint32 viber = 0xff44aaff;
inline constexpr juce::uint32 pan2d = 0xff00ccaa;
inline constexpr juce::uint32 reverb = 0xff4aa3ff;
inline constexpr juce::uint32 overdrive = 0xffe5b700;
inline constexpr juce::uint32 tube = 0xffcc6622;
inline constexpr juce::uint32 bitcrusher = 0xff4a7dff;
inline constexpr juce::uint32 ir = 0xff8b6914;
inline constexpr juce::uint32 tape = 0xff44aaff;
inline constexpr juce::uint32 vinyl = 0xffb04a66;
inline constexpr juce::uint32 tapeecho = 0xff3f9d7a;
inline constexpr juce::uint32 visualizer = 0xff44aaff;
inline constexpr juce::uint32 tuner = 0xff2ec27e;
inline constexpr juce::uint32 feedbacker = 0xffe0672a;
inline constexpr juce::uint32 pitcher = 0xffdd3333;
inline constexpr juce::uint32 defaultColour = 0xff888888;
} // namespace InternalEffects
} // namespace Corvane::DefaultThemeColours
