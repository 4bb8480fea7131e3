// Previews where the message thread meets the audio thread: the browser
// audition's sound hand-over, the track preset preview swapped while the
// engine renders, the browser MIDI preview's lock and the track mask rings,
// and an offline freeze beside live blocks. Run under ThreadSanitizer.

#include "Corvane/Common/RtSanity.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Music/MeterMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Plays the audio device: calls processBlock until stopped.
class DeviceThread
{
public:
    explicit DeviceThread(HostAudioProcessor& engine)
        : thread(
              [this, &engine]
              {
                  const Corvane::RtSanity::RenderPathScope renderPath;
                  juce::AudioBuffer<float> buffer(2, 128);
                  juce::MidiBuffer midi;
                  while (!stop.load())
                  {
                      buffer.clear();
                      engine.processBlock(buffer, midi);
                      blocks.fetch_add(1);
                      std::this_thread::yield();
                  }
              })
    {
    }
    ~DeviceThread()
    {
        stop.store(true);
        thread.join();
    }
    void waitBlocks(int count) const
    {
        const auto target = blocks.load() + count;
        while (blocks.load() < target)
            std::this_thread::yield();
    }

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread thread;
};

class Tone : public Corvane::InternalInstrumentProcessor
{
public:
    void prepare(double, int) override {}
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (const auto metadata : midi)
            held = metadata.getMessage().isNoteOn() ? held + 1 : 0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), held > 0 ? 0.1f : 0.0f,
                                              buffer.getNumSamples());
    }
    void reset() override {}
    void setState(const juce::var&) override {}
    juce::var getState() override { return {}; }
    juce::String getDisplayName() const override { return "Tone"; }
    int held = 0;
};

TEST(PreviewConcurrency, AuditionSoundsAndPresetPreviewsChangeWhileTheEngineRenders)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 128);
    auto buffer = std::make_shared<juce::AudioBuffer<float>>(2, 4800);
    buffer->clear();
    buffer->setSample(0, 10, 0.5f);
    DeviceThread device(engine);
    for (int round = 0; round < 40; ++round)
    {
        Corvane::BrowserAudition::Sound sound;
        sound.buffer = buffer;
        sound.sampleRate = 44100.0;
        engine.browserAudition.play(sound);
        if (round % 5 == 0)
        {
            auto track = std::make_unique<Track>();
            track->internalInstrument = std::make_unique<Tone>();
            engine.startTrackPresetPreview(std::move(track), 0.01);
        }
        device.waitBlocks(1);
        (void)engine.browserAudition.playheadSeconds.load();
        (void)engine.trackPresetPreview.previewActive.load();
        if (round % 7 == 0)
            engine.browserAudition.stop();
        if (round % 11 == 0)
            engine.stopTrackPresetPreview();
    }
    engine.browserAudition.stop();
    device.waitBlocks(4);
    EXPECT_FALSE(engine.browserAudition.active.load());
}

TEST(PreviewConcurrency, MidiPreviewLockAndMaskRingsBesideAReader)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 128);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread audio(
        [&]
        {
            auto& preview = engine.browserMidiPreview;
            while (!stop.load())
            {
                if (preview.tryLock())
                {
                    if (preview.active.load() && !preview.events.empty())
                        preview
                            .heldNotes[static_cast<size_t>(preview.events.front().message.getNoteNumber())] |=
                            1;
                    preview.stopRequested.store(false);
                    preview.release();
                }
                const auto mask = engine.newestPreviewTrackMask();
                const auto players = engine.editorPreviewMaskRing.newest();
                // A mask is never torn: bit 3 and bit 67 are set together.
                if (mask.test(3) != mask.test(67) || players.test(1) != players.test(100))
                    ADD_FAILURE() << "torn mask";
                reads.fetch_add(1);
            }
        });
    std::vector<Corvane::BrowserPreviewEvent> events{
        {0.0, juce::MidiMessage::noteOn(1, 60, (juce::uint8)100)}};
    for (int i = 0; i < 2000 || reads.load() < 200; ++i)
    {
        engine.publishBrowserPreviewTargets(i % 2 == 0 ? std::vector<int>{3, 67} : std::vector<int>{5});
        engine.startBrowserMidiPreview(events, false, -1.0);
        if (i % 3 == 0)
            engine.forceStopBrowserMidiPreview();
        engine.editorPreviewTrackIndex.store(i % 2 == 0 ? 200 : 0);
        engine.refreshEditorPreviewPlayers(false);
    }
    stop.store(true);
    audio.join();
    EXPECT_GT(reads.load(), 0);
}

TEST(PreviewConcurrency, FreezeBesideLiveBlocks)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 128);
    auto* track = engine.trackSlots[0].get();
    track->type.store(1);
    {
        Track::ContentsModifyGuard guard(track);
        auto* clip = new TrackContent();
        clip->uniqueId = 1;
        clip->type = 1;
        clip->lengthBeats = 2.0;
        clip->sampleBuffer = std::make_shared<juce::AudioBuffer<float>>(2, 48000);
        clip->sampleRate = 48000.0;
        clip->sampleLoaded = true;
        track->contents.add(clip);
    }
    DeviceThread device(engine);
    const auto file = juce::File::createTempFile(".wav");
    juce::String error;
    double length = 0.0;
    std::thread worker([&] { EXPECT_TRUE(engine.freezeTrackToFile(0, file, {}, error, &length)) << error; });
    worker.join();
    device.waitBlocks(2);
    EXPECT_GT(length, 0.0);
    file.deleteFile();
}
} // namespace
