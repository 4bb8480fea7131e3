#include "Corvane/App/DemoProject.h"

#include "Corvane/Music/Generators/BassLineGenerator.h"
#include "Corvane/Music/Generators/GeneratorSettings.h"
#include "Corvane/Music/Generators/KeysGenerator.h"
#include "Corvane/Project/ProjectPaths.h"
#include "Corvane/Store/AppState.h"
#include "Corvane/Store/ProjectDocument.h"
#include "Corvane/Store/ProjectDocumentText.h"
#include "Corvane/Store/TrackState.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>

namespace Corvane::DemoProject
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double beatsPerBar = 4.0;
constexpr double secondsPerBeat = 60.0 / tempoBpm;

double midiToHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A sound of the given length, left and right from one function of time.
juce::AudioBuffer<float> synthesise(double seconds, const std::function<double(double, juce::Random&)>& voice)
{
    const int length = static_cast<int>(seconds * sampleRate);
    juce::AudioBuffer<float> buffer(2, length);
    juce::Random random(0x5eed);
    for (int i = 0; i < length; ++i)
    {
        const auto value = static_cast<float>(voice(i / sampleRate, random));
        buffer.setSample(0, i, value);
        buffer.setSample(1, i, value);
    }
    // A few milliseconds of fade at the end, so no sound stops with a click.
    const int fade = std::min(length, static_cast<int>(0.004 * sampleRate));
    buffer.applyGainRamp(length - fade, fade, 1.0f, 0.0f);
    return buffer;
}

juce::AudioBuffer<float> kick()
{
    return synthesise(0.4,
                      [](double t, juce::Random&)
                      {
                          // A falling pitch: 130 Hz down to 45 Hz, its phase the integral.
                          const double phase = twoPi * (45.0 * t + 85.0 * (1.0 - std::exp(-t * 30.0)) / 30.0);
                          return 0.55 * std::sin(phase) * std::exp(-t * 9.0);
                      });
}

juce::AudioBuffer<float> snare()
{
    return synthesise(0.25,
                      [](double t, juce::Random& random)
                      {
                          const double noise = random.nextDouble() * 2.0 - 1.0;
                          const double body = std::sin(twoPi * 185.0 * t) * std::exp(-t * 30.0);
                          return 0.3 * noise * std::exp(-t * 18.0) + 0.25 * body;
                      });
}

juce::AudioBuffer<float> hat()
{
    double previous = 0.0;
    return synthesise(0.09,
                      [previous](double t, juce::Random& random) mutable
                      {
                          // Differenced noise: mostly the top octaves.
                          const double noise = random.nextDouble() * 2.0 - 1.0;
                          const double high = noise - previous;
                          previous = noise;
                          return 0.18 * high * std::exp(-t * 45.0);
                      });
}

// A soft chord of sines with a slow attack, one bar long.
juce::AudioBuffer<float> chordTone(std::vector<int> notes)
{
    const double seconds = beatsPerBar * secondsPerBeat;
    return synthesise(seconds,
                      [notes, seconds](double t, juce::Random&)
                      {
                          double sum = 0.0;
                          for (const int note : notes)
                          {
                              const double hz = midiToHz(note);
                              sum += std::sin(twoPi * hz * t) + 0.25 * std::sin(twoPi * 2.0 * hz * t);
                          }
                          const double attack = std::min(1.0, t / 0.15);
                          const double release = std::min(1.0, (seconds - t) / 0.4);
                          return 0.08 * sum * attack * std::max(0.0, release);
                      });
}

// Keys: an electric-piano-like tone at middle C, bright at first.
juce::AudioBuffer<float> keysNote()
{
    return synthesise(2.5,
                      [](double t, juce::Random&)
                      {
                          const double hz = midiToHz(60);
                          const double modulator = std::sin(twoPi * hz * t) * 1.8 * std::exp(-t * 4.0);
                          return 0.3 * std::sin(twoPi * hz * t + modulator) * std::exp(-t * 1.6) *
                                 std::min(1.0, t / 0.003);
                      });
}

// Bass: a rounded, plucked saw at C2.
juce::AudioBuffer<float> bassNote()
{
    return synthesise(2.0,
                      [](double t, juce::Random&)
                      {
                          const double hz = midiToHz(36);
                          double saw = 0.0;
                          for (int h = 1; h <= 8; ++h)
                              saw += std::sin(twoPi * hz * h * t) / h * std::exp(-t * 2.5 * h);
                          return 0.35 * saw * std::min(1.0, t / 0.004);
                      });
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, juce::String& error)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (stream != nullptr)
    {
        juce::WavAudioFormat wav;
        writer.reset(wav.createWriterFor(stream.get(), sampleRate, 2, 24, {}, 0));
        if (writer != nullptr)
            stream.release();
    }
    if (writer == nullptr || !writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()))
    {
        error = "Could not write " + file.getFullPathName();
        return false;
    }
    return true;
}

