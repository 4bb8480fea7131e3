#pragma once

#include "Corvane/Store/StateStore.h"

#include <juce_core/juce_core.h>

namespace CorvaneStore
{
struct ContentState;

// Attaching a pattern generator to a notes clip, its settings, new takes and
// turning generated notes into ordinary ones. Combined edits are one undo
// step. The booleans say whether the clip exists and is a notes clip.

// The clip's stored settings when they are an object, else the player's
// defaults (void for a type outside 1..4).
juce::var generatorStateOrDefault(const ContentState& content, int type);

bool setContentGeneratorPlayer(StateStore& store, juce::int64 contentId, int type);

// Switching a player on for a clip without one lengthens the clip to hold at
// least one phrase.
bool setContentGenerator(StateStore& store, juce::int64 contentId, bool enabled, int type);

// A changed phrase length of a playing generator resizes the clip to the new
// phrase. Returns false for a missing clip; for type 0 or a clip that is not
// a notes clip nothing is dispatched.
bool setContentGeneratorSettings(StateStore& store, juce::int64 contentId, int type,
                                 const juce::var& settings);

// Keeps the clip's start and offset and removes its loop.
void resizeGeneratedClip(StateStore& store, juce::int64 contentId, double lengthBeats);

bool regenerateGeneratedClip(StateStore& store, juce::int64 contentId);
bool convertGeneratedClip(StateStore& store, juce::int64 contentId);
} // namespace CorvaneStore
