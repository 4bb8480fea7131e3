#include "Corvane/Music/Quantize.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Corvane;

namespace
{
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

GridDivision division(int id)
{
    return static_cast<GridDivision>(id);
}

RecordQuantizeGrid gridOf(GridDivision d, MeterMap meter = MeterMap{})
{
    RecordQuantizeGrid grid;
    grid.division = d;
    grid.meterMap = std::move(meter);
    return grid;
}

RecordQuantizeGrid loopGrid(GridDivision d, double loopStart, double loopEnd)
{
    auto grid = gridOf(d);
    grid.wrapInLoop = true;
    grid.loopStart = loopStart;
    grid.loopEnd = loopEnd;
    return grid;
}

QuantizeSettings settingsOf(QuantizeTarget target, int strength = 100, int swing = 50)
{
    QuantizeSettings s;
    s.target = target;
    s.strength = strength;
    s.swing = swing;
    return s;
}

// A 7/8 bar (3.5 beats) followed by 4/4.
MeterMap sevenEightThenFourFour()
{
    MeterMap map;
    map.setPoints({MeterPoint{0, 7, 8}, MeterPoint{1, 4, 4}});
    return map;
}
} // namespace

TEST(GridDivisions, TableNamesStepsAndParsing)
{
    struct Row
    {
        const char* shortName;
        const char* menuName;
        int straight;
        int triplet;
    };
    const std::vector<Row> rows{
        {"off", "No Quantization", 0, 0},
        {"1/4", "1/4", 1, 0},
        {"1/8", "1/8", 2, 0},
        {"1/8T", "1/8T", 0, 3},
        {"1/8+T", "1/8 + 1/8T", 2, 3},
        {"1/16", "1/16", 4, 0},
        {"1/16T", "1/16T", 0, 6},
        {"1/16+T", "1/16 + 1/16T", 4, 6},
        {"1/32", "1/32", 8, 0},
    };

    const auto ids = allGridDivisions();
    ASSERT_EQ(ids.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<int>(ids[i]), static_cast<int>(i));
        EXPECT_EQ(gridDivisionName(ids[i]), rows[i].shortName);
        EXPECT_EQ(quantizeDivisionName(ids[i]), rows[i].menuName);
        EXPECT_EQ(gridDivisionSteps(ids[i]), std::make_pair(rows[i].straight, rows[i].triplet));
        // The stored short name reads back as the same division.
        EXPECT_EQ(parseGridDivision(rows[i].shortName, division(99)), ids[i]);
    }

    for (const int outside : {-1, 9, 100, INT_MIN})
    {
        EXPECT_EQ(gridDivisionName(division(outside)), "off");
        EXPECT_EQ(quantizeDivisionName(division(outside)), "No Quantization");
        EXPECT_EQ(gridDivisionSteps(division(outside)), std::make_pair(0, 0));
    }

    EXPECT_EQ(parseGridDivision("  1/8T\n", GridDivision::off), GridDivision::eighthTriplet);
    for (const juce::String text : {"1/8t", "OFF", "1/8 + 1/8T", "No Quantization", "", "1 / 4"})
        EXPECT_EQ(parseGridDivision(text, GridDivision::sixteenth), GridDivision::sixteenth) << text;
}

