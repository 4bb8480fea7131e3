#include "Corvane/Store/Action.h"
#include "Corvane/Store/Edits/AutoCrossfades.h"
#include "Corvane/Store/Edits/ClipLengthEdits.h"
#include "Corvane/Store/StateQueries.h"
#include "Corvane/Store/StateStore.h"

#include <gtest/gtest.h>

using namespace CorvaneStore;

namespace
{
CrossfadeClip sampleClip(juce::int64 id, double start, double end)
{
    CrossfadeClip c;
    c.contentId = id;
    c.startBeat = start;
    c.lengthBeats = end - start;
    c.isSample = true;
    return c;
}

const CrossfadeChange* changeOf(const std::vector<CrossfadeChange>& changes, juce::int64 id)
{
    for (const auto& c : changes)
        if (c.contentId == id)
            return &c;
    return nullptr;
}

// in/out lengths and their automatic marks, as one comparable value.
struct Fades
{
    double in, out;
    bool inAuto, outAuto;
};

void expectFades(const std::vector<CrossfadeChange>& changes, juce::int64 id, Fades want, const char* what)
{
    const auto* c = changeOf(changes, id);
    ASSERT_NE(c, nullptr) << what << ": clip " << id;
    EXPECT_NEAR(c->fadeInBeats, want.in, 1.0e-12) << what << ": clip " << id;
    EXPECT_NEAR(c->fadeOutBeats, want.out, 1.0e-12) << what << ": clip " << id;
    EXPECT_EQ(c->fadeInIsAuto, want.inAuto) << what << ": clip " << id;
    EXPECT_EQ(c->fadeOutIsAuto, want.outAuto) << what << ": clip " << id;
}

// Restores the process-wide switch after each test.
class AutoCrossfades : public ::testing::Test
{
protected:
    void SetUp() override { setClipAutoCrossfadeEnabled(true); }
    void TearDown() override { setClipAutoCrossfadeEnabled(wasOn); }
    const bool wasOn = isClipAutoCrossfadeEnabled();
};

ContentState content(juce::int64 id, juce::int32 track, juce::int32 type, double start, double end)
{
    ContentState c;
    c.id = id;
    c.trackIndex = track;
    c.type = type;
    c.startBeat = start;
    c.lengthBeats = end - start;
    c.fadeInCurveY = 0.3f;
    c.fadeOutCurveY = 0.7f;
    return c;
}

// Track 0: sample clips 1 [0, 4) and 2 [3, 7), a notes clip 3 over both and a
// launcher sample clip 4. Track 1: sample clips 5 [0, 4) and 6 [2, 6).
AppState project()
{
    auto state = makeDefaultAppState(2);
    auto launcher = content(4, 0, ContentType::sample, 0.0, 4.0);
    launcher.launcherScene = 0;
    for (const auto& c :
         {content(1, 0, ContentType::sample, 0.0, 4.0), content(2, 0, ContentType::sample, 3.0, 7.0),
          content(3, 0, ContentType::notes, 2.0, 6.0), launcher, content(5, 1, ContentType::sample, 0.0, 4.0),
          content(6, 1, ContentType::sample, 2.0, 6.0)})
    {
        state.contents.set(c.id, c);
        state.tracks.edit((size_t)c.trackIndex).contentIds.push_back(c.id);
    }
    state.nextContentId = 7;
    return state;
}

ContentState current(const StateStore& store, juce::int64 id)
{
    return store.getState().contents.at(id);
}
} // namespace

