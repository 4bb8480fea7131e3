#pragma once

#include "Corvane/Store/Actions/ContentActions.h"
#include "Corvane/Store/Actions/ContentEditingActions.h"

namespace CorvaneStore::Handlers
{
// Edits of what a clip holds. Most of them are written into every clip of
// the alias group, so clips that share material stay identical.
AppState reduceAction(const AppState& state, const SetContentNotesAction& action);
AppState reduceAction(const AppState& state, const SetContentSelectedNotesAction& action);
AppState reduceAction(const AppState& state, const SetContentClipAutomationAction& action);
AppState reduceAction(const AppState& state, const SetContentSingerLyricsAction& action);
AppState reduceAction(const AppState& state, const SetContentSingerLyricGroupsAction& action);
AppState reduceAction(const AppState& state, const SetContentSingerPhonemeOverridesAction& action);
AppState reduceAction(const AppState& state, const SetContentSingerPhonemeTimingAction& action);
AppState reduceAction(const AppState& state, const SetContentSingerSubbankAction& action);
AppState reduceAction(const AppState& state, const SetContentSingerRenderedAudioAction& action);
AppState reduceAction(const AppState& state, const SetSampleGainAction& action);
AppState reduceAction(const AppState& state, const SetContentFadesAction& action);
AppState reduceAction(const AppState& state, const ModifySampleBufferAction& action);
AppState reduceAction(const AppState& state, const ReplaceSampleSourceAction& action);
AppState reduceAction(const AppState& state, const SetSamplePlaybackOptionsAction& action);
AppState reduceAction(const AppState& state, const SetSliceMarkersAction& action);
AppState reduceAction(const AppState& state, const SetPitchEditsAction& action);
AppState reduceAction(const AppState& state, const SetContentGeneratorConfigAction& action);
AppState reduceAction(const AppState& state, const RegenerateGeneratedContentAction& action);
AppState reduceAction(const AppState& state, const ConvertGeneratedContentToManualAction& action);
} // namespace CorvaneStore::Handlers
