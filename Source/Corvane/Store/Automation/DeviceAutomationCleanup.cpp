#include "Corvane/Store/Automation/DeviceAutomationCleanup.h"

#include "Corvane/Store/Action.h"
#include "Corvane/Store/Automation/AutomationLaneRenumber.h"
#include "Corvane/Store/RecordJson.h"
#include "Corvane/Store/StateStore.h"

#include <algorithm>
#include <set>

namespace Corvane
{
namespace
{
constexpr int engineTrackSlots = 128;
const juce::String midiEffectPrefix{"midi_effect:"};
} // namespace

DeviceAutomationCleanup::DeviceAutomationCleanup(EngineAutomationReader engineAutomation,
                                                 CorvaneStore::StateStore& s)
    : engine(std::move(engineAutomation)), store(s)
{
}

void DeviceAutomationCleanup::addIfAffected(std::vector<AffectedAutomationLane>& list, int trackIndex,
                                            const CorvaneStore::AutomationLaneState& lane,
                                            const AutomationLaneFilter& laneFilter, juce::int64 contentId,
                                            const juce::String& clipName) const
{
    if (lane.points == nullptr || lane.points->empty() || !laneFilter)
        return;
    const auto match = laneFilter(lane);
    if (!match.has_value())
        return;
    AffectedAutomationLane entry;
    entry.parameterId = lane.parameterId;
    // Without a label source the dialog still names the lane.
    entry.label = parameterLabel ? parameterLabel(trackIndex, lane, *match) : lane.parameterId;
    entry.pointCount = static_cast<juce::int32>(lane.points->size());
    entry.contentId = contentId;
    entry.clipName = clipName;
    list.push_back(std::move(entry));
}

std::vector<AffectedAutomationLane>
DeviceAutomationCleanup::collectAffectedAutomation(int trackIndex,
                                                   const AutomationLaneFilter& laneFilter) const
{
    std::vector<AffectedAutomationLane> list;
    const auto collectLane = [&](const CorvaneStore::AutomationLaneState& lane)
    { addIfAffected(list, trackIndex, lane, laneFilter, 0, {}); };

    if (trackIndex == -1)
    {
        if (engine.visitMasterLanes)
            engine.visitMasterLanes(collectLane);
        return list;
    }
    if (trackIndex < 0 || trackIndex >= engineTrackSlots || !engine.visitTrackLanes)
        return list;
    if (!engine.visitTrackLanes(trackIndex, collectLane))
        return {};

    if (engine.visitTrackClips)
        engine.visitTrackClips(trackIndex,
                               [&](const EngineClipAutomation& clip)
                               {
                                   if (clip.type != CorvaneStore::ContentType::notes || clip.lanes == nullptr)
                                       return;
                                   for (const auto& lane : *clip.lanes)
                                       addIfAffected(list, trackIndex, lane, laneFilter, clip.id, clip.name);
                               });
    return list;
}

void DeviceAutomationCleanup::clearAffectedAutomation(int trackIndex,
                                                      const std::vector<AffectedAutomationLane>& lanes,
                                                      const AutomationLaneFilter& laneFilter)
{
    std::set<juce::int64> clips;
    for (const auto& entry : lanes)
    {
        if (entry.contentId != 0)
        {
            clips.insert(entry.contentId);
            continue;
        }
        CorvaneStore::ClearAutomationLaneAction clear;
        clear.trackIndex = trackIndex;
        clear.parameterId = entry.parameterId;
        store.dispatch(clear);

        CorvaneStore::SetAutomationLaneEnabledAction disable;
        disable.trackIndex = trackIndex;
        disable.parameterId = entry.parameterId;
        disable.enabled = false;
        store.dispatch(disable);
    }

    for (const auto contentId : clips)
    {
        const auto state = store.getState();
        const auto* content = state.contents.find(contentId);
        if (content == nullptr)
            continue;
        auto kept = CorvaneStore::automationLanesFromVar(content->clipAutomationData);
        if (laneFilter)
            kept.erase(std::remove_if(kept.begin(), kept.end(),
                                      [&](const CorvaneStore::AutomationLaneState& lane)
                                      { return laneFilter(lane).has_value(); }),
                       kept.end());
        CorvaneStore::SetContentClipAutomationAction action;
        action.contentId = contentId;
        action.clipAutomationData = CorvaneStore::automationLanesToVar(kept);
        store.dispatch(action);
    }
}

void DeviceAutomationCleanup::onEffectSlotRemoved(int trackIndex, int slot)
{
    CorvaneStore::AutomationLaneRenumber::shiftAfterRemoval(store, trackIndex, slot,
                                                            CorvaneStore::effectParameterPrefix(trackIndex));
}

void DeviceAutomationCleanup::onMidiEffectSlotRemoved(int trackIndex, int slot)
{
    // The master chain has no MIDI effects.
    if (trackIndex < 0)
        return;
    CorvaneStore::AutomationLaneRenumber::shiftAfterRemoval(store, trackIndex, slot, midiEffectPrefix);
}

void DeviceAutomationCleanup::onEffectSlotsInserted(int trackIndex, int slot, int count)
{
    CorvaneStore::AutomationLaneRenumber::shiftAfterInsertion(
        store, trackIndex, slot, count, CorvaneStore::effectParameterPrefix(trackIndex));
}

void DeviceAutomationCleanup::onMidiEffectSlotsInserted(int trackIndex, int slot, int count)
{
    if (trackIndex < 0)
        return;
    CorvaneStore::AutomationLaneRenumber::shiftAfterInsertion(store, trackIndex, slot, count,
                                                              midiEffectPrefix);
}

void DeviceAutomationCleanup::onEffectSlotMoved(int trackIndex, int fromIndex, int toIndex)
{
    CorvaneStore::AutomationLaneRenumber::shiftAfterMove(store, trackIndex, fromIndex, toIndex,
                                                         CorvaneStore::effectParameterPrefix(trackIndex));
}

void DeviceAutomationCleanup::onMidiEffectSlotMoved(int trackIndex, int fromIndex, int toIndex)
{
    if (trackIndex < 0)
        return;
    CorvaneStore::AutomationLaneRenumber::shiftAfterMove(store, trackIndex, fromIndex, toIndex,
                                                         midiEffectPrefix);
}

juce::String formatAffectedAutomationList(const std::vector<AffectedAutomationLane>& lanes)
{
    juce::String text;
    for (const auto& lane : lanes)
    {
        text << "  - ";
        if (lane.contentId != 0)
            text << "Clip \"" << lane.clipName << "\": ";
        else if (lane.parameterId.startsWith("master_effect:"))
            text << "Master: ";
        else
            text << "Track: ";
        text << lane.label << " (" << lane.pointCount << (lane.pointCount == 1 ? " point" : " points")
             << ")\n";
    }
    return text;
}
} // namespace Corvane
