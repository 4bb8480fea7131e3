// processBlock of 16 beats tracks of 24 rows, 8 of them playing launcher
// beats clips and 8 arrangement clips, at 128 samples (median and p99).

#include "Corvane/Engine/HostAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
double beatsPercentile(std::vector<double>& samples, double fraction)
{
    if (samples.empty())
        return 0.0;
    const auto index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}

void beatsTracksWithLauncherClips(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, blockSize);
    auto sample = std::make_shared<juce::AudioBuffer<float>>(1, 12000);
    for (int i = 0; i < 12000; ++i)
        sample->setSample(0, i, 0.1f * std::sin(0.05f * static_cast<float>(i)) * (1.0f - i / 12000.0f));
    for (int t = 0; t < 16; ++t)
    {
        auto* track = engine.trackSlots[static_cast<size_t>(t)].get();
        auto beats = std::make_unique<BeatsEngine>();
        beats->prepareToPlay(48000.0, blockSize);
        beats->setDrumCount(24);
        for (int r = 0; r < 24; ++r)
        {
            BeatsEngine::Row row;
            BeatsEngine::VelocityLayer layer;
            layer.variants.push_back({sample, 44100.0});
            row.layers.push_back(layer);
            row.pitch = static_cast<float>(r % 5) - 2.0f;
            row.triggerNote = 36 + r;
            beats->setRow(r, std::move(row));
        }
        {
            const juce::ScopedLock scoped(engine.engineMutex);
            track->beatsEngine = std::move(beats);
            track->type.store(2);
        }
        Track::ContentsModifyGuard guard(track);
        auto* clip = new TrackContent();
        clip->uniqueId = 9000 + t;
        clip->type = 3;
        clip->startBeat = 0.0;
        clip->lengthBeats = t < 8 ? 4.0 : 4096.0;
        clip->loopLengthBeats = t < 8 ? 0.0 : 4.0;
        clip->launcherScene = t < 8 ? 0 : -1;
        clip->beats.beatsNumSteps = 16;
        for (int r = 0; r < 24; ++r)
            for (int s = r % 4; s < 16; s += 4)
            {
                clip->beats.beatsGrid[r][s] = true;
                clip->beats.beatsVelocity[r][s] = 0.8f;
            }
        track->contents.add(clip);
    }
    engine.publishEngineGraph();
    engine.play();
    for (int t = 0; t < 8; ++t)
    {
        Corvane::LauncherCommand command;
        command.trackId = engine.trackSlots[static_cast<size_t>(t)]->trackId;
        command.clipId = 9000 + t;
        command.quantize = 0;
        command.loop = 1;
        engine.launcherSchedulerState->postCommand(command);
    }

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 64; ++i)
        engine.processBlock(buffer, midi);
    std::vector<double> nanoseconds;
    nanoseconds.reserve(1 << 16);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        engine.processBlock(buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        nanoseconds.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    state.counters["median_ns"] = beatsPercentile(nanoseconds, 0.5);
    state.counters["p99_ns"] = beatsPercentile(nanoseconds, 0.99);
}
} // namespace

BENCHMARK(beatsTracksWithLauncherClips)->Arg(128)->Unit(benchmark::kMicrosecond);
