#include "Corvane/Common/RtSanity.h"
#include "Corvane/Diagnostics/TestAudioDevice.h"
#include "Corvane/Engine/BrowserAudition.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Music/MeterMap.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using Corvane::BrowserAudition;
constexpr double rate = 48000.0;

std::shared_ptr<const juce::AudioBuffer<float>> constantBuffer(int samples, float value, int channels = 2)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>>(channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill(buffer->getWritePointer(c), value, samples);
    return buffer;
}

struct AuditionDriver
{
    AuditionDriver()
    {
        audition.setBlockCounter([this] { return blocks; });
    }

    // Renders total samples in blocks without keeping them.
    void renderOnly(int total, bool running)
    {
        for (int done = 0; done < total; done += scratch.getNumSamples())
        {
            scratch.clear();
            BrowserAudition::RenderContext context;
            context.transportRunning = running;
            context.sampleRate = rate;
            context.blockSize = scratch.getNumSamples();
            context.meterMap = &meter;
            context.previewLooping = looping;
            BrowserAudition::AuditionSpan span{0, scratch.getNumSamples(), 2.0 / rate};
            audition.render(scratch, context, &span, 1);
            ++blocks;
        }
    }

    // Renders total samples in blocks; channel 0 of what the audition added.
    std::vector<float> run(int total, bool running, double startBeat = 0.0, int block = 512)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, block);
        double beat = startBeat;
        while (static_cast<int>(out.size()) < total)
        {
            const int n = std::min(block, total - static_cast<int>(out.size()));
            buffer.setSize(2, n, false, false, true);
            buffer.clear();
            BrowserAudition::RenderContext context;
            context.transportRunning = running;
            context.sampleRate = rate;
            context.blockSize = n;
            context.blockStartBeat = beat;
            context.meterMap = &meter;
            context.previewLooping = looping;
            context.loopFloorSeconds = 0.5;
            BrowserAudition::AuditionSpan span{0, n, running ? 2.0 / rate : 0.0};
            audition.render(buffer, context, running ? &span : nullptr, running ? 1 : 0);
            for (int i = 0; i < n; ++i)
                out.push_back(buffer.getSample(0, i));
            beat += n * 2.0 / rate;
            ++blocks;
        }
        return out;
    }

    BrowserAudition audition;
    juce::AudioBuffer<float> scratch{2, 512};
    Corvane::MeterMap meter{4, 4};
    std::uint64_t blocks = 0;
    bool looping = false;
};

int firstNonZero(const std::vector<float>& samples, int from = 0)
{
    for (int i = from; i < static_cast<int>(samples.size()); ++i)
        if (samples[static_cast<size_t>(i)] != 0.0f)
            return i;
    return -1;
}

TEST(BrowserAudition, SyncedLoopWaitsForTheNextBarAndAssumes120BpmWithoutTempo)
{
    AuditionDriver driver;
    BrowserAudition::Sound sound;
    sound.buffer = constantBuffer(96000, 0.5f);
    sound.sampleRate = rate;
    sound.tempoSynced = true;
    sound.lengthBeats = 4.0; // 24,000 samples a beat: one source sample per output sample
    sound.loopBeats = 4.0;
    driver.audition.play(sound);
    EXPECT_TRUE(driver.audition.active.load());
    const auto out = driver.run(70000, true, 5.3);
    // From beat 5.3 to the bar at beat 8: 2.7 beats of 24,000 samples.
    EXPECT_NEAR(firstNonZero(out), 64800, 1);
    EXPECT_FLOAT_EQ(out[66000], 0.5f);
    EXPECT_GE(driver.audition.playheadSeconds.load(), 0.0);

    // With no spans at all the synced voice still counts 120 bpm.
    AuditionDriver noTempo;
    noTempo.audition.play(sound);
    juce::AudioBuffer<float> buffer(2, 512);
    BrowserAudition::RenderContext context;
    context.transportRunning = true;
    context.sampleRate = rate;
    context.blockSize = 512;
    context.blockStartBeat = 3.99;
    context.meterMap = &noTempo.meter;
    buffer.clear();
    noTempo.audition.render(buffer, context, nullptr, 0);
    // 0.01 beats at 120 bpm is 240 samples.
    EXPECT_EQ(buffer.getSample(0, 239), 0.0f);
    EXPECT_EQ(buffer.getSample(0, 240), 0.5f);
}

