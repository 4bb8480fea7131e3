// The engine on the virtual test audio device with its loopback: a recorded
// take holds each metronome click the device's latency after it left the
// output, and placing the take back by that latency lines it up with the
// clicks on the timeline.

#include "Corvane/Diagnostics/TestAudioDevice.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Drives the engine from the device callback with the device input in the
// block's first channels, as the device's player would.
class EngineCallback : public juce::AudioIODeviceCallback
{
public:
    explicit EngineCallback(HostAudioProcessor& e) : engine(e) {}

    void audioDeviceAboutToStart(juce::AudioIODevice* device) override
    {
        block.setSize(2, device->getCurrentBufferSizeSamples());
    }
    void audioDeviceStopped() override {}
    void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                          int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext&) override
    {
        block.setSize(2, numSamples, false, false, true);
        block.clear();
        for (int c = 0; c < std::min(numInputs, 2); ++c)
            block.copyFrom(c, 0, inputs[c], numSamples);
        engine.processBlock(block, midi);
        for (int c = 0; c < numOutputs; ++c)
            juce::FloatVectorOperations::copy(outputs[c], block.getReadPointer(std::min(c, 1)), numSamples);
    }

private:
    HostAudioProcessor& engine;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
};
} // namespace

TEST(DeviceRecording, LoopbackClicksLandTheDeviceLatencyLateAndThePlacedTakeLinesUp)
{
    auto bus = std::make_shared<Corvane::TestHostIo::AudioBus>();
    Corvane::TestHostIo::AudioIODevice device(bus);
    juce::BigInteger channels;
    channels.setRange(0, 2, true);
    ASSERT_TRUE(device.open(channels, channels, 48000.0, 128).isEmpty());
    bus->setLoopback(true);
    const int latency = device.getInputLatencyInSamples() + device.getOutputLatencyInSamples();
    EXPECT_EQ(latency, 256);

    HostAudioProcessor engine;
    engine.prepareToPlay(48000.0, 128);
    engine.metronomeEnabled = true;
    engine.setPlayPositionSeconds(0.0);
    engine.play();
    ASSERT_EQ(engine.startAudioRecording({{0, 0, false}}, true, false, 30.0), 1);

    EngineCallback callback(engine);
    device.start(&callback);
    // Until the take holds 1.7 s (the device keeps a sound card's pace,
    // slower on a loaded machine).
    for (int wait = 0; wait < 3000 && engine.captureLaneFramesRecorded(0) < 82000; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    device.stop();
    device.close();
    ASSERT_TRUE(engine.stopAudioRecording());
    engine.stop();

    const auto take = engine.copyCaptureLaneTake(0);
    ASSERT_GT(take.getNumSamples(), 48000 * 3 / 2);
    const std::int64_t start = engine.recordStartSamples.load();
    EXPECT_EQ(start, 0);

    std::vector<float> recorded(take.getReadPointer(0), take.getReadPointer(0) + take.getNumSamples());
    const auto clicksInTake = EngineTest::onsets(recorded);
    // The device's first block was the take's first block and the timeline's
    // sample 0: click k left the output at device sample 24000 k.
    ASSERT_GE(clicksInTake.size(), 3u);
    for (size_t k = 0; k < clicksInTake.size(); ++k)
    {
        EXPECT_EQ(clicksInTake[k], static_cast<int>(k) * 24000 + latency) << k;
        const std::int64_t placed = start + clicksInTake[k] - latency;
        EXPECT_EQ(placed, static_cast<std::int64_t>(k) * 24000) << k;
    }
}
