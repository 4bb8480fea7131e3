#pragma once

#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"
#include "Corvane/Common/PropertyReaders.h"

#include <vector>

namespace CorvaneStore
{
// Automation points and lanes. trackIndex -1 addresses the master bus lanes
// (except for the two visibility actions).
//
// A record made in code starts zeroed, but a payload that lacks a key reads
// the lane "volume", a value of 0.5 or an enabled lane: the readExtra hooks
// below re-read those keys with their payload fallbacks.
namespace AutomationPayload
{
inline void readParameterId(juce::String& target, const juce::var& payload)
{
    target = readStringProperty(payload, "parameterId", "volume");
}
} // namespace AutomationPayload

struct AddAutomationPointAction
{
    juce::int32 trackIndex = 0;
    juce::String parameterId;
    double beatPosition = 0.0;
    float value = 0.0f;
    ActionMetadata metadata{"Add automation point", true, false};
    static constexpr auto fields()
    {
        using A = AddAutomationPointAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("parameterId", &A::parameterId),
                               field("beatPosition", &A::beatPosition), field("value", &A::value));
    }
    static void writeExtra(const AddAutomationPointAction&, juce::DynamicObject&) {}
    static void readExtra(AddAutomationPointAction& a, const juce::var& payload)
    {
        AutomationPayload::readParameterId(a.parameterId, payload);
        a.value = readFloatProperty(payload, "value", 0.5f);
    }
};

struct MoveAutomationPointAction
{
    juce::int32 trackIndex = 0;
    juce::String parameterId;
    juce::int32 pointIndex = 0;
    double newBeatPosition = 0.0;
    float newValue = 0.0f;
    ActionMetadata metadata{"Move automation point", true, true};
    static constexpr auto fields()
    {
        using A = MoveAutomationPointAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("parameterId", &A::parameterId),
                               field("pointIndex", &A::pointIndex),
                               field("newBeatPosition", &A::newBeatPosition),
                               field("newValue", &A::newValue));
    }
    static void writeExtra(const MoveAutomationPointAction&, juce::DynamicObject&) {}
    static void readExtra(MoveAutomationPointAction& a, const juce::var& payload)
    {
        AutomationPayload::readParameterId(a.parameterId, payload);
        a.newValue = readFloatProperty(payload, "newValue", 0.5f);
    }
};

struct SetAutomationPointCurveAction
{
    juce::int32 trackIndex = 0;
    juce::String parameterId;
    juce::int32 pointIndex = 0;
    float curve = 0.0f;
    ActionMetadata metadata{"Set automation curve", true, true};
    static constexpr auto fields()
    {
        using A = SetAutomationPointCurveAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("parameterId", &A::parameterId),
                               field("pointIndex", &A::pointIndex), field("curve", &A::curve));
    }
    static void writeExtra(const SetAutomationPointCurveAction&, juce::DynamicObject&) {}
    static void readExtra(SetAutomationPointCurveAction& a, const juce::var& payload)
    {
        AutomationPayload::readParameterId(a.parameterId, payload);
    }
};

struct SetAutomationPointShapeAction
{
    juce::int32 trackIndex = 0;
    juce::String parameterId;
    juce::int32 pointIndex = 0;
    juce::int32 shape = 0;
    ActionMetadata metadata{"Set automation point shape", true, false};
    static constexpr auto fields()
    {
        using A = SetAutomationPointShapeAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("parameterId", &A::parameterId),
                               field("pointIndex", &A::pointIndex), field("shape", &A::shape));
    }
    static void writeExtra(const SetAutomationPointShapeAction&, juce::DynamicObject&) {}
    static void readExtra(SetAutomationPointShapeAction& a, const juce::var& payload)
    {
        AutomationPayload::readParameterId(a.parameterId, payload);
    }
};

struct ReplaceAutomationRangeAction
{
    juce::int32 trackIndex = 0;
    juce::String parameterId;
    double startBeat = 0.0;
    double endBeat = 0.0;
    // Kept in payload order; the reducer sorts and fits them to the range.
    std::vector<AutomationPointState> points;
    ActionMetadata metadata{"Write automation", true, false};
    static constexpr auto fields()
    {
        using A = ReplaceAutomationRangeAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("parameterId", &A::parameterId),
                               field("startBeat", &A::startBeat), field("endBeat", &A::endBeat),
                               field("points", &A::points));
    }
    static void writeExtra(const ReplaceAutomationRangeAction&, juce::DynamicObject&) {}
    static void readExtra(ReplaceAutomationRangeAction& a, const juce::var& payload)
    {
        AutomationPayload::readParameterId(a.parameterId, payload);
    }
};

struct DeleteAutomationPointAction
{
    juce::int32 trackIndex = 0;
    juce::String parameterId;
    double beatPosition = 0.0;
    // -1: the point is found by beatPosition.
    juce::int32 pointIndex = -1;
    ActionMetadata metadata{"Delete automation point", true, false};
    static constexpr auto fields()
    {
        using A = DeleteAutomationPointAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("parameterId", &A::parameterId),
                               field("beatPosition", &A::beatPosition),
                               field("pointIndex", &A::pointIndex, FieldRule::omitIfNegative));
    }
    static void writeExtra(const DeleteAutomationPointAction&, juce::DynamicObject&) {}
    static void readExtra(DeleteAutomationPointAction& a, const juce::var& payload)
    {
        AutomationPayload::readParameterId(a.parameterId, payload);
    }
};

