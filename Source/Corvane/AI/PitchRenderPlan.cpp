#include "Corvane/AI/PitchRenderPlan.h"

#include <cmath>

namespace
{
double number(const juce::var& object, const char* key, double fallback)
{
    const auto& value = object.getProperty(key, juce::var());
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        const double v = static_cast<double>(value);
        return std::isfinite(v) ? v : fallback;
    }
    return fallback;
}

bool flag(const juce::var& object, const char* key, bool fallback)
{
    const auto& value = object.getProperty(key, juce::var());
    return value.isVoid() ? fallback : static_cast<bool>(value);
}
} // namespace

namespace Corvane
{
PitchRenderPlan PitchRenderPlan::fromVar(const juce::var& value)
{
    PitchRenderPlan plan;
    if (!value.isObject())
        return plan;
    plan.version = static_cast<int>(number(value, "version", plan.version));
    plan.enabled = flag(value, "enabled", plan.enabled);
    plan.renderSignature = value.getProperty("renderSignature", juce::var()).toString();
    plan.keyRoot = static_cast<int>(number(value, "keyRoot", plan.keyRoot));
    if (value.hasProperty("scaleId"))
        plan.scaleId = value["scaleId"].toString();
    plan.strength = juce::jlimit(0.0f, 1.0f, static_cast<float>(number(value, "strength", plan.strength)));
    plan.retuneMs = static_cast<float>(number(value, "retuneMs", plan.retuneMs));
    plan.flatten = static_cast<float>(number(value, "flatten", plan.flatten));
    plan.vibratoKeep = static_cast<float>(number(value, "vibratoKeep", plan.vibratoKeep));
    plan.correctAll = flag(value, "correctAll", plan.correctAll);
    if (const auto* notes = value.getProperty("notes", juce::var()).getArray())
        for (const auto& entry : *notes)
        {
            if (!entry.isObject())
                continue;
            Note note;
            note.id = entry.getProperty("id", juce::var()).toString();
            note.startSample = static_cast<std::int64_t>(number(entry, "startSample", 0.0));
            note.endSample = static_cast<std::int64_t>(number(entry, "endSample", 0.0));
            note.medianF0 = static_cast<float>(number(entry, "medianF0", 0.0));
            note.targetMidi = static_cast<int>(number(entry, "targetMidi", -1.0));
            note.autoTargetMidi = static_cast<int>(number(entry, "autoTargetMidi", -1.0));
            note.offsetCents = static_cast<float>(number(entry, "offsetCents", 0.0));
            note.strength = static_cast<float>(number(entry, "strength", -1.0));
            note.flatten = static_cast<float>(number(entry, "flatten", -1.0));
            note.vibratoKeep = static_cast<float>(number(entry, "vibratoKeep", -1.0));
            note.detectionOctaveShift = static_cast<int>(number(entry, "detectionOctaveShift", 0.0));
            plan.notes.push_back(std::move(note));
        }
    return plan;
}

bool PitchRenderPlan::needsRender() const noexcept
{
    if (!enabled)
        return false;
    const float effectiveFlatten = flatten >= 0.0f ? flatten : strength;
    if (correctAll && (strength > 1e-4f || effectiveFlatten > 1e-4f))
        return true;
    for (const auto& note : notes)
        if (note.targetMidi >= 0 || std::abs(note.offsetCents) > 1e-4f || note.strength >= 0.0f ||
            note.flatten >= 0.0f || note.vibratoKeep >= 0.0f)
            return true;
    return false;
}

juce::String pitchRenderSignature(const juce::var& editList, bool reverse, bool removeDc,
                                  bool reversePolarity, bool normalize, const juce::String& samplePath,
                                  std::int64_t sourceLength)
{
    const auto bit = [](bool b) { return juce::String(b ? "1" : "0"); };
    const auto text = juce::JSON::toString(editList, true, 15) + "|" + bit(reverse) + bit(removeDc) +
                      bit(reversePolarity) + bit(normalize) + "|" + samplePath + "|" +
                      juce::String(sourceLength);
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        hash ^= static_cast<std::uint8_t>(*p);
        hash *= 1099511628211ull;
    }
    return juce::String::toHexString(static_cast<juce::int64>(hash));
}
} // namespace Corvane
