// The preview window on a real desktop: the notification-area icon in a real tray, the window under a
// window manager driven by the mouse and keyboard, and a screenshot of the window.
#include "platform/forms/MsgBox.h"
#include "platform/forms/NotifyIcon.h"
#include "preview/window/frmAbout.h"
#include "preview/window/frmFind.h"
#include "preview/window/frmGotoPage.h"
#include "preview/window/frmTrayIcon.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/preview/window/PreviewWindowFixture.h"
#include "tests/preview/window/desktop/DesktopPreviewHelpers.h"
#include "tests/support/DesktopSession.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace previewtest;
using namespace PreviewGlobals;

using namespace desktoptest;
using testenv::waitUntil;

namespace {

// Polls until `find` gives a widget that is shown on the display, then calls `act` with it; `act`
// gives the milliseconds after which it is called again while the widget stays (0: once only).
void whenOnScreen(QTimer& timer, std::function<QWidget*()> find, std::function<int(QWidget*)> act)
{
    auto next = std::make_shared<QDeadlineTimer>(0);
    QObject::connect(&timer, &QTimer::timeout, [&timer, find, act, next] {
        QWidget* widget = find();
        if (!widget || !widget->isVisible() || !widget->windowHandle() || !widget->windowHandle()->isExposed() ||
            !next->hasExpired())
            return;
        const int again = act(widget);
        if (again <= 0)
            timer.stop();
        else
            *next = QDeadlineTimer(again);
    });
    timer.start(100);
}

// The window that `find` gives, once it has the keyboard.
std::function<QWidget*()> whenActive(std::function<QWidget*()> find)
{
    return [find] {
        QWidget* window = find();
        return window && window->isActiveWindow() ? window : nullptr;
    };
}

// Types `keys` (xdotool key names, blank-separated) a moment later, one key each 100 ms.
void typeLater(const QString& keys)
{
    desktop::xdotoolLater(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")}
                              + keys.split(QLatin1Char(' ')),
                          300);
}

// Whether the display shows a window's inside as the window draws it: nine pixels in ten of the
// screen's picture match the window's own rendering (a caret may blink in between).
bool drawnOnScreen(QWidget* window)
{
    const QImage own = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = window->mapToGlobal(QPoint(0, 0));
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, at.x(), at.y(), window->width(), window->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (shot.size() != own.size() || own.isNull())
        return false;
    qsizetype same = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            same += (own.pixel(x, y) & 0xffffff) == (shot.pixel(x, y) & 0xffffff);
    return same * 10 >= qsizetype(own.width()) * own.height() * 9;
}

class DesktopPreview : public PreviewWindowTest {
protected:
    void SetUp() override
    {
        PreviewWindowTest::SetUp();
        ASSERT_TRUE(desktop::waitForTray()) << "no notification area on the display";
    }

