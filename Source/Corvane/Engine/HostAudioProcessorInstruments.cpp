#include "Corvane/Common/RtSanity.h"
#include "Corvane/Devices/Instruments/InternalInstrumentProcessor.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Plugins/PluginInstanceLifecycle.h"

namespace
{
constexpr int maxAuxBuses = 16;

// 0 for a missing or disabled bus, else its last enabled layout's width.
int busChannelCount(juce::AudioPluginInstance& instance, int index)
{
    auto* bus = instance.getBus(false, index);
    if (bus == nullptr || !bus->isEnabled())
        return 0;
    return bus->getLastEnabledLayout().size();
}

int summedOutputLayoutChannels(juce::AudioPluginInstance& instance)
{
    int total = 0;
    for (int b = 0; b < instance.getBusCount(false); ++b)
        if (auto* bus = instance.getBus(false, b))
            total += bus->getCurrentLayout().size();
    return total;
}

juce::String nameOf(const juce::AudioPluginInstance* instance, const char* none)
{
    return instance != nullptr ? instance->getName() : juce::String(none);
}
} // namespace

void HostAudioProcessor::requestStereoMainOutput(juce::AudioPluginInstance& instance)
{
    if (instance.getBusCount(false) < 1)
        return;
    auto layout = instance.getBusesLayout();
    if (layout.outputBuses.isEmpty())
        return;
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::stereo();
    instance.setBusesLayout(layout);
}

bool HostAudioProcessor::enableInstrumentAuxOutputBuses(juce::AudioPluginInstance& instance)
{
    const int count = instance.getBusCount(false);
    if (count < 2)
        return false;
    auto layout = instance.getBusesLayout();
    if (layout.outputBuses.size() != count)
        return false;
    bool changed = false;
    for (int b = 1; b < count; ++b)
    {
        auto* bus = instance.getBus(false, b);
        if (bus == nullptr || bus->isEnabled())
            continue;
        const auto last = bus->getLastEnabledLayout();
        if (last.size() < 1)
            continue;
        layout.outputBuses.getReference(b) = last;
        changed = true;
    }
    if (!changed)
        return false;
    if (instance.setBusesLayout(layout))
        return true;
    juce::Logger::writeToLog("[P6.3] instrument '" + instance.getName() +
                             "' refused to enable its aux output buses; multi-out routing unavailable");
    return false;
}

int HostAudioProcessor::prepareHostedInstrumentForRender(juce::AudioPluginInstance& instance,
                                                         juce::AudioPlayHead* playHead, int minimumOutputs,
                                                         int maxBlock, double rate)
{
    instance.setPlayHead(playHead);
    requestStereoMainOutput(instance);
    const int before =
        std::max({instance.getTotalNumOutputChannels(), summedOutputLayoutChannels(instance), minimumOutputs});
    instance.setPlayConfigDetails(0, before, rate, maxBlock);
    enableInstrumentAuxOutputBuses(instance);
    const int after = std::max(instance.getTotalNumOutputChannels(), summedOutputLayoutChannels(instance));
    if (rate > 0.0)
        instance.prepareToPlay(rate, maxBlock);
    return std::max(before, after);
}

void HostAudioProcessor::captureInstrumentAuxBusGeometry(juce::AudioPluginInstance* instance, Track& track)
{
    int count = 0;
    if (instance != nullptr && instance->getBusCount(false) > 0)
    {
        const int buses = instance->getBusCount(false);
        int offset = busChannelCount(*instance, 0);
        bool disabled = false;
        bool wide = false;
        for (int b = 1; b < buses; ++b)
        {
            const int channels = busChannelCount(*instance, b);
            if (channels <= 0)
                disabled = true;
            if (count < maxAuxBuses)
            {
                track.instrumentAuxBuses[static_cast<size_t>(count)] = {offset, std::max(channels, 0)};
                wide = wide || channels >= 3;
                ++count;
            }
            offset += std::max(channels, 0);
        }
        const auto prefix = "[P6.3] instrument '" + instance->getName();
        if (disabled)
            juce::Logger::writeToLog(prefix + "' has aux output buses that are DISABLED; they carry no audio and "
                                              "cannot be routed");
        if (buses >= maxAuxBuses + 2)
            juce::Logger::writeToLog(prefix + "' exposes " + juce::String(buses - 1) +
                                     " aux output buses; only the first " + juce::String(maxAuxBuses) +
                                     " are routable");
        if (wide)
            juce::Logger::writeToLog(prefix + "' has an aux output bus wider than stereo; routing its first pair only");
    }
    track.instrumentAuxBusCount = count;
}

