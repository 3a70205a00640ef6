// The planner as a person meets it: the real program, started from a read-only copy of its folder, on
// an X server with a window manager (Xvfb and openbox), driven with the keyboard and the mouse through
// xdotool, its windows read with xprop and xwininfo and the screen read from the server's framebuffer.
#include "planner/core/modMain.h"
#include "tests/planner/PreviewControlFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

// Runs a tool and gives its output ("" when it failed).
QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// An X server of its own with openbox on it, and the tools that work on that display.
class Desktop {
public:
    ~Desktop()
    {
        for (QProcess* p : {&m_program, &m_wm, &m_x}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(2000);
            }
        }
    }

    bool start()
    {
        // The server picks a free display and names it on its standard output; it keeps its screen in a
        // file, as the pixels shown.
        m_screenFile = testenv::makeTempSubdir(QStringLiteral("screen")) + QStringLiteral("/Xvfb_screen0");
        m_x.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-dpi"),
                                           QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                           QStringLiteral("-fbdir"), QFileInfo(m_screenFile).path()});
        if (!m_x.waitForStarted(10000))
            return false;
        QString number;
        if (!waitFor([&] {
                m_x.waitForReadyRead(100);
                number += QString::fromLatin1(m_x.readAllStandardOutput());
                return number.contains(QLatin1Char('\n'));
            }, 15000))
            return false;
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number.trimmed());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_wm.setProcessEnvironment(m_env);
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        return m_wm.waitForStarted(10000)
               && waitFor([&] { return rootProperty(QStringLiteral("_NET_SUPPORTING_WM_CHECK")).contains("window id"); });
    }

    void startProgram(const QString& path)
    {
        m_program.setProcessEnvironment(m_env);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(path, {});
        m_program.waitForStarted(10000);
    }
    // False once the program has ended (it is asked without waiting).
    bool programRunning() { return !m_program.waitForFinished(0) && m_program.state() == QProcess::Running; }

    QString xdotool(const QStringList& args) const { return run(QStringLiteral("xdotool"), args, m_env).trimmed(); }
    void keys(const QStringList& names) const { xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + names); }
    void type(const QString& text) const
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    }
    // The first window whose whole title is `title`; "" when there is none.
    QString window(const QString& title) const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')})
            .section(QLatin1Char('\n'), 0, 0);
    }
    QString property(const QString& window, const QString& name) const
    {
        return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name}, m_env);
    }
    QString rootProperty(const QString& name) const
    {
        return run(QStringLiteral("xprop"), {QStringLiteral("-root"), name}, m_env);
    }
    QSize size(const QString& window) const
    {
        const QString g = xdotool({QStringLiteral("getwindowgeometry"), window});
        const auto m = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(g);
        return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
    }

    // Where a window's client area is on the screen; empty for a window that does not exist.
    QRect clientArea(const QString& window) const
    {
        const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, m_env);
        const auto number = [&info](const char* label) {
            const auto m = QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")};
    }

    // The whole screen, the pixels shown, from the file in which the server keeps them (a window dump:
    // a big-endian header, the colour map, then the pixels). xwd is not used: once windows of more
    // than one visual are shown (the browser's window has one of its own) it puts the screen together
    // window by window, and reads a window that lies inside a lower one of the same visual and colour
    // map (a dialog over the maximised preview) through that lower one, where it is covered: black.
    QImage screenshot() const
    {
        QFile file(m_screenFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray d = file.readAll();
        const auto field = [&d](int i) {
            const auto* b = reinterpret_cast<const uchar*>(d.constData()) + 4 * i;
            return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
        };
        if (d.size() < 100)
            return {};
        const int width = int(field(4)), height = int(field(5)), stride = int(field(12));
        const int bytes = int(field(11)) / 8;   // 3 or 4 bytes a pixel, blue first on these servers
        const qsizetype offset = qsizetype(field(0)) + qsizetype(field(19)) * 12;
        if (width <= 0 || (bytes != 3 && bytes != 4) || stride < bytes * width || d.size() < offset + qsizetype(stride) * height)
            return {};
        QImage image(width, height, QImage::Format_RGB32);
        const bool msbFirst = field(7) != 0;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uchar*>(d.constData() + offset + qsizetype(y) * stride);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const uchar* px = row + bytes * x;
                out[x] = msbFirst ? qRgb(px[bytes - 3], px[bytes - 2], px[bytes - 1]) : qRgb(px[2], px[1], px[0]);
            }
        }
        return image;
    }

private:
    QProcess m_x, m_wm, m_program;
    QProcessEnvironment m_env;
    QString m_screenFile;
};

