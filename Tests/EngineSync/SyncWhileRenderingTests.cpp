#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Devices/Effects/InternalEffectRegistry.h"

#include <atomic>
#include <thread>

using namespace CorvaneStore;

namespace
{
// Passes that move tracks, rebuild chains, move clips and drop tracks while
// another thread renders blocks: every block sees a whole engine.
TEST(SyncWhileRendering, StructuralPassesDuringBlocksKeepTheEngineWhole)
{
    Corvane::registerAllInternalEffects();
    const auto& ids = Corvane::InternalEffectRegistry::instance().registrationOrder();
    ASSERT_FALSE(ids.empty());

    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 128);
    StateStoreSync sync(engine);

    std::vector<AppState> states;
    for (int variant = 0; variant < 4; ++variant)
    {
        auto state = makeDefaultAppState(6 - variant % 2 * 2);
        for (size_t t = 0; t < state.tracks.size(); ++t)
        {
            auto track = state.tracks[t];
            track.trackUid =
                "track-" +
                juce::String(static_cast<int>((t + static_cast<size_t>(variant)) % state.tracks.size()));
            for (int e = 0; e < 2; ++e)
            {
                EffectSlotState effect;
                effect.uid = "fx-" + juce::String(e + variant % 2);
                effect.isInternal = true;
                effect.internalPluginId = ids[static_cast<size_t>(e + variant) % ids.size()];
                effect.mixLevel = 0.5f + 0.1f * static_cast<float>(variant);
                track.effects.push_back(effect);
            }
            state = withTrackAt(state, static_cast<juce::int32>(t), track);
        }
        for (int c = 1; c <= 40; ++c)
        {
            ContentState clip;
            clip.id = c;
            clip.trackIndex = (c + variant) % static_cast<int>(state.tracks.size());
            clip.startBeat = c % 8;
            clip.notesData = SyncTest::makeNotes(8, 40 + variant);
            state.contents.set(c, clip);
        }
        states.push_back(state);
    }

    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    engine.play();
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 128);
            juce::MidiBuffer midi;
            while (running.load())
            {
                buffer.clear();
                engine.processBlock(buffer, midi);
                blocks.fetch_add(1);
            }
        });
    for (int pass = 0; pass < 40; ++pass)
        sync.apply(states[static_cast<size_t>(pass % 4)]);
    running.store(false);
    audio.join();
    engine.stop();

    EXPECT_GT(blocks.load(), 0);
    const auto& last = states[39 % 4];
    for (size_t t = 0; t < last.tracks.size(); ++t)
    {
        EXPECT_EQ(engine.trackSlots[t]->trackUid, last.tracks[t].trackUid);
        EXPECT_EQ(engine.trackSlots[t]->effectSlots.size(), 2);
    }
    EXPECT_EQ(sync.engineContentIndex().size(), 40u);
}
} // namespace
