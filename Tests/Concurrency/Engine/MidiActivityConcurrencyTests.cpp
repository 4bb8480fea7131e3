#include "Corvane/Devices/Instruments/TestSineInstrument.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/MidiActivityMonitor.h"
#include "Corvane/Engine/TransportMutationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// One thread records controller events numbered by their value while the
// reader pulls them with its cursor: every event it takes is whole, and the
// events come in recording order (a skipped, overwritten entry is the only
// gap).
TEST(MidiActivityConcurrency, RingReaderSeesWholeEventsInOrder)
{
    Corvane::MidiActivityMonitor monitor;
    constexpr int total = 200000;
    std::thread writer(
        [&]
        {
            for (int i = 0; i < total; ++i)
            {
                const std::uint8_t data[3] = {0xB0, static_cast<std::uint8_t>(i & 0x7F),
                                              static_cast<std::uint8_t>((i >> 7) & 0x7F)};
                monitor.record(data, 3);
                if (i % 64 == 0)
                    monitor.decay(0.9f);
            }
        });
    std::int32_t cursor = 0;
    std::vector<Corvane::MidiActivityMonitor::Event> events;
    int last = -1;
    bool ordered = true;
    while (cursor < total)
    {
        events.clear();
        monitor.readEvents(cursor, events);
        last = -1; // one read spans at most one ring
        for (const auto& e : events)
        {
            const int value = static_cast<int>((e.low >> 16) & 0x7F) | static_cast<int>((e.low >> 24) & 0x7F)
                                                                           << 7;
            // Values repeat every 16384 events; within a read they move forward.
            const int step = (value - last + 16384) % 16384;
            ordered = ordered && (e.low & 0xFFFF) == (2 | 1 << 8) && (last < 0 || (step >= 1 && step <= 128));
            last = value;
        }
        monitor.clear();
        (void)monitor.modulationWheel(1);
    }
    writer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(monitor.writeCount(), total);
}

// The message side starts and stops browser previews and marks MIDI-effect
// flushes while blocks render on workers.
TEST(MidiActivityConcurrency, PreviewStartsStopsAndFlushMarksWhileBlocksRun)
{
    auto engine = std::make_unique<HostAudioProcessor>();
    engine->setWorkerThreadCount(2);
    engine->prepareToPlay(48000.0, 128);
    for (int t = 0; t < 3; ++t)
    {
        engine->trackSlots[static_cast<size_t>(t)]->type.store(0);
        engine->setInternalInstrument(t, std::make_unique<Corvane::TestSineInstrument>(), "test-sine");
    }
    auto* slot = new MidiEffectSlot();
    auto* track = engine->trackSlots[1].get();
    {
        const juce::SpinLock::ScopedLockType scoped(track->midiEffectSlotsLock);
        track->midiEffectSlots.add(slot);
    }
    track->publishMidiEffectChain();

    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 128);
            juce::MidiBuffer midi;
            while (!done.load())
            {
                buffer.clear();
                engine->processBlock(buffer, midi);
            }
        });
    std::vector<Corvane::BrowserPreviewEvent> events{
        {0.0, juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100))},
        {0.01, juce::MidiMessage::noteOff(1, 60)}};
    std::int32_t cursor = 0;
    std::vector<Corvane::MidiActivityMonitor::Event> seen;
    for (int i = 0; i < 300; ++i)
    {
        engine->publishBrowserPreviewTargets({i % 3});
        engine->startBrowserMidiPreview(events, i % 2 == 0, -1.0);
        slot->noteFlushMark.store(true);
        slot->activityMonitor.readEvents(cursor, seen);
        if (i % 3 == 0)
            engine->endBrowserMidiPreview(true, false);
        std::this_thread::yield();
    }
    done.store(true);
    audio.join();
    engine->endBrowserMidiPreview(true, false);
    SUCCEED();
}
} // namespace
