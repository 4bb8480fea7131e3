#include "Corvane/Engine/ModulatorEngine.h"

#include "Corvane/Devices/MidiEffects/InternalMidiEffectProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr float twoPiF = 6.2831853f;
constexpr float midiCentre = 64.0f / 127.0f;

enum MidiSource
{
    modWheelSource = 0,
    aftertouchSource = 1,
    pitchBendSource = 2,
    expressionSource = 3,
    breathSource = 4,
    velocitySource = 5,
    noteSource = 6,
    ccNumberSource = 7
};

// The whole part dropped toward zero; callers treat results outside 0..1
// as their own case.
double fraction(double x) noexcept
{
    return x - std::trunc(x);
}

double songLockedPhase(double beat, double beatsPerCycle, double current) noexcept
{
    if (!std::isfinite(beat))
        return current;
    const double phase = fraction(beat / beatsPerCycle);
    return phase >= 0.0 && phase < 1.0 ? phase : 0.0;
}

bool slotIsOff(const ModulatorEngine::SlotSettings& s) noexcept
{
    return s.type == ModulatorEngine::off || s.disabled != 0 || s.type < 0 || s.type > 4;
}

float loadTarget(float* target) noexcept
{
    return std::atomic_ref<float>(*target).load(std::memory_order_relaxed);
}

void storeTarget(float* target, float value) noexcept
{
    std::atomic_ref<float>(*target).store(value, std::memory_order_relaxed);
}
} // namespace

//==============================================================================
float ModulatorEngine::oscillatorValue(int waveform, double phase) noexcept
{
    const auto x = static_cast<float>(phase);
    switch (waveform)
    {
    case 1:
        return x < 0.5f ? 1.0f : -1.0f;
    case 2:
        return 2.0f * x - 1.0f;
    case 4:
    {
        static constexpr float table[16] = {0.3f, -0.7f, 0.1f, -0.5f, 0.8f, -0.2f, 0.6f, -0.9f,
                                            0.2f, -0.6f, 0.9f, -0.3f, 0.5f, -0.8f, 0.4f, -0.1f};
        return table[std::clamp(static_cast<int>(std::floor(16.0f * x)), 0, 15)];
    }
    case 5:
    {
        const double y = fraction(phase + 0.25);
        const int k = std::clamp(static_cast<int>(std::floor(32.0 * y)), 0, 31);
        const int v = k < 16 ? 15 - k : k - 16;
        return static_cast<float>((v - 7.5) / 8.0);
    }
    case 6:
    {
        const double s = std::floor(8.0 * std::sin(twoPi * std::floor(32.0 * phase) / 32.0));
        return static_cast<float>((std::clamp(s, -8.0, 7.0) + 0.5) / 8.0);
    }
    case 7:
        return x <= 0.5f ? std::sin(twoPiF * x) : 0.0f;
    case 8:
        return (1.0f - x) * std::cos(5.0f * twoPiF * x);
    case 10:
    {
        const float y = x + 0.25f;
        return 4.0f * std::abs((y - std::trunc(y)) - 0.5f) - 1.0f;
    }
    case 11:
        return std::sin(3.0f * std::sin(twoPiF * x));
    case 12:
        return std::sin(twoPiF * x + 2.0f * std::sin(2.0f * twoPiF * x));
    default:
        return std::sin(twoPiF * x);
    }
}

double ModulatorEngine::divisionBeats(int division) noexcept
{
    switch (division)
    {
    case 1:
        return 16.0;
    case 2:
        return 8.0;
    case 3:
    case 4:
        return 4.0;
    case 8:
        return 2.0;
    case 16:
        return 1.0;
    case 32:
        return 0.5;
    case 64:
        return 0.25;
    case 128:
        return 0.125;
    case -1:
        return 32.0;
    case -2:
        return 64.0;
    case -3:
        return 128.0;
    case -4:
        return 256.0;
    default:
        return 1.0;
    }
}

const ModulatorEngine::Settings& ModulatorEngine::currentSettings() const noexcept
{
    static const Settings none{};
    const auto* published = settings.current();
    return published != nullptr ? *published : none;
}

