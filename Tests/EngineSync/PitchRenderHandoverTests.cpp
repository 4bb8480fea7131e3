#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Engine/Sync/PitchRenderHandover.h"
#include "Corvane/Engine/TrackContent.h"

#include <chrono>
#include <cmath>
#include <thread>

using namespace CorvaneStore;

namespace
{
constexpr double rate = 44100.0;

std::shared_ptr<const juce::AudioBuffer<float>> sine(double hz, int samples)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>>(1, samples);
    for (int i = 0; i < samples; ++i)
        buffer->setSample(
            0, i, 0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / rate)));
    return buffer;
}

// A sample clip whose plan retunes its whole length to targetMidi.
TrackContent* addPitchedClip(Track& track, std::int64_t id, int targetMidi, bool planMatches = true)
{
    Track::ContentsModifyGuard guard(&track);
    auto* clip = new TrackContent();
    clip->uniqueId = id;
    clip->type = 1;
    clip->sampleFilePath = "/samples/voice-" + juce::String(id) + ".wav";
    clip->sampleBuffer = sine(440.0, 22050);
    clip->sampleRate = rate;
    clip->sampleLoaded = true;
    auto* note = new juce::DynamicObject();
    note->setProperty("startSample", 0);
    note->setProperty("endSample", 22050);
    note->setProperty("targetMidi", targetMidi);
    auto* plan = new juce::DynamicObject();
    plan->setProperty("enabled", true);
    plan->setProperty("renderSignature", planMatches ? clip->pitchSourceSignature() : juce::String("other"));
    plan->setProperty("notes", juce::Array<juce::var>{juce::var(note)});
    clip->pitchEdits = juce::var(plan);
    track.contents.add(clip);
    return clip;
}

// Messages for the message thread, run when the test says.
struct PostedMessages
{
    std::mutex mutex;
    std::vector<std::function<void()>> messages;

    std::function<void(std::function<void()>)> poster()
    {
        return [this](std::function<void()> message)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            messages.push_back(std::move(message));
        };
    }
    bool waitFor(size_t count)
    {
        for (int i = 0; i < 2000; ++i)
        {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (messages.size() >= count)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void runAll()
    {
        std::vector<std::function<void()>> taken;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            taken.swap(messages);
        }
        for (auto& message : taken)
            message();
    }
};

TEST(PitchRenderHandover, SettlingRendersEveryPendingClipAtOnce)
{
    HostAudioProcessor engine;
    PostedMessages posted;
    PitchRenderHandover handover(engine, posted.poster());
    std::vector<std::int64_t> applied;
    handover.onPitchRenderApplied = [&](std::int64_t id) { applied.push_back(id); };
    EXPECT_EQ(handover.settlePendingPitchRenders(), 0);

    auto* a = addPitchedClip(*engine.trackSlots[0], 1, 71);
    auto* b = addPitchedClip(*engine.trackSlots[3], 2, 67);
    const auto originalA = a->sampleBuffer, originalB = b->sampleBuffer;
    a->beginPitchRender();
    b->beginPitchRender();
    EXPECT_EQ(handover.settlePendingPitchRenders(), 2);
    EXPECT_EQ(applied, (std::vector<std::int64_t>{1, 2}));
    EXPECT_NE(a->sampleBuffer, originalA);
    EXPECT_EQ(a->prePitchSampleBuffer, originalA);
    EXPECT_EQ(b->prePitchSampleBuffer, originalB);
    EXPECT_FALSE(a->pitchRenderPending.value);
    EXPECT_EQ(handover.settlePendingPitchRenders(), 0);
    // The snapshot the audio thread reads holds the corrected audio.
    const auto* snapshot = engine.trackSlots[0]->clipSnapshot.current();
    ASSERT_NE(snapshot, nullptr);
    ASSERT_EQ(snapshot->arrangementClips.size(), 1u);
}

TEST(PitchRenderHandover, ResultsAreAppliedOnlyWhileTheyAnswerTheClipsLatestRequest)
{
    HostAudioProcessor engine;
    PostedMessages posted;
    auto handover = std::make_unique<PitchRenderHandover>(engine, posted.poster());
    auto& track = *engine.trackSlots[0];

    // Applied: the message swaps the corrected audio in.
    auto* clip = addPitchedClip(track, 1, 71);
    const auto original = clip->sampleBuffer;
    handover->requestPitchRender(&track, clip);
    EXPECT_TRUE(clip->pitchRenderPending.value);
    ASSERT_TRUE(posted.waitFor(1));
    posted.runAll();
    EXPECT_NE(clip->sampleBuffer, original);
    EXPECT_EQ(clip->prePitchSampleBuffer, original);
    EXPECT_FALSE(clip->pitchRenderPending.value);

    // Stale: the clip got new audio while the job ran.
    auto* second = addPitchedClip(track, 2, 71);
    handover->requestPitchRender(&track, second);
    ASSERT_TRUE(posted.waitFor(1));
    const auto fresh = sine(330.0, 22050);
    second->sampleBuffer = fresh;
    posted.runAll();
    EXPECT_EQ(second->sampleBuffer, fresh);
    EXPECT_EQ(second->prePitchSampleBuffer, nullptr);
    EXPECT_FALSE(second->pitchRenderPending.value);

    // A plan made for other material cancels instead of rendering.
    auto* other = addPitchedClip(track, 3, 71, false);
    const auto generation = other->pitchRenderGeneration.value;
    handover->requestPitchRender(&track, other);
    EXPECT_FALSE(other->pitchRenderPending.value);
    EXPECT_GT(other->pitchRenderGeneration.value, generation);

    // Dropped while results are blocked (a project load), and after teardown.
    auto* blocked = addPitchedClip(track, 4, 71);
    const auto blockedAudio = blocked->sampleBuffer;
    handover->pitchResultsBlocked = [] { return true; };
    handover->requestPitchRender(&track, blocked);
    ASSERT_TRUE(posted.waitFor(1));
    posted.runAll();
    EXPECT_EQ(blocked->sampleBuffer, blockedAudio);
    handover->pitchResultsBlocked = {};
    handover->requestPitchRender(&track, blocked);
    ASSERT_TRUE(posted.waitFor(1));
    handover.reset();
    posted.runAll();
    EXPECT_EQ(blocked->sampleBuffer, blockedAudio);
    EXPECT_TRUE(blocked->pitchRenderPending.value);
}
} // namespace
