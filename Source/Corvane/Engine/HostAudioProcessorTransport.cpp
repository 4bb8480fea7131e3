#include "Corvane/Common/RtSanity.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/RenderUtilities.h"
#include "Corvane/Engine/TransportMutationGuard.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{
constexpr std::int64_t metronomeResetSample = -1000000;

// The first bar line at or after beat (a beat within 1e-9 of a bar line
// stays on it).
double barLineAtOrAfter(const Corvane::MeterMap& meter, double beat)
{
    if (beat <= 0.0)
        return 0.0;
    const auto position = meter.beatToBarPosition(beat);
    const double barStart = meter.barToBeats(position.bar);
    if (beat - barStart <= 1e-9)
        return barStart;
    return meter.barToBeats(position.bar + 1);
}

double contentEndSeconds(const Track& track)
{
    return std::max(track.noteSequenceEndTime, track.noteEventsEndTime);
}
} // namespace

//==============================================================================
void HostAudioProcessor::play()
{
    Corvane::checkTransportMutationChannel("HostAudioProcessor::play");
    if (browserMidiPreview.active.load())
        endBrowserMidiPreview(false, true);
    if (playing.load())
        return;

    const double end = songLengthSeconds();
    if (end > 0.0)
    {
        songEndSeconds.store(end);
        songEndValid.store(true);
    }

    locateMarkerSamples.store(-1);
    lastStopSeconds.store(-1.0);
    const auto resume = std::exchange(pauseResumeSamples, std::int64_t{-1});
    previewFinished.store(false);
    const double resumeOffset = loopState.previewResumeSeconds.exchange(0.0);

    const double rate = currentSampleRate.load();
    std::int64_t start = 0;
    if (loopState.ownsTransport())
    {
        const double length = contentPreviewLengthSeconds();
        if (resumeOffset > 0.0 && resumeOffset < length)
            start = Corvane::secondsToSamples(resumeOffset, rate);
    }
    else
    {
        start = resolvePlayStartSamples(resume, recording.load());
    }
    playPositionSamples.store(start);
    playStartSeconds = rate > 0.0 ? static_cast<double>(start) / rate : 0.0;

    metronomeLastBeatSample.store(metronomeResetSample);
    samplesSincePlayStart.store(0);
    metronomeLastClickSample.store(metronomeResetSample);

    for (auto& track : trackSlots)
        if (track != nullptr)
            track->delayLineRestartPending.store(true);
    // An armed count-in with recording has asked for the reset already.
    if (countInRecordEnd.load() < 0)
        latencyDelayLineResetRequested.store(1);

    playing.store(true);
    naturalFinishLatched.store(false);
}

void HostAudioProcessor::pause()
{
    Corvane::checkTransportMutationChannel("HostAudioProcessor::pause");
    const bool wasPlaying = playing.load();
    pauseResumeSamples = -1;
    haltTransport(2);
    if (wasPlaying && !loopState.ownsTransport())
        pauseResumeSamples = playPositionSamples.load();
}

void HostAudioProcessor::stop()
{
    Corvane::checkTransportMutationChannel("HostAudioProcessor::stop");
    if (browserMidiPreview.active.load())
        endBrowserMidiPreview(false, true);
    pauseResumeSamples = -1;
    haltTransport(stopPlayheadMode.load());
}

void HostAudioProcessor::haltTransport(int stopMode)
{
    const bool wasPlaying = playing.load();
    const double rate = currentSampleRate.load();
    const auto position = playPositionSamples.load();
    if (wasPlaying && rate > 0.0)
        lastStopSeconds.store(static_cast<double>(position) / rate);

    playing.store(false);
    countInHold.store(false);
    naturalFinishLatched.store(false);
    countInRecordEnd.store(-1);
    const bool previewRanOut = previewFinished.exchange(false);
    noteFlushRequested.store(true);

    silenceInstruments(false);
    locateMarkerSamples.store(-1);

    if (loopState.ownsTransport())
    {
        playPositionSamples.store(0);
    }
    else if (!previewRanOut)
    {
        const double loopStart = loopState.startSeconds.load();
        const double returnPoint =
            loopStart > 0.0 ? loopStart : tempoMap.beatsToSeconds(std::max(songStartBeats.load(), 0.0));
        const auto returnTo = [&](double seconds)
        { playPositionSamples.store(Corvane::secondsToSamples(seconds, rate)); };
        switch (stopMode)
        {
        case 1:
            returnTo(returnPoint);
            break;
        case 2:
            playPositionSamples.store(std::max<std::int64_t>(position, 0));
            break;
        case 3:
            returnTo(playStartSeconds >= 0.0 ? playStartSeconds : returnPoint);
            break;
        default:
            returnTo(wasPlaying && playStartSeconds >= 0.0 ? playStartSeconds : returnPoint);
            break;
        }
    }

    metronomeLastBeatSample.store(metronomeResetSample);
    samplesSincePlayStart.store(0);
    metronomeLastClickSample.store(metronomeResetSample);
}

void HostAudioProcessor::setPlayPositionSeconds(double seconds)
{
    Corvane::checkTransportMutationChannel("HostAudioProcessor::setPlayPositionSeconds");
    // A position that is not a number, or before the start, would leave the
    // audio thread unable to take the locate: it becomes 0.
    if (!std::isfinite(seconds) || seconds < 0.0)
    {
        rejectedTransportValueCount.fetch_add(1);
        seconds = 0.0;
    }
    const double rate = currentSampleRate.load();
    const auto position = Corvane::secondsToSamples(seconds, rate);
    playPositionSamples.store(position);
    if (playing.load())
    {
        noteFlushRequested.store(true);
        if (!loopState.ownsTransport())
            playStartSeconds = rate > 0.0 ? static_cast<double>(position) / rate : 0.0;
    }
    locateMarkerSamples.store(position);
}

