#pragma once

#include <juce_core/juce_core.h>

// Tolerant readers of one property of a JSON object: anything missing, of
// the wrong kind or unreadable yields the caller's fallback.
int readIntProperty(const juce::var& object, const juce::String& key, int fallback);
juce::int64 readInt64Property(const juce::var& object, const juce::String& key, juce::int64 fallback);
float readFloatProperty(const juce::var& object, const juce::String& key, float fallback);
double readDoubleProperty(const juce::var& object, const juce::String& key, double fallback);
bool readBoolProperty(const juce::var& object, const juce::String& key, bool fallback);
juce::String readStringProperty(const juce::var& object, const juce::String& key,
                                const juce::String& fallback);

// The property as it is, or void when the value is no object or lacks it.
juce::var readVarProperty(const juce::var& object, const juce::String& key);
