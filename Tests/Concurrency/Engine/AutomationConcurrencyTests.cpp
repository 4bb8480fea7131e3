// Automation and modulation beside the message thread: lanes, write masks,
// modulator settings and target tables republished while blocks render on
// the worker pool, and the panel reading the modulators' outputs. Run under
// ThreadSanitizer.

#include "Corvane/Devices/Effects/InternalEffectProcessor.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/RenderWorkerPool.h"
#include "Corvane/Engine/TransportMutationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
class ModulatedGain : public Corvane::InternalEffectProcessor
{
public:
    ModulatedGain() { addParameter("gain", &gain, 0, 0.0f, 2.0f); }
    void prepare(double, int) override {}
    void process(juce::AudioBuffer<float>& buffer) override { buffer.applyGain(gain); }
    void reset() override {}
    void setState(const juce::var&) override {}
    juce::var getState() const override { return {}; }
    float gain = 1.0f;
};

AutomationLane lane(const juce::String& id, float a, float b)
{
    AutomationLane result;
    result.parameterId = id;
    result.points = {{0.0, a, 0.0f, 0}, {8.0, b, 0.3f, 2}};
    return result;
}
} // namespace

TEST(AutomationConcurrency, LanesAndModulatorsChangeWhileBlocksRender)
{
    HostAudioProcessor engine;
    engine.setWorkerThreadCount(4);
    engine.prepareToPlay(48000.0, 256);
    engine.idleSkipEnabled = false;
    std::vector<EffectSlot*> slots;
    for (int t = 0; t < 8; ++t)
    {
        auto* track = engine.trackSlots[static_cast<size_t>(t)].get();
        track->type.store(1);
        {
            Track::ContentsModifyGuard guard(track);
            auto* clip = new TrackContent();
            clip->type = 1;
            clip->lengthBeats = 64.0;
            auto source = std::make_shared<juce::AudioBuffer<float>>(2, 48000);
            source->clear();
            source->setSample(0, 10, 0.5f);
            clip->sampleBuffer = source;
            clip->sampleRate = 48000.0;
            clip->sampleLoaded = true;
            track->contents.add(clip);
        }
        auto* slot = new EffectSlot();
        slot->isInternal = true;
        slot->internalProcessor = std::make_unique<ModulatedGain>();
        slot->prepare(256, 48000.0);
        {
            const juce::SpinLock::ScopedLockType scoped(track->effectSlotsLock);
            track->effectSlots.add(slot);
        }
        track->publishEffectChain();
        engine.workerPool->seedCostEstimate(t, 400);
        slots.push_back(slot);
    }
    {
        const Corvane::SanctionedMutationScope sanctioned;
        engine.play();
    }

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread device(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                buffer.clear();
                engine.processBlock(buffer, midi);
                blocks.fetch_add(1);
            }
        });

    float panelSum = 0.0f;
    for (int round = 0; round < 300; ++round)
    {
        const int t = round % 8;
        auto& track = *engine.trackSlots[static_cast<size_t>(t)];
        {
            const juce::SpinLock::ScopedLockType scoped(track.automationLanesLock);
            track.automationLanes = {lane("volume", 0.5f, 0.001f * round), lane("effect:0:gain", 0.2f, 0.9f),
                                     lane("instrument:midi:modwheel", 0.0f, 1.0f)};
        }
        track.publishAutomationLanes();

        auto* slot = slots[static_cast<size_t>(t)];
        auto settings = std::make_shared<ModulatorEngine::Settings>();
        settings->slots[0].type =
            round % 3 == 0 ? ModulatorEngine::oscillator : ModulatorEngine::midiController;
        settings->slots[0].injectionCounter = round;
        settings->slots[0].injectedValue = 0.3f;
        settings->slots[1].type = ModulatorEngine::envelope;
        settings->slots[1].resetCounter = round;
        slot->modulatorEngine.publishSettings(settings);
        auto table = std::make_shared<ModulatorEngine::TargetTable>();
        auto* effect = static_cast<ModulatedGain*>(slot->internalProcessor.get());
        table->rows[0].targets[0] = {&effect->gain, 0.5f, 0.0f, 2.0f, 1, nullptr, 0};
        table->rows[0].count = round % 4 == 0 ? 0 : 1;
        slot->modulatorEngine.publishTargets(table);
        panelSum +=
            slot->modulatorEngine.slotValue(0) + static_cast<float>(slot->modulatorEngine.slotCurrentStep(2));

        if (round % 10 == 0)
        {
            {
                const juce::SpinLock::ScopedLockType scoped(engine.masterAutomationLanesLock);
                engine.masterAutomationLanes = {lane("master:volume", 0.6f, 0.001f * round)};
            }
            engine.publishMasterAutomationLanes();
            engine.publishAutomationWriteMask({{t, round % 20 == 0 ? "volume" : "pan"}});
        }
        std::this_thread::yield();
    }
    while (blocks.load() < 50)
        std::this_thread::yield();
    stop.store(true);
    device.join();
    EXPECT_TRUE(std::isfinite(panelSum));
    EXPECT_GE(blocks.load(), 50);
}
