#pragma once
// Replacing a file safely: the new content goes to a file beside the target, every write and the
// flush to disk are checked, and only then is it renamed over the target. A failure (full disk,
// file-size limit, read-only folder) leaves the previous file exactly as it was. Only a regular file
// is replaced: a name that stands for a folder, a named pipe, a device or a socket is refused and
// left as it is.
#include <QByteArray>
#include <QString>
#include <cerrno>
#include <cstdint>
#include <functional>

class QFileDevice;

namespace platform::runtime {

struct SaveResult {
    // 0 when the file was replaced; else the runtime error number that fits the failure:
    // errDiskFull, errPermissionDenied, errPathNotFound or errPathFileAccess.
    int32_t error = 0;
    // The system's reason, for the message.
    QString reason;
    // The system's error number (errno) behind it, when the system gave one.
    int systemError = 0;
    explicit operator bool() const { return error == 0; }
};

// The result of a save that failed with the system's error number `code` (errno).
SaveResult saveFailure(int code);

// Why no file can be made in `folder` (or, when it does not exist, in the nearest folder above it
// that does): its file system is read-only or full, or the folder may not be written; an errno, or
// `otherwise` when none of these is so.
int folderProblem(QString folder, int otherwise = EIO);

SaveResult saveFileReplacing(const QString& path, const QByteArray& bytes);

// The same for content written piece by piece: `write` writes into the new file (opened unbuffered)
// and answers 0, or the system's error number of the write that failed; an error of the file itself
// or an exception from `write` drops the new file as well (the exception goes on to the caller).
using SaveWriter = std::function<int(QFileDevice& file)>;
SaveResult saveFileReplacing(const QString& path, const SaveWriter& write);

// Writes `size` bytes into a file opened by saveFileReplacing; 0, or the system's error number.
int writeAll(QFileDevice& file, const char* bytes, qsizetype size);

// Raises the runtime error of a save that failed, with the reason in the description.
void raiseOnFailure(const SaveResult& result);

// As saveFileReplacing; a failure raises its runtime error with the reason in the description.
void saveFileOrRaise(const QString& path, const QByteArray& bytes);

} // namespace platform::runtime
