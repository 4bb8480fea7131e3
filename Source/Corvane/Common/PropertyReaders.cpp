#include "Corvane/Common/PropertyReaders.h"

#include <cstdlib>

namespace
{
juce::var fetch(const juce::var& object, const juce::String& key)
{
    if (!object.isObject())
        return {};
    return object.getProperty(juce::Identifier(key), juce::var());
}

bool isNumber(const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble();
}

// A parsed zero counts only for the exact texts given.
bool parsedDouble(const juce::String& text, double& out)
{
    const auto parsed = text.getDoubleValue();
    if (parsed != 0.0 || std::isnan(parsed))
    {
        out = parsed;
        return true;
    }
    if (text == "0" || text == "0.0")
    {
        out = 0.0;
        return true;
    }
    return false;
}
} // namespace

int readIntProperty(const juce::var& object, const juce::String& key, int fallback)
{
    const auto value = fetch(object, key);
    if (value.isVoid())
        return fallback;
    if (value.isInt())
        return static_cast<int>(value);
    if (value.isInt64())
        return static_cast<int>(static_cast<juce::int64>(value));
    if (value.isDouble())
    {
        // Out-of-range doubles saturate instead of converting undefinedly.
        const auto d = static_cast<double>(value);
        if (std::isnan(d))
            return fallback;
        if (d >= 2147483647.0)
            return std::numeric_limits<int>::max();
        if (d <= -2147483648.0)
            return std::numeric_limits<int>::min();
        return static_cast<int>(d);
    }
    if (value.isString())
    {
        const auto text = value.toString();
        const auto parsed = text.getIntValue();
        if (parsed != 0)
            return parsed;
        return text == "0" ? 0 : fallback;
    }
    return fallback;
}

juce::int64 readInt64Property(const juce::var& object, const juce::String& key, juce::int64 fallback)
{
    const auto value = fetch(object, key);
    if (value.isVoid())
        return fallback;
    if (value.isInt() || value.isInt64())
        return static_cast<juce::int64>(value);
    if (value.isDouble())
    {
        const auto d = static_cast<double>(value);
        if (!std::isfinite(d))
            return 0;
        if (d >= 9.2233720368547758e18)
            return std::numeric_limits<juce::int64>::max();
        if (d <= -9.2233720368547758e18)
            return std::numeric_limits<juce::int64>::min();
        return static_cast<juce::int64>(d);
    }
    if (value.isString())
        return std::atoll(value.toString().toRawUTF8());
    return fallback;
}

double readDoubleProperty(const juce::var& object, const juce::String& key, double fallback)
{
    const auto value = fetch(object, key);
    if (value.isVoid())
        return fallback;
    if (isNumber(value))
        return static_cast<double>(value);
    if (value.isString())
    {
        double parsed = 0.0;
        return parsedDouble(value.toString(), parsed) ? parsed : fallback;
    }
    return fallback;
}

float readFloatProperty(const juce::var& object, const juce::String& key, float fallback)
{
    const auto value = fetch(object, key);
    if (value.isVoid())
        return fallback;
    if (isNumber(value))
        return static_cast<float>(static_cast<double>(value));
    if (value.isString())
    {
        double parsed = 0.0;
        return parsedDouble(value.toString(), parsed) ? static_cast<float>(parsed) : fallback;
    }
    return fallback;
}

bool readBoolProperty(const juce::var& object, const juce::String& key, bool fallback)
{
    const auto value = fetch(object, key);
    if (value.isVoid())
        return fallback;
    if (value.isBool())
        return static_cast<bool>(value);
    if (value.isInt() || value.isInt64())
        return static_cast<juce::int64>(value) != 0;
    if (value.isDouble())
        return static_cast<double>(value) != 0.0;
    return fallback;
}

juce::String readStringProperty(const juce::var& object, const juce::String& key,
                                const juce::String& fallback)
{
    const auto value = fetch(object, key);
    if (value.isVoid())
        return fallback;
    return value.toString();
}

juce::var readVarProperty(const juce::var& object, const juce::String& key)
{
    return fetch(object, key);
}
