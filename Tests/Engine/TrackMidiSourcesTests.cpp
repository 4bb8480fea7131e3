#include "Engine/InstrumentTestSupport.h"

#include "Corvane/Engine/LauncherScheduler.h"
#include "Corvane/Engine/TrackMidiStages.h"

#include <gtest/gtest.h>

namespace
{
using namespace EngineTest;
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

struct NoteSeen
{
    int sample;
    bool on;
    int note;
};

std::vector<NoteSeen> notesOf(const RecordingSine& sine, int from = 0)
{
    std::vector<NoteSeen> out;
    for (const auto& r : sine.received)
        if (r.message.isNoteOnOrOff() && r.block * blockSize + r.position >= from)
            out.push_back(
                {r.block * blockSize + r.position, r.message.isNoteOn(), r.message.getNoteNumber()});
    return out;
}

// The launcher takes a track over: the clip note it holds stops; when the
// launcher lets go, the arrangement's held note is chased again.
TEST(TrackMidiSources, LauncherTakesOverAndHandsBackTheClipNotes)
{
    Renderer renderer{rate, blockSize};
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    auto* sine = addInstrumentTrack(engine, 0, std::make_unique<RecordingSine>());
    addNotesClip(engine, 0, 0.0, 64.0, {noteOn(0.0, 60), noteOff(60.0, 60)});
    auto* track = engine.trackSlots[0].get();
    {
        Track::ContentsModifyGuard guard(track);
        auto* clip = new TrackContent();
        clip->uniqueId = 777;
        clip->type = 0;
        clip->lengthBeats = 1.0;
        clip->launcherScene = 0;
        clip->notes.addEvent(
            juce::MidiMessage::noteOn(1, 72, static_cast<juce::uint8>(100)).withTimeStamp(0.0));
        clip->notes.addEvent(juce::MidiMessage::noteOff(1, 72).withTimeStamp(0.5));
        clip->notes.updateMatchedPairs();
        track->contents.add(clip);
    }
    playTransport(engine);
    for (int b = 0; b < 4; ++b)
        renderer.block();
    ASSERT_EQ(notesOf(*sine).size(), 1u);

    Corvane::LauncherCommand command;
    command.kind = 0;
    command.trackId = track->trackId;
    command.clipId = 777;
    command.quantize = 0;
    command.loop = 1;
    engine.launcherSchedulerState->postCommand(command);
    for (int b = 0; b < 8; ++b)
        renderer.block();
    const auto taken = notesOf(*sine, 4 * blockSize);
    ASSERT_FALSE(taken.empty());
    EXPECT_FALSE(taken[0].on);
    EXPECT_EQ(taken[0].note, 60);
    EXPECT_TRUE(
        std::any_of(taken.begin(), taken.end(), [](const NoteSeen& n) { return n.on && n.note == 72; }));

    const int handBack = 12 * blockSize;
    command.kind = 2;
    command.clipId = 0;
    engine.launcherSchedulerState->postCommand(command);
    for (int b = 0; b < 4; ++b)
        renderer.block();
    const auto back = notesOf(*sine, handBack);
    EXPECT_TRUE(
        std::any_of(back.begin(), back.end(), [](const NoteSeen& n) { return n.on && n.note == 60; }));
}

// A notes preview from an editor plays its own sequence on the preview
// track, and that track's clips stay silent.
TEST(TrackMidiSources, NotesPreviewPlaysItsSequenceOnThePreviewTrack)
{
    Renderer renderer{rate, blockSize};
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    addInstrumentTrack(engine, 0, std::make_unique<Corvane::TestSineInstrument>());
    auto* sine = addInstrumentTrack(engine, 2, std::make_unique<RecordingSine>());
    addNotesClip(engine, 2, 0.0, 4.0, {noteOn(0.0, 48), noteOff(2.0, 48)});
    auto payload = std::make_shared<LoopStateManager::MidiPreviewPayload>();
    payload->sequence.addEvent(
        juce::MidiMessage::noteOn(1, 80, static_cast<juce::uint8>(100)).withTimeStamp(0.25));
    payload->sequence.addEvent(juce::MidiMessage::noteOff(1, 80).withTimeStamp(0.4));
    payload->sequence.addEvent(
        juce::MidiMessage::noteOn(1, 81, static_cast<juce::uint8>(100)).withTimeStamp(0.45));
    payload->sequence.addEvent(juce::MidiMessage::noteOff(1, 81).withTimeStamp(0.6));
    payload->sequence.updateMatchedPairs();
    engine.loopState.midiPayload.publish(payload, engine.loopState.blockCounter);
    engine.loopState.setRange(0.0, -1.0);
    engine.editorPreviewTrackIndex.store(2);
    engine.loopState.previewKind.store(1);
    engine.loopState.previewActive.store(1);
    playTransport(engine);
    for (int b = 0; b < 110; ++b)
        renderer.block();
    const auto seen = notesOf(*sine);
    ASSERT_GE(seen.size(), 3u);
    for (const auto& n : seen)
        EXPECT_NE(n.note, 48);
    EXPECT_EQ(seen[0].sample, 12000);
    EXPECT_EQ(seen[0].note, 80);
    EXPECT_TRUE(seen[0].on);
    EXPECT_EQ(seen[1].sample, 19200);
    EXPECT_FALSE(seen[1].on);
    EXPECT_EQ(seen[2].sample, 21600);
    EXPECT_EQ(seen[2].note, 81);
}

// A hosted instrument's aux outputs with their own route leave through the
// scratch's aux buffers: stereo pairs, a mono bus on both sides, a bus
// outside the instrument's channels left out.
TEST(TrackMidiSources, HostedAuxOutputsReachTheirRoutes)
{
    auto graph = std::make_unique<EngineGraphSnapshot>();
    const std::int64_t master[1] = {0};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(graph->addSecondaryOutput(1, 0, i, master, 1, false, 0));
    graph->resolveSecondaryOutputs();
    ASSERT_TRUE(graph->secondaryOutputs[0].hasConnections);

    Track track;
    TestHostedInstrument instrument("Multi", 2, 2, 2);
    track.instrument = &instrument;
    track.instrumentAuxBusCount = 3;
    track.instrumentAuxBuses[0] = {2, 2};
    track.instrumentAuxBuses[1] = {4, 1};
    track.instrumentAuxBuses[2] = {6, 2};
    Corvane::TrackRenderScratch scratch;
    Corvane::TrackRenderScratch::setSize(scratch, 2, blockSize, 6);
    scratch.beginBlock(2, blockSize);
    Corvane::BlockRenderContext context;
    context.numSamples = blockSize;
    Corvane::TrackRenderJob job;
    job.trackIndex = 0;
    job.track = &track;
    job.context = &context;
    job.scratch = &scratch;

    juce::AudioBuffer<float> wide(6, blockSize);
    for (int c = 0; c < 6; ++c)
        juce::FloatVectorOperations::fill(wide.getWritePointer(c), 0.1f * static_cast<float>(c + 1),
                                          blockSize);
    Corvane::routeHostedAuxOutputs(job, wide, blockSize, graph.get());
    EXPECT_EQ(scratch.auxProduced[0], 1);
    EXPECT_EQ(scratch.auxProduced[1], 1);
    EXPECT_EQ(scratch.auxProduced[2], 0);
    EXPECT_FLOAT_EQ(scratch.aux[0].getSample(0, 10), 0.3f);
    EXPECT_FLOAT_EQ(scratch.aux[0].getSample(1, 10), 0.4f);
    EXPECT_FLOAT_EQ(scratch.aux[1].getSample(0, 10), 0.5f);
    EXPECT_FLOAT_EQ(scratch.aux[1].getSample(1, 10), 0.5f);

    juce::AudioBuffer<float> mix(2, blockSize);
    mix.clear();
    Corvane::TrackOutputTargets targets;
    targets.masterMix = &mix;
    targets.graph = graph.get();
    Corvane::TrackRenderResult result;
    result.trackIndex = 0;
    result.track = &track;
    result.scratch = &scratch;
    result.numSamples = blockSize;
    Corvane::sendHostedInstrumentAuxOutputs(result, targets);
    EXPECT_FLOAT_EQ(mix.getSample(0, 100), 0.8f);
    EXPECT_FLOAT_EQ(mix.getSample(1, 100), 0.9f);
    track.instrument = nullptr;
}

// Input trim: unity leaves the input untouched; a change ramps from the
// gain of the last block, and the next block has the new gain throughout.
TEST(TrackMidiSources, InputTrimRampsTheInputBeforeItIsUsed)
{
    Renderer renderer{rate, blockSize};
    auto& engine = *renderer.engine;
    engine.setPlayConfigDetails(2, 2, rate, blockSize); // a device with two inputs
    engine.prepareToPlay(rate, blockSize);
    ASSERT_EQ(engine.getTotalNumInputChannels(), 2);
    engine.publishInputListenMask(1);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer(2, blockSize);
    auto runBlock = [&]
    {
        buffer.clear();
        juce::FloatVectorOperations::fill(buffer.getWritePointer(0), 0.7f, blockSize);
        engine.processBlock(buffer, midi);
    };
    runBlock();
    EXPECT_EQ(engine.listenBuffer.getSample(0, 100), 0.7f);
    engine.publishInputTrimDb(0, -6.0f);
    runBlock();
    const float g = std::pow(10.0f, -6.0f / 20.0f);
    EXPECT_FLOAT_EQ(engine.listenBuffer.getSample(0, 0), 0.7f);
    EXPECT_NEAR(engine.listenBuffer.getSample(0, 128), 0.7f * (1.0f + 0.5f * (g - 1.0f)), 1e-6);
    runBlock();
    EXPECT_NEAR(engine.listenBuffer.getSample(0, 0), 0.7f * g, 1e-6);
    EXPECT_NEAR(engine.listenBuffer.getSample(1, blockSize - 1), 0.7f * g, 1e-6);
}
// A block cut in two by the loop end renders every track twice; the live
// note played into that block reaches the instrument once, not per segment.
TEST(TrackMidiSources, LiveNoteInASplitBlockPlaysOnce)
{
    Renderer renderer{rate, blockSize};
    auto& engine = *renderer.engine;
    engine.setWorkerThreadCount(0);
    auto* sine = addInstrumentTrack(engine, 0, std::make_unique<RecordingSine>());
    engine.publishEngineGraph();
    engine.currentTrackIndex.store(0);
    engine.loopState.startSeconds.store(0.0);
    engine.loopState.endSeconds.store((96000.0 + 64.0) / rate); // inside the block from 96000
    engine.loopEnabled.store(true);
    playTransport(engine);
    renderer.run(96000);
    const int blocksBefore = sine->blockIndex;
    engine.queueUiMidi(juce::MidiMessage::noteOn(1, 72, static_cast<juce::uint8>(100)));
    renderer.run(blockSize);
    ASSERT_EQ(sine->blockIndex - blocksBefore, 2); // the split block ran in two segments

    int noteOns = 0;
    for (const auto& r : sine->received)
        if (r.message.isNoteOn() && r.message.getNoteNumber() == 72)
            ++noteOns;
    EXPECT_EQ(noteOns, 1);
}
} // namespace