float ModulatorEngine::restValue(const SlotSettings& s) const noexcept
{
    const bool follower = s.type == midiController && s.polarity == 2 && s.midiSource != pitchBendSource &&
                          s.midiSource != noteSource;
    return follower ? midiCentre : 0.0f;
}

void ModulatorEngine::syncSettings(const Settings& all) noexcept
{
    for (int i = 0; i < slotCount; ++i)
    {
        const auto& s = all.slots[i];
        if (s.type != lastType[i])
        {
            envelopes[i].stage = 0;
            envelopes[i].level = 0.0f;
            stepStates[i].phase = 0.0;
            stepStates[i].currentStep = -1;
            noteCounts[i] = 0;
            controllerValues[i] = 0.0f;
            aftertouchMaxima[i] = 0.0f;
            controllerSeen[i] = 0;
            smoothedValues[i] = restValue(s);
            lastType[i] = s.type;
        }
        if (s.resetCounter != lastResetCounters[i])
        {
            lastResetCounters[i] = s.resetCounter;
            controllerValues[i] = 0.0f;
            aftertouchMaxima[i] = 0.0f;
            controllerSeen[i] = 0;
            smoothedValues[i] = restValue(s);
        }
        if (s.injectionCounter != lastInjectionCounters[i])
        {
            lastInjectionCounters[i] = s.injectionCounter;
            controllerValues[i] = s.injectedValue;
            smoothedValues[i] = s.injectedValue;
            controllerSeen[i] = 1;
        }
    }
}

void ModulatorEngine::setMidiSourceValue(const Settings& all, int source, float value, int channel) noexcept
{
    for (int i = 0; i < slotCount; ++i)
    {
        const auto& s = all.slots[i];
        if (s.type != midiController || s.midiSource != source)
            continue;
        if (s.midiChannel != 0 && s.midiChannel != channel)
            continue;
        controllerValues[i] = value;
        controllerSeen[i] = 1;
    }
}

void ModulatorEngine::writeControllerEvent(int kind, int channel, int number, float value) noexcept
{
    ++controllerEventSerial;
    lastControllerValue.store(value, std::memory_order_relaxed);
    const std::uint64_t word = (static_cast<std::uint64_t>(controllerEventSerial) << 32) |
                               (static_cast<std::uint64_t>(kind & 7) << 16) |
                               (static_cast<std::uint64_t>(channel & 31) << 8) |
                               static_cast<std::uint64_t>(number & 0x7f);
    lastControllerEvent.store(word, std::memory_order_release);
}

void ModulatorEngine::startRelease(int slot) noexcept
{
    if (envelopes[slot].stage != 0)
        envelopes[slot].stage = 4;
}

