#include "Corvane/Store/Reducer/FolderNormalization.h"

namespace CorvaneStore
{
// Folders are not editable yet, so there is nothing to repair.
void normalizeTrackFolders(const AppState& previous, AppState& next)
{
    juce::ignoreUnused(previous, next);
}

void normalizeFolderBuses(const AppState& previous, AppState& next)
{
    juce::ignoreUnused(previous, next);
}
} // namespace CorvaneStore
