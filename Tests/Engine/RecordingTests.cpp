// Audio recording: the take disk stream read back by sox, the recording
// lane's edge cases, the engine's sixteen capture lanes and a ten-minute
// take whose memory fills only as audio arrives.

#include "Support/AllocationCounter.h"
#include "Corvane/Common/RtSanity.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
class LogCapture : public juce::Logger
{
public:
    LogCapture() { juce::Logger::setCurrentLogger(this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger(nullptr); }
    void logMessage(const juce::String& message) override
    {
        const juce::ScopedLock scoped(lock);
        lines.add(message);
    }
    juce::StringArray matching(const juce::String& part) const
    {
        const juce::ScopedLock scoped(lock);
        juce::StringArray found;
        for (const auto& line : lines)
            if (line.contains(part))
                found.add(line);
        return found;
    }
    juce::CriticalSection lock;
    juce::StringArray lines;
};

juce::File tempFolder(const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                      .getChildFile("corvane-recording-tests-" + juce::String(getpid()))
                      .getChildFile(name);
    folder.deleteRecursively();
    return folder;
}

juce::String run(const juce::String& command)
{
    juce::ChildProcess process;
    if (!process.start(command))
        return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(30000);
    return output.trim();
}

juce::AudioBuffer<float> ramp(int channels, int samples, float start)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(c, i, start + 0.001f * static_cast<float>(i) + static_cast<float>(c));
    return buffer;
}

// Pages of [data, data + bytes) that the system holds in memory.
std::size_t residentPages(const float* data, std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
    const std::size_t count = (end - begin + page - 1) / page;
    std::vector<unsigned char> flags(count);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, flags.data()) != 0)
        return static_cast<std::size_t>(-1);
    std::size_t resident = 0;
    for (auto flag : flags)
        resident += (flag & 1u) != 0 ? 1 : 0;
    return resident;
}

float* failingAllocator(std::size_t)
{
    return nullptr;
}
} // namespace

//==============================================================================
TEST(TakeDiskStream, RefusesTargetsItCannotWriteAndCreatesNothing)
{
    const auto folder = tempFolder("refuse");
    const auto file = folder.getChildFile("a.wav");
    Corvane::TakeDiskStream stream;
    EXPECT_FALSE(stream.open(juce::File(), 1, 24, 48000.0));
    EXPECT_FALSE(stream.open(file, 0, 24, 48000.0));
    EXPECT_FALSE(stream.open(file, 1, 24, 0.0));
    EXPECT_FALSE(folder.exists());
    EXPECT_FALSE(stream.isActive());
}

TEST(TakeDiskStream, WritesAPlayableWavIntoANewFolderAndReplacesAnOldFile)
{
    const auto folder = tempFolder("write").getChildFile("deeper");
    const auto file = folder.getChildFile("take.wav");
    folder.createDirectory();
    file.replaceWithText("an old take that must not survive");

    Corvane::TakeDiskStream stream;
    ASSERT_TRUE(stream.open(file, 2, 24, 48000.0));
    EXPECT_TRUE(stream.isActive());
    EXPECT_TRUE(Corvane::TakeDiskStream::writerThreadRunning());
    const auto block = ramp(2, 480, 0.0f);
    for (int i = 0; i < 100; ++i)
        stream.write(block.getArrayOfReadPointers(), 480);
    stream.close();
    EXPECT_FALSE(stream.isActive());
    EXPECT_FALSE(stream.wasAbandoned());

    EXPECT_EQ(run("soxi -s " + file.getFullPathName()), "48000");
    EXPECT_EQ(run("soxi -c " + file.getFullPathName()), "2");
    EXPECT_EQ(run("soxi -r " + file.getFullPathName()), "48000");
    EXPECT_EQ(run("soxi -b " + file.getFullPathName()), "24");
    folder.getParentDirectory().deleteRecursively();
}

TEST(TakeDiskStream, TwoOpenStreamsShareOneWriterThreadThatStopsWithTheLast)
{
    const auto folder = tempFolder("users");
    const int before = Corvane::TakeDiskStream::writerThreadUsers();
    Corvane::TakeDiskStream a, b;
    ASSERT_TRUE(a.open(folder.getChildFile("a.wav"), 1, 16, 8000.0));
    ASSERT_TRUE(b.open(folder.getChildFile("b.wav"), 1, 16, 8000.0));
    EXPECT_EQ(Corvane::TakeDiskStream::writerThreadUsers(), before + 2);
    a.close();
    EXPECT_TRUE(Corvane::TakeDiskStream::writerThreadRunning());
    b.close();
    EXPECT_EQ(Corvane::TakeDiskStream::writerThreadUsers(), before);
    if (before == 0)
    {
        EXPECT_FALSE(Corvane::TakeDiskStream::writerThreadRunning());
    }
    folder.deleteRecursively();
}

