// The preview window on a real desktop, as a person brings it back and points at it: restored from
// the notification-area icon (double-click and the icon's menu) it takes the page keys at once; the
// mouse over the page shows the zoom pointer without a click; and frame values that another program
// writes into the window's properties leave it sane, in its normal size.
#include "platform/forms/NotifyIcon.h"
#include "preview/window/frmTrayIcon.h"
#include "tests/preview/window/PreviewWindowFixture.h"
#include "tests/preview/window/desktop/DesktopPreviewHelpers.h"
#include "tests/support/DesktopSession.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

using namespace previewtest;
using namespace PreviewGlobals;

using namespace desktoptest;
using testenv::waitUntil;

namespace {

class DesktopRestore : public PreviewWindowTest {
protected:
    void SetUp() override
    {
        PreviewWindowTest::SetUp();
        ASSERT_TRUE(desktop::waitForTray()) << "no notification area on the display";
    }

    QWidget* window() { return forms::internal::window(w); }
    // The window's id on the X server now (the toolkit may have made the native window anew since the
    // widget was created, and the widget's own id is then the old one).
    unsigned long xid() { return window() && window()->windowHandle() ? window()->windowHandle()->winId() : 0; }

    // Shows a document and waits until the window manager has mapped the window and given it the
    // keyboard.
    void showOnDesktop(int pages)
    {
        record(pages);
        show();
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return window()->isVisible() && window()->isActiveWindow(); }, 20000));
        settle(300);
    }

    // The window manager's minimise, as the title bar's button asks for it; the preview hides into
    // its icon.
    void minimiseIntoTheTray()
    {
        // A request that reaches the window manager while it is still busy with the window's last change
        // of state is given again.
        for (int attempt = 0; attempt < 3 && w.Visible(); ++attempt) {
            desktop::xdotool({QStringLiteral("windowminimize"), QString::number(xid())});
            waitUntil([&] { return !w.Visible(); }, 3000);
        }
        ASSERT_FALSE(w.Visible()) << "a minimised preview hides into its icon";
        // The desktop takes the keyboard from the hidden window a moment later.
        waitUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, 3000);
        settle(300);
    }


    // Back in front and holding the keyboard.
    bool restoredAndActive()
    {
        return waitUntil([&] {
            return window() && w.Visible() && w.WindowState() == forms::vbNormal && window()->isActiveWindow();
        });
    }

    // A double-click on the icon; given again when the tray did not pass the first on as one.
    void restoreByDoubleClick()
    {
        const QPoint icon = trayIconCentre();
        ASSERT_FALSE(icon.isNull()) << "the tray shows no icon";
        for (int attempt = 0; attempt < 3 && !w.Visible(); ++attempt) {
            desktop::click(icon, 1, 2);
            waitUntil([&] { return w.Visible(); }, 3000);
        }
        ASSERT_TRUE(restoredAndActive());
        settle(300);
    }

    // The icon's menu, opened with the right button, and its Restore clicked with the mouse.
    void restoreByTheMenu()
    {
        const QPoint icon = trayIconCentre();
        ASSERT_FALSE(icon.isNull()) << "the tray shows no icon";
        bool menuShown = false;
        QTimer chooser;
        auto clickRestore = [&menuShown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || !menu->windowHandle() || !menu->windowHandle()->isExposed())
                return;
            menuShown = true;
            clickMenuEntryLater(*menu, QStringLiteral("Restore"));
        };
        auto next = std::make_shared<QDeadlineTimer>(0);
        QObject::connect(&chooser, &QTimer::timeout, [clickRestore, next] {
            if (!next->hasExpired())
                return;
            clickRestore();
            *next = QDeadlineTimer(2000);  // a click lost before the menu took the pointer is repeated
        });
        chooser.start(100);
        for (int attempt = 0; attempt < 4 && !w.Visible(); ++attempt) {
            desktop::click(icon, 3);
            waitUntil([&] { return w.Visible(); }, 4000);
        }
        chooser.stop();
        EXPECT_TRUE(menuShown);
        ASSERT_TRUE(restoredAndActive());
        settle(300);
    }

    bool at(int page, bool bottom)
    {
        return waitUntil([&] { return w.nCurrentPage == page && w.VScroll.Value() == (bottom ? w.VScroll.Max() : 0); },
                         5000);
    }

    // The page keys as the keyboard gives them, to whatever has the focus: Page Down to the bottom of
    // page 1 and on to page 2, Page Up back to the bottom of page 1, End to the right edge of the page;
    // a digit reaches the page canvas, which has the focus.
    void expectThePageKeysWork(const char* when)
    {
        SCOPED_TRACE(when);
        ASSERT_TRUE(at(0, false));
        ASSERT_GT(w.VScroll.Max(), 0);
        desktop::key(QStringLiteral("Next"));
        EXPECT_TRUE(at(0, true)) << "Page Down";
        desktop::key(QStringLiteral("Next"));
        EXPECT_TRUE(at(1, false)) << "Page Down at the bottom";
        desktop::key(QStringLiteral("Prior"));
        EXPECT_TRUE(at(0, true)) << "Page Up at the top";
        ASSERT_GT(w.HScroll.Max(), 0);
        desktop::key(QStringLiteral("End"));
        EXPECT_TRUE(waitUntil([&] { return w.HScroll.Value() == w.HScroll.Max(); }, 5000)) << "End";
        desktop::key(QStringLiteral("Home"));
        EXPECT_TRUE(waitUntil([&] { return w.HScroll.Value() == 0; }, 5000)) << "Home";
        int digits = 0;
        const auto countDigit = [&digits](int16_t& KeyAscii) { digits += KeyAscii == '7'; };
        w.pictPreview(0).KeyPress = countDigit;
        w.Container.KeyPress = countDigit;
        desktop::key(QStringLiteral("7"));
        EXPECT_TRUE(waitUntil([&] { return digits == 1; }, 5000)) << "a digit";
        w.pictPreview(0).KeyPress = nullptr;
        w.Container.KeyPress = nullptr;
        // Back to the start for the next round.
        w.nCurrentPage = 0;
        w.GoPage();
        settle(100);
    }
};

