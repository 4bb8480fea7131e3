#include "Corvane/Engine/PitchToMidiTracker.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr int ringSize = 4096;
constexpr int windowSize = 2048;
constexpr float yinThreshold = 0.12f;
constexpr float semitoneLog2 = 0.083333336f;

float median3(float a, float b, float c) noexcept
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}
} // namespace

MonoPitchDetector::MonoPitchDetector()
    : ring(ringSize, 0.0f), difference(windowSize, 0.0f), frame(ringSize, 0.0f)
{
}

void MonoPitchDetector::reset(double newSampleRate)
{
    sampleRate = newSampleRate;
    hopSize = 128;
    std::fill(ring.begin(), ring.end(), 0.0f);
    std::fill(difference.begin(), difference.end(), 0.0f);
    std::fill(frame.begin(), frame.end(), 0.0f);
    highPassPrevInput = highPassState = lowPassState = 0.0f;
    writeIndex = 0;
    hopCounter = 0;
    pitch = 0.0f;
    voiced = false;
    holdFrames = 0;
    heldPitch = 0.0f;
    std::fill(std::begin(medianHistory), std::end(medianHistory), 0.0f);
    medianIndex = 0;
    smoothedLog2 = 0.0f;
}

void MonoPitchDetector::setFrequencyRange(float minimumHz, float maximumHz) noexcept
{
    minFrequency = minimumHz;
    maxFrequency = maximumHz;
}

float MonoPitchDetector::process(const float* samples, int count) noexcept
{
    if (samples == nullptr || count <= 0)
        return pitch;
    const float dt = static_cast<float>(1.0 / sampleRate);
    constexpr float highPassRc = 0.0019894368f;
    constexpr float lowPassRc = 5.3051644e-05f;
    const float a = dt / (lowPassRc + dt);
    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i];
        highPassState = (highPassState + x - highPassPrevInput) * highPassRc / (dt + highPassRc);
        highPassPrevInput = x;
        lowPassState = highPassState * a + lowPassState * (1.0f - a);
        ring[static_cast<size_t>(writeIndex)] = lowPassState;
        writeIndex = (writeIndex + 1) % ringSize;
        if (++hopCounter < hopSize)
            continue;
        hopCounter = 0;
        analyse();
    }
    return pitch;
}

void MonoPitchDetector::applyHold() noexcept
{
    if (holdFrames > 0)
    {
        --holdFrames;
        pitch = heldPitch;
    }
    else
    {
        voiced = false;
        pitch = 0.0f;
    }
}

void MonoPitchDetector::analyse() noexcept
{
    float sum = 0.0f;
    for (int i = 0; i < ringSize; ++i)
    {
        const float v = ring[static_cast<size_t>((writeIndex + i) % ringSize)];
        frame[static_cast<size_t>(i)] = v;
        sum += v * v;
    }
    const float rms = std::sqrt(sum / static_cast<float>(ringSize));
    if (rms <= rmsThreshold)
    {
        aperiodicity = 1.0f;
        if (voiced)
            applyHold();
        else
            pitch = 0.0f;
        return;
    }
    const float f = estimateYin();
    if (voiced)
    {
        if (aperiodicity > 0.2f)
        {
            applyHold();
            return;
        }
        holdFrames = 8;
        heldPitch = f;
        if (f <= 0.0f)
        {
            pitch = 0.0f;
            return;
        }
        medianHistory[medianIndex] = f;
    }
    else
    {
        if (aperiodicity < yinThreshold && f > 0.0f)
        {
            voiced = true;
            holdFrames = 8;
            heldPitch = f;
            smoothedLog2 = std::log2(f);
            medianHistory[medianIndex] = f;
        }
        else
        {
            pitch = 0.0f;
            return;
        }
    }
    medianIndex = (medianIndex + 1) % 3;
    const float m = median3(medianHistory[0], medianHistory[1], medianHistory[2]);
    if (m <= 0.0f)
    {
        pitch = 0.0f;
        return;
    }
    float r = std::log2(m);
    const float s = smoothedLog2;
    if (s > 0.01f)
    {
        if (aperiodicity > 0.05f)
            r = std::clamp(r, s - semitoneLog2, s + semitoneLog2);
        r = r * smoothing + s * (1.0f - smoothing);
    }
    smoothedLog2 = r;
    pitch = std::exp2(r);
}

