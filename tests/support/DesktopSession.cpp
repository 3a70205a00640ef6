#include "tests/support/DesktopSession.h"

#include <QCoreApplication>
#include <QMargins>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace desktop {

namespace {

std::vector<pid_t>& children()
{
    static std::vector<pid_t> pids;
    return pids;
}
pid_t g_tray = 0;

pid_t spawn(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The helpers' chatter stays out of the test log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "desktop: cannot start %s\n", args[0]);
        return 0;
    }
    children().push_back(pid);
    return pid;
}

// The display number Xvfb writes into the pipe once it accepts clients.
int startXvfb()
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const std::string fd = std::to_string(fds[1]);
    if (!spawn({"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"})) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    close(fds[1]);
    std::string digits;
    char c;
    QDeadlineTimer deadline(15000);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    while (!deadline.hasExpired()) {
        const ssize_t n = read(fds[0], &c, 1);
        if (n == 1) {
            if (c == '\n')
                break;
            digits += c;
        } else if (n == 0) {
            break;
        } else {
            QThread::msleep(20);
        }
    }
    close(fds[0]);
    return digits.empty() ? -1 : std::atoi(digits.c_str());
}

// Whether a window manager runs on the display within 20 s: one that follows the desktop rules names
// its check window on the root window. A window mapped before would never be given the keyboard.
bool waitForWindowManager()
{
    for (int tries = 0; tries < 200; ++tries) {
        if (FILE* out = popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r")) {
            char line[256] = {};
            const bool named = std::fgets(line, sizeof line, out) && std::strstr(line, "window id");
            pclose(out);
            if (named)
                return true;
        }
        usleep(100 * 1000);
    }
    return false;
}

// Runs a tool and waits for it (10 s at most); its standard output.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool spawnTray()
{
    g_tray = spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                    "--heighttype", "pixel", "--height", "32", "--SetDockType", "true"});
    return g_tray != 0;
}

} // namespace

bool start()
{
    const int display = startXvfb();
    if (display < 0) {
        std::fprintf(stderr, "desktop: Xvfb did not come up\n");
        stop();
        return false;
    }
    const std::string name = ":" + std::to_string(display);
    setenv("DISPLAY", name.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");  // the notification area is the X one, not a D-Bus watcher
    if (!spawn({"openbox", "--sm-disable"}) || !waitForWindowManager()) {
        std::fprintf(stderr, "desktop: the window manager did not come up\n");
        stop();
        return false;
    }
    if (!spawnTray()) {
        stop();
        return false;
    }
    std::atexit(stop);
    return true;
}

void stop()
{
    auto& pids = children();
    for (auto it = pids.rbegin(); it != pids.rend(); ++it)
        kill(*it, SIGTERM);
    for (pid_t pid : pids)
        waitpid(pid, nullptr, 0);
    pids.clear();
}

bool waitForTray(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!QSystemTrayIcon::isSystemTrayAvailable() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool stopTray()
{
    if (g_tray) {
        kill(g_tray, SIGTERM);
        waitpid(g_tray, nullptr, 0);
        auto& pids = children();
        pids.erase(std::remove(pids.begin(), pids.end(), g_tray), pids.end());
        g_tray = 0;
    }
    QDeadlineTimer deadline(10000);
    while (QSystemTrayIcon::isSystemTrayAvailable() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !QSystemTrayIcon::isSystemTrayAvailable();
}

bool startTray()
{
    if (!g_tray && !spawnTray())
        return false;
    return waitForTray();
}

namespace {

// The numbers after `label` in a tool's output ("Absolute upper-left X:  120").
int numberAfter(const QString& text, const QString& label)
{
    const qsizetype at = text.indexOf(label);
    if (at < 0)
        return 0;
    return text.mid(at + label.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

} // namespace

WindowPlace placeOf(unsigned long windowId)
{
    const QString id = QString::number(windowId);
    const QString info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    if (!info.contains(QLatin1String("IsViewable")))
        return {};
    const QRect client(numberAfter(info, QStringLiteral("Absolute upper-left X:")),
                       numberAfter(info, QStringLiteral("Absolute upper-left Y:")),
                       numberAfter(info, QStringLiteral("Width:")), numberAfter(info, QStringLiteral("Height:")));
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
    const QString extents = runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QStringList parts = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QMargins frame;
    if (parts.size() == 4)
        frame = QMargins(parts[0].trimmed().toInt(), parts[2].trimmed().toInt(), parts[1].trimmed().toInt(),
                         parts[3].trimmed().toInt());
    return {client, client.marginsAdded(frame)};
}

QString xdotool(const QStringList& args)
{
    return runTool(QStringLiteral("xdotool"), args).trimmed();
}

void xdotoolLater(const QStringList& args, int delayMs)
{
    QStringList all;
    if (delayMs > 0)
        all << QStringLiteral("sleep") << QString::number(delayMs / 1000.0);
    all << args;
    QProcess::startDetached(QStringLiteral("xdotool"), all);
}

namespace {

// Runs xdotool while the program goes on handling its events, as it does while a person holds a
// button down: a press reaches the program before the release follows it (a menu opened by the
// press, for one, is on screen when the release comes). A modal loop that an event starts runs
// inside this call and ends before it returns.
void xdotoolWhileRunning(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    // The process may end inside a modal loop run from here; waiting on a process that has ended
    // gives false, so its state is what is asked.
    QDeadlineTimer deadline(10000);
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(10) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

void click(QPoint at, int button, int repeat)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
    const QString b = QString::number(button);
    for (int i = 0; i < repeat; ++i) {
        if (i > 0)
            args << QStringLiteral("sleep") << QStringLiteral("0.08");
        args << QStringLiteral("mousedown") << b << QStringLiteral("sleep") << QStringLiteral("0.05")
             << QStringLiteral("mouseup") << b;
    }
    xdotoolWhileRunning(args);
}

void key(const QString& keys)
{
    xdotoolWhileRunning({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), keys});
}

} // namespace desktop
