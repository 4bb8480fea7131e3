#pragma once

#include "Corvane/Engine/Sync/BeatsKitLoading.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <memory>

namespace juce
{
class AudioPluginInstance;
}

class BeatsEngine;
class HostAudioProcessor;
class Track;

namespace CorvaneStore
{
struct SyncProgress;
struct TrackState;
class StateStoreSync;

// Makes each track's instruments follow the store: a hosted instrument is
// created when its plug-in path changes, a built-in one when its id changes,
// both installed through the engine's installation calls; a kept instrument
// takes the stored state only when it differs. The identity last acted on is
// remembered also when building failed, so a failure is not retried on every
// change. The instrument modulators are bound to whatever instrument the
// track then has.
class InstrumentLifecycleRepository
{
public:
    InstrumentLifecycleRepository(HostAudioProcessor& engine, StateStoreSync& sync);

    void syncTrackInstruments(Track* track, const TrackState& state, const SyncProgress& progress,
                              bool pluginStatesPending);
    // The effect chain was replaced: instrument modulators bound to it are bound again.
    void forceRebindInstrumentModulators(Track* track, const TrackState& state);

private:
    void syncPluginInstrument(Track& track, const TrackState& state, const SyncProgress& progress);
    void syncInternalInstrument(Track& track, const TrackState& state);
    void syncInstrumentModulators(Track& track, const TrackState& state);
    void syncBeatsEngine(Track& track, const TrackState& state);
    bool loadKit(BeatsEngine& beats, const juce::String& name);
    void clearInstrumentModulation(Track& track);
    void installHostedInstance(const TrackState& state, std::unique_ptr<juce::AudioPluginInstance> instance);

    HostAudioProcessor& engine;
    StateStoreSync& sync;
    BeatsKitLibrary kitLibrary;
    juce::AudioFormatManager sampleFormats;
    // The kit each beats engine was last given (the engine keeps no name).
    std::map<const BeatsEngine*, juce::String> loadedKits;
};
} // namespace CorvaneStore