void HostAudioProcessor::setInstrument(std::unique_ptr<juce::AudioPluginInstance>& instance)
{
    Corvane::RtSanity::check("HostAudioProcessor::setInstrument");
    const int index = std::clamp(currentTrackIndex.load(), 0, trackSlotCount - 1);
    juce::Logger::writeToLog("[INSTRUMENT] setInstrument called for track " + juce::String(index) + " with " +
                             nameOf(instance.get(), "null"));
    auto* track = trackSlots[static_cast<size_t>(index)].get();
    if (track == nullptr)
        return;
    const juce::String name = instance != nullptr ? instance->getName() : juce::String();

    int outputs = 2;
    if (instance != nullptr)
    {
        const int maxBlock = 4 * maxBlockSize.load();
        const double rate = currentSampleRate.load();
        juce::Logger::writeToLog("[PluginLoad] >>> setInstrument::prepare (sr=" + juce::String(rate) +
                                 " maxBs=" + juce::String(maxBlock) + ")");
        outputs = prepareHostedInstrumentForRender(*instance, this, std::max(stereoBlockBuffer.getNumChannels(), 2),
                                                   maxBlock, rate);
        juce::Logger::writeToLog("[PluginLoad] <<< setInstrument::prepare (outCh=" + juce::String(outputs) + ")");
    }
    ensureRenderScratchWideCapacity(outputs);
    const bool pending = instance != nullptr && deferInstrumentUntilEditor.load();

    juce::AudioPluginInstance* old = nullptr;
    bool wasCrashed = false;
    std::uint64_t generation = 0;
    {
        const juce::ScopedLock hold(engineMutex);
        wasCrashed = track->instrumentQuarantined.load();
        old = std::exchange(track->instrument, nullptr);
        if (instance != nullptr)
        {
            Corvane::PluginInstanceLifecycle::noteCreated(instance.get());
            track->instrument = instance.release();
            track->instrument->addListener(&latencyChangeListener);
        }
        track->instrumentName = name;
        track->instrumentOutputChannels.store(track->instrument != nullptr ? outputs : 2);
        if (outputs > track->largestInstrumentChannelCount.load())
            track->largestInstrumentChannelCount.store(outputs);
        captureInstrumentAuxBusGeometry(track->instrument, *track);
        track->hasInstrument.store(track->instrument != nullptr || track->internalInstrument != nullptr);
        track->instrumentQuarantined.store(false);
        track->instrumentCrashReported.store(false);
        track->instrumentGuarded.store(pending);
        generation = track->instrumentGeneration.fetch_add(1) + 1;
        track->refreshInstrumentModulationBridge();
        track->midiState.lastInstrumentGain = std::numeric_limits<float>::quiet_NaN();
    }

    if (pending)
    {
        std::weak_ptr<bool> alive = aliveFlag;
        juce::Timer::callAfterDelay(5000,
                                    [this, alive, index, track, generation]
                                    {
                                        const auto flag = alive.lock();
                                        if (flag == nullptr || !*flag)
                                            return;
                                        // The slot may hold another track by now.
                                        if (trackSlots[static_cast<size_t>(index)].get() != track ||
                                            track->instrumentGeneration.load() != generation)
                                            return;
                                        if (track->instrumentGuarded.exchange(false))
                                            juce::Logger::writeToLog(
                                                "[HostAudioProcessor] instrumentLoadingPending fallback cleared on "
                                                "track " +
                                                juce::String(index) + " - editor was not created within 5s");
                                    });
    }

    juce::Logger::writeToLog("[INSTRUMENT] Track " + juce::String(index) + " now has instrument: " +
                             nameOf(track->instrument, "(null)") + " (was: " + nameOf(old, "(null)") + ")");
    if (old != nullptr)
    {
        // A crashed instance is never called again, not even to release it.
        if (!wasCrashed)
        {
            old->removeListener(&latencyChangeListener);
            old->releaseResources();
        }
        Corvane::PluginInstanceLifecycle::release(old);
    }
    refreshLatencyPlanIfChanged();
}

