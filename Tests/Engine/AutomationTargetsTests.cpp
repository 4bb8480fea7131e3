#include "Engine/EngineTestSupport.h"
#include "Engine/RenderTestSupport.h"

#include "Corvane/Engine/AutomationTargets.h"
#include "Corvane/Engine/ModulationRoutines.h"
#include "Corvane/Engine/Track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Corvane::AutomationTargetKind;

AutomationLane lane(const juce::String& id, std::initializer_list<AutomationPoint> points)
{
    AutomationLane result;
    result.parameterId = id;
    result.points = points;
    return result;
}

AutomationPoint point(double beat, float value, float curve = 0.0f, std::uint8_t shape = 0)
{
    return {beat, value, curve, shape};
}

TEST(AutomationLaneValue, EndsEqualBeatsHoldAndCurves)
{
    EXPECT_EQ(Corvane::automationValueAt(lane("x", {}), 3.0), 0.5f);

    const auto ramp = lane("x", {point(1.0, 0.2f), point(3.0, 0.6f)});
    EXPECT_EQ(Corvane::automationValueAt(ramp, 0.0), 0.2f); // before the first point
    EXPECT_EQ(Corvane::automationValueAt(ramp, 9.0), 0.6f); // after the last
    EXPECT_FLOAT_EQ(Corvane::automationValueAt(ramp, 2.0), 0.4f);

    // Two points at one beat: from that beat on the later one counts, also
    // when they are the first points of the lane.
    const auto step = lane("x", {point(1.0, 0.1f), point(1.0, 0.9f), point(2.0, 0.9f)});
    EXPECT_EQ(Corvane::automationValueAt(step, 1.0), 0.9f);
    EXPECT_EQ(Corvane::automationValueAt(step, 0.5), 0.1f);

    const auto hold = lane("x", {point(0.0, 0.3f, 0.0f, 1), point(4.0, 0.8f)});
    EXPECT_EQ(Corvane::automationValueAt(hold, 3.999), 0.3f);
    EXPECT_EQ(Corvane::automationValueAt(hold, 4.0), 0.8f);

    // Curve 0.5 on a linear segment: t^(2^1.5).
    const auto bent = lane("x", {point(0.0, 0.0f, 0.5f), point(1.0, 1.0f)});
    EXPECT_NEAR(Corvane::automationValueAt(bent, 0.3), std::pow(0.3, std::pow(2.0, 1.5)), 1e-6);

    // The same curve on an S-curve is symmetric about the middle.
    const auto s = lane("x", {point(0.0, 0.0f, 0.5f, 2), point(1.0, 1.0f)});
    for (const double t : {0.1, 0.25, 0.4})
        EXPECT_NEAR(Corvane::automationValueAt(s, t) + Corvane::automationValueAt(s, 1.0 - t), 1.0f, 1e-6)
            << t;
    EXPECT_NEAR(Corvane::automationValueAt(s, 0.5), 0.5f, 1e-6);

    // An S-curve without curve is a straight line.
    const auto straight = lane("x", {point(0.0, 0.0f, 0.0f, 2), point(1.0, 1.0f)});
    EXPECT_FLOAT_EQ(Corvane::automationValueAt(straight, 0.3), 0.3f);
}

