#include "Corvane/Store/Edits/TrackFreezeSignature.h"

#include "Corvane/Store/Folders/FolderBuses.h"
#include "Corvane/Store/RecordJson.h"
#include "Corvane/Store/StateQueries.h"

#include <algorithm>
#include <initializer_list>

namespace CorvaneStore
{
namespace
{
constexpr int notesClipType = 0;

// The hash of juce::String::hashCode64 fed one string at a time, so that the whole
// fingerprint text (every clip's JSON) never has to be held at once.
class Fingerprint
{
public:
    void append(const juce::String& text)
    {
        for (auto p = text.getCharPointer(); !p.isEmpty();)
            hash = hash * 101u + (juce::uint64)(juce::int64)p.getAndAdvance();
    }

    // One item of the text: the string and its "|" separator.
    void item(const juce::String& text)
    {
        append(text);
        append("|");
    }

    juce::int64 value() const { return (juce::int64)hash; }

private:
    juce::uint64 hash = 0;
};

juce::String jsonText(const juce::var& value)
{
    return juce::JSON::toString(value, false, 15);
}

// Default stream formatting: six significant digits.
juce::String numberText(double value)
{
    return juce::String(value);
}

// The project-file object without the keys that only show on screen, so
// renaming, recolouring, selecting or folding never makes a freeze stale.
juce::var withoutKeys(juce::var object, std::initializer_list<const char*> keys)
{
    if (auto* o = object.getDynamicObject())
        for (const auto* key : keys)
            o->removeProperty(key);
    return object;
}

juce::String effectSlotText(const EffectSlotState& slot)
{
    return jsonText(
        withoutKeys(effectSlotToVar(slot), {"uid", "name", "color", "iconFileName", "internalCollapsed",
                                            "vstCollapsed", "modulatorsPanelOpen"}));
}

juce::String midiEffectSlotText(const MidiEffectSlotState& slot)
{
    return jsonText(
        withoutKeys(midiEffectSlotToVar(slot), {"uid", "name", "color", "collapsed", "modulatorsPanelOpen"}));
}

// The clip's track index changes when tracks are reordered, which the render
// does not hear either.
juce::String contentText(const ContentState& content)
{
    return jsonText(withoutKeys(contentToVar(content), {"trackIndex", "name", "customColor", "selected"}));
}

void appendTempoAndMeter(Fingerprint& fp, const GlobalSettings& global)
{
    fp.item(numberText(global.bpm));
    for (const auto& point : global.tempoPoints)
    {
        juce::String text = numberText(point.beat) + "," + numberText(point.bpm);
        if (point.ramp)
        {
            text << ",ramp";
            // NaN != 0 holds, so a NaN curve is written as well.
            if (point.curve != 0.0f)
            {
                text << "," << numberText(point.curve);
                if (point.scurve)
                    text << ",s";
            }
        }
        fp.append(text + ";");
    }
    for (const auto& point : global.meterPoints)
        fp.append(juce::String(point.bar) + "," + juce::String(point.numerator) + "/" +
                  juce::String(point.denominator) + ";");
}
} // namespace

std::vector<juce::int32> enclosingFolderBusTracks(const AppState& state, juce::int32 trackIndex)
{
    auto buses = folderNoteSourcesOf(state, trackIndex);
    std::reverse(buses.begin(), buses.end());
    return buses;
}

juce::int64 computeTrackFreezeSignature(const AppState& state, int trackIndex)
{
    if (trackIndex < 0 || (size_t)trackIndex >= state.tracks.size())
        return 0;
    const auto& track = state.tracks[(size_t)trackIndex];

    Fingerprint fp;
    fp.item(track.instrumentPluginPath);
    fp.item(track.internalInstrumentId);
    fp.item(jsonText(track.internalInstrumentState));
    fp.item(jsonText(track.instrumentModulatorSlots));
    fp.item(track.beatsKitName);
    fp.item(jsonText(track.beatsEngineState));
    fp.item(numberText(track.instrumentOutputGainDb));
    fp.item(numberText(track.instrumentOutputPan));
    fp.item(track.effectChainBypassed ? "1" : "0");
    if (track.midiPlaybackOffsetMs != 0)
        fp.item("midiPlaybackOffsetMs=" + juce::String(track.midiPlaybackOffsetMs));

    for (const auto& slot : track.effects)
        fp.item(effectSlotText(slot));
    for (const auto& slot : track.midiEffects)
        fp.item(midiEffectSlotText(slot));
    const auto lanes = automationLanesToVar(track.automationLanes);
    if (const auto* items = lanes.getArray())
        for (const auto& lane : *items)
            fp.item(jsonText(lane));

    for (auto id : track.contentIds)
        if (const auto* content = findContentById(state, id))
            fp.item(contentText(*content));

    for (auto busIndex : enclosingFolderBusTracks(state, trackIndex))
    {
        const auto& bus = state.tracks[(size_t)busIndex];
        fp.item("folderNotes=" + juce::String(bus.trackId));
        for (auto id : bus.contentIds)
            if (const auto* content = findContentById(state, id);
                content != nullptr && content->type == notesClipType)
                fp.item(contentText(*content));
    }

    appendTempoAndMeter(fp, state.global);
    return fp.value();
}
} // namespace CorvaneStore