// Waits for a page that the planner has rendered since the last wait and that holds `marker`, then
// for the browser to have shown it.
bool waitForPage(const QString& marker)
{
    static QStringList seen;
    const bool found = waitFor([&] {
        const QDir dir(modMain::pageFolder());
        for (const QString& page : dir.entryList({QStringLiteral("fw*.tmp")}, QDir::Files, QDir::Time)) {
            if (seen.contains(page))
                continue;
            QFile f(dir.filePath(page));
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(marker.toLatin1())) {
                seen << dir.entryList({QStringLiteral("fw*.tmp")}, QDir::Files);
                return true;
            }
        }
        return false;
    });
    QThread::msleep(800);
    return found;
}

// "3. Pledge" from the main window's Pathwell menu, and a pledge typed in and sent: true once the
// creditor page that follows is shown.
bool enterPledge(const Desktop& desktop, const QString& main, const QString& pledge)
{
    desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), main, QStringLiteral("62"), QStringLiteral("9"),
                     QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(600);
    desktop.keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    if (!waitForPage(QStringLiteral("name=\"pledge\"")))
        return false;
    desktop.keys({QStringLiteral("Tab")});
    desktop.type(pledge);
    desktop.keys({QStringLiteral("Return")});
    return waitForPage(QStringLiteral("name=\"creditor0\""));
}

// The creditor form filled in field by field (name, rate, balance, minimum of each) and sent.
void enterCreditors(const Desktop& desktop, std::initializer_list<const char*> fields)
{
    desktop.keys({QStringLiteral("Tab")});
    for (const char* field : fields) {
        desktop.type(QString::fromLatin1(field));
        desktop.keys({QStringLiteral("Tab")});
    }
    desktop.keys({QStringLiteral("shift+Tab"), QStringLiteral("Return")});
}

// A copy of the program folder that cannot be written to: a read-only mount where the system allows
// one (the superuser writes through permissions), else a folder without write permission.
struct ReadOnlyProgramFolder {
    QString path;
    bool bound = false;
    bool mounted = false;
    ReadOnlyProgramFolder()
    {
        path = testenv::makeTempSubdir(QStringLiteral("installed"));
        const QDir bin(testenv::binaryDir() + QStringLiteral("/bin"));
        for (const QString& f : bin.entryList({QStringLiteral("*.htm"), QStringLiteral("*.css"), QStringLiteral("*.png"),
                                               QStringLiteral("kestranepro")},
                                              QDir::Files))
            QFile::copy(bin.filePath(f), path + QLatin1Char('/') + f);
        bound = geteuid() == 0 && QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), path, path}) == 0;
        if (bound)
            mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), path}) == 0;
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                        | QFileDevice::ExeOther);
    }
    ~ReadOnlyProgramFolder()
    {
        if (bound)
            QProcess::execute(QStringLiteral("umount"), {path});
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool writable() const
    {
        QFile probe(path + QStringLiteral("/probe"));
        const bool ok = probe.open(QIODevice::WriteOnly);
        if (ok)
            probe.remove();
        return ok;
    }
};

// Pixels of the ring that the browser draws around a focused element.
int focusRingPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            n += c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 90;
        }
    return n;
}

void save(const QImage& shot, const QString& name)
{
    QDir().mkpath(testenv::binaryDir() + QStringLiteral("/screenshots"));
    shot.save(testenv::binaryDir() + QStringLiteral("/screenshots/") + name);
}

} // namespace

