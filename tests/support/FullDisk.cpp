#include "tests/support/FullDisk.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testenv {
namespace {

rlimit g_savedLimit{};

// A mount namespace of this process's own, once: mounts made in it vanish with the process.
bool privateMounts()
{
    static const bool ok = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ok;
}

} // namespace

FullDisk::FullDisk() : m_path(makeTempSubdir(QStringLiteral("fulldisk")))
{
    const QByteArray where = QFile::encodeName(m_path);
    // Without a namespace of its own (a threaded process cannot make one) the mount is made where it
    // is and taken down by the destructor.
    // KESTRANE_FULLDISK=limit tries the fallback where mounting would work.
    if (qgetenv("KESTRANE_FULLDISK") == "limit")
        return;
    privateMounts();
    m_mounted = mount("tmpfs", where.constData(), "tmpfs", 0, "size=256k,mode=0700") == 0;
}

FullDisk::~FullDisk()
{
    release();
    if (m_mounted)
        umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

void FullDisk::fill()
{
    if (m_filled)
        return;
    m_filled = true;
    if (m_mounted) {
        const int fd = ::open(QFile::encodeName(m_path + QStringLiteral("/filler")).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        static const char block[4096] = {};
        if (fd >= 0) {
            while (::write(fd, block, sizeof block) > 0) {
            }
            while (::write(fd, block, 1) > 0) {
            }
            ::close(fd);
        }
        return;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &g_savedLimit);
    rlimit capped = g_savedLimit;
    capped.rlim_cur = rlim_t(kLimitBytes);
    setrlimit(RLIMIT_FSIZE, &capped);
}

void FullDisk::release()
{
    if (!m_filled)
        return;
    m_filled = false;
    if (m_mounted)
        QFile::remove(m_path + QStringLiteral("/filler"));
    else
        setrlimit(RLIMIT_FSIZE, &g_savedLimit);
}

} // namespace testenv
