#include "Corvane/Engine/TrackAutomation.h"

#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Engine/AutomationTargets.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/ModulationRoutines.h"
#include "Corvane/Engine/TrackRender.h"
#include "Corvane/Music/TempoMap.h"

#include <cmath>
#include <limits>

namespace Corvane
{
namespace
{
double endBeatsOf(const BlockRenderContext& context) noexcept
{
    if (context.tempoMap != nullptr && context.tempoMap->rampAtBeat(context.startBeats))
        return context.tempoMap->secondsToBeats(context.endSeconds);
    return context.startBeats + (context.endSeconds - context.startSeconds) * context.tempo / 60.0;
}
} // namespace

void collectTrackRenderAutomation(HostAudioProcessor& engine, const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    const auto& context = *job.context;
    auto& track = *job.track;
    auto& scratch = *job.scratch;
    auto& list = scratch.automation;

    const auto* mask = engine.writeMaskPayload.current();
    list.clear(mask != nullptr && !mask->entries.empty() ? mask : nullptr, job.trackIndex);
    scratch.automationHasLanes = false;

    const double beat = context.startBeats;
    double clipBeat = beat;
    if (track.launcherState.launcherMode != 0 && context.offline == 0 && context.contentPreview == 0)
        clipBeat = -std::numeric_limits<double>::infinity();

    if (context.contentPreview == 0)
        if (const auto* lanes = track.publishedAutomationLanes.current(); lanes != nullptr && !lanes->empty())
        {
            scratch.automationHasLanes = true;
            collectTrackAutomation(list, *lanes, beat);
        }
    collectClipAutomation(track, list, clipBeat);
}

void applyTrackAutomation(const TrackRenderJob& job, const AutomationTargetList& list, int forcedChannel,
                          juce::MidiBuffer& trackMidi) noexcept
{
    if (!job.isValid())
        return;
    auto& track = *job.track;
    const auto& context = *job.context;
    const int channel = forcedChannel >= 1 && forcedChannel <= 16 ? forcedChannel : 1;
    auto* builtIn = track.internalInstrument.get();
    if (builtIn != nullptr)
    {
        builtIn->beginBlock();
        builtIn->beginAutomationFrame();
    }
    const double blockBeats =
        context.rolling != 0 && context.contentPreview == 0 ? endBeatsOf(context) - context.startBeats : 0.0;
    const int samplesToEnd =
        context.endInBlock != 0 && context.endOffset >= 0 ? context.endOffset : context.numSamples;
    auto* hosted = track.instrumentQuarantined.load(std::memory_order_relaxed) ? nullptr : track.instrument;
    static const juce::String noId;

    for (int i = 0; i < list.count; ++i)
    {
        const auto& entry = list.entries[static_cast<size_t>(i)];
        const auto& target = entry.target;
        const float value = entry.value;
        addAutomationMidiEvent(target, channel, trackMidi, 0, value);
        if (entry.lane != nullptr)
            emitAutomationMidiChanges(target, entry.lane, context.numSamples, samplesToEnd, channel,
                                      trackMidi, entry.cursor.laneBeat, blockBeats, entry.cursor.validUntil,
                                      value);
        if (builtIn != nullptr && target.instrumentParamNameStart >= 0)
        {
            const auto& id = entry.lane != nullptr ? entry.lane->parameterId : noId;
            if (const auto* parameter =
                    setNamedInstrumentParameter(*builtIn, id, target.instrumentParamNameStart, value))
                builtIn->setAutomationValue(parameter->id, value);
        }
        if (target.instrumentParamIndex >= 0 && hosted != nullptr)
            setHostedParameterFromEngine(*hosted, target.instrumentParamIndex, value);
        if (target.kind == AutomationTargetKind::InstrumentPostPan)
            track.midiState.automatedInstrumentPan.store(juce::jlimit(-1.0f, 1.0f, value * 2.0f - 1.0f),
                                                         std::memory_order_relaxed);
        else if (target.kind == AutomationTargetKind::InstrumentPostVolume)
            track.midiState.automatedInstrumentGainDb.store(
                juce::jlimit(-60.0f, 20.0f, value * 80.0f - 60.0f), std::memory_order_relaxed);
    }
    if (builtIn != nullptr)
        builtIn->endAutomationFrame();
}

void applyMixAutomation(TrackRenderResult& result, const TrackRenderJob& job,
                        const AutomationTargetList& list) noexcept
{
    if (!job.isValid())
        return;
    float gain = job.volume * job.secondGain;
    float pan = job.pan;
    float surround[4] = {job.surroundAzimuth, job.surroundElevation, job.surroundWidth, job.surroundLfeSend};
    bool gainAutomated = false, panAutomated = false;
    bool surroundAutomated[4] = {};
    for (int i = 0; i < list.count; ++i)
    {
        const auto& entry = list.entries[static_cast<size_t>(i)];
        const float v = entry.value;
        switch (entry.target.kind)
        {
        case AutomationTargetKind::TrackVolume:
            gain = 2.0f * v * job.secondGain;
            gainAutomated = true;
            break;
        case AutomationTargetKind::TrackPan:
            pan = 2.0f * v - 1.0f;
            panAutomated = true;
            break;
        case AutomationTargetKind::SurroundAzimuth:
            surround[0] = v * 360.0f - 180.0f;
            surroundAutomated[0] = true;
            break;
        case AutomationTargetKind::SurroundElevation:
            surround[1] = v * 90.0f;
            surroundAutomated[1] = true;
            break;
        case AutomationTargetKind::SurroundWidth:
            surround[2] = v * 180.0f;
            surroundAutomated[2] = true;
            break;
        case AutomationTargetKind::SurroundLfe:
            surround[3] = v;
            surroundAutomated[3] = true;
            break;
        default:
            break;
        }
    }

    // Track pan keeps its constant-power law: 0.7071 each side at the centre.
    const float clampedPan = juce::jlimit(-1.0f, 1.0f, pan);
    const float theta = (clampedPan + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
    result.gain = gain;
    result.outputGains[0] = gain * std::cos(theta);
    result.outputGains[1] = gain * std::sin(theta);
    const float ownGain = job.volume * job.secondGain;
    result.automatedGain = gainAutomated && std::abs(gain - ownGain) > 1e-5f ? gain : -1.0f;
    result.automatedPan = panAutomated && std::abs(pan - job.pan) > 1e-5f ? pan : -2.0f;
    const float own[4] = {job.surroundAzimuth, job.surroundElevation, job.surroundWidth, job.surroundLfeSend};
    for (int k = 0; k < 4; ++k)
        result.automatedSurround[k] =
            surroundAutomated[k] && std::abs(surround[k] - own[k]) > 1e-5f ? surround[k] : -1000.0f;
}
} // namespace Corvane
