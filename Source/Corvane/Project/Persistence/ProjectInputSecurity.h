#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Reads a project file within its limits and screens the parsed document
// before a project is built from it: plug-ins the user did not install are
// reported and remembered as blocked, and references to files on other
// computers can be blanked. The lists it keeps are process-wide.
namespace Corvane::ProjectInputSecurity
{
inline constexpr juce::int64 maximumProjectFileBytes = 268435456;

struct Policy
{
    // Whether a reference (with its unique id) may stay; empty blocks every
    // non-empty reference.
    std::function<bool(const juce::String&, int)> isPluginAllowed;
    bool skipPluginScreening = false;
    juce::StringArray allowedNetworkFolders;
    bool screenNetworkFiles = false;
    bool clearNetworkReferences = true;
};

struct Finding
{
    juce::String title;
    juce::String details;
};

juce::Result readProjectDocument(const juce::File& file, juce::var& document);
Policy currentPolicy();
void screenProjectDocument(juce::var& document, const Policy& policy, juce::Array<Finding>& findings);

bool isKnownPluginReference(const juce::String& reference, int uniqueId);
bool isBlockedPluginReference(const juce::String& reference);
void forgetBlockedPluginReference(const juce::String& reference);
void setSkipPluginScreening(bool skip);
void setAllowedNetworkFolders(const juce::StringArray& folders);
bool isSampleAssetFile(const juce::File& file);

bool isPluginIdentifierReference(const juce::String& reference);
juce::StringArray standardPluginFolders();
bool isPathInsideFolder(const juce::String& path, const juce::String& folder);
bool isPathLikeKey(const juce::Identifier& name);

// An absolute path ("/" or "~" first) as its full resolved path name; any
// other text unchanged.
juce::String normalisePluginReference(const juce::String& reference);
} // namespace Corvane::ProjectInputSecurity
