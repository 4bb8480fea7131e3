#include "Corvane/Engine/BrowserAudition.h"

#include "Corvane/Engine/SincInterpolation.h"
#include "Corvane/Music/MeterMap.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr std::int64_t countLimit = std::int64_t{1} << 30;

// Output samples until x is covered: ceil(x - 1e-9), clamped to
// [0, 2^30] and then to [1, left].
int chunkCount(double x, int left) noexcept
{
    const double c = std::ceil(x - 1e-9);
    std::int64_t k =
        std::isfinite(c) ? static_cast<std::int64_t>(std::clamp(c, 0.0, double(countLimit))) : countLimit;
    k = std::clamp<std::int64_t>(k, 1, std::max(left, 1));
    return static_cast<int>(k);
}

double reduce(double phase, double period) noexcept
{
    double p = std::fmod(phase, period);
    if (p < 0.0)
        p += period;
    if (p >= period)
        p = 0.0;
    return p;
}

// The next bar line (whole = true) or beat at or after beat; positions
// within tolerance after a boundary stay on it. Beats restart at every bar.
double nextBoundary(const MeterMap& meter, double beat, bool whole) noexcept
{
    if (beat < 0.0)
        return 0.0;
    constexpr double tolerance = 1e-6;
    const auto position = meter.beatToBarPosition(beat);
    const double barStart = meter.barToBeats(position.bar);
    const double barLength = meter.barLengthInBeats(position.bar);
    const double into = beat - barStart;
    if (into <= tolerance)
        return barStart;
    if (whole)
        return barStart + barLength;
    const double n = std::floor(into);
    double next = into - n <= tolerance ? barStart + n : barStart + n + 1.0;
    return std::min(next, barStart + barLength);
}
} // namespace

void BrowserAudition::play(Sound sound)
{
    const auto generation = ++generationCounter;
    sound.generation = generation;
    const int slot = nextSlot;
    nextSlot ^= 1;
    slots[slot].publish(std::make_shared<const Sound>(std::move(sound)), blockCounter);
    playheadSeconds.store(-1.0, std::memory_order_relaxed);
    active.store(true, std::memory_order_relaxed);
    command.store((generation << 2) | static_cast<std::uint64_t>(slot + 1), std::memory_order_release);
}

void BrowserAudition::stop()
{
    const auto generation = ++generationCounter;
    active.store(false, std::memory_order_relaxed);
    playheadSeconds.store(-1.0, std::memory_order_relaxed);
    command.store(generation << 2, std::memory_order_release);
}

void BrowserAudition::drainExpired()
{
    for (auto& slot : slots)
        slot.drainExpired(blockCounter);
}

bool BrowserAudition::isActive() const noexcept
{
    if (current.slot >= 0 || fading.slot >= 0)
        return true;
    return command.load(std::memory_order_acquire) != lastCommand;
}

const BrowserAudition::Sound* BrowserAudition::soundOf(const Voice& voice) const noexcept
{
    if (voice.slot < 0 || voice.slot > 1)
        return nullptr;
    const auto* sound = slots[voice.slot].current();
    return sound != nullptr && sound->generation == voice.generation ? sound : nullptr;
}

void BrowserAudition::moveCurrentToFading(double sampleRate) noexcept
{
    if (current.slot < 0)
        return;
    fading = current;
    if (fading.synced && fading.delayBeats > 0.0)
    {
        fading = Voice{};
    }
    else if (fading.fadeRemaining < 0)
    {
        fading.fadeTotal = fading.fadeRemaining =
            std::max(1, static_cast<int>(std::lround(sampleRate * 0.008)));
    }
    current = Voice{};
}

void BrowserAudition::handleCommand(std::uint64_t c, const RenderContext& context) noexcept
{
    lastCommand = c;
    moveCurrentToFading(context.sampleRate);
    if ((c & 3u) == 0)
        return;
    {
        const int slot = static_cast<int>(c & 3u) - 1;
        const auto* sound = slot <= 1 ? slots[slot].current() : nullptr;
        if (sound != nullptr && sound->generation == (c >> 2) && sound->buffer != nullptr &&
            sound->buffer->getNumSamples() > 1 && sound->buffer->getNumChannels() > 0 &&
            sound->sampleRate > 0.0)
        {
            Voice voice;
            voice.slot = slot;
            voice.generation = c >> 2;
            voice.freeRunning = !context.transportRunning;
            if (context.transportRunning && sound->tempoSynced && context.meterMap != nullptr &&
                sound->lengthBeats > 0.0 && sound->loopBeats > 0.0)
            {
                voice.synced = true;
                startSynced(voice, *sound, context);
            }
            else
            {
                voice.position = sound->sampleRate * std::max(sound->startOffset, 0.0);
            }
            current = voice;
            active.store(true, std::memory_order_relaxed);
            return;
        }
    }
    if (command.load(std::memory_order_acquire) == c)
        active.store(false, std::memory_order_relaxed);
}

