#include "Corvane/Engine/ClipSnapshot.h"
#include "Corvane/Engine/HybridCpu.h"
#include "Corvane/Engine/MidiOutputRing.h"
#include "Corvane/Engine/TrackMidiNotes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace Corvane;

std::vector<juce::MidiMessage> messagesOf(const juce::MidiBuffer& midi, std::vector<int>* positions = nullptr)
{
    std::vector<juce::MidiMessage> out;
    for (const auto metadata : midi)
    {
        out.push_back(metadata.getMessage());
        if (positions != nullptr)
            positions->push_back(metadata.samplePosition);
    }
    return out;
}

juce::MidiMessageSequence sequenceOf(std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiMessageSequence sequence;
    for (const auto& message : messages)
        sequence.addEvent(message);
    sequence.updateMatchedPairs();
    return sequence;
}

TEST(MidiFlushDecision, TruthTableOfKindsAndFlags)
{
    struct Case
    {
        std::uint8_t kind;
        bool flush, busy, launcher;
        MidiFlushDecision expected;
    };
    const Case cases[] = {
        {0, false, false, false, {false, false, false, false}},
        {1, false, false, false, {true, true, true, false}},
        {1, false, false, true, {false, false, false, false}},
        {2, false, false, false, {true, false, true, false}},
        {3, false, false, false, {true, false, true, true}},
        {0, true, false, false, {true, false, true, true}},
        {1, true, false, true, {true, false, true, true}},
        {0, false, true, false, {true, false, false, true}},
        {2, false, true, false, {true, false, true, true}},
    };
    for (const auto& c : cases)
    {
        const auto d = decideMidiFlush(c.kind, c.flush, c.busy, c.launcher);
        EXPECT_EQ(d.act, c.expected.act) << int(c.kind) << c.flush << c.busy << c.launcher;
        EXPECT_EQ(d.keepHeldNotes, c.expected.keepHeldNotes) << int(c.kind);
        EXPECT_EQ(d.sendChannelReset, c.expected.sendChannelReset) << int(c.kind);
        EXPECT_EQ(d.releaseLauncherNotes, c.expected.releaseLauncherNotes) << int(c.kind);
    }
}

TEST(MidiFlushDecision, HeldChannelsAndSparedMask)
{
    NoteStateTable held;
    const auto keep = decideMidiFlush(1, false, false, false);
    EXPECT_EQ(heldChannelMask(held), 0);
    EXPECT_EQ(sparedChannels(keep, held), 0);
    held.at(10, 127) = 1;
    EXPECT_EQ(heldChannelMask(held), 0x0200);
    EXPECT_EQ(sparedChannels(keep, held), 0xFFFF);
    EXPECT_EQ(sparedChannels(decideMidiFlush(3, false, false, false), held), 0);
}

TEST(NoteStateTable, CountingRuleAndNoteOffsWithSpareTable)
{
    NoteStateTable table;
    updateNoteState(juce::MidiMessage::noteOn(2, 60, 0.5f), table);
    updateNoteState(juce::MidiMessage::noteOn(2, 60, 0.5f), table);
    updateNoteState(juce::MidiMessage::noteOn(2, 60, static_cast<juce::uint8>(0)), table);
    updateNoteState(juce::MidiMessage::noteOn(3, 61, 0.5f), table);
    EXPECT_EQ(table.at(2, 60), 1);
    EXPECT_EQ(table.at(3, 61), 1);
    updateNoteState(juce::MidiMessage::allSoundOff(3), table);
    EXPECT_EQ(table.at(3, 61), 0);
    updateNoteState(juce::MidiMessage::noteOff(4, 1), table); // never below 0
    EXPECT_EQ(table.at(4, 1), 0);

    table.at(5, 70) = 2;
    NoteStateTable spare;
    spare.at(5, 70) = 2; // as often held live as sent: spared
    spare.at(2, 60) = 0;
    juce::MidiBuffer midi;
    sendNoteOffsForTable(midi, table, 7, &spare);
    std::vector<int> positions;
    const auto messages = messagesOf(midi, &positions);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].isNoteOff());
    EXPECT_EQ(messages[0].getChannel(), 2);
    EXPECT_EQ(positions[0], 7);
    EXPECT_EQ(table.at(2, 60), 1); // the table itself is unchanged
}

