#include "Corvane/Store/Action.h"
#include "Corvane/Store/ActionInfo.h"
#include "Corvane/Store/Reducer/Reducer.h"
#include "Corvane/Store/StateComparison.h"
#include "Corvane/Store/StateQueries.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

using namespace CorvaneStore;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr float nanFloat = std::numeric_limits<float>::quiet_NaN();
constexpr float infFloat = std::numeric_limits<float>::infinity();

template <class A> AppState apply(const AppState& state, A action)
{
    return reduce(state, Action(std::move(action)));
}

AppState savedProject()
{
    auto state = makeDefaultAppState(1);
    state.isDirty = false;
    return state;
}

ContentState clip(juce::int64 id, juce::int32 type, juce::int32 scene, double length, double offset = 0.0)
{
    ContentState c;
    c.id = id;
    c.type = type;
    c.launcherScene = scene;
    c.lengthBeats = length;
    c.contentStartOffset = offset;
    return c;
}

ContentState generated(juce::int64 id, juce::int32 generatorType, juce::int32 generatorMode)
{
    auto c = clip(id, ContentType::notes, -1, 4.0);
    c.generatorType = generatorType;
    c.generatorMode = generatorMode;
    return c;
}

void put(AppState& state, const ContentState& c)
{
    state.contents.set(c.id, c);
}

// Regenerating writes the clip anew; a clip left alone stays shared with
// the previous state.
bool rewritten(const AppState& before, const AppState& after, juce::int64 id)
{
    return before.contents.find(id) != after.contents.find(id);
}

// Drummer (1), bassist (2), keys (3) and lead (4) in automatic mode, a
// manual bassist and a plain clip.
AppState projectWithGeneratedClips()
{
    auto state = savedProject();
    for (juce::int32 type = 1; type <= 4; ++type)
        put(state, generated(type, type, 0));
    put(state, generated(5, 2, 1));
    put(state, clip(6, ContentType::notes, -1, 4.0));
    return state;
}

void expectUnchanged(const AppState& before, const AppState& after)
{
    EXPECT_FALSE(statesDiffer(before, after));
    EXPECT_EQ(after.isDirty, before.isDirty);
}

Corvane::TempoPoint tempoPoint(double beat, double bpm)
{
    Corvane::TempoPoint p;
    p.beat = beat;
    p.bpm = bpm;
    return p;
}

MarkerState marker(double beat, const char* name)
{
    MarkerState m;
    m.beat = beat;
    m.name = name;
    return m;
}

Corvane::HarmonyChordEvent chordAt(juce::int64 id, double start, double length)
{
    Corvane::HarmonyChordEvent c;
    c.id = id;
    c.startBeat = start;
    c.lengthBeats = length;
    return c;
}
} // namespace

TEST(ProjectSettingsReducer, BpmIsClampedAndLeadsTheTempoMap)
{
    for (auto [given, stored] : {std::pair{0.0, 1.0}, {5000.0, 999.0}, {-20.0, 1.0}, {133.5, 133.5}})
    {
        SCOPED_TRACE(given);
        const auto next = apply(savedProject(), SetBpmAction{.bpm = given});
        EXPECT_EQ(next.global.bpm, stored);
        EXPECT_TRUE(next.isDirty);
    }

    auto state = savedProject();
    state.global.tempoPoints = {tempoPoint(0, 120), tempoPoint(8, 90), tempoPoint(16, 140)};
    const auto next = apply(state, SetBpmAction{.bpm = 1000});
    ASSERT_EQ(next.global.tempoPoints.size(), 3u);
    EXPECT_EQ(next.global.tempoPoints[0].bpm, 999.0);
    EXPECT_EQ(next.global.tempoPoints[1].bpm, 90.0);
    EXPECT_EQ(next.global.tempoPoints[2].bpm, 140.0);
}

