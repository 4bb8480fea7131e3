#pragma once

class HostAudioProcessor;
class Track;

namespace CorvaneStore
{
struct TrackState;
class StateStoreSync;

// MIDI-effect chains: the engine's MIDI-effect slots are not yet built from
// the store, so a pass only reports stored MIDI effects it cannot place.
class MidiEffectChainRepository
{
public:
    MidiEffectChainRepository(HostAudioProcessor& engine, StateStoreSync& sync);
    void syncTrackMidiEffects(Track* track, const TrackState& state, bool pluginStatesPending);

private:
    HostAudioProcessor& engine;
    StateStoreSync& sync;
};
} // namespace CorvaneStore
