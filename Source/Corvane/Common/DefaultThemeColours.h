#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Corvane
{
} // namespace Corvane
