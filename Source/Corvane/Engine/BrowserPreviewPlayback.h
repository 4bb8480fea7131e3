#pragma once

#include "Corvane/Engine/EngineGraph.h"

#include <juce_audio_basics/juce_audio_basics.h>

class HostAudioProcessor;

namespace Corvane
{
struct BlockRenderContext;
struct BrowserMidiPreviewState;

// What the browser MIDI preview's audio side needs of the block.
struct BrowserPreviewBlock
{
    double startBeats = 0.0;
    // The block's tempo (a synced preview) and the engine tempo (a free one).
    double syncedTempo = 120.0;
    double freeTempo = 120.0;
    double sampleRate = 0.0;
    int numSamples = 0;
    bool rolling = false;
    bool contentPreview = false;
    bool recording = false;
    bool enginePreviewLoop = false;
    bool loopEnabled = false;
    // The launcher's next quantisation point at or after startBeats; a
    // synced loop waits for it.
    double quantisedStart = 0.0;
};

// Audio thread: plays one block of the browser MIDI preview into the live
// MIDI buffer and adds the tracks it reached to touched. The preview lock is
// only tried: false when it was busy (the block skips the preview).
bool playBrowserMidiPreview(BrowserMidiPreviewState& preview, const BrowserPreviewBlock& block,
                            juce::MidiBuffer& live, TrackMask& touched) noexcept;

// The render pass's step: plays the preview into the engine's live MIDI
// (live blocks only) and sets the block's preview-target table (the tracks
// that take the live MIDI) and, during a notes preview, the request mask.
void runBrowserMidiPreviewStage(HostAudioProcessor& engine, BlockRenderContext& block) noexcept;
} // namespace Corvane