TEST(TakeDiskStream, AnOverflowAbandonsTheStreamForTheRestOfTheTake)
{
    const auto folder = tempFolder("overflow");
    Corvane::TakeDiskStream stream;
    // 8 kHz: a FIFO of 32768 samples; one block larger than that cannot fit.
    ASSERT_TRUE(stream.open(folder.getChildFile("o.wav"), 1, 16, 8000.0));
    const auto big = ramp(1, 40000, 0.0f);
    stream.write(big.getArrayOfReadPointers(), 40000);
    EXPECT_TRUE(stream.wasAbandoned());
    EXPECT_FALSE(stream.isActive());
    const auto small = ramp(1, 16, 0.0f);
    stream.write(small.getArrayOfReadPointers(), 16); // ignored
    stream.close();
    folder.deleteRecursively();
}

TEST(TakeDiskStream, NoProviderGivesAnEmptyTargetOfThirtyTwoBits)
{
    Corvane::setTakeStreamTargetProvider({});
    const auto target = Corvane::reserveTakeStreamTarget("Recording_1");
    EXPECT_EQ(target.file, juce::File());
    EXPECT_EQ(target.bitsPerSample, 32);
}

//==============================================================================
TEST(AudioRecordingLane, CapacityOfZeroOrLessArmsOneSample)
{
    AudioRecordingLane lane;
    for (int capacity : {0, -5})
    {
        ASSERT_TRUE(lane.arm({0, 0, false}, capacity, 250, {}, 48000.0));
        EXPECT_EQ(lane.getCapacity(), 1);
        EXPECT_EQ(lane.getNumChannels(), 1);
    }
}

TEST(AudioRecordingLane, ABlockPastTheCapacityIsDroppedWholeAndMarksTheTakeTruncated)
{
    AudioRecordingLane lane;
    ASSERT_TRUE(lane.arm({3, 0, false}, 100, 250, {}, 48000.0));
    const auto block = ramp(1, 64, 0.5f);
    lane.capture(block, 64);
    lane.capture(block, 64);
    EXPECT_TRUE(lane.isTruncated());
    EXPECT_EQ(lane.getRecordedSamples(), 64);
    const auto take = lane.takeCopy();
    ASSERT_EQ(take.getNumSamples(), 64);
    EXPECT_FLOAT_EQ(take.getSample(0, 10), block.getSample(0, 10));
}

TEST(AudioRecordingLane, ChannelChoicesOfMonoAndStereoLanes)
{
    struct Case
    {
        int inputChannel;
        bool stereo;
        int inputChannels;
        float expectLeft;  // the value a ramp of channel c starts with is c
        float expectRight; // -1: the lane is mono
    };
    const Case cases[] = {
        {5, false, 2, 0.0f, -1.0f}, // a missing channel records silence
        {-1, true, 1, 0.0f, 0.0f},  // mono input feeds both channels
        {1, true, 2, 1.0f, 1.0f},   // the right channel repeats the last one
        {-1, true, 2, 0.0f, 1.0f},  // default pair
        {0, true, 2, 0.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        AudioRecordingLane lane;
        ASSERT_TRUE(lane.arm({0, c.inputChannel, c.stereo}, 1000, 250, {}, 48000.0));
        auto input = ramp(c.inputChannels, 32, 0.0f);
        lane.capture(input, 32);
        EXPECT_EQ(lane.getRecordedSamples(), 32);
        const auto take = lane.takeCopy();
        ASSERT_EQ(take.getNumChannels(), c.stereo ? 2 : 1);
        if (c.inputChannel == 5)
        {
            EXPECT_EQ(take.getMagnitude(0, 0, 32), 0.0f);
            continue;
        }
        EXPECT_FLOAT_EQ(take.getSample(0, 0), c.expectLeft) << c.inputChannel;
        if (c.stereo)
        {
            EXPECT_FLOAT_EQ(take.getSample(1, 0), c.expectRight) << c.inputChannel;
        }
    }
}

TEST(AudioRecordingLane, CopyRangeFeedsEveryChannelFromAMonoTakeAndZeroFillsThePastTheEnd)
{
    AudioRecordingLane lane;
    ASSERT_TRUE(lane.arm({0, 0, false}, 1000, 250, {}, 48000.0));
    lane.capture(ramp(1, 50, 1.0f), 50);
    juce::AudioBuffer<float> destination(2, 100);
    destination.clear();
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(destination.getWritePointer(c), 9.0f, 100);
    lane.copyRange(destination, 10, 40, 30);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_FLOAT_EQ(destination.getSample(c, 9), 9.0f);
        EXPECT_FLOAT_EQ(destination.getSample(c, 10), 1.0f + 0.001f * 40.0f);
        EXPECT_FLOAT_EQ(destination.getSample(c, 19), 1.0f + 0.001f * 49.0f);
        EXPECT_FLOAT_EQ(destination.getSample(c, 20), 0.0f);
        EXPECT_FLOAT_EQ(destination.getSample(c, 39), 0.0f);
        EXPECT_FLOAT_EQ(destination.getSample(c, 40), 9.0f);
    }
}

