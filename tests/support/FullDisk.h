#pragma once
// A folder on a file system that the test can fill up. When this process may mount, it is a small
// tmpfs in a mount namespace of the process's own (nothing is left mounted if the test dies), and
// fill() writes a filler file until the disk is full. Otherwise it is a plain folder, and fill()
// caps the size of every file the process writes with a file-size limit (SIGXFSZ ignored, so a
// write past it fails with EFBIG as a full disk fails with ENOSPC); KESTRANE_FULLDISK=limit in the
// environment chooses this way. release() undoes fill().
#include <QString>

namespace testenv {

class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    QString path() const { return m_path; }
    bool mounted() const { return m_mounted; }

    // No file can grow from here on (with the file-size limit: no file beyond kLimitBytes).
    void fill();
    void release();

    static constexpr long kLimitBytes = 128;

private:
    QString m_path;
    bool m_mounted = false;
    bool m_filled = false;
};

} // namespace testenv
