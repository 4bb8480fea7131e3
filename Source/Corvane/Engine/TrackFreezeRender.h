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

    static bool renderTrack(HostAudioProcessor& engine, int trackIndex, const juce::File& file,
                            double& lengthSeconds, const TempoMap& tempo, std::vector<Slot>& slots,
                            const std::function<bool(double)>& progress, juce::String& error);
    static std::vector<RenderedSlot> renderedSlots(const std::vector<Slot>& slots);
    static void deleteSlotFiles(const std::vector<Slot>& slots);
};
} // namespace Corvane