TEST(AudioRecordingLane, ADisarmWhileACaptureIsStuckFailsAndKeepsTheStreamOpen)
{
    const auto folder = tempFolder("stuck");
    AudioRecordingLane lane;
    ASSERT_TRUE(lane.arm({2, 0, false}, 1000, 250, {folder.getChildFile("s.wav"), 16}, 48000.0));
    EXPECT_TRUE(lane.isStreaming());
    lane.simulateStuckCapture(true);
    EXPECT_FALSE(lane.disarm(20));
    EXPECT_TRUE(lane.isStreaming());
    LogCapture log;
    EXPECT_FALSE(lane.arm({2, 0, false}, 1000, 20, {}, 48000.0));
    EXPECT_EQ(
        log.matching("[RECORDING] lane for track 2: capture did not quiesce in 20 ms - REFUSING").size(), 1);
    lane.simulateStuckCapture(false);
    EXPECT_TRUE(lane.disarm(20));
    EXPECT_FALSE(lane.isStreaming());
    folder.deleteRecursively();
}

TEST(AudioRecordingLane, MemoryOnlyTakesLogNothingAndAFailedAllocationRefusesTheArmWithALine)
{
    LogCapture log;
    AudioRecordingLane lane;
    EXPECT_TRUE(lane.arm({0, 0, false}, 100, 250, {}, 48000.0));
    EXPECT_TRUE(lane.arm({0, 0, false}, 100, 250, {tempFolder("x").getChildFile("x.wav"), 24}, 0.0));
    EXPECT_EQ(log.lines.size(), 0);

    AudioRecordingLane::setSampleAllocator(&failingAllocator);
    EXPECT_FALSE(lane.arm({7, 0, true}, 1000, 250, {}, 48000.0));
    AudioRecordingLane::setSampleAllocator(nullptr);
    EXPECT_FALSE(lane.isArmed());
    EXPECT_EQ(lane.getCapacity(), 0);
    EXPECT_EQ(log.matching("[RECORDING] lane for track 7: could not allocate").size(), 1);
    // Nothing captures into a refused lane.
    lane.capture(ramp(1, 16, 0.0f), 16);
    EXPECT_EQ(lane.getRecordedSamples(), 0);
}

