#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace Corvane
{
class TempoMap;
class MeterMap;
} // namespace Corvane

// Which samples of an offline track capture to keep, and where they sit in
// musical time; the end of the kept audio is faded when sound follows it.
namespace Corvane::Bounce
{
constexpr float audibleThreshold = 0.001f;

struct Capture
{
    const juce::AudioBuffer<float>* buffer = nullptr;
    int offset = 0;
    int length = 0;
    std::int64_t startSample = 0;
    double sampleRate = 0.0;
};

// Positions are relative to the capture's offset.
struct Kept
{
    bool ok = false;
    int start = 0;
    int length = 0;
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    double loopLengthBeats = 0.0;
};

struct BarRange
{
    bool ok = false;
    double startBeat = 0.0;
    double endBeat = 0.0;
};

Kept keptRange(const TempoMap& tempo, const Capture& capture, double startBeat, double lengthBeats);
Kept keptLoop(const TempoMap& tempo, const Capture& capture, double startBeat, double lengthBeats,
              double loopLengthBeats);
Kept keptWithTail(const TempoMap& tempo, const MeterMap& meter, const Capture& capture, double startBeat,
                  double endBeat);
Kept keptAudibleBars(const TempoMap& tempo, const MeterMap& meter, const Capture& capture, bool useRange,
                     double rangeStartBeat, double rangeEndBeat);
Kept finishKept(const Capture& capture, bool fadeIfCut, Kept kept);
bool fadeOutEndIfAudible(juce::AudioBuffer<float>& buffer, int start, int count, int fadeLength,
                         float threshold);
BarRange barAlignedRange(const MeterMap& meter, bool useRange, bool haveAudible, double rangeStartBeat,
                         double rangeEndBeat, double audibleStartBeat, double audibleEndBeat);
double barLineAtOrAfter(const MeterMap& meter, double beat);
double tailEndBar(const TempoMap& tempo, const MeterMap& meter, double endBeat);
} // namespace Corvane::Bounce
