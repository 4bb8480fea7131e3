#pragma once

#include "Corvane/Common/ArgbColour.h"

#include <juce_core/juce_core.h>

#include <unordered_map>

class HostAudioProcessor;
class MidiEffectSlot;
class Track;

namespace CorvaneStore
{
struct TrackState;
class StateStoreSync;

// Makes a track's MIDI-effect chain follow the store: slots are matched by
// uid and kept while their kind and built-in id or plug-in path stay; the
// chain is republished when its make-up (including name, colour, bypass or
// solo) changed; held notes are released when a slot stops or starts
// passing MIDI.
class MidiEffectChainRepository
{
public:
    MidiEffectChainRepository(HostAudioProcessor& engine, StateStoreSync& sync);
    void syncTrackMidiEffects(Track* track, const TrackState& state, bool pluginStatesPending);

    // What the sync remembers of a slot beside the engine's fields.
    struct SlotRecord
    {
        Corvane::ArgbColour colour{0xff55cc88};
        juce::String loadedPath;
        bool loadFailed = false;
        juce::String loadError;
        bool hasEditor = false;
        bool hasState = false;
        juce::var modulatorSlots;
        bool modulatorsBound = false;
        bool modulatorsPanelOpen = false;
    };
    // Null for a slot this repository never built.
    const SlotRecord* recordOf(const MidiEffectSlot* slot) const;

private:
    SlotRecord& recordFor(const MidiEffectSlot* slot) { return records[slot]; }
    bool isActive(const MidiEffectSlot& slot, bool anySolo) const;

    HostAudioProcessor& engine;
    StateStoreSync& sync;
    // Keyed by the slot's address; entries leave with the slot.
    std::unordered_map<const MidiEffectSlot*, SlotRecord> records;
};
} // namespace CorvaneStore
