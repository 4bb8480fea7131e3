// Beats tracks: voices, layers and round robin, pattern steps of plain and
// looping clips, step notes, the row routing and meters, and a launcher
// beats clip that must sound from the bar after its launch.

#include "Corvane/Diagnostics/TestAudioDevice.h"
#include "Corvane/Engine/BeatsTrackStage.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Music/TempoMap.h"
#include "RenderTestSupport.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
std::shared_ptr<const juce::AudioBuffer<float>> constantSample(int length, float value, int channels = 1)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>>(channels, length);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill(buffer->getWritePointer(c), value, length);
    return buffer;
}

BeatsEngine::Row rowWith(std::vector<BeatsEngine::VelocityLayer> layers, int note = 36)
{
    BeatsEngine::Row row;
    row.layers = std::move(layers);
    row.triggerNote = note;
    return row;
}

BeatsEngine::VelocityLayer layerOf(float minimum, std::vector<float> values, int length = 1000)
{
    BeatsEngine::VelocityLayer layer;
    layer.minimumVelocity = minimum;
    for (float v : values)
        layer.variants.push_back({constantSample(length, v), 48000.0});
    return layer;
}

std::shared_ptr<TrackContent::BeatsStepData> pattern(int steps, std::vector<std::pair<int, int>> hits)
{
    auto data = std::make_shared<TrackContent::BeatsStepData>();
    data->beatsNumSteps = steps;
    for (auto [row, step] : hits)
    {
        data->beatsGrid[row][step] = true;
        data->beatsVelocity[row][step] = 1.0f;
        data->beatsPan[row][step] = 0.0f;
    }
    return data;
}

ClipSnapshot::Entry beatsEntry(std::shared_ptr<const TrackContent::BeatsStepData> steps)
{
    ClipSnapshot::Entry entry;
    entry.contentType = 3;
    entry.beatsSteps = std::move(steps);
    return entry;
}

// Samples where sound starts after a silence of at least minGap samples.
std::vector<int> soundStarts(const std::vector<float>& samples, int minGap = 1000)
{
    std::vector<int> found;
    int silent = minGap;
    for (int i = 0; i < static_cast<int>(samples.size()); ++i)
    {
        if (samples[static_cast<size_t>(i)] == 0.0f)
        {
            ++silent;
            continue;
        }
        if (silent >= minGap)
            found.push_back(i);
        silent = 0;
    }
    return found;
}

