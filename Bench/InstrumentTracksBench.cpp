// Instrument track benchmarks: processBlock with tracks of the test sine,
// each holding eight notes, at 128 samples against the 2.67 ms budget of a
// 128-sample block at 48 kHz, and the cost for 8, 32 and 128 such tracks at
// 64, 128 and 512 samples (median and p99).

#include "Corvane/Devices/Instruments/TestSineInstrument.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/TransportMutationGuard.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
double instrumentPercentile(std::vector<double>& samples, double fraction)
{
    if (samples.empty())
        return 0.0;
    const auto index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}

// tracks instrument tracks, each with a chord of eight notes held for the
// whole song, so that every voice sounds in every block.
void runInstrumentTracks(benchmark::State& state, int tracks, int blockSize, int workers)
{
    HostAudioProcessor engine;
    engine.setWorkerThreadCount(workers);
    engine.prepareToPlay(48000.0, blockSize);
    for (int t = 0; t < tracks; ++t)
    {
        auto* track = engine.trackSlots[static_cast<size_t>(t)].get();
        track->type.store(0);
        engine.setInternalInstrument(t, std::make_unique<Corvane::TestSineInstrument>(8), "test-sine");
        {
            Track::ContentsModifyGuard guard(track);
            auto* clip = new TrackContent();
            clip->uniqueId = t + 1;
            clip->type = 0;
            clip->lengthBeats = 4000.0;
            for (int v = 0; v < 8; ++v)
            {
                clip->notes.addEvent(juce::MidiMessage::noteOn(1, 40 + v * 3 + t % 3, 0.6f).withTimeStamp(0.0));
                clip->notes.addEvent(juce::MidiMessage::noteOff(1, 40 + v * 3 + t % 3).withTimeStamp(4000.0));
            }
            clip->notes.updateMatchedPairs();
            track->contents.add(clip);
        }
        track->rebuildNotesWithPlayers(120.0);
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
        nanoseconds.push_back(
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    const double budget = 1.0e9 * blockSize / 48000.0;
    const double median = instrumentPercentile(nanoseconds, 0.5);
    const double p99 = instrumentPercentile(nanoseconds, 0.99);
    state.counters["median_ns"] = median;
    state.counters["p99_ns"] = p99;
    state.counters["p99_of_budget"] = p99 / budget;
    state.counters["workers"] = engine.getEffectiveWorkerThreadCount();
}

// 32 tracks x 8 voices at 128 samples; the argument is the worker setting.
void thirtyTwoSineTracks(benchmark::State& state)
{
    runInstrumentTracks(state, 32, 128, static_cast<int>(state.range(0)));
}
BENCHMARK(thirtyTwoSineTracks)->Arg(0)->Arg(-1)->Unit(benchmark::kMicrosecond);

void instrumentTracksBlock(benchmark::State& state)
{
    runInstrumentTracks(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), -1);
}
BENCHMARK(instrumentTracksBlock)->ArgsProduct({{8, 32, 128}, {64, 128, 512}})->Unit(benchmark::kMicrosecond);
} // namespace