    // Shows a document and waits until the window manager has mapped the window.
    void showOnDesktop(int pages)
    {
        record(pages);
        show();
        QWidget* window = forms::internal::window(w);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return window->isVisible() && window->isActiveWindow(); }, 20000));
        settle(300);
    }

    // The centre of a widget of the window, in screen pixels.
    static QPoint centreOf(QWidget* widget, QRect inside = {})
    {
        const QRect r = inside.isNull() ? widget->rect() : inside;
        return widget->mapToGlobal(r.center());
    }

    // The window manager's minimise, as the title bar's button asks for it.
    void minimise()
    {
        const QStringList ids = desktop::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--name"), QStringLiteral("^Print Preview")})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(ids.isEmpty());
        desktop::xdotool({QStringLiteral("windowminimize"), ids.last()});
    }

    // The centre of the status bar's page panel, in screen pixels.
    QPoint pagePanelCentre()
    {
        forms::Panel& page = w.StatusBar.Panels()(Variant(QStringLiteral("Page")));
        return centreOf(forms::internal::widget(w.StatusBar), w.StatusBar.panelRects()[size_t(page.Index() - 1)]);
    }

    // Double-clicks the page panel until the go-to-page dialog has been on screen (`shown`), as a
    // person whose double-click came too slowly for the desktop clicks again. The dialog's loop runs
    // inside.
    void openGoToPage(const bool& shown)
    {
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            desktop::click(pagePanelCentre(), 1, 2);
            waitUntil([&] { return shown; }, 3000);
        }
    }

    // Where the window manager shows a window, once it has framed it with a frame of `outer` pixels
    // (what the X server says, not the toolkit), within a pixel either way.
    static desktop::WindowPlace framedPlace(QWidget* window, QSize outer)
    {
        desktop::WindowPlace place;
        auto framed = [&] {
            place = desktop::placeOf(window->winId());
            return place.frame != place.client && std::abs(place.frame.width() - outer.width()) <= 1 &&
                   std::abs(place.frame.height() - outer.height()) <= 1;
        };
        waitUntil([&] { return window->isVisible() && framed(); });
        settle(300);  // a late answer of the window manager would show here
        place = desktop::placeOf(window->winId());
        return place;
    }

    // Where the window manager shows the preview once it is back in the normal state.
    desktop::WindowPlace normalPlace(QSize outer)
    {
        waitUntil([&] { return forms::internal::window(w) && w.Visible() && w.WindowState() == forms::vbNormal; });
        QWidget* window = forms::internal::window(w);
        return window ? framedPlace(window, outer) : desktop::WindowPlace{};
    }

    // The preview stands in its design size (9480 x 6795 twips, frame and title bar included), with
    // its frame centred on the screen and wholly on it; the form reads back the place and size that
    // the window manager shows.
    void expectCentredInDesignSize(const char* when)
    {
        SCOPED_TRACE(when);
        const QSize design(9480 / 15, 6795 / 15);
        const desktop::WindowPlace place = normalPlace(design);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE(std::abs(place.frame.width() - design.width()), 1) << place.frame.width();
        EXPECT_LE(std::abs(place.frame.height() - design.height()), 1) << place.frame.height();
        EXPECT_LT(place.client.height(), place.frame.height()) << "no title bar";
        EXPECT_TRUE(screen.contains(place.frame)) << "frame " << place.frame.x() << "," << place.frame.y() << " "
                                                  << place.frame.width() << "x" << place.frame.height();
        EXPECT_LE(std::abs(place.frame.center().x() - screen.center().x()), 1) << place.frame.x();
        EXPECT_LE(std::abs(place.frame.center().y() - screen.center().y()), 1) << place.frame.y();
        // The form's place is the frame's, its size the frame's outer size, its scale the client.
        EXPECT_EQ(w.Left(), place.frame.x() * 15.0f);
        EXPECT_EQ(w.Top(), place.frame.y() * 15.0f);
        EXPECT_EQ(w.Width(), place.frame.width() * 15.0f);
        EXPECT_EQ(w.Height(), place.frame.height() * 15.0f);
        EXPECT_EQ(w.ScaleWidth(), place.client.width() * 15.0f);
        EXPECT_EQ(w.ScaleHeight(), place.client.height() * 15.0f);
    }

    void minimiseIntoTheTray()
    {
        minimise();
        ASSERT_TRUE(waitUntil([&] { return !w.Visible(); })) << "a minimised preview hides into its icon";
        settle(300);
    }

};

// A desktop whose notification area has gone: a minimised preview stays minimised in the task bar.
class DesktopPreviewWithoutTray : public DesktopPreview {
protected:
    void SetUp() override
    {
        PreviewWindowTest::SetUp();
        ASSERT_TRUE(desktop::stopTray()) << "the notification area did not go";
    }
    void TearDown() override
    {
        DesktopPreview::TearDown();
        EXPECT_TRUE(desktop::startTray()) << "the notification area did not come back";
    }
};

} // namespace

