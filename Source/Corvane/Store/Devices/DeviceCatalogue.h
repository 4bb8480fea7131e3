#pragma once

#include <juce_core/juce_core.h>

#include <span>

// The fixed lists of built-in audio effects and MIDI effects with the names
// the user sees. Constant data, safe to read from any thread.
namespace CorvaneStore
{
struct InternalEffectCatalogueEntry
{
    const char* id;
    // Name on slots and in undo labels.
    const char* shortName;
    // Name in menus and browsers.
    const char* menuName;
    const char* category;
};

struct InternalMidiEffectCatalogueEntry
{
    const char* id;
    const char* shortName;
    const char* menuName;
};

// Every built-in audio effect, in menu order.
std::span<const InternalEffectCatalogueEntry> internalEffectCatalogue();

// Exact, case-sensitive match; the legacy id "cabinet" finds the "ir" row.
// Null when no row has the id.
const InternalEffectCatalogueEntry* findInternalEffectCatalogueEntry(const juce::String& id);

// Short name of a built-in effect, or the id itself when it has no row.
juce::String internalEffectName(const juce::String& effectId);

// Every built-in MIDI effect, in menu order.
std::span<const InternalMidiEffectCatalogueEntry> internalMidiEffectCatalogue();

// Exact, case-sensitive match; null when no row has the id.
const InternalMidiEffectCatalogueEntry* findInternalMidiEffectCatalogueEntry(const juce::String& id);

// Short name of a built-in MIDI effect, or the id itself when it has no row.
juce::String internalMidiEffectDisplayName(const juce::String& midiEffectId);
juce::String internalMidiEffectName(const juce::String& midiEffectId);
} // namespace CorvaneStore
