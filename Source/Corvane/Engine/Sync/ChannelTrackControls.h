#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <memory>

class Track;

namespace Corvane
{
// Channel-per-track mode: MIDI channel c addresses engine track slot c - 1.
// Owned by the shell's MIDI input handler.
struct ChannelTrackControl
{
    bool enabled = false;
    // True when the controller is taken by something else (a controller link).
    std::function<bool(int midiChannel, int controller)> controllerHook;
    std::function<void(int slot, int program)> programHook;
};

// What the handler does next with the message.
struct ChannelControlResult
{
    bool consumed = false;
    bool forward = true;
    bool operator==(const ChannelControlResult&) const = default;
};

using EngineTrackSlots = std::array<std::unique_ptr<Track>, 128>;

// Writes straight into the engine track; the next sync pass sets volume and
// pan back to the project's. The caller keeps slot moves away while it
// calls (the sync moves tracks only on the message thread).
ChannelControlResult applyChannelVolume(const ChannelTrackControl& control, int slot, int value,
                                        const EngineTrackSlots& tracks);
ChannelControlResult applyChannelPan(const ChannelTrackControl& control, int slot, int value,
                                     const EngineTrackSlots& tracks);
// Controller dispatch: the hook first, then 7 and 10; 64, 120, 123 consumed
// and forwarded. The engine track keeps no expression level, so 11 goes on
// to the engine like any other controller.
ChannelControlResult handleChannelController(const ChannelTrackControl& control,
                                             const juce::MidiMessage& message,
                                             const EngineTrackSlots& tracks);
ChannelControlResult handleChannelProgramChange(const ChannelTrackControl& control,
                                                const juce::MidiMessage& message,
                                                const EngineTrackSlots& tracks);
} // namespace Corvane
