#pragma once

#include "Corvane/Common/ArgbColour.h"
#include "Corvane/Store/AppState.h"

// The project file's JSON forms of single records, shared by the project
// document and by actions that carry whole tracks, clips or slots.
namespace CorvaneStore
{
juce::var trackToVar(const TrackState& track);

// The track type of a track object: a number 0 to 3 (others clamped) or
// exactly "sample", "beats" or "bus"; any other text, or no type, is an
// instrument track.
juce::int32 trackTypeFromVar(const juce::var& trackObject);
TrackState trackFromVar(const juce::var& value);

juce::var contentToVar(const ContentState& content);
ContentState contentFromVar(const juce::var& value);

juce::var effectSlotToVar(const EffectSlotState& slot);
EffectSlotState effectSlotFromVar(const juce::var& value);

juce::var midiEffectSlotToVar(const MidiEffectSlotState& slot);
MidiEffectSlotState midiEffectSlotFromVar(const juce::var& value);

juce::var freezeSlotToVar(const FreezeSlotState& slot);
FreezeSlotState freezeSlotFromVar(const juce::var& value);

juce::var automationPointToVar(const AutomationPointState& point);
AutomationPointState automationPointFromVar(const juce::var& value);

juce::var automationLaneToVar(const AutomationLaneState& lane);
AutomationLaneState automationLaneFromVar(const juce::var& value);

// Lanes as the project file stores them: "parameterId", "enabled", "points".
juce::var automationLanesToVar(const std::vector<AutomationLaneState>& lanes);
std::vector<AutomationLaneState> automationLanesFromVar(const juce::var& value);

juce::var controllerLinkToVar(const ControllerLinkState& link);
ControllerLinkState controllerLinkFromVar(const juce::var& value);

juce::var controllerMappingToVar(const ControllerMappingState& mapping);
ControllerMappingState controllerMappingFromVar(const juce::var& value);

// Colours of slots are written as lower-case hexadecimal ARGB text without
// prefix or leading zeros ("ff808080"). Reading takes every hexadecimal digit
// of the text and skips other characters ("0xff808080" and "#ff808080" read
// alike); a text without any digit gives the fallback (slot readers pass
// transparent black, so only a missing colour takes the slot's default).
juce::String colourToHexText(Corvane::ArgbColour colour);
Corvane::ArgbColour colourFromText(const juce::String& text, Corvane::ArgbColour fallback);

// "FF" plus six upper-case hex digits, or empty for text that is no colour.
using Corvane::normaliseColourHexString;

// Trimmed icon names; names that could reach outside the icon folder become
// empty.
juce::String sanitizeIconFileName(const juce::String& name);
juce::String cleanIconFileName(const juce::String& name);
} // namespace CorvaneStore
