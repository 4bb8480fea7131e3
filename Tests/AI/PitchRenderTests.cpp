#include "Corvane/AI/PitchRenderScheduler.h"
#include "Corvane/AI/PitchRenderStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using namespace Corvane;

constexpr double rate = 44100.0;

std::shared_ptr<const juce::AudioBuffer<float>> sine(double hz, int samples)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>>(1, samples);
    for (int i = 0; i < samples; ++i)
        buffer->setSample(
            0, i, 0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / rate)));
    return buffer;
}

float medianOf(const PitchContour& contour, int from, int to)
{
    std::vector<float> v;
    for (int f = from; f < to && f < static_cast<int>(contour.f0Hz.size()); ++f)
        if (contour.f0Hz[static_cast<size_t>(f)] > 0.0f)
            v.push_back(contour.f0Hz[static_cast<size_t>(f)]);
    if (v.empty())
        return 0.0f;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

juce::var planVar(bool enabled, const juce::String& signature, juce::var notes, bool correctAll = false)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("enabled", enabled);
    object->setProperty("renderSignature", signature);
    object->setProperty("strength", 1.0);
    object->setProperty("correctAll", correctAll);
    object->setProperty("notes", notes);
    return juce::var(object);
}

juce::var note(int start, int end, int target, double cents = 0.0)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("startSample", start);
    object->setProperty("endSample", end);
    object->setProperty("targetMidi", target);
    object->setProperty("offsetCents", cents);
    return juce::var(object);
}

TEST(PitchRenderPlan, SignatureIsFnv1aOfTheMaterialText)
{
    // FNV-1a 64 of "[]|0000||0" computed by hand from the published basis and prime.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : std::string("[]|0000||0"))
    {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 1099511628211ull;
    }
    EXPECT_EQ(pitchRenderSignature(juce::var(juce::Array<juce::var>()), false, false, false, false, {}, 0),
              juce::String::toHexString(static_cast<juce::int64>(hash)));
    const auto base =
        pitchRenderSignature(juce::var(juce::Array<juce::var>()), false, false, false, false, "a.wav", 10);
    EXPECT_NE(base, pitchRenderSignature(juce::var(juce::Array<juce::var>()), true, false, false, false,
                                         "a.wav", 10));
    EXPECT_NE(base, pitchRenderSignature(juce::var(juce::Array<juce::var>()), false, false, false, false,
                                         "a.wav", 11));
    EXPECT_FALSE(base.startsWith("0"));
}

TEST(PitchRenderPlan, NeedsRenderOnlyWhenEnabledAndSomethingIsEdited)
{
    struct Case
    {
        juce::var plan;
        bool needs;
    };
    const juce::Array<juce::var> none;
    const Case cases[] = {
        {planVar(false, "s", juce::Array<juce::var>{note(0, 10, 60)}), false},
        {planVar(true, "s", none), false},
        {planVar(true, "s", none, true), true},
        {planVar(true, "s", juce::Array<juce::var>{note(0, 10, -1)}), false},
        {planVar(true, "s", juce::Array<juce::var>{note(0, 10, -1, 25.0)}), true},
        {planVar(true, "s", juce::Array<juce::var>{note(0, 10, 62)}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PitchRenderPlan::fromVar(c.plan).needsRender(), c.needs)
            << juce::JSON::toString(c.plan, true);
}

TEST(PitchRender, ANoteTargetedTwoSemitonesUpIsRetuned)
{
    const int samples = static_cast<int>(rate);
    const auto source = sine(440.0, samples);
    const auto contour = analysePitchContour(*source, rate);
    ASSERT_NE(contour, nullptr);
    EXPECT_NEAR(medianOf(*contour, 4, 60), 440.0f, 2.0f);

    PitchRenderScheduler::Job job;
    job.ownerId = 7;
    job.signature = "sig";
    job.source = source;
    job.sampleRate = rate;
    job.plan = PitchRenderPlan::fromVar(planVar(true, "sig", juce::Array<juce::var>{note(0, samples, 71)}));
    const auto result = PitchRenderScheduler::renderNow(job);
    ASSERT_TRUE(result.ok);
    ASSERT_NE(result.rendered, nullptr);
    EXPECT_EQ(result.source, source);
    EXPECT_EQ(result.rendered->getNumSamples(), samples);
    const auto after = analysePitchContour(*result.rendered, rate);
    EXPECT_NEAR(medianOf(*after, 10, 70), 440.0 * std::pow(2.0, 2.0 / 12.0), 6.0);

    // A plan that asks nothing of this audio gives the analysis and no audio.
    job.plan = PitchRenderPlan::fromVar(planVar(true, "sig", juce::Array<juce::var>{note(0, samples, -1)}));
    const auto unchanged = PitchRenderScheduler::renderNow(job);
    EXPECT_FALSE(unchanged.ok);
    EXPECT_EQ(unchanged.rendered, nullptr);
    EXPECT_NE(unchanged.contour, nullptr);
}

TEST(PitchRenderScheduler, ANewerJobReplacesTheWaitingOneAndStoppingDropsTheRest)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::int64_t> owners;
    std::vector<std::uint64_t> serials;
    bool released = false;
    const auto source = sine(220.0, 22050);
    {
        PitchRenderScheduler scheduler(
            [&](PitchRenderScheduler::Result&& result)
            {
                std::unique_lock<std::mutex> lock(mutex);
                owners.push_back(result.ownerId);
                serials.push_back(result.requestSerial);
                changed.notify_all();
                // The first result holds the worker until the test has queued the rest.
                changed.wait(lock, [&] { return released; });
            });
        PitchRenderScheduler::Job job;
        job.source = source;
        job.sampleRate = rate;
        job.ownerId = 9;
        scheduler.enqueue(job);
        {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return !owners.empty(); }));
        }
        job.ownerId = 1;
        for (std::uint64_t serial = 1; serial <= 3; ++serial)
        {
            job.requestSerial = serial;
            scheduler.enqueue(job);
        }
        PitchRenderScheduler::Job empty;
        empty.ownerId = 2;
        scheduler.enqueue(empty); // no audio: dropped
        {
            std::unique_lock<std::mutex> lock(mutex);
            released = true;
            changed.notify_all();
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return owners.size() >= 2; }));
        }
        job.ownerId = 5;
        job.requestSerial = 0;
        for (int i = 0; i < 20; ++i) // waiting when the scheduler goes: never rendered
            scheduler.enqueue(job);
    }
    ASSERT_GE(owners.size(), 2u);
    EXPECT_EQ(owners[0], 9);
    EXPECT_EQ(owners[1], 1);
    EXPECT_EQ(serials[1], 3u);
    EXPECT_LE(owners.size(), 3u);
}
} // namespace