TEST(AutomationTargetParser, IdGrammar)
{
    struct Case
    {
        const char* id;
        AutomationTargetKind kind;
        int midiNumber, instrumentIndex, instrumentName, slot, effectIndex, effectName, masterSlot,
            masterIndex, masterName, midiSlot, midiName;
    };
    using K = AutomationTargetKind;
    const Case cases[] = {
        {"volume", K::TrackVolume, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"track:volume", K::TrackVolume, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"track:pan", K::TrackPan, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"surround:az", K::SurroundAzimuth, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"track:surround:lfe", K::SurroundLfe, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"Volume", K::None, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"singer:volume", K::None, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"instrument:midi:pitch", K::MidiPitchBend, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"track:instrument:midi:pitch", K::None, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"instrument:midi:modwheel", K::MidiModWheel, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"instrument:midi:aftertouch", K::MidiChannelPressure, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"instrument:midi:poly_aftertouch:60", K::MidiPolyPressure, 60, -1, -1, -1, -1, -1, -1, -1, -1, -1,
         -1},
        {"instrument:midi:cc:7", K::MidiController, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"instrument:midi:cc:300", K::MidiController, 300, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"instrument:midi:cc:", K::None, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"instrument:midi:cc:7a", K::None, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"instrument:midi:other", K::None, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"master:volume", K::MasterVolume, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"master:pan", K::MasterPan, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"instrument-post-volume", K::InstrumentPostVolume, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"instrument-post-pan", K::InstrumentPostPan, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"effect:2:slot_mix", K::EffectSlotMix, -1, -1, -1, 2, -1, -1, -1, -1, -1, -1, -1},
        {"effect:2:slot_pan", K::EffectSlotPan, -1, -1, -1, 2, -1, -1, -1, -1, -1, -1, -1},
        {"effect:2:slot_mixer", K::None, -1, -1, -1, 2, -1, 9, -1, -1, -1, -1, -1},
        {"effect:12:4", K::None, -1, -1, -1, 12, 4, -1, -1, -1, -1, -1, -1},
        {"effect::slot_mix", K::None, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"effect:x:3", K::None, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"effect:3:", K::None, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"master_effect:1:slot_mix", K::MasterEffectSlotMix, -1, -1, -1, -1, -1, -1, 1, -1, -1, -1, -1},
        {"master_effect:0:slot_pan", K::MasterEffectSlotPan, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1},
        {"master_effect:0:7", K::None, -1, -1, -1, -1, -1, -1, 0, 7, -1, -1, -1},
        {"master_effect:0:cutoff", K::None, -1, -1, -1, -1, -1, -1, 0, -1, 16, -1, -1},
        {"instrument:12", K::None, -1, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"instrument:12a", K::None, -1, -1, 11, -1, -1, -1, -1, -1, -1, -1, -1},
        {"instrument:", K::None, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {"midi_effect:3:rate", K::None, -1, -1, -1, -1, -1, -1, -1, -1, -1, 3, 14},
        {"midi_effect:3:5", K::None, -1, -1, -1, -1, -1, -1, -1, -1, -1, 3, 14},
        // Positions count code points, not bytes.
        {"effect:1:\xc3\xa9t\xc3\xa9", K::None, -1, -1, -1, 1, -1, 9, -1, -1, -1, -1, -1},
    };
    for (const auto& c : cases)
    {
        const auto t = Corvane::parseAutomationTarget(juce::String::fromUTF8(c.id));
        SCOPED_TRACE(c.id);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.midiNumber, c.midiNumber);
        EXPECT_EQ(t.instrumentParamIndex, c.instrumentIndex);
        EXPECT_EQ(t.instrumentParamNameStart, c.instrumentName);
        EXPECT_EQ(t.effectSlot, c.slot);
        EXPECT_EQ(t.effectParamIndex, c.effectIndex);
        EXPECT_EQ(t.effectParamNameStart, c.effectName);
        EXPECT_EQ(t.masterEffectSlot, c.masterSlot);
        EXPECT_EQ(t.masterEffectParamIndex, c.masterIndex);
        EXPECT_EQ(t.masterEffectParamNameStart, c.masterName);
        EXPECT_EQ(t.midiEffectSlot, c.midiSlot);
        EXPECT_EQ(t.midiEffectParamNameStart, c.midiName);
    }
}

TEST(AutomationCollect, SkipsEmptyAndLiveWrittenLanesAndStopsAt256)
{
    std::vector<AutomationLane> lanes{lane("volume", {point(0.0, 1.0f), point(4.0, 0.0f)}), lane("pan", {}),
                                      lane("track:pan", {point(0.0, 0.25f)}),
                                      lane("instrument:midi:cc:7", {point(0.0, 0.5f)})};
    Corvane::AutomationTargetList list;
    list.clear(nullptr, 4);
    Corvane::collectTrackAutomation(list, lanes, 1.0);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.entries[0].lane, &lanes[0]);
    EXPECT_EQ(list.entries[0].target.kind, AutomationTargetKind::TrackVolume);
    EXPECT_FLOAT_EQ(list.entries[0].value, 0.75f);
    EXPECT_EQ(list.entries[0].cursor.laneBeat, 1.0);
    EXPECT_EQ(list.entries[0].cursor.validUntil, std::numeric_limits<double>::infinity());
    EXPECT_EQ(list.entries[1].target.kind, AutomationTargetKind::TrackPan);

    // The user writes "pan" on track 4: its "track:pan" lane is not played;
    // the same id written on another track changes nothing here.
    Corvane::AutomationWriteMask mask;
    mask.entries.push_back({4, "pan"});
    mask.entries.push_back({5, "volume"});
    list.clear(&mask, 4);
    Corvane::collectTrackAutomation(list, lanes, 1.0);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.entries[0].target.kind, AutomationTargetKind::TrackVolume);
    EXPECT_EQ(list.entries[1].target.kind, AutomationTargetKind::MidiController);

    std::vector<AutomationLane> many(300, lane("volume", {point(0.0, 0.5f)}));
    list.clear(nullptr, 0);
    Corvane::collectTrackAutomation(list, many, 0.0);
    EXPECT_EQ(list.count, 256);
    EXPECT_EQ(list.entries[255].lane, &many[255]);
}

