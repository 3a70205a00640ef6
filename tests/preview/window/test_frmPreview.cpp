// The preview window: page label, sizes, life cycle, and a screenshot of a shown document.
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

using namespace PreviewGlobals;
using platform::runtime::Variant;
namespace forms = platform::forms;

namespace {

class PreviewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::onProgramEnd([] {});
        platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
        doc.Constructor();
        doc.setOrientation(1);
    }
    clsvPreview& doc = vPreview();
    frmPreview& w = frmPreview::instance();
};

// A two-page document with text, a filled box, a line and a circle on page 1.
void recordTwoPages(clsvPreview& doc)
{
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(14);
    doc.setFontBold(true);
    doc.setCurrentX(720);
    doc.setCurrentY(720);
    doc.Preview(Variant(QStringLiteral("Payment schedule, page one")));
    doc.setForeColor(0xFF0000);
    doc.TraceLine(720, 1440, 4320, 2160, Variant(int32_t(0xFF0000)), Variant(int16_t(2)));  // blue filled box
    doc.setDrawWidth(3);
    doc.TraceLine(720, 2880, 7920, 2880, Variant(int32_t(0x0000FF)));  // red line, 2 pixels on screen
    doc.TraceCircle(2160, 5040, 1080, Variant(int32_t(0x008000)));
    doc.NewPages();
    doc.setCurrentY(720);
    doc.Preview(Variant(QStringLiteral("Page two")));
}

} // namespace

// MaxPages writes the page label: the translated "Page", the current page and the count, 1-based.
TEST_F(PreviewWindow, PageLabel)
{
    w.setMaxPages(11);
    EXPECT_EQ(w.lbPageLabel.Caption(), QStringLiteral("Page 1/12"));
    w.nCurrentPage = 2;
    w.setMaxPages(11);
    EXPECT_EQ(w.MaxPages(), 11);
    EXPECT_EQ(w.lbPageLabel.Caption(), QStringLiteral("Page 3/12"));
    EXPECT_EQ(w.PageLabel(), Traduct_Module::TranslateText(QStringLiteral("Page@5")) + QStringLiteral(" 3/12"));
}

// Every load starts on page 0; the page count survives the close.
TEST_F(PreviewWindow, LoadStartsOnTheFirstPage)
{
    w.Load();
    w.nCurrentPage = 4;
    w.setMaxPages(6);
    w.Unload();
    EXPECT_FALSE(w.isLoaded());
    w.Load();
    EXPECT_EQ(w.nCurrentPage, 0);
    EXPECT_EQ(w.MaxPages(), 6);
    EXPECT_EQ(w.lbPageLabel.Caption(), QStringLiteral("Page 1/7"));
}

// A window made smaller than 2955 x 3555 twips springs back; the container follows the window.
TEST_F(PreviewWindow, ResizeKeepsTheMinimumSizeAndLaysOutTheContainer)
{
    bPreviewModal = false;
    recordTwoPages(doc);
    doc.EndDocument();
    ASSERT_TRUE(w.Visible());
    w.Move(0, 0, 1500, 1500);
    QApplication::processEvents();
    w.Form_Resize();
    EXPECT_GE(w.Width(), 2955.0f);
    EXPECT_GE(w.Height(), 3555.0f);

    w.Move(0, 0, 12000, 9000);
    QApplication::processEvents();
    EXPECT_EQ(w.Container.Left(), 120.0f);
    EXPECT_NEAR(w.Container.Top(), 500.0f, 15);  // places are whole pixels
    EXPECT_NEAR(w.Container.Width(), 12000 - 360, 15);
    EXPECT_NEAR(w.Container.Height(), 9000 - 500 - 80 - 630, 15);
    EXPECT_NEAR(w.lbPageLabel.Top() + w.lbPageLabel.Height(), w.ScaleHeight(), 15);
    w.Unload();
}

// The shown window with a two-page document, as the user first sees it: page 1 at 100 percent in the
// grey container, the page label below. The picture is kept in the build folder.
TEST_F(PreviewWindow, ScreenshotOfATwoPageDocument)
{
    recordTwoPages(doc);
    QImage shot;
    QPoint canvasAt;
    QString label;
    forms::testing::onNextModal([&] {
        QApplication::processEvents();
        QWidget* window = forms::internal::window(w);
        QWidget* canvas = forms::internal::widget(w.pictPreview(0));
        ASSERT_NE(window, nullptr);
        ASSERT_NE(canvas, nullptr);
        shot = window->grab().toImage();
        canvasAt = canvas->mapTo(window, QPoint(0, 0));
        label = w.lbPageLabel.Caption();
        w.Hide();
    });
    doc.EndDocument(Variant(int16_t(PREVIEW_SCREEN)));
    ASSERT_FALSE(shot.isNull());
    const QString dir = testenv::binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/preview_two_pages.png")));

    EXPECT_EQ(label, QStringLiteral("Page 1/2"));
    EXPECT_NEAR(shot.width(), 632, 8);  // 9480 x 6795 twips, the frame included
    EXPECT_NEAR(shot.height(), 453, 8);
    // The canvas sits 50 twips inside the container, which sits at 120 twips from the left.
    auto px = [&](int x, int y) { return shot.pixel(canvasAt + QPoint(x, y)) & 0xFFFFFF; };
    EXPECT_EQ(shot.pixel(canvasAt - QPoint(2, 2)) & 0xFFFFFF, 0x808080u);  // the grey container
    EXPECT_EQ(px(5, 5), 0xFFFFFFu);                                       // the sheet
    // The filled box: 720 + 360 = 1080 twips = 72 px to 4680 twips = 312 px, 1800 to 2520 twips = 120 to 168 px.
    EXPECT_EQ(px(150, 140), 0x0000FFu);
    EXPECT_EQ(px(71, 140), 0xFFFFFFu);
    // The red line at 2880 + 360 = 3240 twips = row 216, two pixels wide.
    EXPECT_EQ(px(200, 216), 0xFF0000u);
    // Text near 1080 twips = 72 px down and right.
    bool ink = false;
    for (int y = 72; y < 100 && !ink; ++y)
        for (int x = 72; x < 300 && !ink; ++x)
            ink = px(x, y) != 0xFFFFFFu;
    EXPECT_TRUE(ink);
    // The window's own grey around the container.
    EXPECT_EQ(shot.pixel(2, 200) & 0xFFFFFF, 0xC0C0C0u);
}
