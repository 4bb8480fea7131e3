#pragma once

#include "Corvane/Common/ArgbColour.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class EffectSlot;
class HostAudioProcessor;
class Track;

namespace CorvaneStore
{
struct AppState;
struct EffectSlotState;
struct SyncProgress;
struct TrackState;
class StateStoreSync;

// Makes the track and master effect chains follow the store: slots are
// matched by uid, reused when their kind and plug-in stay, rebuilt (with a
// new serial) otherwise, and the chain is republished only when its make-up
// changed. Mix and pan of kept slots travel as commands.
class EffectChainRepository
{
public:
    EffectChainRepository(HostAudioProcessor& engine, StateStoreSync& sync);
    ~EffectChainRepository();

    // True when the track's published chain was replaced.
    bool syncTrackEffects(Track* track, const TrackState& state, const SyncProgress& progress,
                          bool pluginStatesPending);
    void syncMasterEffects(const AppState& state, const SyncProgress& progress, bool pluginStatesPending);

    // The engine emptied the track: its slots are gone.
    void forgetTrack(const Track& track);

    // What the sync remembers of a slot beside the engine's fields.
    struct SlotRecord
    {
        float mixSent = 1.0f;
        float panSent = 0.0f;
        juce::String loadedPath;
        bool loadFailed = false;
        juce::String loadError;
        juce::String iconFileName;
        Corvane::ArgbColour colour{0xff808080};
        juce::var modulatorSlots;
        bool modulatorsBound = false;
        bool modulatorsPanelOpen = false;
    };
    const SlotRecord* recordOf(std::int64_t serial) const;

private:
    struct Chain;
    bool syncChain(Chain& chain, const std::vector<EffectSlotState>& states, const SyncProgress& progress,
                   bool pluginStatesPending);
    bool structureChanged(const juce::OwnedArray<EffectSlot>& slots,
                          const std::vector<EffectSlotState>& states, bool pluginStatesPending,
                          bool isMaster) const;
    void reconcile(juce::OwnedArray<EffectSlot>& slots, const std::vector<EffectSlotState>& states,
                   std::vector<std::unique_ptr<EffectSlot>>& retired);
    bool isReused(const EffectSlot& slot, const EffectSlotState& state, bool pluginStatesPending,
                  bool isMaster) const;
    std::unique_ptr<EffectSlot> buildReplacement(const EffectSlot& old, const EffectSlotState& state,
                                                 bool pluginStatesPending, const SyncProgress& progress,
                                                 const juce::String& label);
    SlotRecord& recordFor(const EffectSlot& slot);
    juce::String loadedPathOf(const EffectSlot& slot) const;

    HostAudioProcessor& engine;
    StateStoreSync& sync;
    std::unordered_map<std::int64_t, SlotRecord> records;
    bool sidechainRoutingChanged = false;
};
} // namespace CorvaneStore