//==============================================================================
void ModulatorEngine::processMidi(const juce::MidiBuffer& midi) noexcept
{
    const auto& all = currentSettings();
    syncSettings(all);
    bool follows = false;
    for (const auto& s : all.slots)
        follows = follows || s.type == midiController;

    auto clearAftertouch = [&]
    {
        for (int i = 0; i < slotCount; ++i)
        {
            aftertouchMaxima[i] = 0.0f;
            if (all.slots[i].midiSource == aftertouchSource)
            {
                controllerValues[i] = 0.0f;
                controllerSeen[i] = 0;
            }
        }
    };

    for (const auto metadata : midi)
    {
        const Corvane::MidiEvent event(metadata);
        const int channel = event.channel();
        if (event.isController())
        {
            const int c = event.data1();
            const float v = static_cast<float>(event.data2()) / 127.0f;
            if (c == 123 || c == 120)
            {
                heldNotes.store(0, std::memory_order_relaxed);
                clearAftertouch();
            }
            if (follows)
            {
                if (c == 1)
                    setMidiSourceValue(all, modWheelSource, v, channel);
                else if (c == 11)
                    setMidiSourceValue(all, expressionSource, v, channel);
                else if (c == 2)
                    setMidiSourceValue(all, breathSource, v, channel);
                for (int i = 0; i < slotCount; ++i)
                {
                    const auto& s = all.slots[i];
                    if (s.type == midiController && s.midiSource == ccNumberSource && s.midiCc == c &&
                        (s.midiChannel == 0 || s.midiChannel == channel))
                    {
                        controllerValues[i] = v;
                        controllerSeen[i] = 1;
                    }
                }
                if (c < 120)
                    writeControllerEvent(c == 1 ? 0 : c == 11 ? 3 : c == 2 ? 4 : 7, channel, c, v);
            }
        }
        else if (event.isNoteOn())
        {
            heldNotes.fetch_add(1, std::memory_order_relaxed);
            if (follows)
            {
                setMidiSourceValue(all, velocitySource, static_cast<float>(event.data2()) / 127.0f, channel);
                setMidiSourceValue(all, noteSource, static_cast<float>(event.data1() - 60) / 60.0f, channel);
            }
        }
        else if (event.isChannelPressure())
        {
            if (follows)
            {
                const float v = static_cast<float>(event.data1()) / 127.0f;
                setMidiSourceValue(all, aftertouchSource, v, channel);
                writeControllerEvent(1, channel, 0, v);
            }
        }
        else if (event.isPitchWheel())
        {
            if (follows)
            {
                const int raw = event.data1() | (event.data2() << 7);
                const float v = std::clamp((static_cast<float>(raw) - 8192.0f) / 8192.0f, -1.0f, 1.0f);
                setMidiSourceValue(all, pitchBendSource, v, channel);
                writeControllerEvent(2, channel, 0, v);
            }
        }
        else if (event.isAftertouch())
        {
            if (follows)
            {
                const float v = static_cast<float>(event.data2()) / 127.0f;
                for (int i = 0; i < slotCount; ++i)
                {
                    const auto& s = all.slots[i];
                    if (s.type == midiController && s.midiSource == aftertouchSource &&
                        (s.midiChannel == 0 || s.midiChannel == channel))
                    {
                        aftertouchMaxima[i] = std::max(aftertouchMaxima[i], v);
                        controllerSeen[i] = 1;
                    }
                }
                writeControllerEvent(1, channel, 0, v);
            }
        }
        else if (event.isNoteOff())
        {
            int held = heldNotes.load(std::memory_order_relaxed);
            while (held > 0 && !heldNotes.compare_exchange_weak(held, held - 1, std::memory_order_relaxed))
            {
            }
            if (heldNotes.load(std::memory_order_relaxed) == 0)
                clearAftertouch();
        }
    }

    // Retriggers and envelope gates, per slot.
    for (int i = 0; i < slotCount; ++i)
    {
        const auto& s = all.slots[i];
        if (s.type != oscillator && s.type != stepSequencer && s.type != envelope)
            continue;
        for (const auto metadata : midi)
        {
            const Corvane::MidiEvent event(metadata);
            if (s.type == envelope)
            {
                if (event.isAllNotesOrSoundOff())
                {
                    noteCounts[i] = 0;
                    startRelease(i);
                }
                else if (event.isNoteOn())
                {
                    ++noteCounts[i];
                    envelopes[i].stage = 1;
                }
                else if (event.isNoteOff())
                {
                    const int before = noteCounts[i];
                    noteCounts[i] = std::max(0, before - 1);
                    if (before <= 1)
                        startRelease(i);
                }
            }
            else if (s.retrigger != 0 && event.isNoteOn())
            {
                if (s.type == oscillator)
                {
                    oscillatorPhase[i] = 0.0;
                }
                else
                {
                    stepStates[i].phase = 0.0;
                    stepStates[i].currentStep = -1;
                }
            }
        }
    }
}

//==============================================================================
float ModulatorEngine::advanceEnvelope(int slot, int m) noexcept
{
    auto& e = envelopes[slot];
    const double rate = sampleRate.load(std::memory_order_relaxed);
    const auto samples = static_cast<double>(m);
    const float attackIncrement =
        e.attackMs > 0.01f ? static_cast<float>(samples / (e.attackMs * 0.001 * rate)) : 1.0f;
    const float decayCoefficient =
        e.decayMs > 0.01f ? static_cast<float>(1.0 - std::exp(-2.2 * samples / (e.decayMs * 0.001 * rate)))
                          : 1.0f;
    const float releaseFactor =
        e.releaseMs > 0.01f ? static_cast<float>(std::exp(-2.2 * samples / (e.releaseMs * 0.001 * rate)))
                            : 0.0f;
    switch (e.stage)
    {
    case 1:
        e.level += attackIncrement;
        if (e.level >= 1.0f)
        {
            e.level = 1.0f;
            e.stage = 2;
        }
        break;
    case 2:
        e.level += (e.sustain - e.level) * decayCoefficient;
        if (std::abs(e.level - e.sustain) < 1e-4f)
        {
            e.level = e.sustain;
            e.stage = 3;
        }
        break;
    case 3:
        e.level = e.sustain;
        break;
    case 4:
        e.level *= releaseFactor;
        if (e.level < 1e-4f)
        {
            e.level = 0.0f;
            e.stage = 0;
        }
        break;
    default:
        e.level = 0.0f;
        break;
    }
    return e.level;
}

