#include "Corvane/Music/Generators/GeneratorSettings.h"

#include "Corvane/Common/AppLog.h"
#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Music/MeterMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Corvane
{
namespace
{
constexpr int noUpperLimit = std::numeric_limits<int>::max();

enum class KeyKind
{
    fraction,
    whole,
    flag,
    // Stored as 1 when the value read is above 0, else 0.
    onOff
};

struct KeySpec
{
    const char* key;
    KeyKind kind;
    float fallback = 0.0f;
    float low = 0.0f;
    float high = 1.0f;
    // Integer keys keep their range as ints: a float cannot hold the open limit.
    int wholeFallback = 0;
    int wholeLow = 0;
    int wholeHigh = noUpperLimit;
};

constexpr KeySpec fraction(const char* key, float fallback, float low = 0.0f, float high = 1.0f)
{
    return {key, KeyKind::fraction, fallback, low, high};
}

constexpr KeySpec whole(const char* key, int fallback, int low = 0, int high = noUpperLimit)
{
    return {key, KeyKind::whole, 0.0f, 0.0f, 1.0f, fallback, low, high};
}

constexpr std::array drummerKeys{
    fraction("complexity", 0.45f),
    fraction("intensity", 0.7f),
    fraction("fills", 0.2f),
    fraction("swing", 0.0f),
    fraction("feel", 0.0f, -1.0f, 1.0f),
    fraction("humanize", 0.0f),
    whole("seed", 1),
    whole("kickPattern", 0),
    whole("hihatPattern", 0),
    whole("percussionPattern", 0),
    whole("style", 0),
    whole("phraseBars", 4, 1, 16),
    KeySpec{"contextEnabled", KeyKind::flag},
    fraction("contextAmount", 0.55f),
    KeySpec{"contextSource", KeyKind::onOff, 0.0f, 0.0f, 1.0f, 1},
};

constexpr std::array bassistKeys{
    fraction("complexity", 0.45f),
    fraction("intensity", 0.7f),
    fraction("rhythmDensity", 0.5f),
    fraction("noteLength", 0.55f, 0.05f, 1.0f),
    fraction("register", 0.35f),
    fraction("swing", 0.0f),
    fraction("feel", 0.0f, -1.0f, 1.0f),
    fraction("humanize", 0.0f),
    whole("seed", 1),
    whole("style", 0),
    whole("bassStyle", 0),
    whole("pattern", 0),
    whole("phraseBars", 4, 1, 16),
    fraction("fills", 0.2f),
};

constexpr std::array keysKeys{
    fraction("complexity", 0.45f),
    fraction("intensity", 0.7f),
    fraction("noteLength", 0.55f, 0.05f, 1.0f),
    fraction("register", 0.5f),
    fraction("swing", 0.0f),
    fraction("feel", 0.0f, -1.0f, 1.0f),
    fraction("humanize", 0.0f),
    whole("seed", 1),
    whole("keysPattern", 0, 0, 14),
    whole("voicing", 0, 0, 2),
    whole("phraseBars", 4, 1, 16),
};

constexpr std::array leadKeys{
    fraction("complexity", 0.45f),
    fraction("intensity", 0.7f),
    fraction("rhythmDensity", 0.5f),
    fraction("noteLength", 0.55f, 0.05f, 1.0f),
    fraction("register", 0.5f),
    fraction("swing", 0.0f),
    fraction("feel", 0.0f, -1.0f, 1.0f),
    fraction("humanize", 0.0f),
    whole("seed", 1),
    whole("leadStyle", 0, 0, 3),
    whole("phraseBars", 4, 1, 16),
};

juce::var defaultValue(const KeySpec& spec)
{
    switch (spec.kind)
    {
    case KeyKind::fraction:
        // Held as a 32-bit float and stored as that float's double.
        return static_cast<double>(spec.fallback);
    case KeyKind::whole:
    case KeyKind::onOff:
        return spec.wholeFallback;
    case KeyKind::flag:
        return false;
    }
    return {};
}

template <size_t N> juce::var makeDefaults(const std::array<KeySpec, N>& keys)
{
    auto* object = new juce::DynamicObject();
    for (const auto& spec : keys)
        object->setProperty(spec.key, defaultValue(spec));
    return juce::var(object);
}

bool holdsNonFiniteNumber(const juce::var& object, const char* key)
{
    const auto value = readVarProperty(object, key);
    return value.isDouble() && !std::isfinite(static_cast<double>(value));
}

void reportNonFinite(const char* key)
{
    AppLog::warning(juce::String("Generator setting \"") + key +
                    "\" is not a finite number; its default is used");
}

juce::var sanitizedValue(const juce::var& object, const KeySpec& spec)
{
    switch (spec.kind)
    {
    case KeyKind::fraction:
    {
        auto value = readFloatProperty(object, spec.key, spec.fallback);
        if (!std::isfinite(value))
        {
            reportNonFinite(spec.key);
            value = spec.fallback;
        }
        return static_cast<double>(std::clamp(value, spec.low, spec.high));
    }
    case KeyKind::whole:
    case KeyKind::onOff:
    {
        auto value = spec.wholeFallback;
        if (holdsNonFiniteNumber(object, spec.key))
            reportNonFinite(spec.key);
        else
            value = readIntProperty(object, spec.key, spec.wholeFallback);
        if (spec.kind == KeyKind::onOff)
            return value > 0 ? 1 : 0;
        return std::clamp(value, spec.wholeLow, spec.wholeHigh);
    }
    case KeyKind::flag:
        if (holdsNonFiniteNumber(object, spec.key))
        {
            reportNonFinite(spec.key);
            return false;
        }
        return readBoolProperty(object, spec.key, false);
    }
    return {};
}

template <size_t N> juce::var sanitize(const juce::var& settings, const std::array<KeySpec, N>& keys)
{
    // Only a DynamicObject can be copied and written; anything else starts
    // from the defaults.
    auto* source = settings.getDynamicObject();
    if (source == nullptr)
        return makeDefaults(keys);

    juce::var copy(source->clone().get());
    auto* object = copy.getDynamicObject();
    if (object == nullptr)
        return makeDefaults(keys);

    for (const auto& spec : keys)
        object->setProperty(spec.key, sanitizedValue(copy, spec));
    return copy;
}

struct DrummerStyleEntry
{
    const char* name;
    int variants;
};

constexpr std::array<DrummerStyleEntry, 20> drummerStyles{{
    {"Rock", 4},        {"Electronic", 4}, {"HipHop", 4}, {"Pop", 4},       {"Funk", 0},
    {"Soul", 0},        {"Disco", 0},      {"House", 0},  {"Techno", 0},    {"Trap", 0},
    {"Drum & Bass", 0}, {"Breakbeat", 0},  {"Reggae", 0}, {"Reggaeton", 0}, {"Latin", 0},
    {"Afrobeat", 0},    {"Shuffle", 0},    {"Jazz", 0},   {"Metal", 0},     {"Half-Time", 0},
}};

constexpr std::array<const char*, 15> bassStyles{"Classic", "Rock",  "Pop",     "Funk", "Soul",
                                                 "Disco",   "House", "Techno",  "Trap", "Drum & Bass",
                                                 "Reggae",  "Latin", "Shuffle", "Jazz", "Country"};

// The rule-played "Classic" style has named patterns instead of pattern texts.
constexpr std::array<const char*, 4> classicBassPatterns{"Root & Fifth", "Root & Fourth", "Sevenths",
                                                         "Stepwise"};

constexpr double barLineTolerance = 1e-6;
constexpr double minimumBarLength = 0.25;
constexpr int maximumGridBars = 4096;
} // namespace

juce::var defaultDrummerSettings()
{
    return makeDefaults(drummerKeys);
}

juce::var defaultBassistSettings()
{
    return makeDefaults(bassistKeys);
}

juce::var defaultKeysSettings()
{
    return makeDefaults(keysKeys);
}

juce::var defaultLeadSettings()
{
    return makeDefaults(leadKeys);
}

juce::var sanitizeDrummerSettings(const juce::var& settings)
{
    return sanitize(settings, drummerKeys);
}

juce::var sanitizeBassistSettings(const juce::var& settings)
{
    return sanitize(settings, bassistKeys);
}

juce::var sanitizeKeysSettings(const juce::var& settings)
{
    return sanitize(settings, keysKeys);
}

juce::var sanitizeLeadSettings(const juce::var& settings)
{
    return sanitize(settings, leadKeys);
}

juce::var defaultGeneratorSettings(int generatorType)
{
    switch (generatorType)
    {
    case static_cast<int>(GeneratorType::drummer):
        return defaultDrummerSettings();
    case static_cast<int>(GeneratorType::bassist):
        return defaultBassistSettings();
    case static_cast<int>(GeneratorType::keys):
        return defaultKeysSettings();
    case static_cast<int>(GeneratorType::lead):
        return defaultLeadSettings();
    default:
        return {};
    }
}

juce::var sanitizeGeneratorSettings(int generatorType, const juce::var& settings)
{
    switch (generatorType)
    {
    case static_cast<int>(GeneratorType::drummer):
        return sanitizeDrummerSettings(settings);
    case static_cast<int>(GeneratorType::bassist):
        return sanitizeBassistSettings(settings);
    case static_cast<int>(GeneratorType::keys):
        return sanitizeKeysSettings(settings);
    case static_cast<int>(GeneratorType::lead):
        return sanitizeLeadSettings(settings);
    default:
        return settings;
    }
}

int drummerStyleCount()
{
    return static_cast<int>(drummerStyles.size());
}

juce::String drummerStyleName(int index)
{
    return drummerStyles[static_cast<size_t>(std::clamp(index, 0, drummerStyleCount() - 1))].name;
}

int drummerPatternCount(int style, int part)
{
    const auto variants =
        drummerStyles[static_cast<size_t>(std::clamp(style, 0, drummerStyleCount() - 1))].variants;
    switch (static_cast<unsigned int>(part))
    {
    case 0u:
        return 8 + variants;
    case 1u:
    case 2u:
        return 6 + variants;
    default:
        return 1;
    }
}

int bassStyleCount()
{
    return static_cast<int>(bassStyles.size());
}

juce::String bassStyleName(int index)
{
    return bassStyles[static_cast<size_t>(std::clamp(index, 0, bassStyleCount() - 1))];
}

int bassPatternCount(int style)
{
    // Every style offers four patterns: the rule-played one by name, the
    // others as pattern texts.
    juce::ignoreUnused(std::clamp(style, 0, bassStyleCount() - 1));
    return 4;
}

juce::String bassPatternName(int style, int index)
{
    if (std::clamp(style, 0, bassStyleCount() - 1) != 0 || index < 0 || index >= 4)
        return {};
    return classicBassPatterns[static_cast<size_t>(index)];
}

int nextGeneratorSeed(int seed)
{
    const auto s = static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::max(seed, 0)));
    juce::Random random(static_cast<juce::int64>(s * 2654435761ull + 12345ull));
    const auto value = static_cast<std::uint32_t>(random.nextInt()) & 0x7fffffffu;
    return value == 0 ? 1 : static_cast<int>(value);
}

