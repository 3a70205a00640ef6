// The captioned windows of the library on a real desktop, in the languages with the longest texts:
// each window, framed by the window manager, holds all its controls inside the client area the X
// server gives it, and a screenshot of it is kept in the build folder (screenshots/captions_*.png).
#include "platform/com/Dispatch.h"
#include "preview/window/frmAbout.h"
#include "preview/window/frmFind.h"
#include "preview/window/frmGotoPage.h"
#include "preview/window/frmPrinterSetup.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/preview/window/PreviewWindowFixture.h"
#include "tests/support/DesktopSession.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

using namespace previewtest;
using platform::com::callByDispId;
using platform::com::vbMethod;

namespace {

class DesktopCaptions : public PreviewWindowTest, public ::testing::WithParamInterface<controltest::InterfaceLanguage> {
protected:
    void SetUp() override
    {
        PreviewWindowTest::SetUp();
        hosted.host->initNew();
        callByDispId(hosted.dispatch(), GetParam().member, vbMethod);
        hosted.control().setShowToolbar(false);
        hosted.control().setPreviewModal(false);
    }
    void TearDown() override
    {
        PreviewWindowTest::TearDown();
        Traduct_Module::nLanguageBase = 0;
    }

    // Once the window manager has framed the form's window: the screenshot of its frame, and every
    // shown control of the form lies inside the client area the X server reports.
    // Controls placed apart by the window's own rules are left out: the preview's page in its scrolled
    // area and its button panel, which is wider than the window (the panel's buttons are checked),
    // and the print setup dialog's progress lines below its normal area.
    void checkOnScreen(forms::Form& form, const char* what, const QStringList& apart = {})
    {
        QWidget* window = forms::internal::window(form);
        ASSERT_NE(window, nullptr) << what;
        desktop::WindowPlace place;
        const auto framed = [&] {
            place = desktop::placeOf(window->winId());
            return window->windowHandle() && window->windowHandle()->isExposed() && place.frame != place.client;
        };
        ASSERT_TRUE(QTest::qWaitFor(framed, 10000)) << what;
        settle(300);
        place = desktop::placeOf(window->winId());
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, place.frame.x(), place.frame.y(),
                                                                           place.frame.width(), place.frame.height());
        QDir().mkpath(testenv::binaryDir() + QStringLiteral("/screenshots"));
        EXPECT_TRUE(shot.save(testenv::binaryDir()
                              + QStringLiteral("/screenshots/captions_%1_%2.png")
                                    .arg(QString::fromLatin1(what), QString::fromLatin1(GetParam().name))));
        const QRect client(QPoint(0, 0), place.client.size());
        for (forms::Control* c : form.Controls()) {
            QWidget* widget = forms::internal::widget(*c);
            if (!widget || !widget->isVisibleTo(window) || apart.contains(c->Name()))
                continue;
            const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(client.contains(inWindow))
                << what << ": " << c->Name().toStdString() << " at " << inWindow.x() << "," << inWindow.y() << " "
                << inWindow.width() << "x" << inWindow.height() << " in a client of " << client.width() << "x"
                << client.height();
        }
    }

    // Opens a modal dialog with `open` and checks it on screen (after `prepare`, when given) before
    // `close` closes it.
    void checkDialog(forms::Form& dialog, const char* what, const std::function<void()>& open,
                     const std::function<void()>& close, const std::function<void()>& prepare = {},
                     const QStringList& apart = {})
    {
        bool ran = false;
        forms::testing::onNextModal([&] {
            ran = true;
            if (prepare)
                prepare();
            checkOnScreen(dialog, what, apart);
            close();
        });
        open();
        EXPECT_TRUE(ran) << what;
    }

    controltest::HostedControl hosted;
};

TEST_P(DesktopCaptions, WindowsHoldTheirControlsInsideTheirFrames)
{
    record(2);
    show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return forms::internal::window(w) && forms::internal::window(w)->isActiveWindow(); }, 20000));
    checkOnScreen(w, "preview", {QStringLiteral("Toolbar"), QStringLiteral("pictPreview")});
    checkDialog(frmFind::instance(), "find", [&] { forms::testing::click(w.cmdFind); },
                [] { forms::testing::click(frmFind::instance().cmdCancel); });
    checkDialog(frmGotoPage::instance(), "gotopage",
                [&] { forms::testing::doubleClick(w.StatusBar.Panels()(Variant(QStringLiteral("Page")))); },
                [] { forms::testing::click(frmGotoPage::instance().cmdCancel); });
    checkDialog(frmPrinterSetup::instance(), "printsetup", [&] { forms::testing::click(w.cmdPrint); },
                [] { forms::testing::click(frmPrinterSetup::instance().cmdCancel); },
                [] { forms::testing::click(frmPrinterSetup::instance().chkFile); },
                {QStringLiteral("lbMessage"), QStringLiteral("lbPage")});
    checkDialog(frmAbout::instance(), "about", [&] { forms::testing::click(w.cmdAbout); },
                [] { forms::testing::click(frmAbout::instance().cmdOk); });
}

INSTANTIATE_TEST_SUITE_P(, DesktopCaptions,
                         ::testing::Values(controltest::InterfaceLanguage{"French", Vellumark::idSetLanguageFrench},
                                           controltest::InterfaceLanguage{"Italian", Vellumark::idSetLanguageItalian},
                                           controltest::InterfaceLanguage{"Hungarian", Vellumark::idSetLanguageHungarian}),
                         controltest::languageTestName);

} // namespace
