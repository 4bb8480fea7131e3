#include "Corvane/Store/Automation/AutomationValueSpaceMigration.h"
#include "Corvane/Store/RecordJson.h"

#include <gtest/gtest.h>

#include <map>

using namespace CorvaneStore;

namespace
{
struct FakeEngine : AutomationRangeSource
{
    std::map<int, AutomationDevice> instruments;
    std::map<int, std::vector<AutomationDevice>> effects;
    std::vector<AutomationDevice> masterEffects;

    static std::optional<AutomationDevice> at(const std::vector<AutomationDevice>& list, int slot)
    {
        if (slot < 0 || slot >= (int)list.size())
            return std::nullopt;
        return list[(size_t)slot];
    }
    std::optional<AutomationDevice> masterEffect(int slot) const override { return at(masterEffects, slot); }
    bool hasTrack(int i) const override { return effects.count(i) > 0 || instruments.count(i) > 0; }
    std::optional<AutomationDevice> instrument(int i) const override
    {
        auto it = instruments.find(i);
        return it == instruments.end() ? std::nullopt : std::optional<AutomationDevice>(it->second);
    }
    std::optional<AutomationDevice> trackEffect(int i, int slot) const override
    {
        auto it = effects.find(i);
        return it == effects.end() ? std::nullopt : at(it->second, slot);
    }
    std::optional<AutomationDevice> trackMidiEffect(int, int) const override { return std::nullopt; }
};

AutomationDevice filterDevice()
{
    return {false, {{"cutoff", 20.0f, 20000.0f, 1}, {"mix", 0.0f, 1.0f, 0}}};
}

AutomationLaneState lane(const juce::String& id, std::vector<float> values)
{
    AutomationLaneState l;
    l.parameterId = id;
    AutomationPoints points;
    double beat = 0.0;
    for (auto v : values)
        points.push_back({beat++, v, 0.0f, 0});
    l.points = std::make_shared<const AutomationPoints>(std::move(points));
    return l;
}

float valueAt(const AutomationLaneState& l, size_t i = 0)
{
    return (*l.points)[i].value;
}

juce::var modulators(const juce::String& paramId, juce::var depth)
{
    auto* connection = new juce::DynamicObject();
    connection->setProperty("paramId", paramId);
    if (!depth.isVoid())
        connection->setProperty("depth", depth);
    auto* modulator = new juce::DynamicObject();
    modulator->setProperty("connections", juce::Array<juce::var>{juce::var(connection)});
    return juce::Array<juce::var>{juce::var(modulator)};
}

double depthOf(const juce::var& slots)
{
    return slots[0]["connections"][0]["depth"];
}

TrackState track(int index, const juce::String& instrumentId)
{
    TrackState t;
    t.index = index;
    t.internalInstrumentId = instrumentId;
    return t;
}

// One log-scale track, one drums track with a clip and a modulation, one sub track.
struct MigrationFixture : ::testing::Test
{
    AppState state;
    FakeEngine engine;

    void SetUp() override
    {
        auto filterTrack = track(0, "");
        filterTrack.automationLanes = {lane("effect:0:cutoff", {0.5f}), lane("effect:0:mix", {0.3f}),
                                       lane("effect:3:cutoff", {0.5f}), lane("effect:3:slot_mix", {0.5f})};
        engine.effects[0] = {filterDevice(), filterDevice()};
        state.tracks.push_back(filterTrack);

        auto drums = track(1, "analogdrums");
        drums.automationLanes = {lane("instrument:masterVolume", {1.0f, 0.0f})};
        drums.instrumentModulatorSlots = modulators("masterVolume", -0.4);
        state.tracks.push_back(drums);
        engine.instruments[1] = {false, {{"masterVolume", 0.0f, 1.0f, 0}}};

        auto sub = track(2, "sub");
        sub.automationLanes = {lane("instrument:volume", {1.0f, 0.0f})};
        state.tracks.push_back(sub);
        engine.instruments[2] = {false, {{"volume", 0.0f, 1.0f, 0}}};

        ContentState clip;
        clip.id = 7;
        clip.trackIndex = 1;
        clip.clipAutomationData = automationLanesToVar({lane("instrument:masterVolume", {1.0f})});
        state.contents.set(clip.id, clip);
    }

