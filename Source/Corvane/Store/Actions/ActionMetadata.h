#pragma once

#include <juce_core/juce_core.h>

namespace CorvaneStore
{
// What every action carries besides its own payload: its undo label, when
// it was made, and how the undo history treats it.
struct ActionMetadata
{
    juce::String description;
    juce::int64 timestamp = 0;
    bool undoable = true;
    bool coalesce = false;

    ActionMetadata() : timestamp(juce::Time::currentTimeMillis()) {}
    ActionMetadata(const char* label, bool isUndoable, bool asksToCoalesce)
        : description(label), timestamp(juce::Time::currentTimeMillis()), undoable(isUndoable),
          coalesce(asksToCoalesce)
    {
    }
};
} // namespace CorvaneStore
