#include "Engine/TrackRenderTestSupport.h"

#include "Corvane/Engine/BounceRanges.h"
#include "Corvane/Engine/TrackCaptureLimits.h"
#include "Corvane/Engine/TrackFreezeRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using EngineTest::addSampleClip;
using EngineTest::addTrackEffect;
using EngineTest::makeSource;

constexpr double rate = 48000.0;

// Delays its input by a fixed number of samples and reports that latency.
class DelayEffect : public Corvane::InternalEffectProcessor
{
public:
    explicit DelayEffect(int samples) : delay(samples) {}
    void prepare(double, int) override
    {
        ring.setSize(2, std::max(delay, 1));
        ring.clear();
        position = 0;
    }
    void process(juce::AudioBuffer<float>& buffer) override
    {
        if (delay <= 0)
            return;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            for (int c = 0; c < std::min(2, buffer.getNumChannels()); ++c)
            {
                const float in = buffer.getSample(c, i);
                buffer.setSample(c, i, ring.getSample(c, position));
                ring.setSample(c, position, in);
            }
            position = (position + 1) % delay;
        }
    }
    void reset() override
    {
        ring.clear();
        position = 0;
    }
    int getLatencySamples() const override { return delay; }
    void setState(const juce::var&) override {}
    juce::var getState() const override { return {}; }

private:
    int delay;
    juce::AudioBuffer<float> ring;
    int position = 0;
};

struct CaptureFixture : ::testing::Test
{
    CaptureFixture()
    {
        folder.createDirectory();
        engine.prepareToPlay(rate, 256);
    }
    ~CaptureFixture() override { folder.deleteRecursively(); }

    static juce::AudioBuffer<float> readAll(const juce::File& file, double* fileRate = nullptr,
                                            int* bits = nullptr)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(file.createInputStream().release(), true));
        juce::AudioBuffer<float> buffer;
        if (reader == nullptr)
            return buffer;
        if (fileRate != nullptr)
            *fileRate = reader->sampleRate;
        if (bits != nullptr)
            *bits = static_cast<int>(reader->bitsPerSample);
        buffer.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
        reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getChildFile("corvane-capture-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
    HostAudioProcessor engine;
};

// The clip's source samples at its timeline position, whatever the fader
// and pan say; silence elsewhere; the song plus two seconds long.
TEST_F(CaptureFixture, FreezeWritesTheClipsSourceAtItsTimelinePositionBeforeTheFader)
{
    auto source = makeSource(24000);
    addSampleClip(engine, 0, source, rate, 4.0, 1.0);
    auto* other = engine.trackSlots[1].get();
    addSampleClip(engine, 1, makeSource(48000, 2, 0.9f), rate, 0.0, 2.0);
    ASSERT_NE(other, nullptr);
    engine.trackSlots[0]->volume.store(0.25f);
    engine.trackSlots[0]->pan.store(-0.6f);

    const auto file = folder.getChildFile("freeze.wav");
    juce::String error;
    double length = 0.0;
    std::vector<double> progress;
    ASSERT_TRUE(engine.freezeTrackToFile(
        0, file,
        [&](double x)
        {
            progress.push_back(x);
            return true;
        },
        error, &length))
        << error;
    const double song = engine.songLengthSeconds();
    const auto expectedFrames = static_cast<int>((song + 2.0) * rate);
    EXPECT_DOUBLE_EQ(length, expectedFrames / rate);

    double fileRate = 0.0;
    int bits = 0;
    const auto out = readAll(file, &fileRate, &bits);
    ASSERT_EQ(out.getNumChannels(), 2);
    ASSERT_EQ(out.getNumSamples(), expectedFrames);
    EXPECT_EQ(fileRate, rate);
    EXPECT_EQ(bits, 32);
    const int start = 96000; // beat 4 at 120 bpm
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        const bool inside = i >= start && i < start + 24000 - 1;
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(out.getSample(c, i), inside ? source->getSample(c, i - start) : 0.0f) << c << " " << i;
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_FALSE(engine.offlineRenderBusy.load());
    EXPECT_EQ(engine.offlineRenderActive.load(), 0);
    EXPECT_FALSE(engine.trackSlots[1]->solo.load());

    // Read back by an outside tool: two channels of 32-bit float at the rate.
    auto soxi = [&file](const char* option)
    {
        juce::ChildProcess process;
        process.start(juce::StringArray{"soxi", option, file.getFullPathName()},
                      juce::ChildProcess::wantStdOut);
        return process.readAllProcessOutput().trim();
    };
    EXPECT_EQ(soxi("-c"), "2");
    EXPECT_EQ(soxi("-b"), "32");
    EXPECT_EQ(soxi("-s"), juce::String(expectedFrames));
}