// The icon stands in the tray while the preview is open; a double-click on it brings a maximised
// preview back to its normal size; a minimised preview hides into it, and its menu, opened with the
// right button, closes the preview with Exit and takes the icon away.
TEST_F(DesktopPreview, TheTrayIconRestoresAndItsMenuExits)
{
    showOnDesktop(2);
    frmTrayIcon& tray = frmTrayIcon::instance();
    ASSERT_TRUE(tray.IconAdded());
    const QPoint icon = trayIconCentre();
    ASSERT_FALSE(icon.isNull()) << "the tray shows no icon";
    EXPECT_EQ(tray.notifyIcon()->toolTip(), "Print Preview");
    EXPECT_FALSE(w.ShowInTaskbar());

    // Maximised, a double-click on the icon brings it back in its normal size.
    w.setWindowState(forms::vbMaximized);
    ASSERT_TRUE(waitUntil([&] { return w.WindowState() == forms::vbMaximized; }));
    settle(300);
    desktop::click(icon, 1, 2);
    ASSERT_TRUE(waitUntil([&] { return w.Visible() && w.WindowState() == forms::vbNormal; }));
    settle(300);

    minimise();
    ASSERT_TRUE(waitUntil([&] { return !w.Visible(); })) << "a minimised preview hides into its icon";
    EXPECT_TRUE(tray.IconAdded());
    // The desktop takes the keyboard from the hidden window a moment later, and the program, becoming
    // inactive then, closes any menu it has open: the menu is asked for once that has happened.
    waitUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, 3000);
    bool menuShown = false;
    QTimer chooser;
    // The menu holds Restore, About and Exit: Exit is clicked once the menu is on screen. A click that
    // reaches the display before the menu has taken the pointer is lost, so it is repeated.
    whenOnScreen(
        chooser, [] { return QApplication::activePopupWidget(); },
        [&menuShown](QWidget* popup) {
            menuShown = true;
            auto* menu = qobject_cast<QMenu*>(popup);
            // No Exit in the menu: the wait below fails.
            return menu && clickMenuEntryLater(*menu, QStringLiteral("Exit")) ? 2000 : 0;
        });
    // A right-click that the tray has not passed on, or whose menu closed before it showed, is given
    // again.
    for (int attempt = 0; attempt < 4 && !menuShown && w.isLoaded(); ++attempt) {
        desktop::click(icon, 3);
        waitUntil([&] { return menuShown || !w.isLoaded(); }, 4000);
    }
    ASSERT_TRUE(waitUntil([&] { return !w.isLoaded(); }, 15000)) << "the menu was shown: " << menuShown;
    EXPECT_TRUE(menuShown);
    EXPECT_FALSE(tray.IconAdded());
    EXPECT_TRUE(forms::testing::shownNotifyIcons().empty());
    EXPECT_EQ(colPreviewLines().Count(), 0);
}

// The window opens centred in its design size at every load, also after it was shown maximised, and
// comes back from the tray, from the normal and from the maximised state, in that normal size and
// place, with its frame on the screen.
TEST_F(DesktopPreview, TheWindowOpensCentredAndComesBackInItsNormalSize)
{
    showOnDesktop(2);
    expectCentredInDesignSize("first show");
    const QPoint icon = trayIconCentre();
    ASSERT_FALSE(icon.isNull()) << "the tray shows no icon";

    minimiseIntoTheTray();
    forms::testing::chooseMenu(w.mnuRestore);
    expectCentredInDesignSize("restored by the menu from the normal state");

    w.Unload();
    w.setWindowState(forms::vbMaximized);  // as the planner shows it
    showOnDesktop(2);
    ASSERT_TRUE(waitUntil([&] { return w.WindowState() == forms::vbMaximized; }));
    settle(300);
    minimiseIntoTheTray();
    desktop::click(trayIconCentre(), 1, 2);
    expectCentredInDesignSize("restored by a double-click from the maximised state");

    // Maximised by the window manager and put back by code.
    w.setWindowState(forms::vbMaximized);
    ASSERT_TRUE(waitUntil([&] { return w.WindowState() == forms::vbMaximized; }));
    settle(300);
    w.setWindowState(forms::vbNormal);
    expectCentredInDesignSize("put back to normal by code");

    w.Unload();
    showOnDesktop(1);
    expectCentredInDesignSize("second load");
}

