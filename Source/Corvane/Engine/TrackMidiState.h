#pragma once

#include "Corvane/Engine/BlockCounter.h"
#include "Corvane/Engine/EngineGraph.h"
#include "Corvane/Engine/MidiOutputRing.h"
#include "Corvane/Engine/PublishedPayload.h"
#include "Corvane/Engine/TrackMidiNotes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

namespace Corvane
{
constexpr int midiTrackCount = 128;

// A hardware input a track listens to; channel 0 takes every channel.
struct MidiInputFilterEntry
{
    juce::String sourceName;
    std::int32_t channel = 0;
};
using MidiInputFilter = std::vector<MidiInputFilterEntry>;

// The MIDI and instrument-output state of one engine track that the render
// keeps from block to block. One job per track touches the tables, so they
// need no locks; the atomics are shared with the message thread.
struct TrackMidiState
{
    NoteStateTable clipNotes;
    NoteStateTable liveNotes;
    NoteStateTable pendingNoteOffs;
    std::uint8_t pendingNoteOffsArmed = 0;
    std::int32_t generationPlayed = 0;
    std::atomic<std::int32_t> unarmedNoteOnCount{0};
    PublishedPayload<MidiInputFilter> inputFilter;
    MidiCaptureRing captureRing;

    // Instrument output: automation writes the NaN-or-value pair each block;
    // the render turns it into the effective values and the ramps' last values.
    std::atomic<float> automatedInstrumentGainDb{std::numeric_limits<float>::quiet_NaN()};
    std::atomic<float> automatedInstrumentPan{std::numeric_limits<float>::quiet_NaN()};
    float effectiveInstrumentGainDb = 0.0f;
    float effectiveInstrumentPan = 0.0f;
    std::atomic<float> displayedInstrumentGain{-1.0f};
    std::atomic<float> displayedInstrumentPan{-1.0f};
    float lastInstrumentGain = std::numeric_limits<float>::quiet_NaN();
    float lastInstrumentPan = std::numeric_limits<float>::quiet_NaN();
    std::atomic<float> instrumentLoad{-1.0f};
};

// MIDI one track sends to another while rendering; merged on the audio thread.
struct RoutedMidiRecord
{
    std::int32_t destination = -1;
    std::int32_t position = 0;
    std::uint8_t size = 0;
    std::uint8_t later = 0;
    std::uint8_t bytes[16] = {};
};

struct RoutedMidiList
{
    static constexpr int capacity = 256;
    std::array<RoutedMidiRecord, capacity> records;
    std::int32_t count = 0;
    std::int32_t overflow = 0;
};

// The engine's MIDI crossing between tracks and blocks: what each track
// receives this pass (live) and in the next block (pending), the hardware
// events of the block, and the external output ring.
struct EngineMidiState
{
    std::array<juce::MidiBuffer, midiTrackCount> live;
    std::array<juce::MidiBuffer, midiTrackCount> pending;
    std::array<std::uint8_t, midiTrackCount> taken{};
    // Live input of the focused track, rebuilt each block.
    juce::MidiBuffer focusedLive;
    juce::MidiBuffer controllerMidi;
    juce::MidiBuffer uiQueue;
    juce::CriticalSection uiQueueLock;
    // The device events of the block go to its first segment only.
    bool firstSegment = true;
    // Tracks the browser MIDI preview reached this block, and the tracks
    // that take the live MIDI because of it.
    TrackMask previewTouched;
    TrackMask previewTargets;
    MidiOutputRing outputRing;
    DefaultMidiOutputCallback defaultOutput;
    NamedMidiOutputCallback namedOutput;
    std::atomic<std::uint32_t> routedDropCount{0};

    EngineMidiState();
};
} // namespace Corvane