TEST_F(CaptureFixture, RefusalsAndTheirMessages)
{
    addSampleClip(engine, 0, makeSource(4800), rate, 0.0, 1.0);
    HostAudioProcessor::TrackCapture capture;
    juce::String error;
    struct Case
    {
        int index;
        double length;
        const char* message;
    };
    const double tooLong = (static_cast<double>(Corvane::maxCaptureFrames) + 1.5) / rate;
    for (const auto& c :
         {Case{130, 1.0, "No such track."}, Case{-1, 1.0, "No such track."},
          Case{0, 0.00001, "Nothing to render."}, Case{0, tooLong, "The project is too long to freeze."}})
    {
        error.clear();
        EXPECT_FALSE(engine.renderTrackCapture(c.index, 0.0, c.length, {}, {}, error, capture));
        EXPECT_EQ(error, juce::String(c.message));
        EXPECT_EQ(capture.buffer, nullptr);
        EXPECT_EQ(capture.length, 0);
        EXPECT_FALSE(engine.offlineRenderBusy.load());
    }
    EXPECT_FALSE(Corvane::captureTooLong(0, Corvane::maxCaptureFrames));
    EXPECT_TRUE(Corvane::captureTooLong(0, Corvane::maxCaptureFrames + 1));
    EXPECT_TRUE(Corvane::captureTooLong(1, Corvane::maxCaptureFrames));

    engine.offlineRenderBusy.store(true);
    EXPECT_FALSE(engine.renderTrackCapture(0, 0.0, 1.0, {}, {}, error, capture));
    EXPECT_EQ(error, "Another audio export is already in progress.");
    EXPECT_FALSE(engine.freezeTrackToFile(0, folder.getChildFile("busy.wav"), {}, error, nullptr));
    EXPECT_EQ(error, "Another audio export is already in progress.");
    EXPECT_TRUE(engine.offlineRenderBusy.load());
    engine.offlineRenderBusy.store(false);

    HostAudioProcessor empty;
    empty.prepareToPlay(rate, 256);
    EXPECT_FALSE(empty.freezeTrackToFile(0, folder.getChildFile("empty.wav"), {}, error, nullptr));
    EXPECT_EQ(error, "Nothing to freeze - the track has no content to render.");
}

TEST_F(CaptureFixture, CancelledFreezeLeavesNoFile)
{
    addSampleClip(engine, 0, makeSource(48000), rate, 0.0, 4.0);
    const auto file = folder.getChildFile("cancel.wav");
    juce::String error;
    double length = -1.0;
    int calls = 0;
    EXPECT_FALSE(engine.freezeTrackToFile(
        0, file, [&calls](double) { return ++calls < 5; }, error, &length));
    EXPECT_EQ(error, "Freeze cancelled.");
    EXPECT_EQ(length, 0.0);
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(engine.offlineRenderBusy.load());

    HostAudioProcessor::TrackCapture capture;
    EXPECT_FALSE(engine.renderTrackCapture(
        0, 0.0, 2.0, {}, [](double) { return false; }, error, capture));
    EXPECT_EQ(error, "Render cancelled.");
    EXPECT_EQ(capture.buffer, nullptr);
}

