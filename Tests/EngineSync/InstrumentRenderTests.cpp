#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Devices/Instruments/InternalInstrumentRegistry.h"
#include "Corvane/Devices/Instruments/TestSineInstrument.h"
#include "Corvane/Engine/TrackContent.h"

#include <cmath>

using namespace CorvaneStore;

namespace
{
constexpr double rate = 48000.0;

const bool sineRegistered = []
{
    Corvane::registerAllInternalInstruments();
    Corvane::InternalInstrumentDescriptor descriptor;
    descriptor.id = "sync-test-sine";
    descriptor.shortName = "Sine";
    descriptor.factory = [] { return std::make_unique<Corvane::TestSineInstrument>(); };
    Corvane::InternalInstrumentRegistry::registerInstrument(descriptor);
    return true;
}();

// A one-region SFZ over the whole keyboard playing a sine sample.
juce::File writeSineSfz(const juce::File& folder)
{
    juce::AudioBuffer<float> sine(1, 2 * 48000);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        sine.setSample(
            0, i,
            0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 261.63 * i / rate)));
    const auto wavFile = folder.getChildFile("sine_c4.wav");
    juce::WavAudioFormat wav;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(wavFile.createOutputStream().release(), rate, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer(sine, 0, sine.getNumSamples());
    }
    const auto sfz = folder.getChildFile("sine.sfz");
    sfz.replaceWithText(
        "<region> sample=sine_c4.wav lokey=0 hikey=127 pitch_keycenter=60 ampeg_release=0.1\n");
    return sfz;
}

juce::var orchestraState(const juce::File& sfz)
{
    auto* channel = new juce::DynamicObject();
    channel->setProperty("sfzFile", sfz.getFullPathName());
    channel->setProperty("volume", 1.0);
    channel->setProperty("pan", 0.0);
    auto* state = new juce::DynamicObject();
    state->setProperty("channels", juce::Array<juce::var>{juce::var(channel)});
    state->setProperty("masterLevelDb", 0.0);
    return juce::var(state);
}

juce::var oneNote(int pitch, double startBeat, double lengthBeats)
{
    auto* note = new juce::DynamicObject();
    note->setProperty("note", pitch);
    note->setProperty("velocity", 127);
    note->setProperty("start", startBeat);
    note->setProperty("duration", lengthBeats);
    return juce::var(juce::Array<juce::var>{juce::var(note)});
}

// One instrument track with one notes clip of 4 beats (2 s at 120 bpm) from
// beat 0 holding the notes.
AppState instrumentProject(const juce::String& instrumentId, const juce::var& instrumentState,
                           const juce::var& notes)
{
    auto state = makeDefaultAppState(1);
    auto& track = state.tracks.edit(0);
    track.type = TrackState::Type::Instrument;
    track.name = "Keys";
    track.internalInstrumentId = instrumentId;
    track.internalInstrumentState = instrumentState;
    ContentState clip;
    clip.id = 1;
    clip.trackIndex = 0;
    clip.type = ContentType::notes;
    clip.startBeat = 0.0;
    clip.lengthBeats = 4.0;
    clip.notesData = notes;
    state.contents.set(1, clip);
    state.nextContentId = 2;
    return state;
}

double rmsDb(const juce::AudioBuffer<float>& audio, int start, int end)
{
    double sum = 0.0;
    int count = 0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = start; i < std::min(end, audio.getNumSamples()); ++i)
        {
            sum += audio.getSample(c, i) * audio.getSample(c, i);
            ++count;
        }
    return count > 0 && sum > 0.0 ? 10.0 * std::log10(sum / count) : -200.0;
}

struct InstrumentRenderFixture : ::testing::Test
{
    InstrumentRenderFixture() { engine.prepareToPlay(rate, 256); }
    ~InstrumentRenderFixture() override { folder.deleteRecursively(); }

    // The state applied at once and exported offline, without waiting for
    // anything the instrument loads in the background.
    juce::AudioBuffer<float> exportAfterApply(const AppState& state)
    {
        StateStoreSync::applyNow(engine, state);
        juce::String error;
        const auto file = folder.getChildFile("out.wav");
        EXPECT_TRUE(engine.exportSongToWavFile(file, {}, error, 0.0, 2.0, 32, rate, false, false, 128000, -1,
                                               false, HostAudioProcessor::ExportFold::keep, false))
            << error;
        return SyncTest::readWav(file);
    }

    juce::File folder = SyncTest::tempFolder();
    HostAudioProcessor engine;
};

// A built-in instrument named by the store plays its track's clip notes in an
// offline export: a plain instrument and the SFZ orchestra on channel 1.
TEST_F(InstrumentRenderFixture, BuiltInInstrumentTracksPlayTheirNotesInAnOfflineExport)
{
    const auto sfz = writeSineSfz(folder);
    const struct
    {
        const char* id;
        juce::var state;
    } cases[] = {{"sync-test-sine", {}}, {"orchestra", orchestraState(sfz)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const auto audio = exportAfterApply(instrumentProject(c.id, c.state, SyncTest::makeNotes(8, 60)));
        ASSERT_GE(audio.getNumSamples(), static_cast<int>(rate));
        EXPECT_GT(rmsDb(audio, 0, static_cast<int>(rate)), -40.0);
        ASSERT_NE(engine.trackSlots[0]->internalInstrument, nullptr);
        EXPECT_EQ(engine.trackSlots[0]->internalInstrumentId, c.id);
    }
}

// A held note longer than the part of its sample kept in memory: the rest is
// streamed while the export renders, and not one 10 ms stretch of it drops out.
TEST_F(InstrumentRenderFixture, OrchestraNoteLongerThanItsSampleHeadIsUnbrokenInTheExport)
{
    const auto sfz = writeSineSfz(folder);
    const auto audio =
        exportAfterApply(instrumentProject("orchestra", orchestraState(sfz), oneNote(60, 0.0, 3.0)));
    ASSERT_GE(audio.getNumSamples(), static_cast<int>(1.5 * rate));
    const int window = static_cast<int>(rate / 100);
    for (int start = window; start + window < static_cast<int>(1.4 * rate); start += window)
        ASSERT_GT(rmsDb(audio, start, start + window), -20.0) << "at " << start / rate << " s";
}
} // namespace
