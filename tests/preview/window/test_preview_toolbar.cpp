// The preview window's top toolbar, its tooltips, the status bar's page panel, the notification-area
// icon's messages, the option lets on a loaded window and the keyboard focus of a new preview.
#include "platform/forms/NotifyIcon.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmFind.h"
#include "preview/window/frmGotoPage.h"
#include "preview/window/frmTrayIcon.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/preview/window/PreviewWindowFixture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace previewtest;
using namespace PreviewGlobals;

namespace {

class PreviewToolbar : public PreviewWindowTest {
protected:
    void SetUp() override
    {
        PreviewWindowTest::SetUp();
        saved = {PreviewOptions::bShowToolbar, PreviewOptions::bShowCustomButton, PreviewOptions::bShowHideZoomButton,
                 PreviewOptions::bShowHidePrintButton, PreviewOptions::bShowHideFindButton};
    }
    void TearDown() override
    {
        PreviewWindowTest::TearDown();
        PreviewOptions::bShowToolbar = saved[0];
        PreviewOptions::bShowCustomButton = saved[1];
        PreviewOptions::bShowHideZoomButton = saved[2];
        PreviewOptions::bShowHidePrintButton = saved[3];
        PreviewOptions::bShowHideFindButton = saved[4];
        Traduct_Module::nLanguageBase = 0;
    }

    forms::Button& button(const char* key) { return w.TopToolbar.Buttons()(Variant(QString::fromLatin1(key))); }
    forms::Panel& panel(const char* key) { return w.StatusBar.Panels()(Variant(QString::fromLatin1(key))); }

    std::vector<bool> saved;
};

} // namespace

// The toolbar is built at the first activation: 21 buttons and gaps in their order, with their keys,
// styles, images and tooltips; the zoom list lies over its gap.
TEST_F(PreviewToolbar, TheToolbarIsBuiltOnceWithItsButtons)
{
    record(3);
    show();
    forms::ButtonCollection& buttons = w.TopToolbar.Buttons();
    ASSERT_EQ(buttons.Count(), 21);
    struct Expected {
        int16_t position;
        const char* key;
        int16_t style;
        int16_t image;
        const char* toolTip;
    };
    const Expected table[] = {
        {1, "", forms::tbrPlaceholder, 0, ""},
        {2, "Exit", forms::tbrDefault, 1, "Exit the preview display"},
        {4, "Zoom", forms::tbrDefault, 2, "Make a zoom of the document"},
        {5, "UnZoom", forms::tbrDefault, 3, "Make an unzoom of the document"},
        {7, "ComboZoom", forms::tbrPlaceholder, 0, ""},
        {9, "Print", forms::tbrDefault, 4, "Print the document"},
        {10, "Find", forms::tbrDefault, 5, "Find text in the document"},
        {12, "First", forms::tbrDefault, 6, "Display the first page"},
        {15, "Last", forms::tbrDefault, 9, "Display the last page"},
        {17, "100Pc", forms::tbrDefault, 11, "100%"},
        {18, "PageWidth", forms::tbrDefault, 13, "Page Width"},
        {19, "WholePage", forms::tbrDefault, 12, "Whole Page"},
        {21, "About", forms::tbrDefault, 10, "About"},
    };
    for (const Expected& e : table) {
        forms::Button& b = buttons(Variant(e.position));
        EXPECT_EQ(b.Key(), QString::fromLatin1(e.key)) << e.position;
        EXPECT_EQ(b.Style(), e.style) << e.position;
        EXPECT_EQ(b.Image().toInteger(), e.image) << e.position;
        EXPECT_EQ(b.ToolTipText(), QString::fromLatin1(e.toolTip)) << e.position;
        EXPECT_TRUE(b.Visible()) << e.position;
    }
    // The zoom list and its box stand on the gap keyed "ComboZoom", as wide as the list.
    forms::Button& gap = button("ComboZoom");
    EXPECT_NEAR(gap.Width(), w.cbSize(1).Width(), 15);
    EXPECT_NEAR(w.cbSize(1).Left(), gap.Left(), 1);
    EXPECT_NEAR(w.lbSize(1).Left(), gap.Left(), 1);
    EXPECT_TRUE(w.cbSize(1).Visible());

    // Fourteen 16 x 16 pictures, the last keyed "CUSTOM"; every ordinary button shows one.
    EXPECT_EQ(w.ImageListTopToolbar.ListImages().Count(), 14);
    EXPECT_EQ(w.ImageListTopToolbar.ListImages()(Variant(int16_t(14))).Key(), "CUSTOM");
    for (int16_t i = 1; i <= 14; ++i) {
        const QImage& img = forms::internal::image(w.ImageListTopToolbar.ListImages()(Variant(i)).picture());
        EXPECT_EQ(img.size(), QSize(16, 16)) << i;
    }

    // A later activation keeps the buttons as they are: a button the code added stays.
    buttons.Add({}, QStringLiteral("Mine"));
    w.Hide();
    w.Show();
    settle();
    EXPECT_EQ(buttons.Count(), 22);
}

