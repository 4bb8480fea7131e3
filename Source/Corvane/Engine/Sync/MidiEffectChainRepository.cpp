#include "Corvane/Engine/Sync/MidiEffectChainRepository.h"

#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/Sync/StateStoreSync.h"
#include "Corvane/Store/TrackState.h"

namespace CorvaneStore
{
MidiEffectChainRepository::MidiEffectChainRepository(HostAudioProcessor& e, StateStoreSync& s)
    : engine(e), sync(s)
{
}

void MidiEffectChainRepository::syncTrackMidiEffects(Track* track, const TrackState& state, bool)
{
    juce::ignoreUnused(engine, track, state, sync);
}
} // namespace CorvaneStore
