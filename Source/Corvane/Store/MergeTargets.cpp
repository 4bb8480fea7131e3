#include "Corvane/Store/UndoEntry.h"

namespace CorvaneStore
{
namespace
{
// Each test compares one identifying field of two records of one type.
template <class A> bool sameTrack(const A& a, const A& b)
{
    return a.trackIndex == b.trackIndex;
}

template <class A> bool sameSlot(const A& a, const A& b)
{
    return a.slotIndex == b.slotIndex;
}

template <class A> bool sameTargetTrack(const A& a, const A& b)
{
    return a.targetTrackId == b.targetTrackId;
}

template <class A> bool sameParameterAndPoint(const A& a, const A& b)
{
    return a.parameterId == b.parameterId && a.pointIndex == b.pointIndex;
}

template <class A> bool sameContent(const A& a, const A& b)
{
    return a.contentId == b.contentId;
}

template <class A> bool sameDrumParam(const A& a, const A& b)
{
    return a.drumTrack == b.drumTrack && a.param == b.param;
}

template <class A> bool sameMergeTarget(const A& a, const A& b)
{
    if constexpr (std::is_same_v<A, SetEffectOutputBusTargetLevelAction>)
        return sameTrack(a, b) && sameTargetTrack(a, b);
    else if constexpr (std::is_same_v<A, SetEffectChainOutputGainAction> ||
                       std::is_same_v<A, SetInstrumentOutputGainAction> ||
                       std::is_same_v<A, SetInstrumentOutputPanAction> ||
                       std::is_same_v<A, SetTrackVolumeAction> || std::is_same_v<A, SetTrackPanAction> ||
                       std::is_same_v<A, SetTrackSurroundPanAction> ||
                       std::is_same_v<A, SetTrackInputGainAction> ||
                       std::is_same_v<A, SetTrackDelayOffsetAction> ||
                       std::is_same_v<A, SetTrackMidiPlaybackOffsetAction> ||
                       std::is_same_v<A, SetInternalInstrumentStateAction> ||
                       std::is_same_v<A, SetInstrumentModulatorStateAction> ||
                       std::is_same_v<A, SetBeatsEngineStateAction>)
        return sameTrack(a, b);
    else if constexpr (std::is_same_v<A, SetEffectPropertiesAction> ||
                       std::is_same_v<A, SetEffectColorAction> ||
                       std::is_same_v<A, SetInternalEffectStateAction> ||
                       std::is_same_v<A, SetEffectModulatorStateAction> ||
                       std::is_same_v<A, SetMidiEffectStateAction> ||
                       std::is_same_v<A, SetMidiEffectColorAction> ||
                       std::is_same_v<A, SetMidiEffectModulatorStateAction>)
        return sameTrack(a, b) && sameSlot(a, b);
    else if constexpr (std::is_same_v<A, SetMasterEffectPropertiesAction> ||
                       std::is_same_v<A, SetMasterInternalEffectStateAction> ||
                       std::is_same_v<A, SetMasterEffectModulatorStateAction>)
        return sameSlot(a, b);
    else if constexpr (std::is_same_v<A, MoveAutomationPointAction> ||
                       std::is_same_v<A, SetAutomationPointCurveAction>)
        return sameTrack(a, b) && sameParameterAndPoint(a, b);
    else if constexpr (std::is_same_v<A, MoveContentAction> || std::is_same_v<A, ResizeContentAction> ||
                       std::is_same_v<A, SetContentNotesAction> ||
                       std::is_same_v<A, SetContentSelectedNotesAction> ||
                       std::is_same_v<A, SetContentSingerLyricsAction> ||
                       std::is_same_v<A, SetContentSingerLyricGroupsAction> ||
                       std::is_same_v<A, SetContentSingerPhonemeOverridesAction> ||
                       std::is_same_v<A, SetContentSingerPhonemeTimingAction> ||
                       std::is_same_v<A, SetContentSingerSubbankAction> ||
                       std::is_same_v<A, SetSampleGainAction> || std::is_same_v<A, SetContentFadesAction> ||
                       std::is_same_v<A, SetContentGeneratorConfigAction>)
        return sameContent(a, b);
    else if constexpr (std::is_same_v<A, SetBeatsDrumParamAction>)
        return sameTrack(a, b) && sameDrumParam(a, b);
    else
        // Song-level kinds (tempo, master volume and pan, key) have no target.
        return true;
}
} // namespace

bool actionsShareMergeTarget(const Action& previous, const Action& next)
{
    if (previous.index() != next.index())
        return false;
    return next.visit(
        [&previous](const auto& candidate)
        {
            using A = std::decay_t<decltype(candidate)>;
            return sameMergeTarget(*previous.getIf<A>(), candidate);
        });
}
} // namespace CorvaneStore
