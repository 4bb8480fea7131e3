#include "Engine/InstrumentTestSupport.h"

#include "Corvane/Devices/Effects/InternalEffectRegistry.h"
#include "Corvane/Devices/MidiEffects/PitchMidiProcessor.h"
#include "Corvane/Engine/EngineTrackRecord.h"

#include <gtest/gtest.h>

namespace
{
using namespace EngineTest;

juce::StringArray keysOf(const juce::var& object)
{
    juce::StringArray keys;
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            keys.add(property.name.toString());
    return keys;
}

TEST(EngineTrackRecord, SampleTrackWithoutClipsHasNoInstrumentKeys)
{
    Track track;
    track.type.store(1);
    track.trackUid = "uid-1";
    track.volume.store(0.5f);
    track.recordArmed.store(true);
    const auto record = Corvane::engineTrackToVar(track);

    EXPECT_EQ(
        keysOf(record).joinIntoString(","),
        "type,midiFileName,trackUid,instrumentName,volume,pan,mute,solo,recordArmed,monitorEnabled,"
        "effectChainBypassed,effectChainOutputGainDb,instrumentOutputGainDb,instrumentOutputPan,contents,"
        "instrumentModulatorsPanelOpen,midiEffects,effects,automationLanes");
    EXPECT_EQ(record["type"].toString(), "sample");
    EXPECT_EQ(record["midiFileName"].toString(), "(empty)");
    EXPECT_EQ(record["trackUid"].toString(), "uid-1");
    EXPECT_DOUBLE_EQ(static_cast<double>(record["volume"]), 0.5);
    EXPECT_TRUE(static_cast<bool>(record["recordArmed"]));
    ASSERT_TRUE(record["contents"].isArray());
    EXPECT_EQ(record["contents"].size(), 0);
}

TEST(EngineTrackRecord, InstrumentClipsChainsAndLanesAsTheEngineHoldsThem)
{
    Track track;
    track.type.store(0);
    track.internalInstrument = std::make_unique<Corvane::TestSineInstrument>();
    track.internalInstrumentId = "test-sine";
    track.instrumentModulatorSlots = juce::Array<juce::var>{juce::var(1)};
    track.midiPlaybackOffsetMs = -20;
    {
        Track::ContentsModifyGuard guard(&track);
        auto* clip = new TrackContent();
        clip->uniqueId = 77;
        clip->type = 0;
        clip->lengthBeats = 4.0;
        track.contents.add(clip);
    }
    AutomationLane lane;
    lane.parameterId = "volume";
    lane.points.push_back({1.0, 0.25f});
    track.automationLanes.push_back(lane);

    auto* midiSlot = new MidiEffectSlot();
    midiSlot->uid = "m1";
    midiSlot->builtInEffectId = "pitch";
    midiSlot->internalProcessor = std::make_unique<Corvane::PitchMidiProcessor>();
    midiSlot->bypass.store(true);
    track.midiEffectSlots.add(midiSlot);
    auto* hostedMidi = new MidiEffectSlot();
    hostedMidi->builtIn = false;
    track.midiEffectSlots.add(hostedMidi);

    auto* gate = new EffectSlot();
    gate->uid = "e1";
    gate->isInternal = true;
    gate->internalPluginId = "gate";
    gate->internalProcessor = Corvane::createInternalEffectProcessor("gate");
    gate->mixLevel.store(0.75f); // the live value, as the audio thread reads it
    gate->pan.store(-0.5f);
    gate->modulatorSlots = juce::Array<juce::var>{};
    track.effectSlots.add(gate);
    auto* emptyBuiltIn = new EffectSlot();
    emptyBuiltIn->isInternal = true;
    track.effectSlots.add(emptyBuiltIn);
    auto* failed = new EffectSlot(); // its plug-in did not load
    failed->description.name = "Lost Reverb";
    failed->description.fileOrIdentifier = "/plugins/Lost.vst3";
    failed->description.pluginFormatName = "VST3";
    track.effectSlots.add(failed);

    const auto record = Corvane::engineTrackToVar(track);
    EXPECT_EQ(static_cast<int>(record["midiPlaybackOffsetMs"]), -20);
    ASSERT_EQ(record["contents"].size(), 1);
    EXPECT_EQ(static_cast<juce::int64>(record["contents"][0]["uniqueId"]), 77);
    EXPECT_EQ(record["internalInstrumentId"].toString(), "test-sine");
    EXPECT_TRUE(record.hasProperty("internalInstrumentState"));
    EXPECT_EQ(record["instrumentModulatorSlots"].size(), 1);
    EXPECT_FALSE(record.hasProperty("instrumentDesc"));
    EXPECT_LT(keysOf(record).indexOf("contents"), keysOf(record).indexOf("internalInstrumentId"));

    const auto& midiEffects = record["midiEffects"];
    ASSERT_EQ(midiEffects.size(), 2);
    EXPECT_EQ(keysOf(midiEffects[0]).joinIntoString(","),
              "uid,name,internalPluginId,color,bypass,solo,state");
    EXPECT_EQ(midiEffects[0]["internalPluginId"].toString(), "pitch");
    EXPECT_EQ(midiEffects[0]["color"].toString(), "ff55cc88");
    EXPECT_TRUE(static_cast<bool>(midiEffects[0]["bypass"]));
    EXPECT_FALSE(midiEffects[0]["state"].isVoid());
    EXPECT_TRUE(midiEffects[1]["state"].isVoid());

    const auto& effects = record["effects"];
    ASSERT_EQ(effects.size(), 3);
    EXPECT_EQ(keysOf(effects[0]).joinIntoString(","),
              "uid,name,mixLevel,pan,color,mute,solo,iconFileName,isInternal,internalPluginId,internalState,"
              "modulatorSlots,modulatorsPanelOpen");
    EXPECT_DOUBLE_EQ(static_cast<double>(effects[0]["mixLevel"]), 0.75);
    EXPECT_DOUBLE_EQ(static_cast<double>(effects[0]["pan"]), -0.5);
    EXPECT_EQ(effects[0]["color"].toString(), "ff808080");
    EXPECT_TRUE(effects[0]["internalState"].isObject());
    EXPECT_TRUE(static_cast<bool>(effects[1]["isInternal"]));
    EXPECT_FALSE(effects[1].hasProperty("internalState"));
    EXPECT_FALSE(effects[1].hasProperty("modulatorSlots"));
    EXPECT_FALSE(effects[1].hasProperty("desc"));
    EXPECT_EQ(effects[2]["desc"]["name"].toString(), "Lost Reverb");
    EXPECT_EQ(effects[2]["desc"]["format"].toString(), "VST3");
    EXPECT_EQ(effects[2]["pluginPath"].toString(), "/plugins/Lost.vst3");
    EXPECT_FALSE(effects[2].hasProperty("internalState"));

    ASSERT_EQ(record["automationLanes"].size(), 1);
    EXPECT_EQ(record["automationLanes"][0]["parameterId"].toString(), "volume");
    EXPECT_DOUBLE_EQ(static_cast<double>(record["automationLanes"][0]["points"][0]["value"]), 0.25);
}

TEST(EngineTrackRecord, HostedInstrumentIsDescribedByItsInstance)
{
    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 256);
    auto* track = engine.trackSlots[0].get();
    track->type.store(0);
    std::unique_ptr<juce::AudioPluginInstance> instance(new TestHostedInstrument("Hosted Synth"));
    engine.currentTrackIndex.store(0);
    engine.setInstrument(instance);
    ASSERT_NE(track->instrument, nullptr);

    const auto record = Corvane::engineTrackToVar(*track);
    EXPECT_EQ(record["type"].toString(), "instrument");
    EXPECT_EQ(record["instrumentDesc"]["name"].toString(), "Hosted Synth");
    EXPECT_TRUE(record.hasProperty("instrumentPluginPath"));
    EXPECT_FALSE(record.hasProperty("internalInstrumentId"));
}
} // namespace