TEST(ProjectSettingsReducer, TempoChangesKeepLauncherAudioAtItsDuration)
{
    auto state = savedProject();
    put(state, clip(1, ContentType::sample, 0, 2.0, 1.0));  // launcher audio
    put(state, clip(2, ContentType::sample, -1, 2.0, 1.0)); // arrangement audio
    put(state, clip(3, ContentType::notes, 0, 2.0, 1.0));   // launcher notes

    for (const auto& next : {apply(state, SetBpmAction{.bpm = 240}),
                             apply(state, SetTempoMapAction{.points = {tempoPoint(0, 240)}})})
    {
        EXPECT_EQ(next.global.bpm, 240.0);
        EXPECT_DOUBLE_EQ(next.contents.at(1).lengthBeats, 4.0);
        EXPECT_DOUBLE_EQ(next.contents.at(1).contentStartOffset, 2.0);
        EXPECT_FALSE(rewritten(state, next, 2));
        EXPECT_FALSE(rewritten(state, next, 3));
    }

    // Without a usable old tempo there is nothing to scale from.
    state.global.bpm = 0.0;
    const auto fromNothing = apply(state, SetBpmAction{.bpm = 240});
    EXPECT_EQ(fromNothing.contents.at(1).lengthBeats, 2.0);
}

TEST(ProjectSettingsReducer, NonFiniteValuesChangeNothing)
{
    auto state = savedProject();
    state.global.markers = {marker(4, "Verse")};
    state.global.loopEndBeat = 8.0;

    const std::vector<Action> actions{
        SetBpmAction{.bpm = notANumber},
        SetBpmAction{.bpm = infinity},
        SetMasterVolumeAction{.volume = nanFloat},
        SetMasterVolumeAction{.volume = infFloat},
        SetMasterPanAction{.pan = -infFloat},
        SetTuningFrequencyAction{.frequency = notANumber},
        SetSongBoundsAction{.startBeat = notANumber, .endBeat = 8},
        SetSongBoundsAction{.startBeat = 0, .endBeat = infinity},
        SetLoopRangeAction{.startBeat = notANumber, .endBeat = 8, .ownerContentId = 3},
        SetLoopRangeAction{.startBeat = 0, .endBeat = infinity},
        SetMetronomeAction{.enabled = true, .volume = nanFloat},
        SetTempoMapAction{.points = {tempoPoint(0, 100), tempoPoint(8, notANumber)}},
        SetTempoMapAction{.points = {tempoPoint(infinity, 100)}},
        SetMarkersAction{.markers = {marker(notANumber, "Chorus")}},
        SetHarmonyScaleEventsAction{.events = {{notANumber, 2, "major"}}},
        SetHarmonyChordEventsAction{.events = {chordAt(1, 0, infinity)}},
    };
    for (const auto& action : actions)
    {
        SCOPED_TRACE(actionTypeName(action).toStdString());
        expectUnchanged(state, reduce(state, action));
    }
}

