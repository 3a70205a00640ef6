#pragma once
// Names that stand for something other than a regular file, for the tests of what reads or writes
// files: a named pipe, and a character device that works as /dev/null. The device is made in the
// test's own folder, so that a writer that goes wrong never replaces the system's one.
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace testenv {

inline bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// False where this process may not make device nodes.
inline bool makeNullDevice(const QString& path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

struct NodeFile {
    const char* kind;
    bool (*make)(const QString& path);
    mode_t type; // S_IFIFO or S_IFCHR
};

inline constexpr NodeFile kNodeFiles[] = {{"named pipe", makeFifo, S_IFIFO},
                                                {"null device", makeNullDevice, S_IFCHR}};

// Whether `path` is still a node of that type (not replaced by a file).
inline bool isStill(const QString& path, mode_t type)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

} // namespace testenv
