#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/BeatsTrackStage.h"
#include "Corvane/Engine/BrowserPreviewPlayback.h"
#include "Corvane/Engine/RenderWorkerPool.h"
#include "Corvane/Engine/SoloAudibleSet.h"

#include <cmath>

namespace
{
constexpr int trackCount = Corvane::engineTrackCount;

// Sizes a buffer for a block without ever allocating on the render path:
// the block never exceeds the prepared size (see processBlock).
void sizeForBlock(juce::AudioBuffer<float>& buffer, int channels, int samples) noexcept
{
    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != samples)
        buffer.setSize(channels, samples, false, false, true);
}

bool isContentPreviewKind(int kind) noexcept
{
    return kind == 1 || kind == 2 || kind == 3;
}
} // namespace

//==============================================================================
void HostAudioProcessor::renderBlock(juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const bool offline = offlineRenderActive.load() == 1;
    const double rate = currentSampleRate.load(std::memory_order_relaxed);

    // Open the meter frame; the inputs are measured before the buffer is cleared.
    meterBank.beginBlock(rate, n);
    meterInputs(buffer, n, offline);
    runLiveInputStage(buffer, n, offline);
    // The pitch tracker's notes join this block's device MIDI.
    if (!offline)
        runPitchToMidi(buffer, n);

    // Count-in and the transport position of the block.
    std::int64_t overshoot = 0;
    const bool transportPlaying = playing.load();
    const bool heldByCountIn = runCountInStep(transportPlaying, n, overshoot);
    std::int64_t position = 0;
    bool rolling = false;
    if (offline)
    {
        position = offlineRenderPosition.load();
        rolling = offlineRenderPlaying.load() != 0;
    }
    else
    {
        const auto marker = locateMarkerSamples.exchange(-1);
        if (marker >= 0)
        {
            position = marker;
            metronomeLastClickSample.store(-1000000, std::memory_order_relaxed);
        }
        else
        {
            position = playPositionSamples.load();
        }
        if (overshoot != 0)
        {
            auto expected = position;
            if (playPositionSamples.compare_exchange_strong(expected, position + overshoot))
                position += overshoot;
        }
        rolling = transportPlaying && !heldByCountIn;
    }

    // Recording takes the device input before the output is cleared.
    if (!offline)
        captureLiveInput(buffer, n, rolling, position);
    if (!offline && buffer.getNumChannels() > 0 && n > 0)
        captureLauncherTakeAudio(buffer, n);

    // Clear the output, the master mix and the click buffer.
    buffer.clear();
    const int masterChannels = std::max(masterChannelCount.load(std::memory_order_relaxed), 2);
    sizeForBlock(masterMixBuffer, masterChannels, n);
    masterMixBuffer.clear();
    sizeForBlock(clickBuffer, 2, n);
    clickBuffer.clear();

    if (!offline)
        audioClockStamp.write({juce::Time::getMillisecondCounterHiRes() * 0.001, position, rate, n}, rolling);

    // The stop edge frees beats voices; busy engines are retried next block.
    const bool wasRolling = previousBlockRolling;
    resetBeatsVoicesAtStopEdge(wasRolling && !rolling);
    previousBlockRolling = rolling;

    // Musical context.
    const double startSeconds = rate > 0.0 ? static_cast<double>(position) / rate : 0.0;
    const bool jumped = rolling && wasRolling && expectedBlockStartSeconds >= 0.0 &&
                        std::abs(expectedBlockStartSeconds - startSeconds) > 1e-9;
    const bool relocateRequest = relocateRequested.exchange(false);
    const int previewKind = loopState.previewKind.load();
    const bool contentPreview = !offline && loopState.ownsTransport();
    const auto* maps = musicalTime.current();
    const auto& tempo = maps != nullptr ? maps->tempo : fallbackTimeMaps.tempo;
    const auto& meter = maps != nullptr ? maps->meter : fallbackTimeMaps.meter;
    const double fixedTempo = tempoBpm.load(std::memory_order_relaxed);
    const double blockTempo = contentPreview ? fixedTempo : tempo.tempoAtSeconds(startSeconds);
    const double startBeats =
        contentPreview ? startSeconds * fixedTempo / 60.0 : tempo.secondsToBeats(startSeconds);
    bool loopFlag = loopEnabled.load();
    if (contentPreview && previewKind == 2 && !loopFlag)
        loopFlag = previewLooping.load();

    double rangeStart = 0.0;
    double rangeEnd = -1.0;
    Corvane::TransportEndQuery endQuery;
    endQuery.blockStartSample = position;
    endQuery.sampleRate = rate;
    endQuery.loopActive = loopFlag;
    endQuery.lastLoopEndSample = lastLoopEndSample;
    if (contentPreview)
    {
        // Preview positions run from the preview's start.
        double length = previewLengthSecondsForRender(previewKind, fixedTempo, meter);
        if (previewKind == 2 && loopFlag && loopState.editorMode.load() == LoopStateManager::modeNoOwningClip)
        {
            const double beat = fixedTempo <= 1e-6 ? 0.5 : std::clamp(60.0 / fixedTempo, 0.25, 2.0);
            length = std::max(length, beat);
        }
        rangeStart = loopState.startSeconds.load();
        rangeEnd = length > 0.0 ? rangeStart + length : -1.0;
        endQuery.loopEndSeconds = length > 0.0 ? length : -1.0;
        endQuery.loopStartSeconds = 0.0;
        endQuery.arrangementEndSeconds = length;
        endQuery.playStartSeconds = 0.0;
        endQuery.arrangementHasEnd = length > 0.0;
    }
    else
    {
        const double songEnd = audioSongEndSeconds(tempo, meter);
        songEndSeconds.store(songEnd);
        songEndValid.store(true);
        const double songStart = tempo.beatsToSeconds(std::max(songStartBeats.load(), 0.0));
        const double loopStart = loopState.startSeconds.load();
        rangeStart = loopStart > 0.0 ? loopStart : songStart;
        rangeEnd = loopState.endSeconds.load();
        endQuery.loopEndSeconds = rangeEnd;
        endQuery.loopStartSeconds = rangeStart;
        endQuery.arrangementEndSeconds = recording.load() ? -1.0 : songEnd;
        endQuery.playStartSeconds = rangeStart;
        endQuery.arrangementHasEnd = songEnd > 0.0;
    }
    const auto endEvent = Corvane::findTransportEndEvent(endQuery);
    if (!offline)
        lastLoopEndSample = endEvent.loopEndSample;
    const double transportEnd = rolling && !offline ? endEvent.seconds : -1.0;

    // Solo presence and the flush request.
    Corvane::TrackMask soloed;
    if (!contentPreview)
        for (int t = 0; t < trackCount; ++t)
            if (const auto* track = trackSlots[static_cast<size_t>(t)].get();
                track != nullptr && track->solo.load())
                soloed.set(t);
    const bool flushRequested = noteFlushRequested.exchange(false);
    gatherBlockMidi(offline);

    // Without a graph the block is silence and nothing moves.
    const auto* graph = graphPayload.current();
    if (graph == nullptr)
        return;
    renderGraph = graph;
    const auto audible = Corvane::soloAudibleSet(*graph, soloed);

    const bool relocated = (rolling && !wasRolling) || jumped || relocateRequest;

    Corvane::BlockRenderContext block;
    block.numSamples = n;
    block.sampleRate = rate;
    block.tempo = blockTempo;
    block.startSeconds = startSeconds;
    block.endSeconds = rate > 0.0 ? static_cast<double>(position + n) / rate : 0.0;
    block.rangeStartSeconds = rangeStart;
    block.rangeEndSeconds = rangeEnd;
    block.rolling = rolling ? 1 : 0;
    block.offline = offline ? 1 : 0;
    block.contentPreview = contentPreview ? 1 : 0;
    block.previewKind = contentPreview ? previewKind : 0;
    block.previewTrack =
        std::clamp(editorPreviewTrackIndex.load(std::memory_order_relaxed), 0, trackCount - 1);
    block.soloActive = soloed.any() ? 1 : 0;
    block.soloAudibleMask = audible;
    block.relocated = relocated ? 1 : 0;
    block.noteFlush = flushRequested ? 1 : 0;
    block.startBeats = startBeats;
    block.tempoMap = &tempo;
    block.meterMap = &meter;
    block.loopEnabled = loopFlag ? 1 : 0;
    Corvane::runBrowserMidiPreviewStage(*this, block);

    // What each track slot does this block; the bus inputs start silent.
    for (auto& busInput : trackScratchBuffers)
        if (!busInput.hasBeenCleared())
            busInput.clear();
    if (renderPass != nullptr)
    {
        renderPass->reset();
        renderPass->planTracks(block, *graph);
    }

    // Segments: a block that needs more than 16 is planned again from where
    // the plan ended, so that all of it is rendered.
    Corvane::TransportBlockInput input;
    input.blockStartSample = position;
    input.numSamples = n;
    input.sampleRate = rate;
    input.playing = rolling;
    input.transportEndSeconds = transportEnd;
    input.loopActive = loopFlag;
    input.loopStartSeconds = contentPreview ? 0.0 : rangeStart;
    input.fixedTempo = contentPreview;
    input.positionJumped = relocated;
    input.tempoMap = contentPreview ? nullptr : &tempo;
    if (!offline)
        beginLauncherBlock(rolling, contentPreview, startBeats, blockTempo, rate, n, tempo, meter, input);
    else
        launcherBlockPlaying = false;

    segmentCount = 0;
    segmentSampleCount = 0;
    bool endReached = false;
    std::int32_t endOffset = -1;
    bool anyWrap = false;
    std::int64_t nextPosition = position;
    std::int32_t covered = 0;
    bool firstSegment = true;
    bool carriedWrap = false;
    for (int round = 0; covered < n; ++round)
    {
        auto plan = Corvane::planBlockSegments(input);
        nextPosition = plan.nextBlockStartSample;
        if (plan.stopRequested)
        {
            endReached = true;
            endOffset = covered + plan.stopOffset;
        }
        for (int s = 0; s < plan.count; ++s)
        {
            const auto& segment = plan.segments[s];
            if (segment.length <= 0)
                continue;
            const bool wrapped = segment.wrappedToLoopStart || (s == 0 && carriedWrap);
            const bool nextWraps = s + 1 < plan.count && plan.segments[s + 1].wrappedToLoopStart;
            const bool last = s + 1 == plan.count;
            anyWrap = anyWrap || wrapped;

            auto context = block;
            context.numSamples = segment.length;
            context.segmentOffset = covered + segment.offset;
            context.startSeconds = rate > 0.0 ? static_cast<double>(segment.samplePosition) / rate : 0.0;
            context.endSeconds =
                rate > 0.0 ? static_cast<double>(segment.samplePosition + segment.length) / rate : 0.0;
            context.tempo = contentPreview ? fixedTempo : tempo.tempoAtSeconds(context.startSeconds);
            context.startBeats = contentPreview ? context.startSeconds * fixedTempo / 60.0
                                                : tempo.secondsToBeats(context.startSeconds);
            context.relocated = (wrapped || (firstSegment && relocated)) ? 1 : 0;
            context.endsAtLoopWrap = nextWraps ? 1 : 0;
            if (nextWraps)
            {
                context.endInBlock = 1;
                context.endOffset = segment.length;
            }
            else if (last && plan.stopRequested)
            {
                context.endInBlock = 1;
                const int blockEndOffset = plan.stopOffset;
                context.endOffset = blockEndOffset < 0 ? segment.length
                                                       : std::clamp(blockEndOffset - segment.offset, 0,
                                                                    static_cast<int>(segment.length));
            }
            else
            {
                context.endInBlock = 0;
                context.endOffset = -1;
            }
            context.noteFlush = firstSegment && (flushRequested || wrapped) ? 1 : 0;
            context.loopRestart = firstSegment && wrapped && !flushRequested ? 1 : 0;
            beginLauncherSegment(context, firstSegment, wrapped || (firstSegment && relocated));

            renderTrackLevels(context, *graph, buffer);
            Corvane::captureRecordedMidi(*this, context, midiIo.focusedLive, firstSegment);
            Corvane::releaseBeatsNotesOfSilentTracks(*this);
            endLauncherSegment(context);

            if (segmentCount < keptSegmentContexts)
                segmentContexts[static_cast<size_t>(segmentCount)] = context;
            ++segmentCount;
            segmentSampleCount += segment.length;
            firstSegment = false;
            midiIo.firstSegment = false;
        }

        const auto& lastSegment = plan.segments[std::max(plan.count - 1, 0)];
        const std::int32_t planEnd = plan.count > 0 ? lastSegment.offset + lastSegment.length : 0;
        if (plan.stopRequested || plan.count == 0 || planEnd >= input.numSamples)
            break;
        // Cut at sixteen segments: go on from where the plan ended. When it
        // ended at the loop end, the next piece starts at the loop start.
        carriedWrap = plan.nextBlockStartSample != lastSegment.samplePosition + lastSegment.length;
        covered += planEnd;
        input.blockStartSample = plan.nextBlockStartSample;
        input.numSamples = n - covered;
        input.positionJumped = false;
        // The launcher's cuts of what is left of the block.
        std::int32_t kept = 0;
        for (int i = 0; i < input.launcherSplitCount; ++i)
            if (input.launcherSplitOffsets[i] > planEnd)
                input.launcherSplitOffsets[kept++] = input.launcherSplitOffsets[i] - planEnd;
        input.launcherSplitCount = kept;
    }

    // The track preset preview and the browser audition, over the mix.
    renderPreviews(block, rolling && !contentPreview, n);

    // Transport advance.
    if (rolling)
    {
        if (endReached && !offline)
        {
            playing.exchange(false);
            if (contentPreview && isContentPreviewKind(previewKind))
            {
                auto expected = position;
                playPositionSamples.compare_exchange_strong(expected, 0);
                previewFinished.exchange(true);
                naturalFinishLatched.exchange(true);
                loopState.previewTarget.store(0);
                loopState.previewKind.store(0);
                loopState.previewActive.store(0);
                loopState.editorModeOwner.store(0);
                loopState.editorMode.store(LoopStateManager::modeEnded);
                loopState.previewResumeSeconds.store(0.0);
            }
            else
            {
                auto expected = position;
                playPositionSamples.compare_exchange_strong(expected, nextPosition);
                naturalFinishLatched.exchange(true);
            }
        }
        else
        {
            if (anyWrap)
            {
                metronomeLastBeatSample.store(-1000000, std::memory_order_relaxed);
                naturalFinishLatched.exchange(false);
            }
            if (offline)
            {
                offlineRenderPosition.store(nextPosition);
            }
            else
            {
                // A locate or stop made during the block wins.
                auto expected = position;
                playPositionSamples.compare_exchange_strong(expected, nextPosition);
            }
        }
    }
    juce::ignoreUnused(endOffset);

    // The click, then the master stage and the device output.
    const std::int64_t blockEnd = rolling && anyWrap ? nextPosition : position + n;
    renderMetronome(block, clickBuffer, beatsPerBar.load(std::memory_order_relaxed), blockEnd);
    mixInputListen();
    renderMasterStage(buffer, block, *graph);

    if (!offline)
        outputContinuityGuard.processRendered(buffer, rolling, wasRolling);
    expectedBlockStartSeconds =
        rate > 0.0 ? static_cast<double>(rolling ? nextPosition : position + n) / rate : -1.0;
    if (!offline)
        endLauncherBlock();
    meterBank.publish();
}

