#include "Corvane/Engine/InstrumentModulation.h"

#include "Corvane/Engine/ModulationRoutines.h"
#include "Corvane/Engine/Track.h"
#include "Corvane/Engine/TrackRender.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Corvane
{
namespace
{
// The hosted instrument's parameters the bridge modulates, or 0.
int modulatedParameterCount(Track& track, const VstModulationBridge::ActiveFlagSet*& flags) noexcept
{
    flags = nullptr;
    auto* bridge = track.instrumentModulationBridge.get();
    auto* instrument = track.instrument;
    if (bridge == nullptr || instrument == nullptr || bridge->getInstance() != instrument ||
        track.instrumentQuarantined.load(std::memory_order_acquire) ||
        track.instrumentGuarded.load(std::memory_order_acquire))
        return 0;
    flags = bridge->activeFlags.current();
    if (flags == nullptr || flags->setCount < 1)
        return 0;
    return std::min({instrument->getParameters().size(), static_cast<int>(bridge->values.size()),
                     static_cast<int>(flags->flags.size())});
}

void writeBridgeValues(Track& track, const VstModulationBridge::ActiveFlagSet& flags, int n) noexcept
{
    const auto& parameters = track.instrument->getParameters();
    const auto& values = track.instrumentModulationBridge->values;
    for (int i = 0; i < n; ++i)
        if (flags.flags[static_cast<size_t>(i)] != 0)
            setHostedParameterFromEngine(*parameters[i], values[static_cast<size_t>(i)]);
}
} // namespace

void applyInstrumentModulators(const TrackRenderJob& job, const juce::MidiBuffer& trackMidi) noexcept
{
    if (!job.isValid())
        return;
    auto& track = *job.track;
    const auto& context = *job.context;
    auto& engine = track.modulatorEngine;
    engine.setTransport(static_cast<float>(context.tempo), context.startBeats, context.rolling != 0);
    engine.processMidi(trackMidi);
    engine.advanceBlock(context.numSamples);

    const VstModulationBridge::ActiveFlagSet* flags = nullptr;
    const int n = modulatedParameterCount(track, flags);
    if (n > 0)
    {
        const auto& parameters = track.instrument->getParameters();
        auto& values = track.instrumentModulationBridge->values;
        for (int i = 0; i < n; ++i)
            if (flags->flags[static_cast<size_t>(i)] != 0)
                values[static_cast<size_t>(i)] = parameters[i]->getValue();
    }
    engine.applyToTargets();
    if (n > 0)
        writeBridgeValues(track, *flags, n);
}

void restoreInstrumentModulators(const TrackRenderJob& job) noexcept
{
    if (!job.isValid())
        return;
    auto& track = *job.track;
    track.modulatorEngine.restoreTargets();
    const VstModulationBridge::ActiveFlagSet* flags = nullptr;
    if (const int n = modulatedParameterCount(track, flags); n > 0)
        writeBridgeValues(track, *flags, n);
}
} // namespace Corvane
