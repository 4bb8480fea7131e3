#include "Corvane/Engine/TrackRenderScratch.h"

namespace Corvane
{
void TrackRenderScratch::setSize(TrackRenderScratch& area, std::uint32_t channelCount,
                                 std::uint32_t blockLength, std::uint32_t wideChannelCount)
{
    const auto bufferChannels = static_cast<int>(std::max(channelCount, wideChannelCount));
    const auto length = static_cast<int>(blockLength);
    area.wide.setSize(bufferChannels, length, false, true, true);
    area.main.setSize(std::max(2, static_cast<int>(channelCount)), length, false, true, true);
    area.fade.setSize(2, length, false, true, true);
    area.instrument.setSize(std::max(2, static_cast<int>(std::max(channelCount, wideChannelCount))), length,
                            false, true, true);
    for (auto& aux : area.aux)
        aux.setSize(2, wideChannelCount > 2 ? length : 0, false, true, true);
    area.trackMidi.ensureSize(midiBytes);
    area.effectMidi.ensureSize(midiBytes);
    area.channels = channelCount;
    area.samples = blockLength;
    area.wideChannels = wideChannelCount;
}

void TrackRenderScratch::beginBlock(int numChannels, int numSamples) noexcept
{
    if (main.getNumChannels() != numChannels || main.getNumSamples() != numSamples)
        main.setSize(numChannels, numSamples, false, false, true);
    if (!main.hasBeenCleared())
        main.clear();
    trackMidi.clear();
    effectMidi.clear();
    meterCount = 0;
    meterOverflow = 0;
    loadCount = 0;
    loadOverflow = 0;
    instrumentLoad = -1.0f;
    resetFlag = false;
    midiOut.clear();
    routedMidi.count = 0;
    routedMidi.overflow = 0;
    auxProduced.fill(0);
    noteStopHandled = 0;
    noteStopSoft = 0;
    noteStopSpared = 0;
    endSample = -1;
}

void TrackRenderScratch::addMeter(EffectSlot* slot, int index, float level0, float level1, int mode) noexcept
{
    if (meterCount >= slotListCapacity)
    {
        ++meterOverflow;
        return;
    }
    meters[static_cast<size_t>(meterCount++)] = {slot, index, level0, level1, mode};
}

void TrackRenderScratch::addLoad(EffectSlot* slot, int index, float load) noexcept
{
    if (loadCount >= slotListCapacity)
    {
        ++loadOverflow;
        return;
    }
    loads[static_cast<size_t>(loadCount++)] = {slot, index, load};
}
} // namespace Corvane
