#include "Corvane/Devices/Instruments/TestSineInstrument.h"
#include "Corvane/Devices/MidiEffects/MidiRouterMidiProcessor.h"
#include "Corvane/Diagnostics/TestHostIo.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/TransportMutationGuard.h"

#include <gtest/gtest.h>

namespace
{
// A MIDI router on a track sends the track's clip note to an external port;
// the engine's drain hands it to the callbacks the main window installs,
// which write the test device's MIDI traffic log.
TEST(EngineMidiOutput, RoutedNoteReachesTheTestDeviceTrafficLog)
{
    auto engine = std::make_unique<HostAudioProcessor>();
    engine->setWorkerThreadCount(0);
    engine->prepareToPlay(48000.0, 128);
    auto& log = Corvane::TestHostIo::sharedState();
    log.clear();
    engine->setMidiOutputCallbacks(
        [&](const juce::MidiBuffer& midi)
        {
            for (const auto metadata : midi)
                log.logOutput(metadata.getMessage(), "default");
        },
        [&](const juce::String& port, const juce::MidiBuffer& midi)
        {
            for (const auto metadata : midi)
                log.logOutput(metadata.getMessage(), port);
        });

    auto* track = engine->trackSlots[0].get();
    track->type.store(0);
    track->trackName = "Keys";
    engine->setInternalInstrument(0, std::make_unique<Corvane::TestSineInstrument>(), "test-sine");
    {
        Track::ContentsModifyGuard guard(track);
        auto* clip = new TrackContent();
        clip->uniqueId = 77;
        clip->type = 0;
        clip->lengthBeats = 4.0;
        clip->notes.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)).withTimeStamp(0.5));
        clip->notes.addEvent(juce::MidiMessage::noteOff(1, 60).withTimeStamp(1.0));
        clip->notes.updateMatchedPairs();
        track->contents.add(clip);
    }
    track->rebuildNotesWithPlayers(120.0);

    auto router = std::make_unique<Corvane::MidiRouterMidiProcessor>();
    CorvaneStore::MidiRouterConfig config;
    CorvaneStore::MidiRouterOutput output;
    output.type = CorvaneStore::MidiRouterOutput::deviceTarget;
    output.targetId = "test-port";
    output.targetName = "Corvane Test MIDI Out";
    config.outputs.push_back(output);
    router->setState(config.toVar());
    auto* slot = new MidiEffectSlot();
    slot->internalProcessor = std::move(router);
    slot->prepare(128, 48000.0);
    {
        const juce::SpinLock::ScopedLockType scoped(track->midiEffectSlotsLock);
        track->midiEffectSlots.add(slot);
    }
    track->publishMidiEffectChain();
    engine->publishEngineGraph();

    {
        const Corvane::SanctionedMutationScope sanctioned;
        engine->play();
    }
    juce::AudioBuffer<float> buffer(2, 128);
    juce::MidiBuffer midi;
    for (int b = 0; b < 400; ++b) // 1.07 s: past the note's end
    {
        buffer.clear();
        engine->processBlock(buffer, midi);
        engine->drainMidiOutput(512);
    }

    juce::StringArray lines;
    for (const auto& entry : log.snapshot())
        if (entry.direction == "output")
            lines.add(entry.device + ": " + entry.description);
    EXPECT_TRUE(lines.contains("Corvane Test MIDI Out: NoteOn ch=1 note=60 vel=100")) << lines.joinIntoString("\n");
    EXPECT_TRUE(lines.contains("Corvane Test MIDI Out: NoteOff ch=1 note=60")) << lines.joinIntoString("\n");
    EXPECT_EQ(engine->midiOutputDroppedCount(), 0u);
}
} // namespace
