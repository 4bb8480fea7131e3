#pragma once

#include <juce_core/juce_core.h>

namespace Corvane
{
// Structural equality of stored JSON states: arrays element by element,
// objects property by property in order (the same properties in another
// order are unequal), anything else by plain var equality.
bool jsonEquals(const juce::var& a, const juce::var& b);
} // namespace Corvane
