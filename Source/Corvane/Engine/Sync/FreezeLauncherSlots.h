#pragma once

#include "Corvane/Engine/TrackFreezeRender.h"

#include <functional>
#include <vector>

class HostAudioProcessor;

namespace CorvaneStore
{
struct AppState;

// The launcher clips of one track that a freeze renders, read from the
// project: the store's clip list of the track goes to the engine's
// collection, which builds each clip's isolation on the engine track.
// Message thread.
std::vector<Corvane::TrackFreezeRender::Slot>
collectFreezeLauncherSlots(HostAudioProcessor& engine, const AppState& state, int trackIndex,
                           const std::function<juce::File()>& makeFile);
} // namespace CorvaneStore
