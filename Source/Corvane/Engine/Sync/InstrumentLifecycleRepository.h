#pragma once

class HostAudioProcessor;
class Track;

namespace CorvaneStore
{
struct SyncProgress;
struct TrackState;
class StateStoreSync;

// Makes each track's instrument follow the store: a built-in instrument is
// replaced when its id changes and takes the stored state only when it
// differs; a hosted instrument is created when its plug-in path changes.
// Slow work is done before the engine lock, which covers only the swap; the
// replaced instrument is released after the lock.
class InstrumentLifecycleRepository
{
public:
    InstrumentLifecycleRepository(HostAudioProcessor& engine, StateStoreSync& sync);

    void syncTrackInstruments(Track* track, const TrackState& state, const SyncProgress& progress,
                              bool pluginStatesPending);
    // The effect chain was replaced: instrument modulators bound to it are bound again.
    void forceRebindInstrumentModulators(Track* track, const TrackState& state);

private:
    HostAudioProcessor& engine;
    StateStoreSync& sync;
};
} // namespace CorvaneStore
