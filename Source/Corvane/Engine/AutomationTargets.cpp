#include "Corvane/Engine/AutomationTargets.h"

#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Devices/MidiEffects/InternalMidiEffectProcessor.h"
#include "Corvane/Engine/ModulationRoutines.h"
#include "Corvane/Engine/Track.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Corvane
{
namespace
{
using CharPointer = juce::String::CharPointerType;

// Steps past an ASCII prefix; false (and p untouched) when text does not
// start with it.
bool skipPrefix(CharPointer& p, const char* prefix) noexcept
{
    auto q = p;
    for (; *prefix != 0; ++prefix, ++q)
        if (*q != static_cast<juce::juce_wchar>(*prefix))
            return false;
    p = q;
    return true;
}

bool isDigit(juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// Reads one or more digits up to (not including) the terminator; the number
// saturates rather than wraps. Returns false for no digits or a non-digit.
bool readNumber(CharPointer& p, juce::juce_wchar terminator, std::int32_t& number, int& length) noexcept
{
    std::int64_t value = 0;
    int digits = 0;
    auto q = p;
    for (; *q != terminator; ++q)
    {
        const auto c = *q;
        if (c == 0 || !isDigit(c))
            return false;
        value = std::min<std::int64_t>(value * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
        ++digits;
    }
    if (digits == 0)
        return false;
    number = static_cast<std::int32_t>(value);
    length = digits;
    p = q;
    return true;
}

bool restIsNumber(CharPointer p, std::int32_t& number) noexcept
{
    int length = 0;
    return readNumber(p, 0, number, length);
}

bool restEquals(CharPointer p, const char* text) noexcept
{
    return skipPrefix(p, text) && *p == 0;
}

// "<prefix>N:<rest>" with the slot N and the code-point position of rest.
bool splitSlot(CharPointer p, const char* prefix, std::int32_t& slot, CharPointer& rest,
               int& restStart) noexcept
{
    if (!skipPrefix(p, prefix))
        return false;
    int digits = 0;
    if (!readNumber(p, ':', slot, digits))
        return false;
    ++p; // the colon
    rest = p;
    restStart = static_cast<int>(std::strlen(prefix)) + digits + 1;
    return true;
}

// Slot forms: N ":" M gives the index, N ":" X the name start.
bool parseSlotParameter(CharPointer id, const char* prefix, std::int32_t& slot, std::int32_t& index,
                        std::int32_t& nameStart, bool allowIndex) noexcept
{
    std::int32_t s = -1;
    CharPointer rest = id;
    int restStart = 0;
    if (!splitSlot(id, prefix, s, rest, restStart) || *rest == 0)
        return false;
    std::int32_t number = -1;
    if (allowIndex && restIsNumber(rest, number))
        index = number;
    else
        nameStart = restStart;
    slot = s;
    return true;
}

float mapNormalised(float v, float lo, float hi, bool logarithmic) noexcept
{
    if (lo < hi && lo > 0.0f && logarithmic)
        return lo * std::exp(std::log(hi / lo) * v);
    return lo + v * (hi - lo);
}

template <typename Entry, typename Value, typename Bounds>
const Entry* setNamedParameter(const std::vector<Entry>& entries, const juce::String& id, int start, float v,
                               Value valueOf, Bounds bounds) noexcept
{
    if (start < 0)
        return nullptr;
    for (const auto& entry : entries)
    {
        if (!idTailEquals(id, start, entry.id))
            continue;
        float* target = valueOf(entry);
        if (target != nullptr)
        {
            float lo = 0.0f, hi = 1.0f;
            bool logarithmic = false;
            bounds(entry, lo, hi, logarithmic);
            *target = mapNormalised(v, lo, hi, logarithmic);
        }
        return &entry;
    }
    return nullptr;
}

bool appendEntry(AutomationTargetList& list, const AutomationLane& lane, double laneBeat,
                 double validUntil) noexcept
{
    if (lane.points.empty())
        return false;
    const float value = automationValueAt(lane, laneBeat);
    if (const auto* mask = list.writeMask)
    {
        for (const auto& written : mask->entries)
        {
            if (written.trackIndex != list.trackIndex)
                continue;
            if (lane.parameterId == written.parameterId ||
                (lane.parameterId.startsWith("track:") &&
                 idTailEquals(lane.parameterId, 6, written.parameterId)))
                return false;
        }
    }
    if (list.count >= AutomationTargetList::capacity)
        return false;
    auto& entry = list.entries[static_cast<size_t>(list.count++)];
    entry.lane = &lane;
    entry.target = parseAutomationTarget(lane.parameterId);
    entry.value = value;
    entry.cursor = {&lane, laneBeat, validUntil};
    return true;
}
} // namespace

bool idTailEquals(const juce::String& text, int start, const juce::String& other) noexcept
{
    if (start < 0)
        return false;
    auto p = text.getCharPointer();
    for (int i = 0; i < start; ++i)
    {
        if (*p == 0)
            return false;
        ++p;
    }
    auto q = other.getCharPointer();
    for (;;)
    {
        const auto a = *p;
        const auto b = *q;
        if (a != b)
            return false;
        if (a == 0)
            return true;
        ++p;
        ++q;
    }
}

AutomationTarget parseAutomationTarget(const juce::String& id) noexcept
{
    AutomationTarget target;
    const auto p = id.getCharPointer();
    auto is = [&](const char* a, const char* b = nullptr)
    { return restEquals(p, a) || (b != nullptr && restEquals(p, b)); };
    auto fixed = [&](AutomationTargetKind kind)
    {
        target.kind = kind;
        return target;
    };

    if (auto q = p; skipPrefix(q, "singer:"))
        return target;
    if (is("volume", "track:volume"))
        return fixed(AutomationTargetKind::TrackVolume);
    if (is("pan", "track:pan"))
        return fixed(AutomationTargetKind::TrackPan);
    if (is("surround:az", "track:surround:az"))
        return fixed(AutomationTargetKind::SurroundAzimuth);
    if (is("surround:el", "track:surround:el"))
        return fixed(AutomationTargetKind::SurroundElevation);
    if (is("surround:width", "track:surround:width"))
        return fixed(AutomationTargetKind::SurroundWidth);
    if (is("surround:lfe", "track:surround:lfe"))
        return fixed(AutomationTargetKind::SurroundLfe);
    if (is("instrument:midi:pitch"))
        return fixed(AutomationTargetKind::MidiPitchBend);
    if (is("instrument:midi:modwheel"))
        return fixed(AutomationTargetKind::MidiModWheel);
    if (is("instrument:midi:aftertouch"))
        return fixed(AutomationTargetKind::MidiChannelPressure);
    if (auto q = p; skipPrefix(q, "instrument:midi:"))
    {
        std::int32_t number = -1;
        if (auto r = p; skipPrefix(r, "instrument:midi:poly_aftertouch:") && restIsNumber(r, number))
        {
            target.midiNumber = number;
            return fixed(AutomationTargetKind::MidiPolyPressure);
        }
        if (auto r = p; skipPrefix(r, "instrument:midi:cc:") && restIsNumber(r, number))
        {
            target.midiNumber = number;
            return fixed(AutomationTargetKind::MidiController);
        }
        return target;
    }
    if (is("master:volume"))
        return fixed(AutomationTargetKind::MasterVolume);
    if (is("master:pan"))
        return fixed(AutomationTargetKind::MasterPan);
    if (is("instrument-post-volume"))
        return fixed(AutomationTargetKind::InstrumentPostVolume);
    if (is("instrument-post-pan"))
        return fixed(AutomationTargetKind::InstrumentPostPan);

    struct SlotForm
    {
        const char* prefix;
        const char* suffix;
        AutomationTargetKind kind;
        bool master;
    };
    static constexpr SlotForm slotForms[] = {
        {"effect:", "slot_mix", AutomationTargetKind::EffectSlotMix, false},
        {"effect:", "slot_pan", AutomationTargetKind::EffectSlotPan, false},
        {"master_effect:", "slot_mix", AutomationTargetKind::MasterEffectSlotMix, true},
        {"master_effect:", "slot_pan", AutomationTargetKind::MasterEffectSlotPan, true},
    };
    for (const auto& form : slotForms)
    {
        std::int32_t slot = -1;
        CharPointer rest = p;
        int restStart = 0;
        if (splitSlot(p, form.prefix, slot, rest, restStart) && restEquals(rest, form.suffix))
        {
            (form.master ? target.masterEffectSlot : target.effectSlot) = slot;
            return fixed(form.kind);
        }
    }

    if (auto q = p; skipPrefix(q, "instrument:") && *q != 0)
    {
        std::int32_t number = -1;
        if (restIsNumber(q, number))
            target.instrumentParamIndex = number;
        else
            target.instrumentParamNameStart = 11;
        return target;
    }
    std::int32_t unusedIndex = -1;
    if (parseSlotParameter(p, "effect:", target.effectSlot, target.effectParamIndex,
                           target.effectParamNameStart, true) ||
        parseSlotParameter(p, "master_effect:", target.masterEffectSlot, target.masterEffectParamIndex,
                           target.masterEffectParamNameStart, true) ||
        parseSlotParameter(p, "midi_effect:", target.midiEffectSlot, unusedIndex,
                           target.midiEffectParamNameStart, false))
        return target;
    return target;
}

//==============================================================================
void collectTrackAutomation(AutomationTargetList& list, const std::vector<AutomationLane>& lanes,
                            double beat) noexcept
{
    for (const auto& lane : lanes)
        appendEntry(list, lane, beat, std::numeric_limits<double>::infinity());
}

float collectClipAutomation(const Track& track, AutomationTargetList& list, double beat) noexcept
{
    float last = 0.0f;
    if (!std::isfinite(beat))
        return last;
    const auto* snapshot = track.effectiveClipSnapshot();
    if (snapshot == nullptr)
        return last;
    for (const auto& clip : snapshot->arrangementClips)
    {
        if (clip.contentType != 0 || clip.clipAutomation == nullptr || clip.clipAutomation->empty())
            continue;
        if (!(clip.startBeat <= beat && beat < clip.startBeat + clip.lengthBeats))
            continue;
        const double diff = beat - clip.startBeat;
        const double loop = clip.loopLengthBeats;
        const bool loops = loop >= 0.0625 && loop + 1e-9 < clip.lengthBeats;
        double local = diff;
        if (diff > 0.0 && loops)
        {
            local = diff - std::floor(diff / loop) * loop;
            if (local >= loop)
                local -= loop;
            local = std::max(local, 0.0);
        }
        const double laneBeat = local + clip.contentStartOffset;
        const double span = std::min(clip.lengthBeats - diff, (loops ? loop : clip.lengthBeats) - local);
        const double validUntil = laneBeat + std::max(0.0, span);
        for (const auto& lane : *clip.clipAutomation)
            if (appendEntry(list, lane, laneBeat, validUntil))
                last = list.entries[static_cast<size_t>(list.count - 1)].value;
    }
    return last;
}

//==============================================================================
void emitAutomationMidiChanges(const AutomationTarget& target, const AutomationLane* lane, int numSamples,
                               int sampleLimit, int channel, juce::MidiBuffer& midi, double startLaneBeat,
                               double blockBeats, double validUntil, float startValue) noexcept
{
    const int limit = std::min(numSamples, sampleLimit);
    if (lane == nullptr || limit <= 0 || !(blockBeats > 0.0) ||
        (target.kind != AutomationTargetKind::MidiModWheel &&
         target.kind != AutomationTargetKind::MidiController))
        return;
    int last = midiDataValue(startValue);
    const double end = std::min(validUntil, startLaneBeat + blockBeats);
    const auto& points = lane->points;
    auto it = std::upper_bound(points.begin(), points.end(), startLaneBeat,
                               [](double b, const AutomationPoint& p) { return b < p.beatPosition; });
    for (; it != points.end() && it->beatPosition < end; ++it)
    {
        const double b = it->beatPosition;
        if (it + 1 != points.end() && (it + 1)->beatPosition == b)
            continue; // of points at one beat only the last counts
        const auto offset = static_cast<std::int64_t>((b - startLaneBeat) / blockBeats * numSamples);
        if (offset >= limit)
            break;
        const float v = automationValueAt(*lane, b);
        const int q = midiDataValue(v);
        if (q == last)
            continue;
        addAutomationMidiEvent(target, channel, midi, static_cast<int>(std::max<std::int64_t>(offset, 0)), v);
        last = q;
    }
}

//==============================================================================
const ParameterInfo* setNamedInstrumentParameter(InternalInstrumentProcessor& instrument,
                                                 const juce::String& parameterId, int nameStart,
                                                 float value) noexcept
{
    return setNamedParameter(
        instrument.getParameters(), parameterId, nameStart, value,
        [](const ParameterInfo& p) { return p.value; },
        [](const ParameterInfo& p, float& lo, float& hi, bool& logarithmic)
        {
            lo = p.min;
            hi = p.max;
            logarithmic = p.scale == logarithmicScale;
        });
}

const ParameterSpec* setNamedMidiEffectParameter(InternalMidiEffectProcessor& effect,
                                                 const juce::String& parameterId, int nameStart,
                                                 float value) noexcept
{
    return setNamedParameter(
        effect.getParameters(), parameterId, nameStart, value,
        [](const ParameterSpec& p) { return p.target; },
        [](const ParameterSpec& p, float& lo, float& hi, bool& logarithmic)
        {
            lo = p.min;
            hi = p.max;
            logarithmic = p.curve == 1;
        });
}

const EffectParameter* setNamedEffectParameter(InternalEffectProcessor& processor,
                                               const juce::String& parameterId, int nameStart,
                                               float value) noexcept
{
    return setNamedParameter(
        processor.getParameters(), parameterId, nameStart, value,
        [](const EffectParameter& p) { return p.value; },
        [](const EffectParameter& p, float& lo, float& hi, bool& logarithmic)
        {
            lo = p.minValue;
            hi = p.maxValue;
            logarithmic = p.logarithmic == 1;
        });
}
} // namespace Corvane