// Under a window manager: the page keys work as the window opens, the toolbar's buttons take mouse
// clicks, and a double-click on the page label goes to the page typed into the dialog.
TEST_F(DesktopPreview, TheWindowWorksWithTheMouseAndTheKeyboard)
{
    showOnDesktop(4);
    w.Move(0, 0, 9480, 6795);
    settle(300);
    desktop::key(QStringLiteral("Next"));
    ASSERT_TRUE(waitUntil([&] { return w.VScroll.Value() == w.VScroll.Max(); }));
    desktop::key(QStringLiteral("Next"));
    ASSERT_TRUE(waitUntil([&] { return w.nCurrentPage == 1; }));

    QWidget* toolbar = forms::internal::widget(w.TopToolbar);
    ASSERT_NE(toolbar, nullptr);
    forms::Button& last = w.TopToolbar.Buttons()(Variant(QStringLiteral("Last")));
    desktop::click(centreOf(w.TopToolbar.buttonWidget(last)));
    ASSERT_TRUE(waitUntil([&] { return w.nCurrentPage == 3; }));
    EXPECT_EQ(label(), "Page 4/4");

    QTimer typist;
    bool dialogShown = false;
    bool dialogDrawn = false;
    forms::testing::onNextModal([&] {
        // The page number is typed once the dialog has the keyboard.
        whenOnScreen(typist, whenActive([] { return forms::internal::window(frmGotoPage::instance()); }),
                     [&](QWidget* dialog) {
                         dialogShown = true;
                         dialogDrawn = waitUntil([&] { return drawnOnScreen(dialog); }, 5000);
                         typeLater(QStringLiteral("2 Return"));
                         return 0;
                     });
    });
    openGoToPage(dialogShown);
    ASSERT_TRUE(waitUntil([&] { return w.nCurrentPage == 1 && !frmGotoPage::instance().isLoaded(); }, 15000));
    EXPECT_EQ(canvasPage(), 1);
    EXPECT_TRUE(dialogDrawn) << "the dialog's inside never reached the screen";
}

// Minimises a modal window through the window manager once it has the keyboard, as a click on the
// minimise button that some window managers draw on every window does, and answers it with `keys`
// once it is back (the driver acts only on a window that is on screen and active). A window that
// stays minimised is closed by `close` after 15 s, so that its loop ends.
struct MinimisedModal {
    QTimer driver;
    QTimer giveUp;
    bool minimised = false;
    bool cameBack = false;

    void drive(std::function<QWidget*()> find, QString keys, std::function<void()> close)
    {
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, close);
        forms::testing::onNextModal([this, find, keys] {
            giveUp.start(15000);
            whenOnScreen(driver, whenActive(find), [this, keys](QWidget* window) {
                if (!minimised) {
                    minimised = true;
                    desktop::xdotoolLater({QStringLiteral("windowminimize"), QString::number(window->winId())}, 200);
                    return 1500;
                }
                cameBack = true;
                typeLater(keys);
                return 0;
            });
        });
    }
};

// A modal dialog or message box that the window manager minimised (openbox draws the button although
// they ask for none) comes back: nothing else could bring it back, and the preview would stay blocked.
TEST_F(DesktopPreview, AModalDialogMinimisedByTheDesktopComesBack)
{
    showOnDesktop(2);
    MinimisedModal dialog;
    dialog.drive([] { return forms::internal::window(frmGotoPage::instance()); }, QStringLiteral("2 Return"),
                 [] { frmGotoPage::instance().Hide(); });
    openGoToPage(dialog.minimised);
    ASSERT_TRUE(waitUntil([&] { return !frmGotoPage::instance().Visible(); }, 20000));
    EXPECT_TRUE(dialog.minimised);
    EXPECT_TRUE(dialog.cameBack);
    EXPECT_EQ(w.nCurrentPage, 1);

    MinimisedModal box;
    box.drive([] { return QApplication::activeModalWidget(); }, QStringLiteral("Return"),
              [] {
                  if (QWidget* open = QApplication::activeModalWidget())
                      open->hide();
              });
    EXPECT_EQ(forms::MsgBox(QStringLiteral("Keep the plan?"), forms::vbYesNo), forms::vbYes);
    EXPECT_TRUE(box.minimised);
    EXPECT_TRUE(box.cameBack);
}

