#include "Corvane/Engine/ExportSession.h"
#include "Corvane/Engine/HostAudioProcessor.h"
#include "Corvane/Engine/LameMp3Format.h"
#include "Corvane/Engine/OfflineRenderGuards.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
constexpr int exportBlock = 512;

// The JUCE channel set of a master output layout, for the file's layout.
juce::AudioChannelSet masterChannelSet(int layoutId, int channels)
{
    switch (layoutId)
    {
    case 1:
        return juce::AudioChannelSet::create5point1();
    case 2:
        return juce::AudioChannelSet::create7point1();
    case 3:
        return juce::AudioChannelSet::create5point1point4();
    case 4:
        return juce::AudioChannelSet::create7point1point4();
    default:
        return juce::AudioChannelSet::discreteChannels(channels);
    }
}
} // namespace

bool HostAudioProcessor::exportSongToWavFile(const juce::File& file, std::function<bool(double)> progress,
                                             juce::String& error, double startSeconds, double endSeconds,
                                             int bitsPerSample, double sampleRate, bool writeFlac,
                                             bool writeMp3, int mp3BitRate, int soloTrackIndex, bool dither,
                                             ExportFold fold, bool realtime)
{
    const Corvane::ScopedOfflineRenderClaim claim(*this);
    if (!claim.claimed())
    {
        error = "Another audio export is already in progress.";
        return false;
    }
    const Corvane::ScopedDenormalFlush flushToZero;

    double end = 0.0;
    if (endSeconds >= 0.0)
        end = endSeconds;
    else if (const double song = songLengthSeconds(); song > 0.0)
        end = song;
    const double start = std::max(startSeconds, 0.0);
    if (!(start < end))
    {
        error = "No content to export. Add some notes or samples first.";
        return false;
    }

    const double rate = sampleRate > 0.0 ? sampleRate : currentSampleRate.load();
    int bits = bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32 ? bitsPerSample : 24;
    if (writeMp3)
        bits = 16;
    else if (writeFlac && bits == 32)
        bits = 24;

    // Channels and latency from the published graph.
    int renderChannels = 2;
    int latency = 0;
    bool surround = false;
    juce::AudioChannelSet channelLayout;
    if (const auto graph = graphPayload.load())
    {
        renderChannels = std::max(1, Corvane::busLayoutChannelCount(graph->masterLayout));
        latency = std::max(0, graph->maxPathLatency);
        surround = Corvane::busLayoutKind(graph->masterLayout) == Corvane::busLayoutKindMaster;
    }
    const bool folding = surround && (writeMp3 || fold != ExportFold::keep);
    const int fileChannels = folding ? 2 : renderChannels;
    if (surround && !folding)
        channelLayout = masterChannelSet(masterLayout.load(), renderChannels);

    // The encoder is found before the output file is touched.
    juce::File lame;
    if (writeMp3)
    {
        juce::StringArray searched;
        lame = Corvane::findLameEncoder(searched);
        if (!lame.existsAsFile())
        {
            error = "Could not find the lame MP3 encoder. Install lame (apt install lame) or place it in "
                    "Tools/Lame/.";
            if (!searched.isEmpty())
                error += "\n\nSearched these locations:\n  " + searched.joinIntoString("\n  ");
            return false;
        }
    }

    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file, 32768);
    if (!stream->openedOk())
    {
        error = "Could not create output file.";
        return false;
    }

    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (writeMp3)
    {
        Corvane::LameMp3Format format(lame);
        int kbps = std::min(mp3BitRate / 1000, 320);
        if (mp3BitRate < 32000)
            kbps = 32;
        const int quality = std::max(0, format.getQualityOptions().indexOf(juce::String(kbps) + " Kb/s CBR"));
        writer.reset(format.createWriterFor(stream.get(), rate, 2, 16, {}, quality));
        if (writer == nullptr)
        {
            stream.reset();
            file.deleteFile();
            error = "Could not create MP3 writer. Ensure lame is available and JUCE_USE_LAME_AUDIO_FORMAT=1.";
            return false;
        }
    }
    else
    {
        std::unique_ptr<juce::AudioFormat> format;
        if (writeFlac)
            format = std::make_unique<juce::FlacAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        if (!channelLayout.isDisabled())
            writer.reset(format->createWriterFor(stream.get(), rate, channelLayout, bits, {}, 0));
        else
            writer.reset(format->createWriterFor(stream.get(), rate, static_cast<unsigned int>(fileChannels),
                                                 bits, {}, 0));
        if (writer == nullptr)
        {
            stream.reset();
            file.deleteFile();
            error = "Could not create audio writer.";
            return false;
        }
    }
    stream.release(); // the writer owns it now

    const std::int64_t total = static_cast<std::int64_t>((end - start + 2.0) * rate) + latency;
    std::int64_t position = 0;
    {
        Corvane::ExportSession::Options options;
        options.sampleRate = rate;
        options.blockSize = exportBlock;
        options.startSample = static_cast<std::int64_t>(start * rate);
        options.isolatedTrack = soloTrackIndex;
        options.realtime = realtime;
        Corvane::ExportSession session(*this, options);

        juce::AudioBuffer<float> renderBuffer(renderChannels, exportBlock);
        juce::AudioBuffer<float> foldBuffer(2, exportBlock);
        juce::MidiBuffer midi;
        Corvane::MasterFoldStage folder;
        if (folding)
        {
            folder.prepare(exportBlock, rate);
            folder.setLayout(masterLayout.load());
            folder.setMode(fold == ExportFold::binaural ? Corvane::foldModeBinaural
                                                        : Corvane::foldModeStereoFold);
            if (fold == ExportFold::binaural && folder.isBinauralFallbackActive())
                juce::Logger::writeToLog(
                    "[Export] Binaural stereo fold requested but the KEMAR HRTF dataset is "
                    "unavailable - the file is being written with the plain BS.775 fold "
                    "instead.");
        }
        const bool dithering = dither && !writeMp3 && bits != 32;
        std::unique_ptr<Corvane::TpdfDither> ditherer;
        if (dithering)
            ditherer = std::make_unique<Corvane::TpdfDither>(bits);
        Corvane::RealtimeRenderPacer pacer;
        pacer.start(realtime ? rate : 0.0);

        std::int64_t skip = latency;
        bool failed = false;
        while (position < total)
        {
            if (progress && !progress(static_cast<double>(position) / static_cast<double>(total)))
                break;
            const int n = static_cast<int>(std::min<std::int64_t>(total - position, exportBlock));
            renderBuffer.setSize(renderChannels, n, false, false, true);
            renderBuffer.clear();
            midi.clear();
            session.renderBlock(renderBuffer, midi, options.startSample + position + n);

            juce::AudioBuffer<float>* block = &renderBuffer;
            if (folding)
            {
                foldBuffer.setSize(2, n, false, false, true);
                foldBuffer.clear();
                const auto layout =
                    Corvane::busLayoutFor(Corvane::masterLayoutDescriptor(masterLayout.load()));
                const auto& folded = folder.foldToStereo(layout, renderBuffer, n);
                for (int c = 0; c < 2; ++c)
                    foldBuffer.copyFrom(c, 0, folded, std::min(c, folded.getNumChannels() - 1), 0, n);
                block = &foldBuffer;
            }
            if (skip >= n)
            {
                skip -= n;
            }
            else
            {
                const int first = static_cast<int>(skip);
                if (ditherer != nullptr)
                    ditherer->apply(*block, first, n - first);
                const float* channels[32] = {};
                for (int c = 0; c < block->getNumChannels() && c < 32; ++c)
                    channels[c] = block->getReadPointer(c, first);
                if (!writer->writeFromFloatArrays(channels, block->getNumChannels(), n - first))
                {
                    error = "Error writing audio data.";
                    failed = true;
                }
                skip = 0;
            }
            position += n;
            pacer.waitUntilDue(position);
            if (failed)
                break;
        }
        if (position >= total && !failed && progress)
            progress(1.0);
    }
    writer.reset();

    if (position < total || error.isNotEmpty())
    {
        if (error.isEmpty())
            error = "Export cancelled.";
        file.deleteFile();
        return false;
    }
    return true;
}