TEST(ProjectSettingsReducer, SimpleSettersClampTheirValues)
{
    struct Case
    {
        Action action;
        std::function<void(const GlobalSettings&)> check;
    };
    const std::vector<Case> cases{
        {SetMasterVolumeAction{.volume = -0.2f}, [](auto& g) { EXPECT_EQ(g.masterVolume, 0.0f); }},
        {SetMasterVolumeAction{.volume = 2.0f}, [](auto& g) { EXPECT_EQ(g.masterVolume, 1.5f); }},
        {SetMasterVolumeAction{.volume = 0.7f}, [](auto& g) { EXPECT_EQ(g.masterVolume, 0.7f); }},
        {SetMasterPanAction{.pan = -3.0f}, [](auto& g) { EXPECT_EQ(g.masterPan, -1.0f); }},
        {SetMasterPanAction{.pan = 0.25f}, [](auto& g) { EXPECT_EQ(g.masterPan, 0.25f); }},
        {SetMasterLayoutAction{.layout = 3},
         [](auto& g) { EXPECT_EQ(g.masterLayout, MasterLayout::surround514); }},
        {SetTuningFrequencyAction{.frequency = 300}, [](auto& g) { EXPECT_EQ(g.tuningFrequency, 400.0); }},
        {SetTuningFrequencyAction{.frequency = 500}, [](auto& g) { EXPECT_EQ(g.tuningFrequency, 480.0); }},
        {SetTuningFrequencyAction{.frequency = 432}, [](auto& g) { EXPECT_EQ(g.tuningFrequency, 432.0); }},
        {SetAutomationModeAction{.mode = 7}, [](auto& g) { EXPECT_EQ(g.automationMode, 3); }},
        {SetAutomationModeAction{.mode = -2}, [](auto& g) { EXPECT_EQ(g.automationMode, 0); }},
        {SetRecordAutomationAction{.enabled = true}, [](auto& g) { EXPECT_EQ(g.automationMode, 2); }},
        {SetMetronomeAction{.enabled = true, .volume = 1.7f},
         [](auto& g)
         {
             EXPECT_TRUE(g.metronomeEnabled);
             EXPECT_EQ(g.metronomeVolume, 1.0f);
         }},
        {SetMetronomeAction{.enabled = true, .volume = -1.0f},
         [](auto& g) { EXPECT_EQ(g.metronomeVolume, 0.0f); }},
        {SetMetronomeAccentAction{.enabled = false}, [](auto& g) { EXPECT_FALSE(g.metronomeAccentEnabled); }},
        {SetLoopEnabledAction{.enabled = true}, [](auto& g) { EXPECT_TRUE(g.isLoopingEnabled); }},
        {SetBeatsEditorSettingsAction{.colorScheme = -5, .cellWidth = 999, .maxVoices = 0},
         [](auto& g)
         {
             EXPECT_EQ(g.beatsColorScheme, -5);
             EXPECT_EQ(g.beatsCellWidth, 999);
             EXPECT_EQ(g.beatsMaxVoices, 1);
         }},
        {SetBeatsEditorSettingsAction{.colorScheme = 1, .cellWidth = 20, .maxVoices = 20},
         [](auto& g) { EXPECT_EQ(g.beatsMaxVoices, 8); }},
    };
    auto base = savedProject();
    base.global.automationMode = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(actionTypeName(c.action).toStdString());
        const auto next = reduce(base, c.action);
        c.check(next.global);
        EXPECT_TRUE(next.isDirty);
    }

    for (auto layout : {-1, 5, 1 << 20})
    {
        auto state = savedProject();
        state.global.masterLayout = MasterLayout::surround71;
        EXPECT_EQ(apply(state, SetMasterLayoutAction{.layout = layout}).global.masterLayout,
                  MasterLayout::stereo);
    }

    for (auto mode : {1, 3})
    {
        auto state = savedProject();
        state.global.automationMode = mode;
        EXPECT_EQ(apply(state, SetRecordAutomationAction{.enabled = false}).global.automationMode, 0);
    }
}

TEST(ProjectSettingsReducer, SongBoundsAndLoopRange)
{
    struct Case
    {
        double start, end, storedStart, storedEnd;
    };
    const Case songCases[] = {
        {-4, 2, 0, 2}, {8, 8, 8, 8.0001}, {3, -0.5, 3, -1}, {0, 0, 0, 0.0001}, {0, -5, 0, -1}, {2, 10, 2, 10},
    };
    for (const auto& c : songCases)
    {
        SCOPED_TRACE(testing::Message() << "song " << c.start << " " << c.end);
        const auto next = apply(savedProject(), SetSongBoundsAction{.startBeat = c.start, .endBeat = c.end});
        EXPECT_EQ(next.global.songStartBeat, c.storedStart);
        EXPECT_DOUBLE_EQ(next.global.songEndBeat, c.storedEnd);
    }

    const Case loopCases[] = {
        {-1, 0, 0, -1}, {4, 4, 4, -1}, {4, 4.00001, 4, 4.00001}, {2, 1, 2, -1}, {-3, 6, 0, 6},
    };
    for (const auto& c : loopCases)
    {
        SCOPED_TRACE(testing::Message() << "loop " << c.start << " " << c.end);
        const auto next = apply(
            savedProject(), SetLoopRangeAction{.startBeat = c.start, .endBeat = c.end, .ownerContentId = 7});
        EXPECT_EQ(next.global.loopStartBeat, c.storedStart);
        EXPECT_EQ(next.global.loopEndBeat, c.storedEnd);
        EXPECT_EQ(next.global.loopOwnerContentId, 7);
    }
}

