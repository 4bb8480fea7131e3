#include "Engine/RenderTestSupport.h"

#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
using EngineTest::Renderer;
using EngineTest::TestEffect;

// Holds a constant level while any note sounds; remembers what MIDI it got.
class HoldingInstrument : public Corvane::InternalInstrumentProcessor
{
public:
    void prepare(double, int) override {}
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            if (message.isNoteOn())
            {
                ++held;
                notesOn.push_back(message.getNoteNumber());
            }
            else if (message.isController() && message.getControllerNumber() == 123)
            {
                held = 0;
                ++allNotesOffCount;
            }
        }
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), held > 0 ? 0.5f : 0.0f,
                                              buffer.getNumSamples());
    }
    void reset() override { held = 0; }
    void setState(const juce::var&) override {}
    juce::var getState() override { return {}; }
    juce::String getDisplayName() const override { return "Holding"; }

    int held = 0;
    int allNotesOffCount = 0;
    std::vector<int> notesOn;
};

std::unique_ptr<Track> presetTrack(HoldingInstrument*& instrument)
{
    auto track = std::make_unique<Track>();
    auto owned = std::make_unique<HoldingInstrument>();
    instrument = owned.get();
    track->internalInstrument = std::move(owned);
    return track;
}

TEST(TrackPresetPreview, PlaysTheChordForItsLengthThenSilencesTheInstrument)
{
    Renderer renderer(48000.0, 512);
    auto& engine = *renderer.engine;
    HoldingInstrument* instrument = nullptr;
    engine.startTrackPresetPreview(presetTrack(instrument), 1.0);
    auto& preview = engine.trackPresetPreview;
    EXPECT_EQ(preview.previewSamplesRemaining.load(), 48000);
    EXPECT_EQ(preview.previewActive.load(), 1);

    renderer.block();
    const std::vector<int> chord{48, 52, 55};
    EXPECT_EQ(instrument->notesOn, chord);
    // The preview's volume 0.8 on the instrument's 0.5, at the centre of the master.
    EXPECT_NEAR(renderer.buffer.getSample(0, 300), 0.4f, 1e-6f);

    for (int block = 2; block <= 93; ++block)
        renderer.block();
    EXPECT_EQ(preview.previewSamplesRemaining.load(), 384);
    EXPECT_EQ(preview.previewActive.load(), 1);
    EXPECT_EQ(instrument->allNotesOffCount, 0);
    const auto& last = renderer.block();
    // The 94th block still mixes, then the instrument is silenced and the flag cleared.
    EXPECT_NEAR(last.getSample(0, 100), 0.4f, 1e-6f);
    EXPECT_EQ(preview.previewActive.load(), 0);
    EXPECT_EQ(instrument->allNotesOffCount, 16); // one per MIDI channel
    EXPECT_EQ(instrument->notesOn.size(), 3u);
    renderer.block();
    EXPECT_EQ(renderer.buffer.getMagnitude(0, 0, 512), 0.0f);
    EXPECT_NE(preview.previewTrack, nullptr); // kept until replaced or removed
}

