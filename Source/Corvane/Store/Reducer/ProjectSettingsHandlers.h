#pragma once

#include "Corvane/Store/Actions/ProjectSettingsActions.h"

namespace CorvaneStore
{
// Stores new global settings and keeps launcher audio clips at their
// duration in seconds when the tempo changed.
AppState applyTempoChange(const AppState& state, const GlobalSettings& global);

bool isLauncherAudioClip(const ContentState& content);
ContentState rescaleLauncherAudioClip(const ContentState& content, double oldBpm, double newBpm);

namespace Handlers
{
AppState reduceAction(const AppState& state, const SetBpmAction& action);
}
} // namespace CorvaneStore
