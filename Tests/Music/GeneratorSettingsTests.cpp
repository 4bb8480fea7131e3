#include "Corvane/Music/Generators/GeneratorSettings.h"
#include "Corvane/Music/MeterMap.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Corvane;

namespace
{
juce::StringArray keysOf(const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add(p.name.toString());
    return keys;
}

juce::var objectWith(std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        object->setProperty(key, value);
    return juce::var(object);
}

const juce::StringArray drummerKeys{"complexity",     "intensity",         "fills",        "swing",
                                    "feel",           "humanize",          "seed",         "kickPattern",
                                    "hihatPattern",   "percussionPattern", "style",        "phraseBars",
                                    "contextEnabled", "contextAmount",     "contextSource"};
const juce::StringArray bassistKeys{"complexity", "intensity", "rhythmDensity", "noteLength", "register",
                                    "swing",      "feel",      "humanize",      "seed",       "style",
                                    "bassStyle",  "pattern",   "phraseBars",    "fills"};
const juce::StringArray keysKeys{"complexity", "intensity", "noteLength",  "register", "swing",     "feel",
                                 "humanize",   "seed",      "keysPattern", "voicing",  "phraseBars"};
const juce::StringArray leadKeys{"complexity", "intensity", "rhythmDensity", "noteLength",
                                 "register",   "swing",     "feel",          "humanize",
                                 "seed",       "leadStyle", "phraseBars"};
} // namespace

TEST(GeneratorSettings, DefaultsHoldEveryKeyInOrderAsStoredFloats)
{
    EXPECT_EQ(keysOf(defaultDrummerSettings()), drummerKeys);
    EXPECT_EQ(keysOf(defaultBassistSettings()), bassistKeys);
    EXPECT_EQ(keysOf(defaultKeysSettings()), keysKeys);
    EXPECT_EQ(keysOf(defaultLeadSettings()), leadKeys);

    const auto drummer = defaultDrummerSettings();
    // Fractions are 32-bit floats written as their doubles.
    EXPECT_TRUE(drummer["complexity"].isDouble());
    EXPECT_EQ(static_cast<double>(drummer["complexity"]), 0.44999998807907104);
    EXPECT_EQ(static_cast<double>(drummer["intensity"]), 0.699999988079071);
    EXPECT_EQ(static_cast<double>(drummer["fills"]), 0.20000000298023224);
    EXPECT_EQ(static_cast<double>(drummer["contextAmount"]), 0.550000011920929);
    EXPECT_TRUE(drummer["seed"].isInt());
    EXPECT_EQ(static_cast<int>(drummer["seed"]), 1);
    EXPECT_EQ(static_cast<int>(drummer["phraseBars"]), 4);
    EXPECT_TRUE(drummer["contextEnabled"].isBool());
    EXPECT_FALSE(static_cast<bool>(drummer["contextEnabled"]));
    EXPECT_EQ(static_cast<int>(drummer["contextSource"]), 1);

    const auto bassist = defaultBassistSettings();
    EXPECT_EQ(static_cast<double>(bassist["register"]), 0.3499999940395355);
    EXPECT_EQ(static_cast<double>(bassist["rhythmDensity"]), 0.5);
    EXPECT_EQ(static_cast<double>(defaultKeysSettings()["register"]), 0.5);
}

TEST(GeneratorSettings, NonObjectsSanitiseToTheDefaults)
{
    const juce::var inputs[] = {juce::var(), juce::var(3), juce::var(juce::Array<juce::var>{1, 2}),
                                juce::var("text")};
    for (const auto& input : inputs)
    {
        SCOPED_TRACE(juce::JSON::toString(input).toStdString());
        EXPECT_EQ(juce::JSON::toString(sanitizeDrummerSettings(input)),
                  juce::JSON::toString(defaultDrummerSettings()));
        EXPECT_EQ(juce::JSON::toString(sanitizeBassistSettings(input)),
                  juce::JSON::toString(defaultBassistSettings()));
        EXPECT_EQ(juce::JSON::toString(sanitizeKeysSettings(input)),
                  juce::JSON::toString(defaultKeysSettings()));
        EXPECT_EQ(juce::JSON::toString(sanitizeLeadSettings(input)),
                  juce::JSON::toString(defaultLeadSettings()));
    }
}

