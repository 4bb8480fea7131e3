#pragma once

#include "Corvane/Store/TrackState.h"

#include <vector>

// The MIDI router's configuration and its one JSON form, shared by the
// router, its editor, the project file and the store.
namespace CorvaneStore
{
struct MidiRouterOutput
{
    static constexpr juce::int32 trackTarget = 0;
    static constexpr juce::int32 deviceTarget = 1;

    bool enabled = true;
    // trackTarget or deviceTarget.
    juce::int32 type = trackTarget;
    // Track uid, or the MIDI output device's identifier; empty is inert.
    juce::String targetId;
    // Remembered for when the target is gone.
    juce::String targetName;
    // 0 keeps each message's channel, 1 to 16 sends on that channel.
    juce::int32 remapChannel = 0;
    // 0 takes every channel, 1 to 16 only that one.
    juce::int32 sourceChannel = 0;

    juce::var toVar() const;
    // Never fails: anything unreadable yields defaults.
    static MidiRouterOutput fromVar(const juce::var& value);

    bool operator==(const MidiRouterOutput&) const = default;
};

struct MidiRouterConfig
{
    MidiRouterConfig() = default;
    // For code that must not draw random ids (the reducer); sets the id itself.
    explicit MidiRouterConfig(NoFreshUid) : instanceId() {}

    // 32 lower-case hex digits; never empty once read.
    juce::String instanceId = newUidText();
    bool consumeInput = false;
    bool sendNotes = true;
    bool sendVelocity = true;
    bool sendAftertouch = true;
    bool sendChannelPressure = true;
    bool sendPitchBend = true;
    bool sendModWheel = true;
    bool sendOtherCC = true;
    bool sendProgramChange = true;
    // 0 to 127, low never above high.
    juce::int32 noteRangeLow = 0;
    juce::int32 noteRangeHigh = 127;
    std::vector<MidiRouterOutput> outputs;

    juce::var toVar() const;

    // Never fails: anything unreadable yields defaults. A state without an
    // instance id gets a fresh random one.
    static MidiRouterConfig fromVar(const juce::var& value);

    // The same, but a state without an instance id takes the given one, so
    // the result is deterministic (the reducer's form). An empty fallback
    // falls back to a fresh random id.
    static MidiRouterConfig fromVar(const juce::var& value, const juce::String& fallbackInstanceId);

    bool operator==(const MidiRouterConfig&) const = default;
};
} // namespace CorvaneStore
