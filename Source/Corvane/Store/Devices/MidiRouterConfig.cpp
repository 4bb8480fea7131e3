#include "Corvane/Store/Devices/MidiRouterConfig.h"

#include "Corvane/Common/PropertyReaders.h"

#include <array>
#include <cmath>
#include <limits>

namespace CorvaneStore
{
namespace
{
using SendFlag = bool MidiRouterConfig::*;

// The filter flags in their stored order.
constexpr std::array<std::pair<const char*, SendFlag>, 8> sendFlags{{
    {"sendNotes", &MidiRouterConfig::sendNotes},
    {"sendVelocity", &MidiRouterConfig::sendVelocity},
    {"sendAftertouch", &MidiRouterConfig::sendAftertouch},
    {"sendChannelPressure", &MidiRouterConfig::sendChannelPressure},
    {"sendPitchBend", &MidiRouterConfig::sendPitchBend},
    {"sendModWheel", &MidiRouterConfig::sendModWheel},
    {"sendOtherCC", &MidiRouterConfig::sendOtherCC},
    {"sendProgramChange", &MidiRouterConfig::sendProgramChange},
}};

// Text or a number in its text form; anything else (an object would give a
// pointer's text) keeps the fallback.
juce::String readText(const juce::var& object, const char* key, const juce::String& fallback)
{
    const auto value = readVarProperty(object, key);
    if (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
        return value.toString();
    return fallback;
}

// An integer without wrap-around: numbers truncate toward zero and saturate,
// so a huge value cannot come back as a small one. Strings parse as decimal
// integers; a parsed zero counts only for the exact text "0".
juce::int64 readWideInt(const juce::var& object, const char* key, juce::int64 fallback)
{
    const auto value = readVarProperty(object, key);
    if (value.isInt() || value.isInt64())
        return static_cast<juce::int64>(value);
    if (value.isDouble())
    {
        const auto d = static_cast<double>(value);
        if (std::isnan(d))
            return fallback;
        if (d >= 9.2e18)
            return std::numeric_limits<juce::int64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<juce::int64>::min();
        return static_cast<juce::int64>(d);
    }
    if (value.isString())
    {
        const auto text = value.toString();
        const auto parsed = text.getLargeIntValue();
        if (parsed != 0)
            return parsed;
        return text == "0" ? 0 : fallback;
    }
    return fallback;
}

juce::int32 readClampedInt(const juce::var& object, const char* key, juce::int32 fallback, juce::int32 low,
                           juce::int32 high)
{
    const auto value = readWideInt(object, key, fallback);
    return static_cast<juce::int32>(juce::jlimit<juce::int64>(low, high, value));
}
} // namespace

juce::var MidiRouterOutput::toVar() const
{
    auto* object = new juce::DynamicObject();
    juce::var result(object);
    object->setProperty("enabled", enabled);
    object->setProperty("type", type);
    object->setProperty("targetId", targetId);
    object->setProperty("targetName", targetName);
    object->setProperty("remapChannel", remapChannel);
    if (sourceChannel > 0)
        object->setProperty("sourceChannel", sourceChannel);
    return result;
}

MidiRouterOutput MidiRouterOutput::fromVar(const juce::var& value)
{
    MidiRouterOutput output;
    if (!value.isObject())
        return output;
    output.enabled = readBoolProperty(value, "enabled", true);
    output.type = readWideInt(value, "type", trackTarget) == deviceTarget ? deviceTarget : trackTarget;
    output.targetId = readText(value, "targetId", {});
    output.targetName = readText(value, "targetName", {});
    output.remapChannel = readClampedInt(value, "remapChannel", 0, 0, 16);
    output.sourceChannel = readClampedInt(value, "sourceChannel", 0, 0, 16);
    return output;
}

juce::var MidiRouterConfig::toVar() const
{
    auto* object = new juce::DynamicObject();
    juce::var result(object);
    object->setProperty("instanceId", instanceId);
    object->setProperty("consumeInput", consumeInput);
    for (const auto& [key, flag] : sendFlags)
        object->setProperty(key, this->*flag);
    if (noteRangeLow > 0 || noteRangeHigh < 127)
    {
        object->setProperty("noteRangeLow", noteRangeLow);
        object->setProperty("noteRangeHigh", noteRangeHigh);
    }
    // No outputs is written as null, not as an empty array.
    juce::var list;
    if (!outputs.empty())
    {
        juce::Array<juce::var> items;
        items.ensureStorageAllocated(static_cast<int>(outputs.size()));
        for (const auto& output : outputs)
            items.add(output.toVar());
        list = std::move(items);
    }
    object->setProperty("outputs", list);
    return result;
}

MidiRouterConfig MidiRouterConfig::fromVar(const juce::var& value)
{
    return fromVar(value, newUidText());
}

MidiRouterConfig MidiRouterConfig::fromVar(const juce::var& value, const juce::String& fallbackInstanceId)
{
    const auto fallback = fallbackInstanceId.isNotEmpty() ? fallbackInstanceId : newUidText();
    MidiRouterConfig config{NoFreshUid{}};
    config.instanceId = fallback;
    if (!value.isObject())
        return config;
    config.instanceId = readText(value, "instanceId", fallback);
    config.consumeInput = readBoolProperty(value, "consumeInput", false);
    for (const auto& [key, flag] : sendFlags)
        config.*flag = readBoolProperty(value, key, true);
    config.noteRangeLow = readClampedInt(value, "noteRangeLow", 0, 0, 127);
    config.noteRangeHigh = readClampedInt(value, "noteRangeHigh", 127, 0, 127);
    if (config.noteRangeHigh < config.noteRangeLow)
        std::swap(config.noteRangeLow, config.noteRangeHigh);
    if (const auto* items = readVarProperty(value, "outputs").getArray())
    {
        config.outputs.reserve(static_cast<std::size_t>(items->size()));
        for (const auto& item : *items)
            config.outputs.push_back(MidiRouterOutput::fromVar(item));
    }
    if (config.instanceId.isEmpty())
        config.instanceId = fallback;
    return config;
}
} // namespace CorvaneStore