TEST(AutomationCollect, ClipLanesFollowTheClipLoop)
{
    Track track;
    {
        Track::ContentsModifyGuard guard(&track);
        for (const double loop : {2.0, 8.0})
        {
            auto* clip = new TrackContent();
            clip->uniqueId = loop == 2.0 ? 1 : 2;
            clip->type = 0;
            clip->startBeat = loop == 2.0 ? 10.0 : 100.0;
            clip->lengthBeats = 8.0;
            clip->loopLengthBeats = loop;
            clip->contentStartOffset = 0.25;
            clip->clipAutomationLanes = {
                lane("instrument:midi:modwheel", {point(0.0, 0.0f), point(2.0, 1.0f)})};
            track.contents.add(clip);
        }
    }
    Corvane::AutomationTargetList list;
    list.clear(nullptr, 0);
    Corvane::collectClipAutomation(track, list, 15.5);
    ASSERT_EQ(list.count, 1);
    EXPECT_DOUBLE_EQ(list.entries[0].cursor.laneBeat, 1.5 + 0.25);
    EXPECT_DOUBLE_EQ(list.entries[0].cursor.validUntil, 1.75 + 0.5);
    EXPECT_FLOAT_EQ(list.entries[0].value, 0.875f);

    // A loop as long as the clip does not loop.
    list.clear(nullptr, 0);
    Corvane::collectClipAutomation(track, list, 105.5);
    ASSERT_EQ(list.count, 1);
    EXPECT_DOUBLE_EQ(list.entries[0].cursor.laneBeat, 5.75);
    EXPECT_DOUBLE_EQ(list.entries[0].cursor.validUntil, 5.75 + 2.5);

    list.clear(nullptr, 0);
    Corvane::collectClipAutomation(track, list, 18.0); // the clip's end is outside it
    Corvane::collectClipAutomation(track, list, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(list.count, 0);
}

std::vector<juce::MidiMessage> messages(const juce::MidiBuffer& midi, std::vector<int>* positions = nullptr)
{
    std::vector<juce::MidiMessage> out;
    for (const auto m : midi)
    {
        out.push_back(m.getMessage());
        if (positions != nullptr)
            positions->push_back(m.samplePosition);
    }
    return out;
}

TEST(AutomationMidi, MessagesRoundHalvesToEvenAndClamp)
{
    juce::MidiBuffer midi;
    auto add = [&](const char* id, float v, int channel = 1)
    {
        midi.clear();
        Corvane::addAutomationMidiEvent(Corvane::parseAutomationTarget(id), channel, midi, 3, v);
        auto list = messages(midi);
        return list.empty() ? juce::MidiMessage() : list.front();
    };
    EXPECT_EQ(add("instrument:midi:pitch", 0.5f).getPitchWheelValue(), 8192);
    EXPECT_EQ(add("instrument:midi:pitch", 1.0f).getPitchWheelValue(), 16383);
    EXPECT_EQ(add("instrument:midi:pitch", -0.2f).getPitchWheelValue(), 0);
    const auto wheel = add("instrument:midi:modwheel", 0.5f);
    EXPECT_TRUE(wheel.isControllerOfType(1));
    EXPECT_EQ(wheel.getControllerValue(), 64);
    const auto cc = add("instrument:midi:cc:300", 1.4f, 0);
    EXPECT_EQ(cc.getControllerNumber(), 127);
    EXPECT_EQ(cc.getControllerValue(), 127);
    EXPECT_EQ(cc.getChannel(), 1);
    EXPECT_EQ(add("instrument:midi:aftertouch", 0.25f, 20).getChannelPressureValue(), 32);
    EXPECT_EQ(add("instrument:midi:aftertouch", 0.25f, 20).getChannel(), 16);
    const auto poly = add("instrument:midi:poly_aftertouch:61", 0.0f, 2);
    EXPECT_TRUE(poly.isAftertouch());
    EXPECT_EQ(poly.getNoteNumber(), 61);
    EXPECT_EQ(poly.getAfterTouchValue(), 0);
    midi.clear();
    Corvane::addAutomationMidiEvent(Corvane::parseAutomationTarget("volume"), 1, midi, 0, 0.5f);
    EXPECT_TRUE(midi.isEmpty());
}

TEST(AutomationMidi, ControllerLaneChangesOnlyAtItsPointsInsideTheBlock)
{
    // Points inside the block at beats 0.25 (twice), 0.5 and 0.75; the block
    // is 1 beat of 1000 samples.
    const auto cc =
        lane("instrument:midi:cc:74", {point(0.0, 0.0f), point(0.25, 0.2f), point(0.25, 0.6f),
                                       point(0.5, 0.6f, 0.0f, 1), point(0.75, 1.0f), point(2.0, 0.0f)});
    const auto target = Corvane::parseAutomationTarget(cc.parameterId);
    juce::MidiBuffer midi;
    Corvane::emitAutomationMidiChanges(target, &cc, 1000, 1000, 3, midi, 0.0, 1.0,
                                       std::numeric_limits<double>::infinity(), 0.0f);
    std::vector<int> positions;
    const auto list = messages(midi, &positions);
    ASSERT_EQ(list.size(), 2u); // 0.5 repeats 0.6's value: nothing sent
    EXPECT_EQ(positions[0], 250);
    EXPECT_EQ(list[0].getControllerNumber(), 74);
    EXPECT_EQ(list[0].getControllerValue(), 76); // 0.6 x 127 = 76.2
    EXPECT_EQ(list[0].getChannel(), 3);
    EXPECT_EQ(positions[1], 750);
    EXPECT_EQ(list[1].getControllerValue(), 127);

    // A segment that ends at sample 600, a cursor valid to beat 0.6, and the
    // kinds without in-block changes.
    midi.clear();
    Corvane::emitAutomationMidiChanges(target, &cc, 1000, 600, 1, midi, 0.0, 1.0, 10.0, 0.0f);
    EXPECT_EQ(messages(midi).size(), 1u);
    midi.clear();
    Corvane::emitAutomationMidiChanges(target, &cc, 1000, 1000, 1, midi, 0.0, 1.0, 0.6, 0.0f);
    EXPECT_EQ(messages(midi).size(), 1u);
    midi.clear();
    Corvane::emitAutomationMidiChanges(Corvane::parseAutomationTarget("instrument:midi:pitch"), &cc, 1000,
                                       1000, 1, midi, 0.0, 1.0, 10.0, 0.0f);
    Corvane::emitAutomationMidiChanges(target, &cc, 1000, 1000, 1, midi, 0.0, 0.0, 10.0, 0.0f);
    EXPECT_TRUE(midi.isEmpty());
}

class ParameterEffect : public EngineTest::TestEffect
{
public:
    ParameterEffect()
    {
        addParameter("cutoff", &cutoff, 1, 20.0f, 20000.0f);
        addParameter("gain", &gain, 0, 0.0f, 2.0f);
        addParameter("mix", nullptr, 0, 0.0f, 1.0f);
    }
    float cutoff = 1000.0f;
    float gain = 1.0f;
};

class ParameterInstrument : public EngineTest::TestInstrument
{
public:
    ParameterInstrument()
    {
        registerParameter("attack", &attack, Corvane::linearScale, 0.0f, 10.0f);
        registerParameter("freq", &freq, Corvane::logarithmicScale, 20.0f, 20000.0f);
    }
    float attack = 1.0f;
    float freq = 440.0f;
};

TEST(AutomationNamedParameters, WholeTailMatchesAndMapsOntoTheRange)
{
    ParameterEffect effect;
    const juce::String id = "effect:0:cutoff";
    const auto* entry = Corvane::setNamedEffectParameter(effect, id, 9, 0.5f);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->id, "cutoff");
    EXPECT_NEAR(effect.cutoff, 20.0 * std::exp(std::log(1000.0) * 0.5), 1e-2);
    EXPECT_NE(Corvane::setNamedEffectParameter(effect, "effect:0:gain", 9, 0.25f), nullptr);
    EXPECT_FLOAT_EQ(effect.gain, 0.5f);
    // A parameter without a value is found but nothing is written.
    EXPECT_NE(Corvane::setNamedEffectParameter(effect, "effect:0:mix", 9, 0.25f), nullptr);

    // Tails longer or shorter than every id, and no name start.
    for (const auto& [text, start] :
         std::initializer_list<std::pair<const char*, int>>{{"effect:0:cutoffs", 9},
                                                            {"effect:0:cutof", 9},
                                                            {"effect:0:cutoff", -1},
                                                            {"effect:0:cutoff", 40}})
    {
        effect.cutoff = 1000.0f;
        EXPECT_EQ(Corvane::setNamedEffectParameter(effect, text, start, 0.9f), nullptr) << text;
        EXPECT_EQ(effect.cutoff, 1000.0f) << text;
    }

    ParameterInstrument instrument;
    const auto* attack = Corvane::setNamedInstrumentParameter(instrument, "instrument:attack", 11, 0.3f);
    ASSERT_NE(attack, nullptr);
    EXPECT_FLOAT_EQ(instrument.attack, 3.0f);
    Corvane::setNamedInstrumentParameter(instrument, "instrument:freq", 11, 1.0f);
    EXPECT_NEAR(instrument.freq, 20000.0f, 0.05f);
    EXPECT_EQ(Corvane::setNamedInstrumentParameter(instrument, "instrument:fre", 11, 1.0f), nullptr);
}
} // namespace
