#include "Corvane/Engine/BrowserPreviewPlayback.h"

#include "Corvane/Engine/EnginePreviewState.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/LaunchQuantisation.h"
#include "Corvane/Engine/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
void addNoteOffs(std::array<std::uint16_t, 128>& table, juce::MidiBuffer& midi, int position) noexcept
{
    for (int note = 0; note < 128; ++note)
    {
        const auto bits = table[static_cast<size_t>(note)];
        for (int c = 0; c < 16; ++c)
            if (((bits >> c) & 1u) != 0)
                midi.addEvent(juce::MidiMessage::noteOff(c + 1, note, static_cast<juce::uint8>(0)), position);
    }
    table.fill(0);
}

// The events stay in place: the message side empties them at its next start,
// so nothing is freed on the audio thread.
void endPreview(BrowserMidiPreviewState& preview) noexcept
{
    preview.heldNotes.fill(0);
    preview.readIndex = 0;
    preview.playhead.store(0.0, std::memory_order_relaxed);
    preview.endBeat = -1.0;
    preview.synced.store(false, std::memory_order_relaxed);
    preview.loops.store(false, std::memory_order_relaxed);
    preview.active.store(false, std::memory_order_release);
    preview.touchedTracks.markRead();
}

void trackHeld(BrowserMidiPreviewState& preview, const juce::MidiMessage& message) noexcept
{
    const auto* data = message.getRawData();
    if (message.getRawDataSize() < 3 || data[0] < 0x80 || data[0] > 0x9F || data[1] >= 128)
        return;
    const auto bit = static_cast<std::uint16_t>(1u << (data[0] & 0x0F));
    auto& entry = preview.heldNotes[data[1]];
    if ((data[0] & 0xF0) == 0x90 && data[2] > 0)
        entry = static_cast<std::uint16_t>(entry | bit);
    else
        entry = static_cast<std::uint16_t>(entry & ~bit);
}

void play(BrowserMidiPreviewState& preview, const BrowserPreviewBlock& block, juce::MidiBuffer& live,
          TrackMask& touched) noexcept
{
    const bool synced = preview.synced.load(std::memory_order_relaxed);
    const int n = block.numSamples;
    const double tempo = synced ? block.syncedTempo : block.freeTempo;
    const double rate =
        block.sampleRate > 0.0 ? (tempo <= 1e-6 ? 2.0 : tempo / 60.0) / block.sampleRate : 0.0;
    double playhead = preview.playhead.load(std::memory_order_relaxed);
    if (preview.restartRequested.exchange(false, std::memory_order_acq_rel))
    {
        playhead = 0.0;
        if (synced && preview.loops.load(std::memory_order_relaxed) &&
            block.startBeats < block.quantisedStart)
            playhead = block.startBeats - block.quantisedStart;
        preview.readIndex = 0;
    }
    const auto count = static_cast<std::int32_t>(preview.events.size());
    const double end =
        preview.endBeat > 0.0 ? preview.endBeat : (count > 0 ? preview.events.back().beat : 0.0);
    const bool looping = (synced ? preview.loops.load(std::memory_order_relaxed) || block.enginePreviewLoop
                                 : block.enginePreviewLoop || block.loopEnabled) &&
                         end > 0.0;
    double span = n * rate;
    const int last = std::max(n, 1) - 1;
    if (span > 0.0 && rate > 0.0)
    {
        double position = playhead;
        double consumed = 0.0;
        int wraps = 0;
        while (span > 0.0)
        {
            const bool wrap = looping && end <= position + span;
            const double limit = looping ? std::min(end, position + span) : position + span;
            while (preview.readIndex < count &&
                   preview.events[static_cast<size_t>(preview.readIndex)].beat < limit)
            {
                const auto& event = preview.events[static_cast<size_t>(preview.readIndex)];
                const auto sample = std::llround((event.beat - position + consumed) / rate);
                live.addEvent(event.message, static_cast<int>(std::clamp<long long>(sample, 0, last)));
                trackHeld(preview, event.message);
                ++preview.readIndex;
            }
            if (!wrap)
            {
                playhead = limit;
                break;
            }
            preview.readIndex = 0;
            if (wraps > 62)
                break;
            const double used = std::max(limit - position, 0.0);
            span -= used;
            consumed += used;
            position = 0.0;
            ++wraps;
            playhead = 0.0;
        }
    }
    preview.playhead.store(playhead, std::memory_order_relaxed);
    if (!looping && preview.readIndex >= count)
    {
        // Run out: what still sounds stops on the block's last sample.
        addNoteOffs(preview.heldNotes, live, last);
        touched |= preview.touchedTracks.newestUnread();
        endPreview(preview);
    }
}
} // namespace

bool playBrowserMidiPreview(BrowserMidiPreviewState& preview, const BrowserPreviewBlock& block,
                            juce::MidiBuffer& live, TrackMask& touched) noexcept
{
    if (!preview.tryLock())
        return false;
    if (preview.stopRequested.load(std::memory_order_acquire))
    {
        addNoteOffs(preview.notesToRelease, live, 0);
        touched |= preview.releaseTrackMask;
        preview.releaseTrackMask.reset();
        preview.stopRequested.store(false, std::memory_order_relaxed);
    }
    else if (preview.active.load(std::memory_order_acquire))
    {
        if (preview.synced.load(std::memory_order_relaxed))
        {
            const bool owned = block.rolling && !block.contentPreview;
            if (owned && !block.recording)
            {
                play(preview, block, live, touched);
            }
            else
            {
                if (owned)
                {
                    addNoteOffs(preview.heldNotes, live, 0);
                    touched |= preview.touchedTracks.newestUnread();
                }
                endPreview(preview);
            }
        }
        else if (!block.rolling)
        {
            play(preview, block, live, touched);
        }
        else
        {
            endPreview(preview);
        }
    }
    preview.release();
    return true;
}

void runBrowserMidiPreviewStage(HostAudioProcessor& engine, BlockRenderContext& block) noexcept
{
    auto& io = engine.midiIo;
    io.previewTouched.reset();
    if (block.offline == 0)
    {
        BrowserPreviewBlock preview;
        preview.startBeats = block.startBeats;
        preview.syncedTempo = block.tempo;
        preview.freeTempo = engine.tempoBpm.load(std::memory_order_relaxed);
        preview.sampleRate = block.sampleRate;
        preview.numSamples = block.numSamples;
        preview.rolling = block.rolling != 0;
        preview.contentPreview = block.contentPreview != 0;
        preview.recording = engine.recording.load(std::memory_order_relaxed);
        preview.enginePreviewLoop = engine.previewLooping.load(std::memory_order_relaxed);
        preview.loopEnabled = engine.loopEnabled.load(std::memory_order_relaxed);
        preview.quantisedStart = block.meterMap != nullptr
                                     ? nextLaunchBeat(4, *block.meterMap, block.startBeats, 1e-6)
                                     : block.startBeats;
        playBrowserMidiPreview(engine.browserMidiPreview, preview, io.focusedLive, io.previewTouched);
    }
    io.previewTargets = io.previewTouched;
    io.previewTargets |= engine.newestPreviewTrackMask();
    io.previewTouched.reset();
    block.previewRequestMask.reset();
    if (block.contentPreview != 0 && block.previewKind == 1)
        block.previewRequestMask = engine.editorPreviewMaskRing.newestUnread();
}
} // namespace Corvane
