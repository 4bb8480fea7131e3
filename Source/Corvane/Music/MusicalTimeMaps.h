#pragma once

#include "Corvane/Music/MeterMap.h"
#include "Corvane/Music/TempoMap.h"

namespace Corvane
{
// The tempo and meter maps of a project as one immutable pair, replaced
// whole when either changes.
struct MusicalTimeMaps
{
    TempoMap tempo;
    MeterMap meter;
};
} // namespace Corvane
