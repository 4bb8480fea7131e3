#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class HostAudioProcessor;
struct TrackRenderIsolation;

namespace Corvane
{
class TempoMap;

// Renders a track's arrangement and each of its launcher clips to WAV files
// on a worker thread, through the engine's offline track capture. Committing
// the freeze to the project is the caller's.
class TrackFreezeRender
{
public:
    struct Slot
    {
        std::int64_t contentId = 0;
        std::shared_ptr<const TrackRenderIsolation> isolation;
        double lengthBeats = 0.0;
        bool loop = false;
        juce::File file;
        double sampleRate = 0.0;
        double lengthSeconds = 0.0;
        bool rendered = false;
    };

    struct RenderedSlot
    {
        std::int64_t contentId = 0;
        juce::String filePath;
        double sampleRate = 0.0;
        double lengthSeconds = 0.0;
    };

    // What the project says of one clip listed on the track, in the track's
    // order; the sync fills it from the store.
    struct LauncherClip
    {
        std::int64_t contentId = 0;
        std::int32_t launcherScene = -1;
        bool launcherLoop = true;
        double lengthBeats = 0.0;
        double loopLengthBeats = 0.0;
    };

    // Message thread: the track's launcher clips that can be rendered, each
    // with its isolation and the file makeFile names. trackCount is the
    // number of tracks in the project.
    static std::vector<Slot> collectLauncherSlots(HostAudioProcessor& engine, int trackCount, int trackIndex,
                                                  const std::vector<LauncherClip>& clips,
                                                  const std::function<juce::File()>& makeFile);
    static bool renderTrack(HostAudioProcessor& engine, int trackIndex, const juce::File& file,
                            double& lengthSeconds, const TempoMap& tempo, std::vector<Slot>& slots,
                            const std::function<bool(double)>& progress, juce::String& error);
    static std::vector<RenderedSlot> renderedSlots(const std::vector<Slot>& slots);
    static void deleteSlotFiles(const std::vector<Slot>& slots);
};
} // namespace Corvane
