#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <utility>
#include <vector>

struct AutomationLane;

namespace Corvane
{
class TempoMap;

// Places a clip's events (beats from the content start) on the timeline in
// seconds, repeating a looped clip; a note never sounds past its pass.
void placeClipNotes(const juce::MidiMessageSequence& clip, const TempoMap& tempo, juce::MidiMessageSequence& output,
                    double startBeat, double contentOffset, double lengthBeats, double loopLengthBeats);

bool isSustainPedalLane(const AutomationLane& lane);
const AutomationLane* findSustainPedalLane(const std::vector<AutomationLane>& lanes);
bool isPedalDown(float value) noexcept;
// The first beat at or after x with the pedal up; +infinity when never.
double pedalReleaseTime(const AutomationLane& lane, double x);
juce::MidiMessageSequence sustainExtendedNotes(const juce::MidiMessageSequence& clip, const AutomationLane& lane);
void placeSustainedNotes(const juce::MidiMessageSequence& clip, const AutomationLane* lane, const TempoMap& tempo,
                         juce::MidiMessageSequence& output, double startBeat, double contentOffset,
                         double lengthBeats, double loopLengthBeats);

std::pair<double, double> transportLoopSeconds(bool loopOn, const void* loopOwner, const TempoMap& tempo,
                                               double loopStartBeat, double loopEndBeat);
// Moves the notes by the offset, copying those that cross the loop into wrap.
std::pair<double, double> applyMidiPlaybackOffset(juce::MidiMessageSequence& notes, int offsetMs,
                                                  juce::MidiMessageSequence& wrap, double loopStart, double loopEnd);
void shiftNoteEvents(juce::MidiMessageSequence& sequence, double seconds);

// Audio thread: whether the wrapped notes belong to the loop being played.
bool noteWrapMatchesLoop(double wrapStart, double wrapEnd, bool loopOn, bool wrapDisabled, double blockStart,
                         double loopStart, double loopEnd) noexcept;
double offsetLookupTime(bool wrap, double blockStart, double offset, double loopStart, double loopEnd) noexcept;

std::uint64_t playbackNotesFingerprint(const juce::MidiMessageSequence& notes, const juce::MidiMessageSequence& wrap,
                                       double wrapStart, double wrapEnd) noexcept;
void scaledNoteSequence(juce::MidiMessageSequence& output, const juce::MidiMessageSequence& sequence, double factor);
double lastNoteOnTime(const juce::MidiMessageSequence& sequence) noexcept;
bool rangeMatches(double start, double end, double a, double b) noexcept;
} // namespace Corvane
