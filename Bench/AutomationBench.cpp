// Automation and modulation benchmarks: processBlock with every track
// automated (volume, an effect parameter, slot pan and a controller lane)
// and three modulators on each track's effect, median and p99 per block;
// and parsing and collecting 256 lanes.

#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Engine/AutomationTargets.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/TransportMutationGuard.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
class BenchGain : public Corvane::InternalEffectProcessor
{
public:
    BenchGain() { addParameter("gain", &gain, 0, 0.0f, 2.0f); }
    void prepare(double, int) override {}
    void process(juce::AudioBuffer<float>& buffer) override { buffer.applyGain(gain); }
    void reset() override {}
    void setState(const juce::var&) override {}
    juce::var getState() const override { return {}; }
    float gain = 1.0f;
};

double percentileOf(std::vector<double>& samples, double fraction)
{
    if (samples.empty())
        return 0.0;
    const auto index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}

AutomationLane benchLane(const juce::String& id)
{
    AutomationLane lane;
    lane.parameterId = id;
    for (int i = 0; i < 64; ++i)
        lane.points.push_back({i * 0.5, static_cast<float>(i % 7) / 7.0f, i % 3 == 0 ? 0.4f : 0.0f,
                               static_cast<std::uint8_t>(i % 3)});
    return lane;
}

void automatedProcessBlock(benchmark::State& state)
{
    const int tracks = static_cast<int>(state.range(0));
    const int blockSize = static_cast<int>(state.range(1));
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, blockSize);
    engine.idleSkipEnabled = false;
    auto source = std::make_shared<juce::AudioBuffer<float>>(2, 48000 * 20);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(source->getWritePointer(c), 0.1f, source->getNumSamples());
    for (int t = 0; t < tracks; ++t)
    {
        auto* track = engine.trackSlots[static_cast<size_t>(t)].get();
        track->type.store(1);
        {
            Track::ContentsModifyGuard guard(track);
            auto* clip = new TrackContent();
            clip->type = 1;
            clip->lengthBeats = 40.0;
            clip->sampleBuffer = source;
            clip->sampleRate = 48000.0;
            clip->sampleLoaded = true;
            track->contents.add(clip);
        }
        auto* slot = new EffectSlot();
        slot->isInternal = true;
        auto effect = std::make_unique<BenchGain>();
        auto* gain = &effect->gain;
        slot->internalProcessor = std::move(effect);
        slot->prepare(blockSize, 48000.0);
        {
            const juce::SpinLock::ScopedLockType scoped(track->effectSlotsLock);
            track->effectSlots.add(slot);
        }
        track->publishEffectChain();
        auto settings = std::make_shared<ModulatorEngine::Settings>();
        settings->slots[0].type = ModulatorEngine::oscillator;
        settings->slots[1].type = ModulatorEngine::envelope;
        settings->slots[2].type = ModulatorEngine::stepSequencer;
        settings->slots[2].rate = 4.0f;
        slot->modulatorEngine.publishSettings(settings);
        auto table = std::make_shared<ModulatorEngine::TargetTable>();
        for (int s = 0; s < 3; ++s)
        {
            table->rows[s].targets[0] = {gain, 0.2f, 0.0f, 2.0f, 1, nullptr, 0};
            table->rows[s].count = 1;
        }
        slot->modulatorEngine.publishTargets(table);
        {
            const juce::SpinLock::ScopedLockType scoped(track->automationLanesLock);
            track->automationLanes = {benchLane("volume"), benchLane("effect:0:gain"),
                                      benchLane("effect:0:slot_pan"), benchLane("instrument:midi:cc:11")};
        }
        track->publishAutomationLanes();
    }
    {
        const Corvane::SanctionedMutationScope sanctioned;
        engine.play();
    }

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    std::vector<double> nanoseconds;
    nanoseconds.reserve(1 << 16);
    for (auto _ : state)
    {
        buffer.clear();
        const auto start = std::chrono::steady_clock::now();
        engine.processBlock(buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        nanoseconds.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    state.counters["median_ns"] = percentileOf(nanoseconds, 0.5);
    state.counters["p99_ns"] = percentileOf(nanoseconds, 0.99);
}
BENCHMARK(automatedProcessBlock)->ArgsProduct({{8, 32}, {128, 512}})->Unit(benchmark::kMicrosecond);

void collectTwoHundredFiftySixLanes(benchmark::State& state)
{
    std::vector<AutomationLane> lanes;
    const char* ids[] = {
        "volume",        "effect:3:cutoff",   "master_effect:1:slot_mix", "instrument:midi:cc:74",
        "instrument:17", "midi_effect:2:rate"};
    for (int i = 0; i < 256; ++i)
        lanes.push_back(benchLane(ids[i % 6]));
    Corvane::AutomationTargetList list;
    double beat = 0.0;
    for (auto _ : state)
    {
        list.clear(nullptr, 0);
        Corvane::collectTrackAutomation(list, lanes, beat);
        benchmark::DoNotOptimize(list.count);
        beat = beat > 30.0 ? 0.0 : beat + 0.01;
    }
}
BENCHMARK(collectTwoHundredFiftySixLanes)->Unit(benchmark::kMicrosecond);
} // namespace
