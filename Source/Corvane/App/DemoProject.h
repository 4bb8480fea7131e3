#pragma once

#include <juce_core/juce_core.h>

// The demo project that the run command renders: four bars of drum hits and
// chord tones as sample clips, and a bass line and keys part written by the
// pattern generators, played by the built-in orchestra instrument from
// sounds of its own. Every sound is synthesised here and written as WAV
// beside the project; nothing comes from outside.
namespace Corvane::DemoProject
{
inline constexpr double sampleRate = 44100.0;
inline constexpr double tempoBpm = 120.0;
inline constexpr int barCount = 4;

// Writes "demo.corv" and its sounds into the folder (created when missing);
// the project file, or an empty file and the error text.
juce::File write(const juce::File& folder, juce::String& error);
} // namespace Corvane::DemoProject