    float clipValue() const
    {
        return valueAt(automationLanesFromVar(state.contents.find(7)->clipAutomationData)[0]);
    }
};
} // namespace

TEST_F(MigrationFixture, CurrentValueSpaceIsUntouched)
{
    for (int space : {3, 4})
    {
        state.automationValueSpace = space;
        const auto before = state;
        const auto counts = migrateAutomationValueSpace(state, engine);
        EXPECT_EQ(counts.toWords(), std::make_pair(std::uint64_t{0}, std::uint64_t{0}));
        EXPECT_EQ(state.automationValueSpace, space);
        EXPECT_TRUE(state == before);
        EXPECT_EQ(valueAt(state.tracks[1].automationLanes[0]), 1.0f);
        EXPECT_TRUE(describeAutomationMigration(counts).logLines.empty());
    }
}

TEST_F(MigrationFixture, ValueSpaceZeroRunsAllStages)
{
    state.automationValueSpace = 0;
    const auto original = state;
    const auto counts = migrateAutomationValueSpace(state, engine);
    EXPECT_EQ(state.automationValueSpace, 3);

    // Stage A: log cutoff converted, linear mix untouched, slot 3 missing.
    const auto& lanes = state.tracks[0].automationLanes;
    EXPECT_NEAR(valueAt(lanes[0]), 0.8998, 1e-4);
    EXPECT_FLOAT_EQ(valueAt(lanes[1]), 0.3f);
    EXPECT_FLOAT_EQ(valueAt(lanes[2]), 0.5f);
    EXPECT_EQ(counts.linearLanesConverted, 1u);
    EXPECT_EQ(counts.lanesNotUpdatable, 1u);
    // The earlier state keeps its own points.
    EXPECT_FLOAT_EQ(valueAt(original.tracks[0].automationLanes[0]), 0.5f);

    // Drums: halved by B, then B's 0.5 x gain 2 = 1.0 -> 60/66 by C.
    EXPECT_NEAR(valueAt(state.tracks[1].automationLanes[0]), 60.0 / 66.0, 1e-5);
    EXPECT_NEAR(valueAt(state.tracks[1].automationLanes[0], 1), 0.0, 1e-6);
    EXPECT_NEAR(clipValue(), 60.0 / 66.0, 1e-5);
    // B lane + modulation + clip lane; C the same three plus the sub lane.
    EXPECT_EQ(counts.drumVolumeRescaled, 3u);
    EXPECT_EQ(counts.instrumentLevelsConverted, 4u);
    EXPECT_EQ(counts.toWords(), std::make_pair(std::uint64_t{1} | (std::uint64_t{1} << 32),
                                               std::uint64_t{3} | (std::uint64_t{4} << 32)));
}

TEST_F(MigrationFixture, ValueSpaceOneSkipsLinearStageAndTwoRunsOnlyLevels)
{
    state.automationValueSpace = 1;
    auto one = state;
    auto counts = migrateAutomationValueSpace(one, engine);
    EXPECT_EQ(counts.linearLanesConverted + counts.lanesNotUpdatable, 0u);
    EXPECT_FLOAT_EQ(valueAt(one.tracks[0].automationLanes[0]), 0.5f);
    // -0.4 halved to -0.2, then C with base 1.0: k = -0.2 x 2 + 1 = 0.6.
    const double norm06 = (20.0 * std::log10(0.6) + 60.0) / 66.0;
    EXPECT_NEAR(depthOf(one.tracks[1].instrumentModulatorSlots), norm06 - 60.0 / 66.0, 1e-6);
    // The loaded state's modulator list is a copy, not changed behind its back.
    EXPECT_DOUBLE_EQ(depthOf(state.tracks[1].instrumentModulatorSlots), -0.4);

    state.automationValueSpace = 2;
    counts = migrateAutomationValueSpace(state, engine);
    EXPECT_EQ(counts.drumVolumeRescaled, 0u);
    // Gain 2 clips at +6 dB.
    EXPECT_NEAR(valueAt(state.tracks[1].automationLanes[0]), 1.0, 1e-6);
    EXPECT_NEAR(valueAt(state.tracks[2].automationLanes[0]), 60.0 / 66.0, 1e-5);
    EXPECT_NEAR(valueAt(state.tracks[2].automationLanes[0], 1), 0.0, 1e-6);
    EXPECT_EQ(state.automationValueSpace, 3);
}