float ModulatorEngine::advanceStepSequencer(int slot, const SlotSettings& s, int numSamples, int n) noexcept
{
    auto& st = stepStates[slot];
    auto* curve = curves[slot];
    if (n < 1)
        return st.lastValue;
    const double rate = sampleRate.load(std::memory_order_relaxed);
    const int count = st.stepCount;
    auto stepAt = [&](int index) { return std::clamp(s.steps[std::clamp(index, 0, count - 1)], 0.0f, 1.0f); };
    if (st.rate > 0.0f && rate > 0.0)
    {
        const double h = numSamples * static_cast<double>(st.rate) / count / rate;
        float k = 1.0f;
        if (st.glideMs > 0.0f)
            k = static_cast<float>(1.0 - std::exp((-64.0 / rate) / (st.glideMs / 1000.0)));
        curve[0] = st.lastValue;
        int index = st.currentStep;
        for (int i = 0; i <= n - 2; ++i)
        {
            const double at = fraction(st.phase + (n > 1 ? static_cast<double>(i) / (n - 1) : 0.0) * h);
            index = std::clamp(static_cast<int>(std::floor(at * count)), 0, count - 1);
            const float step = stepAt(index);
            curve[i + 1] = st.glideMs > 0.0f && k < 1.0f ? curve[i] + (step - curve[i]) * k : step;
        }
        st.lastValue = curve[n - 1];
        st.currentStep = index;
        st.phase += h;
        if (st.phase >= 1.0)
            st.phase -= std::floor(st.phase);
        return st.lastValue;
    }
    const int index = std::clamp(static_cast<int>(std::floor(count * st.phase)), 0, count - 1);
    const float step = stepAt(index);
    for (int i = 0; i < n; ++i)
        curve[i] = step;
    st.lastValue = step;
    st.currentStep = index;
    return step;
}

void ModulatorEngine::applyPolarity(int slot, const SlotSettings& s, float& value, int n) noexcept
{
    const int wanted = s.polarity;
    if (wanted != 1 && wanted != 2)
        return;
    bool nativeBipolar = false;
    if (s.type == oscillator)
        nativeBipolar = s.waveform != 7;
    else if (s.type == midiController)
        nativeBipolar = s.midiSource == pitchBendSource || s.midiSource == noteSource;
    else if (s.type == stepSequencer)
        nativeBipolar = false;
    else
        return;
    if ((wanted == 2) == nativeBipolar)
        return;
    auto convert = [&](float v)
    {
        if (wanted == 1)
            return std::clamp((v + 1.0f) * 0.5f, 0.0f, 1.0f);
        float b = 0.0f;
        if (s.type == midiController)
            b = v <= midiCentre ? v / midiCentre - 1.0f : (v - midiCentre) / (63.0f / 127.0f);
        else
            b = 2.0f * v - 1.0f;
        return std::clamp(b, -1.0f, 1.0f);
    };
    value = convert(value);
    for (int j = 0; j < n; ++j)
        curves[slot][j] = convert(curves[slot][j]);
}

