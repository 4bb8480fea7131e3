#include "Corvane/Engine/RenderWorkerPool.h"
#include "Corvane/Engine/TrackMidiStages.h"

#include "Corvane/Common/RtSanity.h"
#include "Corvane/Engine/HostAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <pthread.h>
#include <sched.h>

namespace Corvane
{
namespace
{
constexpr std::int32_t defaultCostMicros = 150;
constexpr std::int32_t parallelThresholdMicros = 300;

std::uint64_t phaseOf(std::uint64_t state) noexcept
{
    return state & 3u;
}

const int processCoreCount =
    performanceCoreCountFor(juce::SystemStats::getNumCpus(), juce::SystemStats::getNumPhysicalCpus(), 0, 0);
} // namespace

int performanceCoreCountFor(int logical, int physical, int performanceLogical,
                            int performancePhysical) noexcept
{
    int threadsCount = logical;
    int cores = physical;
    if (performanceLogical > 0 && performancePhysical > 0 && performanceLogical < logical)
    {
        threadsCount = performanceLogical;
        cores = performancePhysical;
    }
    if (threadsCount < 2)
        threadsCount = 1;
    const int c = cores > 0 && cores < threadsCount ? cores : threadsCount;
    const int perCore = (threadsCount + c - 1) / c;
    return std::clamp(threadsCount - perCore, 1, maxRenderWorkers);
}

int performanceCoreCount() noexcept
{
    return processCoreCount;
}

int clampWorkerThreadCount(int value) noexcept
{
    if (value == 0 || value == -1)
        return value;
    if (value < 0)
        return -1;
    return std::min(value, maxRenderWorkers);
}

int resolveWorkerThreadCount(int value) noexcept
{
    if (value == 0)
        return 1;
    if (value < 0)
        return performanceCoreCount();
    return std::min(value, maxRenderWorkers);
}

//==============================================================================
RenderWorkerPool::RenderWorkerPool(HostAudioProcessor& owner) : engine(owner)
{
    for (int i = 0; i < engineTrackCount; ++i)
        queue[static_cast<size_t>(i)].store(i, std::memory_order_relaxed);
}

RenderWorkerPool::~RenderWorkerPool()
{
    stop();
}

void RenderWorkerPool::ensureThreads(int count)
{
    count = std::clamp(count, 0, maxRenderWorkers);
    const std::lock_guard<std::mutex> lock(mutex);
    for (int index = startedCount.load(); index < count; ++index)
    {
        try
        {
            threads[static_cast<size_t>(index)] = std::thread([this, index] { workerMain(index); });
        }
        catch (...)
        {
            return; // the next call tries again for the rest
        }
        startedCount.store(index + 1);
    }
}

void RenderWorkerPool::stop()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        generation.fetch_add(1);
    }
    for (auto& signal : wakeSignals)
        signal.notify_all();
    const int started = startedCount.exchange(0);
    for (int i = 0; i < started; ++i)
        if (threads[static_cast<size_t>(i)].joinable())
            threads[static_cast<size_t>(i)].join();
    const std::lock_guard<std::mutex> lock(mutex);
    stopping = false;
}

std::int64_t RenderWorkerPool::deadlineMicros(int numSamples, double sampleRate) noexcept
{
    if (!(sampleRate > 0.0) || numSamples <= 0)
        return 500;
    const auto d = static_cast<std::int64_t>(numSamples * 1000000.0 / sampleRate);
    if (d < 334)
        return 250;
    return std::min<std::int64_t>(d * 3 / 4, 100000);
}

bool RenderWorkerPool::isTrackBusy(int track) const noexcept
{
    if (track < 0 || track >= engineTrackCount)
        return false;
    return phaseOf(jobs[static_cast<size_t>(track)].state.load(std::memory_order_acquire)) == 1;
}

bool RenderWorkerPool::claim(int track, std::uint64_t generationValue) noexcept
{
    auto expected = generationValue * 4;
    return jobs[static_cast<size_t>(track)].state.compare_exchange_strong(expected, generationValue * 4 + 1,
                                                                          std::memory_order_acq_rel);
}

