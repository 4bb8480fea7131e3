#pragma once

#include "Corvane/Store/AppState.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace CorvaneStore
{
// What a parameter's normalised 0..1 means; scaleKind 0 linear, 1 logarithmic.
struct AutomationTargetRange
{
    bool found = false;
    float min = 0.0f;
    float max = 1.0f;
    juce::int32 scaleKind = 0;
    // A plug-in slot: its parameter ranges are not visible to us.
    bool hosted = false;
};

struct AutomationParameterDescriptor
{
    juce::String id;
    float min = 0.0f;
    float max = 1.0f;
    juce::int32 scaleKind = 0;
};

// One device of the live engine as the migration sees it.
struct AutomationDevice
{
    bool hosted = false;
    std::vector<AutomationParameterDescriptor> parameters;
};

// The engine's devices; only the live engine knows parameter ranges.
// Every lookup answers nothing when the slot or track does not exist.
class AutomationRangeSource
{
public:
    virtual ~AutomationRangeSource() = default;
    virtual std::optional<AutomationDevice> masterEffect(int slot) const = 0;
    // Whether engine track slot trackIndex (0..127) holds a track.
    virtual bool hasTrack(int trackIndex) const = 0;
    // The track's built-in instrument (nothing for none or a plug-in).
    virtual std::optional<AutomationDevice> instrument(int trackIndex) const = 0;
    virtual std::optional<AutomationDevice> trackEffect(int trackIndex, int slot) const = 0;
    virtual std::optional<AutomationDevice> trackMidiEffect(int trackIndex, int slot) const = 0;
};

struct AutomationMigrationCounts
{
    std::uint32_t linearLanesConverted = 0;
    std::uint32_t lanesNotUpdatable = 0;
    std::uint32_t drumVolumeRescaled = 0;
    std::uint32_t instrumentLevelsConverted = 0;

    // Two words: (A converted | not updatable << 32), (B | C << 32).
    std::pair<std::uint64_t, std::uint64_t> toWords() const;
};

// Brings the state's automation from value space 0..2 to 3 in place; a state
// already above 2 is left untouched with zero counts.
AutomationMigrationCounts migrateAutomationValueSpace(AppState& state, const AutomationRangeSource& engine);

AutomationTargetRange resolveAutomationTargetRange(const AutomationRangeSource& engine, int trackIndex,
                                                   const juce::String& parameterId);

bool isNamedDeviceParameter(const juce::String& parameterId);

// The first descriptor named parameterName; a missing device or name gives the defaults.
AutomationTargetRange findDeviceParameterRange(const std::optional<AutomationDevice>& device,
                                               const juce::String& parameterName);

// What the project load logs and reports for the counts: log lines and
// issues as (title, detail), each only for a count above 0.
struct AutomationMigrationReport
{
    std::vector<juce::String> logLines;
    std::vector<std::pair<juce::String, juce::String>> issues;
};

AutomationMigrationReport describeAutomationMigration(const AutomationMigrationCounts& counts);
} // namespace CorvaneStore