TEST(RecordQuantize, SnapsToNearestLineOfTheBar)
{
    struct Case
    {
        const char* name;
        RecordQuantizeGrid grid;
        double beat;
        double expected;
    };
    const std::vector<Case> cases{
        {"triplet line nearer than straight", gridOf(GridDivision::eighthAndTriplet), 0.30, 1.0 / 3.0},
        {"straight line nearer than triplet", gridOf(GridDivision::eighthAndTriplet), 0.45, 0.5},
        {"sixteenth triplet", gridOf(GridDivision::sixteenthTriplet), 0.1, 1.0 / 6.0},
        {"sixteenth and triplet", gridOf(GridDivision::sixteenthAndTriplet), 0.27, 0.25},
        {"sixteenth and triplet, triplet nearer", gridOf(GridDivision::sixteenthAndTriplet), 0.3, 1.0 / 3.0},
        {"thirty-second", gridOf(GridDivision::thirtySecond), 0.06, 0.0},
        {"sixteenth in a later bar", gridOf(GridDivision::sixteenth), 13.13, 13.25},
        {"half goes up", gridOf(GridDivision::eighth), 0.25, 0.5},
        {"line past the bar clamps to its end", gridOf(GridDivision::quarter, MeterMap(7, 16)), 1.6, 1.75},
        {"bar end wins a tie", gridOf(GridDivision::quarter, sevenEightThenFourFour()), 3.25, 3.5},
        {"lines restart at the bar line", gridOf(GridDivision::quarter, sevenEightThenFourFour()), 4.4, 4.5},
        {"negative beat counts as 0", gridOf(GridDivision::quarter), -3.0, 0.0},
        {"negative beat counts as 0 (triplet)", gridOf(GridDivision::sixteenthTriplet), -0.1, 0.0},
        {"off keeps negative beats", gridOf(GridDivision::off), -3.0, -3.0},
        {"off keeps any beat", gridOf(GridDivision::off), 1.234, 1.234},
        {"unknown id is off", gridOf(division(42)), 1.234, 1.234},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.grid.snap(c.beat), c.expected, 1e-12) << c.name;

    // Beats that are not numbers come back unchanged.
    EXPECT_TRUE(std::isnan(gridOf(GridDivision::quarter).snap(notANumber)));
    EXPECT_EQ(gridOf(GridDivision::quarter).snap(infinity), infinity);
}

TEST(RecordQuantize, TripletGridWrapsAtTheLoopEnd)
{
    struct Case
    {
        const char* name;
        RecordQuantizeGrid grid;
        double beat;
        double expected;
    };
    auto unwrapped = loopGrid(GridDivision::eighthTriplet, 4.0, 8.0);
    unwrapped.wrapInLoop = false;
    const std::vector<Case> cases{
        {"1/8T onto the loop end wraps to the start", loopGrid(GridDivision::eighthTriplet, 4.0, 8.0), 7.9,
         4.0},
        {"1/8T before the loop end stays", loopGrid(GridDivision::eighthTriplet, 4.0, 8.0), 7.75,
         7.0 + 2.0 / 3.0},
        {"1/16T onto the loop end", loopGrid(GridDivision::sixteenthTriplet, 4.0, 8.0), 7.95, 4.0},
        {"1/8+T onto the loop end", loopGrid(GridDivision::eighthAndTriplet, 4.0, 8.0), 7.9, 4.0},
        {"1/8+T triplet line before the loop end", loopGrid(GridDivision::eighthAndTriplet, 4.0, 8.0), 7.8,
         7.0 + 2.0 / 3.0},
        {"1/4 onto the loop end", loopGrid(GridDivision::quarter, 4.0, 8.0), 7.9, 4.0},
        // The loop end lies off the grid: the overshoot is kept past the start.
        {"triplet line past an odd loop end", loopGrid(GridDivision::eighthTriplet, 4.0, 7.6), 7.55,
         4.0 + (7.0 + 2.0 / 3.0 - 7.6)},
        {"overshoot beyond the loop length", loopGrid(GridDivision::quarter, 2.5, 2.7), 2.6, 2.5},
        {"a beat after the loop end never wraps", loopGrid(GridDivision::eighthTriplet, 4.0, 8.0), 8.1, 8.0},
        {"without wrapping", unwrapped, 7.9, 8.0},
        {"an empty loop", loopGrid(GridDivision::eighthTriplet, 8.0, 8.0), 7.9, 8.0},
        {"a reversed loop", loopGrid(GridDivision::eighthTriplet, 8.0, 4.0), 7.9, 8.0},
        {"a loop without a number", loopGrid(GridDivision::eighthTriplet, notANumber, 8.0), 7.9, 8.0},
        {"off", loopGrid(GridDivision::off, 4.0, 8.0), 7.9, 7.9},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.grid.snapWrapped(c.beat), c.expected, 1e-12) << c.name;
}