void BrowserAudition::startSynced(Voice& voice, const Sound& sound,
                                  const RenderContext& context) const noexcept
{
    const auto& meter = *context.meterMap;
    const double p = context.blockStartBeat;
    double s = 0.0;
    if (sound.startOffset <= 0.0)
    {
        s = nextBoundary(meter, p, true);
        voice.phaseBeats = 0.0;
    }
    else
    {
        s = nextBoundary(meter, p, false);
        const int bar = std::max(0, meter.beatToBarPosition(s).bar);
        const double length = meter.barLengthInBeats(bar);
        const double w = s - meter.barToBeats(bar);
        double q = sound.startOffset;
        if (length > 1e-9)
            q = std::round((sound.startOffset - w) / length) * length + w;
        voice.phaseBeats = reduce(q, sound.loopBeats);
    }
    voice.delayBeats = std::max(s - p, 0.0);
}

void BrowserAudition::render(juce::AudioBuffer<float>& output, const RenderContext& context,
                             const AuditionSpan* spans, int spanCount) noexcept
{
    const auto c = command.load(std::memory_order_acquire);
    if (c != lastCommand)
        handleCommand(c, context);
    if (!context.transportRunning && current.slot >= 0 && !current.freeRunning)
        moveCurrentToFading(context.sampleRate);

    spanCount = spans == nullptr ? 0 : std::clamp(spanCount, 0, maxSpans);
    for (int i = 0; i < spanCount; ++i)
        if (spans[i].beatsPerSample > 0.0)
            beatsPerSample = spans[i].beatsPerSample;
    if (!(beatsPerSample > 0.0))
        beatsPerSample = context.sampleRate > 0.0 ? 2.0 / context.sampleRate : 0.0;

    AuditionSpan whole{0, context.blockSize, beatsPerSample};
    const AuditionSpan* list = spans;
    int count = spanCount;
    if (!context.transportRunning || spanCount <= 0)
    {
        list = &whole;
        count = 1;
    }

    for (auto* voice : {&fading, &current})
    {
        if (voice->slot < 0)
            continue;
        const auto* spansOfVoice = voice->freeRunning ? &whole : list;
        const int spanTotal = voice->freeRunning ? 1 : count;
        const auto* sound = soundOf(*voice);
        if (sound == nullptr)
        {
            *voice = Voice{};
            continue;
        }
        for (int i = 0; i < spanTotal; ++i)
            if (!renderSpan(*voice, *sound, output, context, spansOfVoice[i]))
            {
                *voice = Voice{};
                break;
            }
    }

    playheadSeconds.store(reportPlayhead(), std::memory_order_relaxed);
    if (current.slot < 0 && command.load(std::memory_order_acquire) == lastCommand)
        active.store(false, std::memory_order_relaxed);
}

double BrowserAudition::reportPlayhead() const noexcept
{
    const auto* sound = soundOf(current);
    if (sound == nullptr)
        return -1.0;
    const double samples = static_cast<double>(sound->buffer->getNumSamples());
    if (current.synced)
    {
        if (current.delayBeats > 0.0)
            return -1.0;
        const double p = reduce(current.phaseBeats, sound->loopBeats);
        if (p >= sound->lengthBeats)
            return -1.0;
        return samples / sound->lengthBeats * p / sound->sampleRate * sound->positionScale;
    }
    if (current.position >= samples)
        return -1.0;
    return current.position / sound->sampleRate * sound->positionScale;
}

