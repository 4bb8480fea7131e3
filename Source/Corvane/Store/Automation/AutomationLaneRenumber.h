#pragma once

#include "Corvane/Store/AppState.h"

#include <functional>
#include <vector>

namespace CorvaneStore
{
class StateStore;

// Parameter-id prefix of a chain's effect slots: "master_effect:" for the
// master chain (-1), "effect:" for a track. MIDI-effect callers pass
// "midi_effect:" themselves.
juce::String effectParameterPrefix(int trackIndex);

// Keeps automation lanes on their device when devices of a chain are
// inserted, removed or moved. Slot-bound ids read prefix + slot + ":" +
// parameter; every change goes through the store so it can be undone.
// Track index -1 is the master chain, whose lanes live in the global
// settings and which has no clips.
namespace AutomationLaneRenumber
{
struct Rename
{
    juce::String oldId;
    juce::String newId;
};

using SlotTest = std::function<bool(int)>;
using Planner = std::function<std::vector<Rename>(const std::vector<juce::String>&)>;
using LaneTest = std::function<bool(const juce::String&)>;

// Each shift is one undo step of its own; inside a caller's undo group it
// simply joins that group.
void shiftAfterInsertion(StateStore& store, int trackIndex, int insertIndex, int count,
                         const juce::String& prefix);
void shiftAfterRemoval(StateStore& store, int trackIndex, int removedIndex, const juce::String& prefix);
// toIndex counts in the chain before the move, so a device moved towards
// the end lands at toIndex - 1.
void shiftAfterMove(StateStore& store, int trackIndex, int fromIndex, int toIndex,
                    const juce::String& prefix);

// Empties and disables the device's lanes that hold points and drops its
// lanes from the track's clip automation. Belongs before the removal.
void removeSlotLanes(StateStore& store, int trackIndex, int slotIndex, const juce::String& prefix);

// removeSlotLanes, then removeSlot() (when set), then shiftAfterRemoval.
void removeSlotAndShift(StateStore& store, int trackIndex, int slotIndex, const juce::String& prefix,
                        const std::function<void()>& removeSlot);

// The same sequence under the name some callers know it by.
inline void removeSlot(StateStore& store, int trackIndex, int slotIndex, const juce::String& prefix,
                       const std::function<void()>& removal)
{
    removeSlotAndShift(store, trackIndex, slotIndex, prefix, removal);
}

// Renames the chain's lanes by the plan, then rewrites the clip automation
// of the track's notes clips that hold a lane of an affected slot.
void applyPlan(StateStore& store, int trackIndex, const juce::String& prefix, const SlotTest& affectsSlot,
               const Planner& makePlan);

// The slot of a slot-bound id, or -1 when the id has another prefix or no
// slot part.
int parseSlotIndex(const juce::String& id, const juce::String& prefix);

// The id with its slot replaced; the parameter part stays as it was.
juce::String withSlotIndex(const juce::String& id, const juce::String& prefix, int slot);

// The notes clips of a track whose clip automation holds a lane the test
// accepts; of clips sharing one source only the first in track order.
std::vector<juce::int64> contentsWithMatchingClipLanes(const AppState& state, int trackIndex,
                                                       const LaneTest& laneMatches);
} // namespace AutomationLaneRenumber
} // namespace CorvaneStore