TEST(RecordQuantize, NoteSpansKeepTheirLength)
{
    struct Case
    {
        const char* name;
        RecordQuantizeGrid grid;
        double start;
        double end;
        double expectedStart;
        double expectedEnd;
    };
    const std::vector<Case> cases{
        {"recorded across the loop seam", loopGrid(GridDivision::quarter, 4.0, 8.0), 7.5, 4.5, 4.0, 5.0},
        {"triplet across the seam", loopGrid(GridDivision::eighthTriplet, 4.0, 8.0), 7.9, 4.2, 4.0, 4.3},
        {"cut at the loop end", loopGrid(GridDivision::quarter, 4.0, 8.0), 6.9, 8.5, 7.0, 8.0},
        {"before the loop, not cut", loopGrid(GridDivision::quarter, 4.0, 8.0), 1.1, 1.6, 1.0, 1.5},
        {"no loop", gridOf(GridDivision::quarter), 1.2, 2.7, 1.0, 2.5},
        {"no loop, end before start", gridOf(GridDivision::quarter), 3.0, 2.0, 3.0, 3.0},
        {"off", loopGrid(GridDivision::off, 4.0, 8.0), 7.5, 4.5, 7.5, 4.5},
    };
    for (const auto& c : cases)
    {
        const auto [start, end] = c.grid.snapNoteSpan(c.start, c.end);
        EXPECT_NEAR(start, c.expectedStart, 1e-12) << c.name;
        EXPECT_NEAR(end, c.expectedEnd, 1e-12) << c.name;
    }

    const auto [start, end] = gridOf(GridDivision::quarter).snapNoteSpan(1.2, notANumber);
    EXPECT_EQ(start, 1.2);
    EXPECT_TRUE(std::isnan(end));
}

TEST(SwungGrid, NearestAndNextLines)
{
    struct Case
    {
        int swing;
        double position;
        double step;
        double nearest;
        double next;
    };
    const std::vector<Case> cases{
        {75, 0.7, 0.5, 0.75, 0.75},                               // lines 0, 0.75, 1.0
        {50, 0.125, 0.25, 0.25, 0.25},                            // a half goes away from zero
        {50, -0.125, 0.25, -0.25, 0.0}, {50, 1.0, 1.0, 1.0, 2.0}, // the next line lies strictly after
        {60, 1.1, 1.0, 1.2, 1.2},                                 // lines 0, 1.2, 2, 3.2
        {75, 1.75, 1.0, 2.0, 2.0},                                // 1.5 and 2 tie: the later line wins
        {75, 3.6, 1.0, 3.5, 4.0},       {75, -0.3, 1.0, 0.0, 0.0},
        {75, -5.0, 1.0, 0.0, 0.0},  // no line left: 0
        {99, 0.7, 0.5, 0.75, 0.75}, // swing above 75 counts as 75
        {10, 0.7, 0.5, 0.5, 1.0},   // swing below 50 is straight
        {75, 0.7, 0.0, 0.7, 0.7},   // no step: unchanged
        {75, 0.7, -1.0, 0.7, 0.7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.swing) + " " + std::to_string(c.position) + " " +
                     std::to_string(c.step));
        EXPECT_NEAR(nearestSwungGridPoint(c.swing, c.position, c.step), c.nearest, 1e-12);
        EXPECT_NEAR(nextSwungGridPoint(c.swing, c.position, c.step), c.next, 1e-12);
    }
}