// A screenshot of the window with its toolbar and status bar: the toolbar's pictures are drawn, the
// page label and the clock stand in the status bar. The picture is kept in the build folder.
TEST_F(DesktopPreview, ScreenshotOfTheWindowWithToolbarAndStatusBar)
{
    showOnDesktop(3);
    w.Move(0, 0, 9480, 6795);
    settle(1200);
    QWidget* window = forms::internal::window(w);
    const QRect frame = window->frameGeometry();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                                       frame.height());
    QDir().mkpath(testenv::binaryDir() + QStringLiteral("/screenshots"));
    const QString file = testenv::binaryDir() + QStringLiteral("/screenshots/preview_window.png");
    ASSERT_TRUE(shot.save(file));
    const QImage img = shot.toImage();

    // Each ordinary toolbar button shows a picture that stands out from the button's face.
    QWidget* toolbar = forms::internal::widget(w.TopToolbar);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0)) - frame.topLeft();
    forms::ButtonCollection& buttons = w.TopToolbar.Buttons();
    ASSERT_EQ(buttons.Count(), 21);
    for (int16_t i = 1; i <= buttons.Count(); ++i) {
        forms::Button& b = buttons(Variant(i));
        if (b.Style() != forms::tbrDefault)
            continue;
        const QRect r = w.TopToolbar.buttonRect(b).translated(toolbar->mapTo(window, QPoint(0, 0)) + origin);
        EXPECT_GE(imageContrast(img.copy(r)), 3.0) << qPrintable(b.Key());
    }
    EXPECT_EQ(label(), "Page 1/3");
}

// Minimised by the window manager on a desktop without a notification area, the preview stays in the
// task bar: it still holds its document, but not the properties that a shown preview holds.
TEST_F(DesktopPreviewWithoutTray, AMinimisedPreviewHoldsTheDocumentButNotTheProperties)
{
    using namespace platform::com;
    controltest::HostedControl hosted;
    hosted.host->initNew();
    IDispatch* d = hosted.dispatch();
    callByDispId(d, Vellumark::idPreviewModal, vbLet, false);
    callByDispId(d, Vellumark::idPreview, vbMethod, QStringLiteral("shown"));
    callByDispId(d, Vellumark::idEndDocument, vbMethod, int32_t(PREVIEW_SCREEN));
    QWidget* window = forms::internal::window(w);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible() && window->isActiveWindow(); }, 20000));
    settle(300);

    minimise();
    ASSERT_TRUE(waitUntil([&] { return w.WindowState() == forms::vbMinimized; }));
    settle(300);
    ASSERT_TRUE(w.Visible()) << "without a notification area the minimised preview stays in the task bar";

    callByDispId(d, Vellumark::idTextRotation, vbLet, int16_t(45));
    callByDispId(d, Vellumark::idPaperBin, vbLet, int32_t(2));
    callByDispId(d, Vellumark::idForeColor, vbLet, int32_t(0xFF00));
    EXPECT_EQ(callByDispId(d, Vellumark::idTextRotation, vbGet).toInteger(), 45);
    EXPECT_EQ(callByDispId(d, Vellumark::idPaperBin, vbGet).toLong(), 2);
    EXPECT_EQ(callByDispId(d, Vellumark::idForeColor, vbGet).toLong(), 0xFF00);

    const int32_t records = callByDispId(d, Vellumark::idCount, vbMethod).toLong();
    callByDispId(d, Vellumark::idTraceLine, vbMethod, int16_t(0), int16_t(0), int16_t(10), int16_t(10));
    callByDispId(d, Vellumark::idEndDocument, vbMethod);
    EXPECT_EQ(callByDispId(d, Vellumark::idCount, vbMethod).toLong(), records);
    EXPECT_EQ(w.WindowState(), forms::vbMinimized);
}


