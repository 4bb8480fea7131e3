#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Rewrites the file paths of a project document so that a project folder can
// be moved together with the media it holds. The project folder is always the
// parent of the project file passed in. Direction flag: true writes the
// portable "project:" form, false resolves back to absolute paths.
namespace Corvane::ProjectPaths
{
void rewriteProjectObject(juce::var& document, const juce::File& projectFile, bool toPortable);
void rewriteContentObject(juce::var& content, const juce::File& projectFile, bool toPortable);
void rewriteTrackObject(juce::var& track, const juce::File& projectFile, bool toPortable);
void rewriteEffectObject(juce::var& effect, const juce::File& projectFile, bool toPortable);
void rewriteGlobalObject(juce::var& global, const juce::File& projectFile, bool toPortable);
void rewritePluginsObject(juce::var& plugins, const juce::File& projectFile, bool toPortable);
void rewritePluginIdentifier(juce::var& pluginRecord, const juce::File& projectFile, bool toPortable);
void rewritePathProperty(juce::var& object, const juce::Identifier& key, const juce::File& projectFile,
                         bool toPortable);

juce::String toPortablePath(const juce::String& path, const juce::File& projectFile);
juce::String fromPortablePath(const juce::String& path, const juce::File& projectFile);

// Replaces the object under the key by a rewritten deep copy: device states are
// shared with the in-memory project, which must keep its absolute paths.
void rewriteEmbeddedState(juce::var& owner, const juce::Identifier& key,
                          const std::function<void(juce::var&)>& rewrite);

bool isSchemeOrEmpty(const juce::String& text);
bool isSafeRelativePath(const juce::String& text);
bool isNetworkOrDevicePath(const juce::String& text);
bool hasParentSegment(const juce::String& text);
bool looksLikeFilePath(const juce::String& text);
} // namespace Corvane::ProjectPaths
