#include "Corvane/Music/ParameterCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace Corvane;

namespace
{
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// A reading, or none; compared within a tolerance.
struct Reading
{
    bool found;
    double value;
};

const Reading none{false, 0.0};

Reading is(double value)
{
    return {true, value};
}

template <typename T>
void expectReading(const std::optional<T>& actual, const Reading& expected, const std::string& context)
{
    SCOPED_TRACE(context);
    ASSERT_EQ(actual.has_value(), expected.found);
    if (expected.found)
    {
        EXPECT_NEAR(static_cast<double>(*actual), expected.value, 1e-4);
    }
}

// Every fixed id with a name here, and sample ids of the numbered families.
const std::vector<juce::String> valueIds{"master:volume",
                                         "volume",
                                         "track:volume",
                                         "master:pan",
                                         "pan",
                                         "track:pan",
                                         "instrument:midi:pitch",
                                         "instrument:midi:modwheel",
                                         "instrument:midi:aftertouch",
                                         "instrument:midi:poly_aftertouch:60",
                                         "instrument:midi:cc:7"};
const std::vector<juce::String> surroundIds{"surround:az", "surround:el", "surround:width", "surround:lfe"};
} // namespace

TEST(ParameterCatalogue, DisplayNames)
{
    const std::vector<std::pair<juce::String, juce::String>> cases{
        {"master:volume", "Volume"},
        {"track:volume", "Volume"},
        {"volume", "Volume"},
        {"master:pan", "Pan"},
        {"pan", "Pan"},
        {"track:pan", "Pan"},
        {"surround:az", "Surround Azimuth"},
        {"surround:el", "Surround Elevation"},
        {"surround:width", "Surround Width"},
        {"surround:lfe", "Surround LFE Send"},
        {"instrument:midi:pitch", "Pitch"},
        {"instrument:midi:modwheel", "Modwheel"},
        {"instrument:midi:aftertouch", "Aftertouch"},
        {"singer:breathiness", "Singer Breathiness"},
        {"singer:pitch_delta_cents", "Singer Pitch"},
        {"singer:unknown", "singer:unknown"},
        {"instrument:midi:poly_aftertouch:60", "Poly AT C4"},
        {"instrument:midi:poly_aftertouch:0", "Poly AT C-1"},
        {"instrument:midi:poly_aftertouch:61", "Poly AT C#4"},
        {"instrument:midi:poly_aftertouch:999", "Poly AT G9"},
        {"instrument:midi:cc:1", "Modwheel"},
        {"instrument:midi:cc:01", "Modwheel"},
        {"instrument:midi:cc:7", "CC 7"},
        {"instrument:midi:cc:300", "CC 127"},
        {"instrument:midi:cc:99999999999999999999", "CC 127"},
        {"instrument:midi:cc:abc", "CC 0"},
        {"instrument:midi:cc:", "CC 0"},
        {"instrument:midi:cc:12abc", "CC 12"},
        // Ids match case-sensitively.
        {"Track:Volume", ""},
        {"TRACK:VOLUME", ""},
        {"Singer:gender", ""},
        {"plugin:cutoff", ""},
        {"", ""},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(builtinParameterDisplayName(id), name) << id;
}

TEST(ParameterCatalogue, SingerTableHasUniqueIdsAndValidDefaults)
{
    const auto& table = singerParameterTable();
    EXPECT_EQ(&table, &singerParameterTable());

    const std::vector<std::pair<juce::String, juce::String>> expected{
        {"singer:pitch_delta_cents", "Singer Pitch"}, {"singer:gender", "Singer Gender"},
        {"singer:velocity", "Singer Velocity"},       {"singer:energy", "Singer Energy"},
        {"singer:breathiness", "Singer Breathiness"}, {"singer:voicing", "Singer Voicing"},
        {"singer:tension", "Singer Tension"},
    };
    ASSERT_EQ(table.size(), expected.size());

    std::set<juce::String> ids;
    std::set<juce::String> names;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];
        EXPECT_EQ(juce::String(row.id), expected[i].first);
        EXPECT_EQ(juce::String(row.displayName), expected[i].second);
        EXPECT_FLOAT_EQ(row.defaultValue, 0.5f);
        EXPECT_TRUE(isSingerParameterId(row.id));
        EXPECT_EQ(singerParameterDisplayName(row.id), expected[i].second);
        EXPECT_EQ(builtinParameterDisplayName(row.id), expected[i].second);
        // Singer values belong to the voices: no value text, reading or zero here.
        EXPECT_FALSE(isBuiltinValueParameter(row.id));
        EXPECT_TRUE(formatBuiltinParameterValue(row.id, 0.5).isEmpty());
        EXPECT_FALSE(parseBuiltinParameterValue(row.id, "50").has_value());
        EXPECT_FALSE(builtinParameterZeroPosition(row.id).has_value());
        ids.insert(row.id);
        names.insert(row.displayName);
    }
    EXPECT_EQ(ids.size(), table.size());
    EXPECT_EQ(names.size(), table.size());

    EXPECT_TRUE(isSingerParameterId("singer:unknown"));
    EXPECT_EQ(singerParameterDisplayName("singer:unknown"), "singer:unknown");
    EXPECT_FALSE(isSingerParameterId("Singer:gender"));
    EXPECT_FALSE(isSingerParameterId("track:volume"));
}

