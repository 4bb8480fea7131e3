#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Engine/Sync/ContentRepository.h"

#include "Corvane/Engine/TrackContent.h"

#include <cmath>

using namespace CorvaneStore;

namespace
{
constexpr double rate = 44100.0;
constexpr int length = 22050;

// A mono WAV of a 440 Hz sine, or of a rising ramp from 0 to 1.
juce::File writeTestWav(const juce::File& file, bool sine)
{
    file.deleteFile();
    juce::AudioBuffer<float> buffer(1, length);
    for (int i = 0; i < length; ++i)
        buffer.setSample(0, i,
                         sine ? 0.5f * static_cast<float>(
                                           std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate))
                              : static_cast<float>(i) / (length - 1));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), rate, 1, 32, {}, 0));
    writer->writeFromAudioSampleBuffer(buffer, 0, length);
    return file;
}

ContentState sampleClip(const juce::File& file)
{
    ContentState clip;
    clip.id = 1;
    clip.type = ContentType::sample;
    clip.sampleFilePath = file.getFullPathName();
    clip.sampleRate = rate;
    clip.sampleLengthSeconds = length / rate;
    return clip;
}

// Rising zero crossings per second over the middle of the buffer.
double frequencyOf(const juce::AudioBuffer<float>& buffer)
{
    const int from = buffer.getNumSamples() / 4;
    const int to = 3 * buffer.getNumSamples() / 4;
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
        crossings += buffer.getSample(0, i - 1) < 0.0f && buffer.getSample(0, i) >= 0.0f ? 1 : 0;
    return crossings * rate / (to - from);
}

juce::var retunePlan(const juce::String& signature, int targetMidi)
{
    auto* note = new juce::DynamicObject();
    note->setProperty("startSample", 0);
    note->setProperty("endSample", length);
    note->setProperty("targetMidi", targetMidi);
    auto* plan = new juce::DynamicObject();
    plan->setProperty("enabled", true);
    plan->setProperty("renderSignature", signature);
    plan->setProperty("notes", juce::Array<juce::var>{juce::var(note)});
    return juce::var(plan);
}
} // namespace

// A sample clip whose plan retunes it plays uncorrected with a pending
// render; settling installs the corrected audio, which later passes keep
// while the material and plan stay; a plan for other material cancels.
TEST(ContentRepository, SampleClipsWithAPitchPlanGetAPendingRenderThatSettles)
{
    auto folder = SyncTest::tempFolder();
    const auto file = writeTestWav(folder.getChildFile("voice.wav"), true);
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    auto state = makeDefaultAppState(1);
    auto record = sampleClip(file);
    state.contents.set(1, record);
    sync.apply(state);
    const auto* plain = sync.findEngineContent(1);
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(plain->sampleLoaded);
    EXPECT_FALSE(plain->pitchRenderPending.value);
    EXPECT_EQ(sync.settlePendingPitchRenders(), 0);
    const auto uncorrected = plain->sampleBuffer;
    const auto signature = plain->pitchSourceSignature();

    std::vector<std::int64_t> pitchRendered;
    sync.contents().onPitchEditsRendered = [&](std::int64_t id) { pitchRendered.push_back(id); };
    record.pitchEditsData = retunePlan(signature, 71);
    state.contents.set(1, record);
    sync.apply(state);
    EXPECT_EQ(pitchRendered, std::vector<std::int64_t>{1});
    const auto* pitched = sync.findEngineContent(1);
    ASSERT_NE(pitched, nullptr);
    EXPECT_TRUE(pitched->pitchRenderPending.value);
    EXPECT_EQ(pitched->sampleBuffer, uncorrected);
    EXPECT_EQ(pitched->prePitchSampleBuffer, nullptr);

    EXPECT_EQ(sync.settlePendingPitchRenders(), 1);
    EXPECT_FALSE(pitched->pitchRenderPending.value);
    ASSERT_EQ(pitched->prePitchSampleBuffer, uncorrected);
    ASSERT_NE(pitched->sampleBuffer, nullptr);
    EXPECT_NE(pitched->sampleBuffer, uncorrected);
    // 440 Hz retuned to B4 (493.9 Hz).
    EXPECT_NEAR(frequencyOf(*pitched->sampleBuffer), 493.9, 15.0);
    EXPECT_NEAR(frequencyOf(*uncorrected), 440.0, 15.0);

    const auto corrected = pitched->sampleBuffer;
    record.name = "Renamed";
    state.contents.set(1, record);
    sync.apply(state);
    const auto* renamed = sync.findEngineContent(1);
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->name, "Renamed");
    EXPECT_EQ(renamed->sampleBuffer, corrected);
    EXPECT_FALSE(renamed->pitchRenderPending.value);
    EXPECT_EQ(sync.settlePendingPitchRenders(), 0);

    record.pitchEditsData = retunePlan("made for other material", 71);
    state.contents.set(1, record);
    sync.apply(state);
    const auto* stale = sync.findEngineContent(1);
    ASSERT_NE(stale, nullptr);
    EXPECT_FALSE(stale->pitchRenderPending.value);
    EXPECT_EQ(stale->sampleBuffer, uncorrected);
    EXPECT_EQ(sync.settlePendingPitchRenders(), 0);
    folder.deleteRecursively();
}