//==============================================================================
void HostAudioProcessor::renderTrackLevels(const Corvane::BlockRenderContext& context,
                                           const EngineGraphSnapshot& graph,
                                           juce::AudioBuffer<float>& deviceOutput) noexcept
{
    if (renderPass == nullptr || context.numSamples <= 0)
        return;
    Corvane::TrackRenderInputs inputs;
    inputs.context = &context;
    inputs.targets.deviceOutput = &deviceOutput;
    inputs.targets.masterMix = &masterMixBuffer;
    inputs.targets.busInputs = &trackScratchBuffers;
    inputs.targets.graph = &graph;
    const int workers = getEffectiveWorkerThreadCount();
    for (int level = 0; level < graph.levelCount && level < trackCount; ++level)
    {
        const auto& tracks = graph.levelTracks[level];
        if (workers >= 2 && workerPool != nullptr)
            workerPool->runLevel(*renderPass, tracks, inputs, workers);
        else
            Corvane::renderLevelSerially(*renderPass, tracks, inputs);
    }
}

//==============================================================================
void HostAudioProcessor::meterInputs(juce::AudioBuffer<float>& buffer, int numSamples, bool offline) noexcept
{
    const int active = activeInputCount.load(std::memory_order_relaxed);
    int count = std::min({getTotalNumInputChannels(), buffer.getNumChannels(), maxInputChannels});
    if (active >= 0)
        count = std::min(count, active);
    count = std::max(count, 0);
    const int n = std::min(numSamples, buffer.getNumSamples());

    float peaks[maxInputChannels] = {};
    float clipSources[maxInputChannels] = {};
    for (int c = 0; c < count; ++c)
    {
        const float trimDb = inputTrimDb[static_cast<size_t>(c)].load(std::memory_order_relaxed);
        float target = trimDb == 0.0f ? 1.0f : trimDb > -100.0f ? std::pow(10.0f, trimDb * 0.05f) : 0.0f;
        if (offline)
            target = 1.0f;
        auto& gain = inputGainRamp[static_cast<size_t>(c)];
        const float start = gain;
        const float step = n > 0 ? (target - start) / static_cast<float>(n) : 0.0f;

        // Extremes start from 0, as the meters' other figures do.
        float minimum = 0.0f, maximum = 0.0f, trimmedMin = 0.0f, trimmedMax = 0.0f;
        const float* samples = buffer.getReadPointer(c);
        // The trim itself: a ramp from the gain reached last block (bit-exact at unity).
        float* trimmed = !offline && n > 0 && !buffer.hasBeenCleared() && (start != 1.0f || target != 1.0f)
                             ? buffer.getWritePointer(c)
                             : nullptr;
        for (int i = 0; i < n; ++i)
        {
            const float x = samples[i];
            if (trimmed != nullptr)
                trimmed[i] = x * (start + step * static_cast<float>(i));
            const float y = x * (start + step * static_cast<float>(i + 1));
            minimum = std::min(minimum, x);
            maximum = std::max(maximum, x);
            trimmedMin = std::min(trimmedMin, y);
            trimmedMax = std::max(trimmedMax, y);
        }
        gain = target;
        const float trimmedPeak = std::max(std::abs(trimmedMin), std::abs(trimmedMax));
        peaks[c] = trimmedPeak;
        clipSources[c] = std::max(trimmedPeak, std::max(std::abs(minimum), std::abs(maximum)));
        meterBank.pushInputWaveform(c, trimmedMin, trimmedMax);
    }
    meterBank.updateInputs(peaks, count, clipSources);
}

