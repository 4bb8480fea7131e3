// Recording, the clip launcher and beats tracks while blocks render:
// starts, stops and reads of capture lanes, launcher commands, events and
// status, and kit changes and audition hits of a beats engine. Run under
// ThreadSanitizer.

#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/LauncherTake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class Blocks
{
public:
    Blocks(HostAudioProcessor& engine, int blockSize)
        : thread(
              [this, &engine, blockSize]
              {
                  juce::AudioBuffer<float> buffer(2, blockSize);
                  juce::MidiBuffer midi;
                  while (!stop.load())
                  {
                      for (int c = 0; c < 2; ++c)
                          juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.1f, blockSize);
                      engine.processBlock(buffer, midi);
                      count.fetch_add(1);
                  }
              })
    {
    }
    ~Blocks()
    {
        stop.store(true);
        thread.join();
    }
    void waitFor(int blocks) const
    {
        const int target = count.load() + blocks;
        while (count.load() < target)
            std::this_thread::yield();
    }

private:
    std::atomic<bool> stop{false};
    std::atomic<int> count{0};
    std::thread thread;
};

std::shared_ptr<const juce::AudioBuffer<float>> impulse()
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>>(1, 64);
    buffer->clear();
    buffer->setSample(0, 0, 1.0f);
    return buffer;
}
} // namespace

TEST(RecordingConcurrency, StartsStopsAndGrowingTakeReadsWhileBlocksCapture)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 64);
    engine.play();
    Blocks blocks(engine, 64);
    juce::AudioBuffer<float> view(2, 256);
    for (int round = 0; round < 20; ++round)
    {
        ASSERT_EQ(engine.startAudioRecording({{0, 0, true}, {1, 1, false}}, round % 2 == 0, false, 2.0), 2);
        for (int read = 0; read < 10; ++read)
        {
            blocks.waitFor(2);
            const int frames = engine.captureLaneFramesRecorded(0);
            // A lane's count is stored after its samples: what it says is there.
            engine.copyCaptureLaneRange(view, 0, std::max(frames - 256, 0), std::min(frames, 256), 0);
            if (frames >= 1)
            {
                EXPECT_FLOAT_EQ(view.getSample(0, std::min(frames, 256) - 1), 0.1f);
            }
        }
        EXPECT_TRUE(engine.stopAudioRecording());
        EXPECT_GT(engine.copyCaptureLaneTake(1).getNumSamples(), 0);
    }
}

TEST(LauncherConcurrency, CommandsEventsAndStatusWhileBlocksSchedule)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 64);
    auto* track = engine.trackSlots[0].get();
    {
        Track::ContentsModifyGuard guard(track);
        for (int id = 1; id <= 3; ++id)
        {
            auto* clip = new TrackContent();
            clip->uniqueId = 800 + id;
            clip->type = 0;
            clip->lengthBeats = id;
            clip->launcherScene = id;
            clip->notes.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f).withTimeStamp(0.0));
            clip->notes.addEvent(juce::MidiMessage::noteOff(1, 60).withTimeStamp(0.5));
            track->contents.add(clip);
        }
    }
    engine.launcherSchedulerState->captureEnabled = true;
    engine.play();
    Blocks blocks(engine, 64);
    std::vector<Corvane::ClipLauncherTrackStatus> status;
    int started = 0;
    for (int k = 0; k < 300; ++k)
    {
        Corvane::LauncherCommand command;
        command.kind = static_cast<std::uint8_t>(k % 7 == 6 ? 1 : 0);
        command.trackId = track->trackId;
        command.clipId = 801 + k % 3;
        command.quantize = k % 2 == 0 ? 0 : 8;
        engine.launcherSchedulerState->postCommand(command);
        if (k % 50 == 49)
            engine.launcherSchedulerState->invalidateQueuedCommands();
        blocks.waitFor(1);
        Corvane::LauncherEvent event;
        while (engine.launcherSchedulerState->readCaptureEvent(event))
            started += event.kind == 0 ? 1 : 0;
        engine.readClipLauncherStatus(status);
    }
    EXPECT_GT(started, 0);
    track->launcherResetRequested.store(1);
    blocks.waitFor(4);
}

TEST(BeatsConcurrency, KitChangesAndAuditionHitsWhileABeatsTrackRenders)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 64);
    auto* track = engine.trackSlots[0].get();
    auto beats = std::make_unique<BeatsEngine>();
    beats->prepareToPlay(48000.0, 64);
    beats->setDrumCount(4);
    auto* kit = beats.get();
    {
        const juce::ScopedLock scoped(engine.engineMutex);
        track->beatsEngine = std::move(beats);
        track->type.store(2);
    }
    engine.publishEngineGraph();
    engine.play();
    Blocks blocks(engine, 64);
    for (int k = 0; k < 200; ++k)
    {
        BeatsEngine::Row row;
        BeatsEngine::VelocityLayer layer;
        layer.variants.push_back({impulse(), 48000.0});
        row.layers.push_back(layer);
        row.muted = k % 5 == 0;
        kit->setRow(k % 4, std::move(row));
        kit->queueAuditionHit(k % 4, 0.9f, 0.0f);
        BeatsEngine::HeldNote held;
        while (kit->popHeldNote(held))
        {
        }
        EXPECT_GE(kit->hitCount(k % 4), 0);
        (void)kit->levelMeters[0].load();
        blocks.waitFor(1);
    }
}

TEST(LauncherConcurrency, MidiTakeFeedAndTakeEventsAreReadWhileTheTakeRecords)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 256);
    engine.trackSlots[0]->recordArmed.store(true);
    engine.publishEngineGraph();
    engine.launcherSchedulerState->captureEnabled = true;
    auto* take = engine.launcherTakeAt(0);
    take->prepareMidi(0, 1, true, 0.25);
    auto* spare = engine.launcherTakeAt(1);
    engine.play();
    Corvane::LauncherCommand command;
    command.kind = 4;
    command.trackId = engine.trackSlots[0]->trackId;
    command.clipId = 77;
    command.quantize = 0;
    command.recordSlot = 0;
    ASSERT_TRUE(engine.launcherSchedulerState->postCommand(command));
    Blocks blocks(engine, 256);
    Corvane::LauncherTake::FeedNote notes[64];
    int fed = 0;
    bool captured = false;
    for (int i = 0; i < 400 && !captured; ++i)
    {
        engine.queueUiMidi(juce::MidiMessage::noteOn(1, 60 + i % 12, static_cast<std::uint8_t>(100)));
        blocks.waitFor(2);
        engine.queueUiMidi(juce::MidiMessage::noteOff(1, 60 + i % 12));
        blocks.waitFor(2);
        fed += take->readNoteFeed(notes, 64);
        // The message thread prepares and releases a free take meanwhile.
        spare->prepareMidi(0, 0, true, 0.25);
        spare->releaseStorage();
        Corvane::LauncherEvent event;
        while (engine.launcherSchedulerState->readTakeEvent(event))
            captured = captured || event.kind == 2;
    }
    EXPECT_GT(fed, 0);
    EXPECT_TRUE(captured);
}