namespace {


} // namespace

// What stands lowest above the status bar (the horizontal scroll bar, or the container when the bar
// is hidden) ends where the layout's allowance for frame and title bar puts it: the allowance less
// what the frame takes from the outer height, a pixel or two above the status bar, in the normal and
// in the maximised window.
TEST_F(DesktopPreview, TheLayoutEndsJustAboveTheStatusBar)
{
    showOnDesktop(2);
    QWidget* window = forms::internal::window(w);
    // The gap in pixels, and what the layout's formula gives for the frame the X server shows.
    auto measure = [&](int& gap, double& expected) {
        const desktop::WindowPlace place = desktop::placeOf(window->winId());
        QWidget* above = forms::internal::widget(w.HScroll.Visible() ? static_cast<forms::Control&>(w.HScroll)
                                                                      : static_cast<forms::Control&>(w.Container));
        QWidget* status = forms::internal::widget(w.StatusBar);
        gap = status->mapToGlobal(QPoint(0, 0)).y() - above->mapToGlobal(QPoint(0, above->height())).y();
        // 80 below the container and its bar, 315 for the frame and the title bar.
        expected = (80 + 315) / 15.0 - (place.frame.height() - place.client.height());
    };
    auto expectGap = [&](const char* when) {
        SCOPED_TRACE(when);
        int gap = 0;
        double expected = 0;
        // The window manager's last answers to a change of state may still be on their way.
        waitUntil([&] {
            measure(gap, expected);
            return std::abs(gap - expected) <= 1.0;
        }, 5000);
        EXPECT_NEAR(gap, expected, 1.0);
        EXPECT_GE(gap, 0);
        EXPECT_LE(gap, 8) << "a few pixels";
    };
    framedPlace(window, QSize(632, 453));
    ASSERT_TRUE(w.HScroll.Visible()) << "a Letter page at 100 percent is wider than the window";
    expectGap("normal");

    w.setWindowState(forms::vbMaximized);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(waitUntil([&] {
        return w.WindowState() == forms::vbMaximized && desktop::placeOf(window->winId()).frame.width() == screen.width();
    }));
    settle(500);
    expectGap("maximised");
}

// A dialog's frame is its design size, frame and title bar included: the find dialog and the about
// box, opened from the toolbar.
TEST_F(DesktopPreview, ADialogsFrameIsItsDesignSize)
{
    showOnDesktop(1);
    struct Case {
        const char* key;
        forms::Form* dialog;
    };
    for (const Case& c : {Case{"Find", &frmFind::instance()}, Case{"About", &frmAbout::instance()}}) {
        SCOPED_TRACE(c.key);
        forms::Form& dialog = *c.dialog;
        const QSize design(int(dialog.Width() / 15), int(dialog.Height() / 15));  // not shown yet: the design
        desktop::WindowPlace place;
        float width = 0;
        float height = 0;
        QTimer watcher;
        forms::testing::onNextModal([&] {
            whenOnScreen(
                watcher, whenActive([&] { return forms::internal::window(dialog); }),
                [&](QWidget* window) {
                    place = framedPlace(window, design);
                    width = dialog.Width();
                    height = dialog.Height();
                    dialog.Hide();
                    return 0;
                });
        });
        desktop::click(centreOf(w.TopToolbar.buttonWidget(w.TopToolbar.Buttons()(Variant(QString::fromLatin1(c.key))))));
        ASSERT_TRUE(waitUntil([&] { return !dialog.Visible() && !place.frame.isEmpty(); }, 15000));
        EXPECT_LE(std::abs(place.frame.width() - design.width()), 1) << place.frame.width() << " for " << design.width();
        EXPECT_LE(std::abs(place.frame.height() - design.height()), 1) << place.frame.height() << " for " << design.height();
        EXPECT_LT(place.client.height(), place.frame.height()) << "no title bar";
        EXPECT_EQ(width, place.frame.width() * 15.0f);
        EXPECT_EQ(height, place.frame.height() * 15.0f);
        dialog.Unload();
    }
}