TEST(NoteQuantize, TargetsStrengthAndSwing)
{
    struct Case
    {
        const char* name;
        QuantizeSettings settings;
        double start;
        double end;
        double step;
        double expectedStart;
        double expectedEnd;
    };
    using T = QuantizeTarget;
    const std::vector<Case> cases{
        {"start keeps the length", settingsOf(T::start), 0.9, 1.4, 1.0, 1.0, 1.5},
        {"start never below 0", settingsOf(T::start), -0.4, 0.1, 1.0, 0.0, 0.5},
        {"start at strength 50", settingsOf(T::start, 50), 0.2, 0.7, 1.0, 0.1, 0.6},
        {"strength 0 counts as 1%", settingsOf(T::start, 0), 0.2, 0.7, 1.0, 0.198, 0.698},
        {"strength above 100 is full", settingsOf(T::start, 150), 0.2, 0.7, 1.0, 0.0, 0.5},
        {"start on a swung line", settingsOf(T::start, 100, 75), 0.7, 0.9, 0.5, 0.75, 0.95},
        {"unknown target moves the start", settingsOf(static_cast<T>(7)), 0.9, 1.4, 1.0, 1.0, 1.5},
        {"start and end", settingsOf(T::startAndEnd), 0.9, 2.2, 1.0, 1.0, 2.0},
        {"start and end never collapse", settingsOf(T::startAndEnd), 0.1, 0.2, 1.0, 0.0, 1.0},
        {"start and end at strength 50", settingsOf(T::startAndEnd, 50), 0.1, 0.2, 1.0, 0.05, 0.6},
        {"end moves past the start", settingsOf(T::end), 0.1, 0.2, 1.0, 0.1, 1.0},
        {"end to the nearest line", settingsOf(T::end), 0.1, 1.3, 1.0, 0.1, 1.0},
        {"end at strength 50", settingsOf(T::end, 50), 0.1, 1.3, 1.0, 0.1, 1.15},
        {"length at least one step", settingsOf(T::length), 1.0, 1.1, 0.25, 1.0, 1.25},
        {"length to the nearest step", settingsOf(T::length), 1.0, 1.4, 0.25, 1.0, 1.5},
        {"length ignores swing", settingsOf(T::length, 100, 75), 1.0, 1.4, 0.25, 1.0, 1.5},
        {"length at strength 50", settingsOf(T::length, 50), 0.0, 0.1, 0.25, 0.0, 0.175},
        {"an empty note gets one step", settingsOf(T::start), 0.3, 0.3, 1.0, 0.0, 1.0},
        {"no step: unchanged", settingsOf(T::start), 0.3, 0.7, 0.0, 0.3, 0.7},
    };
    for (const auto& c : cases)
    {
        const auto [start, end] = quantizeNoteSpan(c.settings, c.start, c.end, c.step);
        EXPECT_NEAR(start, c.expectedStart, 1e-12) << c.name;
        EXPECT_NEAR(end, c.expectedEnd, 1e-12) << c.name;
    }

    // Bounds that are not numbers leave the note alone.
    const auto [start, end] = quantizeNoteSpan(settingsOf(T::start), notANumber, 1.0, 1.0);
    EXPECT_TRUE(std::isnan(start));
    EXPECT_EQ(end, 1.0);
    const auto [s2, e2] = quantizeNoteSpan(settingsOf(T::end), 0.2, 0.7, notANumber);
    EXPECT_EQ(s2, 0.2);
    EXPECT_EQ(e2, 0.7);
}

