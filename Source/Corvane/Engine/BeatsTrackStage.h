#pragma once

#include "Corvane/Engine/BeatsEngine.h"
#include "Corvane/Engine/ClipSnapshot.h"
#include "Corvane/Engine/TrackRender.h"

namespace Corvane
{
class TempoMap;

// The timing of the block a beats track renders.
struct BeatsBlockView
{
    double startBeats = 0.0;
    double endBeats = 0.0;
    std::int32_t numSamples = 0;
    double sampleRate = 0.0;
    const TempoMap* tempoMap = nullptr;
    double startSeconds = 0.0;
};

void startBeatsAuditionHits(BeatsEngine& engine) noexcept;
void startBeatsMidiHits(BeatsEngine& engine, const juce::MidiBuffer& midi) noexcept;
// The steps of one beats clip that fall inside the block, repetition by repetition.
void scheduleBeatsClipSteps(BeatsEngine& engine, const BeatsBlockView& view, const ClipSnapshot::Entry& clip,
                            double clipStart, double clipLength, double loopLength, bool stepOutput) noexcept;
void triggerBeatsStepWindow(BeatsEngine& engine, const BeatsBlockView& view, const ClipSnapshot::Entry& clip,
                            double clipStart, double repetitionStart, double a, double c,
                            bool stepOutput) noexcept;
// Adds the row's sounding voices to output; raises the peaks; whether any voice played.
bool renderBeatsRowVoices(BeatsEngine& engine, int row, juce::AudioBuffer<float>& output, int numSamples,
                          float& leftPeak, float& rightPeak, float gain) noexcept;
void releaseBeatsStepNote(BeatsEngine& engine, BeatsEngine::PendingStepNote& record, int sample) noexcept;
void releaseAllBeatsStepNotes(BeatsEngine& engine) noexcept;

// Audio thread, after the last level of a segment: note-offs for the
// pending step notes of beats tracks that did not render.
void releaseBeatsNotesOfSilentTracks(HostAudioProcessor& host) noexcept;
// The beats track's block in place of the instrument stage.
void renderBeatsTrack(HostAudioProcessor& host, const TrackRenderJob& job, bool releaseOnly) noexcept;
// Audio thread, after the track's result: rows with their own route reach their targets.
void deliverBeatsRowOutputs(const TrackRenderResult& result, const TrackOutputTargets& targets) noexcept;
} // namespace Corvane
