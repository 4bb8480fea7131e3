#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace Corvane
{
// A sample clip's pitch correction plan, kept as JSON in the clip. Values of
// -1 in a note mean "follow the plan".
struct PitchRenderPlan
{
    struct Note
    {
        juce::String id;
        std::int64_t startSample = 0;
        std::int64_t endSample = 0;
        float medianF0 = 0.0f;
        int targetMidi = -1;
        int autoTargetMidi = -1;
        float offsetCents = 0.0f;
        float strength = -1.0f;
        float flatten = -1.0f;
        float vibratoKeep = -1.0f;
        int detectionOctaveShift = 0;
    };

    int version = 1;
    bool enabled = false;
    juce::String renderSignature;
    int keyRoot = 0;
    juce::String scaleId = "chromatic";
    float strength = 1.0f;
    float retuneMs = 20.0f;
    float flatten = -1.0f;
    float vibratoKeep = 1.0f;
    bool correctAll = false;
    std::vector<Note> notes;

    static PitchRenderPlan fromVar(const juce::var& value);
    // Whether rendering it could change anything: enabled, and either a
    // correction of everything or at least one note with its own edit.
    bool needsRender() const noexcept;
};

// The fingerprint of the material a plan was made for: FNV-1a (64 bit) of
// the edit list as one-line JSON, the four sample flags, the path and the
// source length, as lower-case hex without leading zeros.
juce::String pitchRenderSignature(const juce::var& editList, bool reverse, bool removeDc,
                                  bool reversePolarity, bool normalize, const juce::String& samplePath,
                                  std::int64_t sourceLength);
} // namespace Corvane