TEST(QuantizeSettingsTest, DefaultsSanitizingAndTargetIds)
{
    const QuantizeSettings defaults;
    EXPECT_EQ(defaults.value, 0);
    EXPECT_EQ(defaults.target, QuantizeTarget::start);
    EXPECT_EQ(defaults.strength, 100);
    EXPECT_EQ(defaults.swing, 50);
    EXPECT_TRUE(isDefaultQuantizeSettings(defaults));

    auto changed = defaults;
    changed.swing = 51;
    EXPECT_FALSE(isDefaultQuantizeSettings(changed));
    EXPECT_FALSE(sameQuantizeSettings(defaults, changed));
    EXPECT_TRUE(sameQuantizeSettings(changed, changed));

    struct Case
    {
        QuantizeSettings in;
        QuantizeSettings out;
    };
    const std::vector<Case> cases{
        {{11, QuantizeTarget::end, 0, 49}, {11, QuantizeTarget::end, 1, 50}},
        {{-4, static_cast<QuantizeTarget>(4), 101, 76}, {-4, QuantizeTarget::start, 100, 75}},
        {{0, static_cast<QuantizeTarget>(-1), INT_MIN, INT_MAX}, {0, QuantizeTarget::start, 1, 75}},
        {{6, QuantizeTarget::length, 55, 62}, {6, QuantizeTarget::length, 55, 62}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameQuantizeSettings(sanitizeQuantizeSettings(c.in), c.out));

    const std::vector<std::pair<QuantizeTarget, juce::String>> ids{
        {QuantizeTarget::start, "start"},
        {QuantizeTarget::startAndEnd, "startAndEnd"},
        {QuantizeTarget::end, "end"},
        {QuantizeTarget::length, "length"}};
    for (const auto& [target, id] : ids)
    {
        EXPECT_EQ(quantizeTargetId(target), id);
        EXPECT_EQ(parseQuantizeTarget(id, QuantizeTarget::length), target);
    }
    EXPECT_EQ(quantizeTargetId(static_cast<QuantizeTarget>(9)), "start");
    for (const juce::String text : {"End", " end", "", "startandend"})
        EXPECT_EQ(parseQuantizeTarget(text, QuantizeTarget::length), QuantizeTarget::length) << text;
}

TEST(QuantizeSettingsTest, XmlRoundTripAndTolerantReading)
{
    const QuantizeSettings stored{9, QuantizeTarget::startAndEnd, 60, 66};
    juce::XmlElement element("PianoRollQuantize");
    writeQuantizeSettingsXml(element, stored);
    ASSERT_EQ(element.getNumAttributes(), 4);
    EXPECT_EQ(element.getAttributeName(0), "value");
    EXPECT_EQ(element.getAttributeName(1), "target");
    EXPECT_EQ(element.getAttributeName(2), "strength");
    EXPECT_EQ(element.getAttributeName(3), "swing");
    EXPECT_EQ(element.getStringAttribute("target"), "startAndEnd");
    EXPECT_TRUE(sameQuantizeSettings(readQuantizeSettingsXml(&element), stored));

    // Through text, as settings.xml holds it.
    const auto reparsed = juce::parseXML(element.toString());
    ASSERT_NE(reparsed, nullptr);
    EXPECT_TRUE(sameQuantizeSettings(readQuantizeSettingsXml(reparsed.get()), stored));

    EXPECT_TRUE(isDefaultQuantizeSettings(readQuantizeSettingsXml(nullptr)));
    const juce::XmlElement empty("PianoRollQuantize");
    EXPECT_TRUE(isDefaultQuantizeSettings(readQuantizeSettingsXml(&empty)));

    struct Case
    {
        const char* value;
        const char* target;
        const char* strength;
        const char* swing;
        QuantizeSettings expected;
    };
    const std::vector<Case> cases{
        {"3", "end", "0", "99", {3, QuantizeTarget::end, 1, 75}},
        {"1a", "Start", "-5", "10", {0, QuantizeTarget::start, 1, 50}},
        {"1-2", "End", "abc", "", {0, QuantizeTarget::start, 100, 50}},
        {" 12 ", "length", " 40 ", "60", {12, QuantizeTarget::length, 40, 60}},
        {"-3", "startAndEnd", "+50", "-", {-3, QuantizeTarget::startAndEnd, 100, 50}},
        {"99999999999", "end", "99999999999", "-99999999999", {INT_MAX, QuantizeTarget::end, 100, 50}},
        {"-000000000000000042", "end", "5.5", "70", {-42, QuantizeTarget::end, 100, 70}},
    };
    for (const auto& c : cases)
    {
        juce::XmlElement e("PianoRollQuantize");
        e.setAttribute("value", c.value);
        e.setAttribute("target", c.target);
        e.setAttribute("strength", c.strength);
        e.setAttribute("swing", c.swing);
        const auto read = readQuantizeSettingsXml(&e);
        EXPECT_TRUE(sameQuantizeSettings(read, c.expected))
            << c.value << " " << c.target << " " << c.strength << " " << c.swing << " -> " << read.value
            << " " << static_cast<int>(read.target) << " " << read.strength << " " << read.swing;
    }

    juce::XmlElement e("X");
    e.setAttribute("n", "-7");
    EXPECT_EQ(readIntAttribute(e, "n", 1), -7);
    EXPECT_EQ(readIntAttribute(e, "missing", 5), 5);
    e.setAttribute("n", "--7");
    EXPECT_EQ(readIntAttribute(e, "n", 1), 1);
}
