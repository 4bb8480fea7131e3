#include "Corvane/Devices/Instruments/SfzInstrumentProcessor.h"

#include "Corvane/Devices/Instruments/SfzLibraryPaths.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace Corvane
{
namespace
{
constexpr const char* masterIds[SfzInstrumentProcessor::masterValueCount] = {
    "reverb",   "maximize", "exciter", "masterLevel", "eqHpFreq", "eqHpQ",
    "eqLpFreq", "eqLpQ",    "eq1Freq", "eq1Gain",     "eq1Q",     "eq2Freq",
    "eq2Gain",  "eq2Q",     "eq3Freq", "eq3Gain",     "eq3Q",     "releaseScale"};

constexpr float masterDefaults[SfzInstrumentProcessor::masterValueCount] = {
    0.3f, 0.0f,   0.0f,    0.0f, 20.0f,  0.707f,  20000.0f, 0.707f, 200.0f,
    0.0f, 0.707f, 1000.0f, 0.0f, 0.707f, 4000.0f, 0.0f,     0.707f, 1.0f};

constexpr const char* elementFieldIds[SfzElementSettings::fieldCount] = {
    "gain", "pan",     "hpFreq",  "hpQ",  "lpFreq",  "lpQ",     "eq1Freq", "eq1Gain",
    "eq1Q", "eq2Freq", "eq2Gain", "eq2Q", "eq3Freq", "eq3Gain", "eq3Q"};

enum class Kind
{
    amount,
    level,
    frequency,
    q,
    bandGain,
    scale,
    pan,
    elementGain
};

Kind masterKind(int index)
{
    switch (index)
    {
    case SfzInstrumentProcessor::reverbAmount:
    case SfzInstrumentProcessor::maximizeAmount:
    case SfzInstrumentProcessor::exciterAmount:
        return Kind::amount;
    case SfzInstrumentProcessor::masterLevelDb:
        return Kind::level;
    case SfzInstrumentProcessor::hpFreq:
    case SfzInstrumentProcessor::lpFreq:
    case SfzInstrumentProcessor::band1Freq:
    case SfzInstrumentProcessor::band2Freq:
    case SfzInstrumentProcessor::band3Freq:
        return Kind::frequency;
    case SfzInstrumentProcessor::band1Gain:
    case SfzInstrumentProcessor::band2Gain:
    case SfzInstrumentProcessor::band3Gain:
        return Kind::bandGain;
    case SfzInstrumentProcessor::releaseTimeScale:
        return Kind::scale;
    default:
        return Kind::q;
    }
}

Kind elementKind(int field)
{
    switch (field)
    {
    case 0:
        return Kind::elementGain;
    case 1:
        return Kind::pan;
    case 2:
    case 4:
    case 6:
    case 9:
    case 12:
        return Kind::frequency;
    case 7:
    case 10:
    case 13:
        return Kind::bandGain;
    default:
        return Kind::q;
    }
}

struct Range
{
    float min;
    float max;
    int scale;
};

Range rangeOf(Kind kind)
{
    switch (kind)
    {
    case Kind::amount:
        return {0.0f, 1.0f, linearScale};
    case Kind::level:
        return {-60.0f, 6.0f, linearScale};
    case Kind::frequency:
        return {20.0f, 20000.0f, logarithmicScale};
    case Kind::bandGain:
        return {-24.0f, 24.0f, linearScale};
    case Kind::scale:
        return {1.0f, 10.0f, logarithmicScale};
    case Kind::pan:
        return {-1.0f, 1.0f, linearScale};
    case Kind::elementGain:
        return {0.0f, 2.0f, linearScale};
    case Kind::q:
    default:
        return {0.1f, 10.0f, linearScale};
    }
}

// Clamps into a range; a value that is not finite takes the fallback.
float clampFinite(float value, float low, float high, float fallback)
{
    if (!std::isfinite(value))
        return fallback;
    return juce::jlimit(low, high, value);
}

float elementDefault(int field)
{
    return SfzElementSettings().field(field);
}

// Made before any audio thread runs, so a first look-up never allocates.
const std::vector<std::int64_t> mainOutputOnly{-1};
} // namespace

SfzInstrumentProcessor::GroupOutputTargetsSnapshot::GroupOutputTargetsSnapshot()
{
    for (auto& list : targets)
        list = {-1};
}

SfzInstrumentProcessor::SfzInstrumentProcessor(const SfzInstrumentConfig& configuration)
    : renderProgress(std::make_shared<RenderProgress>()), config(configuration),
      preloadDone(std::make_shared<std::atomic<int>>(0))
{
    loadedName = config.defaultVariantFile();
    publishTargets(std::make_unique<GroupOutputTargetsSnapshot>());

    for (size_t i = 0; i < masterUser.size(); ++i)
        masterUser[i] = masterBlock[i] = masterDefaults[i];
    groupGainUser.fill(1.0f);
    for (int f = 0; f < SfzElementSettings::fieldCount; ++f)
        for (int e = 0; e < maxElements; ++e)
            elementUser.at(f, e) = elementBlock.at(f, e) = elementDefault(f);
    for (auto& value : modulation)
        value.store(-1.0f, std::memory_order_relaxed);
    for (auto& level : elementLevels)
        level.store(0.0f, std::memory_order_relaxed);
    for (auto& count : elementNoteCounts)
        count.store(0, std::memory_order_relaxed);
    for (auto& key : keyElement)
        key.store(-1, std::memory_order_relaxed);
    for (auto& key : elementKey)
        key.store(-1, std::memory_order_relaxed);
    lastVelocity.fill(64);
    regionScratch.reserve(maxVoices);
    midiScratch.ensureSize(8192);

    synth.clearVoices();
    for (int i = 0; i < juce::jlimit(1, maxVoices, config.defaultVoiceCount); ++i)
        synth.addVoice(new SfzVoice());
    synth.clearSounds();

    for (int i = 0; i < masterValueCount; ++i)
    {
        if (i == releaseTimeScale && !config.hasReleaseControl)
            continue;
        const auto range = rangeOf(masterKind(i));
        registerParameter(masterIds[i], &masterBlock[static_cast<size_t>(i)], range.scale, range.min,
                          range.max);
    }
    if (config.usesMixerStrips)
        for (int e = 0; e < elementCount(); ++e)
            for (int f = 0; f < SfzElementSettings::fieldCount; ++f)
            {
                const auto range = rangeOf(elementKind(f));
                registerParameter("elem/" + juce::String(e) + "/" + elementFieldIds[f],
                                  &elementBlock.at(f, e), range.scale, range.min, range.max);
            }

    // All notes off, all sound off and controllers reset on every channel,
    // built once so a reset on the audio thread allocates nothing.
    for (int channel = 1; channel <= 16; ++channel)
    {
        resetMidi.addEvent(juce::MidiMessage::allNotesOff(channel), 0);
        resetMidi.addEvent(juce::MidiMessage::allSoundOff(channel), 0);
        resetMidi.addEvent(juce::MidiMessage::controllerEvent(channel, 121, 0), 0);
    }
    resetScratch.setSize(2, 64);

    initialStateText = juce::JSON::toString(getState(), true, 15);
}

SfzInstrumentProcessor::~SfzInstrumentProcessor()
{
    {
        const juce::ScopedLock loading(loadLock);
        stopPreload();
        synth.clearVoices();
        synth.clearSounds();
        currentSound = nullptr;
    }
    masterReference.clear();
    std::lock_guard<std::mutex> hold(targetsMutex);
    retiredTargets.clear();
}

int SfzInstrumentProcessor::elementCount() const noexcept
{
    return juce::jmin(static_cast<int>(config.elements.size()), maxElements);
}

float SfzInstrumentProcessor::userValue(int index) const noexcept
{
    return loadRelaxed(masterUser[static_cast<size_t>(index)]);
}

void SfzInstrumentProcessor::setUserValue(int index, float value) noexcept
{
    storeRelaxed(masterUser[static_cast<size_t>(index)], value);
}

void SfzInstrumentProcessor::refreshBlockValues() noexcept
{
    for (size_t i = 0; i < masterUser.size(); ++i)
        masterBlock[i] = loadRelaxed(masterUser[i]);
    for (int f = 0; f < SfzElementSettings::fieldCount; ++f)
        for (int e = 0; e < maxElements; ++e)
            elementBlock.at(f, e) = loadRelaxed(elementUser.at(f, e));
}

void SfzInstrumentProcessor::beginBlock()
{
    refreshBlockValues();
    refreshedThisBlock.store(true);
}

juce::String SfzInstrumentProcessor::getDisplayName() const
{
    return config.title;
}

int SfzInstrumentProcessor::parameterIndexFor(const juce::String& id)
{
    // Walks the text in place: the automation pass calls this on the audio thread.
    for (int i = 0; i < masterValueCount; ++i)
        if (id == masterIds[i])
            return i;
    auto p = id.getCharPointer();
    for (const char* prefix = "elem/"; *prefix != 0; ++prefix, ++p)
        if (*p != static_cast<juce::juce_wchar>(*prefix))
            return -1;
    int element = 0;
    int digits = 0;
    const bool leadingZero = *p == '0';
    while (juce::CharacterFunctions::isDigit(*p))
    {
        element = element * 10 + static_cast<int>(*p - '0');
        ++digits;
        ++p;
        if (digits > 2)
            return -1;
    }
    if (digits == 0 || (leadingZero && digits > 1) || element >= maxElements || *p != '/')
        return -1;
    ++p;
    for (int f = 0; f < SfzElementSettings::fieldCount; ++f)
        if (p.compare(juce::CharPointer_ASCII(elementFieldIds[f])) == 0)
            return masterValueCount + SfzElementSettings::fieldCount * element + f;
    return -1;
}

void SfzInstrumentProcessor::beginAutomationFrame()
{
    marksNow.reset();
}

void SfzInstrumentProcessor::setAutomationValue(const juce::String& id, float normalised)
{
    const int index = parameterIndexFor(id);
    if (index < 0)
        return;
    marksNow.set(static_cast<size_t>(index));
    const float clamped = normalised > 1.0f ? 1.0f : (normalised >= 0.0f ? normalised : 0.0f);
    modulation[static_cast<size_t>(index)].store(clamped, std::memory_order_relaxed);
}

void SfzInstrumentProcessor::endAutomationFrame()
{
    for (size_t i = 0; i < static_cast<size_t>(modulationSlots); ++i)
        if (marksBefore[i] && !marksNow[i])
            modulation[i].store(-1.0f, std::memory_order_relaxed);
    marksBefore = marksNow;
}

void SfzInstrumentProcessor::clearAutomation()
{
    for (auto& value : modulation)
        value.store(-1.0f, std::memory_order_relaxed);
    marksNow.reset();
    marksBefore.reset();
}

float SfzInstrumentProcessor::getAutomationValue(const juce::String& id) const
{
    const int index = parameterIndexFor(id);
    return index < 0 ? -1.0f : modulation[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

juce::String SfzInstrumentProcessor::stateText(const SfzInstrumentState& state)
{
    return juce::JSON::toString(sfzInstrumentStateToVar(state), true, 15);
}

void SfzInstrumentProcessor::setState(const juce::var& state)
{
    const auto s = sfzInstrumentStateFromVar(state);
    if (stillInitial.load() && state.isObject())
    {
        juce::String initial;
        {
            const juce::ScopedLock hold(nameLock);
            initial = initialStateText;
        }
        if (stateText(s) != initial)
            stillInitial.store(false);
    }
    {
        const juce::ScopedLock hold(nameLock);
        presetName = s.presetName;
    }

    setUserValue(reverbAmount, clampFinite(s.reverb, 0.0f, 1.0f, masterDefaults[reverbAmount]));
    setUserValue(maximizeAmount, clampFinite(s.maximize, 0.0f, 1.0f, 0.0f));
    setUserValue(exciterAmount, clampFinite(s.exciter, 0.0f, 1.0f, 0.0f));
    setUserValue(masterLevelDb, clampFinite(s.masterGainDb, -100.0f, 6.0f, 0.0f));
    releaseVersion.store(s.releaseVersion);
    maximizeVersion.store(s.maximizeVersion);
    setUserValue(releaseTimeScale, clampFinite(s.releaseScale, 1.0f, 10.0f, 1.0f));

    for (int e = 0; e < elementCount(); ++e)
    {
        const auto& element = config.elements[static_cast<size_t>(e)];
        const auto found = s.groupGains.find(element.key);
        const float gain = found != s.groupGains.end() ? found->second : element.defaultGain;
        storeRelaxed(groupGainUser[static_cast<size_t>(e)],
                     clampFinite(gain, 0.0f, juce::jmax(0.0f, element.maxGain), element.defaultGain));
    }

    if (config.usesMixerStrips)
    {
        auto snapshot = std::make_unique<GroupOutputTargetsSnapshot>();
        for (int e = 0; e < elementCount(); ++e)
        {
            const auto& key = config.elements[static_cast<size_t>(e)].key;
            const auto found = s.groupElements.find(key);
            const SfzElementSettings settings =
                found != s.groupElements.end() ? found->second : SfzElementSettings();
            for (int f = 0; f < SfzElementSettings::fieldCount; ++f)
            {
                const auto range = rangeOf(elementKind(f));
                storeRelaxed(elementUser.at(f, e),
                             clampFinite(settings.field(f), range.min, range.max, elementDefault(f)));
            }
            storeRelaxed(groupGainUser[static_cast<size_t>(e)], 1.0f);

            const auto targets = s.groupOutputTargets.find(key);
            if (targets == s.groupOutputTargets.end())
                continue;
            std::vector<std::int64_t> unique;
            for (auto id : targets->second)
                if (std::find(unique.begin(), unique.end(), id) == unique.end())
                    unique.push_back(id);
            if (!unique.empty())
                snapshot->targets[static_cast<size_t>(e)] = unique;
        }
        publishTargets(std::move(snapshot));
        if (onAuxOutputRoutingChanged)
            onAuxOutputRoutingChanged();
    }

    const float eqValues[] = {s.eqHpFreq, s.eqHpQ,   s.eqLpFreq, s.eqLpQ,   s.eq1Freq, s.eq1Gain, s.eq1Q,
                              s.eq2Freq,  s.eq2Gain, s.eq2Q,     s.eq3Freq, s.eq3Gain, s.eq3Q};
    for (int i = hpFreq; i <= band3Q; ++i)
    {
        const auto range = rangeOf(masterKind(i));
        setUserValue(i, clampFinite(eqValues[i - hpFreq], range.min, range.max, masterDefaults[i]));
    }

    const int voices = juce::jlimit(1, maxVoices, s.numVoices);
    if (voices != synth.getNumVoices())
        setVoiceCount(voices);

    const auto file = s.sfzFile.isNotEmpty() ? s.sfzFile : config.defaultVariantFile();
    juce::String loaded, unresolved;
    {
        const juce::ScopedLock hold(nameLock);
        loaded = loadedName;
        unresolved = unresolvedName;
    }
    if (file.isEmpty())
        return;
    if (preloadStarted.load() ? file != loaded : file != unresolved)
        loadSfzByName(file);
}

juce::var SfzInstrumentProcessor::getState()
{
    SfzInstrumentState s;
    s.reverb = userValue(reverbAmount);
    s.maximize = userValue(maximizeAmount);
    s.exciter = userValue(exciterAmount);
    s.masterGainDb = userValue(masterLevelDb);
    {
        const juce::ScopedLock hold(nameLock);
        s.sfzFile = !preloadStarted.load() && unresolvedName.isNotEmpty() ? unresolvedName : loadedName;
        s.presetName = presetName;
    }
    s.numVoices = synth.getNumVoices();
    s.releaseVersion = releaseVersion.load();
    s.releaseScale = userValue(releaseTimeScale);
    s.maximizeVersion = maximizeVersion.load();
    for (int e = 0; e < elementCount(); ++e)
    {
        const auto& key = config.elements[static_cast<size_t>(e)].key;
        if (!config.usesMixerStrips)
            s.groupGains[key] = loadRelaxed(groupGainUser[static_cast<size_t>(e)]);
        else
        {
            s.groupElements[key] = getElementEqSettings(e);
            std::lock_guard<std::mutex> hold(targetsMutex);
            s.groupOutputTargets[key] = ownedTargets->targets[static_cast<size_t>(e)];
        }
    }
    float* eqFields[] = {&s.eqHpFreq, &s.eqHpQ,   &s.eqLpFreq, &s.eqLpQ,   &s.eq1Freq, &s.eq1Gain, &s.eq1Q,
                         &s.eq2Freq,  &s.eq2Gain, &s.eq2Q,     &s.eq3Freq, &s.eq3Gain, &s.eq3Q};
    for (int i = hpFreq; i <= band3Q; ++i)
        *eqFields[i - hpFreq] = userValue(i);
    return sfzInstrumentStateToVar(s);
}

juce::var SfzInstrumentProcessor::getDefaultState(const juce::var& storedState)
{
    SfzInstrumentState s;
    s.reverb = config.defaultReverb;
    s.maximize = config.defaultMaximize;
    s.exciter = config.defaultExciter;
    s.sfzFile = config.defaultVariantFile();
    s.numVoices = config.defaultVoiceCount;
    const auto stored = sfzInstrumentStateFromVar(storedState);
    if (stored.sfzFile.isNotEmpty())
        s.sfzFile = stored.sfzFile;
    return sfzInstrumentStateToVar(s);
}

bool SfzInstrumentProcessor::getMasterEq(InstrumentEqSettings& settings)
{
    const auto s = sfzInstrumentStateFromVar(getState());
    settings.bands[0] = {InstrumentEqSettings::highPass, s.eqHpFreq, 0.0f, s.eqHpQ};
    settings.bands[1] = {InstrumentEqSettings::peaking, s.eq1Freq, s.eq1Gain, s.eq1Q};
    settings.bands[2] = {InstrumentEqSettings::peaking, s.eq2Freq, s.eq2Gain, s.eq2Q};
    settings.bands[3] = {InstrumentEqSettings::peaking, s.eq3Freq, s.eq3Gain, s.eq3Q};
    settings.bands[4] = {InstrumentEqSettings::lowPass, s.eqLpFreq, 0.0f, s.eqLpQ};
    return true;
}

bool SfzInstrumentProcessor::setMasterEq(const InstrumentEqSettings& settings)
{
    auto s = sfzInstrumentStateFromVar(getState());
    const auto& b = settings.bands;
    s.eqHpFreq = b[0].frequency;
    s.eqHpQ = b[0].q;
    s.eq1Freq = b[1].frequency;
    s.eq1Gain = b[1].gain;
    s.eq1Q = b[1].q;
    s.eq2Freq = b[2].frequency;
    s.eq2Gain = b[2].gain;
    s.eq2Q = b[2].q;
    s.eq3Freq = b[3].frequency;
    s.eq3Gain = b[3].gain;
    s.eq3Q = b[3].q;
    s.eqLpFreq = b[4].frequency;
    s.eqLpQ = b[4].q;
    setState(sfzInstrumentStateToVar(s));
    return true;
}

bool SfzInstrumentProcessor::getElementEq(int element, InstrumentEqSettings& settings)
{
    if (element < 0 || element >= static_cast<int>(config.elements.size()))
        return false;
    const auto e = getElementEqSettings(element);
    settings.bands[0] = {InstrumentEqSettings::highPass, e.hpFreq, 0.0f, e.hpQ};
    settings.bands[1] = {InstrumentEqSettings::peaking, e.eq1Freq, e.eq1Gain, e.eq1Q};
    settings.bands[2] = {InstrumentEqSettings::peaking, e.eq2Freq, e.eq2Gain, e.eq2Q};
    settings.bands[3] = {InstrumentEqSettings::peaking, e.eq3Freq, e.eq3Gain, e.eq3Q};
    settings.bands[4] = {InstrumentEqSettings::lowPass, e.lpFreq, 0.0f, e.lpQ};
    return true;
}

bool SfzInstrumentProcessor::setElementEq(int element, const InstrumentEqSettings& settings)
{
    if (element < 0 || element >= static_cast<int>(config.elements.size()))
        return false;
    if (element >= maxElements)
        return true;
    stillInitial.store(false);
    const auto& b = settings.bands;
    const float values[] = {b[0].frequency, b[0].q,    b[4].frequency, b[4].q,    b[1].frequency,
                            b[1].gain,      b[1].q,    b[2].frequency, b[2].gain, b[2].q,
                            b[3].frequency, b[3].gain, b[3].q};
    for (int f = 2; f < SfzElementSettings::fieldCount; ++f)
        storeRelaxed(elementUser.at(f, element), values[f - 2]);
    return true;
}

SfzElementSettings SfzInstrumentProcessor::getElementEqSettings(int element) const
{
    SfzElementSettings settings;
    if (element < 0 || element >= maxElements)
        return settings;
    for (int f = 0; f < SfzElementSettings::fieldCount; ++f)
        settings.field(f) = loadRelaxed(elementUser.at(f, element));
    return settings;
}

bool SfzInstrumentProcessor::isMasterEqFlat() const
{
    return userValue(hpFreq) <= 20.01f && userValue(lpFreq) >= 19999.0f &&
           std::abs(userValue(band1Gain)) < 0.05f && std::abs(userValue(band2Gain)) < 0.05f &&
           std::abs(userValue(band3Gain)) < 0.05f;
}

float SfzInstrumentProcessor::getPreloadProgress() const
{
    if (!preloadStarted.load())
        return 0.0f;
    const int total = preloadTotal.load();
    if (total <= 0)
        return 1.0f;
    std::shared_ptr<std::atomic<int>> done;
    {
        const juce::ScopedLock hold(nameLock);
        done = preloadDone;
    }
    return juce::jlimit(0.0f, 1.0f, static_cast<float>(done->load()) / static_cast<float>(total));
}

int SfzInstrumentProcessor::currentVariantIndex() const
{
    const auto loaded = getLoadedSfzName();
    for (size_t i = 0; i < config.variants.size(); ++i)
        if (config.variants[i].sfzFile == loaded)
            return static_cast<int>(i);
    return -1;
}

juce::String SfzInstrumentProcessor::getLoadedSfzName() const
{
    const juce::ScopedLock hold(nameLock);
    return loadedName;
}

juce::String SfzInstrumentProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock hold(nameLock);
    return presetName;
}

void SfzInstrumentProcessor::getMappedKeys(bool mapped[128]) const
{
    for (int key = 0; key < 128; ++key)
        mapped[key] = keyElement[static_cast<size_t>(key)].load(std::memory_order_relaxed) >= 0;
}

float SfzInstrumentProcessor::getElementLevel(int element) const noexcept
{
    if (element < 0 || element >= maxElements)
        return 0.0f;
    return elementLevels[static_cast<size_t>(element)].load(std::memory_order_relaxed);
}

int SfzInstrumentProcessor::getElementNoteCount(int element) const noexcept
{
    if (element < 0 || element >= maxElements)
        return 0;
    return elementNoteCounts[static_cast<size_t>(element)].load(std::memory_order_relaxed);
}

void SfzInstrumentProcessor::setReleaseVersion(int version) noexcept
{
    releaseVersion.store(version < 2 ? 1 : 2);
}

void SfzInstrumentProcessor::setReverbUserValue(float amount) noexcept
{
    setUserValue(reverbAmount, clampFinite(amount, 0.0f, 1.0f, 0.0f));
}

SfzInstrumentSound::Ptr SfzInstrumentProcessor::getCurrentSound() const
{
    const juce::ScopedLock hold(soundLock);
    return currentSound;
}

void SfzInstrumentProcessor::auditionNote()
{
    previewQueue.audition(getSampleRate());
}

void SfzInstrumentProcessor::previewElement(int element)
{
    if (element < 0 || element >= maxElements)
        return;
    const int key = elementKey[static_cast<size_t>(element)].load(std::memory_order_relaxed);
    if (key < 0)
        return;
    previewQueue.audition(getSampleRate(), key);
}

void SfzInstrumentProcessor::previewNoteOn(int note)
{
    previewQueue.previewOn(note);
}

void SfzInstrumentProcessor::previewNoteOff(int note)
{
    previewQueue.noteOff(note);
}

bool SfzInstrumentProcessor::takeNoteActivity()
{
    return previewActivity.exchange(false);
}

int SfzInstrumentProcessor::getNumAuxOutputs() const
{
    return config.usesMixerStrips ? elementCount() : 0;
}

const juce::AudioBuffer<float>* SfzInstrumentProcessor::getAuxOutputBuffer(int index) const
{
    if (index < 0 || index >= static_cast<int>(elementBuses.size()))
        return nullptr;
    return &elementBuses[static_cast<size_t>(index)];
}

const std::vector<std::int64_t>& SfzInstrumentProcessor::getAuxOutputTargets(int index) const
{
    const auto& mainOnly = mainOutputOnly;
    const auto* snapshot = liveTargets.load(std::memory_order_acquire);
    if (snapshot == nullptr || index < 0 || index >= maxElements)
        return mainOnly;
    // Valid until the routing changes again: replaced snapshots outlive
    // every block and every reader on the thread that replaces them.
    return snapshot->targets[static_cast<size_t>(index)];
}

int SfzInstrumentProcessor::copyAuxOutputTargets(int index, std::int64_t* destination, int maxCount) const
{
    if (destination == nullptr || maxCount < 1)
        return 0;
    const auto& list = getAuxOutputTargets(index);
    const int count = juce::jmin(maxCount, static_cast<int>(list.size()));
    for (int i = 0; i < count; ++i)
        destination[i] = list[static_cast<size_t>(i)];
    return count;
}

bool SfzInstrumentProcessor::isMasterOutputTarget(std::int64_t target) const
{
    return target == -1;
}

bool SfzInstrumentProcessor::isAuxOutputActive(int) const
{
    return true;
}

bool SfzInstrumentProcessor::hasAuxOutputs() const
{
    return true;
}

void SfzInstrumentProcessor::publishTargets(std::unique_ptr<const GroupOutputTargetsSnapshot> snapshot)
{
    std::vector<RetiredTargets> freeable;
    std::lock_guard<std::mutex> hold(targetsMutex);
    liveTargets.store(snapshot.get(), std::memory_order_seq_cst);
    if (ownedTargets != nullptr)
        retiredTargets.push_back({std::move(ownedTargets), renderProgress->completedBlocks.load()});
    ownedTargets = std::move(snapshot);
    // Old snapshots are freed on the message thread (or where none runs),
    // once no block that may have read them is still rendering.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
        freeable = takeFreeableTargets(false);
}

std::vector<SfzInstrumentProcessor::RetiredTargets> SfzInstrumentProcessor::takeFreeableTargets(bool all)
{
    std::vector<RetiredTargets> freeable;
    const bool idle = !renderProgress->rendering.load();
    const auto completed = renderProgress->completedBlocks.load();
    for (auto it = retiredTargets.begin(); it != retiredTargets.end();)
        if (all || idle || completed > it->ticket)
        {
            freeable.push_back(std::move(*it));
            it = retiredTargets.erase(it);
        }
        else
            ++it;
    return freeable;
}

void SfzInstrumentProcessor::setNonRealtime(bool shouldBeNonRealtime)
{
    if (shouldBeNonRealtime)
    {
        // Notes whose samples are not loaded yet are skipped, so an offline
        // render waits for the preload rather than depending on its timing.
        const juce::ScopedLock loading(loadLock);
        if (preloadThread.joinable())
            preloadThread.join();
    }
    nonRealtime.store(shouldBeNonRealtime);
    const juce::ScopedLock hold(soundLock);
    if (currentSound != nullptr)
        currentSound->synchronousStreaming.store(shouldBeNonRealtime);
}

void SfzInstrumentProcessor::clearPedalState() noexcept
{
    sustainDown = false;
    lastSustainValue = 0;
    pedalHeld.reset();
}

void SfzInstrumentProcessor::reset()
{
    const juce::ScopedLock hold(soundLock);
    clearPedalState();
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = synth.getSfzVoice(i))
            voice->setHeldByPedal(false);
    modWheel.store(0.0f, std::memory_order_relaxed);
    previewQueue.reset();
    resetScratch.clear();
    synth.renderNextBlock(resetScratch, resetMidi, 0, resetScratch.getNumSamples());
}

void SfzInstrumentProcessor::prepare(double newSampleRate, int maximumBlockSize)
{
    if (std::isfinite(newSampleRate) && newSampleRate > 0.0)
        sampleRate.store(newSampleRate);
    blockSize = juce::jmax(1, maximumBlockSize);
    const double rate = getSampleRate();

    const juce::ScopedLock hold(soundLock);
    synth.setCurrentPlaybackSampleRate(rate);
    reverb.setSampleRate(rate);
    legacyMaximizer.setFirstControl(0.0f);
    legacyMaximizer.setSecondControl(0.0f);
    legacyMaximizer.prepare(rate, blockSize, 2);
    maximizer.setAmount(userValue(maximizeAmount));
    maximizer.prepare(rate);
    lastRenderedMaximizeVersion = 0;
    exciter.prepare(rate, blockSize, 2);
    masterEq.prepare(rate, blockSize, 2);
    masterEq.reset();
    refreshBlockValues();
    setMasterEqBands();
    if (config.usesMixerStrips)
    {
        const int count = elementCount();
        elementBuses.resize(static_cast<size_t>(count));
        for (auto& bus : elementBuses)
            if (bus.getNumChannels() != 2 || bus.getNumSamples() != blockSize)
                bus.setSize(2, blockSize);
        elementEqs.resize(static_cast<size_t>(count));
        for (int e = 0; e < count; ++e)
        {
            elementEqs[static_cast<size_t>(e)].prepare(rate, blockSize, 2);
            elementEqs[static_cast<size_t>(e)].reset();
            pushElementEq(e);
        }
    }
}

InstrumentKernels::BandEqualiser::Settings
SfzInstrumentProcessor::bandsFrom(float hpF, float hpQ, float b1F, float b1G, float b1Q, float b2F, float b2G,
                                  float b2Q, float b3F, float b3G, float b3Q, float lpF, float lpQ)
{
    using Eq = InstrumentKernels::BandEqualiser;
    Eq::Settings settings;
    settings.bandCount = 5;
    for (auto& band : settings.bands)
        band = {Eq::peak, 1000.0f, 0.707f, 0.0f, true};
    settings.bands[0] = {Eq::highPass, hpF, hpQ, 0.0f, true};
    settings.bands[1] = {Eq::peak, b1F, b1Q, b1G, true};
    settings.bands[2] = {Eq::peak, b2F, b2Q, b2G, true};
    settings.bands[3] = {Eq::peak, b3F, b3Q, b3G, true};
    settings.bands[4] = {Eq::lowPass, lpF, lpQ, 0.0f, true};
    return settings;
}

void SfzInstrumentProcessor::setMasterEqBands()
{
    const auto& m = masterBlock;
    masterEq.setBands(bandsFrom(m[hpFreq], m[hpQ], m[band1Freq], m[band1Gain], m[band1Q], m[band2Freq],
                                m[band2Gain], m[band2Q], m[band3Freq], m[band3Gain], m[band3Q], m[lpFreq],
                                m[lpQ]));
}

void SfzInstrumentProcessor::pushElementEq(int e)
{
    if (e < 0 || e >= maxElements || e >= static_cast<int>(elementEqs.size()))
        return;
    const auto& b = elementBlock;
    elementEqs[static_cast<size_t>(e)].setBands(
        bandsFrom(b.at(2, e), b.at(3, e), b.at(6, e), b.at(7, e), b.at(8, e), b.at(9, e), b.at(10, e),
                  b.at(11, e), b.at(12, e), b.at(13, e), b.at(14, e), b.at(4, e), b.at(5, e)));
}

void SfzInstrumentProcessor::setVoiceCount(int count)
{
    const int target = juce::jlimit(1, maxVoices, count);
    // New voices are made, and removed ones destroyed, outside the sound lock.
    std::vector<std::unique_ptr<SfzVoice>> fresh;
    for (int i = synth.getNumVoices(); i < target; ++i)
        fresh.push_back(std::make_unique<SfzVoice>());
    std::vector<std::unique_ptr<SfzVoice>> removed;
    removed.reserve(maxVoices);
    {
        const juce::ScopedLock hold(soundLock);
        while (synth.getNumVoices() < target)
        {
            SfzVoice* voice = nullptr;
            if (!fresh.empty())
            {
                voice = fresh.back().release();
                fresh.pop_back();
            }
            else
                voice = new SfzVoice();
            synth.addVoice(voice);
        }
        while (synth.getNumVoices() > target)
            removed.push_back(synth.detachLastVoice());
    }
}

juce::File SfzInstrumentProcessor::searchSfzFile(const juce::String& name, const juce::String& subfolder,
                                                 const juce::String& label, const juce::String& baseFolder)
{
    juce::StringArray tried;
    const auto attempt = [&tried](const juce::File& candidate) -> bool
    {
        if (candidate == juce::File())
            return false;
        tried.add(candidate.getFullPathName());
        return isRegularFile(candidate);
    };
    const auto trimmedName = name.trim();
    if (juce::File::isAbsolutePath(trimmedName))
    {
        if (attempt(juce::File(trimmedName)))
            return juce::File(trimmedName);
    }
    else if (trimmedName.isNotEmpty())
    {
        if (baseFolder.isNotEmpty() && juce::File::isAbsolutePath(baseFolder))
        {
            const auto candidate = childInside(juce::File(baseFolder), trimmedName);
            if (attempt(candidate))
                return candidate;
        }
        const auto roots = sfzSearchRoots();
        auto folder = roots.executableFolder;
        for (int climb = 0; climb <= 8 && folder != juce::File(); ++climb)
        {
            const auto candidate =
                childInside(folder.getChildFile("Resources").getChildFile(subfolder), trimmedName);
            if (attempt(candidate))
                return candidate;
            const auto parent = folder.getParentDirectory();
            if (parent == folder)
                break;
            folder = parent;
        }
        if (roots.documentsFolder != juce::File())
        {
            const auto candidate = childInside(
                roots.documentsFolder.getChildFile("Corvane").getChildFile("Samples").getChildFile(subfolder),
                trimmedName);
            if (attempt(candidate))
                return candidate;
        }
    }
    juce::Logger::writeToLog("[" + label + "] SFZ not found: '" + name + "'\n  Tried:\n  " +
                             tried.joinIntoString("\n  "));
    return {};
}

bool SfzInstrumentProcessor::loadSfzByName(const juce::String& name)
{
    const auto remember = [this, &name]
    {
        const juce::ScopedLock hold(nameLock);
        unresolvedName = name;
    };
    if (name.isEmpty())
    {
        juce::Logger::writeToLog("[SfzInstrument] loadSfzByName: empty filename");
        return false;
    }
    if (!config.findSfzFile)
    {
        juce::Logger::writeToLog("[SfzInstrument] loadSfzByName: no findSfzFile function");
        remember();
        return false;
    }
    // Names come from stored states: only SFZ files are opened.
    const auto file = hasSfzExtension(name) ? config.findSfzFile(name) : juce::File();
    if (!isRegularFile(file) || !hasSfzExtension(file.getFileName()))
    {
        const auto path = file.getFullPathName();
        juce::Logger::writeToLog("[" + config.name + "] SFZ not found: '" + name + "'" +
                                 (path.isNotEmpty() ? " (tried: " + path + ")" : juce::String()));
        remember();
        return false;
    }
    juce::String error;
    const bool loaded = loadSfzFromFile(file, name, error);
    if (loaded)
    {
        const juce::ScopedLock hold(nameLock);
        unresolvedName.clear();
    }
    else
    {
        juce::Logger::writeToLog("[SfzInstrument] loadSfzFromFile failed: " + error);
        remember();
    }
    return loaded;
}

void SfzInstrumentProcessor::stopPreload()
{
    if (preloadStop != nullptr)
        preloadStop->store(1);
    if (preloadThread.joinable())
        preloadThread.join();
    preloadStop.reset();
}

void SfzInstrumentProcessor::resumePreload()
{
    // A failed load stopped the installed sound's preload; samples it had not
    // reached yet would otherwise never sound.
    SfzInstrumentSound::Ptr installed;
    {
        const juce::ScopedLock hold(soundLock);
        installed = currentSound;
    }
    if (installed == nullptr)
        return;
    std::shared_ptr<std::atomic<int>> done;
    {
        const juce::ScopedLock hold(nameLock);
        done = preloadDone;
    }
    if (preloadFinished == nullptr || preloadFinished->load())
        return;
    startPreload(installed, done);
}

void SfzInstrumentProcessor::startPreload(SfzInstrumentSound::Ptr sound,
                                          std::shared_ptr<std::atomic<int>> done)
{
    auto stop = std::make_shared<std::atomic<int>>(0);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    preloadStop = stop;
    preloadFinished = finished;
    preloadThread = std::thread(
        [sound, stop, done, finished]() mutable
        {
            preloadAllSamples(sound, stop, done);
            finished->store(stop->load() == 0);
            sound = nullptr;
        });
}

bool SfzInstrumentProcessor::loadSfzFromFile(const juce::File& file, const juce::String& name,
                                             juce::String& error)
{
    const juce::ScopedLock loading(loadLock);
    stopPreload();
    error.clear();

    SfzInstrumentSound::Ptr sound(new SfzInstrumentSound());
    const juce::File root =
        juce::File::isAbsolutePath(config.sampleFolder) ? juce::File(config.sampleFolder) : juce::File();
    if (!sound->loadFromSfzFile(file, root, error, nullptr))
    {
        resumePreload();
        return false;
    }

    for (auto& region : sound->getRegions())
    {
        region.elementIndex = 0;
        for (size_t e = 0; e < config.elements.size(); ++e)
            if (config.elements[e].key == region.group_label)
            {
                region.elementIndex = static_cast<int>(e);
                break;
            }
    }
    std::array<int, 128> keys;
    keys.fill(-1);
    std::array<int, maxElements> representatives;
    representatives.fill(-1);
    for (const auto& region : sound->getRegions())
    {
        if (region.triggerKind != SfzRegion::Trigger::attack)
            continue;
        for (int key = juce::jmax(0, region.lokey); key <= juce::jmin(127, region.hikey); ++key)
            keys[static_cast<size_t>(key)] = region.elementIndex;
        if (region.elementIndex < maxElements &&
            representatives[static_cast<size_t>(region.elementIndex)] < 0)
            representatives[static_cast<size_t>(region.elementIndex)] = (region.lokey + region.hikey) / 2;
    }

    // Everything that allocates is made before the swap: the render waits
    // for the sound lock.
    auto done = std::make_shared<std::atomic<int>>(0);
    SfzInstrumentSound::Ptr old;
    {
        const juce::ScopedLock hold(soundLock);
        for (size_t k = 0; k < keys.size(); ++k)
            keyElement[k].store(keys[k], std::memory_order_relaxed);
        for (size_t e = 0; e < representatives.size(); ++e)
            elementKey[e].store(representatives[e], std::memory_order_relaxed);
        old = currentSound;
        // No voice may stream from the old sound any more.
        if (old != nullptr)
            old->cancelAllStreamRequests();
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = synth.getSfzVoice(i))
            {
                voice->silence();
                voice->detachStreamOwner();
            }
        sound->synchronousStreaming.store(nonRealtime.load());
        synth.replaceSound(sound.get());
        currentSound = sound;
        {
            const juce::ScopedLock names(nameLock);
            loadedName = name;
            preloadDone = done;
        }
        clearPedalState();
        preloadTotal.store(sound->getNumSampleFiles());
        preloadStarted.store(true);
        soundInstalled.store(true);
    }
    startPreload(sound, done);
    retireSoundToMessageThread(std::move(old));
    return true;
}

void SfzInstrumentProcessor::retireSoundToMessageThread(SfzInstrumentSound::Ptr sound)
{
    if (sound == nullptr)
        return;
    const auto ticket = renderProgress->completedBlocks.load();
    auto progress = renderProgress;
    const bool posted = juce::MessageManager::callAsync(
        [sound, progress, ticket] { releaseRetiredSoundWhenSafe(sound, progress, ticket); });
    if (posted)
        return;
    if (!progress->rendering.load() || progress->completedBlocks.load() > ticket)
        return;
    // A block may still use it and nobody can free it later: keep it for
    // the rest of the process rather than free it early.
    sound->incReferenceCount();
}

void SfzInstrumentProcessor::releaseRetiredSoundWhenSafe(SfzInstrumentSound::Ptr sound,
                                                         std::shared_ptr<RenderProgress> progress,
                                                         std::uint64_t ticket)
{
    if (sound == nullptr || progress == nullptr)
        return;
    if (!progress->rendering.load() || progress->completedBlocks.load() > ticket)
        return;
    juce::Timer::callAfterDelay(50, [sound, progress, ticket]
                                { releaseRetiredSoundWhenSafe(sound, progress, ticket); });
}
} // namespace Corvane
