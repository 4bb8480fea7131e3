#pragma once

#include "Corvane/Store/TrackState.h"

#include <juce_core/juce_core.h>

#include <map>
#include <utility>
#include <vector>

// Track and folder presets: one track (instrument, MIDI effects, effects,
// mix) or a folder with its tracks as a JSON file in the user's or the
// factory preset folder.
namespace TrackPresetManager
{
struct PresetEntry
{
    juce::String name;
    juce::String category;
    juce::StringArray tags;
    juce::String description;
    juce::String trackType;
    int trackCount = 1;
    juce::File file;
    bool isFactory = false;
};
} // namespace TrackPresetManager

namespace Corvane
{
using TrackPresetDevice = std::pair<juce::String, juce::String>;

juce::Result saveTrackPreset(const juce::String& name, const juce::String& category,
                             const juce::StringArray& tags, const juce::String& description,
                             const juce::String& trackType, const juce::var& track);
juce::Result saveFolderPreset(const juce::String& name, const juce::String& category,
                              const juce::StringArray& tags, const juce::String& description,
                              const juce::var& folder);
juce::Result writeTrackPresetFile(const juce::String& name, const juce::String& category,
                                  const juce::StringArray& tags, const juce::String& description,
                                  const juce::String& trackType, int trackCount,
                                  const juce::String& payloadKey, const juce::var& payload);

std::vector<TrackPresetManager::PresetEntry> listTrackPresets();
void scanTrackPresetFolder(const juce::File& folder, bool isFactory,
                           std::vector<TrackPresetManager::PresetEntry>& entries,
                           std::map<juce::String, size_t>& index);
TrackPresetManager::PresetEntry readTrackPresetEntry(const juce::File& file);
TrackPresetManager::PresetEntry readTrackPresetEntryCached(const juce::File& file);

juce::var readTrackPresetFile(const juce::File& file);
juce::var readTrackPresetTrack(const juce::File& file);
juce::var readFolderPresetFolder(const juce::File& file);
std::vector<TrackPresetDevice> readFolderPresetTracks(const juce::File& file);
std::vector<TrackPresetDevice> summariseTrackDevices(const juce::var& track);

juce::String trackCountLabel(int count);
juce::String trackPresetDisplayName(const TrackPresetManager::PresetEntry& entry);
juce::String trackPresetTypeLabel(const TrackPresetManager::PresetEntry& entry);

CorvaneStore::TrackState trackStateFromPreset(const juce::var& presetTrack,
                                              const CorvaneStore::TrackState& existing, int index);

juce::File userTrackPresetsFolder();
juce::File factoryTrackPresetsFolder();
} // namespace Corvane