float MonoPitchDetector::estimateYin() noexcept
{
    int minLag = static_cast<int>(sampleRate / static_cast<double>(maxFrequency));
    if (minLag < 3)
        minLag = 2;
    const int rawMaxLag = static_cast<int>(sampleRate / static_cast<double>(minFrequency));
    const int maxLag = std::min(rawMaxLag, windowSize - 1);
    auto& d = difference;
    std::fill(d.begin(), d.end(), 0.0f);
    const float* x = frame.data();
    for (int t = 0; t <= maxLag; ++t)
    {
        const float* y = x + t;
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        for (int j = 0; j < windowSize; j += 4)
        {
            const float a0 = x[j] - y[j];
            const float a1 = x[j + 1] - y[j + 1];
            const float a2 = x[j + 2] - y[j + 2];
            const float a3 = x[j + 3] - y[j + 3];
            s0 += a0 * a0;
            s1 += a1 * a1;
            s2 += a2 * a2;
            s3 += a3 * a3;
        }
        d[static_cast<size_t>(t)] = (s0 + s1) + (s2 + s3);
    }
    d[0] = 1.0f;
    float running = 0.0f;
    for (int t = 1; t <= maxLag; ++t)
    {
        running += d[static_cast<size_t>(t)];
        const float mean = running / static_cast<float>(t);
        d[static_cast<size_t>(t)] = std::abs(mean) > 1e-6f ? d[static_cast<size_t>(t)] / mean : 1.0f;
    }
    if (minLag > maxLag)
    {
        aperiodicity = 100.0f;
        return 0.0f;
    }
    auto at = [&d](int lag) { return d[static_cast<size_t>(lag)]; };
    int t = -1;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (at(lag) < yinThreshold)
        {
            t = lag;
            while (t < maxLag && at(t + 1) < at(t))
                ++t;
            break;
        }
    float best = 0.0f;
    if (t >= 0)
    {
        best = at(t);
    }
    else
    {
        t = minLag;
        for (int lag = minLag + 1; lag <= maxLag; ++lag)
            if (at(lag) < at(t))
                t = lag;
        best = at(t);
        if (best > 0.3f)
        {
            aperiodicity = best;
            return 0.0f;
        }
    }
    if (t > 0)
    {
        const float previousPeriod = pitch > 0.0f ? static_cast<float>(sampleRate) / pitch : 0.0f;
        const bool continuity = previousPeriod > 0.0f && voiced;
        const int found = t;
        const int candidates[2] = {found * 2, found / 2};
        for (int i = 0; i < 2; ++i)
        {
            const int c = candidates[i];
            if (c < minLag || c > maxLag || !(at(c) < yinThreshold))
                continue;
            float bias = 0.0f;
            if (continuity)
            {
                float ratio = static_cast<float>(c) / previousPeriod;
                if (ratio < 1.0f)
                    ratio = 1.0f / ratio;
                bias = ratio <= 1.2f ? -0.05f : 0.2f;
            }
            else if (i == 0)
            {
                bias = -0.02f;
            }
            const float score = at(c) + bias;
            if (best > score)
            {
                t = c;
                best = score;
            }
        }
    }
    aperiodicity = best;
    float lag = static_cast<float>(t);
    if (t >= 1 && t <= windowSize - 2)
    {
        const float a = at(t - 1), b = at(t), c = at(t + 1);
        const float den = c - 2.0f * b + a;
        if (std::abs(den) > 1e-5f)
            lag = static_cast<float>(t) + std::clamp((a - c) / (2.0f * den), -0.5f, 0.5f);
    }
    return lag > 1.0f ? static_cast<float>(sampleRate) / lag : 0.0f;
}

int noteFromFrequency(float hz) noexcept
{
    if (!(hz > 0.0f))
        return -1;
    const float x = 12.0f * std::log2(hz / 440.0f) + 69.0f;
    const int note = static_cast<int>(x + std::copysign(0.49999997f, x));
    return note >= 0 && note <= 127 ? note : -1;
}

float frequencyFromNote(int note) noexcept
{
    if (note < 0 || note > 127)
        return 0.0f;
    return 440.0f * std::exp2(static_cast<float>(note - 69) / 12.0f);
}

void PitchToMidiTracker::prepare(int newBlockSize, double newSampleRate)
{
    blockSize = newBlockSize;
    sampleRate = newSampleRate;
    detector.reset(newSampleRate);
    minNoteLengthSamples = static_cast<int>(minNoteLengthMs / 1000.0 * newSampleRate);
    currentNote = -1;
    samplesSinceNoteOn = 0;
    noteActive.exchange(false);
    lastFrequency.exchange(0.0f);
    lastNote.exchange(-1);
}

void PitchToMidiTracker::process(const float* samples, int count, juce::MidiBuffer& out)
{
    if (count < 1 || samples == nullptr || !enabled.load(std::memory_order_relaxed))
        return;
    const float f = detector.process(samples, count);
    lastFrequency.exchange(f);
    const int note = f > 0.0f ? noteFromFrequency(f) : -1;
    lastNote.exchange(note);
    if (currentNote >= 0)
    {
        samplesSinceNoteOn += count;
        if (note == currentNote)
            return;
        out.addEvent(juce::MidiMessage::noteOff(midiChannel, currentNote), 0);
        noteActive.exchange(false);
        if (listener)
            listener(currentNote, 0, false);
    }
    else if (note == -1)
    {
        return;
    }
    if (note >= 0)
    {
        out.addEvent(juce::MidiMessage::noteOn(midiChannel, note, static_cast<juce::uint8>(velocity)), 0);
        noteActive.exchange(true);
        if (listener)
            listener(note, velocity, true);
    }
    currentNote = note;
    samplesSinceNoteOn = 0;
}
} // namespace Corvane
