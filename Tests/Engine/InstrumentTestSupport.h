#pragma once

#include "Engine/RenderTestSupport.h"

#include "Corvane/Devices/Instruments/TestSineInstrument.h"
#include "Corvane/Engine/TransportMutationGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <csignal>
#include <memory>
#include <vector>

namespace EngineTest
{
// A hosted instrument of the tests' own: silent or a constant, or one that
// faults (a memory-access signal) from a given block on. Its buses are
// one main output and auxCount auxiliary outputs of auxWidth channels.
class TestHostedInstrument : public juce::AudioPluginInstance
{
public:
    explicit TestHostedInstrument(juce::String instrumentName = "Test Hosted Instrument", int auxCount = 0,
                                  int auxWidth = 2, int mainWidth = 2)
        : juce::AudioPluginInstance(makeBuses(auxCount, auxWidth, mainWidth)), name(std::move(instrumentName))
    {
    }

    static BusesProperties makeBuses(int auxCount, int auxWidth, int mainWidth)
    {
        BusesProperties buses;
        buses.addBus(false, "Main", juce::AudioChannelSet::canonicalChannelSet(mainWidth), true);
        for (int i = 0; i < auxCount; ++i)
            buses.addBus(false, "Aux " + juce::String(i + 1), juce::AudioChannelSet::canonicalChannelSet(auxWidth),
                         true);
        return buses;
    }

    void fillInPluginDescription(juce::PluginDescription& description) const override
    {
        description.name = name;
        description.isInstrument = true;
    }
    const juce::String getName() const override { return name; }
    void prepareToPlay(double, int) override { ++prepareCount; }
    void releaseResources() override { ++releaseCount; }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        if (++blocks >= crashFromBlock)
            std::raise(SIGSEGV);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(c, i, level);
    }
    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    juce::String name;
    float level = 0.25f;
    int crashFromBlock = 1 << 30;
    int blocks = 0;
    int prepareCount = 0;
    int releaseCount = 0;
};

// A test sine that also keeps every message it received (before the test
// measures allocations: the list is reserved).
class RecordingSine : public Corvane::TestSineInstrument
{
public:
    RecordingSine() { received.reserve(4096); }
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (const auto metadata : midi)
            if (received.size() < received.capacity())
                received.push_back({blockIndex, metadata.samplePosition, metadata.getMessage()});
        ++blockIndex;
        TestSineInstrument::process(buffer, midi);
    }

    struct Received
    {
        int block = 0;
        int position = 0;
        juce::MidiMessage message;
    };
    std::vector<Received> received;
    int blockIndex = 0;
};

inline void playTransport(HostAudioProcessor& engine)
{
    const Corvane::SanctionedMutationScope sanctioned;
    engine.play();
}

inline void stopTransport(HostAudioProcessor& engine)
{
    const Corvane::SanctionedMutationScope sanctioned;
    engine.stop();
}

// Makes slot an instrument track playing instrument and publishes the graph.
template <typename Instrument>
Instrument* addInstrumentTrack(HostAudioProcessor& engine, int slot, std::unique_ptr<Instrument> instrument,
                               const juce::String& name = {})
{
    auto* raw = instrument.get();
    auto* track = engine.trackSlots[static_cast<size_t>(slot)].get();
    track->type.store(0);
    track->trackName = name.isNotEmpty() ? name : "Track " + juce::String(slot + 1);
    engine.setInternalInstrument(slot, std::move(instrument), "test-sine");
    return raw;
}

// A notes clip of the given events (beats from the clip start); the track's
// playback notes are rebuilt at 120 bpm.
inline void addNotesClip(HostAudioProcessor& engine, int slot, double startBeat, double lengthBeats,
                         const std::vector<std::pair<double, juce::MidiMessage>>& events, double loopLength = 0.0,
                         std::vector<AutomationLane> lanes = {})
{
    auto* track = engine.trackSlots[static_cast<size_t>(slot)].get();
    {
        Track::ContentsModifyGuard guard(track);
        auto* clip = new TrackContent();
        clip->uniqueId = 5000 + slot * 100 + track->contents.size();
        clip->type = 0;
        clip->startBeat = startBeat;
        clip->lengthBeats = lengthBeats;
        clip->loopLengthBeats = loopLength;
        for (const auto& [beat, message] : events)
            clip->notes.addEvent(juce::MidiMessage(message).withTimeStamp(beat));
        clip->notes.updateMatchedPairs();
        clip->clipAutomationLanes = std::move(lanes);
        track->contents.add(clip);
    }
    track->rebuildNotesWithPlayers(120.0);
}

inline std::pair<double, juce::MidiMessage> noteOn(double beat, int note, int velocity = 100, int channel = 1)
{
    return {beat, juce::MidiMessage::noteOn(channel, note, static_cast<juce::uint8>(velocity))};
}

inline std::pair<double, juce::MidiMessage> noteOff(double beat, int note, int channel = 1)
{
    return {beat, juce::MidiMessage::noteOff(channel, note, static_cast<juce::uint8>(0))};
}
} // namespace EngineTest
