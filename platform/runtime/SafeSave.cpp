#include "platform/runtime/SafeSave.h"

#include "platform/runtime/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform::runtime {
namespace {

int32_t errorForErrno(int code)
{
    switch (code) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return errDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return errPermissionDenied;
    case ENOENT:
    case ENOTDIR:
        return errPathNotFound;
    default:
        return errPathFileAccess;
    }
}

SaveResult failed(int code)
{
    return {errorForErrno(code), QString::fromLocal8Bit(std::strerror(code))};
}

} // namespace

SaveResult saveFileReplacing(const QString& path, const SaveWriter& write)
{
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        return failed(ENOENT);
    if (target.isDir())
        return failed(EISDIR);
    QSaveFile file(path);
    // Unbuffered: the buffered path of QSaveFile renames over the target even when its last flush
    // failed, so every write is checked by the writer instead.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int code = errno;
        return {file.error() == QFileDevice::PermissionsError ? errPermissionDenied : errorForErrno(code),
                file.errorString()};
    }
    int code = 0;
    try {
        code = write(file);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (code == 0 && file.error() != QFileDevice::NoError)
        code = ENOSPC;
    if (code != 0) {
        file.cancelWriting();
        return failed(code);
    }
    // Space a file system reserves lazily is only known to be there once the data is on disk.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        code = errno;
        file.cancelWriting();
        return failed(code);
    }
    if (!file.commit())
        return {errPathFileAccess, file.errorString()};
    return {};
}

int writeAll(QFileDevice& file, const char* at, qsizetype left)
{
    // The system's own calls, so that the reason of a failure (a full disk, a size limit) is known.
    const int fd = file.handle();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        at += n;
        left -= n;
    }
    return 0;
}

SaveResult saveFileReplacing(const QString& path, const QByteArray& bytes)
{
    return saveFileReplacing(path, [&](QFileDevice& file) { return writeAll(file, bytes.constData(), bytes.size()); });
}

void saveFileOrRaise(const QString& path, const QByteArray& bytes)
{
    const SaveResult r = saveFileReplacing(path, bytes);
    if (!r)
        raiseError(r.error, QStringLiteral("%1: %2").arg(errorText(r.error), r.reason));
}

} // namespace platform::runtime