void RenderWorkerPool::runLevel(TrackRenderPass& pass, const RenderLevel& level,
                                const TrackRenderInputs& inputs, int maxWorkers)
{
    if (level.count <= 0 || inputs.context == nullptr || inputs.targets.busInputs == nullptr)
        return;
    const std::uint64_t next = static_cast<std::uint64_t>(generation.load()) + 1;

    orderCount = 0;
    std::int32_t queued = 0;
    std::int64_t parallelCost = 0;
    for (int i = 0; i < level.count && i < engineTrackCount; ++i)
    {
        const int t = level.slots[i];
        if (t < 0 || t >= engineTrackCount)
            continue;
        const auto& plan = pass.plan(t);
        if (plan.render == 0)
            continue;
        auto& record = jobs[static_cast<size_t>(t)];
        if (phaseOf(record.state.load(std::memory_order_acquire)) == 1)
            continue; // still running from an earlier block; the plan kept it silent
        record.context = *inputs.context;
        pass.beginTrackJob(record.job, plan, engine.renderScratch[static_cast<size_t>(t)], record.context,
                           *inputs.targets.busInputs);
        if (!record.job.isValid())
            continue;
        record.result = TrackRenderResult{};
        record.position = i;
        const auto estimate = costEstimates[static_cast<size_t>(t)].load(std::memory_order_relaxed);
        record.costMicros = estimate > 0 ? estimate : defaultCostMicros;
        record.parallelEligible = plan.noHostedPlugins;
        record.meterOff = 0;
        record.abandoned = 0;
        record.state.store(next * 4, std::memory_order_relaxed);
        order[static_cast<size_t>(orderCount++)] = t;
        if (record.parallelEligible != 0)
        {
            queue[static_cast<size_t>(queued++)].store(t, std::memory_order_relaxed);
            parallelCost += record.costMicros;
        }
    }
    if (orderCount == 0)
        return;

    const int workers = std::min({maxWorkers, startedCount.load(), static_cast<int>(queued)});
    if (parallelCost < parallelThresholdMicros || workers < 2)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            jobCount = orderCount;
            queueCount.store(0);
            activeWorkers = 0;
            doneCount = 0;
            generation.store(static_cast<std::uint32_t>(next));
        }
        for (int i = 0; i < orderCount; ++i)
        {
            const int t = order[static_cast<size_t>(i)];
            if (claim(t, next))
                runJob(t, false);
        }
        finishLevel(pass, inputs);
        const std::lock_guard<std::mutex> lock(mutex);
        jobCount = 0;
        return;
    }

    // Longest first.
    std::int32_t sorted[engineTrackCount];
    for (int i = 0; i < queued; ++i)
        sorted[i] = queue[static_cast<size_t>(i)].load(std::memory_order_relaxed);
    std::sort(sorted, sorted + queued,
              [this](int a, int b)
              { return jobs[static_cast<size_t>(a)].costMicros > jobs[static_cast<size_t>(b)].costMicros; });
    for (int i = 0; i < queued; ++i)
        queue[static_cast<size_t>(i)].store(sorted[i], std::memory_order_relaxed);

    {
        const std::lock_guard<std::mutex> lock(mutex);
        jobCount = orderCount;
        queueCount.store(queued);
        activeWorkers = workers;
        nextQueueIndex.store(0);
        doneCount = 0;
        generation.store(static_cast<std::uint32_t>(next));
    }
    parallelLevelCount.fetch_add(1, std::memory_order_relaxed);
    for (int w = 0; w < workers; ++w)
        wakeSignals[static_cast<size_t>(w)].notify_one();

    for (int i = 0; i < orderCount; ++i)
    {
        const int t = order[static_cast<size_t>(i)];
        if (jobs[static_cast<size_t>(t)].parallelEligible == 0 && claim(t, next))
            runJob(t, false);
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto budget =
        std::chrono::microseconds(deadlineMicros(inputs.context->numSamples, inputs.context->sampleRate));
    {
        std::unique_lock<std::mutex> lock(mutex);
        doneSignal.wait_until(lock, start + budget, [this] { return doneCount >= jobCount; });
        if (doneCount < jobCount)
        {
            lock.unlock();
            for (int i = 0; i < orderCount; ++i)
            {
                const int t = order[static_cast<size_t>(i)];
                if (claim(t, next))
                {
                    stolenJobCount.fetch_add(1, std::memory_order_relaxed);
                    runJob(t, false);
                }
            }
            lock.lock();
            if (inputs.context->offline != 0)
            {
                // An offline render has no deadline: every track is waited for.
                doneSignal.wait(lock, [this] { return doneCount >= jobCount; });
            }
            else
            {
                // Jobs a worker claimed get until the hard limit: the block's own length.
                const auto hardLimit = start + std::max(budget * 4 / 3, std::chrono::microseconds(1000));
                doneSignal.wait_until(lock, hardLimit, [this] { return doneCount >= jobCount; });
            }
        }
    }
    for (int i = 0; i < orderCount; ++i)
    {
        auto& record = jobs[static_cast<size_t>(order[static_cast<size_t>(i)])];
        if (phaseOf(record.state.load(std::memory_order_acquire)) != 2)
        {
            record.abandoned = 1;
            engine.lateTrackJobCount.fetch_add(1, std::memory_order_relaxed);
        }
    }
    finishLevel(pass, inputs);
    const std::lock_guard<std::mutex> lock(mutex);
    jobCount = 0;
    queueCount.store(0);
    activeWorkers = 0;
}