std::vector<GeneratorBar> generatorBarGrid(const MeterMap& meter, double windowLength, double originBeat)
{
    std::vector<GeneratorBar> bars;
    if (!(windowLength > 0.0))
        return bars;
    if (!std::isfinite(windowLength) || !std::isfinite(originBeat))
    {
        AppLog::warning("Generator window is not a finite span of beats; nothing is generated");
        return bars;
    }

    int firstBar = 0;
    double barStart = 0.0;
    if (originBeat >= 0.0)
    {
        firstBar = meter.beatToBarPosition(originBeat).bar;
        barStart = meter.barToBeats(firstBar);
        const double barEnd = barStart + meter.barLengthInBeats(firstBar);
        if (std::abs(barEnd - originBeat) <= barLineTolerance)
        {
            ++firstBar;
            barStart = meter.barToBeats(firstBar);
        }
    }
    else
    {
        const double length = std::max(minimumBarLength, meter.barLengthInBeats(0));
        const double index = std::floor(originBeat / length);
        // Far before the song start: past the 4096-bar cap anyway.
        firstBar = index < -1.0e9 ? -1000000000 : static_cast<int>(index);
        barStart = index * length;
    }

    bars.reserve(16);
    for (int i = 0; i < maximumGridBars; ++i)
    {
        const int bar = std::max(0, firstBar + i);
        const auto point = meter.meterAtBar(bar);
        const double length = std::max(meter.barLengthInBeats(bar), minimumBarLength);
        double start = barStart - originBeat;
        if (std::abs(start) <= barLineTolerance)
            start = 0.0;
        bars.push_back({start, length, point.numerator, point.denominator});

        barStart += length;
        if (barStart - originBeat >= windowLength - 1e-9)
            break;
    }
    return bars;
}

double generatorPhraseLengthBeats(const MeterMap& meter, int phraseBars, double beat)
{
    if (!std::isfinite(beat))
    {
        AppLog::warning("Phrase length asked at a beat that is not a finite number; the song start is used");
        beat = 0.0;
    }
    const double x = std::max(0.0, beat);
    int bar = meter.beatToBarPosition(x).bar;
    double barStart = meter.barToBeats(bar);
    const double nextStart = meter.barToBeats(bar + 1);
    if (nextStart - x <= barLineTolerance)
    {
        ++bar;
        barStart = nextStart;
    }
    const double offset = std::max(0.0, x - barStart);

    const int target = bar + std::clamp(phraseBars, 1, 16);
    const double result = meter.barToBeats(target) + std::min(offset, meter.barLengthInBeats(target)) - x;
    return std::max(result, minimumBarLength);
}
} // namespace Corvane
