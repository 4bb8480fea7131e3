#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Projects that arrive as bytes: a ZIP archive holding a ".corv" file with its
// media, or the project text itself. Nothing in the bytes may place a file
// outside the new folder, plant links, executables or plug-ins, or fill the
// disk; the same checks are offered without extracting, for other importers.
namespace Corvane
{
struct ArchiveLimits
{
    int maxFiles = 4096;
    juce::int64 maxEntryBytes = juce::int64(256) * 1024 * 1024;
    juce::int64 maxTotalBytes = juce::int64(1024) * 1024 * 1024;
    juce::int64 maxProjectFileBytes = juce::int64(16) * 1024 * 1024;
};

struct UnpackedProject
{
    juce::File projectFile;
    juce::File folder;
    juce::String name;
};

// At least 4 bytes starting with "PK\3\4".
bool isZipArchive(const juce::MemoryBlock& bytes);
// Reads every entry to its end, counting what it expands to; false with the
// reason when any check fails.
bool screenProjectArchive(const juce::MemoryBlock& bytes, juce::String& error, const ArchiveLimits& limits);
// A new folder under the parent holding the archive's project file and media.
std::optional<UnpackedProject> extractProjectArchive(const juce::MemoryBlock& bytes,
                                                     const juce::String& nameHint, const juce::File& parent,
                                                     juce::String& error, const ArchiveLimits& limits);
std::optional<UnpackedProject> writeProjectText(const juce::String& text, const juce::String& nameHint,
                                                const juce::File& parent, juce::String& error);

// Limits larger than the defaults (those of the control command) are cut to
// them, so no caller can lift them.

// Plug-in bundles, libraries and programs, in any part of the name.
bool isForbiddenArchivePath(const juce::String& entryName);
// A file-name-safe project name, "Project" when nothing is left.
juce::String projectNameFromHint(const juce::String& hint);
// The created folder "name", "name (2)" ... under the parent, or an empty File.
juce::File makeUniqueProjectFolder(const juce::File& parent, const juce::String& hint);
// The entry name as a relative path without "." parts; none when a part is
// "..", holds ":" or starts with "~", or when the name is absolute.
std::optional<juce::String> sanitizeRelativePath(const juce::String& entryName);
} // namespace Corvane
