#pragma once

#include "Corvane/Store/Automation/AutomationValueSpaceMigration.h"

class HostAudioProcessor;

namespace Corvane
{
// The live engine's devices as the automation value-space migration sees
// them: parameter ranges of built-in instruments, effects and MIDI effects,
// and plug-in slots marked hosted. Read on the thread that loads, after the
// first sync pass, while the engine mutex keeps the slots still.
class EngineAutomationRanges : public CorvaneStore::AutomationRangeSource
{
public:
    explicit EngineAutomationRanges(HostAudioProcessor& engine) : engine(engine) {}

    std::optional<CorvaneStore::AutomationDevice> masterEffect(int slot) const override;
    bool hasTrack(int trackIndex) const override;
    std::optional<CorvaneStore::AutomationDevice> instrument(int trackIndex) const override;
    std::optional<CorvaneStore::AutomationDevice> trackEffect(int trackIndex, int slot) const override;
    std::optional<CorvaneStore::AutomationDevice> trackMidiEffect(int trackIndex, int slot) const override;

private:
    HostAudioProcessor& engine;
};
} // namespace Corvane