// The flags decide which buttons the build makes and shows.
TEST_F(PreviewToolbar, TheFlagsDecideWhatTheToolbarHolds)
{
    using namespace PreviewOptions;
    record(1);
    bShowCustomButton = true;
    show();
    ASSERT_EQ(w.TopToolbar.Buttons().Count(), 23);
    EXPECT_EQ(button("CUSTOM").Image().toString(), "CUSTOM");
    EXPECT_EQ(button("CUSTOM").ToolTipText(), "Custom button");
    EXPECT_EQ(button("CUSTOM").Index(), 23);
    EXPECT_EQ(button("CUSTOM2").Style(), forms::tbrPlaceholder);
    w.Unload();

    // Without the zoom buttons: the zoom buttons, the gaps 3, 7 and 8 and the toolbar's zoom list go.
    bShowCustomButton = false;
    bShowHideZoomButton = false;
    record(1);
    show();
    forms::ButtonCollection& buttons = w.TopToolbar.Buttons();
    for (int16_t position : {3, 4, 5, 7, 8})
        EXPECT_FALSE(buttons(Variant(position)).Visible()) << position;
    EXPECT_TRUE(buttons(Variant(int16_t(6))).Visible());
    EXPECT_FALSE(w.cbSize(1).Visible());
    EXPECT_FALSE(w.lbSize(1).Visible());
    w.Unload();

    // Gap 8 stays while the zoom buttons show and print or find does.
    bShowHideZoomButton = true;
    bShowHidePrintButton = false;
    record(1);
    show();
    EXPECT_TRUE(buttons(Variant(int16_t(8))).Visible());
    EXPECT_FALSE(button("Print").Visible());
    w.Unload();
    bShowHideFindButton = false;
    record(1);
    show();
    EXPECT_FALSE(buttons(Variant(int16_t(8))).Visible());
    EXPECT_FALSE(buttons(Variant(int16_t(11))).Visible());
    w.Unload();

    // With the bottom panel the top toolbar is never built; the panel's buttons carry the tooltips.
    bShowHidePrintButton = true;
    bShowHideFindButton = true;
    bShowToolbar = false;
    record(1);
    show();
    EXPECT_EQ(w.TopToolbar.Buttons().Count(), 0);
    EXPECT_EQ(w.cmdFirst.ToolTipText(), "Display the first page");
    EXPECT_EQ(w.cmdExit.ToolTipText(), "Exit the preview display");
    EXPECT_EQ(w.cmdPrint.ToolTipText(), "Print the document");
    EXPECT_EQ(w.lbSize(0).ToolTipText(), "Zoom control");
    EXPECT_EQ(w.cbSize(1).ToolTipText(), "Zoom control");
    EXPECT_EQ(panel("Page").ToolTipText(), "Double click to choose the page");
}

// The tooltips follow the interface language at every activation; "100%" is the same in all of them.
TEST_F(PreviewToolbar, TooltipsFollowTheLanguage)
{
    record(1);
    show();
    EXPECT_EQ(button("First").ToolTipText(), "Display the first page");
    EXPECT_EQ(w.cmdFirst.ToolTipText(), "Display the first page");
    w.Hide();
    Traduct_Module::nLanguageBase = 1000;
    w.Show();
    settle();
    // The buttons keep the tips they were built with; the window's own controls take the new ones.
    EXPECT_EQ(w.cmdFirst.ToolTipText(), QString::fromUtf8("Afficher la première page"));
    w.Unload();
    record(1);
    show();
    EXPECT_EQ(button("First").ToolTipText(), QString::fromUtf8("Afficher la première page"));
    EXPECT_EQ(button("100Pc").ToolTipText(), "100%");
}