struct CollapseColocatedAutomationPointsAction
{
    juce::int32 trackIndex = 0;
    juce::String parameterId;
    double beatPosition = 0.0;
    juce::int32 keepPointIndex = 0;
    ActionMetadata metadata{"Merge automation point", true, false};
    static constexpr auto fields()
    {
        using A = CollapseColocatedAutomationPointsAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("parameterId", &A::parameterId),
                               field("beatPosition", &A::beatPosition),
                               field("keepPointIndex", &A::keepPointIndex));
    }
    static void writeExtra(const CollapseColocatedAutomationPointsAction&, juce::DynamicObject&) {}
    static void readExtra(CollapseColocatedAutomationPointsAction& a, const juce::var& payload)
    {
        AutomationPayload::readParameterId(a.parameterId, payload);
    }
};

struct SimplifyAutomationLaneAction
{
    juce::int32 trackIndex = 0;
    juce::String parameterId;
    double epsilon = 0.01;
    ActionMetadata metadata{"Simplify automation", true, false};
    static constexpr auto fields()
    {
        using A = SimplifyAutomationLaneAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("parameterId", &A::parameterId),
                               field("epsilon", &A::epsilon));
    }
    static void writeExtra(const SimplifyAutomationLaneAction&, juce::DynamicObject&) {}
    static void readExtra(SimplifyAutomationLaneAction& a, const juce::var& payload)
    {
        AutomationPayload::readParameterId(a.parameterId, payload);
    }
};

struct QuantizeAutomationLaneAction
{
    juce::int32 trackIndex = 0;
    juce::String parameterId;
    double snapBeats = 0.25;
    ActionMetadata metadata{"Quantize automation", true, false};
    static constexpr auto fields()
    {
        using A = QuantizeAutomationLaneAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("parameterId", &A::parameterId),
                               field("snapBeats", &A::snapBeats));
    }
    static void writeExtra(const QuantizeAutomationLaneAction&, juce::DynamicObject&) {}
    static void readExtra(QuantizeAutomationLaneAction& a, const juce::var& payload)
    {
        AutomationPayload::readParameterId(a.parameterId, payload);
    }
};

struct SetAutomationVisibleAction
{
    juce::int32 trackIndex = 0;
    bool visible = false;
    ActionMetadata metadata{"Toggle automation", false, false};
    static constexpr auto fields()
    {
        using A = SetAutomationVisibleAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("visible", &A::visible));
    }
};

struct SetVisibleAutomationParamAction
{
    juce::int32 trackIndex = 0;
    juce::String parameterId;
    ActionMetadata metadata{"Select automation parameter", false, false};
    static constexpr auto fields()
    {
        using A = SetVisibleAutomationParamAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("parameterId", &A::parameterId));
    }
    static void writeExtra(const SetVisibleAutomationParamAction&, juce::DynamicObject&) {}
    static void readExtra(SetVisibleAutomationParamAction& a, const juce::var& payload)
    {
        AutomationPayload::readParameterId(a.parameterId, payload);
    }
};

struct ClearAutomationLaneAction
{
    juce::int32 trackIndex = 0;
    juce::String parameterId;
    ActionMetadata metadata{"Clear automation lane", true, false};
    static constexpr auto fields()
    {
        using A = ClearAutomationLaneAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("parameterId", &A::parameterId));
    }
    static void writeExtra(const ClearAutomationLaneAction&, juce::DynamicObject&) {}
    static void readExtra(ClearAutomationLaneAction& a, const juce::var& payload)
    {
        AutomationPayload::readParameterId(a.parameterId, payload);
    }
};

struct SetAutomationLaneEnabledAction
{
    juce::int32 trackIndex = 0;
    juce::String parameterId;
    bool enabled = false;
    ActionMetadata metadata{"Toggle automation lane", true, false};
    static constexpr auto fields()
    {
        using A = SetAutomationLaneEnabledAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex), field("parameterId", &A::parameterId),
                               field("enabled", &A::enabled));
    }
    static void writeExtra(const SetAutomationLaneEnabledAction&, juce::DynamicObject&) {}
    static void readExtra(SetAutomationLaneEnabledAction& a, const juce::var& payload)
    {
        AutomationPayload::readParameterId(a.parameterId, payload);
        a.enabled = readBoolProperty(payload, "enabled", true);
    }
};

struct RenameAutomationLaneAction
{
    juce::int32 trackIndex = 0;
    juce::String oldParameterId;
    juce::String newParameterId;
    ActionMetadata metadata{"Rename automation lane", true, false};
    static constexpr auto fields()
    {
        using A = RenameAutomationLaneAction;
        return std::make_tuple(field("trackIndex", &A::trackIndex),
                               field("oldParameterId", &A::oldParameterId),
                               field("newParameterId", &A::newParameterId));
    }
};

} // namespace CorvaneStore
