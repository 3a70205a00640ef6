// The helpers that work on forms, lists and the printer: prefix searches, item data, the saved window
// position, the window stacking helpers, the preview window's cursor reset and a picture printed.
#include "preview/engine/Preview_Module.h"

#include "preview/window/frmPreview.h"

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Picture.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Settings.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform::forms;
using namespace Preview_Module;

namespace {

class frmLists : public Form {
public:
    ComboBox cbSize{*this, "cbSize"};
    ListBox lstFind{*this, "lstFind"};
    frmLists() : Form("frmLists")
    {
        cbSize.AddItem("100%");
        cbSize.AddItem("10%");
        cbSize.AddItem("Page Width");
        cbSize.setItemData(0, 100);
        cbSize.setItemData(1, 10);
        cbSize.setItemData(2, -1);
        Move(1500, 900, 4800, 3600);
    }
};

} // namespace

TEST(PreviewModuleLists, PrefixSearches)
{
    frmLists f;
    struct Case {
        const char* text;
        int16_t index;
    };
    const Case cases[] = {
        {"10", 0}, {"10%", 1}, {"100%", 0}, {"1000%", -1}, {"page", -1}, {"Page", 2}, {"", -1}, {"7", -1},
    };
    for (const Case& c : cases) {
        f.cbSize.setListIndex(2);
        EXPECT_EQ(FindListPrefix(f.cbSize, c.text), c.index) << c.text;
        EXPECT_EQ(f.cbSize.ListIndex(), 2) << "FindListPrefix keeps the selection";
        EXPECT_EQ(SelectListPrefix(f.cbSize, c.text), c.index) << c.text;
        EXPECT_EQ(f.cbSize.ListIndex(), c.index) << "SelectListPrefix selects the match or nothing";
    }
    EXPECT_EQ(FindListPrefix(f.lstFind, "a"), -1); // an empty list
}

TEST(PreviewModuleLists, FindListItemData)
{
    frmLists f;
    EXPECT_EQ(FindListItemData(f.cbSize, 10), 1);
    EXPECT_EQ(FindListItemData(f.cbSize, -1), 2);
    EXPECT_EQ(FindListItemData(f.cbSize, 5), -1);
    EXPECT_EQ(FindListItemData(f.lstFind, 0), -1);
}

TEST(PreviewModuleWindows, SavePreviewPositionWritesLeftAndTop)
{
    frmLists f;
    SavePreviewPosition(f);
    using platform::runtime::GetSetting;
    EXPECT_EQ(GetSetting("PrintPreview", "PreviewPosition", "Left").toStdString(), "1500");
    EXPECT_EQ(GetSetting("PrintPreview", "PreviewPosition", "Top").toStdString(), "900");
}

