#include "Corvane/Engine/BeatsTrackStage.h"

#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/LauncherClipPlayer.h"
#include "Corvane/Engine/LauncherHostAdapter.h"
#include "Corvane/Engine/SincInterpolation.h"
#include "Corvane/Engine/TrackMidiStages.h"
#include "Corvane/Music/TempoMap.h"

#include <cmath>

namespace Corvane
{
namespace
{
void startVoice(BeatsEngine& engine, int row, float velocity, float pan, int offset) noexcept
{
    const int count = engine.getPolyphony();
    int chosen = -1;
    for (int v = 0; v < count; ++v)
        if (engine.voiceAt(row, v).position < 0.0)
        {
            chosen = v;
            break;
        }
    if (chosen < 0)
    {
        if (count >= 2)
        {
            chosen = 0;
            for (int v = 1; v < count; ++v)
                if (engine.voiceAt(row, v).position > engine.voiceAt(row, chosen).position)
                    chosen = v;
        }
        else
        {
            chosen = 0;
        }
    }
    auto& voice = engine.voiceAt(row, chosen);
    voice.position = 0.0;
    voice.velocity = velocity;
    voice.pan = pan;
    voice.startOffset = offset;
    voice.layerIndex = -1;
    voice.sampleIndex = 0;
    engine.countHit(row);
}

void sendStepNote(BeatsEngine& engine, const std::uint8_t (&bytes)[3], int sample,
                  const std::shared_ptr<const BeatsCommon::BeatsMidiOutSettings>& destination) noexcept
{
    if (engine.stepSink != nullptr)
    {
        engine.stepSink(engine.stepSinkContext, bytes, sample, destination.get());
        return;
    }
    BeatsEngine::StepNote note;
    note.bytes[0] = bytes[0];
    note.bytes[1] = bytes[1];
    note.bytes[2] = bytes[2];
    note.sample = sample;
    note.destination = destination;
    engine.pushStepNote(note);
}

double blockEndBeats(const BlockRenderContext& context) noexcept
{
    if (context.tempoMap != nullptr && context.contentPreview == 0 &&
        context.tempoMap->rampAtBeat(context.startBeats))
        return context.tempoMap->secondsToBeats(context.endSeconds);
    return context.startBeats + (context.endSeconds - context.startSeconds) * context.tempo / 60.0;
}
} // namespace

void startBeatsAuditionHits(BeatsEngine& engine) noexcept
{
    BeatsEngine::AuditionHit hit;
    while (engine.popAuditionHit(hit))
        if (hit.row >= 0 && hit.row < engine.getDrumCount())
            startVoice(engine, hit.row, hit.velocity, hit.pan, 0);
}

void startBeatsMidiHits(BeatsEngine& engine, const juce::MidiBuffer& midi) noexcept
{
    const int rows = engine.getDrumCount();
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes < 3)
            continue;
        const int status = data[0] & 0xf0;
        const int note = data[1] & 0x7f;
        if (status == 0x90 && data[2] > 0)
        {
            const float velocity = static_cast<float>(data[2]) / 127.0f;
            engine.pushHeldNote({note, velocity});
            for (int r = 0; r < rows; ++r)
                if (engine.rowAt(r).triggerNote == note)
                    startVoice(engine, r, velocity, 0.0f, metadata.samplePosition);
        }
        else if (status == 0x80 || status == 0x90)
        {
            engine.pushHeldNote({note, 0.0f});
        }
    }
}

void releaseBeatsStepNote(BeatsEngine& engine, BeatsEngine::PendingStepNote& record, int sample) noexcept
{
    if (record.active != 0)
    {
        const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(0x80 | ((record.channel - 1) & 0x0f)),
                                       static_cast<std::uint8_t>(record.note & 0x7f), 0};
        sendStepNote(engine, bytes, sample, record.destination);
        engine.pendingCount = std::max(engine.pendingCount - 1, 0);
    }
    record.active = 0;
    record.note = -1;
    record.channel = 10;
    record.remaining = 0;
    record.destination = nullptr;
}

