#pragma once

#include "Corvane/Music/MeterMap.h"

#include <juce_core/juce_core.h>

#include <array>
#include <utility>

// Two quantizers: the record-quantize grid that snaps recorded note starts to
// straight and/or triplet lines of their bar, and the piano roll's note
// quantize with strength and swing. Pure functions; callers own the notes.
namespace Corvane
{
// Record-quantize divisions. Any value outside 1..8 behaves as off.
enum class GridDivision : int
{
    off = 0,
    quarter = 1,
    eighth = 2,
    eighthTriplet = 3,
    eighthAndTriplet = 4,
    sixteenth = 5,
    sixteenthTriplet = 6,
    sixteenthAndTriplet = 7,
    thirtySecond = 8,
};

// All nine divisions in menu order.
std::array<GridDivision, 9> allGridDivisions();
// Short name, also the stored form ("off", "1/8T", "1/16+T").
juce::String gridDivisionName(GridDivision division);
// Menu name ("No Quantization", "1/8 + 1/8T").
juce::String quantizeDivisionName(GridDivision division);
// (straight, triplet) grid lines per quarter-note beat; 0 means none.
std::pair<int, int> gridDivisionSteps(GridDivision division);
// The division whose short name equals the trimmed text exactly, else the
// fallback.
GridDivision parseGridDivision(const juce::String& text, GridDivision fallback);

// Snaps recorded beats to the grid lines of their bar. Lines restart at every
// bar line, so odd meters never push a note past the next bar.
struct RecordQuantizeGrid
{
    GridDivision division = GridDivision::off;
    MeterMap meterMap;
    bool wrapInLoop = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;

    // Nearest grid line or bar end; negative beats count as 0 unless off.
    double snap(double beat) const;
    // As snap, but a beat before the loop end that snaps onto it or past it
    // wraps to the loop start.
    double snapWrapped(double beat) const;
    // New (start, end): the start snapped and wrapped, the length kept (a
    // note recorded across the loop seam counts the loop length in).
    std::pair<double, double> snapNoteSpan(double start, double end) const;
};

enum class QuantizeTarget : int
{
    start = 0,
    startAndEnd = 1,
    end = 2,
    length = 3,
};

// The piano roll's quantize choice.
struct QuantizeSettings
{
    // The roll's grid id; 0 follows the roll's snap. Its step length is the
    // caller's business.
    int value = 0;
    QuantizeTarget target = QuantizeTarget::start; // out of range counts as start
    int strength = 100;                            // percent, 1..100
    int swing = 50;                                // percent, 50 (straight)..75
};

bool isDefaultQuantizeSettings(const QuantizeSettings& settings);
bool sameQuantizeSettings(const QuantizeSettings& a, const QuantizeSettings& b);
QuantizeSettings sanitizeQuantizeSettings(const QuantizeSettings& settings);

// "start", "startAndEnd", "end", "length"; "start" when out of range.
juce::String quantizeTargetId(QuantizeTarget target);
// Exact match of an id, else the fallback.
QuantizeTarget parseQuantizeTarget(const juce::String& text, QuantizeTarget fallback);

// Attributes "value", "target", "strength", "swing", in that order.
void writeQuantizeSettingsXml(juce::XmlElement& element, const QuantizeSettings& settings);
// Defaults for a null element; values read back clamped.
QuantizeSettings readQuantizeSettingsXml(const juce::XmlElement* element);
// A plain optionally signed integer attribute, else the fallback.
int readIntAttribute(const juce::XmlElement& element, const juce::String& name, int fallback);

// Positions relative to a grid origin chosen by the caller. Every odd grid
// line is delayed by (2 * swing / 100 - 1) * step, swing clamped to 50..75.
double nearestSwungGridPoint(int swing, double position, double step);
// The first swung grid line after the position.
double nextSwungGridPoint(int swing, double position, double step);
// New (start, end) of one note quantized to the swung grid with the
// settings' target and strength; a note never collapses to zero length.
std::pair<double, double> quantizeNoteSpan(const QuantizeSettings& settings, double start, double end,
                                           double step);
} // namespace Corvane