// A double-click on the page label opens the go-to-page dialog with the page and the count; Ok on
// another page shows it and restarts the search, Cancel changes nothing; other panels do nothing.
TEST_F(PreviewToolbar, DoubleClickOnThePageLabelGoesToAPage)
{
    record(4);
    show();
    w.cmdNext.Click();
    settle();
    QString shownPage, shownMax;
    forms::testing::onNextModal([&] {
        frmGotoPage& dialog = frmGotoPage::instance();
        shownPage = dialog.tbPage.Text();
        shownMax = dialog.lbMax.Caption();
        dialog.tbPage.setText(QStringLiteral("4"));
        forms::testing::click(dialog.cmdOk);
    });
    nFoundLine = 7;
    frmFind::nCurrentFindRow = 9;
    forms::testing::doubleClick(panel("Page"));
    settle();
    EXPECT_EQ(shownPage, "2");
    EXPECT_EQ(shownMax, "/ 4");
    EXPECT_EQ(w.nCurrentPage, 3);
    EXPECT_EQ(canvasPage(), 3);
    EXPECT_EQ(label(), "Page 4/4");
    EXPECT_EQ(nFoundLine, -1);
    EXPECT_EQ(frmFind::nCurrentFindRow, 1);

    forms::testing::onNextModal([&] {
        frmGotoPage::instance().tbPage.setText(QStringLiteral("1"));
        forms::testing::click(frmGotoPage::instance().cmdCancel);
    });
    forms::testing::doubleClick(panel("Page"));
    settle();
    EXPECT_EQ(w.nCurrentPage, 3);

    // Had the dialog opened, the timer would see it inside its modal loop and close it.
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (frmGotoPage::instance().isLoaded()) {
            opened = true;
            frmGotoPage::instance().Hide();
        }
    });
    forms::testing::doubleClick(w.StatusBar.Panels()(Variant(int16_t(3))));
    settle();
    EXPECT_FALSE(opened);
}

// The lets reach a loaded window that is not shown: the panel's buttons hide, the toolbar's are
// disabled; the custom buttons' let fails when the toolbar does not hold them, after storing the flag.
TEST_F(PreviewToolbar, TheOptionLetsReachTheLoadedWindow)
{
    auto hosted = std::make_unique<controltest::HostedControl>();
    hosted->host->initNew();
    bPreviewModal = false;
    PreviewOptions::bShowCustomButton = true;
    record(2);
    show();
    w.Hide();
    ASSERT_TRUE(w.isLoaded());
    PrintPreview& control = hosted->control();

    control.setShowHidePrintButton(false);
    EXPECT_FALSE(button("Print").Enabled());
    EXPECT_FALSE(w.cmdPrint.Visible());
    control.setShowHideZoomButton(false);
    EXPECT_FALSE(button("Zoom").Enabled());
    EXPECT_FALSE(button("UnZoom").Enabled());
    control.setShowHideFindButton(false);
    EXPECT_FALSE(button("Find").Enabled());
    // A disabled button takes no click.
    const double zoom = w.CurrentZoom();
    forms::testing::click(button("Zoom"));
    EXPECT_EQ(w.CurrentZoom(), zoom);

    control.setShowCustomButton(false);
    EXPECT_FALSE(button("CUSTOM").Visible());
    EXPECT_FALSE(button("CUSTOM2").Visible());
    control.setShowToolbar(false);
    EXPECT_FALSE(w.TopToolbar.Visible());
    EXPECT_TRUE(w.Toolbar.Visible());

    // A toolbar without the custom buttons: the flag is stored, the call fails with the toolbar's error.
    w.Unload();
    w.Load();
    try {
        control.setShowCustomButton(true);
        ADD_FAILURE() << "no error";
    } catch (const platform::runtime::RuntimeError& e) {
        EXPECT_EQ(e.number(), forms::errElementNotFound);
    }
    EXPECT_TRUE(PreviewOptions::bShowCustomButton);
}

// The icon's messages: a double-click restores, the right button opens the menu only while the window
// is minimised, other messages do nothing.
TEST_F(PreviewToolbar, TheIconsMessagesRestoreAndOpenTheMenu)
{
    record(1);
    show();
    frmTrayIcon& tray = frmTrayIcon::instance();
    EXPECT_TRUE(tray.IconAdded());
    EXPECT_EQ(tray.sTooltips, "Print Preview");
    EXPECT_EQ(tray.Owner, &w);

    // Had a menu opened, the timer would see it inside the menu's loop and close it.
    bool menuOpened = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuOpened = true;
            popup->close();
        }
    });
    int32_t msg = forms::WM_RBUTTONDOWN;
    w.TrayIconCallback(msg);
    settle();
    EXPECT_FALSE(menuOpened);

    w.setWindowState(forms::vbMaximized);
    settle();
    msg = forms::WM_LBUTTONDBLCLK;
    w.TrayIconCallback(msg);
    settle();
    EXPECT_EQ(w.WindowState(), forms::vbNormal);
    EXPECT_TRUE(w.Visible());

    // Minimised, the menu opens; its Exit closes the preview and takes the icon away.
    w.setWindowState(forms::vbMinimized);
    settle();
    forms::testing::onNextModal([&] {
        menuOpened = true;
        forms::testing::chooseMenu(w.mnuExit);
    });
    msg = forms::WM_RBUTTONDOWN;
    w.TrayIconCallback(msg);
    settle();
    EXPECT_TRUE(menuOpened);
    EXPECT_FALSE(w.isLoaded());
    EXPECT_FALSE(tray.IconAdded());
    EXPECT_EQ(colPreviewLines().Count(), 0);
}