TEST(DesktopRun, FromAReadOnlyProgramFolderThroughBadInputToASummaryThatDoesNotPayOff)
{
    ReadOnlyProgramFolder folder;
    Desktop desktop;
    ASSERT_TRUE(desktop.start()) << "Xvfb and openbox are needed (scripts/setup.sh installs them)";
    const QStringList before = QDir(folder.path).entryList(QDir::Files);
    desktop.startProgram(folder.path + QStringLiteral("/kestranepro"));

    // The window opens maximised over the whole screen, with the planner's logo as its icon, on the
    // welcome page: its top in view and no element ringed as focused.
    QString main;
    ASSERT_TRUE(waitForPage(QStringLiteral("<h1>Welcome to Kestrane Pro</h1>")));
    // The embedded browser may have the window made again as it starts: it is looked up until it settles.
    ASSERT_TRUE(waitFor([&] {
        main = desktop.window(QStringLiteral("Kestrane Pro - Untitled"));
        return !main.isEmpty() && desktop.size(main).width() == 1280;
    }, 20000)) << desktop.size(main).width();
    EXPECT_TRUE(desktop.property(main, QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_MAXIMIZED_VERT"));
    EXPECT_GT(desktop.size(main).height(), 950);
    EXPECT_TRUE(desktop.property(main, QStringLiteral("_NET_WM_ICON")).contains("Icon (44 x 66)"));
    QThread::msleep(1500);
    const QImage welcome = desktop.screenshot();
    ASSERT_FALSE(welcome.isNull());
    save(welcome, QStringLiteral("desktop_welcome.png"));
    EXPECT_EQ(focusRingPixels(welcome, QRect(0, 90, 1000, 900)), 0);

    // Tab reaches the first button; Return follows it.
    desktop.keys({QStringLiteral("Tab"), QStringLiteral("Return")});
    ASSERT_TRUE(waitForPage(QStringLiteral("<h1>Get organized</h1>")));

    // The File menu: its separators carry no text.
    desktop.keys({QStringLiteral("alt+f")});
    QThread::msleep(800);
    save(desktop.screenshot(), QStringLiteral("desktop_file_menu.png"));
    desktop.keys({QStringLiteral("Escape")});

    // "3. Pledge" from the Pathwell menu; a pledge that is no number.
    ASSERT_TRUE(enterPledge(desktop, main, QStringLiteral("abc")));

    // "Next: summary" on an empty creditor form: a message box says why. It is wide enough for its
    // title and can only be closed, not maximised.
    desktop.keys({QStringLiteral("Tab"), QStringLiteral("Return")});
    QString box;
    ASSERT_TRUE(waitFor([&] { return !(box = desktop.window(QStringLiteral("Kestrane Pro"))).isEmpty(); }, 15000));
    QThread::msleep(800);
    save(desktop.screenshot(), QStringLiteral("desktop_no_creditors.png"));
    EXPECT_GE(desktop.size(box).width(), 300);
    const QString actions = desktop.property(box, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE")) << actions.toStdString();
    EXPECT_FALSE(actions.contains("MAXIMIZE")) << actions.toStdString();
    desktop.keys({QStringLiteral("Return")});
    ASSERT_TRUE(waitFor([&] { return desktop.window(QStringLiteral("Kestrane Pro")).isEmpty(); }, 10000));
    // The creditor page is shown again, for the user to fill in.
    ASSERT_TRUE(waitForPage(QStringLiteral("name=\"creditor0\"")));

    // Two creditors, one whose minimum does not cover its interest: the pledge is named first.
    enterCreditors(desktop, {"Store Card", "29.99", "5000", "20", "Car Loan", "6.5", "9800", "240"});
    const bool pledgeNamed = waitFor([&] { return !(box = desktop.window(QStringLiteral("Kestrane Pro"))).isEmpty(); }, 15000);
    QThread::msleep(800);
    save(desktop.screenshot(), QStringLiteral("desktop_bad_pledge.png"));
    ASSERT_TRUE(pledgeNamed);
    desktop.keys({QStringLiteral("Return")});
    ASSERT_TRUE(waitForPage(QStringLiteral("value=\"abc\"")));

    // Corrected, the plan reaches its summary, which says which debt does not pay off and shows no
    // figure for what never ends.
    desktop.keys({QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    desktop.type(QStringLiteral("0"));
    desktop.keys({QStringLiteral("Return")});
    ASSERT_TRUE(waitForPage(QStringLiteral("value='Store Card'")));
    desktop.keys({QStringLiteral("Tab"), QStringLiteral("Return")});
    ASSERT_TRUE(waitForPage(QStringLiteral("<h1>Your summary</h1>")));
    QThread::msleep(700);
    save(desktop.screenshot(), QStringLiteral("desktop_summary.png"));
    const QDir pages(modMain::pageFolder());
    QFile summary(pages.filePath(pages.entryList({QStringLiteral("fw*.tmp")}, QDir::Files, QDir::Time).first()));
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(summary.readAll());
    EXPECT_TRUE(text.contains("The minimum payment of <b>Store Card</b>"));
    EXPECT_TRUE(text.contains("<td>Total interest paid</td><td class=\"value\">does not pay off</td>"));
    EXPECT_FALSE(QRegularExpression(QStringLiteral("[0-9]{1,3}(,[0-9]{3}){2,}")).match(text).hasMatch());

    // Nothing was written beside the program; the program is still running.
    EXPECT_EQ(QDir(folder.path).entryList(QDir::Files), before);
    EXPECT_TRUE(desktop.programRunning());
    if (folder.mounted) {
        EXPECT_FALSE(folder.writable());
    }
}

// The preview of a plan, opened maximised from the summary page, and the dialogs it opens (also one
// opened from inside another): each shows its contents on the screen, not an unpainted client area.
TEST(DesktopRun, ThePreviewOfAPlanAndItsDialogsShowTheirContentsOnTheScreen)
{
    ASSERT_TRUE(previewtest::registerPreviewLibrary());
    Desktop desktop;
    ASSERT_TRUE(desktop.start()) << "Xvfb and openbox are needed (scripts/setup.sh installs them)";
    desktop.startProgram(testenv::binaryDir() + QStringLiteral("/bin/kestranepro"));
    ASSERT_TRUE(waitForPage(QStringLiteral("<h1>Welcome to Kestrane Pro</h1>")));
    QString main;
    ASSERT_TRUE(waitFor([&] {
        main = desktop.window(QStringLiteral("Kestrane Pro - Untitled"));
        return !main.isEmpty() && desktop.size(main).width() == 1280;
    }, 20000));
    QThread::msleep(1500);

    // A plan that pays off: its summary offers the details.
    desktop.keys({QStringLiteral("Tab"), QStringLiteral("Return")});
    ASSERT_TRUE(waitForPage(QStringLiteral("<h1>Get organized</h1>")));
    ASSERT_TRUE(enterPledge(desktop, main, QStringLiteral("400")));
    enterCreditors(desktop, {"Store Card", "19.99", "5000", "150", "Car Loan", "6.5", "9800", "240"});
    ASSERT_TRUE(waitForPage(QStringLiteral("Show me the details for this profile")));

    // "Show me the details" (the button beside the profile on this screen) opens the preview maximised.
    desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("598"), QStringLiteral("531"), QStringLiteral("click"),
                     QStringLiteral("1")});
    QString preview;
    const bool opened = waitFor([&] {
        preview = desktop.window(QStringLiteral("Print Preview : 100%"));
        return !preview.isEmpty() && desktop.size(preview).width() == 1280;
    }, 20000);
    ASSERT_TRUE(opened) << "windows shown: "
                        << desktop.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                            QStringLiteral("."), QStringLiteral("getwindowname"), QStringLiteral("%@")})
                               .toStdString();
    QThread::msleep(1500);

    // The pointer is kept off the dialogs (the server draws it into the screen).
    const auto click = [&](int x, int y, int times = 1) {
        desktop.xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
                         QStringLiteral("--repeat"), QString::number(times), QStringLiteral("1"), QStringLiteral("mousemove"),
                         QStringLiteral("1270"), QStringLiteral("400")});
    };
    // The colours in a window's client area on the screen: one colour is a client area left unpainted.
    const auto coloursShown = [&](const QString& title, const QString& shotName) {
        QString dialog;
        if (!waitFor([&] { return !(dialog = desktop.window(title)).isEmpty(); }, 15000))
            return 0;
        QThread::msleep(1200);
        const QImage shot = desktop.screenshot();
        save(shot, shotName);
        const QRect area = desktop.clientArea(dialog) & shot.rect();
        QSet<QRgb> colours;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                colours.insert(shot.pixel(x, y));
        return int(colours.size());
    };
    EXPECT_GT(coloursShown(QStringLiteral("Print Preview : 100%"), QStringLiteral("desktop_preview.png")), 2);

    // Find from the toolbar, the page to go to from the status bar's page panel.
    struct Dialog {
        const char* title;
        QPoint at;
        int clicks;
        const char* shot;
    };
    for (const Dialog& d : {Dialog{"Find", {248, 31}, 1, "desktop_find.png"},
                            Dialog{"Change the current page", {57, 1012}, 2, "desktop_go_to_page.png"}}) {
        SCOPED_TRACE(d.title);
        click(d.at.x(), d.at.y(), d.clicks);
        EXPECT_GT(coloursShown(QString::fromLatin1(d.title), QString::fromLatin1(d.shot)), 2);
        desktop.keys({QStringLiteral("Escape")});
        ASSERT_TRUE(waitFor([&] { return desktop.window(QString::fromLatin1(d.title)).isEmpty(); }, 10000));
    }
    // Print Setup from the toolbar, and its About: a dialog opened from the modal loop of a dialog.
    click(224, 31);
    EXPECT_GT(coloursShown(QStringLiteral("Print Setup"), QStringLiteral("desktop_print_setup.png")), 2);
    const QRect setup = desktop.clientArea(desktop.window(QStringLiteral("Print Setup")));
    ASSERT_FALSE(setup.isEmpty());
    click(setup.left() + 481, setup.top() + 282);   // its About button
    EXPECT_GT(coloursShown(QStringLiteral("About"), QStringLiteral("desktop_about.png")), 2);
    EXPECT_GT(coloursShown(QStringLiteral("Print Setup"), QStringLiteral("desktop_about.png")), 2);
    desktop.keys({QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor([&] { return desktop.window(QStringLiteral("About")).isEmpty(); }, 10000));
    desktop.keys({QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor([&] { return desktop.window(QStringLiteral("Print Setup")).isEmpty(); }, 10000));
    EXPECT_TRUE(desktop.programRunning());
}
