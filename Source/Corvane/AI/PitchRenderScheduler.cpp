#include "Corvane/AI/PitchRenderScheduler.h"

#include "Corvane/AI/PitchRenderStage.h"
#include "Corvane/Common/RtSanity.h"

#include <algorithm>

namespace Corvane
{
PitchRenderScheduler::PitchRenderScheduler(Callback callback) : completion(std::move(callback))
{
    worker = std::thread([this] { run(); });
}

PitchRenderScheduler::~PitchRenderScheduler()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        queue.clear();
    }
    wake.notify_one();
    if (worker.joinable())
        worker.join();
}

void PitchRenderScheduler::enqueue(Job job)
{
    if (job.source == nullptr || job.source->getNumSamples() <= 0 || job.source->getNumChannels() <= 0)
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return;
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [&job](const Job& queued) { return queued.ownerId == job.ownerId; }),
                    queue.end());
        queue.push_back(std::move(job));
    }
    wake.notify_one();
}

void PitchRenderScheduler::run()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            job = std::move(queue.front());
            queue.erase(queue.begin());
        }
        auto result = renderNow(std::move(job));
        if (completion)
            completion(std::move(result));
    }
}

PitchRenderScheduler::Result PitchRenderScheduler::renderNow(Job job)
{
    RtSanity::check("PitchRenderScheduler::renderNow");
    Result result;
    result.ownerId = job.ownerId;
    result.requestSerial = job.requestSerial;
    result.signature = job.signature;
    result.source = std::move(job.source);
    if (result.source == nullptr || result.source->getNumSamples() <= 0)
        return result;

    result.contour = PitchAnalysisCache::instance().getOrCompute(
        job.analysisOwnerId != 0 ? job.analysisOwnerId : job.ownerId, job.signature, *result.source,
        job.sampleRate);
    if (result.contour == nullptr || result.contour->empty())
        return result;
    if (!PitchRenderStage::hasCorrection(*result.contour, job.plan))
        return result;

    auto copy = std::make_shared<juce::AudioBuffer<float>>(*result.source);
    PitchRenderStage::apply(*copy, job.plan, *result.contour, job.sampleRate);
    result.rendered = std::move(copy);
    result.ok = true;
    return result;
}
} // namespace Corvane