TEST_F(CaptureFixture, WavWriterPadsWithSilenceToTheCount)
{
    juce::AudioBuffer<float> buffer(2, 1000);
    for (int i = 0; i < 1000; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample(c, i, 0.001f * static_cast<float>(i) * (c == 0 ? 1.0f : -1.0f));
    const auto file = folder.getChildFile("padded.wav");
    juce::String error;
    ASSERT_TRUE(HostAudioProcessor::writeCaptureToWavFile(file, buffer, 900, 10000, error, rate)) << error;
    const auto out = readAll(file);
    ASSERT_EQ(out.getNumSamples(), 10000);
    EXPECT_EQ(out.getSample(0, 0), buffer.getSample(0, 900));
    EXPECT_EQ(out.getSample(1, 99), buffer.getSample(1, 999));
    EXPECT_EQ(out.getMagnitude(100, 9900), 0.0f);

    EXPECT_FALSE(HostAudioProcessor::writeCaptureToWavFile(folder.getChildFile("no/such/dir/x.wav"), buffer,
                                                           0, 10, error, rate));
    EXPECT_EQ(error, "Could not create the audio file.");
}

// A 4-bar range of a track whose effect delays it by 300 samples: the
// capture holds the latency plus exactly 4 bars, and the bar range kept
// from it lines the clip up again.
TEST_F(CaptureFixture, BounceOfFourBarsCapturesFourBarsPlusTheLatency)
{
    constexpr int latency = 300;
    auto source = makeSource(24000);
    addSampleClip(engine, 0, source, rate, 4.0, 1.0);
    addTrackEffect(engine, 0, std::make_unique<DelayEffect>(latency));
    engine.publishEngineGraph();
    EXPECT_EQ(engine.trackCaptureLatency(0), latency);

    HostAudioProcessor::TrackCapture capture;
    juce::String error;
    const double fourBars = 8.0; // 16 beats at 120 bpm
    ASSERT_TRUE(engine.renderTrackCapture(0, 0.0, fourBars, {}, {}, error, capture)) << error;
    ASSERT_NE(capture.buffer, nullptr);
    EXPECT_EQ(capture.offset, latency);
    EXPECT_EQ(capture.length, 4 * 4 * 24000);
    EXPECT_EQ(capture.buffer->getNumSamples(), latency + 4 * 4 * 24000);
    EXPECT_EQ(capture.startSample, 0);
    EXPECT_EQ(capture.sampleRate, rate);

    Corvane::Bounce::Capture view{capture.buffer.get(), static_cast<int>(capture.offset),
                                  static_cast<int>(capture.length), capture.startSample, capture.sampleRate};
    const auto kept =
        Corvane::Bounce::keptAudibleBars(engine.tempoMap, engine.meterMap, view, true, 0.0, 16.0);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.start, 0);
    EXPECT_EQ(kept.length, 4 * 4 * 24000);
    for (int i = 0; i < 24000 - 1; i += 97)
        ASSERT_NEAR(capture.buffer->getSample(0, latency + 96000 + i), source->getSample(0, i), 1e-6f) << i;
    EXPECT_EQ(capture.buffer->getMagnitude(0, latency + 96000), 0.0f);

    // 300,000 samples of reported delay count as 192,000.
    addTrackEffect(engine, 0, std::make_unique<DelayEffect>(300000 - latency));
    EXPECT_EQ(engine.trackCaptureLatency(0), 192000);
}

