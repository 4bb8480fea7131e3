#pragma once

#include "Corvane/Music/DrumKits/DrumKits.h"

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <vector>

namespace Corvane
{
// What one write has decided so far about sample files: the names taken in
// the target folder and the stored name of every file met.
struct DrumKitSamplePlacement
{
    juce::File targetFolder;
    juce::String kitFolder;
    // Lower-cased, so names differing only in letter case never share a file
    // on case-insensitive file systems.
    std::set<juce::String> reservedNames;
    std::map<juce::String, juce::String> storedNames;
    juce::StringArray* missingFiles = nullptr;
};

// Saves the kit as a self-contained folder: "drumkit.json" plus a copy of
// every sample it uses. References that cannot be found or copied are kept
// as they are and listed in missingFiles; they do not fail the write.
juce::Result writeDrumKit(const DrumKit& kit, const juce::File& targetFolder,
                          juce::StringArray* missingFiles = nullptr);

// The layers to write for one instrument: its own, else one layer holding its
// primary file, else none.
std::vector<DrumKitLayer> drumKitInstrumentLayers(const DrumKit& kit, int instrument);

// The text stored for one sample reference; copies the sample when it is met
// for the first time.
juce::String placeDrumKitSampleFile(DrumKitSamplePlacement& placement, const juce::String& reference);
} // namespace Corvane