void ModulatorEngine::advanceBlock(int numSamples) noexcept
{
    const int n = numSamples < 1 ? 0 : std::min((numSamples + 63) / 64, 32) + 1;
    points = n;
    const auto& all = currentSettings();

    bool idle = true;
    for (int i = 0; i < slotCount && idle; ++i)
        idle = all.slots[i].type == off && lastType[i] == off &&
               values[i].load(std::memory_order_relaxed) == 0.0f;
    if (idle)
        return;

    syncSettings(all);
    const double rate = sampleRate.load(std::memory_order_relaxed);
    const double bps = static_cast<double>(tempo) / 60.0;
    const bool tempoKnown = tempo > 1e-6f;

    for (int i = 0; i < slotCount; ++i)
    {
        const auto& s = all.slots[i];
        auto* curve = curves[i];
        if (slotIsOff(s))
        {
            std::fill(curve, curve + maxPoints, 0.0f);
            values[i].store(0.0f, std::memory_order_relaxed);
            currentSteps[i].store(-1, std::memory_order_relaxed);
            continue;
        }
        const bool synced = tempoKnown && s.tempoSync != 0;
        const double beatsPer = divisionBeats(s.syncDivision);
        float value = 0.0f;
        std::int32_t step = -1;
        switch (s.type)
        {
        case oscillator:
        {
            double cycles = synced ? bps / beatsPer : static_cast<double>(s.rate);
            cycles = std::clamp(cycles, 0.0, std::max(0.0, rate / 128.0));
            if (synced && playing != 0 && s.retrigger == 0)
                oscillatorPhase[i] = songLockedPhase(beatPosition, beatsPer, oscillatorPhase[i]);
            if (!(cycles > 0.0) || !(rate > 0.0))
            {
                std::fill(curve, curve + maxPoints, 0.0f);
                value = 0.0f;
                break;
            }
            const double phase = oscillatorPhase[i];
            const double h = cycles / rate * numSamples;
            auto wrap = [](double x) { return x - std::floor(x); };
            value = oscillatorValue(s.waveform, wrap(phase + h * 0.5));
            for (int j = 0; j < n; ++j)
                curve[j] = oscillatorValue(s.waveform,
                                           wrap(phase + (n > 1 ? static_cast<double>(j) / (n - 1) : j) * h));
            double next = phase + h;
            if (next >= 1.0)
                next -= std::floor(next);
            oscillatorPhase[i] = next;
            break;
        }
        case envelope:
        {
            auto& e = envelopes[i];
            e.attackMs = s.attackMs;
            e.decayMs = s.decayMs;
            e.sustain = std::clamp(s.sustain, 0.0f, 1.0f);
            e.releaseMs = s.releaseMs;
            if (n > 0)
                curve[0] = e.level;
            if (n > 2)
            {
                int at = 0;
                for (int j = 1; j < n; ++j)
                {
                    const int target = static_cast<int>(static_cast<std::int64_t>(j) * numSamples / (n - 1));
                    if (target > at)
                    {
                        advanceEnvelope(i, target - at);
                        at = target;
                    }
                    curve[j] = e.level;
                }
            }
            else
            {
                advanceEnvelope(i, numSamples);
                if (n == 2)
                    curve[1] = e.level;
            }
            value = e.level;
            break;
        }
        case midiController:
        {
            float target = restValue(s);
            if (controllerSeen[i] != 0)
                target = s.midiSource == aftertouchSource ? std::max(controllerValues[i], aftertouchMaxima[i])
                                                          : controllerValues[i];
            float k = 1.0f;
            if (s.midiSmoothMs > 0.0f)
            {
                const double step = rate > 0.0 ? -64.0 / rate : -0.0013333333;
                k = static_cast<float>(1.0 - std::exp(step / (s.midiSmoothMs / 1000.0)));
            }
            float smoothed = smoothedValues[i];
            if (n > 0)
                curve[0] = smoothed;
            for (int j = 1; j < n; ++j)
            {
                smoothed += (target - smoothed) * k;
                curve[j] = smoothed;
            }
            if (n < 2)
                smoothed += (target - smoothed) * k;
            smoothedValues[i] = smoothed;
            value = smoothed;
            break;
        }
        case stepSequencer:
        {
            auto& st = stepStates[i];
            st.stepCount = std::clamp(s.stepCount, 1, 32);
            st.glideMs = std::max(s.stepGlideMs, 0.0f);
            double stepRate = synced ? bps / beatsPer : static_cast<double>(s.rate);
            st.rate = static_cast<float>(std::clamp(stepRate, 0.0, std::max(0.0, rate / 128.0)));
            const double pattern = static_cast<double>(s.stepCount) * beatsPer;
            if (synced && playing != 0 && s.retrigger == 0 && std::isfinite(beatPosition) && pattern > 0.0)
                st.phase = songLockedPhase(beatPosition, pattern, st.phase);
            value = advanceStepSequencer(i, s, numSamples, n);
            step = st.currentStep;
            break;
        }
        default:
            break;
        }
        applyPolarity(i, s, value, n);
        values[i].store(value, std::memory_order_relaxed);
        currentSteps[i].store(s.type == stepSequencer ? step : -1, std::memory_order_relaxed);
    }
}

