#pragma once

#include "Corvane/Store/StateStore.h"

#include <vector>

namespace CorvaneStore
{
// The store side of freezing: which tracks may be frozen, committing finished
// renders and unfreezing, each as one undo step, and telling a current freeze
// from a stale one. Rendering belongs to the caller.

// One finished render, as the caller hands it over.
struct FreezeResult
{
    juce::int64 trackId = 0;
    // Where the track was when the render started.
    juce::int32 trackIndex = -1;
    // Empty: the render gave nothing.
    juce::String freezeFilePath;
    double freezeSampleRate = 0.0;
    double freezeLengthSeconds = 0.0;
    // computeTrackFreezeSignature of the track when the render finished.
    juce::int64 freezeSignature = 0;
    std::vector<FreezeSlotState> freezeSlots;
};

enum class TrackFreezeStatus : juce::int32
{
    notFrozen = 0,
    frozenCurrent = 1,
    frozenStale = 2
};

// The valid, non-bus indices of the list, each once, in order of first
// occurrence.
std::vector<int> freezableTrackIndices(const AppState& state, const std::vector<int>& trackIndices);

// True when a listed track (buses included) takes a sidechain from a live
// audio input, which an offline render cannot hear.
bool anyTrackKeyedByLiveInput(const AppState& state, const std::vector<int>& trackIndices);

TrackFreezeStatus trackFreezeStatus(const AppState& state, int trackIndex);

// Whether a clip of the track can play: always on a track that is not frozen,
// else only when the freeze rendered it.
bool isContentInTrackFreeze(const TrackState& track, juce::int64 contentId);

// Freezes the tracks of the results as one undo step. Results without a file,
// for a track that is gone, moved or is a bus, or with a rate or length that
// is not a number are left out. Returns the indices frozen, in input order;
// the caller deletes the render files of the others.
std::vector<int> applyFreezeResults(StateStore& store, const std::vector<FreezeResult>& results);

// Unfreezes the frozen tracks of the list as one undo step; the render files
// stay recorded. Returns the indices unfrozen.
std::vector<int> unfreezeTracks(StateStore& store, const std::vector<int>& trackIndices);
} // namespace CorvaneStore
