#pragma once

#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"

namespace CorvaneStore
{
// Automation points and lanes.

struct AddAutomationPointAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct MoveAutomationPointAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetAutomationPointCurveAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetAutomationPointShapeAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct ReplaceAutomationRangeAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct DeleteAutomationPointAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct CollapseColocatedAutomationPointsAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SimplifyAutomationLaneAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct QuantizeAutomationLaneAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetAutomationVisibleAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetVisibleAutomationParamAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct ClearAutomationLaneAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetAutomationLaneEnabledAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct RenameAutomationLaneAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

} // namespace CorvaneStore
