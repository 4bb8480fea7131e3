#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Engine/Sync/JsonEquals.h"
#include "Corvane/Engine/Sync/TrackStatePlanner.h"

namespace
{
juce::var object(std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        o->setProperty(name, value);
    return juce::var(o);
}

TEST(JsonEquals, ComparesStructurallyWithPropertyOrder)
{
    const juce::var emptyA{juce::Array<juce::var>()};
    const juce::var emptyB{juce::Array<juce::var>()};
    struct Case
    {
        juce::var a, b;
        bool equal;
    } cases[] = {
        {object({{"x", 1}, {"y", 2}}), object({{"y", 2}, {"x", 1}}), false},
        {object({{"x", 1}, {"y", 2}}), object({{"x", 1}, {"y", 2}}), true},
        {emptyA, emptyB, true},
        {juce::var(), juce::var(), true},
        {emptyA, juce::var(3), false},
        {juce::var(juce::Array<juce::var>{1, object({{"k", "v"}})}),
         juce::var(juce::Array<juce::var>{1, object({{"k", "v"}})}), true},
        {juce::var(juce::Array<juce::var>{1, 2}), juce::var(juce::Array<juce::var>{1, 3}), false},
        {object({{"x", 1}}), object({{"x", 1}, {"y", 1}}), false},
        {juce::var("a"), juce::var("a"), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(Corvane::jsonEquals(cases[i].a, cases[i].b), cases[i].equal) << i;
        EXPECT_EQ(Corvane::jsonEquals(cases[i].b, cases[i].a), cases[i].equal) << i;
    }
}

TEST(TrackStatePlanner, SendsTheFourteenCommandsInOrderToTheTrackId)
{
    CorvaneStore::TrackState s;
    s.volume = 0.25f;
    s.pan = -0.5f;
    s.mute = true;
    s.audioInputChannelIndex = 3;
    s.surroundAzimuthDeg = 30.0f;
    s.surroundLfeSend = 0.4f;
    std::vector<Corvane::EngineTrackCommand> sent;
    CorvaneStore::TrackStatePlanner::plan(s, 77,
                                          [&](const Corvane::EngineTrackCommand& c) { sent.push_back(c); });
    ASSERT_EQ(sent.size(), 14u);
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ(sent[i].index(), i);
        EXPECT_EQ(Corvane::commandTrackId(sent[i]), 77);
    }
    EXPECT_EQ(std::get<Corvane::SetTrackVolume>(sent[0]).value, 0.25f);
    EXPECT_EQ(std::get<Corvane::SetTrackPan>(sent[1]).value, -0.5f);
    EXPECT_TRUE(std::get<Corvane::SetTrackMute>(sent[2]).value);
    EXPECT_EQ(std::get<Corvane::SetTrackAudioInputChannelIndex>(sent[7]).value, 3);
    EXPECT_EQ(std::get<Corvane::SetTrackSurroundPan>(sent[13]).azimuthDeg, 30.0f);
    EXPECT_EQ(std::get<Corvane::SetTrackSurroundPan>(sent[13]).lfeSend, 0.4f);
}

TEST(TrackStatePlanner, EnqueueingSinkFillsTheRingAndDirectSinkWritesTheTrack)
{
    HostAudioProcessor engine;
    auto& track = *engine.trackSlots[0];
    CorvaneStore::TrackState s;
    s.volume = 0.5f;
    s.solo = true;
    s.instrumentOutputPan = 0.3f;
    s.surroundWidthDeg = 90.0f;

    SyncTest::drainCommands(engine);
    const auto before = engine.commandChannel.getWriteCount();
    CorvaneStore::TrackStatePlanner::plan(s, track.trackId,
                                          CorvaneStore::TrackStatePlanner::enqueueingSink(engine));
    EXPECT_EQ(engine.commandChannel.getWriteCount() - before, 14u);
    EXPECT_EQ(track.volume.load(), 1.0f); // not before the drain
    SyncTest::drainCommands(engine);
    EXPECT_EQ(track.volume.load(), 0.5f);
    EXPECT_TRUE(track.solo.load());

    auto& other = *engine.trackSlots[1];
    s.volume = 0.125f;
    // The direct sink ignores the id: the loader addresses the track itself.
    CorvaneStore::TrackStatePlanner::plan(s, 999, CorvaneStore::TrackStatePlanner::directApplySink(other));
    EXPECT_EQ(other.volume.load(), 0.125f);
    EXPECT_EQ(other.instrumentOutputPan.load(), 0.3f);
    EXPECT_EQ(other.surroundWidthDeg.load(), 90.0f);
    // No published chain: slot commands find nothing and change nothing.
    CorvaneStore::TrackStatePlanner::directApplySink(other)(
        Corvane::SetEffectSlotPan{other.trackId, 5, 0.7f});
}
} // namespace