std::int64_t HostAudioProcessor::resolvePlayStartSamples(std::int64_t resumeSamples, bool isRecording) const
{
    const auto current = playPositionSamples.load();
    const double rate = currentSampleRate.load();
    const double end = songEndValid.load() ? songEndSeconds.load() : songLengthSeconds();
    if (rate > 0.0 && resumeSamples >= 0 &&
        std::llabs(current - resumeSamples) <= static_cast<std::int64_t>(0.001 * rate) + 1)
    {
        if (isRecording)
            return current;
        if (end <= 0.0 || static_cast<double>(resumeSamples) / rate <= end)
            return current;
    }
    const auto songStart =
        Corvane::secondsToSamples(tempoMap.beatsToSeconds(std::max(songStartBeats.load(), 0.0)), rate);
    if (isRecording)
        return std::max(current, songStart);
    if (rate > 0.0 && end > 0.0 && static_cast<double>(current) / rate > end)
    {
        const double rangeStart = loopState.startSeconds.load();
        return rangeStart > 0.0 ? Corvane::secondsToSamples(rangeStart, rate) : songStart;
    }
    return std::max(current, songStart);
}

double HostAudioProcessor::nextPlayStartSeconds(bool isRecording) const
{
    const double rate = currentSampleRate.load();
    if (!(rate > 0.0))
        return 0.0;
    return static_cast<double>(resolvePlayStartSamples(pauseResumeSamples, isRecording)) / rate;
}

double HostAudioProcessor::contentPreviewLengthSeconds() const
{
    if (!loopState.ownsTransport())
        return 0.0;
    const auto firstBar = meterMap.meterAtBar(0);
    const double beatsPerFirstBar =
        firstBar.denominator > 0 ? firstBar.numerator * 4.0 / firstBar.denominator : 0.0;
    const int kind = loopState.previewKind.load();
    const double start = loopState.startSeconds.load();
    const double end = loopState.endSeconds.load();
    if (kind == 3)
        return end - start;
    if (kind == 2)
    {
        const auto payload = loopState.samplePayload.load();
        if (payload == nullptr)
            return 0.0;
        return std::max(0.0, (end >= 0.0 ? end : payload->lengthSeconds) - start);
    }
    if (end >= 0.0)
        return end - start;
    const auto notes = loopState.midiPayload.load();
    const double length = (notes != nullptr ? notes->sequence.getEndTime() : 0.0) - start;
    const double tempo = tempoBpm.load();
    if (loopEnabled.load() && beatsPerFirstBar > 0.0 && tempo > 0.0 && length > 0.0)
    {
        const double beatSeconds = 60.0 / tempo;
        const double beats = length / beatSeconds;
        auto bars = std::floor(beats / beatsPerFirstBar);
        if (beats - bars * beatsPerFirstBar > 1e-6)
            bars += 1.0;
        bars = std::max(bars, 1.0);
        return bars * beatsPerFirstBar * beatSeconds;
    }
    return length;
}

//==============================================================================
void HostAudioProcessor::silenceInstruments(bool resetMidiEffects)
{
    Corvane::RtSanity::check("HostAudioProcessor::silenceInstruments");
    if (!(getSampleRate() > 0.0))
        return;
    juce::MidiBuffer panic;
    panic.ensureSize(1024);
    juce::AudioBuffer<float> silence(2, 64);

    const juce::ScopedLock lock(engineMutex);
    for (auto& track : trackSlots)
    {
        if (track == nullptr)
            continue;
        if (auto* instrument = track->internalInstrument.get())
        {
            panic.clear();
            Corvane::addChannelPanic(panic, 0, true);
            silence.clear();
            instrument->process(silence, panic);
            instrument->allNotesOff();
        }
        if (track->instrument != nullptr)
            track->stopNotesRequested.store(1);
        if (resetMidiEffects)
            track->midiResetRequested.store(1);
    }
}

double HostAudioProcessor::songLengthSeconds() const
{
    double contentEnd = 0.0;
    double clipEnd = 0.0;
    for (const auto& track : trackSlots)
    {
        if (track == nullptr)
            continue;
        contentEnd = std::max(contentEnd, contentEndSeconds(*track));
        if (const auto snapshot = track->clipSnapshot.load())
            clipEnd = std::max(clipEnd, snapshot->endBeat);
    }
    if (contentEnd > 0.0)
        clipEnd = std::max(clipEnd, tempoMap.secondsToBeats(contentEnd));
    return tempoMap.beatsToSeconds(barLineAtOrAfter(meterMap, clipEnd));
}

std::pair<double, double> HostAudioProcessor::exportRangeLengthSeconds(bool withTail, double startSeconds,
                                                                       double endSeconds) const
{
    const double end = endSeconds >= 0.0 ? endSeconds : songLengthSeconds();
    const double start = std::max(startSeconds, 0.0);
    const double length = end - start + (withTail ? 2.0 : 0.0);
    return {end <= start ? 0.0 : length, length};
}

void HostAudioProcessor::setMasterVolume(float volume) noexcept
{
    if (std::isnan(volume))
        return;
    masterVolume.store(std::clamp(volume, 0.0f, 1.5f));
}

void HostAudioProcessor::setMasterPan(float pan) noexcept
{
    if (std::isnan(pan))
        return;
    masterPan.store(std::clamp(pan, -1.0f, 1.0f));
}