TEST(ProjectSettingsReducer, TempoMap)
{
    const auto twoPoints = apply(savedProject(), SetTempoMapAction{.points = {tempoPoint(8, 100)}});
    ASSERT_EQ(twoPoints.global.tempoPoints.size(), 2u);
    EXPECT_EQ(twoPoints.global.tempoPoints[0].beat, 0.0);
    EXPECT_EQ(twoPoints.global.tempoPoints[0].bpm, 100.0);
    EXPECT_EQ(twoPoints.global.tempoPoints[1].beat, 8.0);
    EXPECT_EQ(twoPoints.global.tempoPoints[1].bpm, 100.0);
    EXPECT_EQ(twoPoints.global.bpm, 100.0);
    EXPECT_TRUE(twoPoints.isDirty);

    const auto constant = apply(twoPoints, SetTempoMapAction{.points = {tempoPoint(0, 90)}});
    EXPECT_TRUE(constant.global.tempoPoints.empty());
    EXPECT_EQ(constant.global.bpm, 90.0);

    const auto cleared = apply(twoPoints, SetTempoMapAction{});
    EXPECT_TRUE(cleared.global.tempoPoints.empty());
    EXPECT_EQ(cleared.global.bpm, 120.0);

    // -2 is read as beat 0; of the two points there the later one stays.
    const auto clamped =
        apply(savedProject(),
              SetTempoMapAction{.points = {tempoPoint(4, 80), tempoPoint(-2, 60), tempoPoint(0, 5000)}});
    ASSERT_EQ(clamped.global.tempoPoints.size(), 2u);
    EXPECT_EQ(clamped.global.tempoPoints[0].bpm, 999.0);
    EXPECT_EQ(clamped.global.tempoPoints[1].beat, 4.0);
    EXPECT_EQ(clamped.global.bpm, 999.0);
}

TEST(ProjectSettingsReducer, MeterChangesRegenerateGeneratedClips)
{
    const auto state = projectWithGeneratedClips();

    const auto sevenFour = apply(state, SetTimeSignatureAction{.beatsPerBar = 7, .beatUnit = 3});
    EXPECT_EQ(sevenFour.global.beatsPerBar, 7);
    EXPECT_EQ(sevenFour.global.beatUnit, 4);
    for (juce::int64 id : {1, 2, 3, 4})
        EXPECT_TRUE(rewritten(state, sevenFour, id)) << id;
    EXPECT_FALSE(rewritten(state, sevenFour, 5));
    EXPECT_FALSE(rewritten(state, sevenFour, 6));

    const auto tiny = apply(state, SetTimeSignatureAction{.beatsPerBar = 0, .beatUnit = 16});
    EXPECT_EQ(tiny.global.beatsPerBar, 1);
    EXPECT_EQ(tiny.global.beatUnit, 16);

    auto withPoints = savedProject();
    withPoints.global.meterPoints = {{0, 4, 4, 0}, {4, 3, 4, 0}};
    const auto first = apply(withPoints, SetTimeSignatureAction{.beatsPerBar = 40, .beatUnit = 8});
    ASSERT_EQ(first.global.meterPoints.size(), 2u);
    EXPECT_EQ(first.global.meterPoints[0], (Corvane::MeterPoint{0, 32, 8, 0}));
    EXPECT_EQ(first.global.meterPoints[1], (Corvane::MeterPoint{4, 3, 4, 0}));

    const auto mapped = apply(state, SetMeterMapAction{.points = {{2, 6, 8, 0}}});
    EXPECT_TRUE(rewritten(state, mapped, 1));
    EXPECT_FALSE(rewritten(state, mapped, 5));
}

