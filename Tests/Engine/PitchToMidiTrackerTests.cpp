#include "Corvane/Engine/PitchToMidiTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct NoteEvent
{
    int block = 0;
    bool on = false;
    int note = -1;
    int velocity = 0;
    int channel = 0;
};

// Feeds a signal through the tracker in blocks; every MIDI event with its block.
std::vector<NoteEvent> track(Corvane::PitchToMidiTracker& tracker, const std::vector<float>& signal,
                             int block)
{
    std::vector<NoteEvent> events;
    juce::MidiBuffer out;
    for (int start = 0, index = 0; start < static_cast<int>(signal.size()); start += block, ++index)
    {
        out.clear();
        const int n = std::min(block, static_cast<int>(signal.size()) - start);
        tracker.process(signal.data() + start, n, out);
        for (const auto metadata : out)
        {
            const auto m = metadata.getMessage();
            events.push_back({index, m.isNoteOn(), m.getNoteNumber(), m.getVelocity(), m.getChannel()});
        }
    }
    return events;
}

std::vector<float> sine(double hz, double seconds, double rate, float amplitude = 0.5f)
{
    std::vector<float> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * hz *
                                                             static_cast<double>(i) / rate));
    return samples;
}

TEST(PitchToMidiTracker, OneSecondOf440HzIsOneNote69OfAboutOneSecond)
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    Corvane::PitchToMidiTracker tracker;
    tracker.prepare(block, rate);
    tracker.enabled = true;
    auto signal = sine(440.0, 1.0, rate);
    signal.resize(signal.size() + static_cast<size_t>(rate * 0.5), 0.0f); // then half a second of silence
    const auto events = track(tracker, signal, block);

    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].on);
    EXPECT_EQ(events[0].note, 69);
    EXPECT_EQ(events[0].velocity, 100);
    EXPECT_EQ(events[0].channel, 1);
    EXPECT_FALSE(events[1].on);
    EXPECT_EQ(events[1].note, 69);
    const double onSeconds = events[0].block * block / rate;
    const double offSeconds = events[1].block * block / rate;
    // Onset within the analysis frame; the release within the hold and the frame.
    EXPECT_LT(onSeconds, 0.15);
    EXPECT_NEAR(offSeconds - onSeconds, 1.0, 0.15);
    EXPECT_FALSE(tracker.noteActive.load());
    EXPECT_EQ(tracker.lastNote.load(), -1);
}

TEST(PitchToMidiTracker, GlideGivesOffOfTheOldNoteAndOnOfTheNewInOneBlock)
{
    constexpr double rate = 44100.0;
    Corvane::PitchToMidiTracker tracker;
    tracker.prepare(256, rate);
    tracker.enabled = true;
    auto signal = sine(440.0, 0.5, rate);
    const auto higher = sine(466.16, 0.5, rate);
    // Continue the phase-independent tone; a step in pitch is enough.
    signal.insert(signal.end(), higher.begin(), higher.end());
    const auto events = track(tracker, signal, 256);
    ASSERT_GE(events.size(), 3u);
    EXPECT_TRUE(events[0].on);
    EXPECT_EQ(events[0].note, 69);
    EXPECT_FALSE(events[1].on);
    EXPECT_EQ(events[1].note, 69);
    EXPECT_TRUE(events[2].on);
    EXPECT_EQ(events[2].note, 70);
    EXPECT_EQ(events[1].block, events[2].block);
}

TEST(PitchToMidiTracker, QuietLowAndDisabledInputGiveNothing)
{
    constexpr double rate = 44100.0;
    struct Case
    {
        const char* name;
        double hz;
        float amplitude;
        bool enabled;
    };
    for (const auto& c : {Case{"below 50 Hz", 40.0, 0.5f, true}, Case{"quiet", 440.0, 0.0005f, true},
                          Case{"disabled", 440.0, 0.5f, false}})
    {
        Corvane::PitchToMidiTracker tracker;
        tracker.prepare(512, rate);
        tracker.enabled = c.enabled;
        EXPECT_TRUE(track(tracker, sine(c.hz, 1.0, rate, c.amplitude), 512).empty()) << c.name;
    }
    // 3000 Hz lies above the lag range: read at twice its period.
    Corvane::MonoPitchDetector detector;
    detector.reset(rate);
    const auto high = sine(3000.0, 0.5, rate);
    const float pitch = detector.process(high.data(), static_cast<int>(high.size()));
    EXPECT_NEAR(pitch, 1500.0f, 15.0f);
}

TEST(PitchToMidiTracker, NoteConversions)
{
    EXPECT_EQ(Corvane::noteFromFrequency(440.0f), 69);
    EXPECT_EQ(Corvane::noteFromFrequency(0.0f), -1);
    EXPECT_EQ(Corvane::noteFromFrequency(-5.0f), -1);
    EXPECT_EQ(Corvane::noteFromFrequency(20000.0f), -1); // above note 127
    EXPECT_EQ(Corvane::noteFromFrequency(8.1758f), 0);
    EXPECT_FLOAT_EQ(Corvane::frequencyFromNote(69), 440.0f);
    EXPECT_EQ(Corvane::frequencyFromNote(128), 0.0f);
    EXPECT_EQ(Corvane::frequencyFromNote(-1), 0.0f);
}

TEST(PitchToMidiTracker, FirstVoicedAnalysisOutputsZeroFromTheMedian)
{
    Corvane::MonoPitchDetector detector;
    detector.reset(44100.0);
    const auto tone = sine(440.0, 0.2, 44100.0);
    // Up to the first analysis that sees enough tone the pitch stays 0;
    // the very first voiced one is the median of one pitch and two zeros.
    int firstVoicedAt = -1;
    float after = 0.0f;
    for (int i = 0; i + 128 <= static_cast<int>(tone.size()); i += 128)
    {
        const float p = detector.process(tone.data() + i, 128);
        if (detector.isVoiced() && firstVoicedAt < 0)
        {
            firstVoicedAt = i;
            EXPECT_EQ(p, 0.0f);
        }
        else if (firstVoicedAt >= 0)
        {
            after = p;
        }
    }
    ASSERT_GE(firstVoicedAt, 0);
    EXPECT_NEAR(after, 440.0f, 3.0f);
}
} // namespace
