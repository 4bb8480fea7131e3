#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <memory>
#include <vector>

// The processing half of every built-in MIDI effect. The engine's MIDI-effect
// slot owns one processor and runs it on the audio thread once per block; the
// message thread talks to it through its JSON state and named commands.
namespace Corvane
{
// One entry of a MIDI effect's parameter table: what automation and
// modulation write, and the range a normalised value maps onto.
struct ParameterSpec
{
    juce::String id;
    float* target = nullptr;
    float min = 0.0f;
    float max = 1.0f;
    const void* companion = nullptr;
    // 1 logarithmic, anything else linear.
    juce::int32 curve = 0;

    float valueForNormalised(float normalised) const noexcept;
};

// What the engine tells a MIDI effect about the transport before each block.
struct MidiEffectTransportInfo
{
    bool playing = false;
    double positionBeats = 0.0;
    bool suspended = false;
    bool live = true;
    bool onPlayBlocked = false;
};

class InternalMidiEffectProcessor
{
public:
    static constexpr int maxParameters = 256;

    InternalMidiEffectProcessor();
    virtual ~InternalMidiEffectProcessor();

    InternalMidiEffectProcessor(const InternalMidiEffectProcessor&) = delete;
    InternalMidiEffectProcessor& operator=(const InternalMidiEffectProcessor&) = delete;

    virtual void prepare(double sampleRate, int maximumBlockSize) = 0;
    // Replaces the block's events (positions 0 .. numSamples - 1) with the output.
    virtual void process(juce::MidiBuffer& midi, int numSamples, double bpm, double positionBeats) = 0;
    virtual void reset() = 0;
    virtual void setState(const juce::var& state) = 0;
    virtual juce::var getState() const = 0;
    virtual void applyPendingState();
    virtual juce::var handleCommand(const juce::String& command, const juce::var& args);
    virtual void setTransportInfo(const MidiEffectTransportInfo& info);
    // Writes up to maxTargets names into out (which may be null) and returns
    // how many there are, which may be more.
    virtual int getMidiRouteTargets(juce::String* out, int maxTargets);

    // MIDI the effect sends elsewhere this block, for the engine to deliver
    // right after the effect ran (none by default).
    struct RoutedMidi
    {
        const juce::uint8* data = nullptr;
        int size = 0;
        int samplePosition = 0;
        // 0 a track by name, 1 an external MIDI output by name.
        int kind = 0;
        const juce::String* name = nullptr;
        bool loopBack = false;
    };
    virtual int routedMidiCount() const noexcept { return 0; }
    virtual bool routedMidiAt(int index, RoutedMidi& out) const noexcept
    {
        juce::ignoreUnused(index, out);
        return false;
    }
    virtual void finishRoutedMidi() noexcept {}
    virtual const std::vector<ParameterSpec>& getParameters() const;

    // Automation of one block, driven by the engine on the audio thread:
    // begin, one apply per value, end.
    void beginAutomationBlock() noexcept;
    // False when no parameter of the first 256 has the id.
    bool applyAutomationValue(juce::StringRef parameterId, float normalised) noexcept;
    void endAutomationBlock() noexcept;