TEST(ProjectSettingsReducer, MeterMap)
{
    auto withPoints = savedProject();
    withPoints.global.meterPoints = {{0, 4, 4, 0}, {4, 3, 4, 0}};

    const auto plain = apply(withPoints, SetMeterMapAction{.points = {{0, 6, 8, 0}}});
    EXPECT_TRUE(plain.global.meterPoints.empty());
    EXPECT_EQ(plain.global.beatsPerBar, 6);
    EXPECT_EQ(plain.global.beatUnit, 8);

    const auto coloured = apply(withPoints, SetMeterMapAction{.points = {{0, 6, 8, 5}}});
    ASSERT_EQ(coloured.global.meterPoints.size(), 1u);
    EXPECT_EQ(coloured.global.meterPoints[0].color, 5);
    EXPECT_EQ(coloured.global.beatsPerBar, 6);

    const auto later = apply(savedProject(), SetMeterMapAction{.points = {{8, 3, 4, 0}, {2, 5, 7, 0}}});
    const std::vector<Corvane::MeterPoint> expected{{0, 5, 4, 0}, {2, 5, 4, 0}, {8, 3, 4, 0}};
    EXPECT_EQ(later.global.meterPoints, expected);
    EXPECT_EQ(later.global.beatsPerBar, 5);
    EXPECT_EQ(later.global.beatUnit, 4);

    const auto empty = apply(withPoints, SetMeterMapAction{});
    EXPECT_TRUE(empty.global.meterPoints.empty());
    EXPECT_EQ(empty.global.beatsPerBar, 4);
    EXPECT_EQ(empty.global.beatUnit, 4);
}

TEST(ProjectSettingsReducer, MarkersAreSortedAndNamed)
{
    const auto named = apply(
        savedProject(), SetMarkersAction{.markers = {marker(8, ""), marker(-2, " "), marker(4, "Verse")}});
    ASSERT_EQ(named.global.markers.size(), 3u);
    EXPECT_EQ(named.global.markers[0].beat, 0.0);
    EXPECT_EQ(named.global.markers[0].name, "Marker 1");
    EXPECT_EQ(named.global.markers[1].beat, 4.0);
    EXPECT_EQ(named.global.markers[1].name, "Verse");
    EXPECT_EQ(named.global.markers[2].beat, 8.0);
    EXPECT_EQ(named.global.markers[2].name, "Marker 3");
    EXPECT_TRUE(named.isDirty);

    auto verse = marker(4, "Verse");
    verse.comment = "quiet";
    verse.color = 3;
    const auto next =
        apply(savedProject(),
              SetMarkersAction{.markers = {marker(8, ""), marker(-2, " "), verse, marker(4, " Bridge ")}});

    const auto& markers = next.global.markers;
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[0].beat, 0.0);
    EXPECT_EQ(markers[0].name, "Marker 1");
    EXPECT_EQ(markers[1].beat, 4.0);
    EXPECT_EQ(markers[1].name, "Verse");
    EXPECT_EQ(markers[1].comment, "quiet");
    EXPECT_EQ(markers[1].color, 3);
    EXPECT_EQ(markers[2].name, " Bridge "); // equal beats keep their order; names are not trimmed
    EXPECT_EQ(markers[3].beat, 8.0);
    EXPECT_EQ(markers[3].name, "Marker 4");
}

