#pragma once

#include "Corvane/Music/Generators/GeneratorSettings.h"
#include "Corvane/Music/Harmony.h"
#include "Corvane/Music/HarmonyEvents.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Corvane
{
// What the melodic players (bassist, keys, lead) share: the harmony tones in
// force at a song beat, pitch stepping through pitch-class sets, the finishing
// passes over generated notes and their JSON form.

// The harmony in force at one song beat, as pitch classes 0..11.
struct HarmonyTones
{
    std::vector<int> chord;      // chord event order, or a scale triad tonic first
    std::vector<int> candidates; // the chord, then the scale tones that do not clash with it
    int bass = 0;
    int fifth = 0;
};

// One generated note before it is written. Times are beats of the clip's
// content; endBound is the time after which the note must not sound.
struct GeneratedNote
{
    double start = 0.0;
    double gridTime = 0.0; // the unshifted step time
    int pitch = 60;
    int velocity = 100;
    double duration = 0.25;
    double endBound = unlimitedEnd;

    static constexpr double unlimitedEnd = 1.0e12;
};

// Holds the project harmony for one generator call; the view points into it,
// so the object must outlive every use of view().
class GeneratorHarmony
{
public:
    GeneratorHarmony(int scaleRoot, int scaleType, const std::vector<HarmonyScaleEvent>& scaleEvents,
                     const std::vector<HarmonyChordEvent>& chordEvents);
    GeneratorHarmony(const GeneratorHarmony&) = delete;
    GeneratorHarmony& operator=(const GeneratorHarmony&) = delete;

    const HarmonyView& view() const noexcept { return harmonyView; }

private:
    HarmonyTimeline timeline;
    HarmonyView harmonyView;
};

HarmonyTones harmonyTonesAt(const HarmonyView& view, double songBeat);

// The highest pitch 3 to 14 semitones below referencePitch with the class.
int pitchClassBelow(int pitchClass, int referencePitch);

// The nearest pitch (a, a - 1, a + 1, ... a + 6) whose class is in the set;
// a itself when none is.
int nearestAllowedPitch(const std::vector<int>& pitchClasses, int pitch);
// The next pitch strictly below (direction < 0) or above, at most an octave
// away, whose class is in the set; pitch itself when none is.
int stepToAllowedPitch(const std::vector<int>& pitchClasses, int pitch, int direction);

// Song beat at which the harmony in force at songBeat ends: the end of the
// sounding chord, else the next chord or scale change, else unlimitedEnd.
double harmonySegmentEnd(const HarmonyView& view, double songBeat);

// MIDI velocity 1..127 of a velocity factor under 0.65 x intensity + 0.35.
int generatorVelocity(float factor, float velocityScale);

// Index of the bar holding a window time (the last bar starting at or before
// it, else the first); bars must not be empty.
size_t generatorBarIndexAt(const std::vector<GeneratorBar>& bars, double time);

// Off-beat delay for a time offsetInBar beats into its bar.
double offBeatDelay(double offsetInBar, double eighthDelay, double sixteenthDelay);

// A note start kept inside [0, windowLength).
double clampToWindow(double start, double windowLength);

// Random timing and velocity spread, reseeded from the seed so it repeats.
void humanizeGeneratedNotes(std::vector<GeneratedNote>& notes, int seed, float humanize, double windowLength);

// Monophonic clean-up: onsets at least 0.06 apart, every note ending 0.02
// before the next one and before its end bound, short leftovers dropped.
std::vector<GeneratedNote> tidyGeneratedNotes(std::vector<GeneratedNote> notes, double windowLength);

// [{"note", "velocity", "start", "duration"}, ...] in list order.
juce::var notesToVar(const std::vector<GeneratedNote>& notes);

// Whether the window of a generator call can be generated at all: a positive,
// finite length, finite clip times and a non-empty grid of finite bars.
// Reports non-finite values to the log.
bool generatorWindowUsable(const std::vector<GeneratorBar>& bars, double windowLength, double startBeat,
                           double contentStartOffset);
} // namespace Corvane
