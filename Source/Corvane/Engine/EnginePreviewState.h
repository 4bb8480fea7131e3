#pragma once

#include "Corvane/Engine/EngineGraph.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Track;

namespace Corvane
{
// A 128-bit track mask handed from one writer to lock-free readers through
// four sequence-locked slots: slot (w + 1) mod 4 gets sequence 2w + 1, the
// words, then 2w + 2, and the write count becomes w + 1.
class TrackMaskRing
{
public:
    void publish(const TrackMask& mask) noexcept;
    // The newest published mask; zero before the first.
    TrackMask newest() const noexcept;
    // The newest mask while it is unread (write count above read count).
    TrackMask newestUnread() const noexcept;
    // Raises the read count to the write count, never lowering it.
    void markRead() noexcept;
    std::uint64_t writeCount() const noexcept { return written.load(std::memory_order_acquire); }

private:
    struct Slot
    {
        std::atomic<std::uint64_t> sequence{0};
        std::atomic<std::uint64_t> low{0};
        std::atomic<std::uint64_t> high{0};
    };
    std::array<Slot, 4> slots;
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> read{0};
};

// One event of a browser MIDI preview: quarter notes from the preview start.
struct BrowserPreviewEvent
{
    double beat = 0.0;
    juce::MidiMessage message;
};

// The browser MIDI preview shared by the message side (start and stop) and
// the audio thread, which plays it. The message side spins for the lock;
// the audio thread only tries it and skips a block when it is held.
struct BrowserMidiPreviewState
{
    bool tryLock() noexcept { return lock.exchange(1, std::memory_order_acquire) == 0; }
    void acquire() noexcept;
    void release() noexcept { lock.exchange(0, std::memory_order_release); }
    // Lock held: every held note goes to the release table, the tracks the
    // preview reached to the release mask, and the audio thread is asked to
    // send the note-offs.
    void releaseRunning() noexcept;
    // Lock held: back to an empty preview.
    void resetLocked(bool syncedPreview, bool loopPreview, bool restart) noexcept;

    std::atomic<std::uint32_t> lock{0};
    std::atomic<bool> active{false};
    std::atomic<bool> synced{false};
    std::atomic<bool> loops{false};
    std::atomic<bool> restartRequested{false};
    std::atomic<bool> stopRequested{false};
    std::vector<BrowserPreviewEvent> events;
    std::int32_t readIndex = 0;
    std::atomic<double> playhead{0.0};
    double endBeat = -1.0;
    // Entry n: bit c set while note n sounds on MIDI channel c + 1.
    std::array<std::uint16_t, 128> heldNotes{};
    std::array<std::uint16_t, 128> notesToRelease{};
    TrackMask releaseTrackMask;
    TrackMaskRing touchedTracks;
};

// The temporary track that auditions a track preset, outside the 128 slots.
struct TrackPresetPreview
{
    // Takes the track out (the preview stops at once).
    std::unique_ptr<Track> takeTrack() noexcept;

    std::unique_ptr<Track> previewTrack;
    std::atomic<std::uint8_t> previewActive{0};
    std::atomic<std::int64_t> previewSamplesRemaining{0};
    juce::MidiBuffer previewPendingMidi;
    std::atomic<std::uint8_t> previewInstrumentCrashed{0};
    juce::MidiBuffer effectMidi;
    juce::MidiBuffer silencingMidi;
    juce::AudioBuffer<float> silencingScratch;
};

// Runs a removed preview track's built-in instrument over one silent block
// with all-notes-off and all-sound-off on every channel.
void silencePreviewInstrument(Track& track);
// All-notes-off and all-sound-off, value 0, on channels 1 to 16 at sample 0.
void fillChannelSilence(juce::MidiBuffer& midi);

// What the user interface holds down on a track, for its key displays.
struct UiHeldNote
{
    std::int32_t trackIndex = 0;
    std::int32_t subAddress = 0;
    std::int32_t note = 0;
    std::int32_t channel = 1;
    float velocity = 0.0f;
};
} // namespace Corvane