// An SFZ instrument of one sample spread over the whole keyboard.
bool writeSfz(const juce::File& file, const juce::String& sampleName, int keyCenter, double release,
              juce::String& error)
{
    const juce::String text = "// Corvane demo instrument\n<region> sample=" + sampleName +
                              " lokey=0 hikey=127 pitch_keycenter=" + juce::String(keyCenter) +
                              " ampeg_release=" + juce::String(release, 2) + "\n";
    if (!file.replaceWithText(text))
    {
        error = "Could not write " + file.getFullPathName();
        return false;
    }
    return true;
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

struct Builder
{
    CorvaneStore::AppState state;

    int addTrack(const juce::String& name, CorvaneStore::TrackState::Type type)
    {
        CorvaneStore::TrackState track;
        track.trackId = state.nextTrackId++;
        track.trackUid = CorvaneStore::newUidText();
        track.index = static_cast<juce::int32>(state.tracks.size());
        track.type = type;
        track.name = name;
        track.colorIndex = track.index % 12;
        state.tracks.push_back(std::move(track));
        return static_cast<int>(state.tracks.size()) - 1;
    }

    CorvaneStore::ContentState& addContent(int trackIndex, CorvaneStore::ContentState content)
    {
        content.id = state.nextContentId++;
        content.trackIndex = trackIndex;
        state.tracks.edit(static_cast<size_t>(trackIndex)).contentIds.push_back(content.id);
        const auto id = content.id;
        state.contents.set(id, std::move(content));
        return state.contents.edit(id);
    }

    void addSampleClip(int trackIndex, const juce::File& file, int samples, double startBeat, double maxBeats)
    {
        CorvaneStore::ContentState content;
        content.type = CorvaneStore::ContentType::sample;
        content.name = file.getFileNameWithoutExtension();
        content.sampleFilePath = file.getFullPathName();
        content.sampleRate = sampleRate;
        content.sampleLengthSeconds = samples / sampleRate;
        content.sampleLoaded = true;
        content.startBeat = startBeat;
        content.lengthBeats = std::min(maxBeats, content.sampleLengthSeconds / secondsPerBeat);
        addContent(trackIndex, std::move(content));
    }

    void addNotesClip(int trackIndex, const juce::String& name, const juce::var& notes)
    {
        CorvaneStore::ContentState content;
        content.type = CorvaneStore::ContentType::notes;
        content.name = name;
        content.startBeat = 0.0;
        content.lengthBeats = barCount * beatsPerBar;
        content.notesData = notes;
        addContent(trackIndex, std::move(content));
    }
};

struct DemoChord
{
    int root;
    const char* quality;
    const char* fileName;
    std::vector<int> notes;
};
} // namespace