TEST(ParameterCatalogue, EveryValueIdHasNameZeroAndReadsBackItsOwnText)
{
    for (const auto& id : valueIds)
    {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(isBuiltinValueParameter(id));
        EXPECT_TRUE(builtinParameterDisplayName(id).isNotEmpty());
        const auto zero = builtinParameterZeroPosition(id);
        ASSERT_TRUE(zero.has_value());
        EXPECT_GE(*zero, 0.0f);
        EXPECT_LE(*zero, 1.0f);

        // Typing back the shown text lands where the lane was, within the
        // precision of the text.
        for (const double v : {0.0, 0.1, 0.25, 0.5, 2.0 / 3.0, 0.75, 0.9, 1.0})
        {
            const auto text = formatBuiltinParameterValue(id, v);
            ASSERT_TRUE(text.isNotEmpty()) << v;
            const auto back = parseBuiltinParameterValue(id, text);
            ASSERT_TRUE(back.has_value()) << text;
            EXPECT_NEAR(*back, v, 0.01) << text;
        }
    }

    for (const auto& id : surroundIds)
    {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(builtinParameterDisplayName(id).isNotEmpty());
        EXPECT_FALSE(isBuiltinValueParameter(id));
        EXPECT_TRUE(formatBuiltinParameterValue(id, 0.5).isEmpty());
        EXPECT_FALSE(parseBuiltinParameterValue(id, "0.5").has_value());
        EXPECT_FALSE(builtinParameterZeroPosition(id).has_value());
    }

    for (const juce::String id : {"Track:Volume", "", "plugin:gain", "instrument:midi"})
    {
        EXPECT_FALSE(isBuiltinValueParameter(id)) << id;
        EXPECT_TRUE(formatBuiltinParameterValue(id, 0.5).isEmpty()) << id;
        EXPECT_FALSE(builtinParameterZeroPosition(id).has_value()) << id;
    }
}