    // Installed by the chain sync; called when getMidiRouteTargets changes.
    std::function<void()> onRoutingChanged;
    // True at construction so the first block picks up the state.
    std::atomic<bool> stateChangedFlag{true};
    // Normalised automation value per parameter, -1 when not automated.
    std::array<float, maxParameters> automationValues;
    std::bitset<maxParameters> automatedThisBlock;
    std::bitset<maxParameters> automatedLastBlock;
    // Holders of a plain pointer test it first; false from destruction on.
    std::shared_ptr<std::atomic<bool>> aliveFlag;

protected:
    // A full table ignores the registration.
    void addParameter(const juce::String& id, float* target, float min, float max, juce::int32 curve = 0);

private:
    std::vector<ParameterSpec> parameters;
};

// A MIDI effect whose settings are one plain record. The message thread
// publishes each new state into one of three slots; the audio thread claims
// the newest slot and reads it in place, so the writer never touches the
// slot being read and the audio thread never copies or frees a string.
// State provides static fromVar and toVar.
template <typename State> class StatefulMidiEffectProcessor : public InternalMidiEffectProcessor
{
public:
    void setState(const juce::var& state) override
    {
        auto next = State::fromVar(state);
        messageState = next;
        const auto published = publishedSlot.load();
        const auto reading = readerSlot.load();
        auto slot = 0;
        while (slot == published || slot == reading)
            ++slot;
        stateSlots[static_cast<size_t>(slot)] = std::move(next);
        publishedSlot.exchange(slot);
        markStateChanged();
    }

    juce::var getState() const override { return messageState.toVar(); }

    virtual void markStateChanged() {}

protected:
    // Audio thread: the newest published state, held until the next claim.
    const State& claimState() noexcept
    {
        auto slot = publishedSlot.load();
        for (;;)
        {
            readerSlot.exchange(slot);
            const auto again = publishedSlot.load();
            if (again == slot)
                break;
            slot = again;
        }
        return stateSlots[static_cast<size_t>(slot)];
    }

    // Claims the newest state when one was published since the last call.
    const State* takeChangedState() noexcept
    {
        if (!stateChangedFlag.exchange(false))
            return nullptr;
        return &claimState();
    }

    State messageState;
    std::array<State, 3> stateSlots;
    std::atomic<int> publishedSlot{0};
    std::atomic<int> readerSlot{-1};
};

// Rounds halves away from zero, as every effect does for its whole settings.
// Values that are not finite give 0; the result is kept within +-2^30.
inline int roundHalfAway(double value) noexcept
{
    if (!std::isfinite(value))
        return 0;
    value = std::clamp(value, -1073741824.0, 1073741824.0);
    return static_cast<int>(value < 0.0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

// Reads of one event of a MIDI buffer straight from its bytes, so that no
// message (and no copy of a long system-exclusive message) is made.
struct MidiEvent
{
    const juce::uint8* data = nullptr;
    int size = 0;
    int position = 0;

    explicit MidiEvent(const juce::MidiMessageMetadata& m) noexcept
        : data(m.data), size(m.numBytes), position(m.samplePosition)
    {
    }

    int status() const noexcept { return size > 0 ? data[0] : 0; }
    int kind() const noexcept { return status() & 0xF0; }
    bool hasChannel() const noexcept { return status() >= 0x80 && status() < 0xF0; }
    // 1 to 16; 0 for messages without one.
    int channel() const noexcept { return hasChannel() ? (status() & 0x0F) + 1 : 0; }
    int data1() const noexcept { return size > 1 ? data[1] & 0x7F : 0; }
    int data2() const noexcept { return size > 2 ? data[2] & 0x7F : 0; }
    bool isNoteOn() const noexcept { return size >= 3 && kind() == 0x90 && data2() > 0; }
    // Note-offs, and note-ons with velocity 0.
    bool isNoteOff() const noexcept
    {
        return size >= 3 && (kind() == 0x80 || (kind() == 0x90 && data2() == 0));
    }
    bool isController() const noexcept { return size >= 3 && kind() == 0xB0; }
    bool isController(int number) const noexcept { return isController() && data1() == number; }
    bool isAllNotesOrSoundOff() const noexcept { return isController(123) || isController(120); }
    bool isAftertouch() const noexcept { return size >= 3 && kind() == 0xA0; }
    bool isChannelPressure() const noexcept { return size >= 2 && kind() == 0xD0; }
    bool isPitchWheel() const noexcept { return size >= 3 && kind() == 0xE0; }
    bool isProgramChange() const noexcept { return size >= 2 && kind() == 0xC0; }
};

// The buffer an effect assembles one block's output in. Events arriving in
// position order are appended at the end: JUCE's addEvent searches from the
// buffer's start each time, which makes filling a dense block quadratic.
class MidiScratchBuffer
{
public:
    void ensureSize(size_t bytes) { buffer.ensureSize(bytes); }
    void clear() noexcept
    {
        buffer.clear();
        lastPosition = std::numeric_limits<int>::min();
    }
    void add(const juce::uint8* bytes, int size, int position);
    // Hands the output to the block's buffer and keeps the block's storage.
    void swapInto(juce::MidiBuffer& midi) noexcept
    {
        midi.swapWith(buffer);
        buffer.clear();
        lastPosition = std::numeric_limits<int>::min();
    }
    const juce::MidiBuffer& events() const noexcept { return buffer; }

private:
    juce::MidiBuffer buffer;
    int lastPosition = std::numeric_limits<int>::min();
};

// Adds a three-byte channel message.
inline void addShortMessage(MidiScratchBuffer& buffer, int status, int data1, int data2, int position)
{
    const juce::uint8 bytes[3]{static_cast<juce::uint8>(status), static_cast<juce::uint8>(data1 & 0x7F),
                               static_cast<juce::uint8>(data2 & 0x7F)};
    buffer.add(bytes, 3, position);
}

inline void addShortMessage(juce::MidiBuffer& buffer, int status, int data1, int data2, int position)
{
    const juce::uint8 bytes[3]{static_cast<juce::uint8>(status), static_cast<juce::uint8>(data1 & 0x7F),
                               static_cast<juce::uint8>(data2 & 0x7F)};
    buffer.addEvent(bytes, 3, position);
}

inline void addEventCopy(MidiScratchBuffer& buffer, const MidiEvent& event, int position)
{
    buffer.add(event.data, event.size, position);
}

// Room for the events an effect adds in one block; made in prepare.
inline constexpr size_t scratchBufferBytes = 32768;
} // namespace Corvane