// With the zoom pointer, one click on the page is one zoom step of 25: the left button zooms in, on
// the canvas and on the zoomed picture, the right button zooms out.
TEST_F(DesktopPreview, OneClickOnThePageIsOneZoomStep)
{
    OptionGuard keep(PreviewOptions::bZoomCursor);
    PreviewOptions::bZoomCursor = true;
    showOnDesktop(1);
    struct Step {
        forms::Control* picture;
        int button;
        double zoom;
    };
    const Step steps[] = {{&w.pictPreview(0), 1, 125}, {&w.pictZoom(0), 1, 150}, {&w.pictZoom(0), 3, 125},
                          {&w.pictZoom(0), 3, 100}, {&w.pictPreview(0), 3, 75}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.zoom);
        ASSERT_TRUE(step.picture->Visible());
        desktop::click(shownCentre(w, *step.picture), step.button);
        waitUntil([&] { return w.CurrentZoom() == step.zoom; }, 3000);
        // A second step would show here. The next click comes after the double-click time: the second
        // press of a double-click is the double-click, no press of its own.
        settle(QApplication::doubleClickInterval() + 200);
        EXPECT_EQ(w.CurrentZoom(), step.zoom);
    }
    EXPECT_EQ(w.Caption(), "Print Preview : 75%");
}

// The page keys keep turning pages after a click on a page button, of the top toolbar or of the
// bottom panel: after a click from the bottom of a page, whose scroll bar moves, and from its top,
// where none does; and after a click on a toolbar button that does nothing.
TEST_F(DesktopPreview, ThePageKeysKeepWorkingAfterAClickOnAPageButton)
{
    OptionGuard keep(PreviewOptions::bShowToolbar);
    for (const bool topToolbar : {true, false}) {
        SCOPED_TRACE(topToolbar ? "top toolbar" : "bottom panel");
        PreviewOptions::bShowToolbar = topToolbar;
        showOnDesktop(2);
        auto clickNext = [&] {
            QWidget* next = topToolbar ? w.TopToolbar.buttonWidget(w.TopToolbar.Buttons()(Variant(QStringLiteral("Next"))))
                                       : forms::internal::widget(w.cmdNext);
            desktop::click(centreOf(next));
        };
        auto at = [&](int page, bool bottom) {
            return waitUntil([&] {
                return w.nCurrentPage == page && w.VScroll.Value() == (bottom ? w.VScroll.Max() : 0);
            });
        };
        ASSERT_GT(w.VScroll.Max(), 0);
        desktop::key(QStringLiteral("Next"));
        ASSERT_TRUE(at(0, true));
        desktop::key(QStringLiteral("Next"));
        ASSERT_TRUE(at(1, false));
        desktop::key(QStringLiteral("Prior"));
        ASSERT_TRUE(at(0, true)) << "the keys turn pages from the start";

        clickNext();
        ASSERT_TRUE(at(1, false));
        desktop::key(QStringLiteral("Prior"));
        EXPECT_TRUE(at(0, true)) << "Page Up after a click from the bottom of a page";
        desktop::key(QStringLiteral("Prior"));
        ASSERT_TRUE(at(0, false));

        clickNext();
        ASSERT_TRUE(at(1, false));
        desktop::key(QStringLiteral("Up"));
        EXPECT_TRUE(at(0, true)) << "Up after a click from the top of a page";

        if (topToolbar) {
            // A toolbar button that changes nothing (First on the first page) takes no focus either.
            desktop::key(QStringLiteral("Prior"));
            ASSERT_TRUE(at(0, false));
            desktop::click(centreOf(w.TopToolbar.buttonWidget(w.TopToolbar.Buttons()(Variant(QStringLiteral("First"))))));
            settle(300);
            desktop::key(QStringLiteral("Next"));
            EXPECT_TRUE(at(0, true)) << "Page Down after a click on First";
        }
        w.Unload();
    }
}
