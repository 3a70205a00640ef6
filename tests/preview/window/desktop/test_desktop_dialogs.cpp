// The preview's dialogs and toolbar on a real desktop, worked with the keyboard as a person does: the
// access keys of the dialogs' labels, pressed to whatever has the focus, and the toolbar's pictures
// as the desktop's icon theme gives them. Screenshots of the dialogs are kept in the build folder
// (screenshots/keys_*.png).
#include "preview/window/frmFind.h"
#include "preview/window/frmPrinterSetup.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/preview/window/PreviewWindowFixture.h"
#include "tests/support/DesktopSession.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

using namespace previewtest;

using testenv::waitUntil;

namespace {

class DesktopDialogs : public PreviewWindowTest {
protected:
    void showOnDesktop()
    {
        record(2);
        show();
        QWidget* window = forms::internal::window(w);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return window->isVisible() && window->isActiveWindow(); }, 20000));
        settle(300);
    }

    // Opens a dialog with its toolbar button, as a click of the mouse does; once the dialog has the
    // keyboard, types `keys` (xdotool key names, one each 100 ms) and waits until `done` holds or 10 s
    // have passed; then `check` looks at the dialog, a screenshot of it is kept, and Escape closes it.
    void typeInDialog(const char* buttonKey, forms::Form& dialog, const QString& keys,
                      const std::function<bool()>& done, const std::function<void()>& check)
    {
        bool typed = false;
        bool checked = false;
        QDeadlineTimer deadline;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* window = forms::internal::window(dialog);
            if (!window || !window->isActiveWindow() || !window->windowHandle()->isExposed())
                return;
            if (!typed) {
                typed = true;
                deadline = QDeadlineTimer(10000);
                desktop::xdotoolLater(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")}
                                          + keys.split(QLatin1Char(' ')),
                                      300);
                return;
            }
            if (checked || !(done() || deadline.hasExpired()))
                return;
            checked = true;
            watcher.stop();
            settle(200);
            check();
            keepScreenshot(window, buttonKey);
            desktop::xdotoolLater({QStringLiteral("key"), QStringLiteral("Escape")});
        });
        forms::testing::onNextModal([&] { watcher.start(100); });
        forms::Button& button = w.TopToolbar.Buttons()(Variant(QString::fromLatin1(buttonKey)));
        QWidget* buttonWidget = w.TopToolbar.buttonWidget(button);
        ASSERT_NE(buttonWidget, nullptr);
        desktop::click(buttonWidget->mapToGlobal(buttonWidget->rect().center()));
        EXPECT_TRUE(waitUntil([&] { return checked && !(dialog.isLoaded() && dialog.Visible()); }, 20000))
            << "the dialog did not close";
        watcher.stop();
    }

    static void keepScreenshot(QWidget* window, const char* what)
    {
        const desktop::WindowPlace place = desktop::placeOf(window->winId());
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, place.frame.x(), place.frame.y(),
                                                                           place.frame.width(), place.frame.height());
        QDir().mkpath(testenv::binaryDir() + QStringLiteral("/screenshots"));
        shot.save(testenv::binaryDir() + QStringLiteral("/screenshots/keys_%1.png").arg(QString::fromLatin1(what)));
    }
};

} // namespace

// In the find dialog, after Tab has taken the focus on to the buttons and options, Alt+F (the "Find
// What" label's key) brings it back to the search box, and what is typed next is the text to find.
TEST_F(DesktopDialogs, AltFInFindPutsTheTypedTextInTheSearchBox)
{
    showOnDesktop();
    frmFind& f = frmFind::instance();
    bool focusWasElsewhere = false;
    typeInDialog(
        "Find", f, QStringLiteral("Tab Tab alt+f n e e d l e"),
        [&] {
            focusWasElsewhere = focusWasElsewhere || !hasFocus(f.cbFind);
            return f.cbFind.Text() == QLatin1String("needle");
        },
        [&] {
            EXPECT_TRUE(focusWasElsewhere) << "Tab moved the focus away from the search box";
            EXPECT_EQ(f.cbFind.Text(), QStringLiteral("needle"));
            EXPECT_TRUE(hasFocus(f.cbFind));
            EXPECT_TRUE(f.cmdFindNext.Enabled());
        });
    if (f.isLoaded())
        f.Unload();
}

// In the print setup dialog, Alt+Z (the "Size" label's key) puts the focus on the paper size list,
// without opening it.
TEST_F(DesktopDialogs, AltZInPrintSetupFocusesTheSizeList)
{
    showOnDesktop();
    frmPrinterSetup& d = frmPrinterSetup::instance();
    typeInDialog(
        "Print", d, QStringLiteral("alt+z"), [&] { return hasFocus(d.cbSize); },
        [&] {
            EXPECT_TRUE(hasFocus(d.cbSize));
            QWidget* popup = QApplication::activePopupWidget();
            EXPECT_EQ(popup, nullptr) << "the list opened";
        });
    EXPECT_FALSE(d.isLoaded());
}

// With the desktop's icon theme, every button's picture stands out from the toolbar's face as a
// working button's does (the theme's pale grey symbols give way to the library's own), and a disabled
// button's picture fades.
TEST_F(DesktopDialogs, ToolbarPicturesLookEnabledOnTheToolbarsFace)
{
    showOnDesktop();
    // The mouse away from the buttons: a flat button under it shows its frame.
    desktop::xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("600")});
    settle(200);
    for (const char* key : {"Exit", "Zoom", "UnZoom", "Print", "Find", "First", "Previous", "Next", "Last", "100Pc",
                            "PageWidth", "WholePage", "About"}) {
        SCOPED_TRACE(key);
        forms::Button& b = w.TopToolbar.Buttons()(Variant(QString::fromLatin1(key)));
        QWidget* widget = w.TopToolbar.buttonWidget(b);
        ASSERT_NE(widget, nullptr);
        const double enabled = renderedContrast(widget);
        EXPECT_GE(enabled, 3.0);
        b.setEnabled(false);
        settle();
        EXPECT_LT(renderedContrast(widget), enabled * 0.8);
        b.setEnabled(true);
    }
}