// A note-on at 0 s and its note-off at 2 s: held at 1 s and just before 2 s, gone after.
TEST(NoteStateTable, NoteStateAtExcludesEventsAtTheTime)
{
    const auto sequence = sequenceOf({juce::MidiMessage::noteOn(1, 60, 0.8f).withTimeStamp(0.0),
                                      juce::MidiMessage::noteOff(1, 60).withTimeStamp(2.0)});
    NoteStateTable counts, velocities;
    for (const auto& [time, expected] : std::vector<std::pair<double, int>>{{1.0, 1}, {2.0, 1}, {2.5, 0}, {0.0, 0}})
    {
        noteStateAt(sequence, 0, counts, velocities, time);
        EXPECT_EQ(counts.at(1, 60), expected) << time;
    }
}

TEST(ClipNoteEmission, BlockEdgesAndForcedChannel)
{
    const auto sequence = sequenceOf({juce::MidiMessage::noteOn(2, 60, 0.8f).withTimeStamp(1.0),
                                      juce::MidiMessage::noteOff(2, 60).withTimeStamp(1.5),
                                      juce::MidiMessage::noteOn(2, 64, 0.8f).withTimeStamp(2.0)});
    juce::MidiBuffer midi;
    // [1.0, 2.0): the event at the start plays at sample 0, the one at the end does not.
    emitSequenceEvents(sequence, midi, 5, 1.0, 2.0, 1.0, 48000.0);
    std::vector<int> positions;
    const auto messages = messagesOf(midi, &positions);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(positions[0], 0);
    EXPECT_EQ(positions[1], 24000);
    EXPECT_EQ(messages[0].getChannel(), 5);

    NoteStateTable table;
    trackSequenceNoteState(sequence, 5, table, 1.0, 1.2);
    EXPECT_EQ(table.at(5, 60), 1);
    EXPECT_EQ(table.at(2, 60), 0);

    // The same through the timed list.
    TrackNoteEventList list;
    for (int i = 0; i < sequence.getNumEvents(); ++i)
        list.events.push_back({sequence.getEventTime(i), sequence.getEventPointer(i)->message});
    juce::MidiBuffer timed;
    emitTimedEvents(list, timed, 0, 1.0, 2.0, 1.0, 48000.0);
    EXPECT_EQ(messagesOf(timed).size(), 2u);
}

// Relocating into a held note starts it; a note that only the pedal keeps
// sounding gets the pedal, its note-on and its note-off.
TEST(ClipNoteEmission, ReconcileAndChaseAfterARelocation)
{
    const auto notes = sequenceOf({juce::MidiMessage::noteOn(1, 60, 0.8f).withTimeStamp(0.0),
                                   juce::MidiMessage::noteOff(1, 60).withTimeStamp(4.0)});
    NoteStateTable table;
    juce::MidiBuffer midi;
    reconcileSoundingNotes(notes, 0, table, midi, 1.0);
    auto messages = messagesOf(midi);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].isNoteOn());
    EXPECT_EQ(table.at(1, 60), 1);

    const auto sustained = sequenceOf({juce::MidiMessage::noteOn(1, 67, 0.5f).withTimeStamp(0.5),
                                       juce::MidiMessage::noteOff(1, 67).withTimeStamp(3.0)});
    midi.clear();
    chaseSustainedNotes(sustained, 0, table, midi, 1.0);
    messages = messagesOf(midi);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(messages[0].isControllerOfType(64));
    EXPECT_EQ(messages[0].getControllerValue(), 127);
    EXPECT_TRUE(messages[1].isNoteOn());
    EXPECT_EQ(messages[1].getNoteNumber(), 67);
    EXPECT_TRUE(messages[2].isNoteOff());

    midi.clear();
    chaseSequenceNoteOns(notes, midi, 9, 1.0);
    messages = messagesOf(midi);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].getChannel(), 9);
}

TEST(MidiCaptureRing, KeepsTheLast256AndOnlyChannelMessages)
{
    MidiCaptureRing ring;
    for (int i = 0; i < 300; ++i)
    {
        const std::uint8_t bytes[3] = {0x90, static_cast<std::uint8_t>(i & 127), 100};
        ring.write(MidiCaptureRing::pack(bytes, 3), i * 0.25);
    }
    std::uint32_t cursor = 0;
    std::vector<MidiCaptureRing::Read> read(300);
    const int count = ring.readSince(cursor, read.data(), 300);
    ASSERT_EQ(count, 256);
    EXPECT_DOUBLE_EQ(read[0].beats, 44 * 0.25);
    EXPECT_EQ(cursor, 300u);

    const std::uint8_t program[2] = {0xC0, 5};
    const std::uint8_t cc120[3] = {0xB0, 120, 0};
    const std::uint8_t cc7[3] = {0xB0, 7, 100};
    EXPECT_FALSE(MidiCaptureRing::isCapturedKind(program, 2));
    EXPECT_FALSE(MidiCaptureRing::isCapturedKind(cc120, 3));
    EXPECT_TRUE(MidiCaptureRing::isCapturedKind(cc7, 3));
}

