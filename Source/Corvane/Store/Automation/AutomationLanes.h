#pragma once

#include "Corvane/Store/AppState.h"

// Breakpoint envelopes: the one interpolation rule that playback, drawing and
// hit testing share, and the edits of a lane's point list. Points stay
// ascending by beat; equal beats keep their order (every sort is stable).
// Segment k runs from point k to point k+1 and takes the shape and curve of
// point k; shapes are 0 bend (power curve), 1 hold, 2 S-curve.
//
// The functions over `AutomationPoints&` change the list they are given; the
// ones over a lane make its shared list private first and only when they
// change something, so states kept for undo never see the edit.
namespace CorvaneStore
{
namespace AutomationShape
{
constexpr juce::int32 bend = 0;
constexpr juce::int32 hold = 1;
constexpr juce::int32 sCurve = 2;
} // namespace AutomationShape

// Curve 0 and shape bend; a NaN curve counts as shaped.
bool isPlainAutomationPoint(const AutomationPointState& point);

// 0.5 without points, the first value before the first point and the last
// value from the last point on.
float automationValueAtBeat(const AutomationPoints& points, double beat);
float automationValueAtBeat(const AutomationLaneState& lane, double beat);

// Replaces the points within 0.001 beats by one plain-curve point of the
// given shape (kept within 0..2) and the value clamped to 0..1. A beat or
// value that is not finite changes nothing.
void setAutomationPointAt(AutomationPoints& points, juce::int32 shape, double beat, float value);
void setAutomationPointAt(AutomationLaneState& lane, juce::int32 shape, double beat, float value);

// Removes every point strictly closer than the tolerance; true when any went.
bool removeAutomationPointsNear(AutomationPoints& points, double beat, double tolerance);
bool removeAutomationPointsNear(AutomationLaneState& lane, double beat, double tolerance);

bool removeAutomationPointAt(AutomationPoints& points, juce::int32 index);
bool removeAutomationPointAt(AutomationLaneState& lane, juce::int32 index);

// Lowest index strictly closer than the tolerance, or -1.
juce::int32 findAutomationPointNear(const AutomationPoints& points, double beat, double tolerance);

// Douglas-Peucker reduction in value units over each stretch of plain
// points; shaped points and the points that end their segments stay. With
// escalate, a pass that removes nothing is retried with the tolerance
// doubled up to 0.5. Returns the number of points removed; a tolerance that
// is not a positive finite number removes nothing.
juce::int32 simplifyAutomationPoints(AutomationPoints& points, bool escalate, double tolerance);
juce::int32 simplifyAutomationPoints(AutomationLaneState& lane, bool escalate, double tolerance);

// The grid beat a point snaps to: halves away from zero, never below 0;
// the beat itself when the product is not finite.
double quantizedAutomationBeat(double beat, double grid);

// Snaps every point to the grid and merges points that meet within 0.001
// beats: the later one wins unless only the earlier one is shaped. Returns
// the number merged away; a grid that is not a positive finite number
// changes nothing.
juce::int32 quantizeAutomationPoints(AutomationPoints& points, double grid);
juce::int32 quantizeAutomationPoints(AutomationLaneState& lane, double grid);

// Whether two lanes play alike: exact ids and flags, and pairwise points
// within 1e-9 beats and 1e-6 in value and curve with equal shapes. Finer
// than the store's change test, for views that must see every edit.
bool automationLanesEqual(const AutomationLaneState& a, const AutomationLaneState& b);
} // namespace CorvaneStore