bool BrowserAudition::renderSpan(Voice& voice, const Sound& sound, juce::AudioBuffer<float>& output,
                                 const RenderContext& context, const AuditionSpan& span) noexcept
{
    if (span.length <= 0 || span.offset < 0)
        return true;
    int n = span.length;
    if (voice.fadeRemaining >= 0 && voice.fadeRemaining < n)
        n = voice.fadeRemaining;
    int o = 0;
    const int samples = sound.buffer->getNumSamples();

    if (voice.synced)
    {
        const double bps = span.beatsPerSample;
        if (!(bps > 0.0))
            return true;
        if (voice.delayBeats > 0.0)
        {
            const int k = chunkCount(voice.delayBeats / bps, n);
            if (k < n)
            {
                voice.phaseBeats += k * bps - voice.delayBeats;
                voice.delayBeats = 0.0;
                o = k;
            }
            else
            {
                voice.delayBeats -= n * bps;
                o = n;
            }
        }
        const double samplesPerBeat = samples / sound.lengthBeats;
        const double step = bps * samplesPerBeat;
        const double play = std::min(sound.lengthBeats, sound.loopBeats);
        while (o < n)
        {
            voice.phaseBeats = reduce(voice.phaseBeats, sound.loopBeats);
            int k = 0;
            if (voice.phaseBeats >= play)
            {
                k = chunkCount((sound.loopBeats - voice.phaseBeats) / bps, n - o);
            }
            else
            {
                k = chunkCount((play - voice.phaseBeats) / bps, n - o);
                renderChunk(sound, voice, output, span.offset + o, o, k, samplesPerBeat * voice.phaseBeats,
                            step);
            }
            voice.phaseBeats += k * bps;
            o += k;
        }
    }
    else
    {
        if (!(context.sampleRate > 0.0))
            return true;
        const double step = sound.sampleRate / context.sampleRate;
        const double last = samples - 1;
        const double period = context.previewLooping ? std::max(context.loopFloorSeconds * sound.sampleRate,
                                                                static_cast<double>(samples))
                                                     : 0.0;
        while (o < n)
        {
            if (voice.position >= last)
            {
                if (!context.previewLooping)
                    return false;
                if (voice.position < period)
                {
                    const int k = chunkCount((period - voice.position) / step, n - o);
                    voice.position += k * step;
                    o += k;
                    continue;
                }
                voice.position = reduce(voice.position, period);
                continue;
            }
            const int k = chunkCount((last - voice.position) / step, n - o);
            renderChunk(sound, voice, output, span.offset + o, o, k, voice.position, step);
            voice.position += k * step;
            o += k;
        }
    }

    if (voice.fadeRemaining >= 0)
    {
        voice.fadeRemaining -= span.length;
        if (voice.fadeRemaining <= 0)
            return false;
    }
    return true;
}

void BrowserAudition::renderChunk(const Sound& sound, const Voice& voice, juce::AudioBuffer<float>& output,
                                  int first, int outputOffset, int count, double start,
                                  double step) const noexcept
{
    const int outputSamples = output.getNumSamples();
    count = std::min(count, outputSamples - first);
    if (count <= 0 || first < 0)
        return;
    if (step == 1.0)
        start = std::round(start);
    const auto& buffer = *sound.buffer;
    const int samples = buffer.getNumSamples();
    const int soundChannels = buffer.getNumChannels();
    const int outputChannels = output.getNumChannels();
    const int channels = std::min(outputChannels, soundChannels);
    const bool monoToBoth = soundChannels == 1 && outputChannels > 1;
    if (channels <= 0)
        return;
    const float fadeTotal = static_cast<float>(std::max(voice.fadeTotal, 1));
    for (int c = 0; c < channels; ++c)
    {
        const float* source = buffer.getReadPointer(c);
        float* destination = output.getWritePointer(c, first);
        float* second = monoToBoth ? output.getWritePointer(1, first) : nullptr;
        for (int j = 0; j < count; ++j)
        {
            const double y = start + j * step;
            if (y >= samples - 1)
                break;
            float v = 0.0f;
            if (step <= 1.0)
            {
                const double clamped = std::clamp(y, 0.0, static_cast<double>(samples - 1));
                const int position = static_cast<int>(clamped);
                v = interpolateSampleSinc(source, samples, position, static_cast<float>(clamped - position));
            }
            else
            {
                v = readBandLimited(source, samples, y, step);
            }
            float fade = 1.0f;
            if (voice.fadeRemaining >= 0)
                fade =
                    std::max(0.0f, static_cast<float>(voice.fadeRemaining - (outputOffset + j)) / fadeTotal);
            const float value = v * sound.gain * fade;
            destination[j] += value;
            if (second != nullptr)
                second[j] += value;
        }
    }
}
} // namespace Corvane
