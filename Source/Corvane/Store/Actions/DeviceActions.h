#pragma once

#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"

namespace CorvaneStore
{
// Instruments and track effect chains.

struct LoadInstrumentAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct LoadEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct AddEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct RemoveInstrumentAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct LoadInternalInstrumentAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetInternalInstrumentStateAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetInternalInstrumentVisualStateAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetInstrumentModulatorStateAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct RemoveEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct PasteEffectSlotsAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct MoveEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetEffectPropertiesAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetEffectColorAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetEffectMuteAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetEffectSoloAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetEffectSidechainSourceAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetInstrumentAuxOutputTargetsAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetInstrumentSidechainSourceAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetEffectIconAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct AddInternalEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetInternalEffectStateAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetEffectModulatorStateAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetEffectModulatorsOpenAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetInstrumentModulatorsOpenAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetInternalEffectCollapsedAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetVSTEffectCollapsedAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetInternalEffectBypassAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

} // namespace CorvaneStore