void RenderWorkerPool::runJob(int track, bool onWorker)
{
    auto& record = jobs[static_cast<size_t>(track)];
    if (onWorker)
        if (const auto delay = workerDelayMicros.load(std::memory_order_relaxed); delay > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
    const auto startTicks = juce::Time::getHighResolutionTicks();
    renderTrackBlock(engine, record.result, record.job, record.meterOff);
    const double seconds =
        juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - startTicks);
    const auto elapsed =
        static_cast<std::int32_t>(std::clamp(std::llround(seconds * 1000000.0), 1LL, 1000000LL));
    if (record.result.trackIndex >= 0 && record.result.trackIndex < engineTrackCount)
    {
        auto& estimate = costEstimates[static_cast<size_t>(record.result.trackIndex)];
        const auto old = estimate.load(std::memory_order_relaxed);
        const auto next =
            old <= 0 ? elapsed
                     : static_cast<std::int32_t>(std::min<std::uint32_t>(
                           (static_cast<std::uint32_t>(elapsed) + 7u * static_cast<std::uint32_t>(old)) / 8u,
                           1000000u));
        estimate.store(next, std::memory_order_relaxed);
    }
    markJobDone(track);
}

void RenderWorkerPool::markJobDone(int track)
{
    auto& record = jobs[static_cast<size_t>(track)];
    const auto state = record.state.load(std::memory_order_relaxed);
    const auto jobGeneration = state >> 2;
    record.state.store(jobGeneration * 4 + 2, std::memory_order_release);
    bool all = false;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (jobGeneration == generation.load() && jobCount > 0)
        {
            ++doneCount;
            all = doneCount >= jobCount;
        }
    }
    if (all)
        doneSignal.notify_one();
}

void RenderWorkerPool::finishLevel(TrackRenderPass& pass, const TrackRenderInputs& inputs)
{
    juce::ignoreUnused(pass);
    for (int i = 0; i < orderCount; ++i)
    {
        const int t = order[static_cast<size_t>(i)];
        auto& record = jobs[static_cast<size_t>(t)];
        if (record.abandoned != 0)
        {
            // Silent this block; it fades in again when it returns.
            engine.trackOutputStates[static_cast<size_t>(t)].fadeInLevel = 0.0f;
            continue;
        }
        if (record.job.scratch != nullptr)
            deliverJobMidi(engine, *record.job.scratch);
        applyTrackRenderResult(engine, record.result, inputs.targets);
    }
}

void RenderWorkerPool::workerMain(int index)
{
    const juce::ScopedNoDenormals noDenormals;
    if (const int top = sched_get_priority_max(SCHED_RR); top > 0)
    {
        sched_param parameter{};
        parameter.sched_priority = top > 1 ? top - 1 : top;
        pthread_setschedparam(pthread_self(), SCHED_RR, &parameter);
    }
    const RtSanity::RenderPathScope renderPath;

    std::uint32_t lastGeneration = 0;
    for (;;)
    {
        bool sitOut = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wakeSignals[static_cast<size_t>(index)].wait(
                lock, [&] { return stopping || generation.load() != lastGeneration; });
            if (stopping)
                return;
            lastGeneration = generation.load();
            sitOut = index >= activeWorkers;
        }
        if (sitOut)
            continue;
        while (generation.load() == lastGeneration)
        {
            const int k = nextQueueIndex.fetch_add(1);
            if (k >= queueCount.load() || k >= engineTrackCount)
                break;
            const int t = queue[static_cast<size_t>(k)].load(std::memory_order_relaxed);
            if (claim(t, lastGeneration))
                runJob(t, true);
        }
    }
}
} // namespace Corvane
