#include "Corvane/Engine/Sync/TrackStatePlanner.h"

#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Store/TrackState.h"

namespace CorvaneStore
{
void TrackStatePlanner::plan(const TrackState& s, std::int64_t id, const Sink& sink)
{
    using namespace Corvane;
    sink(SetTrackVolume{id, s.volume});
    sink(SetTrackPan{id, s.pan});
    sink(SetTrackMute{id, s.mute});
    sink(SetTrackSolo{id, s.solo});
    sink(SetTrackRecordArmed{id, s.armed});
    sink(SetTrackMonitor{id, s.monitor});
    sink(SetTrackEffectChainBypassed{id, s.effectChainBypassed});
    sink(SetTrackAudioInputChannelIndex{id, s.audioInputChannelIndex});
    sink(SetTrackAudioInputStereo{id, s.audioInputStereo});
    sink(SetTrackAudioInputGainDb{id, s.audioInputGainDb});
    sink(SetTrackEffectChainOutputGainDb{id, s.effectChainOutputGainDb});
    sink(SetTrackInstrumentOutputGainDb{id, s.instrumentOutputGainDb});
    sink(SetTrackInstrumentOutputPan{id, s.instrumentOutputPan});
    sink(SetTrackSurroundPan{id, s.surroundAzimuthDeg, s.surroundElevationDeg, s.surroundWidthDeg,
                             s.surroundLfeSend});
}

TrackStatePlanner::Sink TrackStatePlanner::enqueueingSink(HostAudioProcessor& engine)
{
    return [&engine](const Corvane::EngineTrackCommand& command) { engine.commandChannel.enqueue(command); };
}

namespace
{
struct DirectApply
{
    Track& t;

    void operator()(const Corvane::SetTrackVolume& c) const { t.volume.store(c.value); }
    void operator()(const Corvane::SetTrackPan& c) const { t.pan.store(c.value); }
    void operator()(const Corvane::SetTrackMute& c) const { t.mute.store(c.value); }
    void operator()(const Corvane::SetTrackSolo& c) const { t.solo.store(c.value); }
    void operator()(const Corvane::SetTrackRecordArmed& c) const { t.recordArmed.store(c.value); }
    void operator()(const Corvane::SetTrackMonitor& c) const { t.monitorEnabled.store(c.value); }
    void operator()(const Corvane::SetTrackEffectChainBypassed& c) const
    {
        t.effectChainBypassed.store(c.value);
    }
    void operator()(const Corvane::SetTrackAudioInputChannelIndex& c) const
    {
        t.audioInputChannelIndex.store(c.value);
    }
    void operator()(const Corvane::SetTrackAudioInputStereo& c) const { t.audioInputStereo.store(c.value); }
    void operator()(const Corvane::SetTrackAudioInputGainDb& c) const { t.audioInputGainDb.store(c.value); }
    void operator()(const Corvane::SetTrackEffectChainOutputGainDb& c) const
    {
        t.effectChainOutputGainDb.store(c.value);
    }
    void operator()(const Corvane::SetTrackInstrumentOutputGainDb& c) const
    {
        t.instrumentOutputGainDb.store(c.value);
    }
    void operator()(const Corvane::SetTrackInstrumentOutputPan& c) const
    {
        t.instrumentOutputPan.store(c.value);
    }
    void operator()(const Corvane::SetTrackSurroundPan& c) const
    {
        t.surroundAzimuthDeg.store(c.azimuthDeg);
        t.surroundElevationDeg.store(c.elevationDeg);
        t.surroundWidthDeg.store(c.widthDeg);
        t.surroundLfeSend.store(c.lfeSend);
    }
    EffectSlot* findSlot(std::int64_t serial) const
    {
        const auto chain = t.effectChain.load();
        if (chain == nullptr)
            return nullptr;
        for (auto* slot : chain->slots)
            if (slot != nullptr && slot->serial == serial)
                return slot;
        return nullptr;
    }
    void operator()(const Corvane::SetEffectSlotMix& c) const
    {
        if (auto* slot = findSlot(c.slotSerial))
            slot->mixLevel.store(c.value);
    }
    void operator()(const Corvane::SetEffectSlotPan& c) const
    {
        if (auto* slot = findSlot(c.slotSerial))
            slot->pan.store(c.value);
    }
};
} // namespace

TrackStatePlanner::Sink TrackStatePlanner::directApplySink(Track& track)
{
    return [&track](const Corvane::EngineTrackCommand& command) { std::visit(DirectApply{track}, command); };
}
} // namespace CorvaneStore