TEST(AutomationValueSpaceMigration, SamplerModulationUsesDefaultBaseLevel)
{
    AppState state;
    state.automationValueSpace = 2;
    auto sampler = track(0, "sampler");
    sampler.internalInstrumentState = juce::var(new juce::DynamicObject());
    sampler.instrumentModulatorSlots = modulators("masterLevel", 0.5);
    auto withoutDepth = track(1, "vocoder");
    withoutDepth.instrumentModulatorSlots = modulators("masterLevel", {});
    state.tracks.push_back(sampler);
    state.tracks.push_back(withoutDepth);
    FakeEngine engine;
    const auto counts = migrateAutomationValueSpace(state, engine);
    // Base 0.8: k = 0.5 x 2 + 0.8 = 1.8; norm(1.8) - norm(0.8) by hand.
    EXPECT_NEAR(depthOf(state.tracks[0].instrumentModulatorSlots), 0.986446 - 0.879724, 1e-5);
    // A missing depth reads as 0 and is written back as 0.
    EXPECT_NEAR(depthOf(state.tracks[1].instrumentModulatorSlots), 0.0, 1e-9);
    EXPECT_EQ(counts.instrumentLevelsConverted, 2u);
}

TEST(AutomationValueSpaceMigration, ResolvesTargetsAndNamesDeviceParameters)
{
    FakeEngine engine;
    engine.effects[4] = {filterDevice(), AutomationDevice{true, {}}};
    engine.masterEffects = {filterDevice()};
    auto r = resolveAutomationTargetRange(engine, 4, "effect:0:cutoff");
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.scaleKind, 1);
    EXPECT_FLOAT_EQ(r.max, 20000.0f);
    r = resolveAutomationTargetRange(engine, 4, "effect:1:cutoff");
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(r.hosted);
    EXPECT_TRUE(resolveAutomationTargetRange(engine, -1, "master_effect:0:cutoff").found);
    for (const auto* id : {"effect:x:cutoff", "effect:0", "effect:0:nothing", "volume", "midi_effect:0:rate"})
        EXPECT_FALSE(resolveAutomationTargetRange(engine, 4, id).found) << id;
    EXPECT_FALSE(resolveAutomationTargetRange(engine, 200, "effect:0:cutoff").found);

    const std::pair<const char*, bool> cases[] = {
        {"effect:3:cutoff", true},     {"master_effect:0:gain", true},
        {"instrument:volume", true},   {"midi_effect:1:rate", true},
        {"effect:3:slot_mix", false},  {"effect:3:slot_pan", false},
        {"instrument:midi:74", false}, {"effect:3:12", false},
        {"effect:3:", false},          {"volume", false},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(isNamedDeviceParameter(id), expected) << id;
}

TEST(AutomationValueSpaceMigration, ReportLogsEachNonZeroCount)
{
    AutomationMigrationCounts counts;
    counts.drumVolumeRescaled = 2;
    counts.lanesNotUpdatable = 5;
    const auto report = describeAutomationMigration(counts);
    ASSERT_EQ(report.logLines.size(), 2u);
    EXPECT_EQ(report.logLines[0],
              "[ProjectLoad] rescaled 2 AnalogDrums Volume lane(s) / modulation(s) to the 0..2 gain range");
    const juce::String message =
        "Some automation lanes target a device that is no longer in this project and "
        "could not be updated to the new frequency scale. (5)";
    EXPECT_EQ(report.logLines[1], "[ProjectLoad] " + message);
    ASSERT_EQ(report.issues.size(), 1u);
    EXPECT_EQ(report.issues[0].first, "Automation not updated");
    EXPECT_EQ(report.issues[0].second, message);
}
