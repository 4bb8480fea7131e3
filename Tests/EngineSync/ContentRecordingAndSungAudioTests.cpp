#include "EngineSync/SyncTestSupport.h"

#include "Corvane/Engine/Sync/ContentRepository.h"

#include "Corvane/Engine/TrackContent.h"

using namespace CorvaneStore;

// While the recorder writes a take into a sample or notes clip, a pass keeps
// the clip's timing, rate, audio and notes (no reload even for a changed
// path or length) and still takes its name and gain; once the take is done
// the next pass follows the record again.
TEST(ContentRepository, RecordingClipsKeepTimingAudioAndNotesUntilTheTakeIsDone)
{
    auto folder = SyncTest::tempFolder();
    const auto first = SyncTest::writeConstantWav(folder.getChildFile("first.wav"), 0.25f, 4410, 44100.0);
    const auto second = SyncTest::writeConstantWav(folder.getChildFile("second.wav"), 0.5f, 8820, 22050.0);
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    auto state = makeDefaultAppState(1);

    ContentState sample;
    sample.id = 1;
    sample.type = ContentType::sample;
    sample.sampleFilePath = first.getFullPathName();
    sample.sampleLengthSeconds = 0.1;
    sample.startBeat = 2.0;
    sample.lengthBeats = 4.0;
    ContentState notes;
    notes.id = 2;
    notes.type = ContentType::notes;
    notes.startBeat = 8.0;
    notes.lengthBeats = 4.0;
    notes.notesData = SyncTest::makeNotes(3, 60);
    state.contents.set(1, sample);
    state.contents.set(2, notes);
    sync.apply(state);

    auto* recordingSample = sync.findEngineContent(1);
    auto* recordingNotes = sync.findEngineContent(2);
    ASSERT_NE(recordingSample, nullptr);
    ASSERT_NE(recordingNotes, nullptr);
    ASSERT_TRUE(recordingSample->sampleLoaded);
    // What the recorder does when a take starts.
    recordingSample->recordingInProgress = true;
    recordingSample->sampleRate = 48000.0;
    recordingNotes->recordingInProgress = true;
    const auto takeAudio = recordingSample->sampleBuffer;
    ASSERT_EQ(recordingNotes->notes.getNumEvents(), 6);

    sample.startBeat = 3.0;
    sample.lengthBeats = 6.0;
    sample.loopLengthBeats = 2.0;
    sample.sampleFilePath = second.getFullPathName();
    sample.sampleRate = 22050.0;
    sample.sampleLengthSeconds = 0.4;
    sample.sampleGain = 0.5f;
    sample.name = "Take";
    notes.startBeat = 9.0;
    notes.contentStartOffset = 1.0;
    notes.notesData = SyncTest::makeNotes(5, 60);
    notes.name = "Riff";
    state.contents.set(1, sample);
    state.contents.set(2, notes);
    sync.apply(state);

    const auto* keptSample = sync.findEngineContent(1);
    const auto* keptNotes = sync.findEngineContent(2);
    ASSERT_NE(keptSample, nullptr);
    ASSERT_NE(keptNotes, nullptr);
    EXPECT_TRUE(keptSample->recordingInProgress);
    EXPECT_EQ(keptSample->startBeat, 2.0);
    EXPECT_EQ(keptSample->lengthBeats, 4.0);
    EXPECT_EQ(keptSample->loopLengthBeats, 0.0);
    EXPECT_EQ(keptSample->sampleRate, 48000.0);
    EXPECT_TRUE(keptSample->sampleLoaded);
    EXPECT_EQ(keptSample->sampleBuffer, takeAudio);
    EXPECT_EQ(keptSample->sourceBuffer.getNumSamples(), 4410);
    EXPECT_EQ(keptSample->name, "Take");
    EXPECT_FLOAT_EQ(keptSample->sampleGain, 0.5f);
    EXPECT_EQ(keptSample->sampleFilePath, second.getFullPathName());
    EXPECT_TRUE(keptNotes->recordingInProgress);
    EXPECT_EQ(keptNotes->startBeat, 8.0);
    EXPECT_EQ(keptNotes->contentStartOffset, 0.0);
    EXPECT_EQ(keptNotes->notes.getNumEvents(), 6);
    EXPECT_EQ(keptNotes->name, "Riff");

    // The take is stored: the record holds again.
    sync.findEngineContent(1)->recordingInProgress = false;
    sync.findEngineContent(2)->recordingInProgress = false;
    sample.name = "Take 1";
    notes.name = "Riff 1";
    state.contents.set(1, sample);
    state.contents.set(2, notes);
    sync.apply(state);
    const auto* doneSample = sync.findEngineContent(1);
    const auto* doneNotes = sync.findEngineContent(2);
    ASSERT_NE(doneSample, nullptr);
    ASSERT_NE(doneNotes, nullptr);
    EXPECT_FALSE(doneSample->recordingInProgress);
    EXPECT_EQ(doneSample->startBeat, 3.0);
    EXPECT_EQ(doneSample->lengthBeats, 6.0);
    EXPECT_EQ(doneSample->sourceBuffer.getNumSamples(), 8820);
    EXPECT_EQ(doneSample->sourceSampleRate, 22050.0);
    EXPECT_NE(doneSample->sampleBuffer, takeAudio);
    EXPECT_EQ(doneNotes->startBeat, 9.0);
    EXPECT_EQ(doneNotes->contentStartOffset, 1.0);
    EXPECT_EQ(doneNotes->notes.getNumEvents(), 10);
    folder.deleteRecursively();
}

