#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// The built-in automatable parameters of a track (volume, pan, surround,
// MIDI controllers, singer controls): their names, the text of a lane's
// normalised value, the reading of a typed value and the position of zero.
// Also the generic text rules for ranged, logarithmic and percentage device
// parameters. Pure functions, safe on any thread.
namespace Corvane
{
struct SingerParameter
{
    const char* id;
    const char* displayName;
    float defaultValue; // normalised
};

// The seven singer controls, built once on first use.
const std::array<SingerParameter, 7>& singerParameterTable();

// True for every id beginning with "singer:", listed or not.
bool isSingerParameterId(const juce::String& id);
// The table's name, or the id itself when the table lacks it.
juce::String singerParameterDisplayName(const juce::String& id);

// Name of a built-in id; empty for any other id (ids match case-sensitively).
juce::String builtinParameterDisplayName(const juce::String& id);

// A readable name made from a device parameter id: "filterCutoff" gives
// "Filter Cutoff", "pitch_delta_cents" gives "Pitch delta cents".
juce::String prettifyParameterId(const juce::String& id);

// The ids whose values are formatted and read here: volume, pan, pitch bend,
// mod wheel, aftertouch, poly aftertouch and controllers.
bool isBuiltinValueParameter(const juce::String& id);

// Value text of a built-in value id at the normalised value; empty for any
// other id so the caller falls back to its own rules.
juce::String formatBuiltinParameterValue(const juce::String& id, double normalisedValue);

// "-6.0 dB", "0.0 dB", "-inf dB".
juce::String formatGainDb(double linearGain);
// "Center", "L 50%", "R 100%" for a pan of -1..1.
juce::String formatPanValue(double pan);
// "50%" for 0.5.
juce::String formatPercentValue(double normalisedValue);
// The parameter's value at the normalised position, linear or logarithmic.
juce::String formatRangedParameterValue(bool logarithmic, double normalisedValue, double minimum,
                                        double maximum);
// Fewer decimals for larger numbers, trailing zeros dropped: 12.345 gives
// "12.3", 100.4 gives "100".
juce::String formatParameterNumber(double value);

// Normalised value of a typed text for a built-in value id, or nothing.
std::optional<float> parseBuiltinParameterValue(const juce::String& id, const juce::String& text);
std::optional<float> parseRangedParameterValue(const juce::String& text, bool logarithmic, double minimum,
                                               double maximum);
// "50%", "50" and "0.5" all give 0.5.
std::optional<float> parsePercentValue(const juce::String& text);
// The first decimal number in the text ("L 50%" gives 50, "abc-5" gives -5);
// no exponent form.
std::optional<double> parseFirstNumber(const juce::String& text);

// Normalised value that stands for zero on a built-in id's scale, or nothing.
std::optional<float> builtinParameterZeroPosition(const juce::String& id);
// Normalised position of the value 0 within minimum..maximum.
float rangeZeroPosition(double minimum, double maximum);
} // namespace Corvane
