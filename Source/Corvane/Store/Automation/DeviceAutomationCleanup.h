#pragma once

#include "Corvane/Store/AppState.h"

#include <functional>
#include <optional>
#include <vector>

namespace CorvaneStore
{
class StateStore;
}

namespace Corvane
{
// One automation lane that a device change would take away.
struct AffectedAutomationLane
{
    juce::String parameterId;
    juce::String label;
    juce::int32 pointCount = 0;
    // 0 for a track or master lane, else the clip that owns the lane.
    juce::int64 contentId = 0;
    juce::String clipName;
};

// One clip of an engine track as the cleanup sees it.
struct EngineClipAutomation
{
    juce::int64 id = 0;
    juce::int32 type = 0;
    juce::String name;
    const std::vector<CorvaneStore::AutomationLaneState>* lanes = nullptr;
};

// The engine's live copy of the automation, which the engine fills in. The
// lane visitors are called while the lock guarding that list is held, so
// they must stay short and must not reach back into the engine.
struct EngineAutomationReader
{
    using LaneVisitor = std::function<void(const CorvaneStore::AutomationLaneState&)>;
    using ClipVisitor = std::function<void(const EngineClipAutomation&)>;

    // The master bus lanes, under the master automation lock.
    std::function<void(const LaneVisitor&)> visitMasterLanes;
    // The lanes of the engine track in a slot (0 to 127), under that
    // track's lane lock; false when the slot holds no track.
    std::function<bool(int trackIndex, const LaneVisitor&)> visitTrackLanes;
    // The track's clips in clip order.
    std::function<void(int trackIndex, const ClipVisitor&)> visitTrackClips;
};

// Whether a lane belongs to the device in question; the value it gives is
// handed on to the label callback.
using AutomationLaneFilter =
    std::function<std::optional<juce::var>(const CorvaneStore::AutomationLaneState&)>;
using AutomationParameterLabel = std::function<juce::String(
    int trackIndex, const CorvaneStore::AutomationLaneState&, const juce::var& match)>;

// Lists, clears and renumbers the automation of a device slot when the slot
// is removed, replaced, inserted or moved. Runs on the message thread; the
// caller wraps the device change and this cleanup in one undo group.
class DeviceAutomationCleanup
{
public:
    DeviceAutomationCleanup(EngineAutomationReader engineAutomation, CorvaneStore::StateStore& store);

    // Display label of an automated parameter; installed by the shell.
    AutomationParameterLabel parameterLabel;

    // Lanes with points that the filter accepts: the master's for -1; a
    // track's lanes, then its notes clips' lanes, for 0 to 127.
    std::vector<AffectedAutomationLane>
    collectAffectedAutomation(int trackIndex, const AutomationLaneFilter& laneFilter) const;

    // Empties and disables the listed track lanes, and drops the lanes the
    // filter accepts from the listed clips.
    void clearAffectedAutomation(int trackIndex, const std::vector<AffectedAutomationLane>& lanes,
                                 const AutomationLaneFilter& laneFilter);

    void onEffectSlotRemoved(int trackIndex, int slot);
    void onMidiEffectSlotRemoved(int trackIndex, int slot);
    void onEffectSlotsInserted(int trackIndex, int slot, int count);
    void onMidiEffectSlotsInserted(int trackIndex, int slot, int count);
    void onEffectSlotMoved(int trackIndex, int fromIndex, int toIndex);
    void onMidiEffectSlotMoved(int trackIndex, int fromIndex, int toIndex);

private:
    EngineAutomationReader engine;
    CorvaneStore::StateStore& store;

    void addIfAffected(std::vector<AffectedAutomationLane>& list, int trackIndex,
                       const CorvaneStore::AutomationLaneState& lane, const AutomationLaneFilter& laneFilter,
                       juce::int64 contentId, const juce::String& clipName) const;
};

// The list for the confirmation dialog, one line per lane.
juce::String formatAffectedAutomationList(const std::vector<AffectedAutomationLane>& lanes);
} // namespace Corvane