TEST(GeneratorSettings, ValuesAreReadTolerantlyAndClamped)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* key;
        juce::var input;
        juce::var expected;
    };
    const Case cases[] = {
        {"phraseBars", 0, 1},
        {"phraseBars", -3, 1},
        {"phraseBars", 40, 16},
        {"phraseBars", 7.9, 7},
        {"phraseBars", "12", 12},
        {"noteLength", 0, 0.05000000074505806},
        {"feel", -2, -1.0},
        {"seed", -5, 0},
        {"seed", 1.0e12, std::numeric_limits<int>::max()},
        {"bassStyle", 99, 99},
        {"complexity", "0.7", 0.699999988079071},
        {"complexity", "abc", 0.44999998807907104},
        {"complexity", "0", 0.0},
        {"complexity", "0.0", 0.0},
        {"complexity", true, 0.44999998807907104},
        {"complexity", juce::var(juce::Array<juce::var>{0.1}), 0.44999998807907104},
        {"complexity", 3, 1.0},
        {"intensity", "-0.5", 0.0},
        {"seed", "abc", 1},
        {"seed", "0", 0},
        // Numbers that are not finite keep the default.
        {"complexity", nan, 0.44999998807907104},
        {"swing", inf, 0.0},
        {"seed", nan, 1},
        {"pattern", -inf, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.key) + " = " + juce::JSON::toString(c.input));
        const auto result = sanitizeBassistSettings(objectWith({{c.key, c.input}}));
        const auto value = result[c.key];
        if (c.expected.isInt())
        {
            EXPECT_TRUE(value.isInt());
            EXPECT_EQ(static_cast<int>(value), static_cast<int>(c.expected));
        }
        else
        {
            EXPECT_TRUE(value.isDouble());
            EXPECT_EQ(static_cast<double>(value), static_cast<double>(c.expected));
        }
    }

    const auto keys = sanitizeKeysSettings(objectWith({{"keysPattern", 20}, {"voicing", -1}}));
    EXPECT_EQ(static_cast<int>(keys["keysPattern"]), 14);
    EXPECT_EQ(static_cast<int>(keys["voicing"]), 0);
    EXPECT_EQ(static_cast<int>(sanitizeLeadSettings(objectWith({{"leadStyle", 9}}))["leadStyle"]), 3);
}