//==============================================================================
void ModulatorEngine::applyToTargets() noexcept
{
    accumulatorCount = 0;
    const auto* table = targetTable.current();
    if (table == nullptr)
        return;
    const auto& all = currentSettings();
    const int p = points;

    for (int s = 0; s < slotCount; ++s)
    {
        if (slotIsOff(all.slots[s]))
            continue;
        const auto& row = table->rows[s];
        const float slotOutput = values[s].load(std::memory_order_relaxed);
        const int count = std::clamp(static_cast<int>(row.count), 0, targetsPerSlot);
        for (int t = 0; t < count; ++t)
        {
            const auto& target = row.targets[t];
            if (target.active == 0 || target.target == nullptr || !(target.max - target.min > 0.0f))
                continue;
            ModulationAccumulator* acc = nullptr;
            for (int a = 0; a < accumulatorCount; ++a)
                if (accumulators[a].target == target.target)
                {
                    acc = &accumulators[a];
                    break;
                }
            if (acc == nullptr)
            {
                if (accumulatorCount >= accumulatorCapacity)
                    continue;
                acc = &accumulators[accumulatorCount++];
                acc->target = target.target;
                acc->baseValue = loadTarget(target.target);
                acc->min = target.min;
                acc->max = target.max;
                acc->sum = 0.0f;
                acc->result = 0.0f;
                acc->curveOutput = target.curveOutput;
                acc->scale = target.scale;
                if (p > 1 && acc->curveOutput != nullptr)
                    std::fill(acc->pointSums, acc->pointSums + p, 0.0f);
            }
            acc->sum += target.depth * slotOutput;
            if (p > 1 && acc->curveOutput != nullptr)
                for (int k = 0; k < p; ++k)
                    acc->pointSums[k] += target.depth * curves[s][k];
        }
    }

    for (int a = 0; a < accumulatorCount; ++a)
    {
        auto& acc = accumulators[a];
        const float lo = acc.min;
        const float hi = acc.max;
        const float range = hi - lo;
        const bool logarithmic = lo < hi && lo > 0.0f && acc.scale == 1;
        float offset = 0.0f;
        float span = 0.0f;
        if (logarithmic)
        {
            span = std::log(hi / lo);
            offset = std::log(std::clamp(acc.baseValue, lo, hi) / lo) / span;
        }
        else
        {
            offset = (acc.baseValue - lo) / range;
        }
        auto valueFor = [&](float sum)
        {
            const float fraction01 = std::clamp(sum + offset, 0.0f, 1.0f);
            return logarithmic ? lo * std::exp(fraction01 * span) : fraction01 * range + lo;
        };
        acc.result = valueFor(acc.sum);
        storeTarget(acc.target, acc.result);
        if (p > 1 && acc.curveOutput != nullptr)
        {
            auto& out = *acc.curveOutput;
            out.valid = 1;
            out.count = p;
            for (int k = 0; k < p; ++k)
                out.values[k] = valueFor(acc.pointSums[k]);
        }
    }
}

void ModulatorEngine::restoreTargets() noexcept
{
    for (int a = 0; a < accumulatorCount; ++a)
    {
        auto& acc = accumulators[a];
        if (acc.target != nullptr)
        {
            const float now = loadTarget(acc.target);
            if (now == acc.result && !std::isnan(now))
                storeTarget(acc.target, acc.baseValue);
        }
        if (acc.curveOutput != nullptr)
        {
            acc.curveOutput->valid = 0;
            acc.curveOutput->count = 0;
        }
        acc.target = nullptr;
        acc.curveOutput = nullptr;
        acc.sum = 0.0f;
    }
    accumulatorCount = 0;
}
