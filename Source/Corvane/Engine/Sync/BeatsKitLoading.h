#pragma once

#include "Corvane/Music/DrumKits/DrumKits.h"

#include <juce_core/juce_core.h>

#include <vector>

class BeatsEngine;

namespace juce
{
class AudioFormatManager;
}

namespace CorvaneStore
{
// The kits a beats track may name: found once per sync, factory kits first.
class BeatsKitLibrary
{
public:
    const std::vector<Corvane::DrumKit>& kits();
    const Corvane::DrumKit* find(const juce::String& name);

private:
    bool scanned = false;
    std::vector<Corvane::DrumKit> found;
};

// Puts the kit into the engine's rows: each instrument's level, pan, pitch
// and trigger note, and its velocity layers with their sample files read
// (references relative to the kit folder). Rows past the kit are emptied.
void loadKitIntoBeatsEngine(BeatsEngine& engine, const Corvane::DrumKit& kit,
                            juce::AudioFormatManager& formats);
} // namespace CorvaneStore