// Moves the mouse to a point of the screen, with no button held, as a person's hand does: in a few
// steps, the program handling its events meanwhile.
void hoverTo(QPoint at)
{
    const QPoint from = QCursor::pos();
    for (int step = 1; step <= 4; ++step) {
        const QPoint p = from + (at - from) * step / 4;
        desktop::xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
    }
}


} // namespace

// Brought back from the notification area, by a double-click on the icon and by the icon's menu, the
// preview takes the page keys at once, as it does when it opens; from the normal and from the
// maximised state, and after the page keys had moved the focus to the scrolled area.
TEST_F(DesktopRestore, ThePageKeysWorkAtOnceAfterARestoreFromTheTray)
{
    showOnDesktop(2);
    expectThePageKeysWork("as the window opens");

    minimiseIntoTheTray();
    restoreByDoubleClick();
    expectThePageKeysWork("restored by a double-click");

    minimiseIntoTheTray();
    restoreByTheMenu();
    expectThePageKeysWork("restored by the icon's menu");

    // Maximised, then hidden into the icon and brought back.
    w.setWindowState(forms::vbMaximized);
    ASSERT_TRUE(waitUntil([&] { return w.WindowState() == forms::vbMaximized; }));
    settle(300);
    minimiseIntoTheTray();
    restoreByDoubleClick();
    resize(9480, 6795);  // the design size again, with scroll bars
    expectThePageKeysWork("restored by a double-click from the maximised state");

    // A double-click on the icon while the window is shown brings it to the front with the keys.
    w.setWindowState(forms::vbMaximized);
    ASSERT_TRUE(waitUntil([&] { return w.WindowState() == forms::vbMaximized; }));
    settle(300);
    desktop::click(trayIconCentre(), 1, 2);
    ASSERT_TRUE(restoredAndActive());
    settle(300);
    resize(9480, 6795);
    expectThePageKeysWork("restored by a double-click from the shown maximised state");
}

// With the zoom pointer, the mouse moved over the page with no button held shows the magnifier, over
// the canvas and over the zoomed picture; moved off the page, the window's pointer goes back to the
// default, and the zoom box shows its tip as before. Without the zoom pointer the mouse changes nothing.
TEST_F(DesktopRestore, TheZoomPointerShowsWhileTheMouseIsOverThePage)
{
    OptionGuard keep(PreviewOptions::bZoomCursor);
    for (const bool zoomCursor : {true, false}) {
        SCOPED_TRACE(zoomCursor ? "zoom pointer" : "no zoom pointer");
        PreviewOptions::bZoomCursor = zoomCursor;
        showOnDesktop(1);
        QWidget* zoomBox = forms::internal::widget(w.lbSize(1));
        ASSERT_NE(zoomBox, nullptr);
        const QPoint offThePage = zoomBox->mapToGlobal(zoomBox->rect().center());
        hoverTo(offThePage);
        ASSERT_TRUE(waitUntil([&] { return w.MousePointer() == forms::vbDefault; }));
        if (zoomCursor) {
            const QString tip = w.lbSize(1).ToolTipText();
            ASSERT_FALSE(tip.isEmpty());
            EXPECT_TRUE(waitUntil([&] { return QToolTip::isVisible() && QToolTip::text() == tip; }, 5000))
                << "the zoom box's tip";
        }

        hoverTo(shownCentre(w, w.pictPreview(0)));
        if (zoomCursor) {
            EXPECT_TRUE(waitUntil([&] { return w.MousePointer() == forms::vbCustom; }, 5000)) << "over the canvas";
            hoverTo(offThePage);
            EXPECT_TRUE(waitUntil([&] { return w.MousePointer() == forms::vbDefault; }, 5000)) << "off the canvas";

            // The zoomed picture, built by the zoom list.
            w.cbSize(1).setListIndex(0);
            ASSERT_TRUE(waitUntil([&] { return w.pictZoom(0).Visible(); }));
            settle(300);
            hoverTo(shownCentre(w, w.pictZoom(0)));
            EXPECT_TRUE(waitUntil([&] { return w.MousePointer() == forms::vbCustom; }, 5000)) << "over the zoomed page";
        } else {
            settle(500);
            EXPECT_EQ(w.MousePointer(), forms::vbDefault);
        }
        w.Unload();
    }
}

