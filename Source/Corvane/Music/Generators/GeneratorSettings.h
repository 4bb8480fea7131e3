#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Corvane
{
class MeterMap;

// The player a notes clip carries ("generatorType"); values outside 1..4
// behave as no generator.
enum class GeneratorType : int
{
    none = 0,
    drummer = 1,
    bassist = 2,
    keys = 3,
    lead = 4
};

// One bar of the window a generator fills. start is in beats from the window
// origin (negative when the bar began before it); length is never below 0.25.
struct GeneratorBar
{
    double start = 0.0;
    double length = 4.0;
    int numerator = 4;
    int denominator = 4;

    bool operator==(const GeneratorBar&) const = default;
};

// Settings objects. Each function returns a new object; sanitising never
// modifies its input and keeps keys that belong to other players.
juce::var defaultDrummerSettings();
juce::var defaultBassistSettings();
juce::var defaultKeysSettings();
juce::var defaultLeadSettings();

juce::var sanitizeDrummerSettings(const juce::var& settings);
juce::var sanitizeBassistSettings(const juce::var& settings);
juce::var sanitizeKeysSettings(const juce::var& settings);
juce::var sanitizeLeadSettings(const juce::var& settings);

// Dispatch on the generator type (1..4); other types give void and a plain
// copy of the input respectively.
juce::var defaultGeneratorSettings(int generatorType);
juce::var sanitizeGeneratorSettings(int generatorType, const juce::var& settings);

// Catalogues; every index is clamped into range.
int drummerStyleCount();
juce::String drummerStyleName(int index);
// part 0 kick, 1 hi-hat, 2 percussion; any other part counts 1.
int drummerPatternCount(int style, int part);

// Also the number of keys patterns.
int bassStyleCount();
juce::String bassStyleName(int index);
int bassPatternCount(int style);
// A name only for the patterns of the rule-played "Classic" style; otherwise
// an empty (null) text.
juce::String bassPatternName(int style, int index);

// A fresh seed for a new variation: always 1..2147483647 and the same for the
// same input.
int nextGeneratorSeed(int seed);

// The bars covering [0, windowLength) of a window whose origin lies at song
// beat originBeat; empty for a window of 0 or less, at most 4096 bars.
std::vector<GeneratorBar> generatorBarGrid(const MeterMap& meter, double windowLength, double originBeat);

// Beats from beat to the same position phraseBars (1..16) bars later; at
// least 0.25.
double generatorPhraseLengthBeats(const MeterMap& meter, int phraseBars, double beat);
} // namespace Corvane
