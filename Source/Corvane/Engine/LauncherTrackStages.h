#pragma once

#include "Corvane/Engine/TrackRender.h"

namespace Corvane
{
// Beats the segment spans on the timeline.
double launcherSegmentBeats(const BlockRenderContext& context) noexcept;
// The launched clip's MIDI of the segment into the job's track MIDI, with
// the arbitration between the arrangement and the launcher.
void renderLauncherTrackMidi(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept;
// The crossfade of the track's launcher switches on its main buffer.
void applyTrackLauncherDeclick(const TrackRenderJob& job) noexcept;
} // namespace Corvane