//==============================================================================
TEST(MidiOutputRing, FullRingAndJobListsCountDrops)
{
    MidiOutputRing ring;
    MidiOutEvent event;
    const std::uint8_t bytes[3] = {0x90, 60, 100};
    ASSERT_TRUE(makeMidiOutRecord(event, bytes, 3, nullptr, 0));
    for (int i = 0; i < 4097; ++i)
        ring.push(event);
    EXPECT_EQ(ring.size(), 4096u);
    EXPECT_EQ(ring.droppedCount(), 1u);

    auto list = std::make_unique<MidiOutList>();
    for (int i = 0; i < 257; ++i)
        list->append(bytes, 3, nullptr, i);
    list->append(bytes, 0, nullptr, 0);
    EXPECT_EQ(list->count, 256);
    EXPECT_EQ(list->overflow, 2);
    MidiOutputRing second;
    moveJobMidiOutToRing(*list, second);
    EXPECT_EQ(second.size(), 256u);
    EXPECT_EQ(second.droppedCount(), 2u);
    EXPECT_EQ(list->count, 0);
}

TEST(MidiOutputRing, DrainIsBoundedAndKeepsTheOrder)
{
    MidiOutputRing ring;
    const std::uint8_t bytes[3] = {0x90, 60, 100};
    const juce::String port = "Port B";
    MidiOutEvent event;
    for (int i = 0; i < 600; ++i)
    {
        makeMidiOutRecord(event, bytes, 3, nullptr, i % 100);
        ring.push(event);
    }
    int delivered = 0;
    const auto countDefault = [&](const juce::MidiBuffer& midi) { delivered += midi.getNumEvents(); };
    EXPECT_EQ(drainMidiOutputRing(ring, 512, countDefault, {}), 512);
    EXPECT_EQ(ring.size(), 88u);
    EXPECT_EQ(drainMidiOutputRing(ring, 512, countDefault, {}), 88);
    EXPECT_EQ(delivered, 600);

    // default, default, named, default
    std::vector<juce::String> calls;
    for (int i = 0; i < 4; ++i)
    {
        makeMidiOutRecord(event, bytes, 3, i == 2 ? &port : nullptr, i);
        ring.push(event);
    }
    drainMidiOutputRing(
        ring, 512, [&](const juce::MidiBuffer& midi) { calls.push_back("default " + juce::String(midi.getNumEvents())); },
        [&](const juce::String& name, const juce::MidiBuffer& midi)
        { calls.push_back(name + " " + juce::String(midi.getNumEvents())); });
    EXPECT_EQ(calls, (std::vector<juce::String>{"default 2", "Port B 1", "default 1"}));

    // A long port name arrives cut to 127 bytes.
    const juce::String longName = juce::String::repeatedString("x", 200);
    makeMidiOutRecord(event, bytes, 3, &longName, 0);
    ring.push(event);
    juce::String seen;
    drainMidiOutputRing(ring, 1, {}, [&](const juce::String& name, const juce::MidiBuffer&) { seen = name; });
    EXPECT_EQ(seen.length(), 127);
}

TEST(HybridCpu, SummaryOfPerformanceAndEfficiencyClasses)
{
    std::vector<HybridCpuRecord> records;
    for (int i = 0; i < 8; ++i)
        records.push_back({i / 2, 0, 1});
    for (int i = 0; i < 4; ++i)
        records.push_back({10 + i, 0, 0});
    const auto summary = summarizeHybridCpu(records.data(), static_cast<int>(records.size()));
    EXPECT_EQ(summary.performanceThreads, 8u);
    EXPECT_EQ(summary.performanceCores, 4u);
    EXPECT_TRUE(summary.hybrid);
    const auto none = summarizeHybridCpu(nullptr, 0);
    EXPECT_EQ(none.performanceThreads, 0u);
    EXPECT_FALSE(none.hybrid);
}
} // namespace
