#include "Corvane/Project/ProjectArchive.h"
#include "Corvane/Project/RemoteInputSecurity.h"

#include <algorithm>
#include <memory>

namespace Corvane
{
namespace
{
constexpr int chunkBytes = 65536;

const char* const sizeError = "the expanded archive exceeds the size limit";
const char* const unreadableError = "an archive entry could not be read";

bool taken(const juce::File& file)
{
    return file.exists() || file.isSymbolicLink();
}

// An object, not an array (juce::var counts arrays as objects too).
bool isProjectObject(const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

bool isDirectoryEntry(const juce::ZipFile::ZipEntry& entry)
{
    return entry.filename.endsWithChar('/');
}

bool isProjectEntry(const juce::ZipFile::ZipEntry& entry)
{
    return entry.filename.endsWithIgnoreCase(".corv");
}

juce::String lastPart(const juce::String& name)
{
    const auto working = name.replaceCharacter('\\', '/');
    return working.containsChar('/') ? working.fromLastOccurrenceOf("/", false, false) : working;
}

// Checks an entry's declared size against the limits and the running total.
bool declaredSizeFits(const juce::ZipFile::ZipEntry& entry, juce::int64 running, const ArchiveLimits& limits)
{
    const auto size = entry.uncompressedSize;
    return size >= 0 && size <= limits.maxEntryBytes && size <= limits.maxTotalBytes - running;
}

enum class CopyOutcome
{
    done,
    unreadable,
    tooLarge,
    unwritable,
    incomplete
};

// Reads the stream to its end in chunks, counting against the entry's limit
// and the running total; writes the bytes when an output is given.
CopyOutcome drain(juce::InputStream& in, juce::OutputStream* out, juce::int64 declared,
                  juce::int64 entryLimit, juce::int64& running, juce::int64 totalLimit)
{
    juce::HeapBlock<char> buffer(chunkBytes);
    juce::int64 entryBytes = 0;
    while (true)
    {
        const auto read = in.read(buffer.get(), chunkBytes);
        if (read < 0)
            return CopyOutcome::unreadable;
        if (read == 0)
            break;
        if (entryBytes + read > entryLimit || running + read > totalLimit)
            return CopyOutcome::tooLarge;
        entryBytes += read;
        running += read;
        if (out != nullptr && !out->write(buffer.get(), static_cast<size_t>(read)))
            return CopyOutcome::unwritable;
    }
    return entryBytes == declared ? CopyOutcome::done : CopyOutcome::incomplete;
}

juce::String messageFor(CopyOutcome outcome)
{
    switch (outcome)
    {
    case CopyOutcome::unreadable:
        return unreadableError;
    case CopyOutcome::tooLarge:
        return sizeError;
    case CopyOutcome::unwritable:
        return "could not write an archive entry";
    case CopyOutcome::incomplete:
        return "an archive entry is incomplete";
    case CopyOutcome::done:
        break;
    }
    return {};
}

// The limits of the control command are the most any caller gets: larger or
// negative values from a caller are brought within them.
ArchiveLimits effectiveLimits(const ArchiveLimits& requested)
{
    const ArchiveLimits most;
    return {std::clamp(requested.maxFiles, 0, most.maxFiles),
            std::clamp(requested.maxEntryBytes, juce::int64(0), most.maxEntryBytes),
            std::clamp(requested.maxTotalBytes, juce::int64(0), most.maxTotalBytes),
            std::clamp(requested.maxProjectFileBytes, juce::int64(0), most.maxProjectFileBytes)};
}

// Whether any entry is a link, a forbidden path or declares too much.
juce::String prePassError(const juce::ZipFile::ZipEntry& entry, juce::int64& running,
                          const ArchiveLimits& limits)
{
    if (entry.isSymbolicLink)
        return "project archives may not contain symbolic links";
    if (isForbiddenArchivePath(entry.filename))
        return "project archives may not contain executable files or plugins";
    if (!declaredSizeFits(entry, running, limits))
        return sizeError;
    return {};
}
} // namespace

bool isZipArchive(const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*>(bytes.getData());
    return bytes.getSize() >= 4 && data[0] == 0x50 && data[1] == 0x4B && data[2] == 0x03 && data[3] == 0x04;
}

bool isForbiddenArchivePath(const juce::String& entryName)
{
    static const juce::StringArray suffixes{
        ".clap", ".vst3", ".lv2", ".component", ".app", ".bundle", ".dll", ".so", ".dylib", ".exe",
        ".com",  ".scr",  ".bat", ".cmd",       ".ps1", ".sh",     ".py",  ".js", ".vbs"};
    for (auto part : juce::StringArray::fromTokens(entryName.replaceCharacter('\\', '/'), "/", {}))
    {
        part = part.trim();
        while (part.endsWithChar('.') || part.endsWithChar(' ') || part.endsWithChar('\t'))
            part = part.dropLastCharacters(1);
        part = part.toLowerCase();
        if (part.contains(".so."))
            return true;
        for (const auto& suffix : suffixes)
            if (part.endsWith(suffix))
                return true;
    }
    return false;
}

std::optional<juce::String> sanitizeRelativePath(const juce::String& entryName)
{
    // An absolute name would otherwise lose its leading separator and land
    // inside the folder under a path its author aimed elsewhere: it is
    // treated like a name that climbs out with "..".
    const auto trimmed = entryName.trimStart();
    if (trimmed.startsWithChar('/') || trimmed.startsWithChar('\\'))
        return std::nullopt;
    juce::StringArray kept;
    for (auto part : juce::StringArray::fromTokens(entryName.replaceCharacter('\\', '/'), "/", {}))
    {
        part = part.trim();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == ".." || part.containsChar(':') || part.startsWithChar('~'))
            return std::nullopt;
        kept.add(part);
    }
    return kept.joinIntoString("/");
}

juce::String projectNameFromHint(const juce::String& hint)
{
    auto name = hint.trim();
    if (name.containsChar('.'))
        name = name.upToLastOccurrenceOf(".", false, false);
    name = juce::File::createLegalFileName(name.trim());
    return name.isEmpty() ? juce::String("Project") : name;
}

juce::File makeUniqueProjectFolder(const juce::File& parent, const juce::String& hint)
{
    const auto name = projectNameFromHint(hint);
    auto candidate = parent.getChildFile(name);
    for (int n = 2; taken(candidate); ++n)
        candidate = parent.getChildFile(name + " (" + juce::String(n) + ")");
    if (!candidate.isAChildOf(parent) || !candidate.createDirectory().wasOk() || !candidate.isDirectory())
        return {};
    return candidate;
}

bool screenProjectArchive(const juce::MemoryBlock& bytes, juce::String& error, const ArchiveLimits& requested)
{
    const auto limits = effectiveLimits(requested);
    juce::MemoryInputStream stream(bytes, false);
    juce::ZipFile zip(stream);
    if (!isZipArchive(bytes) || zip.getNumEntries() > limits.maxFiles)
    {
        error = "invalid archive or too many files";
        return false;
    }
    juce::int64 running = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& entry = *zip.getEntry(i);
        if (entry.isSymbolicLink)
            error = "project archives may not contain symbolic links";
        else if (isForbiddenArchivePath(entry.filename))
            error = "project archives may not contain executable files or plugins";
        else if (!declaredSizeFits(entry, running, limits))
            error = sizeError;
        if (error.isNotEmpty())
            return false;
        if (isDirectoryEntry(entry))
            continue;
        std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
        if (in == nullptr)
        {
            error = unreadableError;
            return false;
        }
        const auto outcome =
            drain(*in, nullptr, entry.uncompressedSize, limits.maxEntryBytes, running, limits.maxTotalBytes);
        if (outcome != CopyOutcome::done)
        {
            error = messageFor(outcome);
            return false;
        }
    }
    return true;
}

