#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Devices/Effects/InternalEffectRegistry.h"
#include "Corvane/Devices/MidiEffects/InternalMidiEffectRegistry.h"
#include "Corvane/Engine/EngineTrackRecord.h"
#include "Corvane/Store/Devices/DeviceCatalogue.h"

using namespace CorvaneStore;

namespace
{
// What the project says of a track's devices reaches its engine record:
// colours, icon and modulator list of the slots, and the plug-in a failed
// slot still names.
TEST(EngineTrackRecordFromTheSync, SlotSettingsOfTheProjectAppearInTheTrackRecord)
{
    Corvane::registerAllInternalEffects();
    Corvane::registerAllInternalMidiEffects();
    juce::String midiId;
    for (const auto& entry : internalMidiEffectCatalogue())
        if (Corvane::InternalMidiEffectRegistry::createProcessor(entry.id) != nullptr)
        {
            midiId = entry.id;
            break;
        }
    ASSERT_TRUE(midiId.isNotEmpty());

    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    auto state = makeDefaultAppState(1);
    auto track = state.tracks[0];
    EffectSlotState gate;
    gate.uid = "g";
    gate.isInternal = true;
    gate.internalPluginId = "gate";
    gate.name = "Gate";
    gate.color = 0xff112233;
    gate.iconFileName = "gate.png";
    gate.modulatorSlots = juce::Array<juce::var>{};
    gate.modulatorsPanelOpen = true;
    EffectSlotState lost;
    lost.uid = "l";
    lost.pluginPath = "/nonexistent/Lost Reverb.vst3";
    lost.name = "Lost Reverb";
    track.effects = {gate, lost};
    MidiEffectSlotState midi;
    midi.uid = "m";
    midi.internalPluginId = midiId;
    midi.name = midiId;
    midi.color = 0xff445566;
    track.midiEffects = {midi};
    state = withTrackAt(state, 0, track);
    sync.apply(state);
    SyncTest::drainCommands(engine);

    const auto record = Corvane::engineTrackToVar(*engine.trackSlots[0]);
    const auto& effects = record["effects"];
    ASSERT_EQ(effects.size(), 2);
    EXPECT_EQ(effects[0]["color"].toString(), "ff112233");
    EXPECT_EQ(effects[0]["iconFileName"].toString(), "gate.png");
    EXPECT_TRUE(effects[0]["modulatorSlots"].isArray());
    EXPECT_TRUE(static_cast<bool>(effects[0]["modulatorsPanelOpen"]));
    EXPECT_FALSE(effects[0].hasProperty("desc"));
    EXPECT_EQ(effects[1]["desc"]["name"].toString(), "Lost Reverb");
    EXPECT_EQ(effects[1]["pluginPath"].toString(), "/nonexistent/Lost Reverb.vst3");
    EXPECT_FALSE(effects[1].hasProperty("internalState"));
    ASSERT_EQ(record["midiEffects"].size(), 1);
    EXPECT_EQ(record["midiEffects"][0]["color"].toString(), "ff445566");
}
} // namespace
