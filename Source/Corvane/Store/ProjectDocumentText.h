#pragma once

#include <juce_core/juce_core.h>

// The text form of project documents. Collaborators hash this text, so the
// digits are fixed: reals with 15 significant digits, integers as integers,
// and otherwise the layout of juce::JSON::toString (two-space indent, CR LF).
namespace CorvaneStore
{
juce::String projectDocumentToText(const juce::var& document, bool allOnOneLine = false);

// One real number as the document text writes it ("0.100000001490116",
// "120.0"); non-finite values give "null".
juce::String formatDocumentNumber(double value);
} // namespace CorvaneStore
