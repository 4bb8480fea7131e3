#pragma once

#include "Corvane/Store/Actions/ActionFields.h"
#include "Corvane/Store/Actions/ActionMetadata.h"
#include "Corvane/Store/AppState.h"

namespace CorvaneStore
{
// MIDI-effect chains and the master effect chain.

struct SetMidiEffectModulatorsOpenAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMasterEffectModulatorsOpenAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct AddMidiEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct LoadMidiEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct RemoveMidiEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct MoveMidiEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct PasteMidiEffectSlotsAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMidiEffectStateAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMidiEffectBypassAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMidiEffectSoloAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMidiEffectCollapsedAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMidiEffectColorAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMidiEffectModulatorStateAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct LoadMasterEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct AddMasterEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct RemoveMasterEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct PasteMasterEffectSlotsAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct MoveMasterEffectAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMasterEffectPropertiesAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMasterEffectMuteAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMasterEffectSoloAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMasterInternalEffectStateAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMasterEffectModulatorStateAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMasterInternalEffectCollapsedAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

struct SetMasterVSTEffectCollapsedAction
{
    ActionMetadata metadata{"", true, false};
    static constexpr auto fields() { return std::tuple<>(); }
};

} // namespace CorvaneStore