// A notes clip's rendered singing is read into the clip (channels, length,
// rate, samples) and kept while its path stays; a missing or unreadable file
// or an empty path leaves the clip silently without it.
TEST(ContentRepository, SungAudioOfNotesClipsIsReadWhenItsPathChanges)
{
    auto folder = SyncTest::tempFolder();
    const auto sung = SyncTest::writeConstantWav(folder.getChildFile("sung.wav"), 0.75f, 3000, 22050.0);
    const auto garbage = folder.getChildFile("garbage.wav");
    garbage.replaceWithText("not audio at all");
    HostAudioProcessor engine;
    StateStoreSync sync(engine);
    auto state = makeDefaultAppState(1);
    ContentState notes;
    notes.id = 7;
    notes.type = ContentType::notes;
    notes.notesData = SyncTest::makeNotes(2, 60);
    notes.singerRenderedAudioPath = sung.getFullPathName();
    notes.singerRenderedSignature = "sig-1";
    state.contents.set(7, notes);
    sync.apply(state);

    const auto* clip = sync.findEngineContent(7);
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->sungAudioBuffer, nullptr);
    EXPECT_EQ(clip->sungAudioBuffer->getNumChannels(), 2);
    EXPECT_EQ(clip->sungAudioBuffer->getNumSamples(), 3000);
    EXPECT_FLOAT_EQ(clip->sungAudioBuffer->getSample(1, 2999), 0.75f);
    EXPECT_EQ(clip->sungAudioSampleRate, 22050.0);
    EXPECT_EQ(clip->sungAudioFilePath, sung.getFullPathName());
    EXPECT_EQ(clip->sungAudioSignature, "sig-1");
    const auto firstRead = clip->sungAudioBuffer;

    // Same path, new signature: the signature follows, the buffer is kept.
    notes.singerRenderedSignature = "sig-2";
    notes.name = "Chorus";
    state.contents.set(7, notes);
    sync.apply(state);
    clip = sync.findEngineContent(7);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sungAudioBuffer, firstRead);
    EXPECT_EQ(clip->sungAudioSignature, "sig-2");

    struct Case
    {
        juce::String path;
        bool hasAudio;
    };
    const Case cases[] = {{folder.getChildFile("missing.wav").getFullPathName(), false},
                          {sung.getFullPathName(), true},
                          {garbage.getFullPathName(), false},
                          {{}, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        notes.singerRenderedAudioPath = c.path;
        state.contents.set(7, notes);
        sync.apply(state);
        clip = sync.findEngineContent(7);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sungAudioBuffer != nullptr, c.hasAudio);
        EXPECT_EQ(clip->sungAudioFilePath, c.path);
        EXPECT_EQ(clip->sungAudioSignature, "sig-2");
        EXPECT_EQ(clip->notes.getNumEvents(), 4);
    }
    folder.deleteRecursively();
}