void HostAudioProcessor::setInternalInstrument(int slot, std::unique_ptr<Corvane::InternalInstrumentProcessor> instrument,
                                               const juce::String& instrumentId)
{
    Corvane::RtSanity::check("HostAudioProcessor::setInternalInstrument");
    if (slot < 0 || slot >= trackSlotCount)
        return;
    auto* track = trackSlots[static_cast<size_t>(slot)].get();
    if (track == nullptr)
        return;
    const double rate = currentSampleRate.load();
    if (instrument != nullptr && rate > 0.0)
        instrument->prepare(rate, maxBlockSize.load());
    if (instrument != nullptr)
        instrument->onAuxOutputRoutingChanged = [this] { publishEngineGraph(); };
    {
        const juce::ScopedLock hold(engineMutex);
        std::swap(track->internalInstrument, instrument);
        track->internalInstrumentId = track->internalInstrument != nullptr ? instrumentId : juce::String();
        track->hasInstrument.store(track->instrument != nullptr || track->internalInstrument != nullptr);
        track->instrumentGeneration.fetch_add(1);
        track->midiState.clipNotes.clear();
        track->midiState.lastInstrumentGain = std::numeric_limits<float>::quiet_NaN();
    }
    // The previous instrument (now in `instrument`) is destroyed outside the lock.
    instrument.reset();
    publishEngineGraph();
}

bool HostAudioProcessor::refreshInstrumentAuxOutputBuses(int slot)
{
    Corvane::RtSanity::check("HostAudioProcessor::refreshInstrumentAuxOutputBuses");
    if (slot < 0 || slot >= trackSlotCount)
        return false;
    auto* track = trackSlots[static_cast<size_t>(slot)].get();
    if (track == nullptr || track->instrument == nullptr || track->instrumentQuarantined.load() ||
        currentSampleRate.load() <= 0.0 || maxBlockSize.load() <= 0)
        return false;
    auto& instance = *track->instrument;
    const int buses = instance.getBusCount(false);
    const int expected = buses < 1 ? 0 : std::min(buses, maxAuxBuses + 1) - 1;
    const int stored = std::min(track->instrumentAuxBusCount, maxAuxBuses);
    bool changed = expected != stored;
    if (!changed)
        for (int k = 0; k < expected; ++k)
        {
            const int channels = busChannelCount(instance, k + 1);
            if (channels <= 0 || channels != track->instrumentAuxBuses[static_cast<size_t>(k)].channelCount)
            {
                changed = true;
                break;
            }
        }
    if (!changed)
        return false;
    {
        const juce::ScopedLock hold(engineMutex);
        instance.releaseResources();
        const int outputs = prepareHostedInstrumentForRender(instance, this, 2, 4 * maxBlockSize.load(),
                                                             currentSampleRate.load());
        captureInstrumentAuxBusGeometry(&instance, *track);
        if (outputs > track->instrumentOutputChannels.load())
            track->instrumentOutputChannels.store(outputs);
        ensureRenderScratchWideCapacity(outputs);
    }
    refreshLatencyPlanIfChanged();
    return true;
}

void HostAudioProcessor::reapplyInstrumentAuxOutputBuses()
{
    Corvane::RtSanity::check("HostAudioProcessor::reapplyInstrumentAuxOutputBuses");
    for (int slot = 0; slot < trackSlotCount; ++slot)
        refreshInstrumentAuxOutputBuses(slot);
}

void HostAudioProcessor::reapplyHostedSidechainConfigs()
{
    Corvane::RtSanity::check("HostAudioProcessor::reapplyHostedSidechainConfigs");
    const double rate = getSampleRate();
    const int block = getBlockSize();
    if (block < 1 || rate <= 0.0)
        return;
    const juce::ScopedLock hold(engineMutex);
    auto reapply = [&](EffectSlot* slot)
    {
        if (slot == nullptr || slot->isInternal || slot->plugin == nullptr || slot->sidechainSourceId == 0)
            return;
        slot->reapplySidechainConfig(block, rate);
    };
    for (auto& track : trackSlots)
        if (track != nullptr)
            for (auto* slot : track->effectSlots)
                reapply(slot);
    for (auto* slot : masterEffectSlots)
        reapply(slot);
}

juce::StringArray HostAudioProcessor::takeInstrumentCrashReports()
{
    juce::StringArray reports;
    for (int slot = 0; slot < trackSlotCount; ++slot)
    {
        auto* track = trackSlots[static_cast<size_t>(slot)].get();
        if (track == nullptr || !track->instrumentQuarantined.load() || track->instrumentCrashReported.exchange(true))
            continue;
        const auto name = track->instrumentName.isNotEmpty() ? track->instrumentName : nameOf(track->instrument, "(unnamed)");
        reports.add("[INSTRUMENT] Instrument \"" + name + "\" on track " + juce::String(slot + 1) +
                    (track->trackName.isNotEmpty() ? " (" + track->trackName + ")" : juce::String()) +
                    " crashed and was disabled; the track is silent until the instrument is replaced.");
        juce::Logger::writeToLog(reports[reports.size() - 1]);
    }
    return reports;
}