TEST(ProjectSettingsReducer, HarmonyScaleEvents)
{
    const auto state = projectWithGeneratedClips();
    const auto next = apply(state, SetHarmonyScaleEventsAction{.events = {{8, 2, "dorian"}, {-1, 15, ""}}});

    const auto& events = next.global.harmonyScaleEvents;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].startBeat, 0.0);
    EXPECT_EQ(events[0].root, 3);
    EXPECT_EQ(events[0].scaleId, "major");
    EXPECT_EQ(events[1].scaleId, "dorian");
    EXPECT_TRUE(next.isDirty);

    EXPECT_FALSE(rewritten(state, next, 1)); // drummer
    for (juce::int64 id : {2, 3, 4})
        EXPECT_TRUE(rewritten(state, next, id)) << id;
    EXPECT_FALSE(rewritten(state, next, 5)); // manual mode
    EXPECT_FALSE(rewritten(state, next, 6));

    // The same list again, also in a form that normalises to it, is no edit.
    auto saved = next;
    saved.isDirty = false;
    const auto again =
        apply(saved, SetHarmonyScaleEventsAction{.events = {{0.00002, 3, "major"}, {8, 14, "dorian"}}});
    expectUnchanged(saved, again);
    for (juce::int64 id : {2, 3, 4})
        EXPECT_FALSE(rewritten(saved, again, id)) << id;
}

TEST(ProjectSettingsReducer, HarmonyChordEvents)
{
    const auto state = projectWithGeneratedClips();
    const auto next = apply(state, SetHarmonyChordEventsAction{.events = {chordAt(0, 4, 4), chordAt(7, 0, 8),
                                                                          chordAt(7, 9, 0.00001)}});

    const auto& chords = next.global.harmonyChordEvents;
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_EQ(chords[0].id, 7);
    EXPECT_EQ(chords[0].lengthBeats, 4.0);
    EXPECT_EQ(chords[1].id, 8);
    EXPECT_TRUE(rewritten(state, next, 3));
    EXPECT_FALSE(rewritten(state, next, 1));

    auto saved = next;
    saved.isDirty = false;
    const auto again = apply(saved, SetHarmonyChordEventsAction{.events = chords});
    expectUnchanged(saved, again);
    EXPECT_FALSE(rewritten(saved, again, 3));

    auto otherId = chords;
    otherId[1].id = 20;
    EXPECT_EQ(apply(saved, SetHarmonyChordEventsAction{.events = otherId}).global.harmonyChordEvents[1].id,
              20);
}

TEST(ProjectSettingsReducer, ProjectKey)
{
    const auto state = projectWithGeneratedClips();
    EXPECT_EQ(apply(state, SetProjectScaleRootAction{.scaleRoot = 14}).global.scaleRoot, 11);
    EXPECT_EQ(apply(state, SetProjectScaleRootAction{.scaleRoot = -1}).global.scaleRoot, 0);
    EXPECT_EQ(apply(state, SetProjectScaleTypeAction{.scaleType = 20}).global.scaleType, 12);
    EXPECT_EQ(apply(state, SetProjectScaleTypeAction{.scaleType = -4}).global.scaleType, 0);

    // The current key again still brings the harmony-following clips up to date.
    for (const auto& next : {apply(state, SetProjectScaleRootAction{.scaleRoot = 0}),
                             apply(state, SetProjectScaleTypeAction{.scaleType = 0})})
    {
        for (juce::int64 id : {2, 3, 4})
            EXPECT_TRUE(rewritten(state, next, id)) << id;
        EXPECT_FALSE(rewritten(state, next, 1));
        EXPECT_FALSE(rewritten(state, next, 5));
    }
}

TEST(ProjectSettingsReducer, LauncherQuantize)
{
    auto state = savedProject();
    state.global.launcherQuantize = 2;
    for (auto [given, stored] : {std::pair{9, 4}, {-1, 4}, {8, 8}, {0, 0}})
    {
        SCOPED_TRACE(given);
        const auto next = apply(state, SetLauncherQuantizeAction{.quantize = given});
        EXPECT_EQ(next.global.launcherQuantize, stored);
        EXPECT_TRUE(next.isDirty);
    }
    expectUnchanged(state, apply(state, SetLauncherQuantizeAction{.quantize = 2}));

    state.global.launcherQuantize = 4;
    state.isDirty = true;
    const auto invalid = apply(state, SetLauncherQuantizeAction{.quantize = 12});
    EXPECT_EQ(invalid.global.launcherQuantize, 4);
    EXPECT_TRUE(invalid.isDirty);
}