TEST(TrackPresetPreview, ANewPreviewSilencesTheOldOneAndABypassedEffectIsSkipped)
{
    Renderer renderer(48000.0, 256);
    auto& engine = *renderer.engine;
    HoldingInstrument* first = nullptr;
    engine.startTrackPresetPreview(presetTrack(first), 3.0);
    EXPECT_EQ(engine.trackPresetPreview.previewSamplesRemaining.load(), 144000);
    renderer.block();
    ASSERT_EQ(first->held, 3);

    HoldingInstrument* second = nullptr;
    auto track = presetTrack(second);
    auto* slot = new EffectSlot();
    slot->internalProcessor = std::make_unique<TestEffect>(TestEffect::Mode::gain, 0.0f);
    slot->isInternal = true;
    slot->mute.store(true);
    track->effectSlots.add(slot);
    auto* active = new EffectSlot();
    active->internalProcessor = std::make_unique<TestEffect>(TestEffect::Mode::gain, 1.0f);
    active->isInternal = true;
    active->modulatorEngine.prepare(48000.0);
    track->effectSlots.add(active);
    engine.startTrackPresetPreview(std::move(track), 3.0); // the first track is gone now
    renderer.block();
    // The chain's modulators are clocked by the preview's block (256 samples: 5 points).
    EXPECT_EQ(active->modulatorEngine.pointCount(), 5);
    EXPECT_EQ(second->notesOn.size(), 3u);
    EXPECT_EQ(slot->skipped.load(), 1);
    EXPECT_EQ(static_cast<TestEffect*>(slot->internalProcessor.get())->calls, 0);
    EXPECT_NEAR(renderer.buffer.getSample(1, 10), 0.4f, 1e-6f);

    // Zero allocations once the preview runs.
    CorvaneTest::AllocationCounter::Window window;
    for (int i = 0; i < 20; ++i)
        renderer.block();
    EXPECT_EQ(window.allocations(), 0u);

    engine.stopTrackPresetPreview();
    EXPECT_EQ(engine.trackPresetPreview.previewTrack, nullptr);
    EXPECT_EQ(engine.trackPresetPreview.previewActive.load(), 0);
    renderer.block();
    EXPECT_EQ(renderer.buffer.getMagnitude(0, 0, 256), 0.0f);
}

TEST(TrackPresetPreview, ARemovedTrackLetsGoOfItsVoices)
{
    HoldingInstrument* instrument = nullptr;
    auto track = presetTrack(instrument);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer chord;
    chord.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    instrument->process(buffer, chord);
    ASSERT_EQ(instrument->held, 1);
    Corvane::silencePreviewInstrument(*track);
    EXPECT_EQ(instrument->held, 0);
    EXPECT_EQ(instrument->allNotesOffCount, 16);
}

TEST(TrackPresetPreview, OfflineRendersNeverPlayIt)
{
    Renderer renderer(48000.0, 256);
    auto& engine = *renderer.engine;
    HoldingInstrument* instrument = nullptr;
    engine.startTrackPresetPreview(presetTrack(instrument), 1.0);
    engine.offlineRenderActive.store(1);
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    {
        const juce::ScopedLock lock(engine.engineMutex);
        engine.renderBlock(buffer);
    }
    engine.offlineRenderActive.store(0);
    EXPECT_TRUE(instrument->notesOn.empty());
    EXPECT_EQ(engine.trackPresetPreview.previewSamplesRemaining.load(), 48000);
}

TEST(EditorPreviewPlayers, MaskOfTheFolderPlayersAndStopsForRemovedOnes)
{
    Renderer renderer;
    auto& engine = *renderer.engine;
    auto* folder = engine.trackSlots[5].get();
    auto* a = engine.trackSlots[7].get();
    auto* b = engine.trackSlots[70].get();
    Track outsider;
    folder->folderNotePlayers = {a, &outsider, b};
    engine.editorPreviewTrackIndex.store(5);
    engine.refreshEditorPreviewPlayers(false);
    auto mask = engine.editorPreviewMaskRing.newest();
    EXPECT_EQ(mask.words[0], 1ull << 7);
    EXPECT_EQ(mask.words[1], 1ull << 6);
    EXPECT_EQ(engine.editorPreviewPlayers.size(), 2u);

    // Without a running content preview nothing is stopped.
    folder->folderNotePlayers = {a};
    engine.refreshEditorPreviewPlayers(true);
    EXPECT_EQ(b->stopNotesRequested.load(), 0);

    folder->folderNotePlayers = {a, b};
    engine.refreshEditorPreviewPlayers(false);
    engine.loopState.previewActive.store(1);
    engine.loopState.previewKind.store(1);
    folder->folderNotePlayers = {a};
    engine.refreshEditorPreviewPlayers(true);
    EXPECT_EQ(b->stopNotesRequested.load(), 1);
    EXPECT_EQ(a->stopNotesRequested.load(), 0);

    engine.editorPreviewTrackIndex.store(200);
    engine.refreshEditorPreviewPlayers(false);
    mask = engine.editorPreviewMaskRing.newest();
    EXPECT_FALSE(mask.any());
}
} // namespace