void releaseAllBeatsStepNotes(BeatsEngine& engine) noexcept
{
    if (engine.pendingCount == 0)
        return;
    for (auto& record : engine.pendingNotes)
        if (record.active != 0)
            releaseBeatsStepNote(engine, record, 0);
    engine.pendingCount = 0;
}

void triggerBeatsStepWindow(BeatsEngine& engine, const BeatsBlockView& view, const ClipSnapshot::Entry& clip,
                            double clipStart, double repetitionStart, double a, double c,
                            bool stepOutput) noexcept
{
    const auto* steps = clip.beatsSteps.get();
    if (steps == nullptr)
        return;
    const double o = std::max(clip.contentStartOffset, 0.0);
    const int stepCount = std::clamp(steps->beatsNumSteps, 0, 64);
    const int first = std::max(0, static_cast<int>(std::floor((a + o) * 4.0)));
    const int last = std::min(static_cast<int>(std::ceil((c + o) * 4.0)) + 1, stepCount - 1);
    const int rows = std::min(engine.getDrumCount(), BeatsEngine::maxDrums);
    for (int s = first; s <= last; ++s)
    {
        const double local = s / 4.0 - o;
        if (!(local >= a - 1e-9 && local < c - 1e-9))
            continue;
        const double beat = clipStart + repetitionStart + local;
        double position = 0.0;
        if (view.tempoMap != nullptr)
            position = (view.tempoMap->beatsToSeconds(beat) - view.startSeconds) * view.sampleRate;
        else if (view.endBeats - view.startBeats > 1e-12)
            position = view.numSamples * (beat - view.startBeats) / (view.endBeats - view.startBeats);
        auto sample = static_cast<int>(std::round(position));
        sample = std::clamp(sample, 0, std::max(view.numSamples - 1, 0));
        for (int r = 0; r < rows; ++r)
        {
            if (!steps->beatsGrid[r][s])
                continue;
            startVoice(engine, r, steps->beatsVelocity[r][s], steps->beatsPan[r][s], sample);
            const int note = engine.rowAt(r).triggerNote;
            if (!stepOutput || note < 0 || note > 127)
                continue;
            auto& record = engine.pendingNotes[static_cast<size_t>(r)];
            if (record.active != 0)
                releaseBeatsStepNote(engine, record, sample);
            const auto destination = engine.midiOutTarget();
            const int channel = std::clamp(destination != nullptr ? destination->channel : 10, 1, 16);
            const int velocity =
                std::clamp(static_cast<int>(std::lround(127.0 * steps->beatsVelocity[r][s])), 1, 127);
            const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(0x90 | (channel - 1)),
                                           static_cast<std::uint8_t>(note),
                                           static_cast<std::uint8_t>(velocity)};
            sendStepNote(engine, bytes, sample, destination);
            record.active = 1;
            record.note = note;
            record.channel = channel;
            record.remaining = sample + std::max(1, static_cast<int>(std::lround(0.02 * view.sampleRate)));
            record.destination = destination;
            ++engine.pendingCount;
        }
    }
}

void scheduleBeatsClipSteps(BeatsEngine& engine, const BeatsBlockView& view, const ClipSnapshot::Entry& clip,
                            double clipStart, double clipLength, double loopLength, bool stepOutput) noexcept
{
    if (clip.contentType != 3 || clip.beatsSteps == nullptr || clip.beatsSteps->beatsNumSteps < 1)
        return;
    const double from = std::max(0.0, view.startBeats - clipStart);
    const double to = std::min(clipLength, view.endBeats - clipStart);
    if (!(to > from))
        return;
    if (loopLength < 0.0625 || !(clipLength > loopLength + 1e-9))
    {
        triggerBeatsStepWindow(engine, view, clip, clipStart, 0.0, from, to, stepOutput);
        return;
    }
    const double L = loopLength;
    double t = std::floor(from / L);
    if (!(t > 0.0))
        t = 0.0;
    for (int repetitions = 0; repetitions < 1024; ++repetitions, t += 1.0)
    {
        const double start = t * L;
        if (start >= to)
            break;
        const double a = std::max(from, start);
        const double c = std::min(to, start + L);
        if (c > a)
            triggerBeatsStepWindow(engine, view, clip, clipStart, start, a - start, c - start, stepOutput);
    }
}