// Voices that start at which samples, row by row, after a schedule.
std::vector<std::pair<int, int>> startedVoices(BeatsEngine& engine)
{
    std::vector<std::pair<int, int>> out;
    for (int r = 0; r < BeatsEngine::maxDrums; ++r)
        for (int v = 0; v < BeatsEngine::voicesPerRow; ++v)
            if (engine.voiceAt(r, v).position >= 0.0)
                out.push_back({r, engine.voiceAt(r, v).startOffset});
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

//==============================================================================
TEST(BeatsVoices, AFullRowStealsTheVoiceFurthestIntoItsSample)
{
    BeatsEngine engine;
    engine.prepareToPlay(48000.0, 512);
    engine.setDrumCount(1);
    engine.setPolyphony(4);
    engine.setRow(0, rowWith({layerOf(0.0f, {0.5f}, 100000)}));
    juce::AudioBuffer<float> out(2, 100);
    float l = 0.0f, r = 0.0f;
    for (int hit = 0; hit < 4; ++hit)
    {
        engine.queueAuditionHit(0, 1.0f, 0.0f);
        Corvane::startBeatsAuditionHits(engine);
        out.clear();
        Corvane::renderBeatsRowVoices(engine, 0, out, 100, l, r, 1.0f);
    }
    // Voice 0 has played 400 samples, voice 3 only 100.
    engine.queueAuditionHit(0, 0.7f, 0.0f);
    Corvane::startBeatsAuditionHits(engine);
    EXPECT_EQ(engine.voiceAt(0, 0).position, 0.0);
    EXPECT_FLOAT_EQ(engine.voiceAt(0, 0).velocity, 0.7f);
    EXPECT_EQ(engine.voiceAt(0, 3).position, 100.0);
    EXPECT_EQ(engine.hitCount(0), 5);
}

TEST(BeatsVoices, VelocityLayersRoundRobinAndPan)
{
    BeatsEngine engine;
    engine.prepareToPlay(48000.0, 512);
    engine.setDrumCount(2);
    // Layers at 0, 0.4, 0.8; the second holds three variants.
    engine.setRow(0,
                  rowWith({layerOf(0.0f, {0.1f}), layerOf(0.4f, {0.2f, 0.3f, 0.4f}), layerOf(0.8f, {0.9f})}));
    juce::AudioBuffer<float> out(2, 16);
    std::vector<float> heard;
    for (int hit = 0; hit < 4; ++hit)
    {
        engine.resetVoices();
        engine.queueAuditionHit(0, 0.5f, -1.0f); // pan -1: channel 0 only
        Corvane::startBeatsAuditionHits(engine);
        out.clear();
        float l = 0.0f, r = 0.0f;
        ASSERT_TRUE(Corvane::renderBeatsRowVoices(engine, 0, out, 16, l, r, 1.0f));
        EXPECT_NEAR(out.getSample(1, 8), 0.0f, 1e-6f);
        heard.push_back(out.getSample(0, 8) / 0.5f);
        EXPECT_NEAR(l, 0.5f * heard.back(), 1e-5f);
        EXPECT_EQ(r, 0.0f);
    }
    EXPECT_NEAR(heard[0], 0.2f, 1e-4f);
    EXPECT_NEAR(heard[1], 0.3f, 1e-4f);
    EXPECT_NEAR(heard[2], 0.4f, 1e-4f);
    EXPECT_NEAR(heard[3], 0.2f, 1e-4f);

    // Pan 0 gives both channels cos(pi/4).
    engine.setRow(1, rowWith({layerOf(0.0f, {1.0f})}));
    engine.queueAuditionHit(1, 1.0f, 0.0f);
    Corvane::startBeatsAuditionHits(engine);
    out.clear();
    float l = 0.0f, r = 0.0f;
    Corvane::renderBeatsRowVoices(engine, 1, out, 16, l, r, 1.0f);
    EXPECT_NEAR(out.getSample(0, 8), std::cos(juce::MathConstants<float>::pi / 4.0f), 1e-4f);
    EXPECT_NEAR(out.getSample(1, 8), std::cos(juce::MathConstants<float>::pi / 4.0f), 1e-4f);
}

TEST(BeatsVoices, MidiNotesTriggerRowsAndReportToTheEditor)
{
    BeatsEngine engine;
    engine.prepareToPlay(48000.0, 512);
    engine.setDrumCount(3);
    engine.setRow(0, rowWith({layerOf(0.0f, {1.0f})}, 36));
    engine.setRow(1, rowWith({layerOf(0.0f, {1.0f})}, 38));
    engine.setRow(2, rowWith({layerOf(0.0f, {1.0f})}, 36));
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 36, static_cast<std::uint8_t>(127)), 17);
    midi.addEvent(juce::MidiMessage::noteOff(1, 36), 40);
    Corvane::startBeatsMidiHits(engine, midi);
    EXPECT_EQ(startedVoices(engine), (std::vector<std::pair<int, int>>{{0, 17}, {2, 17}}));
    BeatsEngine::HeldNote held;
    ASSERT_TRUE(engine.popHeldNote(held));
    EXPECT_EQ(held.note, 36);
    EXPECT_FLOAT_EQ(held.velocity, 1.0f);
    ASSERT_TRUE(engine.popHeldNote(held));
    EXPECT_EQ(held.velocity, 0.0f);
}

