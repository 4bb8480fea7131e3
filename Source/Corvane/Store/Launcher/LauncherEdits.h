#pragma once

#include "Corvane/Store/StateStore.h"

#include <optional>
#include <utility>
#include <vector>

namespace CorvaneStore
{
// Clip launcher edits that take more than one action or a check before the
// action. The store edits read the current project, dispatch plain actions
// (several of them inside one undo group named after the edit) and dispatch
// nothing when they refuse. Message thread only.

// A sample clip that sits in a launcher slot: the only kind with a loop region.
bool isLauncherSampleClip(const ContentState& content);

// The stretch of the clip's audio, in seconds, that the slot plays: from
// contentStartOffset for lengthBeats at the given tempo, kept inside the sample.
std::pair<double, double> launcherLoopRegionSeconds(const ContentState& content, double bpm);

// A requested region in seconds (either order) turned into
// (contentStartOffset, lengthBeats): clamped to the sample and at least a
// quarter beat long, or the whole sample when that is shorter. Empty when a
// value is not a finite number or the clip has no audio.
std::optional<std::pair<double, double>> launcherLoopRegionBeats(const ContentState& content, double bpm,
                                                                 double startSeconds, double endSeconds);

// The clip after a tempo change: a launcher sample clip keeps covering the
// same seconds of its audio; any other clip comes back unchanged.
ContentState rescaleLauncherSampleClipForTempo(const ContentState& content, double oldBpm, double newBpm);

// Both return an empty text on success, else the reason for the refusal.
juce::String setLauncherLoopRegion(StateStore& store, juce::int64 contentId, double startSeconds,
                                   double endSeconds);
juce::String resetLauncherLoopRegion(StateStore& store, juce::int64 contentId);

// Which launch settings to change; the others keep each clip's own value.
struct LaunchSettingsChange
{
    bool hasQuantize = false;
    juce::int32 quantize = -1;
    bool hasLaunchMode = false;
    juce::int32 launchMode = 0;
    bool hasLegato = false;
    bool legato = false;
    bool hasLoop = false;
    bool loop = true;
};

// Applies the change to the listed launcher clips; ids of missing or
// arrangement clips are skipped. Returns the number of clips that changed.
int setLaunchSettings(StateStore& store, const std::vector<juce::int64>& contentIds,
                      const LaunchSettingsChange& change);

struct SceneClipRef
{
    juce::int32 trackIndex = -1;
    juce::int64 contentId = 0;

    bool operator==(const SceneClipRef&) const = default;
};

// The clips of one scene, in track order.
std::vector<SceneClipRef> launcherSceneClips(const AppState& state, juce::int32 sceneIndex);

// Inserts an empty scene at the index (up to one past the last scene).
// False when the index is outside the grid or the grid is full.
bool insertLauncherScene(StateStore& store, juce::int32 sceneIndex);

// Puts a copy of the scene, clips and name, right after it. Returns the new
// scene's index, or -1 when the index is outside the grid or the grid is full.
juce::int32 duplicateLauncherScene(StateStore& store, juce::int32 sceneIndex);

// Deletes the scene's clips, then the scene; later scenes move up.
// False for an index outside the grid.
bool deleteLauncherScene(StateStore& store, juce::int32 sceneIndex);
} // namespace CorvaneStore
