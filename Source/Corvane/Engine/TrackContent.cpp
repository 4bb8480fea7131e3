#include "Corvane/Engine/TrackContent.h"

#include <atomic>

namespace
{
std::atomic<std::int64_t> contentIdCounter{1};
}

TrackContent::BeatsStepData::BeatsStepData()
{
    for (int row = 0; row < 24; ++row)
    {
        for (int step = 0; step < 64; ++step)
        {
            beatsGrid[row][step] = false;
            beatsVelocity[row][step] = 1.0f;
            beatsPan[row][step] = 0.0f;
        }
    }
}

TrackContent::TrackContent() : uniqueId(contentIdCounter.fetch_add(1)) {}

std::int64_t TrackContent::takeContentId() noexcept
{
    return contentIdCounter.fetch_add(1);
}