TEST_F(CaptureFixture, FreezeRenderWritesLauncherSlotsAndReportsProgressPerStep)
{
    addSampleClip(engine, 0, makeSource(48000), rate, 0.0, 2.0);
    auto isolation = std::make_shared<TrackRenderIsolation>();
    isolation->snapshot = engine.trackSlots[0]->clipSnapshot.load();
    std::vector<Corvane::TrackFreezeRender::Slot> slots(2);
    slots[0].contentId = 11;
    slots[0].isolation = isolation;
    slots[0].lengthBeats = 4.0;
    slots[0].loop = true;
    slots[0].file = folder.getChildFile("slot0.wav");
    slots[1].contentId = 12;
    slots[1].isolation = isolation;
    slots[1].lengthBeats = 4.0;
    slots[1].file = folder.getChildFile("slot1.wav");

    std::vector<double> seen;
    double length = 0.0;
    juce::String error;
    const auto file = folder.getChildFile("arrangement.wav");
    ASSERT_TRUE(Corvane::TrackFreezeRender::renderTrack(
        engine, 0, file, length, engine.tempoMap, slots,
        [&seen](double x)
        {
            seen.push_back(x);
            return true;
        },
        error))
        << error;
    EXPECT_GT(length, 0.0);
    ASSERT_TRUE(slots[0].rendered);
    ASSERT_TRUE(slots[1].rendered);
    // Loop: two passes of 2 s rendered, the second kept; one-shot: 2.25 s rendered, 2 s kept.
    EXPECT_EQ(readAll(slots[0].file).getNumSamples(), 96000);
    EXPECT_EQ(readAll(slots[1].file).getNumSamples(), 96000);
    EXPECT_DOUBLE_EQ(slots[1].lengthSeconds, 2.0);
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE(seen[i], seen[i - 1] - 1e-12);
    EXPECT_NEAR(*std::max_element(seen.begin(), seen.end()), 1.0, 1e-12);
    const bool crossedThird =
        std::any_of(seen.begin(), seen.end(), [](double x) { return x > 0.34 && x < 0.66; });
    EXPECT_TRUE(crossedThird);

    const auto rendered = Corvane::TrackFreezeRender::renderedSlots(slots);
    ASSERT_EQ(rendered.size(), 2u);
    EXPECT_EQ(rendered[1].contentId, 12);
    EXPECT_EQ(rendered[1].filePath, slots[1].file.getFullPathName());
    Corvane::TrackFreezeRender::deleteSlotFiles(slots);
    EXPECT_FALSE(slots[0].file.exists());
    EXPECT_FALSE(slots[1].file.exists());
}
// Launcher clips of the track become slots: one pass of each (its loop when
// that is shorter), only clips the engine track holds as launcher clips, each
// with a file; then the freeze renders them like any other slot.
TEST_F(CaptureFixture, LauncherSlotsAreCollectedFromTheProjectsClipListAndRender)
{
    addSampleClip(engine, 0, makeSource(48000), rate, 0.0, 2.0);
    auto* track = engine.trackSlots[0].get();
    const auto source = makeSource(96000);
    {
        Track::ContentsModifyGuard guard(track);
        for (const auto& [id, length, loop] : {std::tuple{21, 4.0, 2.0}, std::tuple{22, 4.0, 0.05}})
        {
            auto* clip = new TrackContent();
            clip->uniqueId = id;
            clip->type = 1;
            clip->lengthBeats = length;
            clip->loopLengthBeats = loop;
            clip->launcherScene = 0;
            clip->sampleBuffer = source;
            clip->sampleRate = rate;
            clip->sampleLoaded = true;
            track->contents.add(clip);
        }
    }
    using Clip = Corvane::TrackFreezeRender::LauncherClip;
    const std::vector<Clip> clips{
        {21, 0, true, 4.0, 2.0},   // loops over its 2-beat loop
        {1000, -1, false, 2.0, 0}, // arrangement clip: not a slot
        {22, 1, false, 4.0, 0.05}, // loop below 1/16 beat: the whole clip
        {23, 0, false, 4.0, 0.0},  // the engine track has no such clip
        {24, 0, false, 0.0, 0.0},  // nothing to render
    };
    int named = 0;
    const auto makeFile = [&] { return folder.getChildFile("slot" + juce::String(named++) + ".wav"); };

    auto slots = Corvane::TrackFreezeRender::collectLauncherSlots(engine, 1, 0, clips, makeFile);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].contentId, 21);
    EXPECT_EQ(slots[0].lengthBeats, 2.0);
    EXPECT_TRUE(slots[0].loop);
    EXPECT_EQ(slots[1].contentId, 22);
    EXPECT_EQ(slots[1].lengthBeats, 4.0);
    EXPECT_FALSE(slots[1].loop);
    EXPECT_NE(slots[0].file, slots[1].file);
    for (const auto& slot : slots)
        ASSERT_NE(slot.isolation, nullptr);

    for (const int index : {-1, 1, 128})
        EXPECT_TRUE(Corvane::TrackFreezeRender::collectLauncherSlots(engine, 1, index, clips, makeFile).empty());
    EXPECT_TRUE(Corvane::TrackFreezeRender::collectLauncherSlots(engine, 1, 0, clips, {}).empty());

    double length = 0.0;
    juce::String error;
    ASSERT_TRUE(Corvane::TrackFreezeRender::renderTrack(engine, 0, folder.getChildFile("arrangement.wav"), length,
                                                        engine.tempoMap, slots, {}, error))
        << error;
    // 120 bpm: the loop's 2 beats are 1 s; the one-shot's 4 beats 2 s.
    EXPECT_EQ(readAll(slots[0].file).getNumSamples(), 48000);
    EXPECT_EQ(readAll(slots[1].file).getNumSamples(), 96000);
    const auto audio = readAll(slots[1].file);
    EXPECT_NEAR(audio.getSample(0, 1000), source->getSample(0, 1000), 1e-4);
}
} // namespace
