#include "platform/runtime/SafeSave.h"

#include "platform/runtime/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <sys/statvfs.h>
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

// The new file, which hands what has been written to the disk every few hundred kilobytes while the
// writer goes on, so that the flush at the end waits only for the last of it instead of the whole
// file. Starting the write-back changes nothing else: the flush still waits for every byte and
// answers every failure.
class WriteBehindFile final : public QSaveFile {
public:
    using QSaveFile::QSaveFile;

    static constexpr qint64 kStartBytes = 256 * 1024;

    void wrote(qint64 bytes)
    {
        m_unsent += bytes;
        if (m_unsent < kStartBytes)
            return;
        m_unsent = 0;
        // Every dirty page of the file that is not on its way to the disk yet; no waiting.
        (void)::sync_file_range(handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 n = QSaveFile::writeData(data, size);
        if (n > 0)
            wrote(n);
        return n;
    }

private:
    qint64 m_unsent = 0;
};

// The file that a save replaces, held open across the rename when it is large, and closed on a
// thread of its own: the file system gives a file's space back when its last name and its last open
// handle are gone, and for a file of many megabytes that takes about as long as writing a good part
// of it, which nobody has to wait for. Nothing else changes: the new file is in place either way.
class ReplacedFile {
public:
    explicit ReplacedFile(const QFileInfo& target)
    {
        if (target.isFile() && target.size() >= kLargeBytes)
            m_fd = ::open(QFile::encodeName(target.absoluteFilePath()).constData(), O_RDONLY | O_CLOEXEC);
    }
    ~ReplacedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // The new file has replaced it.
    void release()
    {
        if (m_fd < 0)
            return;
        try {
            std::thread([fd = m_fd] { ::close(fd); }).detach();
            m_fd = -1;
        } catch (const std::system_error&) {
            // No thread to be had: it is closed here.
        }
    }

private:
    static constexpr qint64 kLargeBytes = 1024 * 1024;
    int m_fd = -1;
};

} // namespace

SaveResult saveFailure(int code)
{
    return {errorForErrno(code), QString::fromLocal8Bit(std::strerror(code)), code};
}

int folderProblem(QString folder, int otherwise)
{
    while (!QFileInfo::exists(folder) && QFileInfo(folder).path() != folder)
        folder = QFileInfo(folder).path();
    const QByteArray native = QFile::encodeName(folder);
    struct statvfs fs {};
    if (::statvfs(native.constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            return EROFS;
        if (fs.f_bavail == 0)
            return ENOSPC;
    }
    if (::access(native.constData(), W_OK) != 0)
        return errno;
    return otherwise;
}

SaveResult saveFileReplacing(const QString& path, const SaveWriter& write)
{
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        return saveFailure(ENOENT);
    if (target.isDir())
        return saveFailure(EISDIR);
    // The rename would put a regular file in the place of a named pipe or a device (with the rights
    // to do so, /dev/null itself); such a name cannot be written as a file.
    if (target.exists() && !target.isFile())
        return {errPathFileAccess, QStringLiteral("It is not a regular file.")};
    WriteBehindFile file(path);
    // Unbuffered: the buffered path of QSaveFile renames over the target even when its last flush
    // failed, so every write is checked by the writer instead.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int openError = errno;
        // The folder tells what is wrong with creating a file in it (read-only, full, no permission).
        const int code = folderProblem(target.absolutePath(), openError);
        return {file.error() == QFileDevice::PermissionsError ? errPermissionDenied : errorForErrno(code),
                file.errorString(), code};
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
        return saveFailure(code);
    }
    // Space a file system reserves lazily is only known to be there once the data is on disk.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        code = errno;
        file.cancelWriting();
        return saveFailure(code);
    }
    ReplacedFile replaced(target);
    if (!file.commit()) {
        code = errno;
        return {errPathFileAccess, file.errorString(), code};
    }
    replaced.release();
    return {};
}

int writeAll(QFileDevice& file, const char* at, qsizetype left)
{
    // The system's own calls, so that the reason of a failure (a full disk, a size limit) is known.
    // A large piece goes in parts, each handed to the disk while the next is copied.
    const int fd = file.handle();
    auto* behind = dynamic_cast<WriteBehindFile*>(&file);
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(std::min<qsizetype>(left, WriteBehindFile::kStartBytes)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        at += n;
        left -= n;
        if (behind)
            behind->wrote(n);
    }
    return 0;
}

SaveResult saveFileReplacing(const QString& path, const QByteArray& bytes)
{
    return saveFileReplacing(path, [&](QFileDevice& file) { return writeAll(file, bytes.constData(), bytes.size()); });
}

void raiseOnFailure(const SaveResult& result)
{
    if (!result)
        raiseError(result.error, QStringLiteral("%1: %2").arg(errorText(result.error), result.reason));
}

void saveFileOrRaise(const QString& path, const QByteArray& bytes) { raiseOnFailure(saveFileReplacing(path, bytes)); }

} // namespace platform::runtime
