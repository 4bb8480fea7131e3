#include "Corvane/Engine/TrackFreezeRender.h"

#include "Corvane/Engine/BounceRanges.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Music/MusicalTimeMaps.h"
#include "Corvane/Music/TempoMap.h"

namespace Corvane
{
std::vector<TrackFreezeRender::Slot>
TrackFreezeRender::collectLauncherSlots(HostAudioProcessor& engine, int trackCount, int trackIndex,
                                        const std::vector<LauncherClip>& clips,
                                        const std::function<juce::File()>& makeFile)
{
    std::vector<Slot> slots;
    if (trackIndex < 0 || trackIndex >= trackCount || trackIndex >= HostAudioProcessor::trackSlotCount)
        return slots;
    auto* track = engine.trackSlots[static_cast<size_t>(trackIndex)].get();
    if (track == nullptr)
        return slots;
    const MusicalTimeMaps maps{engine.tempoMap, engine.meterMap};
    for (const auto& clip : clips)
    {
        if (clip.launcherScene < 0)
            continue;
        Slot slot;
        slot.contentId = clip.contentId;
        slot.loop = clip.launcherLoop;
        slot.lengthBeats = clip.loopLengthBeats >= 0.0625 && clip.loopLengthBeats < clip.lengthBeats - 1e-9
                               ? clip.loopLengthBeats
                               : clip.lengthBeats;
        if (!(slot.lengthBeats > 0.0))
            continue;
        slot.isolation = track->makeLauncherSlotRenderIsolation(clip.contentId, slot.loop, maps.tempo);
        if (slot.isolation == nullptr)
            continue;
        slot.file = makeFile ? makeFile() : juce::File();
        if (slot.file == juce::File())
            continue;
        slots.push_back(std::move(slot));
    }
    return slots;
}

bool TrackFreezeRender::renderTrack(HostAudioProcessor& engine, int trackIndex, const juce::File& file,
                                    double& lengthSeconds, const TempoMap& tempo, std::vector<Slot>& slots,
                                    const std::function<bool(double)>& progress, juce::String& error)
{
    const double steps = static_cast<double>(slots.size() + 1);
    auto stepProgress = [&progress, steps](int step)
    {
        return [&progress, steps, step](double x)
        {
            if (!progress)
                return true;
            return progress((juce::jlimit(0.0, 1.0, x) + static_cast<double>(step)) / steps);
        };
    };

    if (!engine.freezeTrackToFile(trackIndex, file, stepProgress(0), error, &lengthSeconds))
        return false;

    for (size_t i = 0; i < slots.size(); ++i)
    {
        auto& slot = slots[i];
        const double seconds = tempo.beatsToSeconds(slot.loop ? 2.0 * slot.lengthBeats : slot.lengthBeats);
        const double renderLength = slot.loop ? seconds : seconds + 0.25;
        HostAudioProcessor::TrackCapture capture;
        if (!engine.renderTrackCapture(trackIndex, 0.0, renderLength, slot.isolation,
                                       stepProgress(static_cast<int>(i) + 1), error, capture))
        {
            if (error == "Render cancelled.")
                error = "Freeze cancelled.";
            return false;
        }
        Bounce::Capture view;
        view.buffer = capture.buffer.get();
        view.offset = static_cast<int>(capture.offset);
        view.length = static_cast<int>(capture.length);
        view.startSample = capture.startSample;
        view.sampleRate = capture.sampleRate;
        const auto kept = slot.loop ? Bounce::keptLoop(tempo, view, 0.0, slot.lengthBeats, slot.lengthBeats)
                                    : Bounce::keptRange(tempo, view, 0.0, slot.lengthBeats);
        if (!kept.ok)
            continue;
        if (!HostAudioProcessor::writeCaptureToWavFile(slot.file, *capture.buffer, view.offset + kept.start,
                                                       kept.length, error, capture.sampleRate))
            return false;
        slot.sampleRate = capture.sampleRate;
        slot.lengthSeconds = static_cast<double>(kept.length) / capture.sampleRate;
        slot.rendered = true;
        // The capture is released here, before the next slot renders.
    }
    if (progress)
        progress(1.0);
    return true;
}

std::vector<TrackFreezeRender::RenderedSlot> TrackFreezeRender::renderedSlots(const std::vector<Slot>& slots)
{
    std::vector<RenderedSlot> result;
    for (const auto& slot : slots)
        if (slot.rendered)
            result.push_back(
                {slot.contentId, slot.file.getFullPathName(), slot.sampleRate, slot.lengthSeconds});
    return result;
}

void TrackFreezeRender::deleteSlotFiles(const std::vector<Slot>& slots)
{
    for (const auto& slot : slots)
        slot.file.deleteFile();
}
} // namespace Corvane