TEST(BrowserAudition, OneShotsRepeatWithPreviewLoopingAtTheirLengthOrTheFloor)
{
    struct Case
    {
        double seconds;
        int period;
    };
    for (const auto& c : {Case{1.2, 57600}, Case{0.1, 24000}})
    {
        AuditionDriver driver;
        driver.looping = true;
        BrowserAudition::Sound sound;
        sound.buffer = constantBuffer(static_cast<int>(c.seconds * rate), 0.25f);
        sound.sampleRate = rate;
        driver.audition.play(sound);
        const auto out = driver.run(3 * c.period + 10, true);
        // Onsets at 0, one period and two periods.
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(out[static_cast<size_t>(k * c.period)], 0.25f) << c.seconds << " " << k;
            EXPECT_EQ(out[static_cast<size_t>(k * c.period + c.period - 1)], 0.0f) << c.seconds << " " << k;
        }
    }
}

TEST(BrowserAudition, TransportStopFadesOverEightMillisecondsAndDropsAWaitingVoice)
{
    AuditionDriver driver;
    BrowserAudition::Sound sound;
    sound.buffer = constantBuffer(480000, 0.5f);
    sound.sampleRate = rate;
    driver.audition.play(sound);
    driver.run(1024, true);
    const auto after = driver.run(2048, false);
    EXPECT_FLOAT_EQ(after[0], 0.5f);
    EXPECT_NEAR(after[192], 0.25f, 0.5f / 384.0f + 1e-6f);
    EXPECT_GT(after[383], 0.0f);
    EXPECT_EQ(after[384], 0.0f);
    EXPECT_EQ(*std::max_element(after.begin() + 384, after.end()), 0.0f);
    EXPECT_FALSE(driver.audition.active.load());

    AuditionDriver waiting;
    BrowserAudition::Sound synced = sound;
    synced.tempoSynced = true;
    synced.lengthBeats = 8.0;
    synced.loopBeats = 8.0;
    waiting.audition.play(synced);
    waiting.run(512, true, 1.0); // waits for beat 4
    const auto stopped = waiting.run(2048, false);
    EXPECT_EQ(*std::max_element(stopped.begin(), stopped.end()), 0.0f);
}

TEST(BrowserAudition, RenderingAllocatesNothingAfterTheFirstBlock)
{
    AuditionDriver driver;
    driver.looping = true;
    BrowserAudition::Sound sound;
    sound.buffer = constantBuffer(30000, 0.5f);
    sound.sampleRate = 44100.0; // resampled
    driver.audition.play(sound);
    const Corvane::RtSanity::RenderPathScope renderPath;
    driver.renderOnly(512, true);
    CorvaneTest::AllocationCounter::Window window;
    driver.renderOnly(512 * 200, true);
    driver.renderOnly(512 * 20, false);
    EXPECT_EQ(window.allocations(), 0u);
    EXPECT_EQ(window.deallocations(), 0u);
}

TEST(BrowserAudition, StopClearsActiveAtOnceAndUnusableSoundsNeverStart)
{
    AuditionDriver driver;
    BrowserAudition::Sound sound;
    sound.buffer = constantBuffer(48000, 0.5f);
    sound.sampleRate = rate;
    driver.audition.play(sound);
    driver.run(512, true);
    driver.audition.stop();
    EXPECT_FALSE(driver.audition.active.load());
    EXPECT_EQ(driver.audition.playheadSeconds.load(), -1.0);
    driver.run(1024, true);
    EXPECT_FALSE(driver.audition.isActive());
    EXPECT_FALSE(driver.audition.active.load());

    AuditionDriver unusable;
    BrowserAudition::Sound empty;
    empty.buffer = constantBuffer(1, 0.5f);
    empty.sampleRate = rate;
    unusable.audition.play(empty);
    const auto out = unusable.run(512, true);
    EXPECT_EQ(firstNonZero(out), -1);
    EXPECT_FALSE(unusable.audition.active.load());
}

