#pragma once

#include "Corvane/Store/AppState.h"

namespace CorvaneStore
{
// Lookups.
const ContentState* findContentById(const AppState& state, juce::int64 contentId);
const TrackState* trackAt(const AppState& state, juce::int32 index);
juce::int32 findTrackIndexById(const AppState& state, juce::int64 trackId);
const TrackState* findTrackById(const AppState& state, juce::int64 trackId);
std::vector<const ContentState*> contentsOfTrack(const AppState& state, juce::int32 trackIndex);
juce::int64 findLauncherClipAt(const AppState& state, juce::int32 trackIndex, juce::int32 scene);
juce::int32 launcherSceneCount(const AppState& state);

// Derived queries.
struct OutputRoute
{
    juce::int64 targetTrackId = 0;
    float sendLevel = 1.0f;
};

double arrangementEndBeat(const AppState& state);
std::vector<OutputRoute> effectiveOutputRoutes(const TrackState& track);
bool allTracksCollapsed(const AppState& state);
bool allMixerStripsCollapsed(const AppState& state);
bool allDeviceSlotsCollapsed(const AppState& state, juce::int32 trackIndex);

// Copy-with-change. The first four mark the project dirty; the last three
// leave the flag alone.
AppState withGlobalSettings(const AppState& state, const GlobalSettings& global);
AppState withTrackAt(const AppState& state, juce::int32 index, const TrackState& track);
AppState withContent(const AppState& state, juce::int64 contentId, const ContentState& content);
AppState withoutContent(const AppState& state, juce::int64 contentId);
AppState withTransportState(const AppState& state, const TransportState& transport);
AppState withEditorState(const AppState& state, const ViewState& view);
AppState withSelectedContentIds(const AppState& state, const std::vector<juce::int64>& contentIds);

// Musical time of a project.
Corvane::TempoMap makeTempoMap(const GlobalSettings& global);
Corvane::MeterMap makeMeterMap(const GlobalSettings& global);

// A new project with the given number of default tracks.
AppState makeDefaultAppState(juce::int32 trackCount);
} // namespace CorvaneStore
