#pragma once

#include "Corvane/AI/PitchAnalysis.h"
#include "Corvane/AI/PitchRenderPlan.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Corvane
{
// Renders pitch corrections one at a time on its own worker thread and
// hands each result to the completion callback there. A newer job for the
// same clip replaces one still waiting.
class PitchRenderScheduler
{
public:
    struct Job
    {
        std::int64_t ownerId = 0;         // the clip's content id
        std::int64_t analysisOwnerId = 0; // the analysis cache's key, 0: ownerId
        std::uint64_t requestSerial = 0;  // handed back unchanged
        juce::String signature;
        std::shared_ptr<const juce::AudioBuffer<float>> source;
        double sampleRate = 44100.0;
        PitchRenderPlan plan;
    };

    struct Result
    {
        std::int64_t ownerId = 0;
        std::uint64_t requestSerial = 0;
        juce::String signature;
        std::shared_ptr<const juce::AudioBuffer<float>> source;
        std::shared_ptr<const juce::AudioBuffer<float>> rendered;
        std::shared_ptr<const PitchContour> contour;
        bool ok = false;
    };

    using Callback = std::function<void(Result&&)>;

    explicit PitchRenderScheduler(Callback completion);
    // Drops the waiting jobs; a job being rendered finishes (its callback
    // runs) before the worker is joined.
    ~PitchRenderScheduler();

    PitchRenderScheduler(const PitchRenderScheduler&) = delete;
    PitchRenderScheduler& operator=(const PitchRenderScheduler&) = delete;

    void enqueue(Job job);
    // Synchronous, on the calling thread (never the audio thread).
    static Result renderNow(Job job);

private:
    void run();

    Callback completion;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Job> queue;
    bool stopping = false;
    std::thread worker;
};

using PitchRenderRequest = PitchRenderScheduler::Job;
using PitchRenderResult = PitchRenderScheduler::Result;
} // namespace Corvane
