#include "Corvane/Devices/Instruments/OrchestraInstrument.h"

#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Devices/Instruments/OrchestraSfzLibrary.h"
#include "Corvane/Devices/Instruments/SfzInstrumentProcessor.h"

#include <cmath>

namespace Corvane
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

std::uint64_t bitOf(int note) noexcept
{
    return std::uint64_t{1} << (note & 63);
}

// Values stored as read, but never ones that are not finite.
float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace

SfzInstrumentConfig OrchestraInstrument::createSlotConfig()
{
    SfzInstrumentConfig config;
    config.name = "orchestra_slot";
    config.title = "Orchestra";
    config.sampleFolder = orchestraSfzDirectory().getFullPathName();
    config.defaultVariantIndex = 0;
    config.defaultVoiceCount = 32;
    config.defaultReverb = 0.0f;
    config.usesMixerStrips = false;
    config.preferredPanelHeight = 280;
    config.hasReleaseControl = false;
    config.viewKind = 0;
    config.findSfzFile = [](const juce::String& name) { return findOrchestraSfzFile(name); };
    return config;
}

OrchestraInstrument::OrchestraInstrument()
{
    const auto config = createSlotConfig();
    for (int i = 0; i < numSlots; ++i)
    {
        auto& slot = slots[static_cast<size_t>(i)];
        slot = std::make_unique<SfzInstrumentProcessor>(config);
        slot->setReverbUserValue(0.0f);
        slot->clearInitialState();
        slotHasSfz[static_cast<size_t>(i)].store(false);
        slotGains[static_cast<size_t>(i)] = gainBlock[static_cast<size_t>(i)] = 1.0f;
        slotPans[static_cast<size_t>(i)] = panBlock[static_cast<size_t>(i)] = 0.0f;
        slotActivity[static_cast<size_t>(i)].store(0);
        for (int w = 0; w < 2; ++w)
        {
            soundingNotes[static_cast<size_t>(i)][static_cast<size_t>(w)].store(0);
            noteOnRequests[static_cast<size_t>(i)][static_cast<size_t>(w)].store(0);
            noteOffRequests[static_cast<size_t>(i)][static_cast<size_t>(w)].store(0);
        }
        previewNote[static_cast<size_t>(i)].store(-1);
        previewSamplesLeft[static_cast<size_t>(i)].store(0);
        channelMidi[static_cast<size_t>(i)].ensureSize(4096);
    }
    addParameter("masterLevel", &masterLevelDb, &masterLevelBlock, linearScale, -60.0f, 6.0f);
    for (int i = 0; i < numSlots; ++i)
    {
        addParameter("vol/" + juce::String(i), &slotGains[static_cast<size_t>(i)],
                     &gainBlock[static_cast<size_t>(i)], linearScale, 0.0f, 2.0f);
        addParameter("pan/" + juce::String(i), &slotPans[static_cast<size_t>(i)],
                     &panBlock[static_cast<size_t>(i)], linearScale, -1.0f, 1.0f);
    }
    scratch.setSize(2, blockSize);
}

OrchestraInstrument::~OrchestraInstrument()
{
    for (int i = numSlots - 1; i >= 0; --i)
        slots[static_cast<size_t>(i)].reset();
}

juce::String OrchestraInstrument::getDisplayName() const
{
    return "Orchestra";
}

void OrchestraInstrument::prepare(double newSampleRate, int maximumBlockSize)
{
    if (std::isfinite(newSampleRate) && newSampleRate > 0.0)
        sampleRate.store(newSampleRate);
    blockSize = juce::jmax(1, maximumBlockSize);
    for (auto& slot : slots)
        slot->prepare(sampleRate.load(), blockSize);
    if (scratch.getNumChannels() != 2 || scratch.getNumSamples() != blockSize)
        scratch.setSize(2, blockSize);
}

void OrchestraInstrument::setHeld(int slot, int note, bool held) noexcept
{
    auto& word = soundingNotes[static_cast<size_t>(slot)][static_cast<size_t>(note / 64)];
    if (held)
        word.fetch_or(bitOf(note));
    else
        word.fetch_and(~bitOf(note));
}

void OrchestraInstrument::clearHeld(int slot) noexcept
{
    for (auto& word : soundingNotes[static_cast<size_t>(slot)])
        word.store(0);
}

void OrchestraInstrument::reset()
{
    for (int i = 0; i < numSlots; ++i)
    {
        slots[static_cast<size_t>(i)]->reset();
        clearHeld(i);
    }
}

void OrchestraInstrument::setNonRealtime(bool nonRealtime)
{
    for (auto& slot : slots)
        slot->setNonRealtime(nonRealtime);
}