TEST(PreviewModuleWindows, SetTopMostGivesBackTheCallsSuccess)
{
    frmLists f;
    f.Show();
    const auto onTop = [&] { return internal::window(f)->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    bool flag = true;
    SetTopMost(f, flag);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(onTop());
    flag = false;
    SetTopMost(f, flag);
    EXPECT_TRUE(flag) << "the flag holds the call's success, not the request";
    EXPECT_FALSE(onTop());
    BringWindowToTop(f, false);
    EXPECT_TRUE(f.Visible());
    f.Unload();

    frmLists never; // never loaded: no window to stack
    flag = true;
    SetTopMost(never, flag);
    EXPECT_FALSE(flag);
}

TEST(PreviewModuleWindows, EndingTheRedrawLockEndsItForWhicheverWindowHoldsIt)
{
    frmLists a;
    frmLists b;
    a.Show();
    b.Show();
    const auto draws = [](const Form& f) { return internal::window(f)->updatesEnabled(); };
    LockWindowRedraw(a, false);
    EXPECT_FALSE(draws(a));
    LockWindowRedraw(b, false);
    EXPECT_TRUE(draws(b)) << "a holds the lock";
    LockWindowRedraw(b, true);
    EXPECT_TRUE(draws(a));
    EXPECT_TRUE(draws(b));
    a.Unload();
    b.Unload();
}

namespace {

// A point of a control in screen pixels, (x, y) pixels from its top-left corner.
QPoint screenPoint(const Control& c, int x, int y)
{
    QWidget* w = platform::forms::internal::widget(c);
    return w ? w->mapToGlobal(QPoint(x, y)) : QPoint(-10000, -10000);
}

} // namespace

// The timer's pointer reset: the zoom pointer stays while the mouse is over the canvas or a zoom
// picture, or while the window is not the active one; anywhere else it returns to the default.
TEST(PreviewModuleWindows, ResetZoomCursorKeepsThePointerOnlyOverThePagePictures)
{
    platform::forms::testing::onProgramEnd([] {});
    frmPreview& w = frmPreview::instance();
    w.Show();
    QApplication::processEvents();
    ASSERT_EQ(Screen::ActiveForm(), &w);

    struct Case {
        const char* where;
        bool zoomShown;
        std::function<QPoint()> point;
        int16_t expected;
    };
    const Case cases[] = {
        {"canvas", false, [&] { return screenPoint(w.pictPreview(0), 20, 20); }, 99},
        {"zoom picture 0", true, [&] { return screenPoint(w.pictZoom(0), 20, 20); }, 99},
        {"zoom picture 1", true, [&] { return screenPoint(w.pictZoom(1), 20, 20); }, 99},
        {"grey margin of the container", false, [&] { return screenPoint(w.Container, 1, 1); }, vbDefault},
        {"status bar", false, [&] { return screenPoint(w.StatusBar, 5, 5); }, vbDefault},
        {"outside the window", false, [] { return QPoint(-3000, -3000); }, vbDefault},
    };
    for (const Case& c : cases) {
        w.pictZoom(0).setVisible(c.zoomShown);
        w.pictZoom(1).setVisible(c.zoomShown);
        QApplication::processEvents();
        const QPoint at = c.point();
        platform::forms::testing::setCursorPos(at.x(), at.y());
        w.setMousePointer(99);
        ResetZoomCursor(w.hWnd());
        EXPECT_EQ(w.MousePointer(), c.expected) << c.where;
    }

    // Not the active window (or no window at all): nothing changes, wherever the mouse is.
    w.setMousePointer(99);
    ResetZoomCursor(0);
    EXPECT_EQ(w.MousePointer(), 99);
    frmLists other;
    other.Show();
    ASSERT_EQ(Screen::ActiveForm(), &other);
    ResetZoomCursor(w.hWnd());
    EXPECT_EQ(w.MousePointer(), 99);

    other.Unload();
    w.Unload();
    platform::forms::testing::clearCursorPos();
}

// A picture printed at (x, y) twips at its own size; an empty picture and the missing printer are
// ignored.
TEST(PreviewModulePrinter, PrinterPaintPicturePlacesThePictureAndIgnoresFailures)
{
    using namespace platform::printing;
    const QString folder = testenv::makeTempSubdir("pdf");
    usePdfPrinter(folder);
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(QColor(0, 160, 0));
    const QString path = folder + QStringLiteral("/green.bmp");
    ASSERT_TRUE(image.save(path));
    const Picture picture = LoadPicture(path);

    PrinterPaintPicture(Picture(), 0, 0);
    EXPECT_EQ(Printer().Page(), 0) << "a failed paint starts no job";
    PrinterPaintPicture(picture, 2880, 1440);  // 192, 96 pixels at 96 dpi
    const QString file = lastPdfJobFile();
    Printer().EndDoc();

    const QString base = folder + QStringLiteral("/page");
    QProcess p;
    p.start("pdftoppm", {"-r", "96", "-png", "-singlefile", file, base});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QImage page(base + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    auto green = [&](int x, int y) { return page.pixel(x, y) == qRgb(0, 160, 0); };
    EXPECT_TRUE(green(192 + 1, 96 + 1));
    EXPECT_TRUE(green(192 + 28, 96 + 28));
    EXPECT_FALSE(green(192 - 2, 96 + 15));
    EXPECT_FALSE(green(192 + 15, 96 - 2));
    EXPECT_FALSE(green(192 + 32, 96 + 15));
    EXPECT_FALSE(green(192 + 15, 96 + 32));

    useNoPrinter();
    PrinterPaintPicture(picture, 0, 0);
}