std::optional<UnpackedProject> extractProjectArchive(const juce::MemoryBlock& bytes,
                                                     const juce::String& nameHint, const juce::File& parent,
                                                     juce::String& error, const ArchiveLimits& requested)
{
    const auto limits = effectiveLimits(requested);
    juce::MemoryInputStream stream(bytes, false);
    juce::ZipFile zip(stream);
    if (zip.getNumEntries() > limits.maxFiles)
    {
        error = "the archive contains too many files";
        return std::nullopt;
    }

    juce::int64 declaredTotal = 0;
    int projectIndex = -1, nestedProjectIndex = -1;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& entry = *zip.getEntry(i);
        error = prePassError(entry, declaredTotal, limits);
        if (error.isEmpty() && isProjectEntry(entry) && entry.uncompressedSize > limits.maxProjectFileBytes)
            error = sizeError;
        if (error.isNotEmpty())
            return std::nullopt;
        declaredTotal += entry.uncompressedSize;
        if (isProjectEntry(entry))
        {
            if (!entry.filename.replaceCharacter('\\', '/').containsChar('/'))
            {
                if (projectIndex < 0)
                    projectIndex = i;
            }
            else if (nestedProjectIndex < 0)
                nestedProjectIndex = i;
        }
    }
    if (projectIndex < 0)
        projectIndex = nestedProjectIndex;
    if (projectIndex < 0)
    {
        error = "the archive holds no Corvane project (.corv)";
        return std::nullopt;
    }

    const auto folder = makeUniqueProjectFolder(parent, nameHint);
    if (folder == juce::File())
    {
        error = "could not make a folder for it in " + parent.getFullPathName();
        return std::nullopt;
    }
    const auto fail = [&folder, &error](const juce::String& message)
    {
        error = message;
        folder.deleteRecursively(false);
        return std::nullopt;
    };

    const auto projectName = zip.getEntry(projectIndex)->filename;
    const auto projectPath = sanitizeRelativePath(projectName);
    const auto projectTarget =
        projectPath.has_value() && projectPath->isNotEmpty()
            ? folder.getChildFile(*projectPath)
            : folder.getChildFile(projectNameFromHint(lastPart(projectName)) + ".corv");

    juce::int64 written = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& entry = *zip.getEntry(i);
        if (isDirectoryEntry(entry))
            continue;
        const bool isProject = i == projectIndex;
        const auto safe = sanitizeRelativePath(entry.filename);
        if (!isProject && (!safe.has_value() || safe->isEmpty()))
            continue;

        std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
        if (in == nullptr)
            return fail(unreadableError);
        const auto target = isProject ? projectTarget : folder.getChildFile(*safe);
        if (!target.isAChildOf(folder))
            return fail("an archive entry is outside the project folder");
        if (taken(target))
            return fail("the archive contains a duplicate file");
        if (!target.getParentDirectory().createDirectory().wasOk())
            return fail("could not create an archive directory");

        CopyOutcome outcome;
        {
            juce::FileOutputStream out(target);
            if (!out.openedOk())
                return fail("could not write an archive entry");
            const auto entryLimit =
                isProject ? std::min(limits.maxEntryBytes, limits.maxProjectFileBytes) : limits.maxEntryBytes;
            outcome = drain(*in, &out, entry.uncompressedSize, entryLimit, written, limits.maxTotalBytes);
            out.flush();
            if (outcome == CopyOutcome::done && out.getStatus().failed())
                outcome = CopyOutcome::incomplete;
        }
        if (outcome != CopyOutcome::done)
            return fail(messageFor(outcome));
    }

    if (!projectTarget.existsAsFile() ||
        !isProjectObject(RemoteInputSecurity::parseBoundedJson(projectTarget.loadFileAsString())))
        return fail("the archive's " + projectName + " is not a Corvane project");
    return UnpackedProject{projectTarget, folder,
                           lastPart(projectName).upToLastOccurrenceOf(".", false, false)};
}

std::optional<UnpackedProject> writeProjectText(const juce::String& text, const juce::String& nameHint,
                                                const juce::File& parent, juce::String& error)
{
    if (text.getNumBytesAsUTF8() > 16 * 1024 * 1024 ||
        !isProjectObject(RemoteInputSecurity::parseBoundedJson(text)))
    {
        error = "not a Corvane project (.corv) file";
        return std::nullopt;
    }
    const auto folder = makeUniqueProjectFolder(parent, nameHint);
    if (folder == juce::File())
    {
        error = "could not make a folder for it in " + parent.getFullPathName();
        return std::nullopt;
    }
    const auto name = projectNameFromHint(nameHint);
    const auto file = folder.getChildFile(name + ".corv");
    if (!file.replaceWithText(text, false, false, "\r\n"))
    {
        error = "could not write " + file.getFullPathName();
        folder.deleteRecursively(false);
        return std::nullopt;
    }
    return UnpackedProject{file, folder, name};
}
} // namespace Corvane
