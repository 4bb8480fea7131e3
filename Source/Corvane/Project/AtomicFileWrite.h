#pragma once

#include <juce_core/juce_core.h>

// Writes a whole file so that the old file is replaced only by a complete
// new one: the bytes go to a temporary file in the same folder, are flushed
// to the disk and then renamed over the target. A process killed at any
// moment leaves the old file or the new one, never a mix.
namespace Corvane
{
bool replaceFileAtomically(const juce::File& target, const void* data, size_t numBytes);
// UTF-8 without a byte-order mark.
bool replaceFileAtomically(const juce::File& target, const juce::String& text);

// The name the temporary file of a write to the target starts with; what
// follows it is random.
juce::String atomicWriteTemporaryPrefix(const juce::File& target);
} // namespace Corvane
