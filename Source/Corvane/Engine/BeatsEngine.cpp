#include "Corvane/Engine/BeatsEngine.h"

BeatsEngine::OutputRoutingSnapshot::OutputRoutingSnapshot()
{
    for (auto& row : rows)
        row = {-1};
}

BeatsEngine::BeatsEngine()
    : outputRouting(std::make_shared<const OutputRoutingSnapshot>()),
      midiOut(std::make_shared<const BeatsCommon::BeatsMidiOutSettings>())
{
}

BeatsEngine::~BeatsEngine()
{
    *alive = false;
}

void BeatsEngine::prepareToPlay(double newSampleRate, int maximumBlockSize)
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;
    renderSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    if (maximumBlockSize <= 0)
        return;
    // The row buffers are sized here, so the render only grows them for a
    // wider main buffer.
    {
        const juce::SpinLock::ScopedLockType scoped(lock);
        if (rowMix.getNumSamples() < maximumBlockSize)
            rowMix.setSize(std::max(2, rowMix.getNumChannels()), maximumBlockSize, false, true, true);
        for (auto& output : rowOutputs)
            if (output.getNumSamples() < maximumBlockSize)
                output.setSize(2, maximumBlockSize, false, true, true);
    }
    if (scratch.getNumChannels() >= 2 && scratch.getNumSamples() >= maximumBlockSize)
        return;
    scratch.setSize(juce::jmax(2, scratch.getNumChannels()),
                    juce::jmax(maximumBlockSize, scratch.getNumSamples()), false, false, true);
}

void BeatsEngine::resetVoices()
{
    const juce::SpinLock::ScopedLockType scoped(lock);
    for (auto& row : voices)
        for (auto& voice : row)
            voice = Voice{};
}

bool BeatsEngine::tryResetVoices() noexcept
{
    const juce::SpinLock::ScopedTryLockType scoped(lock);
    if (!scoped.isLocked())
        return false;
    for (auto& row : voices)
        for (auto& voice : row)
            voice = Voice{};
    return true;
}

std::vector<std::int64_t> BeatsEngine::getDrumOutputTargets(int row) const
{
    if (row < 0 || row >= maxDrums)
        return {-1};
    const auto snapshot = outputRouting.load();
    if (snapshot == nullptr || snapshot->rows[static_cast<size_t>(row)].empty())
        return {-1};
    return snapshot->rows[static_cast<size_t>(row)];
}

int BeatsEngine::drumOutputTargets(int row, std::int64_t* buffer, int capacity) const
{
    if (buffer == nullptr || capacity < 1 || row < 0)
        return 0;
    if (row >= maxDrums)
    {
        buffer[0] = -1;
        return 1;
    }
    const auto snapshot = outputRouting.load();
    if (snapshot == nullptr)
        return 0;
    const auto& targets = snapshot->rows[static_cast<size_t>(row)];
    const int count = juce::jmin(capacity, static_cast<int>(targets.size()));
    for (int i = 0; i < count; ++i)
        buffer[i] = targets[static_cast<size_t>(i)];
    return count;
}

void BeatsEngine::setDrumOutputTargets(int row, std::vector<std::int64_t> targets)
{
    if (row < 0 || row >= maxDrums)
        return;
    auto next = std::make_shared<OutputRoutingSnapshot>(*outputRouting.load());
    next->rows[static_cast<size_t>(row)] = std::move(targets);
    outputRouting.store(std::move(next));
    if (onChanged)
        onChanged();
}

BeatsCommon::BeatsMidiOutSettings BeatsEngine::getMidiOutSettings() const
{
    const auto settings = midiOut.load();
    return settings != nullptr ? *settings : BeatsCommon::BeatsMidiOutSettings{};
}

void BeatsEngine::setMidiOutSettings(const BeatsCommon::BeatsMidiOutSettings& settings)
{
    midiOut.store(std::make_shared<const BeatsCommon::BeatsMidiOutSettings>(settings));
}

namespace
{
template <typename T, size_t N>
bool pushFifo(juce::AbstractFifo& fifo, std::array<T, N>& slots, const T& value) noexcept
{
    const auto scope = fifo.write(1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;
    slots[static_cast<size_t>(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = value;
    return true;
}

template <typename T, size_t N>
bool popFifo(juce::AbstractFifo& fifo, std::array<T, N>& slots, T& value) noexcept
{
    const auto scope = fifo.read(1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;
    auto& slot = slots[static_cast<size_t>(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    value = std::move(slot);
    return true;
}
} // namespace

void BeatsEngine::setRow(int row, Row settings)
{
    if (row < 0 || row >= maxDrums)
        return;
    Row old;
    {
        const juce::SpinLock::ScopedLockType scoped(lock);
        old = std::move(rows[static_cast<size_t>(row)]);
        rows[static_cast<size_t>(row)] = std::move(settings);
        for (auto& voice : voices[row])
            voice = Voice{};
    }
    // The old samples are released here, outside the lock.
}

void BeatsEngine::setKitGain(float gain)
{
    const juce::SpinLock::ScopedLockType scoped(lock);
    kitGain = gain;
}

void BeatsEngine::setPolyphony(int voiceCount)
{
    const juce::SpinLock::ScopedLockType scoped(lock);
    polyphony = juce::jlimit(0, voicesPerRow, voiceCount);
}

bool BeatsEngine::queueAuditionHit(int row, float velocity, float pan) noexcept
{
    return pushFifo(auditionFifo, auditionSlots, AuditionHit{row, velocity, pan});
}

bool BeatsEngine::popAuditionHit(AuditionHit& hit) noexcept
{
    return popFifo(auditionFifo, auditionSlots, hit);
}

void BeatsEngine::pushHeldNote(const HeldNote& note) noexcept
{
    pushFifo(heldFifo, heldSlots, note);
}

bool BeatsEngine::popHeldNote(HeldNote& note) noexcept
{
    return popFifo(heldFifo, heldSlots, note);
}

void BeatsEngine::pushStepNote(const StepNote& note) noexcept
{
    pushFifo(stepFifo, stepSlots, note);
}

bool BeatsEngine::popStepNote(StepNote& note) noexcept
{
    return popFifo(stepFifo, stepSlots, note);
}

int BeatsEngine::hitCount(int row) const noexcept
{
    return row >= 0 && row < maxDrums ? hitCounters[static_cast<size_t>(row)].load() : 0;
}
