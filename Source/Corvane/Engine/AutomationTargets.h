#pragma once

#include "Corvane/Engine/AutomationLane.h"
#include "Corvane/Engine/AutomationWriteMask.h"

#include <array>
#include <cstdint>

namespace juce
{
class MidiBuffer;
}

class Track;

namespace Corvane
{
class InternalInstrumentProcessor;
class InternalMidiEffectProcessor;
struct ParameterInfo;
struct ParameterSpec;

// What an automation lane's parameter id addresses. The numbers are part of
// the engine's contract with its appliers; never renumber them.
enum class AutomationTargetKind : std::int32_t
{
    None = 0,
    TrackVolume = 1,
    TrackPan = 2,
    SurroundAzimuth = 3,
    SurroundElevation = 4,
    SurroundWidth = 5,
    SurroundLfe = 6,
    MidiPitchBend = 7,
    MidiModWheel = 8,
    MidiChannelPressure = 9,
    MidiPolyPressure = 10,
    MidiController = 11,
    MasterVolume = 12,
    MasterPan = 13,
    InstrumentPostVolume = 14,
    InstrumentPostPan = 15,
    EffectSlotMix = 16,
    EffectSlotPan = 17,
    MasterEffectSlotMix = 18,
    MasterEffectSlotPan = 19
};

// A parsed parameter id; every field but the kind is -1 when unused.
struct AutomationTarget
{
    AutomationTargetKind kind = AutomationTargetKind::None;
    std::int32_t midiNumber = -1;
    std::int32_t instrumentParamIndex = -1;
    std::int32_t instrumentParamNameStart = -1;
    std::int32_t effectSlot = -1;
    std::int32_t effectParamIndex = -1;
    std::int32_t effectParamNameStart = -1;
    std::int32_t masterEffectSlot = -1;
    std::int32_t masterEffectParamIndex = -1;
    std::int32_t masterEffectParamNameStart = -1;
    std::int32_t midiEffectSlot = -1;
    std::int32_t midiEffectParamNameStart = -1;
};

// Where in its lane an entry was read, and up to which lane beat it holds.
struct AutomationLaneCursor
{
    const AutomationLane* lane = nullptr;
    double laneBeat = 0.0;
    double validUntil = 0.0;
};

// One lane collected for a block.
struct AutomationTargetEntry
{
    const AutomationLane* lane = nullptr;
    AutomationTarget target;
    float value = 0.5f; // at the block start, normalised
    AutomationLaneCursor cursor;
};

// One track's (or the master's) lanes for one block; lives in the render
// scratch and is refilled every block, so it never allocates.
struct AutomationTargetList
{
    static constexpr int capacity = 256;

    void clear(const AutomationWriteMask* mask, std::int32_t index) noexcept
    {
        count = 0;
        writeMask = mask;
        trackIndex = index;
    }

    std::array<AutomationTargetEntry, capacity> entries{};
    std::int32_t count = 0;
    const AutomationWriteMask* writeMask = nullptr; // null: nothing is written live
    std::int32_t trackIndex = -1;                   // -1 the master
};

// Allocation-free; any thread.
AutomationTarget parseAutomationTarget(const juce::String& parameterId) noexcept;

// Appends the lanes with points, read at beat (lane time = timeline beats).
void collectTrackAutomation(AutomationTargetList& list, const std::vector<AutomationLane>& lanes,
                            double beat) noexcept;
// Appends the lanes of the notes clips that hold beat (minus infinity
// collects nothing). Returns the last value read.
float collectClipAutomation(const Track& track, AutomationTargetList& list, double beat) noexcept;

// The controller changes of a mod-wheel or controller lane inside the block.
void emitAutomationMidiChanges(const AutomationTarget& target, const AutomationLane* lane, int numSamples,
                               int sampleLimit, int channel, juce::MidiBuffer& midi, double startLaneBeat,
                               double blockBeats, double validUntil, float startValue) noexcept;

// Set the built-in parameter whose id is the part of parameterId from
// nameStart on; null when none matches. The value maps onto its range.
const ParameterInfo* setNamedInstrumentParameter(InternalInstrumentProcessor& instrument,
                                                 const juce::String& parameterId, int nameStart,
                                                 float value) noexcept;
const ParameterSpec* setNamedMidiEffectParameter(InternalMidiEffectProcessor& effect,
                                                 const juce::String& parameterId, int nameStart,
                                                 float value) noexcept;

// Whether the code points of text from start on equal other's, exactly.
bool idTailEquals(const juce::String& text, int start, const juce::String& other) noexcept;
} // namespace Corvane