//==============================================================================
TEST(BeatsSteps, PlainAndLoopingClipsPlaceTheirStepsInTheBlock)
{
    BeatsEngine engine;
    engine.prepareToPlay(48000.0, 512);
    engine.setDrumCount(1);
    engine.setRow(0, rowWith({layerOf(0.0f, {1.0f})}));
    Corvane::BeatsBlockView view{0.0, 1.0, 1000, 48000.0, nullptr, 0.0};

    // Steps 0 and 2 (beats 0 and 0.5) of a clip at beat 0; the step at the block end waits.
    auto entry = beatsEntry(pattern(16, {{0, 0}, {0, 2}, {0, 4}}));
    Corvane::scheduleBeatsClipSteps(engine, view, entry, 0.0, 4.0, 0.0, false);
    EXPECT_EQ(startedVoices(engine), (std::vector<std::pair<int, int>>{{0, 0}, {0, 500}}));

    // A looping clip of 8 beats with a 2-beat loop and a 4-beat pattern:
    // local times 2 and above never play.
    engine.resetVoices();
    auto looping = beatsEntry(pattern(16, {{0, 0}, {0, 9}}));
    Corvane::BeatsBlockView wide{0.0, 8.0, 8000, 48000.0, nullptr, 0.0};
    Corvane::scheduleBeatsClipSteps(engine, wide, looping, 0.0, 8.0, 2.0, false);
    EXPECT_EQ(startedVoices(engine),
              (std::vector<std::pair<int, int>>{{0, 0}, {0, 2000}, {0, 4000}, {0, 6000}}));

    // With a tempo map the position comes from seconds.
    engine.resetVoices();
    const Corvane::TempoMap tempo(120.0);
    Corvane::BeatsBlockView timed{10.0, 10.5, 12000, 48000.0, &tempo, 5.0};
    auto later = beatsEntry(pattern(16, {{0, 1}}));
    Corvane::scheduleBeatsClipSteps(engine, timed, later, 10.0, 4.0, 0.0, false);
    EXPECT_EQ(startedVoices(engine), (std::vector<std::pair<int, int>>{{0, 6000}}));
}

TEST(BeatsSteps, StepNotesLastTwentyMillisecondsAndARetriggerReleasesFirst)
{
    BeatsEngine engine;
    engine.prepareToPlay(48000.0, 512);
    engine.setDrumCount(1);
    engine.setRow(0, rowWith({layerOf(0.0f, {1.0f})}, 42));
    engine.setMidiOutSettings({2, "id", "Keys", 3});
    Corvane::BeatsBlockView view{0.0, 0.5, 12000, 48000.0, nullptr, 0.0};
    auto entry = beatsEntry(pattern(16, {{0, 0}, {0, 1}}));
    Corvane::scheduleBeatsClipSteps(engine, view, entry, 0.0, 4.0, 0.0, true);
    std::vector<std::tuple<int, int, int>> notes; // status, note, sample
    BeatsEngine::StepNote note;
    while (engine.popStepNote(note))
        notes.emplace_back(note.bytes[0], note.bytes[1], note.sample);
    // Step 1 falls 6000 samples in, within the first note's 960 samples? No:
    // 20 ms is 960 samples, so the first note is still pending at the retrigger.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0], std::make_tuple(0x92, 42, 0));
    EXPECT_EQ(notes[1], std::make_tuple(0x82, 42, 6000));
    EXPECT_EQ(notes[2], std::make_tuple(0x92, 42, 6000));
    EXPECT_EQ(engine.pendingCount, 1);
    EXPECT_EQ(engine.pendingNotes[0].remaining, 6000 + 960);
    Corvane::releaseAllBeatsStepNotes(engine);
    ASSERT_TRUE(engine.popStepNote(note));
    EXPECT_EQ(note.bytes[0], 0x82);
    EXPECT_EQ(note.sample, 0);
    EXPECT_EQ(engine.pendingCount, 0);
}