//==============================================================================
TEST(EngineRecording, CaptureCapacityFollowsTheLaneAndTotalLimits)
{
    struct Case
    {
        int lanes, channels;
        double seconds, rate;
        int frames;
    };
    const Case cases[] = {
        {16, 2, 3600.0, 48000.0, 7200000}, // 230400000 / 32
        {1, 1, 600.0, 48000.0, 28800000},  // ten minutes at 48 kHz
        {1, 1, 3600.0, 48000.0, 28800000}, // the lane limit
        {1, 2, 0.0, 48000.0, 4800},        // at least 0.1 s
        {0, 0, 1.0, 0.0, 1},               // rate at least 1, lanes and channels at least 1
        {4, 1, 10.0, 44100.0, 441000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostAudioProcessor::captureCapacityFrames(c.lanes, c.channels, c.seconds, c.rate), c.frames)
            << c.lanes << " " << c.channels << " " << c.seconds;
}

TEST(EngineRecording, SeventeenArmedTracksGetSixteenLanesAndOneLogLine)
{
    LogCapture log;
    EngineTest::Renderer renderer(48000.0, 128);
    auto& engine = *renderer.engine;
    std::vector<HostAudioProcessor::CaptureLaneRequest> requests;
    for (int t = 0; t < 17; ++t)
        requests.push_back({t, t % 2, t == 3});
    EXPECT_EQ(engine.startAudioRecording(requests, false, false, 10.0), 16);
    const auto lines = log.matching("[RECORDING] ");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0],
              "[RECORDING] 17 armed sample tracks but only 16 capture lanes - the last 1 will NOT record. "
              "Refusing them outright rather than folding them onto another track's input, which is the "
              "bug per-track capture exists to fix.");
    for (int lane = 0; lane < 16; ++lane)
    {
        EXPECT_EQ(engine.captureLaneTrackIndex(lane), lane);
        // One stereo request makes every lane's capacity that of two channels.
        EXPECT_EQ(engine.captureLanes[static_cast<size_t>(lane)].getCapacity(),
                  HostAudioProcessor::captureCapacityFrames(16, 2, 10.0, 48000.0));
    }
    EXPECT_EQ(engine.captureLaneChannelCount(3), 2);
    EXPECT_EQ(engine.captureLaneChannelCount(4), 1);

    renderer.block();
    EXPECT_EQ(engine.captureLaneFramesRecorded(0), 128);
    EXPECT_TRUE(engine.stopAudioRecording());
    EXPECT_EQ(engine.copyCaptureLaneTake(5).getNumSamples(), 128);

    // Lane 16 does not exist.
    EXPECT_EQ(engine.captureLaneTrackIndex(16), -1);
    EXPECT_FALSE(engine.captureLaneTruncated(16));
    EXPECT_TRUE(engine.captureLaneTakeFilePath(16).isEmpty());
    EXPECT_TRUE(engine.captureLaneStreamingPath(16).isEmpty());
    EXPECT_EQ(engine.captureLaneFramesRecorded(16), 0);
    EXPECT_EQ(engine.captureLaneChannelCount(16), 0);
    EXPECT_EQ(engine.copyCaptureLaneTake(16).getNumSamples(), 0);
    engine.clearCaptureLaneTakeFilePath(16);
}

TEST(EngineRecording, TakesAreNamedAfterTheTrackAndOnlyWhileRollingWaitsForTheTransport)
{
    const auto folder = tempFolder("names");
    juce::StringArray asked;
    Corvane::setTakeStreamTargetProvider(
        [&](const juce::String& name)
        {
            asked.add(name);
            return Corvane::TakeStreamTarget{folder.getChildFile(name + ".wav"), 16};
        });
    EngineTest::Renderer renderer(48000.0, 128);
    auto& engine = *renderer.engine;
    EXPECT_EQ(engine.startAudioRecording({{-1, 0, false}, {0, 0, false}, {4, 0, false}}, true, true, 5.0), 3);
    EXPECT_EQ(asked, juce::StringArray({"Recording_1", "Recording_1", "Recording_5"}));
    EXPECT_TRUE(engine.captureLaneStreamingPath(2).endsWith("Recording_5.wav"));

    renderer.block();
    EXPECT_EQ(engine.captureLaneFramesRecorded(0), 0);
    EXPECT_EQ(engine.recordStartSamples.load(), -1);
    engine.setPlayPositionSeconds(1.0);
    engine.play();
    renderer.block();
    renderer.block();
    EXPECT_EQ(engine.captureLaneFramesRecorded(0), 256);
    EXPECT_EQ(engine.recordStartSamples.load(), 48000);
    EXPECT_TRUE(engine.stopAudioRecording());
    engine.stop();
    EXPECT_TRUE(engine.captureLaneTakeFilePath(2).endsWith("Recording_5.wav"));
    EXPECT_TRUE(engine.captureLaneStreamingPath(2).isEmpty());
    Corvane::setTakeStreamTargetProvider({});
    folder.deleteRecursively();
}

