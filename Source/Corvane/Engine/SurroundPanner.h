#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Corvane
{
// Per-speaker gains of a track's two channels on a master output layout.
struct SurroundPanGains
{
    float leftGains[12] = {};
    float rightGains[12] = {};
    int channelCount = 2;
    // The neutral settings: left and right go unchanged to the first two channels.
    bool stereoPassthrough = false;
};

struct SpeakerTriangle
{
    int speakers[3] = {-1, -1, -1};
    float inverse[3][3] = {};
};

// The speaker triangles of one layout with height speakers (none on flat ones).
struct SpeakerTriangulation
{
    static constexpr int maxTriangles = 32;
    SpeakerTriangle triangles[maxTriangles];
    int count = 0;

    void reset() noexcept;
};

// Audio thread safe: no allocation; the triangulation is built once.
void computeSurroundPanGains(SurroundPanGains& result, int layoutId, float surroundAzimuthDeg,
                             float surroundElevationDeg, float surroundWidthDeg,
                             float surroundLfeSend) noexcept;
// The gains of a point source in that direction (12 entries written).
void panDirectionGains(float (&gains)[12], int layoutId, float azimuthDeg, float elevationDeg) noexcept;
void buildSpeakerTriangulations(SpeakerTriangulation (&table)[5]) noexcept;
const SpeakerTriangulation& speakerTriangulation(int layoutId) noexcept;

// Adds a track's two channels into a surround master at offset, each
// speaker channel with its gain times gain; false when nothing was mixed.
bool mixSurround(juce::AudioBuffer<float>& master, const juce::AudioBuffer<float>& source, int length,
                 int offset, const SurroundPanGains& gains, float gain) noexcept;
} // namespace Corvane
