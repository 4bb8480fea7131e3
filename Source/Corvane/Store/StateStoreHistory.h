#pragma once

// The store's history members; shared by the store's own source files only.

#include "Corvane/Store/StateStore.h"
#include "Corvane/Store/UndoEntry.h"

#include <deque>

namespace CorvaneStore
{
struct StateStore::History
{
    std::deque<UndoEntry> undoStack;
    std::deque<UndoEntry> redoStack;
    juce::int64 nextUndoSequence = 0;
    bool historyTrimmed = false;
    juce::int32 undoGroupDepth = 0;
    juce::String undoGroupLabel;
    AppState undoGroupSnapshot;
    bool undoGroupChanged = false;
};
} // namespace CorvaneStore