//==============================================================================
void HostAudioProcessor::resetBeatsVoicesAtStopEdge(bool stopEdge) noexcept
{
    if (!stopEdge && !beatsVoiceResetPending.any())
        return;
    for (int t = 0; t < trackCount; ++t)
    {
        if (!stopEdge && !beatsVoiceResetPending.test(t))
            continue;
        auto* track = trackSlots[static_cast<size_t>(t)].get();
        auto* beats = track != nullptr ? track->beatsEngine.get() : nullptr;
        if (beats == nullptr)
        {
            beatsVoiceResetPending.clear(t);
            continue;
        }
        if (beats->tryResetVoices())
            beatsVoiceResetPending.clear(t);
        else
            beatsVoiceResetPending.set(t);
    }
}

double HostAudioProcessor::audioSongEndSeconds(const Corvane::TempoMap& tempo,
                                               const Corvane::MeterMap& meter) const noexcept
{
    double contentEnd = 0.0;
    double clipEnd = 0.0;
    for (const auto& track : trackSlots)
    {
        if (track == nullptr)
            continue;
        if (const auto* notes = track->effectivePlaybackNotes())
            contentEnd = std::max({contentEnd, notes->noteEvents.endTime, notes->notes.getEndTime()});
        if (const auto* snapshot = track->effectiveClipSnapshot())
            clipEnd = std::max(clipEnd, snapshot->endBeat);
    }
    if (contentEnd > 0.0)
        clipEnd = std::max(clipEnd, tempo.secondsToBeats(contentEnd));
    if (clipEnd <= 0.0)
        return 0.0;
    const auto bar = meter.beatToBarPosition(clipEnd);
    const double barStart = meter.barToBeats(bar.bar);
    const double lineBeat = clipEnd - barStart <= 1e-9 ? barStart : meter.barToBeats(bar.bar + 1);
    return tempo.beatsToSeconds(lineBeat);
}

