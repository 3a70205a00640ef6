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

SaveResult saveFileReplacing(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        return failed(ENOENT);
    if (target.isDir())
        return failed(EISDIR);
    QSaveFile file(path);
    // Unbuffered, and written with the system's own calls: the buffered path of QSaveFile renames
    // over the target even when its last flush failed, so every byte is checked here instead.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int code = errno;
        return {file.error() == QFileDevice::PermissionsError ? errPermissionDenied : errorForErrno(code),
                file.errorString()};
    }
    const int fd = file.handle();
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            file.cancelWriting();
            return failed(code);
        }
        at += n;
        left -= n;
    }
    // Space a file system reserves lazily is only known to be there once the data is on disk.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        const int code = errno;
        file.cancelWriting();
        return failed(code);
    }
    if (!file.commit())
        return {errPathFileAccess, file.errorString()};
    return {};
}

void saveFileOrRaise(const QString& path, const QByteArray& bytes)
{
    const SaveResult r = saveFileReplacing(path, bytes);
    if (!r)
        raiseError(r.error, QStringLiteral("%1: %2").arg(errorText(r.error), r.reason));
}

} // namespace platform::runtime