TEST(GeneratorSettings, DrummerContextKeys)
{
    struct Case
    {
        juce::var source;
        int expected;
    };
    const Case sources[] = {{5, 1}, {-1, 0}, {0, 0}, {juce::var(), 1}, {"x", 1}, {0.5, 0}};
    for (const auto& c : sources)
    {
        SCOPED_TRACE(juce::JSON::toString(c.source).toStdString());
        const auto input = c.source.isVoid() ? objectWith({}) : objectWith({{"contextSource", c.source}});
        const auto result = sanitizeDrummerSettings(input)["contextSource"];
        EXPECT_TRUE(result.isInt());
        EXPECT_EQ(static_cast<int>(result), c.expected);
    }

    struct FlagCase
    {
        juce::var input;
        bool expected;
    };
    const FlagCase flags[] = {{true, true},
                              {1, true},
                              {0.0, false},
                              {"true", false},
                              {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& c : flags)
    {
        SCOPED_TRACE(juce::JSON::toString(c.input).toStdString());
        const auto result =
            sanitizeDrummerSettings(objectWith({{"contextEnabled", c.input}}))["contextEnabled"];
        EXPECT_TRUE(result.isBool());
        EXPECT_EQ(static_cast<bool>(result), c.expected);
    }
}

TEST(GeneratorSettings, SanitisingKeepsOtherPlayersKeysAndLeavesTheInputAlone)
{
    auto drummer = sanitizeDrummerSettings(objectWith({{"kickPattern", 6}, {"extra", "kept"}, {"seed", -4}}));
    const auto before = juce::JSON::toString(drummer);

    const auto bassist = sanitizeBassistSettings(drummer);
    EXPECT_EQ(juce::JSON::toString(drummer), before);
    EXPECT_EQ(static_cast<int>(bassist["kickPattern"]), 6);
    EXPECT_EQ(bassist["extra"].toString(), "kept");
    EXPECT_EQ(static_cast<int>(bassist["seed"]), 0);

    // Existing keys keep their places; the bassist's own new keys follow in
    // table order.
    juce::StringArray expected{"kickPattern", "extra", "seed"};
    for (const auto& key : drummerKeys)
        expected.addIfNotAlreadyThere(key);
    for (const auto& key : bassistKeys)
        expected.addIfNotAlreadyThere(key);
    EXPECT_EQ(keysOf(bassist), expected);

    // A nested value is copied, not shared.
    auto withList = objectWith({{"list", juce::var(juce::Array<juce::var>{1})}});
    auto copy = sanitizeLeadSettings(withList);
    ASSERT_NE(copy["list"].getArray(), nullptr);
    copy["list"].getArray()->add(2);
    EXPECT_EQ(withList["list"].size(), 1);
}

TEST(GeneratorSettings, DispatchOnGeneratorType)
{
    EXPECT_EQ(keysOf(defaultGeneratorSettings(1)), drummerKeys);
    EXPECT_EQ(keysOf(defaultGeneratorSettings(2)), bassistKeys);
    EXPECT_EQ(keysOf(defaultGeneratorSettings(3)), keysKeys);
    EXPECT_EQ(keysOf(defaultGeneratorSettings(4)), leadKeys);
    EXPECT_TRUE(defaultGeneratorSettings(0).isVoid());
    EXPECT_TRUE(defaultGeneratorSettings(5).isVoid());

    const auto input = objectWith({{"phraseBars", 40}});
    EXPECT_EQ(static_cast<int>(sanitizeGeneratorSettings(3, input)["phraseBars"]), 16);
    EXPECT_EQ(keysOf(sanitizeGeneratorSettings(4, juce::var())), leadKeys);
    EXPECT_EQ(static_cast<int>(sanitizeGeneratorSettings(0, input)["phraseBars"]), 40);
    EXPECT_EQ(static_cast<int>(sanitizeGeneratorSettings(-1, input)["phraseBars"]), 40);
    EXPECT_TRUE(sanitizeGeneratorSettings(7, juce::var()).isVoid());
}

TEST(GeneratorSettings, Catalogues)
{
    EXPECT_EQ(drummerStyleCount(), 20);
    EXPECT_EQ(drummerStyleName(0), "Rock");
    EXPECT_EQ(drummerStyleName(10), "Drum & Bass");
    EXPECT_EQ(drummerStyleName(99), "Half-Time");
    EXPECT_EQ(drummerStyleName(-3), "Rock");

    struct Count
    {
        int style, part, expected;
    };
    const Count counts[] = {{0, 0, 12}, {0, 1, 10}, {3, 2, 10}, {4, 1, 6},   {4, 0, 8},
                            {19, 2, 6}, {3, 7, 1},  {0, -1, 1}, {-5, 0, 12}, {50, 0, 8}};
    for (const auto& c : counts)
        EXPECT_EQ(drummerPatternCount(c.style, c.part), c.expected) << c.style << "/" << c.part;

    EXPECT_EQ(bassStyleCount(), 15);
    EXPECT_EQ(bassStyleName(0), "Classic");
    EXPECT_EQ(bassStyleName(14), "Country");
    EXPECT_EQ(bassStyleName(15), "Country");
    EXPECT_EQ(bassPatternCount(0), 4);
    EXPECT_EQ(bassPatternCount(9), 4);
    EXPECT_EQ(bassPatternName(0, 0), "Root & Fifth");
    EXPECT_EQ(bassPatternName(0, 2), "Sevenths");
    EXPECT_EQ(bassPatternName(-1, 3), "Stepwise");
    EXPECT_TRUE(bassPatternName(0, 4).isEmpty());
    EXPECT_TRUE(bassPatternName(1, 0).isEmpty());
}

TEST(GeneratorSettings, NextSeed)
{
    // The first draw of the 48-bit generator seeded with s x 2654435761 + 12345.
    EXPECT_EQ(nextGeneratorSeed(0), 454757875);
    EXPECT_EQ(nextGeneratorSeed(-1), 454757875);
    EXPECT_EQ(nextGeneratorSeed(1), 10809363);
    EXPECT_EQ(nextGeneratorSeed(12345), 288644923);
    EXPECT_EQ(nextGeneratorSeed(std::numeric_limits<int>::max()), 549432275);

    for (int seed = -50; seed < 5000; ++seed)
    {
        const auto next = nextGeneratorSeed(seed);
        ASSERT_GE(next, 1) << seed;
        ASSERT_EQ(next, nextGeneratorSeed(seed)) << seed;
    }
}

TEST(GeneratorSettings, BarGrid)
{
    const MeterMap fourFour(4, 4);
    EXPECT_TRUE(generatorBarGrid(fourFour, 0.0, 0.0).empty());
    EXPECT_TRUE(generatorBarGrid(fourFour, -2.0, 0.0).empty());
    EXPECT_TRUE(generatorBarGrid(fourFour, std::numeric_limits<double>::quiet_NaN(), 0.0).empty());
    EXPECT_TRUE(generatorBarGrid(fourFour, std::numeric_limits<double>::infinity(), 0.0).empty());
    EXPECT_TRUE(generatorBarGrid(fourFour, 4.0, std::numeric_limits<double>::quiet_NaN()).empty());

    using Bars = std::vector<GeneratorBar>;
    EXPECT_EQ(generatorBarGrid(fourFour, 8.0, 0.0), (Bars{{0.0, 4.0, 4, 4}, {4.0, 4.0, 4, 4}}));
    // A window just short of a bar line still ends with that bar.
    EXPECT_EQ(generatorBarGrid(fourFour, 8.5, 0.0).size(), 3u);
    EXPECT_EQ(generatorBarGrid(fourFour, 8.0 + 1e-10, 0.0).size(), 2u);
    // Origin in the middle of a bar: the first bar began before it.
    EXPECT_EQ(generatorBarGrid(fourFour, 4.0, 6.0), (Bars{{-2.0, 4.0, 4, 4}, {2.0, 4.0, 4, 4}}));
    // An origin within 1e-6 before a bar line starts with that bar, at 0.
    EXPECT_EQ(generatorBarGrid(fourFour, 4.0, 4.0 - 1e-7), (Bars{{0.0, 4.0, 4, 4}}));
    // Before the song start, bars of bar 0's length are laid back from 0.
    EXPECT_EQ(generatorBarGrid(fourFour, 8.0, -6.0),
              (Bars{{-2.0, 4.0, 4, 4}, {2.0, 4.0, 4, 4}, {6.0, 4.0, 4, 4}}));

    MeterMap changing;
    changing.setPoints({{0, 4, 4}, {1, 3, 4}, {3, 6, 8}});
    EXPECT_EQ(
        generatorBarGrid(changing, 16.0, 0.0),
        (Bars{{0.0, 4.0, 4, 4}, {4.0, 3.0, 3, 4}, {7.0, 3.0, 3, 4}, {10.0, 3.0, 6, 8}, {13.0, 3.0, 6, 8}}));

    // 1/32 bars are an eighth of a beat long; the grid keeps 0.25.
    const auto tiny = generatorBarGrid(MeterMap(1, 32), 1.0, 0.0);
    ASSERT_EQ(tiny.size(), 4u);
    for (size_t i = 0; i < tiny.size(); ++i)
    {
        EXPECT_EQ(tiny[i].length, 0.25);
        EXPECT_EQ(tiny[i].start, 0.25 * static_cast<double>(i));
    }

    const auto capped = generatorBarGrid(fourFour, 1.0e6, 0.0);
    ASSERT_EQ(capped.size(), 4096u);
    EXPECT_EQ(capped.back().start, 4095.0 * 4.0);
}

TEST(GeneratorSettings, PhraseLength)
{
    const MeterMap fourFour(4, 4);
    EXPECT_EQ(generatorPhraseLengthBeats(fourFour, 4, 0.0), 16.0);
    EXPECT_EQ(generatorPhraseLengthBeats(fourFour, 4, 8.0), 16.0);
    EXPECT_EQ(generatorPhraseLengthBeats(fourFour, 0, 0.0), 4.0);
    EXPECT_EQ(generatorPhraseLengthBeats(fourFour, 99, 0.0), 64.0);
    EXPECT_EQ(generatorPhraseLengthBeats(fourFour, 1, 2.0), 4.0);
    EXPECT_EQ(generatorPhraseLengthBeats(fourFour, 2, -5.0), 8.0);
    EXPECT_EQ(generatorPhraseLengthBeats(fourFour, 2, std::numeric_limits<double>::quiet_NaN()), 8.0);
    // Just before a bar line counts as that bar line.
    EXPECT_NEAR(generatorPhraseLengthBeats(fourFour, 1, 4.0 - 1e-7), 4.0 + 1e-7, 1e-12);

    MeterMap changing;
    changing.setPoints({{0, 4, 4}, {1, 3, 4}});
    // From 3.5 into the 4/4 bar: the 3/4 bar is shorter than the offset.
    EXPECT_EQ(generatorPhraseLengthBeats(changing, 1, 3.5), 3.5);
    EXPECT_EQ(generatorPhraseLengthBeats(changing, 1, 1.0), 4.0);
    EXPECT_EQ(generatorPhraseLengthBeats(changing, 2, 0.0), 7.0);
}