double HostAudioProcessor::previewLengthSecondsForRender(int kind, double tempo,
                                                         const Corvane::MeterMap& meter) const noexcept
{
    const double start = loopState.startSeconds.load();
    const double end = loopState.endSeconds.load();
    if (kind == 3)
        return end - start;
    if (kind == 2)
    {
        const auto* payload = loopState.samplePayload.current();
        if (payload == nullptr)
            return 0.0;
        return std::max(0.0, (end >= 0.0 ? end : payload->lengthSeconds) - start);
    }
    if (end >= 0.0)
        return end - start;
    const auto* notes = loopState.midiPayload.current();
    const double length = (notes != nullptr ? notes->sequence.getEndTime() : 0.0) - start;
    const auto firstBar = meter.meterAtBar(0);
    const double barBeats = firstBar.denominator > 0 ? firstBar.numerator * 4.0 / firstBar.denominator : 0.0;
    if (loopEnabled.load() && barBeats > 0.0 && tempo > 0.0 && length > 0.0)
    {
        const double beatSeconds = 60.0 / tempo;
        const double beats = length / beatSeconds;
        auto bars = std::floor(beats / barBeats);
        if (beats - bars * barBeats > 1e-6)
            bars += 1.0;
        return std::max(bars, 1.0) * barBeats * beatSeconds;
    }
    return length;
}