// The clip's edit list, slice points and flags reach the engine clip and its
// playable audio; a gain change renders again only when normalising.
TEST(ContentRepository, SampleEditsSlicesAndFlagsReachTheEngineClip)
{
    auto folder = SyncTest::tempFolder();
    const auto file = writeTestWav(folder.getChildFile("ramp.wav"), false);
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    auto state = makeDefaultAppState(1);
    auto record = sampleClip(file);
    auto* cut = new juce::DynamicObject();
    cut->setProperty("type", "cut");
    cut->setProperty("startSec", 0.0);
    cut->setProperty("endSec", 0.25);
    cut->setProperty("value", 0.0);
    record.sampleEditOpsData = juce::Array<juce::var>{juce::var(cut)};
    record.slicePointsData = juce::Array<juce::var>{100, 2000};
    record.sampleReverse = true;
    state.contents.set(1, record);
    sync.apply(state);

    const auto* clip = sync.findEngineContent(1);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->sampleLoaded);
    ASSERT_EQ(clip->sampleEditOps.size(), 1u);
    EXPECT_EQ(clip->sampleEditOps[0].type, Corvane::sampleEditOpTypeValue(Corvane::SampleEditOpType::cut));
    EXPECT_EQ(clip->slicePoints, (std::vector<std::int64_t>{100, 2000}));
    EXPECT_TRUE(clip->sampleReverse);
    EXPECT_EQ(clip->sourceBuffer.getNumSamples(), length);
    EXPECT_DOUBLE_EQ(clip->sourceSampleLengthSeconds, length / rate);
    // The first quarter second is cut, then the rest plays backwards: it
    // starts at the ramp's top and ends where the cut left it (0.5).
    ASSERT_EQ(clip->sampleBuffer->getNumSamples(), length / 2);
    EXPECT_DOUBLE_EQ(clip->sampleLengthSeconds, 0.25);
    EXPECT_NEAR(clip->sampleBuffer->getSample(0, 0), 1.0f, 1e-4f);
    EXPECT_NEAR(clip->sampleBuffer->getSample(0, length / 2 - 1), 0.5f, 1e-3f);

    const auto rendered = clip->sampleBuffer;
    record.sampleGain = 0.5f;
    state.contents.set(1, record);
    sync.apply(state);
    clip = sync.findEngineContent(1);
    EXPECT_EQ(clip->sampleBuffer, rendered);
    EXPECT_EQ(clip->sampleGain, 0.5f);

    record.sampleNormalize = true;
    state.contents.set(1, record);
    sync.apply(state);
    clip = sync.findEngineContent(1);
    const auto normalised = clip->sampleBuffer;
    EXPECT_NE(normalised, rendered);
    record.sampleGain = 2.0f;
    state.contents.set(1, record);
    sync.apply(state);
    clip = sync.findEngineContent(1);
    EXPECT_NE(clip->sampleBuffer, normalised);
    // Normalising aims at a 0.99 peak, after the clip's gain when it boosts.
    EXPECT_NEAR(normalised->getMagnitude(0, normalised->getNumSamples()), 0.99f, 1e-3f);
    EXPECT_NEAR(clip->sampleBuffer->getMagnitude(0, clip->sampleBuffer->getNumSamples()) * 2.0f, 0.99f,
                1e-3f);

    record.slicePointsData = juce::var();
    record.sampleEditOpsData = juce::var();
    state.contents.set(1, record);
    sync.apply(state);
    clip = sync.findEngineContent(1);
    EXPECT_TRUE(clip->slicePoints.empty());
    EXPECT_TRUE(clip->sampleEditOps.empty());
    EXPECT_EQ(clip->sampleBuffer->getNumSamples(), length);
    folder.deleteRecursively();
}

// Audio an importer stashed is taken by the clip naming its path (the file
// itself need not exist) and only once.
TEST(ContentRepository, StashedDecodedAudioIsTakenOnceByTheClipNamingItsPath)
{
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    auto& repository = sync.contents();
    const juce::String path = "/imported/not-on-disk.wav";
    repository.stashDecodedAudio("", juce::AudioBuffer<float>(1, 10), rate);
    EXPECT_FALSE(repository.takeStashedAudio("").has_value());
    juce::AudioBuffer<float> decoded(2, 4410);
    decoded.clear();
    decoded.setSample(1, 7, 0.25f);
    repository.stashDecodedAudio(path, std::move(decoded), 22050.0);

    auto state = makeDefaultAppState(1);
    auto record = sampleClip(juce::File(path));
    state.contents.set(1, record);
    sync.apply(state);
    const auto* clip = sync.findEngineContent(1);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->sampleLoaded);
    EXPECT_EQ(clip->sampleRate, 22050.0);
    EXPECT_DOUBLE_EQ(clip->sampleLengthSeconds, 0.2);
    EXPECT_EQ(clip->sampleBuffer->getSample(1, 7), 0.25f);
    EXPECT_FALSE(repository.takeStashedAudio(path).has_value());
}

// Editors hear of a clip leaving the engine while it still exists; a clip
// that only moved to another track is not reported.
TEST(ContentRepository, RemovedClipsAreReportedBeforeTheyAreDestroyedAndMovedOnesNot)
{
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    std::vector<std::int64_t> removed;
    sync.contents().setOnContentRemoved([&](TrackContent* clip) { removed.push_back(clip->uniqueId); });
    auto state = makeDefaultAppState(2);
    for (std::int64_t id : {1, 2, 3})
    {
        ContentState clip;
        clip.id = id;
        clip.notesData = SyncTest::makeNotes(2, 60);
        state.contents.set(id, clip);
    }
    sync.apply(state);
    auto moved = *state.contents.find(2);
    moved.trackIndex = 1;
    state.contents.set(2, moved);
    state.contents.erase(1);
    sync.apply(state);
    EXPECT_EQ(removed, std::vector<std::int64_t>{1});
    EXPECT_EQ(sync.findEngineContentAndTrack(2).first, 1);
    sync.removeEngineContent(3);
    EXPECT_EQ(removed, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(engine.trackSlots[0]->contents.size(), 0);
}
