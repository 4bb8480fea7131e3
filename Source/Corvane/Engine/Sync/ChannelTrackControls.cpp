#include "Corvane/Engine/Sync/ChannelTrackControls.h"

#include "Corvane/Engine/Track.h"

namespace Corvane
{
namespace
{
constexpr ChannelControlResult passOn{false, true};
constexpr ChannelControlResult taken{true, false};

Track* trackAt(const EngineTrackSlots& tracks, int slot)
{
    return slot >= 0 && slot < static_cast<int>(tracks.size()) ? tracks[static_cast<size_t>(slot)].get()
                                                               : nullptr;
}
} // namespace

ChannelControlResult applyChannelVolume(const ChannelTrackControl&, int slot, int value,
                                        const EngineTrackSlots& tracks)
{
    auto* track = trackAt(tracks, slot);
    if (track == nullptr)
        return passOn;
    const float level = static_cast<float>(juce::jlimit(0, 127, value)) / 127.0f;
    track->volume.store(level * level);
    return taken;
}

ChannelControlResult applyChannelPan(const ChannelTrackControl&, int slot, int value,
                                     const EngineTrackSlots& tracks)
{
    auto* track = trackAt(tracks, slot);
    if (track == nullptr)
        return passOn;
    track->pan.store(juce::jlimit(-1.0f, 1.0f, static_cast<float>(value - 64) / 63.0f));
    return taken;
}

ChannelControlResult handleChannelController(const ChannelTrackControl& control,
                                             const juce::MidiMessage& message, const EngineTrackSlots& tracks)
{
    if (!message.isController())
        return passOn;
    const int channel = message.getChannel();
    const int number = message.getControllerNumber();
    if (control.controllerHook && control.controllerHook(channel, number))
        return passOn;
    const int slot = channel - 1;
    switch (number)
    {
    case 7:
        return applyChannelVolume(control, slot, message.getControllerValue(), tracks);
    case 10:
        return applyChannelPan(control, slot, message.getControllerValue(), tracks);
    case 64:
    case 120:
    case 123:
        return {true, true};
    default:
        return passOn;
    }
}

ChannelControlResult handleChannelProgramChange(const ChannelTrackControl& control,
                                                const juce::MidiMessage& message,
                                                const EngineTrackSlots& tracks)
{
    if (!message.isProgramChange())
        return passOn;
    const int slot = message.getChannel() - 1;
    auto* track = trackAt(tracks, slot);
    if (track == nullptr || track->instrument != nullptr || track->internalInstrument == nullptr ||
        track->internalInstrumentId.isEmpty())
        return passOn;
    if (control.programHook)
        control.programHook(slot, message.getProgramChangeNumber());
    return taken;
}
} // namespace Corvane
