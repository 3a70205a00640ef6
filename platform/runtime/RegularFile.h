#pragma once
// Reading a file that a name from outside names: a name in a file, a host's argument or a list the
// user's settings hold may name anything. A named pipe or a terminal would block the reader, a
// device such as /dev/zero would never end, and a huge file would fill the memory; so only a regular
// file no larger than a bound is read. The checks are made on the opened file, so nothing can be
// swapped in between checking and reading. The size checked is the one the file has when it is
// opened: a file may grow while it is read, and the kernel's files under /proc say size 0 whatever
// lies behind them, so a reader also stops at the bound (readRegularFile reads no more than the size
// and the bound allow).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <limits>

class QFile;

namespace platform::runtime {

struct OpenResult {
    // 0 when the file is open; else errFileNotFound (no such file), errPermissionDenied,
    // errPathFileAccess (there, but not a regular file) or errOutOfMemory (larger than the bound).
    int32_t error = 0;
    // What happened, for a message.
    QString reason;
    explicit operator bool() const { return error == 0; }
};

inline constexpr qint64 kNoSizeBound = std::numeric_limits<qint64>::max();

// Opens `path` for reading into `file` (unbuffered when asked), only when it names a regular file of
// at most `maxBytes` bytes; `file` stays closed otherwise.
OpenResult openRegularFile(QFile& file, const QString& path, qint64 maxBytes, bool unbuffered = false);

// The whole content of such a file; a failure raises its runtime error with the reason.
QByteArray readRegularFile(const QString& path, qint64 maxBytes);

// The same for a file whose absence means no content (a store of settings): nothing when it cannot
// be read.
QByteArray readRegularFileOrEmpty(const QString& path);

} // namespace platform::runtime
