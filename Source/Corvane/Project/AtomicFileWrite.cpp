#include "Corvane/Project/AtomicFileWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane
{
namespace
{
bool writeAll(int fd, const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto written = ::write(fd, data, numBytes);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        numBytes -= static_cast<size_t>(written);
    }
    return true;
}

// Makes the rename itself durable.
void syncFolder(const juce::File& folder)
{
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

juce::String atomicWriteTemporaryPrefix(const juce::File& target)
{
    return "." + target.getFileName() + ".saving-";
}

bool replaceFileAtomically(const juce::File& target, const void* data, size_t numBytes)
{
    const auto folder = target.getParentDirectory();
    if (target.getFullPathName().isEmpty() || target.isDirectory() || !folder.isDirectory())
        return false;

    juce::File temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temporary =
            folder.getChildFile(atomicWriteTemporaryPrefix(target) +
                                juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
        fd = ::open(temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    // An existing file keeps its permissions.
    struct stat existing
    {
    };
    if (::stat(target.getFullPathName().toRawUTF8(), &existing) == 0)
        ::fchmod(fd, existing.st_mode & 07777);

    bool ok = writeAll(fd, static_cast<const char*>(data), numBytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (!ok)
    {
        ::unlink(temporary.getFullPathName().toRawUTF8());
        return false;
    }
    syncFolder(folder);
    return true;
}

bool replaceFileAtomically(const juce::File& target, const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return replaceFileAtomically(target, utf8, text.getNumBytesAsUTF8());
}
} // namespace Corvane