juce::File write(const juce::File& folder, juce::String& error)
{
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
    {
        error = "Could not create " + folder.getFullPathName();
        return {};
    }
    const auto samples = folder.getChildFile("Samples");
    if (!samples.isDirectory() && !samples.createDirectory().wasOk())
    {
        error = "Could not create " + samples.getFullPathName();
        return {};
    }

    // C, A minor, F, G: one chord a bar.
    const std::vector<DemoChord> chords = {{0, "maj", "tone_C.wav", {60, 64, 67}},
                                           {9, "min", "tone_Am.wav", {57, 60, 64}},
                                           {5, "maj", "tone_F.wav", {57, 60, 65}},
                                           {7, "maj", "tone_G.wav", {55, 59, 62}}};

    const auto kickFile = samples.getChildFile("kick.wav");
    const auto snareFile = samples.getChildFile("snare.wav");
    const auto hatFile = samples.getChildFile("hat.wav");
    const auto kickSound = kick();
    const auto snareSound = snare();
    const auto hatSound = hat();
    if (!writeWav(kickFile, kickSound, error) || !writeWav(snareFile, snareSound, error) ||
        !writeWav(hatFile, hatSound, error))
        return {};
    std::vector<int> toneLengths;
    for (const auto& chord : chords)
    {
        const auto sound = chordTone(chord.notes);
        toneLengths.push_back(sound.getNumSamples());
        if (!writeWav(samples.getChildFile(chord.fileName), sound, error))
            return {};
    }
    const auto keysSfz = samples.getChildFile("demo_keys.sfz");
    const auto bassSfz = samples.getChildFile("demo_bass.sfz");
    if (!writeWav(samples.getChildFile("demo_keys_c4.wav"), keysNote(), error) ||
        !writeWav(samples.getChildFile("demo_bass_c2.wav"), bassNote(), error) ||
        !writeSfz(keysSfz, "demo_keys_c4.wav", 60, 0.4, error) ||
        !writeSfz(bassSfz, "demo_bass_c2.wav", 36, 0.15, error))
        return {};

    Builder builder;
    auto& global = builder.state.global;
    global.bpm = tempoBpm;
    global.songEndBeat = barCount * beatsPerBar;
    std::vector<HarmonyChordEvent> chordEvents;
    for (int bar = 0; bar < barCount; ++bar)
    {
        HarmonyChordEvent event;
        event.id = bar + 1;
        event.startBeat = bar * beatsPerBar;
        event.lengthBeats = beatsPerBar;
        event.root = chords[static_cast<size_t>(bar)].root;
        event.quality = chords[static_cast<size_t>(bar)].quality;
        chordEvents.push_back(event);
        global.harmonyChordEvents.push_back(event);
    }
    builder.state.projectTitle = "Corvane Demo";

    using Type = CorvaneStore::TrackState::Type;
    const int kickTrack = builder.addTrack("Kick", Type::Sample);
    const int snareTrack = builder.addTrack("Snare", Type::Sample);
    const int hatTrack = builder.addTrack("Hats", Type::Sample);
    const int toneTrack = builder.addTrack("Tones", Type::Sample);
    const int bassTrack = builder.addTrack("Bass", Type::Instrument);
    const int keysTrack = builder.addTrack("Keys", Type::Instrument);

    for (int bar = 0; bar < barCount; ++bar)
    {
        const double barStart = bar * beatsPerBar;
        for (int beat = 0; beat < 4; ++beat)
            builder.addSampleClip(kickTrack, kickFile, kickSound.getNumSamples(), barStart + beat, 1.0);
        builder.addSampleClip(kickTrack, kickFile, kickSound.getNumSamples(), barStart + 2.5, 0.5);
        for (const double beat : {1.0, 3.0})
            builder.addSampleClip(snareTrack, snareFile, snareSound.getNumSamples(), barStart + beat, 1.0);
        for (int eighth = 0; eighth < 8; ++eighth)
            builder.addSampleClip(hatTrack, hatFile, hatSound.getNumSamples(), barStart + 0.5 * eighth, 0.5);
        builder.addSampleClip(toneTrack, samples.getChildFile(chords[static_cast<size_t>(bar)].fileName),
                              toneLengths[static_cast<size_t>(bar)], barStart, beatsPerBar);
    }

    const double window = barCount * beatsPerBar;
    const auto bassNotes =
        generateBassLineForMeter(4, 4, 0, 0, defaultBassistSettings(), window, 0.0, 0.0, {}, chordEvents);
    const auto keysNotes =
        generateKeysPartForMeter(defaultKeysSettings(), 4, 4, 0, 0, {}, chordEvents, window, 0.0, 0.0);
    if (!bassNotes.isArray() || !keysNotes.isArray())
    {
        error = "The pattern generators gave no notes.";
        return {};
    }
    builder.addNotesClip(bassTrack, "Bass", bassNotes);
    builder.addNotesClip(keysTrack, "Keys", keysNotes);
    for (const auto& [track, sfz] : {std::pair{bassTrack, bassSfz}, std::pair{keysTrack, keysSfz}})
    {
        auto& record = builder.state.tracks.edit(static_cast<size_t>(track));
        record.internalInstrumentId = "orchestra";
        record.internalInstrumentState = orchestraState(sfz);
    }
    // Headroom for the instruments on top of the drums.
    builder.state.tracks.edit(static_cast<size_t>(bassTrack)).volume = 0.7f;
    builder.state.tracks.edit(static_cast<size_t>(keysTrack)).volume = 0.6f;
    builder.state.tracks.edit(static_cast<size_t>(hatTrack)).volume = 0.7f;
    builder.state.tracks.edit(static_cast<size_t>(toneTrack)).volume = 0.8f;

    const auto project = folder.getChildFile("demo.corv");
    auto document = CorvaneStore::appStateToVar(builder.state);
    ProjectPaths::rewriteProjectObject(document, project, true);
    if (!project.replaceWithText(CorvaneStore::projectDocumentToText(document, true)))
    {
        error = "Could not write " + project.getFullPathName();
        return {};
    }
    return project;
}
} // namespace Corvane::DemoProject
