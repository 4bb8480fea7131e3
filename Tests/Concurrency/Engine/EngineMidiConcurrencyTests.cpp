#include "Corvane/Devices/Instruments/NoteDisplayFeed.h"
#include "Corvane/Devices/Instruments/TestSineInstrument.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/TransportMutationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// The audio thread renders instrument tracks while another thread queues
// device, user-interface and addressed MIDI, drains the external MIDI ring,
// reads the instruments' note displays and a track's capture ring.
TEST(EngineMidiConcurrency, QueuesRingsAndDisplaysWhileBlocksRun)
{
    auto engine = std::make_unique<HostAudioProcessor>();
    engine->setWorkerThreadCount(2);
    engine->prepareToPlay(48000.0, 128);
    engine->setMidiOutputCallbacks([](const juce::MidiBuffer&) {}, [](const juce::String&, const juce::MidiBuffer&) {});
    std::vector<std::shared_ptr<Corvane::NoteDisplayFeed>> feeds;
    for (int t = 0; t < 4; ++t)
    {
        auto* track = engine->trackSlots[static_cast<size_t>(t)].get();
        track->type.store(0);
        track->recordArmed.store(true);
        auto sine = std::make_unique<Corvane::TestSineInstrument>();
        feeds.push_back(sine->getNoteDisplayFeed());
        engine->setInternalInstrument(t, std::move(sine), "test-sine");
    }
    engine->recording.store(true);
    engine->currentTrackIndex.store(1);
    {
        const Corvane::SanctionedMutationScope sanctioned;
        engine->play();
    }

    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 128);
            juce::MidiBuffer midi;
            for (int b = 0; b < 400; ++b)
            {
                buffer.clear();
                engine->processBlock(buffer, midi);
            }
            done.store(true);
        });

    int note = 0;
    std::uint64_t cursor = 0;
    std::uint32_t captureCursor = 0;
    Corvane::NoteDisplayEvent events[Corvane::NoteDisplayFeed::capacity];
    Corvane::MidiCaptureRing::Read captured[64];
    while (!done.load())
    {
        const int n = 40 + note++ % 40;
        engine->queueDeviceMidi("Keyboard", juce::MidiMessage::noteOn(1, n, 0.7f));
        engine->queueUiMidi(juce::MidiMessage::noteOff(1, n));
        engine->queueAddressedMidi(note % 4, 0, juce::MidiMessage::noteOn(2, n, 0.5f));
        engine->drainMidiOutput(512);
        bool overflow = false;
        for (const auto& feed : feeds)
            feed->readSince(cursor, events, overflow);
        engine->trackSlots[0]->midiState.captureRing.readSince(captureCursor, captured, 64);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    audio.join();
    engine->drainMidiOutput(100000);
    SUCCEED();
}
} // namespace