void OrchestraInstrument::process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    if (!buffer.hasBeenCleared())
        buffer.clear();
    for (auto& channel : channelMidi)
        channel.clear();

    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 1)
            continue;
        const int status = metadata.data[0];
        if (status < 0x80 || status >= 0xF0)
            continue;
        const int slot = status & 0x0F;
        channelMidi[static_cast<size_t>(slot)].addEvent(metadata.data, metadata.numBytes,
                                                        metadata.samplePosition);
        if (metadata.numBytes < 3)
            continue;
        const int type = status & 0xF0;
        const int d1 = metadata.data[1] & 0x7F;
        const int d2 = metadata.data[2] & 0x7F;
        if (type == 0x90 && d2 > 0)
        {
            slotActivity[static_cast<size_t>(slot)].store(1, relaxed);
            setHeld(slot, d1, true);
        }
        else if (type == 0x80 || type == 0x90)
            setHeld(slot, d1, false);
        else if (type == 0xB0 && (d1 == 123 || d1 == 120))
            clearHeld(slot);
    }

    for (int i = 0; i < numSlots; ++i)
    {
        const auto index = static_cast<size_t>(i);
        auto& on = noteOnRequests[index];
        auto& off = noteOffRequests[index];
        if (!slotHasSfz[index].load(relaxed))
        {
            for (int w = 0; w < 2; ++w)
            {
                on[static_cast<size_t>(w)].exchange(0);
                off[static_cast<size_t>(w)].exchange(0);
            }
            previewNote[index].store(-1, relaxed);
            previewSamplesLeft[index].store(0, relaxed);
            continue;
        }
        auto& events = channelMidi[index];
        const std::uint64_t offs[2] = {off[0].exchange(0), off[1].exchange(0)};
        const std::uint64_t ons[2] = {on[0].exchange(0), on[1].exchange(0)};
        bool started = false;
        for (int note = 0; note < 128; ++note)
            if ((offs[note / 64] & bitOf(note)) != 0)
            {
                events.addEvent(juce::MidiMessage::noteOff(i + 1, note), 0);
                setHeld(i, note, false);
            }
        for (int note = 0; note < 128; ++note)
            if ((ons[note / 64] & bitOf(note)) != 0)
            {
                events.addEvent(juce::MidiMessage::noteOn(i + 1, note, static_cast<juce::uint8>(100)), 0);
                setHeld(i, note, true);
                started = true;
            }
        if (started)
            slotActivity[index].store(1, relaxed);

        const int left = previewSamplesLeft[index].load(relaxed);
        if (left > 0)
        {
            if (n < left)
                previewSamplesLeft[index].store(left - n, relaxed);
            else
            {
                const int note = previewNote[index].load(relaxed);
                if (note >= 0 && note < 128)
                {
                    events.addEvent(juce::MidiMessage::noteOff(i + 1, note), juce::jmax(0, n - 1));
                    setHeld(i, note, false);
                }
                previewSamplesLeft[index].store(0, relaxed);
            }
        }

        scratch.setSize(2, n, false, false, true);
        scratch.clear();
        slots[index]->process(scratch, events);
        if (scratch.hasBeenCleared())
            continue;
        const float v = gainBlock[index];
        const float p = panBlock[index];
        const double angle =
            p < -1.0f ? 0.0 : (juce::jmin(p, 1.0f) + 1.0) * 0.5 * juce::MathConstants<double>::halfPi;
        if (buffer.getNumChannels() >= 2 && scratch.getNumChannels() >= 2)
        {
            buffer.addFrom(0, 0, scratch, 0, 0, n, v * static_cast<float>(std::cos(angle)));
            buffer.addFrom(1, 0, scratch, 1, 0, n, v * static_cast<float>(std::sin(angle)));
        }
        else
            for (int c = 0; c < juce::jmin(buffer.getNumChannels(), scratch.getNumChannels()); ++c)
                buffer.addFrom(c, 0, scratch, c, 0, n, v);
    }

    const float level = masterLevelBlock;
    const float target = level <= -99.999f ? 0.0f : std::pow(10.0f, level / 20.0f);
    if (buffer.getNumChannels() > 0 && n > 0 && !buffer.hasBeenCleared())
        buffer.applyGainRamp(0, n, previousMasterGain, target);
    previousMasterGain = target;
}

void OrchestraInstrument::setState(const juce::var& state)
{
    storeRelaxed(masterLevelDb, finiteOr(readFloatProperty(state, "masterLevelDb", 0.0f), 0.0f));
    const int version = state.isObject() ? (readIntProperty(state, "releaseVersion", 1) < 2 ? 1 : 2) : 2;
    releaseVersion.store(version);
    for (auto& slot : slots)
        slot->setReleaseVersion(version);
    const auto* channels = readVarProperty(state, "channels").getArray();
    if (channels == nullptr)
        return;
    for (int i = 0; i < juce::jmin(numSlots, channels->size()); ++i)
    {
        const auto& channel = channels->getReference(i);
        const auto index = static_cast<size_t>(i);
        storeRelaxed(slotGains[index], finiteOr(readFloatProperty(channel, "volume", 1.0f), 1.0f));
        storeRelaxed(slotPans[index], finiteOr(readFloatProperty(channel, "pan", 0.0f), 0.0f));
        const auto file = readStringProperty(channel, "sfzFile", {});
        if (file == slotSfzNames[index])
            continue;
        slotSfzNames[index] = file;
        slotHasSfz[index].store(file.isNotEmpty());
        if (file.isNotEmpty())
            slots[index]->loadSfzByName(file);
    }
}

juce::var OrchestraInstrument::getState()
{
    auto* object = new juce::DynamicObject();
    juce::var result(object);
    juce::Array<juce::var> channels;
    for (int i = 0; i < numSlots; ++i)
    {
        const auto index = static_cast<size_t>(i);
        auto* channel = new juce::DynamicObject();
        channel->setProperty("sfzFile", slotSfzNames[index]);
        channel->setProperty("volume", loadRelaxed(slotGains[index]));
        channel->setProperty("pan", loadRelaxed(slotPans[index]));
        channels.add(juce::var(channel));
    }
    object->setProperty("channels", channels);
    object->setProperty("masterLevelDb", loadRelaxed(masterLevelDb));
    if (releaseVersion.load() != 1)
        object->setProperty("releaseVersion", releaseVersion.load());
    return result;
}
} // namespace Corvane