// The icon's window passes on only the button messages, and its tip holds at most 63 characters.
TEST_F(PreviewToolbar, TheIconWindowPassesButtonMessagesAndCutsTheTip)
{
    struct Owner : platform::forms::Form, TrayIconOwner {
        Owner() : Form(QStringLiteral("frmOwner")) {}
        void TrayIconCallback(int32_t& msg) override { seen.push_back(msg); }
        std::vector<int32_t> seen;
    } owner;
    frmTrayIcon& tray = frmTrayIcon::instance();
    tray.SetCallback(owner);
    tray.sTooltips = QString(70, QLatin1Char('x'));
    tray.Update(true);
    ASSERT_NE(tray.notifyIcon(), nullptr);
    EXPECT_EQ(tray.notifyIcon()->toolTip(), QString(63, QLatin1Char('x')));
    for (int32_t msg : {forms::WM_LBUTTONDOWN, forms::WM_LBUTTONDBLCLK, forms::WM_RBUTTONDOWN, forms::WM_MBUTTONDOWN})
        forms::testing::notifyIconMouse(*tray.notifyIcon(), msg);
    EXPECT_EQ(owner.seen, (std::vector<int32_t>{513, 515, 516}));
    tray.Update(false);
    EXPECT_FALSE(tray.IconAdded());
    EXPECT_TRUE(forms::testing::shownNotifyIcons().empty());
    tray.Owner = nullptr;
}

// Without a notification area a minimised preview stays minimised, with a task-bar entry.
TEST_F(PreviewToolbar, WithoutANotificationAreaTheMinimisedWindowStays)
{
    ASSERT_FALSE(forms::SystemTrayAvailable());
    record(1);
    show();
    EXPECT_TRUE(w.ShowInTaskbar());
    w.setWindowState(forms::vbMinimized);
    settle();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.WindowState(), forms::vbMinimized);
}

// A new preview takes the page keys at once, and Page Down in the zoom list turns the page instead of
// changing the zoom.
TEST_F(PreviewToolbar, ThePageKeysWorkWhenTheWindowOpens)
{
    record(3);
    show();
    w.Move(0, 0, 9480, 6795);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), forms::internal::widget(w.pictPreview(0)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    settle();
    EXPECT_EQ(w.VScroll.Value(), w.VScroll.Max());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    settle();
    EXPECT_EQ(w.nCurrentPage, 1);

    pageKey(Qt::Key_PageDown, &w.cbSize(1));
    pageKey(Qt::Key_PageDown, &w.cbSize(1));
    settle();
    EXPECT_EQ(w.nCurrentPage, 2);
    EXPECT_EQ(w.CurrentZoom(), 100);
}

// Every button's picture stands out from the toolbar's face as a working button's does, and a
// disabled button's picture fades: less contrast, and a clearly different look.
TEST_F(PreviewToolbar, ButtonPicturesLookEnabledAndDisabledOnesFade)
{
    record(3);
    show();
    for (const char* key : {"Exit", "Zoom", "UnZoom", "Print", "Find", "First", "Previous", "Next", "Last", "100Pc",
                            "PageWidth", "WholePage", "About"}) {
        SCOPED_TRACE(key);
        forms::Button& b = button(key);
        QWidget* widget = w.TopToolbar.buttonWidget(b);
        ASSERT_NE(widget, nullptr);
        settle();
        const QImage enabled = widget->grab().toImage();
        const double enabledContrast = renderedContrast(widget);
        EXPECT_GE(enabledContrast, 3.0);
        b.setEnabled(false);
        settle();
        const QImage disabled = widget->grab().toImage();
        EXPECT_LT(renderedContrast(widget), enabledContrast * 0.8);
        int changed = 0;
        for (int y = 0; y < enabled.height(); ++y)
            for (int x = 0; x < enabled.width(); ++x)
                changed += enabled.pixel(x, y) != disabled.pixel(x, y);
        EXPECT_GE(changed, 20);
        b.setEnabled(true);
    }
}