TEST_F(AutoCrossfades, NeighboursFadeAcrossTheirWholeOverlap)
{
    struct Case
    {
        const char* what;
        CrossfadeClip a, b;
        double fade; // 0: no crossfade, and so no change
    };
    const Case cases[] = {
        {"overlap of one beat", sampleClip(1, 0, 4), sampleClip(2, 3, 7), 1.0},
        {"overlap of three beats", sampleClip(1, 0, 4), sampleClip(2, 1, 5), 3.0},
        {"listed in reverse", sampleClip(2, 3, 7), sampleClip(1, 0, 4), 1.0},
        {"inside the clip before", sampleClip(1, 0, 8), sampleClip(2, 2, 5), 0.0},
        {"same start", sampleClip(1, 0, 4), sampleClip(2, 0, 6), 0.0},
        {"touching only", sampleClip(1, 0, 4), sampleClip(2, 4, 6), 0.0},
    };
    for (const auto& c : cases)
    {
        const auto changes = computeAutoCrossfades({c.a, c.b});
        if (c.fade == 0.0)
        {
            EXPECT_TRUE(changes.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(changes.size(), 2u) << c.what;
        EXPECT_EQ(changes[0].contentId, 1) << c.what;
        expectFades(changes, 1, {0.0, c.fade, false, true}, c.what);
        expectFades(changes, 2, {c.fade, 0.0, true, false}, c.what);
    }
}

TEST_F(AutoCrossfades, ThreeOverlappingClipsFitTheMiddleClipAndStaySymmetric)
{
    const auto changes =
        computeAutoCrossfades({sampleClip(1, 0.0, 3.5), sampleClip(2, 2.0, 4.0), sampleClip(3, 2.5, 6.0)});
    ASSERT_EQ(changes.size(), 3u);
    expectFades(changes, 1, {0.0, 1.0, false, true}, "first");
    expectFades(changes, 2, {1.0, 1.0, true, true}, "middle");
    expectFades(changes, 3, {1.0, 0.0, true, false}, "last");
}

TEST_F(AutoCrossfades, AutomaticFadesGoWhenTheOverlapGoesAndHandSetFadesStay)
{
    // B moved away: its automatic fades are cleared.
    auto a = sampleClip(1, 0, 4);
    a.fadeOutBeats = 1.0;
    a.fadeOutIsAuto = true;
    auto b = sampleClip(2, 10, 14);
    b.fadeInBeats = 1.0;
    b.fadeInIsAuto = true;
    auto changes = computeAutoCrossfades({a, b});
    expectFades(changes, 1, {0.0, 0.0, false, false}, "moved away");
    expectFades(changes, 2, {0.0, 0.0, false, false}, "moved away");

    // A hand-set fade-out stays without an overlap and gives way to one.
    auto handSet = sampleClip(1, 0, 4);
    handSet.fadeOutBeats = 0.5;
    EXPECT_TRUE(computeAutoCrossfades({handSet, sampleClip(2, 6, 8)}).empty());
    changes = computeAutoCrossfades({handSet, sampleClip(2, 2, 8)});
    expectFades(changes, 1, {0.0, 2.0, false, true}, "hand-set");

    // A user-sized automatic fade keeps its length; the neighbour's is not matched to it.
    auto held = sampleClip(1, 0, 4);
    held.fadeOutBeats = 0.25;
    held.fadeOutIsAuto = true;
    held.fadeOutUserSized = true;
    changes = computeAutoCrossfades({held, sampleClip(2, 2, 8)});
    EXPECT_EQ(changeOf(changes, 1), nullptr);
    expectFades(changes, 2, {2.0, 0.0, true, false}, "held neighbour");
}

TEST_F(AutoCrossfades, OnlyArrangementSampleClipsOfListedTracksChangeInOneUndoStep)
{
    StateStore store(project());
    applyAutoCrossfades(store, {0, 0, -1, 9});

    EXPECT_DOUBLE_EQ(current(store, 1).fadeOutBeats, 1.0);
    EXPECT_TRUE(current(store, 1).fadeOutIsAuto);
    EXPECT_DOUBLE_EQ(current(store, 2).fadeInBeats, 1.0);
    EXPECT_TRUE(current(store, 2).fadeInIsAuto);
    // Curves stay as they were.
    EXPECT_FLOAT_EQ(current(store, 1).fadeOutCurveY, 0.7f);
    EXPECT_FLOAT_EQ(current(store, 2).fadeInCurveY, 0.3f);
    for (const juce::int64 untouched : {3, 4, 5, 6})
    {
        EXPECT_DOUBLE_EQ(current(store, untouched).fadeInBeats, 0.0) << untouched;
        EXPECT_DOUBLE_EQ(current(store, untouched).fadeOutBeats, 0.0) << untouched;
    }
    EXPECT_EQ(store.undoLabels(), std::vector<juce::String>{"Adjust clip fades"});

    // Nothing left to change: no step.
    applyAutoCrossfades(store, {0});
    EXPECT_EQ(store.undoCount(), 1u);
}

TEST_F(AutoCrossfades, SwitchedOffNothingIsDispatched)
{
    setClipAutoCrossfadeEnabled(false);
    StateStore store(project());
    int dispatched = 0;
    store.setMiddleware(
        [&](const Action&)
        {
            ++dispatched;
            return true;
        });
    applyAutoCrossfades(store, {0, 1});
    EXPECT_EQ(dispatched, 0);
}

TEST_F(AutoCrossfades, TrimAndCrossfadeMakeOneUndoStepOfTheCaller)
{
    StateStore store(project());
    {
        ScopedUndoGroup group(store, "Resize clip");
        // Clip 6's left edge moves one beat right, to beat 3: one beat of overlap.
        ASSERT_EQ(resizeClipStart(store, 6, 1.0), "");
        applyAutoCrossfades(store, {1});
    }
    EXPECT_DOUBLE_EQ(current(store, 6).startBeat, 3.0);
    EXPECT_DOUBLE_EQ(current(store, 6).fadeInBeats, 1.0);
    EXPECT_DOUBLE_EQ(current(store, 5).fadeOutBeats, 1.0);
    EXPECT_EQ(store.undoLabels(), std::vector<juce::String>{"Resize clip"});

    store.dispatch(UndoAction{});
    EXPECT_DOUBLE_EQ(current(store, 6).startBeat, 2.0);
    EXPECT_DOUBLE_EQ(current(store, 5).fadeOutBeats, 0.0);
}
