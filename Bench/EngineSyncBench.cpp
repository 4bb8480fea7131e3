// Store-to-engine sync benchmarks on the shared large project (128 tracks,
// 2,000 notes clips): a pass after one changed field, and a full apply from
// scratch into a fresh engine.

#include "BenchProjects.h"

#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/Sync/StateStoreSync.h"
#include "Corvane/Store/StateQueries.h"

#include <benchmark/benchmark.h>

using namespace CorvaneStore;

namespace
{
void drain(HostAudioProcessor& engine)
{
    const juce::ScopedLock lock(engine.engineMutex);
    engine.drainCommandChannel();
}

void BM_SyncPassOneFieldChange(benchmark::State& benchState)
{
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    const auto base = CorvaneBench::makeLargeProject();
    sync.apply(base);
    drain(engine);
    auto track = base.tracks[5];
    track.volume = 0.5f;
    const auto changed = withTrackAt(base, 5, track);
    bool flip = false;
    for (auto _ : benchState)
    {
        sync.apply(flip ? base : changed);
        flip = !flip;
        benchState.PauseTiming();
        drain(engine); // the audio thread's share
        benchState.ResumeTiming();
    }
}
BENCHMARK(BM_SyncPassOneFieldChange)->Unit(benchmark::kMicrosecond);

void BM_SyncFullApply(benchmark::State& benchState)
{
    const auto project = CorvaneBench::makeLargeProject();
    for (auto _ : benchState)
    {
        benchState.PauseTiming();
        auto engine = std::make_unique<HostAudioProcessor>();
        auto sync = std::make_unique<StateStoreSync>(*engine);
        benchState.ResumeTiming();
        sync->apply(project);
        benchState.PauseTiming();
        sync.reset();
        engine.reset();
        benchState.ResumeTiming();
    }
}
BENCHMARK(BM_SyncFullApply)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