namespace {

// The window's _NET_FRAME_EXTENTS (left, right, top, bottom) as the X server holds it, and written
// there as another program may write it.
QString frameProperty(unsigned long id)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_FRAME_EXTENTS")});
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).section(QLatin1Char('='), 1).remove(QLatin1Char(' ')).trimmed();
}

void writeFrameProperty(unsigned long id, const QString& value)
{
    QProcess::execute(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("-f"),
                                                QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("32c"),
                                                QStringLiteral("-set"), QStringLiteral("_NET_FRAME_EXTENTS"), value});
}

} // namespace

// Frame values written into the window's property by another program: a value that is no frame (a
// side that reads negative or larger than the screen, a frame as wide or as high as the screen)
// changes nothing, in the normal and in the maximised window; a frame that could be one is taken,
// also once the window has been brought back from the notification area.
// Once the window manager's own value is back, the window stands in its normal size again.
TEST_F(DesktopRestore, FrameValuesWrittenByAnotherProgramLeaveTheWindowSane)
{
    showOnDesktop(1);
    // Brought back by the icon's menu, the window has a native window made anew by the toolkit.
    minimiseIntoTheTray();
    restoreByTheMenu();
    const QSize design(9480 / 15, 6795 / 15);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    auto framedInDesignSize = [&] {
        return waitUntil([&] {
            const desktop::WindowPlace place = desktop::placeOf(xid());
            return place.frame.size() == design && place.client != place.frame && w.Width() == design.width() * 15.0f &&
                   w.Height() == design.height() * 15.0f;
        });
    };
    ASSERT_TRUE(framedInDesignSize());
    const QString own = frameProperty(xid());
    const QStringList sides = own.split(QLatin1Char(','));
    ASSERT_EQ(sides.size(), 4) << qPrintable(own);
    const QString leftRight = sides[0] + QLatin1Char(',') + sides[1];
    const QString topBottom = sides[2] + QLatin1Char(',') + sides[3];
    const QString noFrames[] = {
        QStringLiteral("2147483648,2147483648,2147483648,2147483648"),
        QStringLiteral("4000000000,4000000000,4000000000,4000000000"),
        QStringLiteral("5000,5000,5000,5000"),
        QStringLiteral("700,700,") + topBottom,
        leftRight + QStringLiteral(",600,600"),
        QStringLiteral("0,0,4294967295,0"),
    };

    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        if (maximised) {
            w.setWindowState(forms::vbMaximized);
            ASSERT_TRUE(waitUntil([&] {
                return w.WindowState() == forms::vbMaximized && desktop::placeOf(xid()).frame.width() == screen.width();
            }));
            settle(500);
        }
        const QString wmFrame = frameProperty(xid());  // the window manager's own, in this state
        const QRect client = desktop::placeOf(xid()).client;
        const float width = w.Width();
        const float height = w.Height();
        for (const QString& value : noFrames) {
            SCOPED_TRACE(qPrintable(value));
            writeFrameProperty(xid(), value);
            ASSERT_TRUE(waitUntil([&] { return frameProperty(xid()) == value; }, 5000));
            settle(500);
            EXPECT_EQ(desktop::placeOf(xid()).client, client);
            EXPECT_EQ(w.Width(), width);
            EXPECT_EQ(w.Height(), height);
            EXPECT_GE(w.Left(), 0.0f);
            EXPECT_LT(w.Left(), screen.width() * 15.0f);
            EXPECT_EQ(w.WindowState(), maximised ? forms::vbMaximized : forms::vbNormal);
            writeFrameProperty(xid(), wmFrame);
            settle(300);
        }
        if (!maximised) {
            // A frame that could be one but leaves the window hardly any room of its own is taken;
            // the window's normal size stays what it was, and comes back with the window manager's frame.
            writeFrameProperty(xid(), QStringLiteral("400,400,") + topBottom);
            ASSERT_TRUE(waitUntil([&] { return desktop::placeOf(xid()).client.width() <= 1; }, 5000));
            writeFrameProperty(xid(), own);
            EXPECT_TRUE(framedInDesignSize()) << "the normal size after the window manager's frame came back";
        }
    }
    w.setWindowState(forms::vbNormal);
    EXPECT_TRUE(framedInDesignSize()) << "the normal size after the maximised window";

    // Sized by the window manager, as the user drags the frame, and back to the size it had: the form
    // follows both.
    const QSize client = desktop::placeOf(xid()).client.size();
    for (const QSize size : {client + QSize(200, 100), client}) {
        desktop::xdotool({QStringLiteral("windowsize"), QString::number(xid()), QString::number(size.width()),
                          QString::number(size.height())});
        EXPECT_TRUE(waitUntil([&] { return w.Width() == (size.width() + design.width() - client.width()) * 15.0f; }))
            << size.width() << " wide: " << w.Width();
    }
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(desktop::placeOf(xid()).frame));
}
