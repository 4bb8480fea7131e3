#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace Corvane
{
// One velocity layer of an instrument: the lowest velocity that plays it and
// its sample references (round-robin variants).
struct DrumKitLayer
{
    float minVelocity = 0.0f;
    juce::StringArray files;
};

// A step text holds one character per step; "1" is a hit, anything else a rest.
struct DrumKitPattern
{
    juce::String name;
    std::map<juce::String, juce::String> steps;
    int length = 32;
    std::map<juce::String, juce::String> velocities;
    std::map<juce::String, juce::String> pans;
};

// The per-instrument sequences run in parallel, indexed by row; a missing
// entry reads as that field's default.
struct DrumKit
{
    juce::String name;
    juce::String folder;
    juce::StringArray instrumentNames;
    juce::StringArray instrumentFiles;
    juce::StringArray instrumentCategories;
    std::vector<float> volumes;
    std::vector<float> pans;
    std::vector<float> pitches;
    std::vector<float> ambienceAmounts;
    std::vector<float> delayAmounts;
    std::vector<int> notes;
    std::vector<std::vector<DrumKitLayer>> layers;
    std::vector<DrumKitPattern> patterns;
};

// One row of the beats engine as its state JSON stores it; the engine keeps
// its rows in this form.
struct DrumTrack
{
    float volume = 0.8f;
    float pan = 0.0f;
    float pitch = 0.0f;
    bool solo = false;
    bool mute = false;
    juce::String name = "Track";
    juce::String category;
    int midiNote = -1;
};

// Where kits are looked for. Tests and tools pass their own folders; the
// application uses standard().
struct DrumKitLocations
{
    juce::File factoryFolder;
    juce::File userFolder;
    juce::File cacheFolder;

    static DrumKitLocations standard();
};

// Archives come from anywhere, so what one may unpack is bounded like the
// project archives.
struct DrumKitArchiveLimits
{
    int maxFiles = 4096;
    juce::int64 maxEntryBytes = 268435456;
    juce::int64 maxTotalBytes = 1073741824;
};

inline constexpr int maxDrumKitInstruments = 24;

juce::File beatsDrumkitsFolder();
juce::File userDrumkitsFolder();
// Created when missing.
juce::File drumKitCacheFolder();

// Empty when the kit name yields no usable folder name.
juce::File userPatternsFileForKit(const juce::String& kitName,
                                  const juce::File& userKitsFolder = userDrumkitsFolder());

// Every kit found, or the Empty Kit alone.
std::vector<DrumKit> loadDrumKits(const DrumKitLocations& locations = DrumKitLocations::standard());

void scanDrumKitFolder(std::vector<DrumKit>& kits, const juce::File& folder,
                       const DrumKitLocations& locations = DrumKitLocations::standard());

// Adds the folder's kit, or replaces the listed kit of the same name in place.
// A folder extracted from an archive keeps its sample references inside it.
void loadDrumKitFolder(const juce::File& folder, std::vector<DrumKit>& kits,
                       const juce::File& userKitsFolder = userDrumkitsFolder());

void loadDrumKitPatterns(DrumKit& kit, const juce::File& patternFile, bool userOverrides);

// The archive's cache folder, or an empty file when it cannot be used.
juce::File extractDrumKitArchive(const juce::File& archive,
                                 const juce::File& cacheFolder = drumKitCacheFolder(),
                                 const DrumKitArchiveLimits& limits = {});

juce::String canonicalDrumKitName(const juce::String& name);

juce::File resolveDrumKitFile(const juce::String& kitFolder, const juce::String& reference);

std::vector<float> parseStepValueList(const juce::String& text, int count, float fill, float minimum,
                                      float maximum);
std::vector<float> patternRowVelocities(const DrumKitPattern& pattern, const juce::String& row, int count);
std::vector<float> patternRowPans(const DrumKitPattern& pattern, const juce::String& row, int count);

juce::var drumTrackToVar(const DrumTrack& track);
DrumTrack drumTrackFromVar(const juce::var& value);
} // namespace Corvane
