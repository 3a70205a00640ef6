#include "platform/runtime/RegularFile.h"

#include "platform/runtime/Errors.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::runtime {

OpenResult openRegularFile(QFile& file, const QString& path, qint64 maxBytes, bool unbuffered)
{
    if (path.isEmpty())
        return {errFileNotFound, errorText(errFileNotFound)};
    // Without blocking: opening a named pipe for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int code = errno;
        const int32_t number = (code == EACCES || code == EPERM) ? errPermissionDenied : errFileNotFound;
        return {number, QString::fromLocal8Bit(std::strerror(code))};
    }
    struct stat st {};
    OpenResult refused;
    if (::fstat(fd, &st) != 0)
        refused = {errPathFileAccess, QString::fromLocal8Bit(std::strerror(errno))};
    else if (!S_ISREG(st.st_mode))
        refused = {errPathFileAccess, QStringLiteral("It is not a regular file.")};
    else if (st.st_size > maxBytes)
        refused = {errOutOfMemory, QStringLiteral("The file is larger than %1 bytes.").arg(maxBytes)};
    if (refused.error != 0) {
        ::close(fd);
        return refused;
    }
    // A regular file never blocks; the flag goes so that the reads behave as on any opened file.
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QIODevice::OpenMode mode = QIODevice::ReadOnly;
    if (unbuffered)
        mode |= QIODevice::Unbuffered;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {errPathFileAccess, file.errorString()};
    }
    return {};
}

QByteArray readRegularFile(const QString& path, qint64 maxBytes)
{
    QFile file;
    const OpenResult opened = openRegularFile(file, path, maxBytes);
    if (!opened)
        raiseError(opened.error, opened.reason);
    // What the file held when it was opened, within the bound: a file that grows meanwhile stops there.
    QByteArray bytes = file.read(std::min(file.size(), maxBytes));
    if (file.error() != QFileDevice::NoError)
        raiseError(errDeviceIO, file.errorString());
    return bytes;
}

QByteArray readRegularFileOrEmpty(const QString& path)
{
    try {
        return readRegularFile(path, kNoSizeBound);
    } catch (const RuntimeError&) {
        return {};
    }
}

} // namespace platform::runtime