TEST(ParameterCatalogue, ValueTexts)
{
    struct Case
    {
        const char* id;
        double v;
        const char* text;
    };
    const std::vector<Case> cases{
        {"master:volume", 2.0 / 3.0, "0.0 dB"},
        {"master:volume", 1.0, "3.5 dB"},
        {"track:volume", 0.5, "0.0 dB"},
        {"volume", 1.0, "6.0 dB"},
        {"track:volume", 0.25, "-6.0 dB"},
        {"track:volume", 0.0, "-inf dB"},
        {"track:volume", 0.00005, "-inf dB"},
        {"track:volume", 2.0, "6.0 dB"},
        {"pan", 0.5, "Center"},
        {"track:pan", 0.0, "L 100%"},
        {"master:pan", 0.75, "R 50%"},
        {"pan", -3.0, "L 100%"},
        {"instrument:midi:pitch", 0.75, "+50%"},
        {"instrument:midi:pitch", 0.5, "Center"},
        {"instrument:midi:pitch", 0.0, "-100%"},
        {"instrument:midi:pitch", 1.0, "+100%"},
        {"instrument:midi:modwheel", 0.5, "64 / 127"},
        {"instrument:midi:aftertouch", 1.0, "127 / 127"},
        {"instrument:midi:cc:74", 0.0, "0 / 127"},
        {"instrument:midi:poly_aftertouch:60", 7.0, "127 / 127"},
        {"Track:Volume", 0.5, ""},
        {"surround:az", 0.5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatBuiltinParameterValue(c.id, c.v), c.text) << c.id << " at " << c.v;
}

TEST(ParameterCatalogue, TextRulesRoundHalvesToEven)
{
    EXPECT_EQ(formatPercentValue(0.125), "12%");
    EXPECT_EQ(formatPercentValue(0.375), "38%");
    EXPECT_EQ(formatPercentValue(0.5), "50%");
    EXPECT_EQ(formatPercentValue(1.5), "100%");
    EXPECT_EQ(formatPercentValue(-1.0), "0%");
    EXPECT_EQ(formatPanValue(0.125), "R 12%");
    EXPECT_EQ(formatPanValue(-0.375), "L 38%");
    EXPECT_EQ(formatPanValue(0.004), "Center");
    EXPECT_EQ(formatPanValue(-0.004), "Center");
    EXPECT_EQ(formatGainDb(0.0001), "-inf dB");
    EXPECT_EQ(formatGainDb(1.0), "0.0 dB");
    EXPECT_EQ(formatGainDb(0.9945), "0.0 dB"); // -0.048 dB shows no minus sign
    EXPECT_EQ(formatGainDb(0.00011), "-79.2 dB");
}

TEST(ParameterCatalogue, NonFiniteValuesGiveSafeTexts)
{
    EXPECT_EQ(formatBuiltinParameterValue("track:volume", notANumber), "-inf dB");
    EXPECT_EQ(formatBuiltinParameterValue("pan", notANumber), "L 100%");
    EXPECT_EQ(formatBuiltinParameterValue("instrument:midi:cc:1", notANumber), "0 / 127");
    EXPECT_EQ(formatBuiltinParameterValue("instrument:midi:cc:1", infinity), "127 / 127");
    EXPECT_EQ(formatGainDb(notANumber), "-inf dB");
    EXPECT_EQ(formatPanValue(notANumber), "Center");
    EXPECT_EQ(formatPanValue(infinity), "R 100%");
    EXPECT_EQ(formatPercentValue(notANumber), "0%");
    EXPECT_EQ(formatRangedParameterValue(true, notANumber, 20.0, 20000.0), "20");
    EXPECT_FLOAT_EQ(rangeZeroPosition(notANumber, 1.0), 0.0f);
    EXPECT_FALSE(parseRangedParameterValue("5", false, notANumber, 10.0).has_value());
    EXPECT_FALSE(parseRangedParameterValue("5", false, 0.0, infinity).has_value());
}

TEST(ParameterCatalogue, PrettifiedIds)
{
    const std::vector<std::pair<juce::String, juce::String>> cases{
        {"pitch_delta_cents", "Pitch delta cents"},
        {"filterCutoff", "Filter Cutoff"},
        {"snake_Case", "Snake Case"},
        {"mixLevel_dB", "Mix Level d B"},
        {"ABC", "A B C"},
        {"x", "X"},
        {"gain2", "Gain2"},
        {"", ""},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(prettifyParameterId(id), name) << id;
}

TEST(ParameterCatalogue, NumberAndRangedTexts)
{
    const std::vector<std::pair<double, juce::String>> numbers{
        {0.5, "0.5"},   {12.345, "12.3"}, {100.4, "100"},   {2.0, "2"},       {-0.0004, "0"}, {0.0, "0"},
        {99.96, "100"}, {-12.5, "-12.5"}, {-150.7, "-151"}, {0.125, "0.125"}, {1.25, "1.25"}, {10.0, "10"},
    };
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(formatParameterNumber(value), text) << value;

    EXPECT_EQ(formatRangedParameterValue(true, 0.5, 20.0, 20000.0), "632");
    EXPECT_EQ(formatRangedParameterValue(true, 0.0, 20.0, 20000.0), "20");
    EXPECT_EQ(formatRangedParameterValue(true, 1.0, 20.0, 20000.0), "20000");
    EXPECT_EQ(formatRangedParameterValue(false, 0.25, 0.0, 10.0), "2.5");
    EXPECT_EQ(formatRangedParameterValue(false, 1.5, 0.0, 10.0), "10");
    // A logarithmic scale needs a positive minimum; otherwise it is linear.
    EXPECT_EQ(formatRangedParameterValue(true, 0.5, 0.0, 100.0), "50");
    EXPECT_EQ(formatRangedParameterValue(true, 0.5, -10.0, 10.0), "0");
}

TEST(ParameterCatalogue, FirstNumberInText)
{
    const std::vector<std::pair<juce::String, Reading>> cases{
        {"L 50%", is(50)}, {"-6.0 dB", is(-6)}, {"abc-5", is(-5)}, {"5-3", is(5)},  {"1.2.3", is(1.2)},
        {".5", is(0.5)},   {"+7", is(7)},       {"--5", is(5)},    {"x.y3", is(3)}, {"1e5", is(1)},
        {"3.", is(3)},     {"", none},          {"abc", none},     {"-", none},     {"-.", none},
    };
    for (const auto& [text, expected] : cases)
        expectReading(parseFirstNumber(text), expected, text.toStdString());
}

TEST(ParameterCatalogue, TypedBuiltinValues)
{
    struct Case
    {
        const char* id;
        const char* text;
        Reading expected;
    };
    const std::vector<Case> cases{
        {"track:volume", "-6 dB", is(0.250594)},
        {"track:volume", "-inf dB", is(0)},
        {"volume", "-INF", is(0)},
        {"track:volume", "+12 dB", is(1)},
        {"track:volume", "0 dB", is(0.5)},
        {"track:volume", "-100", is(0)},
        {"track:volume", "loud", none},
        {"track:volume", "   ", none},
        {"master:volume", "0", is(1.0 / 1.5)},
        {"master:volume", "+4", is(1.0)},
        {"pan", "Center", is(0.5)},
        {"pan", "CENTER", is(0.5)},
        {"track:pan", "center", is(0.5)},
        {"pan", "L 50%", is(0.25)},
        {"master:pan", "R 0.5", is(0.75)},
        {"pan", "R 1", is(1)},
        {"pan", "-30", is(0.35)},
        {"pan", "30", is(0.65)},
        {"pan", "l 150", is(0)},
        {"pan", "left", none},
        {"instrument:midi:pitch", "center", is(0.5)},
        {"instrument:midi:pitch", "Center 40", is(0.5)},
        {"instrument:midi:pitch", "+50%", is(0.75)},
        {"instrument:midi:pitch", "-100", is(0)},
        {"instrument:midi:pitch", "300", is(1)},
        {"instrument:midi:pitch", "up", none},
        {"instrument:midi:cc:7", "64", is(64.0 / 127.0)},
        {"instrument:midi:cc:7", "200", is(1)},
        {"instrument:midi:aftertouch", "-5", is(0)},
        {"instrument:midi:poly_aftertouch:60", "127 / 127", is(1)},
        {"instrument:midi:modwheel", "max", none},
        {"surround:az", "50", none},
        {"Track:Volume", "0 dB", none},
    };
    for (const auto& c : cases)
        expectReading(parseBuiltinParameterValue(c.id, c.text), c.expected,
                      std::string(c.id) + " <- " + c.text);
}

TEST(ParameterCatalogue, TypedRangedAndPercentValues)
{
    struct Case
    {
        const char* text;
        bool logarithmic;
        double minimum;
        double maximum;
        Reading expected;
    };
    const std::vector<Case> ranged{
        {"2000", true, 20.0, 20000.0, is(2.0 / 3.0)},
        {"2 kHz", true, 20.0, 20000.0, is(0.0)},
        {"10", true, 20.0, 20000.0, is(0)},
        {"15", false, 0.0, 10.0, is(1)},
        {"5", false, 0.0, 10.0, is(0.5)},
        {"2.5", false, 10.0, 0.0, is(0.75)},
        {"2.5", true, 10.0, 0.0, is(0.75)},
        {"0", true, -10.0, 10.0, is(0.5)},
        {"7", false, 5.0, 5.0, none},
        {"abc", false, 0.0, 10.0, none},
    };
    for (const auto& c : ranged)
        expectReading(parseRangedParameterValue(c.text, c.logarithmic, c.minimum, c.maximum), c.expected,
                      c.text);

    const std::vector<std::pair<juce::String, Reading>> percents{
        {"50%", is(0.5)}, {"50", is(0.5)}, {"0.25", is(0.25)},   {"1", is(1)}, {"1%", is(0.01)},
        {"150", is(1)},   {"-20", is(0)},  {" 75 % ", is(0.75)}, {" ", none},  {"half", none},
    };
    for (const auto& [text, expected] : percents)
        expectReading(parsePercentValue(text), expected, text.toStdString());
}

TEST(ParameterCatalogue, ZeroPositions)
{
    const std::vector<std::pair<juce::String, Reading>> builtin{
        {"master:volume", is(0)},
        {"volume", is(0)},
        {"track:volume", is(0)},
        {"instrument:midi:modwheel", is(0)},
        {"instrument:midi:aftertouch", is(0)},
        {"instrument:midi:poly_aftertouch:64", is(0)},
        {"instrument:midi:cc:11", is(0)},
        {"master:pan", is(0.5)},
        {"pan", is(0.5)},
        {"track:pan", is(0.5)},
        {"instrument:midi:pitch", is(0.5)},
        {"surround:lfe", none},
        {"singer:gender", none},
        {"plugin:gain", none},
    };
    for (const auto& [id, expected] : builtin)
        expectReading(builtinParameterZeroPosition(id), expected, id.toStdString());

    struct Range
    {
        double minimum;
        double maximum;
        float zero;
    };
    const std::vector<Range> ranges{
        {-1.0, 1.0, 0.5f}, {-10.0, 30.0, 0.25f}, {-10.0, 0.0, 1.0f}, {0.0, 10.0, 0.0f},
        {5.0, 5.0, 0.0f},  {-5.0, -5.0, 0.0f},   {-3.0, -1.0, 1.0f}, {-1.0, -3.0, 0.0f},
    };
    for (const auto& r : ranges)
        EXPECT_FLOAT_EQ(rangeZeroPosition(r.minimum, r.maximum), r.zero) << r.minimum << ".." << r.maximum;
}
