#pragma once

#include <juce_core/juce_core.h>

namespace Corvane
{
// Deep comparison of JSON values: arrays element by element, objects by
// property names in order and their values.
bool jsonEquals(const juce::var& a, const juce::var& b);
} // namespace Corvane
