// Track freeze benchmark: a 3-minute sample-clip track frozen to a WAV file,
// reported as render speed against real time.

#include "Corvane/Engine/HostAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
void freezeThreeMinuteSampleTrack(benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr double seconds = 180.0;
    HostAudioProcessor engine;
    engine.prepareToPlay(rate, 512);
    auto source = std::make_shared<juce::AudioBuffer<float>>(2, static_cast<int>(rate * seconds));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < source->getNumSamples(); ++i)
            source->setSample(c, i, 0.2f * std::sin(0.0113f * static_cast<float>(i + c * 7)));
    auto* track = engine.trackSlots[0].get();
    track->type.store(1);
    {
        Track::ContentsModifyGuard guard(track);
        auto* clip = new TrackContent();
        clip->uniqueId = 1;
        clip->type = 1;
        clip->lengthBeats = seconds * 2.0; // 120 bpm
        clip->sampleBuffer = source;
        clip->sampleRate = rate;
        clip->sampleLoaded = true;
        track->contents.add(clip);
    }
    const auto file = juce::File::createTempFile(".wav");
    double renderedSeconds = 0.0;
    double wallSeconds = 0.0;
    for (auto _ : state)
    {
        juce::String error;
        double length = 0.0;
        const auto started = std::chrono::steady_clock::now();
        const bool ok = engine.freezeTrackToFile(0, file, {}, error, &length);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!ok)
        {
            state.SkipWithError(error.toRawUTF8());
            break;
        }
        renderedSeconds += length;
    }
    file.deleteFile();
    state.counters["realtime_factor"] = wallSeconds > 0.0 ? renderedSeconds / wallSeconds : 0.0;
}
BENCHMARK(freezeThreeMinuteSampleTrack)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace
