#include "Corvane/Engine/Sync/ModulatorSlotBinding.h"

#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Devices/MidiEffects/InternalMidiEffectProcessor.h"
#include "Corvane/Engine/ModulatorEngine.h"
#include "Corvane/Engine/VstModulationBridge.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace CorvaneStore
{
namespace
{
struct ResolvedTarget
{
    float* value = nullptr;
    float min = 0.0f;
    float max = 1.0f;
    ModulationCurve* curve = nullptr;
    int scale = 0;
};

// A flag edit on one bridge: starts from nothing set (the own bridge) or
// from the published set (another slot's bridge).
struct FlagEdit
{
    VstModulationBridge* bridge = nullptr;
    std::vector<std::uint8_t> flags;

    void begin(VstModulationBridge& b, bool fromPublished)
    {
        bridge = &b;
        flags.assign(static_cast<size_t>(std::max(b.getEntryCount(), 0)), 0);
        if (fromPublished)
            if (const auto published = b.activeFlags.load())
                for (size_t i = 0; i < flags.size() && i < published->flags.size(); ++i)
                    flags[i] = published->flags[i];
    }
    void set(int index)
    {
        if (index >= 0 && static_cast<size_t>(index) < flags.size())
            flags[static_cast<size_t>(index)] = 1;
    }
    void commit()
    {
        if (bridge != nullptr)
            bridge->publishActiveFlags(std::move(flags));
        bridge = nullptr;
    }
};

float finiteOr(float v, float fallback) noexcept
{
    return std::isfinite(v) ? v : fallback;
}

float readFloat(const juce::var& object, const char* key, float fallback)
{
    const auto& v = object[key];
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        return static_cast<float>(static_cast<double>(v));
    return fallback;
}

int readInt(const juce::var& object, const char* key, int fallback)
{
    const auto& v = object[key];
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        return static_cast<int>(v);
    return fallback;
}

bool readBool(const juce::var& object, const char* key, bool fallback)
{
    const auto& v = object[key];
    if (v.isBool() || v.isInt() || v.isInt64() || v.isDouble())
        return static_cast<bool>(v);
    return fallback;
}

int readSyncDivision(const juce::var& object)
{
    const int code = readInt(object, "syncDivision", 8);
    for (int allowed : {-4, -3, -2, -1, 1, 2, 4, 8, 16, 32, 64, 128})
        if (code == allowed)
            return code;
    return code == 3 ? 4 : 8;
}

bool resolveInBridge(VstModulationBridge& bridge, const juce::String& paramId, ResolvedTarget& out,
                     FlagEdit& edit)
{
    const int index = bridge.getParameterIds().indexOf(paramId);
    if (index < 0 || static_cast<size_t>(index) >= bridge.values.size())
        return false;
    out = {&bridge.values[static_cast<size_t>(index)], 0.0f, 1.0f, nullptr, 0};
    if (paramId.startsWith("vst:"))
        edit.set(paramId.substring(4).getIntValue());
    return true;
}

bool resolveInEffect(Corvane::InternalEffectProcessor* p, const juce::String& id, ResolvedTarget& out)
{
    if (p == nullptr)
        return false;
    for (const auto& record : p->getParameters())
        if (record.id == id)
        {
            if (record.value == nullptr)
                return false;
            out = {record.value, record.minValue, record.maxValue, nullptr, record.logarithmic};
            return true;
        }
    return false;
}

bool resolveInInstrument(Corvane::InternalInstrumentProcessor* p, const juce::String& id, ResolvedTarget& out)
{
    if (p == nullptr)
        return false;
    for (const auto& record : p->getParameters())
        if (record.id == id)
        {
            if (record.value == nullptr)
                return false;
            out = {record.value, record.min, record.max, nullptr, record.scale == 1 ? 1 : 0};
            return true;
        }
    return false;
}

bool resolveInMidiEffect(Corvane::InternalMidiEffectProcessor* p, const juce::String& id, ResolvedTarget& out)
{
    if (p == nullptr)
        return false;
    for (const auto& record : p->getParameters())
        if (record.id == id)
        {
            if (record.target == nullptr)
                return false;
            out = {record.target, record.min, record.max, nullptr, record.curve == 1 ? 1 : 0};
            return true;
        }
    return false;
}

bool resolve(const ModulationTargetContext& context, const juce::String& paramId, int scopeRootIndex,
             ResolvedTarget& out, FlagEdit& ownEdit)
{
    if (paramId == "instrument-post-volume" && context.instrumentPostVolume != nullptr)
    {
        out = {context.instrumentPostVolume, -60.0f, 20.0f, nullptr, 0};
        return true;
    }
    if (paramId == "instrument-post-pan" && context.instrumentPostPan != nullptr)
    {
        out = {context.instrumentPostPan, -1.0f, 1.0f, nullptr, 0};
        return true;
    }
    if (scopeRootIndex < 1)
    {
        if (resolveInEffect(context.effectProcessor, paramId, out) ||
            resolveInInstrument(context.instrumentProcessor, paramId, out) ||
            resolveInMidiEffect(context.midiEffectProcessor, paramId, out))
            return true;
        return context.pluginBridge != nullptr &&
               resolveInBridge(*context.pluginBridge, paramId, out, ownEdit);
    }
    if (!context.downstreamSlotTargets)
        return false;
    const auto downstream = context.downstreamSlotTargets(scopeRootIndex - 1);
    if (downstream.effectProcessor != nullptr)
        return resolveInEffect(downstream.effectProcessor, paramId, out);
    if (downstream.pluginBridge == nullptr)
        return false;
    if (downstream.pluginBridge == context.pluginBridge)
        return resolveInBridge(*downstream.pluginBridge, paramId, out, ownEdit);
    FlagEdit other;
    other.begin(*downstream.pluginBridge, true);
    const bool placed = resolveInBridge(*downstream.pluginBridge, paramId, out, other);
    other.commit();
    return placed;
}

void writeSettings(ModulatorEngine::SlotSettings& s, const juce::var& e)
{
    s.type = readInt(e, "type", 0);
    if (s.type < 0 || s.type > 4)
        s.type = 0;
    s.disabled = readBool(e, "disabled", false) ? 1 : 0;
    s.waveform = readInt(e, "waveformId", 9);
    s.tempoSync = readBool(e, "tempoSync", true) ? 1 : 0;
    s.syncDivision = readSyncDivision(e);
    s.retrigger = readBool(e, "retrigger", false) ? 1 : 0;
    s.rate = finiteOr(readFloat(e, "rateHz", 1.0f), 0.0f);
    s.polarity = juce::jlimit(0, 2, readInt(e, "polarity", 0));
    s.attackMs = finiteOr(readFloat(e, "attackMs", 10.0f), 0.0f);
    s.decayMs = finiteOr(readFloat(e, "decayMs", 100.0f), 0.0f);
    s.releaseMs = finiteOr(readFloat(e, "releaseMs", 200.0f), 0.0f);
    s.sustain = finiteOr(readFloat(e, "sustain", 0.7f), 1.0f);
    const int source = juce::jlimit(0, 7, readInt(e, "midiSource", 0));
    const int cc = juce::jlimit(0, 127, readInt(e, "midiCc", 1));
    const int channel = juce::jlimit(0, 16, readInt(e, "midiChannel", 0));
    const bool sourceChanged = source != s.midiSource || cc != s.midiCc || channel != s.midiChannel;
    s.midiSource = source;
    s.midiCc = cc;
    s.midiChannel = channel;
    // The render restarts the follower when this counter moves.
    if (sourceChanged)
        ++s.resetCounter;
    const float smooth = readFloat(e, "midiSmoothMs", 20.0f);
    s.midiSmoothMs = std::isfinite(smooth) && smooth > 0.0f ? std::min(smooth, 1000.0f) : 0.0f;
    s.stepCount = juce::jlimit(1, 32, readInt(e, "stepCount", 16));
    const auto& steps = e["steps"];
    for (int i = 0; i < s.stepCount; ++i)
    {
        float v = (i % 2 == 0) ? 1.0f : 0.0f;
        if (const auto* array = steps.getArray(); array != nullptr && i < array->size())
        {
            const auto& item = array->getReference(i);
            if (item.isInt() || item.isInt64() || item.isDouble())
                v = static_cast<float>(static_cast<double>(item));
        }
        s.steps[i] = std::isfinite(v) ? juce::jlimit(0.0f, 1.0f, v) : 0.0f;
    }
    const float glide = readFloat(e, "stepGlideMs", 0.0f);
    s.stepGlideMs = std::isfinite(glide) && glide > 0.0f ? std::min(glide, 1000.0f) : 0.0f;
}

std::shared_ptr<ModulatorEngine::TargetTable> clearedTable(const ModulatorEngine& engine)
{
    auto table = std::make_shared<ModulatorEngine::TargetTable>();
    if (const auto published = engine.targetTable.load())
        *table = *published;
    for (auto& row : table->rows)
    {
        for (auto& target : row.targets)
            target.active = 0;
        row.count = 0;
    }
    return table;
}
} // namespace

void bindModulatorSlots(ModulatorEngine& engine, const juce::var& modulatorSlots,
                        const ModulationTargetContext& context)
{
    FlagEdit ownEdit;
    if (context.pluginBridge != nullptr)
        ownEdit.begin(*context.pluginBridge, false);

    auto table = clearedTable(engine);
    auto settings = std::make_shared<ModulatorEngine::Settings>();
    if (const auto published = engine.settings.load())
        *settings = *published;

    bool used[ModulatorEngine::slotCount] = {};
    if (const auto* elements = modulatorSlots.getArray())
    {
        for (int index = 0; index < elements->size(); ++index)
        {
            const auto& element = elements->getReference(index);
            int row = index;
            if (element.isObject() && element.hasProperty("slot"))
                row = static_cast<int>(element["slot"]);
            if (row < 0 || row >= ModulatorEngine::slotCount)
                continue;
            used[row] = true;
            writeSettings(settings->slots[row], element);

            auto& tableRow = table->rows[row];
            int placed = 0;
            if (const auto* connections = element["connections"].getArray())
            {
                for (const auto& connection : *connections)
                {
                    if (placed >= ModulatorEngine::targetsPerSlot)
                        break;
                    const auto paramId = connection["paramId"].toString();
                    if (paramId.isEmpty())
                        continue;
                    ResolvedTarget resolved;
                    if (!resolve(context, paramId, readInt(connection, "scopeRootIndex", -1), resolved,
                                 ownEdit))
                        continue;
                    auto& target = tableRow.targets[placed];
                    target.target = resolved.value;
                    const float depth = readFloat(connection, "depth", 0.5f);
                    const bool finite = std::isfinite(depth) && std::isfinite(resolved.min);
                    target.depth = finite ? depth : 0.0f;
                    target.min = finite ? resolved.min : 0.0f;
                    target.max = finiteOr(resolved.max, 1.0f);
                    target.active = 1;
                    target.curveOutput = resolved.curve;
                    target.scale = resolved.scale;
                    ++placed;
                    tableRow.count = std::max(tableRow.count, static_cast<std::int32_t>(placed));
                }
            }
        }
    }
    for (int row = 0; row < ModulatorEngine::slotCount; ++row)
    {
        if (used[row])
            continue;
        auto& s = settings->slots[row];
        s.type = 0;
        s.disabled = 0;
        s.waveform = 9;
        s.rate = 1.0f;
        s.tempoSync = 1;
        s.syncDivision = 8;
        s.retrigger = 0;
        s.polarity = 0;
    }
    engine.publishSettings(std::move(settings));
    engine.publishTargets(std::move(table));
    ownEdit.commit();
}

void clearModulatorTargets(ModulatorEngine& engine, VstModulationBridge* bridge)
{
    engine.publishTargets(clearedTable(engine));
    if (bridge != nullptr)
    {
        FlagEdit edit;
        edit.begin(*bridge, false);
        edit.commit();
    }
}
} // namespace CorvaneStore
