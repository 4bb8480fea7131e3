// Pitch renders where threads meet: the scheduler's worker beside a caller
// that enqueues and renders at once (they share the analysis cache), and a
// scheduler torn down while its worker renders and reports. Run under
// ThreadSanitizer.

#include "Corvane/AI/PitchRenderScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
std::shared_ptr<const juce::AudioBuffer<float>> tone(double hz, int samples)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>>(1, samples);
    for (int i = 0; i < samples; ++i)
        buffer->setSample(
            0, i,
            0.4f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / 44100.0)));
    return buffer;
}

Corvane::PitchRenderScheduler::Job job(std::int64_t owner, std::uint64_t serial,
                                       std::shared_ptr<const juce::AudioBuffer<float>> source)
{
    Corvane::PitchRenderScheduler::Job j;
    j.ownerId = owner;
    j.requestSerial = serial;
    j.signature = "sig-" + juce::String(owner);
    j.source = std::move(source);
    j.sampleRate = 44100.0;
    j.plan.enabled = true;
    Corvane::PitchRenderPlan::Note note;
    note.endSample = j.source->getNumSamples();
    note.targetMidi = 60;
    j.plan.notes.push_back(note);
    return j;
}

TEST(PitchRenderConcurrency, WorkerAndCallerRenderTheSameMaterialsWhileJobsAreQueued)
{
    Corvane::PitchAnalysisCache::instance().clear();
    const auto source = tone(220.0, 8192);
    std::mutex mutex;
    std::vector<std::uint64_t> serials;
    {
        Corvane::PitchRenderScheduler scheduler(
            [&](Corvane::PitchRenderScheduler::Result&& result)
            {
                const std::lock_guard<std::mutex> lock(mutex);
                serials.push_back(result.requestSerial);
            });
        std::thread caller(
            [&]
            {
                for (std::uint64_t i = 0; i < 6; ++i)
                    EXPECT_NE(Corvane::PitchRenderScheduler::renderNow(
                                  job(static_cast<std::int64_t>(i % 3), i, source))
                                  .contour,
                              nullptr);
            });
        for (std::uint64_t i = 0; i < 30; ++i)
            scheduler.enqueue(job(static_cast<std::int64_t>(i % 4), 100 + i, source));
        caller.join();
        for (int i = 0; i < 1000; ++i)
        {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (std::find(serials.begin(), serials.end(), 129u) != serials.end())
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_NE(std::find(serials.begin(), serials.end(), 129u), serials.end());
}

TEST(PitchRenderConcurrency, TeardownWhileTheWorkerRendersLosesNoCallbackTarget)
{
    for (int round = 0; round < 5; ++round)
    {
        std::atomic<int> results{0};
        {
            Corvane::PitchRenderScheduler scheduler([&](Corvane::PitchRenderScheduler::Result&&)
                                                    { ++results; });
            for (int i = 0; i < 4; ++i)
                scheduler.enqueue(job(i, static_cast<std::uint64_t>(i), tone(200.0 + 10.0 * i, 4096)));
            std::this_thread::yield();
        }
        EXPECT_LE(results.load(), 4);
    }
}
} // namespace