bool renderBeatsRowVoices(BeatsEngine& engine, int row, juce::AudioBuffer<float>& output, int numSamples,
                          float& leftPeak, float& rightPeak, float gain) noexcept
{
    auto& settings = engine.rowAt(row);
    const int voices = engine.getPolyphony();
    if (settings.layers.empty() || voices <= 0)
        return false;
    const float rowGain = settings.gain;
    const double ratio = std::pow(2.0, settings.pitch / 12.0);
    const double engineRate = engine.getSampleRate();
    const int outChannels = output.getNumChannels();
    bool any = false;
    for (int v = 0; v < voices; ++v)
    {
        auto& voice = engine.voiceAt(row, v);
        if (voice.position < 0.0)
            continue;
        any = true;
        const int layerCount = static_cast<int>(settings.layers.size());
        if (voice.layerIndex < 0)
        {
            int layer = 0;
            for (int l = 0; l < layerCount; ++l)
                if (settings.layers[static_cast<size_t>(l)].minimumVelocity <= voice.velocity)
                    layer = l;
            voice.layerIndex = layer;
            const int variants =
                static_cast<int>(settings.layers[static_cast<size_t>(layer)].variants.size());
            if (variants >= 2)
            {
                voice.sampleIndex = ((settings.roundRobin % variants) + variants) % variants;
                settings.roundRobin = (settings.roundRobin + 1) % variants;
            }
            else
            {
                voice.sampleIndex = 0;
            }
        }
        const auto& layer =
            settings.layers[static_cast<size_t>(std::clamp(voice.layerIndex, 0, layerCount - 1))];
        const int variantCount = static_cast<int>(layer.variants.size());
        const auto* variant =
            variantCount > 0
                ? &layer.variants[static_cast<size_t>(std::clamp(voice.sampleIndex, 0, variantCount - 1))]
                : nullptr;
        const auto* sample = variant != nullptr ? variant->buffer.get() : nullptr;
        if (sample == nullptr || sample->getNumSamples() < 2 || sample->getNumChannels() < 1)
        {
            voice = BeatsEngine::Voice{};
            continue;
        }
        const double step =
            (variant->sampleRate > 0.0 && engineRate > 0.0 ? variant->sampleRate / engineRate : 1.0) * ratio;
        const int startSample = std::clamp(voice.startOffset, 0, numSamples);
        voice.startOffset = 0;
        const float p = std::clamp(voice.pan + settings.pan, -1.0f, 1.0f);
        const float theta = (p + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
        const int lastIndex = sample->getNumSamples() - 1;
        const int sampleChannels = sample->getNumChannels();
        for (int c = 0; c < outChannels; ++c)
        {
            const float channelGain =
                voice.velocity * rowGain * gain * (c == 0 ? std::cos(theta) : std::sin(theta));
            const float* source = sample->getReadPointer(c == 0 ? 0 : std::min(c, sampleChannels - 1));
            float* destination = output.getWritePointer(c);
            double position = voice.position;
            float peak = 0.0f;
            for (int i = startSample; i < numSamples && position < lastIndex; ++i)
            {
                const double clamped = std::clamp(position, 0.0, static_cast<double>(lastIndex));
                float value;
                if (step <= 1.0)
                {
                    const int whole = static_cast<int>(clamped);
                    value = interpolateSampleSinc(source, lastIndex + 1, whole,
                                                  static_cast<float>(clamped - whole));
                }
                else
                {
                    value = readBandLimited(source, lastIndex + 1, clamped, step);
                }
                const float added = value * channelGain;
                destination[i] += added;
                peak = std::max(peak, std::abs(added));
                position += step;
            }
            if (c == 0)
                leftPeak = std::max(leftPeak, peak);
            else
                rightPeak = std::max(rightPeak, peak);
        }
        voice.position += (numSamples - startSample) * step;
        if (voice.position >= lastIndex)
            voice = BeatsEngine::Voice{};
    }
    return any;
}

namespace
{
struct JobStepRoute
{
    HostAudioProcessor* host = nullptr;
    const TrackRenderJob* job = nullptr;
};

// Step notes of a rendering track go through its job's MIDI routing.
void routeStepNoteFromJob(void* context, const std::uint8_t (&bytes)[3], int sample,
                          const BeatsCommon::BeatsMidiOutSettings* destination) noexcept
{
    const auto& route = *static_cast<const JobStepRoute*>(context);
    if (destination == nullptr)
        return;
    MidiDestination target;
    target.kind = destination->kind;
    target.name = destination->targetName;
    target.channel = destination->channel;
    routeTrackMidiOut(route.host->renderGraph, *route.job->scratch, route.job->trackIndex, target, bytes, 3,
                      sample);
}

// Between levels on the audio thread: a track's buffer for the next block,
// or the external output ring.
void routeStepNoteBetweenLevels(void* context, const std::uint8_t (&bytes)[3], int,
                                const BeatsCommon::BeatsMidiOutSettings* destination) noexcept
{
    auto& host = *static_cast<HostAudioProcessor*>(context);
    if (destination == nullptr)
        return;
    if (destination->kind == 2 && destination->targetName.isNotEmpty())
    {
        const auto* graph = host.renderGraph;
        if (graph == nullptr)
            return;
        for (int i = 0; i < graph->nameCount && i < engineTrackCount; ++i)
        {
            const auto& entry = graph->trackNames[i];
            if (entry.name.isNotEmpty() && entry.name == destination->targetName)
            {
                if (entry.slot >= 0 && entry.slot < engineTrackCount)
                    host.midiIo.pending[static_cast<size_t>(entry.slot)].addEvent(bytes, 3, 0);
                return;
            }
        }
        return;
    }
    host.queueMidiMessageOut(juce::MidiMessage(bytes[0], bytes[1], bytes[2]), destination->targetName);
}

struct StepSinkScope
{
    StepSinkScope(BeatsEngine& beats, BeatsEngine::StepNoteSink sink, void* context) noexcept : engine(beats)
    {
        engine.stepSink = sink;
        engine.stepSinkContext = context;
    }
    ~StepSinkScope()
    {
        engine.stepSink = nullptr;
        engine.stepSinkContext = nullptr;
    }
    BeatsEngine& engine;
};
} // namespace

void releaseBeatsNotesOfSilentTracks(HostAudioProcessor& host) noexcept
{
    if (host.renderPass == nullptr)
        return;
    for (int slot = 0; slot < engineTrackCount; ++slot)
    {
        auto* track = host.trackSlots[static_cast<size_t>(slot)].get();
        if (track == nullptr || track->beatsEngine == nullptr || track->beatsEngine->pendingCount == 0)
            continue;
        const auto& plan = host.renderPass->plan(slot);
        if (plan.render != 0 && plan.track == track)
            continue;
        auto& engine = *track->beatsEngine;
        const StepSinkScope scope(engine, &routeStepNoteBetweenLevels, &host);
        for (auto& record : engine.pendingNotes)
            if (record.active != 0)
                releaseBeatsStepNote(engine, record, 0);
    }
}

void renderBeatsTrack(HostAudioProcessor& host, const TrackRenderJob& job, bool releaseOnly) noexcept
{
    if (!job.isValid() || job.track->beatsEngine == nullptr)
        return;
    auto& engine = *job.track->beatsEngine;
    JobStepRoute route{&host, &job};
    const StepSinkScope scope(engine, &routeStepNoteFromJob, &route);
    const auto& context = *job.context;
    const bool previewTarget =
        context.contentPreview != 0 && context.previewKind == 3 && context.previewTrack == job.trackIndex;
    const auto target = engine.midiOutTarget();
    const bool selfTarget =
        target != nullptr && target->kind == 2 && target->targetName == job.track->trackName;
    const bool midiOut = context.offline == 0 && !selfTarget && context.contentPreview == 0 &&
                         target != nullptr && target->kind != 0 && target->targetName.isNotEmpty();
    if (releaseOnly)
    {
        releaseAllBeatsStepNotes(engine);
        return;
    }
    const bool play = context.rolling != 0 && (job.sourceFlags & 0xff0000u) != 0 &&
                      (context.contentPreview == 0 || previewTarget);
    auto& main = job.scratch->main;
    const int n = main.getNumSamples();

    if (engine.tryLockRender())
    {
        startBeatsAuditionHits(engine);
        if (play)
        {
            BeatsBlockView view;
            view.numSamples = n;
            view.sampleRate = context.sampleRate;
            view.startSeconds = context.startSeconds;
            view.tempoMap = context.contentPreview == 0 ? context.tempoMap : nullptr;
            const auto* snapshot = job.track->effectiveClipSnapshot();
            if (previewTarget)
            {
                view.startBeats = (context.rangeStartSeconds + context.startSeconds) * context.tempo / 60.0;
                view.endBeats = (context.rangeStartSeconds + context.endSeconds) * context.tempo / 60.0;
            }
            else
            {
                view.startBeats = context.startBeats;
                view.endBeats = blockEndBeats(context);
            }
            const bool launcherActive = job.track->launcherState.launcherMode != 0;
            if (snapshot != nullptr && (context.offline != 0 || !launcherActive))
            {
                for (const auto& entry : snapshot->arrangementClips)
                    scheduleBeatsClipSteps(engine, view, entry, entry.startBeat, entry.lengthBeats,
                                           entry.loopLengthBeats, midiOut);
            }
            else if (snapshot != nullptr)
            {
                const auto& state = job.track->launcherState;
                const auto* entry = HostAudioProcessor::LauncherHostAdapter::findLauncherEntry(
                    *job.track, state.playingClipId);
                LauncherClipWindow window;
                if (entry != nullptr &&
                    computeLauncherClipWindow(
                        state, HostAudioProcessor::LauncherHostAdapter::entryCycleBeats(*entry),
                        context.launcher, view.startBeats, view.endBeats, window))
                    scheduleBeatsClipSteps(engine, view, *entry, window.originBeat, window.windowEndBeats,
                                           window.cycleBeats, midiOut);
            }
        }
        startBeatsMidiHits(engine, job.scratch->trackMidi);

        bool anySoloed = false;
        const int rows = std::min(engine.getDrumCount(), BeatsEngine::maxDrums);
        for (int r = 0; r < rows; ++r)
            anySoloed = anySoloed || engine.rowAt(r).soloed;
        auto& mix = engine.rowMix;
        const int mixChannels = std::max(1, main.getNumChannels());
        if (mix.getNumChannels() < mixChannels || mix.getNumSamples() < n)
            mix.setSize(std::max(mixChannels, mix.getNumChannels()), std::max(n, mix.getNumSamples()), false,
                        false, true);
        engine.rowMixChannels.store(mixChannels, std::memory_order_release);
        engine.rowMixLength.store(n, std::memory_order_release);

        const auto* graph = host.renderGraph;
        float leftPeak = 0.0f;
        float rightPeak = 0.0f;
        engine.rowOutputProduced.fill(0);
        for (int r = 0; r < rows; ++r)
        {
            const auto& row = engine.rowAt(r);
            if (row.muted || (anySoloed && !row.soloed))
                continue;
            bool activeVoice = false;
            for (int v = 0; v < BeatsEngine::voicesPerRow && !activeVoice; ++v)
                activeVoice = engine.voiceAt(r, v).position >= 0.0;
            if (!activeVoice)
                continue;
            juce::AudioBuffer<float> rowView(mix.getArrayOfWritePointers(), mixChannels, n);
            rowView.clear();
            if (!renderBeatsRowVoices(engine, r, rowView, n, leftPeak, rightPeak, engine.getKitGain()))
                continue;
            const SecondaryOutput* route = nullptr;
            if (graph != nullptr)
                for (int i = 0; i < graph->secondaryOutputCount; ++i)
                {
                    const auto& output = graph->secondaryOutputs[i];
                    if (output.kind == 0 && output.trackIndex == job.trackIndex && output.index == r)
                    {
                        route = &output;
                        break;
                    }
                }
            if (route != nullptr && route->hasConnections)
            {
                auto& rowOutput = engine.rowOutputs[static_cast<size_t>(r)];
                if (rowOutput.getNumSamples() >= n)
                {
                    juce::AudioBuffer<float> outView(rowOutput.getArrayOfWritePointers(),
                                                     rowOutput.getNumChannels(), n);
                    outView.clear();
                    const float unity[2] = {1.0f, 1.0f};
                    mixIntoBuffer(outView, rowView, n, 0, unity, 1.0f);
                    engine.rowOutputProduced[static_cast<size_t>(r)] = 1;
                }
                if (!route->listedNone)
                    continue;
            }
            const int channels = std::min(main.getNumChannels(), mixChannels);
            const bool clear = main.hasBeenCleared();
            for (int c = 0; c < channels; ++c)
            {
                if (clear)
                    main.copyFrom(c, 0, rowView, c, 0, n);
                else
                    main.addFrom(c, 0, rowView, c, 0, n);
            }
        }

        if (context.sampleRate != engine.meterRate || n != engine.meterBlock)
        {
            engine.meterCoefficient = context.sampleRate > 0.0 && n > 0
                                          ? static_cast<float>(std::exp(n / (context.sampleRate * -0.2)))
                                          : 0.95f;
            engine.meterRate = context.sampleRate;
            engine.meterBlock = n;
        }
        const float k = engine.meterCoefficient;
        engine.levelMeters[0].store(
            std::max(leftPeak, engine.levelMeters[0].load(std::memory_order_relaxed) * k),
            std::memory_order_relaxed);
        engine.levelMeters[1].store(
            std::max(rightPeak, engine.levelMeters[1].load(std::memory_order_relaxed) * k),
            std::memory_order_relaxed);
        engine.unlockRender();
    }

    if (play && midiOut)
    {
        if (n > 0 && engine.pendingCount != 0)
            for (auto& record : engine.pendingNotes)
            {
                if (record.active == 0)
                    continue;
                if (record.remaining >= n)
                    record.remaining -= n;
                else
                    releaseBeatsStepNote(engine, record, record.remaining);
            }
    }
    else
    {
        releaseAllBeatsStepNotes(engine);
    }
}

void deliverBeatsRowOutputs(const TrackRenderResult& result, const TrackOutputTargets& targets) noexcept
{
    if (result.track == nullptr || result.track->beatsEngine == nullptr || targets.graph == nullptr)
        return;
    auto& engine = *result.track->beatsEngine;
    const auto& graph = *targets.graph;
    for (int i = 0; i < graph.secondaryOutputCount; ++i)
    {
        const auto& output = graph.secondaryOutputs[i];
        if (output.kind != 0 || output.trackIndex != result.trackIndex || output.index < 0 ||
            output.index >= BeatsEngine::maxDrums ||
            engine.rowOutputProduced[static_cast<size_t>(output.index)] == 0)
            continue;
        const auto& buffer = engine.rowOutputs[static_cast<size_t>(output.index)];
        const int n = std::min(result.numSamples, buffer.getNumSamples());
        const float gains[2] = {result.outputGains[0], result.outputGains[1]};
        for (int c = 0; c < output.connectionCount; ++c)
            mixToOutput(targets, buffer, n, output.connections[c], result.segmentOffset, gains, result.gain);
    }
}
} // namespace Corvane