TEST(EngineRecording, ATenMinuteTakeFillsItsMemoryOnlyAsAudioArrivesWhileItsWavIsWritten)
{
    const auto folder = tempFolder("ten-minutes");
    Corvane::setTakeStreamTargetProvider(
        [&](const juce::String& name) {
            return Corvane::TakeStreamTarget{folder.getChildFile(name + ".wav"), 24};
        });
    constexpr int block = 512;
    EngineTest::Renderer renderer(48000.0, block);
    auto& engine = *renderer.engine;
    ASSERT_EQ(engine.startAudioRecording({{0, 0, false}}, false, true, 600.0), 1);
    const auto& lane = engine.captureLanes[0];
    const std::size_t bytes = static_cast<std::size_t>(lane.getCapacity()) * sizeof(float);
    EXPECT_EQ(lane.getCapacity(), 28800000);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t totalPages = bytes / page;
    // Nothing committed or cleared at arm.
    EXPECT_LT(residentPages(lane.channelData(0), bytes), 16u);

    const std::int64_t total = 28800000;
    std::int64_t fed = 0;
    std::uint64_t allocations = 0;
    bool checkedOneMinute = false;
    {
        while (fed + block <= total)
        {
            renderer.buffer.setSize(2, block, false, false, true);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill(renderer.buffer.getWritePointer(c), 0.25f, block);
            renderer.buffer.setSample(0, 0, 0.5f);
            const CorvaneTest::AllocationCounter::Window window;
            engine.processBlock(renderer.buffer, renderer.midi);
            if (fed > 0)
                allocations += window.allocations();
            fed += block;
            // The writer thread drains two seconds of FIFO: the feed waits
            // while the file is more than a second behind.
            if ((fed / block) % 47 == 0)
            {
                const juce::File streamed(engine.captureLaneStreamingPath(0));
                for (int wait = 0; wait < 2000 && streamed.getSize() < (fed - 48000) * 3; ++wait)
                    juce::Thread::sleep(1);
            }
            if (!checkedOneMinute && fed >= 48000 * 60)
            {
                checkedOneMinute = true;
                const auto resident = residentPages(lane.channelData(0), bytes);
                const auto written = static_cast<std::size_t>(fed) * sizeof(float) / page;
                EXPECT_GE(resident + 2, written);
                EXPECT_LT(resident, written + 64);
                EXPECT_LT(resident, totalPages / 8);
            }
        }
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(engine.stopAudioRecording());
    EXPECT_EQ(engine.captureLaneFramesRecorded(0), static_cast<int>(fed));
    EXPECT_FALSE(engine.captureLaneTruncated(0));

    const auto path = engine.captureLaneTakeFilePath(0);
    ASSERT_TRUE(path.endsWith("Recording_1.wav"));
    EXPECT_EQ(run("soxi -s " + path), juce::String(fed));
    EXPECT_EQ(run("soxi -c " + path), "1");
    // sox reads the whole file: its maximum is the per-block spike.
    juce::ChildProcess sox;
    ASSERT_TRUE(sox.start(juce::StringArray{"sox", path, "-n", "stat"},
                          juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto stats = sox.readAllProcessOutput();
    sox.waitForProcessToFinish(60000);
    EXPECT_TRUE(stats.fromFirstOccurrenceOf("Maximum amplitude:", false, false).trim().startsWith("0.5"))
        << stats;
    Corvane::setTakeStreamTargetProvider({});
    folder.deleteRecursively();
}

//==============================================================================
#include "Corvane/Engine/TransportAnchorPlacement.h"

TEST(TransportAnchor, PlacesEventsByTheAnchorOrFallsBack)
{
    const Corvane::TransportAnchor anchor{100.0, 96000, 48000.0, 512};
    struct Case
    {
        double eventTime;
        std::int32_t offset;
        double fallback;
        double expected;
        bool fallbackUsed;
    };
    const Case cases[] = {
        {100.3, 0, 5000.0, 5000.0, true},   // too far from the anchor
        {100.1, 0, 5000.0, 96512.0, false}, // clamped to the anchored block's end
        {99.9, 0, 5000.0, 91200.0, false},
        {99.9, 100000, 5000.0, 0.0, false}, // the offset never makes it negative
        {std::numeric_limits<double>::quiet_NaN(), 0, 700.0, 700.0, true},
        {std::numeric_limits<double>::infinity(), 0, 700.0, 700.0, true},
        {100.0, 12, 0.0, 96000.0 - 12.0, false},
    };
    for (const auto& c : cases)
    {
        bool used = !c.fallbackUsed;
        EXPECT_NEAR(Corvane::anchoredSamplePosition(&anchor, c.offset, used, c.eventTime, c.fallback),
                    c.expected, 1e-6)
            << c.eventTime;
        EXPECT_EQ(used, c.fallbackUsed) << c.eventTime;
    }
    bool used = false;
    EXPECT_EQ(Corvane::anchoredSamplePosition(nullptr, 10, used, 1.0, 5.0), 0.0);
    EXPECT_TRUE(used);
}
