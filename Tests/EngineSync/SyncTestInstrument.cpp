#include "Corvane/Devices/Instruments/InternalInstrumentRegistry.h"

namespace
{
// A silent built-in instrument that keeps the state it was given.
class SyncTestInstrument : public Corvane::InternalInstrumentProcessor
{
public:
    void prepare(double, int) override {}
    void process(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}
    void setState(const juce::var& next) override { state = next; }
    juce::var getState() override { return state; }
    juce::String getDisplayName() const override { return "Sync test"; }

private:
    juce::var state;
};

const bool registered = []
{
    Corvane::InternalInstrumentDescriptor descriptor;
    descriptor.id = "sync-test-instrument";
    descriptor.shortName = "Sync test";
    descriptor.factory = [] { return std::make_unique<SyncTestInstrument>(); };
    Corvane::InternalInstrumentRegistry::registerInstrument(descriptor);
    return true;
}();
} // namespace