//==============================================================================
namespace
{
// Slot 0 becomes a beats track with one row playing a 1.0 impulse of 200 samples.
BeatsEngine& makeBeatsTrack(HostAudioProcessor& engine, int slot, int rows = 1)
{
    auto* track = engine.trackSlots[static_cast<size_t>(slot)].get();
    auto beats = std::make_unique<BeatsEngine>();
    beats->prepareToPlay(engine.currentSampleRate.load(), engine.maxBlockSize.load());
    beats->setDrumCount(rows);
    for (int r = 0; r < rows; ++r)
        beats->setRow(r, rowWith({layerOf(0.0f, {1.0f}, 200)}, 36 + r));
    auto& result = *beats;
    {
        const juce::ScopedLock scoped(engine.engineMutex);
        track->beatsEngine = std::move(beats);
        track->type.store(2);
    }
    engine.publishEngineGraph();
    return result;
}

void addBeatsClip(HostAudioProcessor& engine, int slot, std::int64_t id, int scene, double start,
                  double length, std::vector<std::pair<int, int>> hits, int steps = 16)
{
    auto* track = engine.trackSlots[static_cast<size_t>(slot)].get();
    Track::ContentsModifyGuard guard(track);
    auto* clip = new TrackContent();
    clip->uniqueId = id;
    clip->type = 3;
    clip->startBeat = start;
    clip->lengthBeats = length;
    clip->launcherScene = scene;
    clip->beats.beatsNumSteps = steps;
    for (auto [row, step] : hits)
    {
        clip->beats.beatsGrid[row][step] = true;
        clip->beats.beatsVelocity[row][step] = 1.0f;
    }
    track->contents.add(clip);
}
} // namespace

TEST(BeatsTrack, ArrangementStepsSoundThroughTheEngineAndTheMetersDecay)
{
    EngineTest::Renderer renderer(48000.0, 512);
    auto& engine = *renderer.engine;
    auto& beats = makeBeatsTrack(engine, 0);
    addBeatsClip(engine, 0, 501, -1, 1.0, 4.0, {{0, 0}});
    engine.play();
    const auto out = renderer.run(48000);
    const auto found = soundStarts(out);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], 24000); // beat 1 at 120 bpm
    EXPECT_NEAR(beats.meterCoefficient, std::exp(-512.0 / 9600.0), 1e-6);
    EXPECT_GT(beats.levelMeters[0].load(), 0.0f);
    EXPECT_LT(beats.levelMeters[0].load(), 0.5f); // decayed since the hit
}

TEST(BeatsTrack, ALauncherClipLaunchedAtBeatTenWithBarQuantisationSoundsFromBeatTwelve)
{
    EngineTest::Renderer renderer(48000.0, 128);
    auto& engine = *renderer.engine;
    makeBeatsTrack(engine, 0);
    addBeatsClip(engine, 0, 700, 0, 0.0, 4.0, {{0, 0}});
    engine.launcherSchedulerState->captureEnabled = true;
    engine.setPlayPositionSeconds(4.0); // beat 8
    engine.play();
    std::vector<float> out;
    auto render = [&](int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            const auto& buffer = renderer.block();
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                out.push_back(buffer.getSample(0, i));
        }
    };
    render(375); // 48000 samples: up to beat 10
    Corvane::LauncherCommand command;
    command.kind = 0;
    command.trackId = engine.trackSlots[0]->trackId;
    command.clipId = 700;
    command.quantize = 4;
    command.loop = 1;
    ASSERT_TRUE(engine.launcherSchedulerState->postCommand(command));
    std::uint64_t allocations = 0;
    {
        for (int b = 0; b < 1500; ++b)
        {
            const CorvaneTest::AllocationCounter::Window window;
            render(1);
            allocations += window.allocations();
        }
    }
    EXPECT_EQ(allocations, 0u);
    const auto found = soundStarts(out);
    ASSERT_GE(found.size(), 2u);
    // Output sample 0 is timeline sample 192000 (beat 8). The track's switch
    // into the launcher crossfades from its last output (silence) from
    // sample 288000 on, so the first audible sample is the next one.
    EXPECT_EQ(out[static_cast<size_t>(288000 - 192000)], 0.0f);
    EXPECT_EQ(found[0] + 192000, 288001);
    EXPECT_GT(out[static_cast<size_t>(288000 - 192000 + 100)],
              0.5f * out[static_cast<size_t>(288000 - 192000 + 150)]);
    EXPECT_EQ(found[1] + 192000, 288000 + 96000); // the 4-beat loop, without a switch
    Corvane::LauncherEvent event;
    ASSERT_TRUE(engine.launcherSchedulerState->readCaptureEvent(event));
    EXPECT_EQ(event.kind, 0);
    EXPECT_NEAR(event.timelineBeat, 12.0, 1e-9);

    std::vector<Corvane::ClipLauncherTrackStatus> status;
    ASSERT_TRUE(engine.readClipLauncherStatus(status));
    ASSERT_EQ(status.size(), 128u);
    EXPECT_TRUE(status[0].launcherMode);
    EXPECT_EQ(status[0].playingClipId, 700);
    EXPECT_EQ(status[1].playingClipId, 0);
}

