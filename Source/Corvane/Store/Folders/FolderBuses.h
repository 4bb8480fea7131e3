#pragma once

#include "Corvane/Store/AppState.h"

#include <vector>

namespace CorvaneStore
{
// One record-arm change.
struct TrackArmChange
{
    juce::int32 trackIndex = -1;
    bool armed = false;

    friend bool operator==(const TrackArmChange&, const TrackArmChange&) = default;
};

// Which folder bus tracks' notes each instrument track plays (sources) and
// which instrument tracks play each folder bus track's notes (targets); one
// entry per track, in track order.
struct FolderNoteRouting
{
    std::vector<std::vector<juce::int32>> sources;
    std::vector<std::vector<juce::int32>> targets;
};

// Every track but a bus can be armed for recording.
bool canArmTrack(const TrackState& track);
// A bus track that serves no folder.
bool isPlainBusTrack(const GlobalSettings& global, const TrackState& track);
// Instrument tracks, and bus tracks that lead a folder, hold notes clips.
bool acceptsNotesClips(const GlobalSettings& global, const TrackState& track);
// acceptsNotesClips of the track at that index; false out of range.
bool trackAcceptsNotesClips(const AppState& state, juce::int32 trackIndex);
// Id of the first folder whose bus is that track; 0 for track id 0 or none.
juce::int64 folderOwningBus(const GlobalSettings& global, juce::int64 trackId);

// The bus track id a track outputs to by default: the bus of its innermost
// enclosing folder that has one (a folder's own bus feeds the parent's).
// 0 = the master output, also for an index out of range.
juce::int64 defaultOutputBus(const AppState& state, juce::int32 trackIndex);
// The same for a track about to be placed in `folderId`, skipping the bus
// `skipTrackId`.
juce::int64 defaultOutputBusInFolder(const GlobalSettings& global, juce::int64 folderId,
                                     juce::int64 skipTrackId);

// Indices of the folder bus tracks whose notes the instrument track plays,
// outermost folder first.
std::vector<juce::int32> folderNoteSourcesOf(const AppState& state, juce::int32 trackIndex);
// Ascending indices of the instrument tracks that play the notes of the
// folder bus track at that index.
std::vector<juce::int32> folderNoteTargetsOf(const AppState& state, juce::int32 trackIndex);
// Both tables at once, for the engine.
FolderNoteRouting buildFolderNoteRouting(const AppState& state);

// True when the folder holds at least one track that is not a bus and all of
// those are armed.
bool isFolderFullyArmed(const AppState& state, juce::int64 folderId);
// Index of the folder bus track that records for this instrument track (the
// outermost fully armed folder with a bus); -1 when none.
juce::int32 armedFolderBusFor(const AppState& state, juce::int32 trackIndex);
// The arm changes that arm or disarm a folder: members are armed (never a
// bus) or disarmed; arming also disarms every other track unless
// keepOthersArmed. Ascending track index.
std::vector<TrackArmChange> folderArmChanges(const AppState& state, juce::int64 folderId, bool arm,
                                             bool keepOthersArmed);
} // namespace CorvaneStore
