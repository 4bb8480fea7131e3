#include "Corvane/Engine/EnginePreviewState.h"

#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Engine/Track.h"

#include <thread>

namespace Corvane
{
void TrackMaskRing::publish(const TrackMask& mask) noexcept
{
    const auto w = written.load(std::memory_order_relaxed);
    auto& slot = slots[static_cast<size_t>((w + 1) % 4)];
    slot.sequence.store(2 * w + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.low.store(mask.words[0], std::memory_order_relaxed);
    slot.high.store(mask.words[1], std::memory_order_relaxed);
    slot.sequence.store(2 * w + 2, std::memory_order_release);
    written.store(w + 1, std::memory_order_release);
}

TrackMask TrackMaskRing::newest() const noexcept
{
    TrackMask mask;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto w = written.load(std::memory_order_acquire);
        if (w == 0)
            return mask;
        const auto& slot = slots[static_cast<size_t>(w % 4)];
        const auto before = slot.sequence.load(std::memory_order_acquire);
        const auto low = slot.low.load(std::memory_order_relaxed);
        const auto high = slot.high.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        const auto after = slot.sequence.load(std::memory_order_relaxed);
        if (before == 2 * w && after == 2 * w)
        {
            mask.words[0] = low;
            mask.words[1] = high;
            return mask;
        }
    }
    return mask;
}

TrackMask TrackMaskRing::newestUnread() const noexcept
{
    if (written.load(std::memory_order_acquire) <= read.load(std::memory_order_acquire))
        return {};
    return newest();
}

void TrackMaskRing::markRead() noexcept
{
    const auto target = written.load(std::memory_order_acquire);
    auto current = read.load(std::memory_order_relaxed);
    while (current < target && !read.compare_exchange_weak(current, target, std::memory_order_acq_rel))
    {
    }
}

//==============================================================================
void BrowserMidiPreviewState::acquire() noexcept
{
    while (!tryLock())
        std::this_thread::yield();
}

void BrowserMidiPreviewState::releaseRunning() noexcept
{
    for (size_t n = 0; n < heldNotes.size(); ++n)
    {
        notesToRelease[n] |= heldNotes[n];
        heldNotes[n] = 0;
    }
    const auto touched = touchedTracks.newestUnread();
    releaseTrackMask.words[0] |= touched.words[0];
    releaseTrackMask.words[1] |= touched.words[1];
    stopRequested.store(true, std::memory_order_release);
}

void BrowserMidiPreviewState::resetLocked(bool syncedPreview, bool loopPreview, bool restart) noexcept
{
    events.clear();
    readIndex = 0;
    playhead.store(0.0, std::memory_order_relaxed);
    endBeat = -1.0;
    active.store(false, std::memory_order_relaxed);
    synced.store(syncedPreview, std::memory_order_relaxed);
    loops.store(loopPreview, std::memory_order_relaxed);
    restartRequested.store(restart, std::memory_order_release);
    heldNotes.fill(0);
}

//==============================================================================
std::unique_ptr<Track> TrackPresetPreview::takeTrack() noexcept
{
    previewActive.exchange(0);
    previewPendingMidi.clear();
    return std::move(previewTrack);
}

void fillChannelSilence(juce::MidiBuffer& midi)
{
    midi.clear();
    for (int channel = 1; channel <= 16; ++channel)
    {
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, 123, 0), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, 120, 0), 0);
    }
}

void silencePreviewInstrument(Track& track)
{
    if (track.internalInstrument == nullptr)
        return;
    juce::AudioBuffer<float> silent(2, 256);
    silent.clear();
    juce::MidiBuffer midi;
    fillChannelSilence(midi);
    track.internalInstrument->process(silent, midi);
}
} // namespace Corvane