// A WAV file decoded and auditioned through the engine on the test device
// while the transport is stopped; the stop fades it out without a click.
TEST(BrowserAudition, WavFilePlaysOnTheTestDeviceWhileStoppedAndStopsCleanly)
{
    const auto file = juce::File::createTempFile(".wav");
    {
        juce::AudioBuffer<float> tone(1, 96000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample(0, i,
                           0.5f * static_cast<float>(
                                      std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate)));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(file.createOutputStream().release(), rate, 1, 24, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(tone, 0, tone.getNumSamples());
    }
    auto decoded = std::make_shared<juce::AudioBuffer<float>>();
    double fileRate = 0.0;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(file.createInputStream().release(), true));
        ASSERT_NE(reader, nullptr);
        fileRate = reader->sampleRate;
        decoded->setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
        reader->read(decoded.get(), 0, decoded->getNumSamples(), 0, true, true);
    }
    file.deleteFile();

    auto bus = std::make_shared<Corvane::TestHostIo::AudioBus>();
    Corvane::TestHostIo::AudioIODevice device(bus);
    juce::BigInteger channels;
    channels.setRange(0, 2, true);
    ASSERT_TRUE(device.open(channels, channels, rate, 128).isEmpty());
    bus->setBlocksPerBurst(4);
    HostAudioProcessor engine;
    juce::AudioProcessorPlayer player;
    player.setProcessor(&engine);
    device.start(&player);
    auto waitBlocks = [&bus](std::uint64_t count)
    {
        const auto target = bus->getStatus().callbackCount + count;
        while (bus->getStatus().callbackCount < target)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    waitBlocks(4);
    bus->clearCapture();

    BrowserAudition::Sound sound;
    sound.buffer = decoded;
    sound.sampleRate = fileRate;
    engine.browserAudition.play(sound);
    waitBlocks(100);
    EXPECT_FALSE(engine.playing.load());
    EXPECT_GT(engine.browserAudition.playheadSeconds.load(), 0.0);
    // The device keeps its newest 4,096 output samples.
    const auto playing = bus->getCapture(4096);
    ASSERT_FALSE(playing.empty());
    float peak = 0.0f;
    for (float v : playing[0])
        peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.5f, 0.01f);

    engine.browserAudition.stop();
    // The newest window that still holds the tone and already ends in silence.
    std::vector<std::vector<float>> stopped;
    for (int attempt = 0; attempt < 200 && stopped.empty(); ++attempt)
    {
        waitBlocks(1);
        auto window = bus->getCapture(4096);
        if (window.empty() || window[0].size() < 4096)
            continue;
        const auto& samples = window[0];
        const bool soundAtStart = *std::max_element(samples.begin(), samples.begin() + 256) > 0.1f;
        const bool silentEnd =
            std::all_of(samples.end() - 512, samples.end(), [](float v) { return v == 0.0f; });
        if (soundAtStart && silentEnd)
            stopped = std::move(window);
    }
    device.stop();
    player.setProcessor(nullptr);

    ASSERT_FALSE(stopped.empty());
    const auto& left = stopped[0];
    ASSERT_EQ(left.size(), 4096u);
    // Sound before the stop, silence after its fade; no step anywhere larger
    // than the tone's own slope by more than -60 dB.
    int last = -1;
    for (int i = 0; i < static_cast<int>(left.size()); ++i)
        if (left[static_cast<size_t>(i)] != 0.0f)
            last = i;
    ASSERT_GT(last, 0);
    EXPECT_LT(last, 4096 - 512);
    EXPECT_GT(*std::max_element(left.begin(), left.begin() + 256), 0.1f);
    const float slope = 0.5f * static_cast<float>(2.0 * juce::MathConstants<double>::pi * 440.0 / rate);
    const float click = 0.001f; // -60 dB
    for (size_t i = 1; i < left.size(); ++i)
        ASSERT_LE(std::abs(left[i] - left[i - 1]), slope + click) << i;
    EXPECT_LE(std::abs(left[static_cast<size_t>(last)]), 0.5f / 384.0f + 1e-6f);
    EXPECT_FALSE(engine.browserAudition.active.load());
}
} // namespace