TEST(BeatsTrack, StepNotesReachTheirTrackThroughTheRoutingAndSilentTracksReleaseThem)
{
    EngineTest::Renderer renderer(48000.0, 512);
    auto& engine = *renderer.engine;
    engine.trackSlots[1]->trackName = "Keys";
    auto& beats = makeBeatsTrack(engine, 0);
    beats.setRow(0, rowWith({layerOf(0.0f, {1.0f}, 200)}, 42));
    beats.setMidiOutSettings({2, "id", "Keys", 3});
    addBeatsClip(engine, 0, 502, -1, 1.0, 4.0, {{0, 0}});
    addBeatsClip(engine, 0, 503, -1, 5.0, 4.0, {{0, 0}});
    engine.play();
    // Whatever track 1 received in the latest block, live or for the next one.
    auto received = [&]
    {
        std::vector<std::tuple<int, int, int>> out; // status, note, sample
        for (auto* buffer : {&engine.midiIo.live[1], &engine.midiIo.pending[1]})
            for (const auto metadata : *buffer)
                out.emplace_back(metadata.data[0], metadata.data[1], metadata.samplePosition);
        return out;
    };
    renderer.run(46 * 512);
    EXPECT_TRUE(received().empty());
    renderer.block(); // 23552 to 24064: the step at beat 1 (24000)
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0], std::make_tuple(0x92, 42, 448));
    engine.midiIo.live[1].clear();
    engine.midiIo.pending[1].clear();
    renderer.block();
    renderer.block(); // its 20 ms note-off at 24960
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0], std::make_tuple(0x82, 42, 384));
    BeatsEngine::StepNote parked;
    EXPECT_FALSE(beats.popStepNote(parked)); // nothing waits in the FIFO
    EXPECT_EQ(beats.pendingCount, 0);

    // A pending note of a track that did not render is released at sample 0
    // for the next block.
    renderer.run(119808 - 49 * 512);
    renderer.block(); // 119808 to 120320: the step at beat 5 (120000)
    ASSERT_EQ(beats.pendingCount, 1);
    engine.midiIo.pending[1].clear();
    engine.renderPass->reset();
    Corvane::releaseBeatsNotesOfSilentTracks(engine);
    EXPECT_EQ(beats.pendingCount, 0);
    ASSERT_EQ(engine.midiIo.pending[1].getNumEvents(), 1);
    for (const auto metadata : engine.midiIo.pending[1])
    {
        EXPECT_EQ(metadata.data[0], 0x82);
        EXPECT_EQ(metadata.samplePosition, 0);
    }
}
