#pragma once

#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"

#include <vector>

namespace CorvaneStore
{
// Song-level settings and the master bus.

struct SetBpmAction
{
    double bpm = 120.0;
    ActionMetadata metadata{"Set BPM", true, true};
    static constexpr auto fields() { return std::make_tuple(field("bpm", &SetBpmAction::bpm)); }
};

struct SetMasterVolumeAction
{
    float volume = 1.0f;
    ActionMetadata metadata{"Set master volume", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("volume", &SetMasterVolumeAction::volume));
    }
};

struct SetMasterPanAction
{
    float pan = 0.0f;
    ActionMetadata metadata{"Set master pan", true, true};
    static constexpr auto fields() { return std::make_tuple(field("pan", &SetMasterPanAction::pan)); }
};

struct SetMasterLayoutAction
{
    juce::int32 layout = 0;
    ActionMetadata metadata{"Set master speaker layout", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("layout", &SetMasterLayoutAction::layout));
    }
};

struct SetTuningFrequencyAction
{
    double frequency = 440.0;
    ActionMetadata metadata{"Set tuning frequency", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("frequency", &SetTuningFrequencyAction::frequency));
    }
};

struct SetTimeSignatureAction
{
    juce::int32 beatsPerBar = 4;
    juce::int32 beatUnit = 4;
    ActionMetadata metadata{"Set time signature", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("beatsPerBar", &SetTimeSignatureAction::beatsPerBar),
                               field("beatUnit", &SetTimeSignatureAction::beatUnit));
    }
};

struct SetTempoMapAction
{
    std::vector<Corvane::TempoPoint> points;
    ActionMetadata metadata{"Edit tempo automation", true, false};
    static constexpr auto fields() { return std::make_tuple(field("points", &SetTempoMapAction::points)); }
};

struct SetMeterMapAction
{
    std::vector<Corvane::MeterPoint> points;
    ActionMetadata metadata{"Edit time-signature changes", true, false};
    static constexpr auto fields() { return std::make_tuple(field("points", &SetMeterMapAction::points)); }
};

struct SetMarkersAction
{
    std::vector<MarkerState> markers;
    ActionMetadata metadata{"Edit markers", true, false};
    static constexpr auto fields() { return std::make_tuple(field("markers", &SetMarkersAction::markers)); }
};

struct SetSongBoundsAction
{
    double startBeat = 0.0;
    double endBeat = -1.0;
    ActionMetadata metadata{"Set song bounds", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("startBeat", &SetSongBoundsAction::startBeat),
                               field("endBeat", &SetSongBoundsAction::endBeat));
    }
};

struct SetHarmonyScaleEventsAction
{
    std::vector<Corvane::HarmonyScaleEvent> events;
    ActionMetadata metadata{"Edit harmony scale changes", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("events", &SetHarmonyScaleEventsAction::events));
    }
};

struct SetHarmonyChordEventsAction
{
    std::vector<Corvane::HarmonyChordEvent> events;
    ActionMetadata metadata{"Edit harmony chords", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("events", &SetHarmonyChordEventsAction::events));
    }
};

struct SetProjectScaleRootAction
{
    juce::int32 scaleRoot = 0;
    ActionMetadata metadata{"Set project scale root", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("scaleRoot", &SetProjectScaleRootAction::scaleRoot));
    }
};

struct SetProjectScaleTypeAction
{
    juce::int32 scaleType = 0;
    ActionMetadata metadata{"Set project scale type", true, true};
    static constexpr auto fields()
    {
        return std::make_tuple(field("scaleType", &SetProjectScaleTypeAction::scaleType));
    }
};

struct SetLoopEnabledAction
{
    bool enabled = false;
    ActionMetadata metadata{"Toggle loop", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("enabled", &SetLoopEnabledAction::enabled));
    }
};

struct SetLoopRangeAction
{
    double startBeat = 0.0;
    double endBeat = 4.0;
    juce::int64 ownerContentId = 0;
    ActionMetadata metadata{"Set loop range", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("startBeat", &SetLoopRangeAction::startBeat),
                               field("endBeat", &SetLoopRangeAction::endBeat),
                               field("ownerContentId", &SetLoopRangeAction::ownerContentId));
    }
};

struct SetMetronomeAction
{
    bool enabled = false;
    float volume = 0.5f;
    ActionMetadata metadata{"Set metronome", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("enabled", &SetMetronomeAction::enabled),
                               field("volume", &SetMetronomeAction::volume));
    }
};

struct SetMetronomeAccentAction
{
    bool enabled = true;
    ActionMetadata metadata{"Set metronome accent", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("enabled", &SetMetronomeAccentAction::enabled));
    }
};

struct SetRecordAutomationAction
{
    bool enabled = false;
    ActionMetadata metadata{"Set record automation", true, false};
    static constexpr auto fields()
    {
        return std::make_tuple(field("enabled", &SetRecordAutomationAction::enabled));
    }
};

struct SetAutomationModeAction
{
    juce::int32 mode = 0;
    ActionMetadata metadata{"Set automation mode", true, false};
    static constexpr auto fields() { return std::make_tuple(field("mode", &SetAutomationModeAction::mode)); }
};

// Elements of the list payloads above.
template <> struct RecordFields<Corvane::TempoPoint>
{
    static constexpr auto get()
    {
        using T = Corvane::TempoPoint;
        return std::make_tuple(field("beat", &T::beat), field("bpm", &T::bpm), field("ramp", &T::ramp),
                               clampedField("curve", &T::curve, -1.0, 1.0),
                               field("scurve", &T::scurve, FieldRule::omitIfDefault));
    }
};

template <> struct RecordFields<Corvane::MeterPoint>
{
    static constexpr auto get()
    {
        using T = Corvane::MeterPoint;
        return std::make_tuple(field("bar", &T::bar), field("numerator", &T::numerator),
                               field("denominator", &T::denominator),
                               field("color", &T::color, FieldRule::omitIfDefault));
    }
};

template <> struct RecordFields<MarkerState>
{
    static constexpr auto get()
    {
        using T = MarkerState;
        return std::make_tuple(field("beat", &T::beat), field("name", &T::name),
                               field("comment", &T::comment, FieldRule::omitIfDefault),
                               field("color", &T::color, FieldRule::omitIfDefault));
    }
};

template <> struct RecordFields<Corvane::HarmonyScaleEvent>
{
    static constexpr auto get()
    {
        using T = Corvane::HarmonyScaleEvent;
        return std::make_tuple(field("beat", &T::startBeat), field("root", &T::root),
                               field("scaleId", &T::scaleId));
    }
};

template <> struct RecordFields<Corvane::HarmonyChordEvent>
{
    static constexpr auto get()
    {
        using T = Corvane::HarmonyChordEvent;
        return std::make_tuple(field("id", &T::id), field("beat", &T::startBeat),
                               field("length", &T::lengthBeats), field("root", &T::root),
                               field("qualityId", &T::quality),
                               field("bass", &T::bass, FieldRule::omitIfNegative),
                               field("inversion", &T::inversion, FieldRule::omitIfDefault));
    }
};
} // namespace CorvaneStore
