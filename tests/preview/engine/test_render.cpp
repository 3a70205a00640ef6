// Page rendering on the preview canvas: positions, widths, colours, orientation, pictures.
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "platform/win32/gdi32.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <gtest/gtest.h>

using namespace PreviewGlobals;
using platform::runtime::Variant;
namespace forms = platform::forms;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

class Render : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
        doc.KillDoc();
        doc.Constructor();
        doc.setOrientation(1);  // the pen and the records agree: rendering keeps the margins
        doc.Width();
        doc.Height();
    }

    // A record as the recording commands leave it, added under its key "page/count".
    clsPreviewLine& add(int16_t page, const QString& kind)
    {
        auto line = std::make_shared<clsPreviewLine>();
        int16_t count = 0;
        while (colPreviewLines().Exists(PreviewLineKey(page, count)))
            ++count;
        line->nPage = page;
        line->nCount = count;
        line->sSystem = kind;
        line->nOrientation = 1;
        line->nDrawWidth = 1;
        line->nBackColor = 0xFFFFFF;
        line->sFontName = QStringLiteral("Arial");
        line->dFontSize = 10;
        colPreviewLines().Add(line, PreviewLineKey(page, count));
        if (page > nLastPage)
            nLastPage = page;
        return *line;
    }
    clsPreviewLine& addLine(int16_t page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, float option = 0)
    {
        clsPreviewLine& l = add(page, QStringLiteral("LINE"));
        l.nX1 = x1;
        l.nY1 = y1;
        l.nX2 = x2;
        l.nY2 = y2;
        l.sOptionLine = option;
        return l;
    }
    clsPreviewLine& addText(int16_t page, int16_t x, int16_t y, const QString& text)
    {
        clsPreviewLine& l = add(page, QString());
        l.nCurrentX = x;
        l.nCurrentY = y;
        l.sText = text;
        return l;
    }

    void render(int16_t page) { doc.Screen_Collection(true, page, Variant(false)); }
    forms::PictureBox& canvas() { return frmPreview::instance().pictPreview(0); }
    const QImage& image() { return forms::internal::surface(canvas()); }

    // The pixels of a colour (all non-white ones when colour is 0) inside an area.
    QRect bounds(const QRect& area, std::optional<QRgb> colour = {})
    {
        const QImage& img = image();
        QRect r;
        for (int y = std::max(0, area.top()); y <= std::min(img.height() - 1, area.bottom()); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(img.width() - 1, area.right()); ++x) {
                const QRgb p = img.pixel(x, y);
                if (colour ? p == *colour : p != kWhite)
                    r = r.united(QRect(x, y, 1, 1));
            }
        return r;
    }
    QRect inked() { return bounds(image().rect()); }

    clsvPreview& doc = vPreview();
};

} // namespace

// Record positions move by half the margins in floating point: with a 495-twip margin the shift is
// 247.5 twips, so a line at 150 twips lands at 397.5 twips = pixel 26.5, drawn on pixel 27; with 494
// it lands at 397 twips, pixel 26.
TEST_F(Render, HalfMarginShiftInFloatingPoint)
{
    for (auto [margin, pixel] : {std::pair{int16_t(494), 26}, std::pair{int16_t(495), 27}}) {
        doc.KillDoc();
        addLine(0, 150, 150, 150, 1500);   // vertical
        addLine(0, 1500, 150, 3000, 150);  // horizontal
        nMarginWidth = margin;
        nMarginHeight = margin;
        render(0);
        EXPECT_EQ(bounds(QRect(0, 40, 60, 40)), QRect(pixel, 40, 1, 40)) << margin;
        EXPECT_EQ(bounds(QRect(120, 0, 40, 60)), QRect(120, pixel, 40, 1)) << margin;
        EXPECT_EQ(image().pixel(pixel, 50), 0xFF000000u);
    }
}

// Int(nDrawWidth / 2) + 1 pixels on the canvas; a width that the canvas refuses (below 1 after the
// rule) keeps what the previous record set.
TEST_F(Render, DrawWidthIsHalvedPlusOne)
{
    const std::pair<int16_t, int> table[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {9, 5}};
    int y = 1500;
    for (auto [width, px] : table) {
        addLine(0, 1500, int16_t(y), 4500, int16_t(y)).nDrawWidth = width;
        y += 750;
    }
    addLine(0, 1500, int16_t(y), 4500, int16_t(y)).nDrawWidth = -4;  // refused: stays 5 pixels
    render(0);
    y = 1500;
    for (auto [width, px] : table) {
        const int row = (y + 360) / 15;
        EXPECT_EQ(bounds(QRect(200, row - 10, 1, 21)).height(), px) << width;
        y += 750;
    }
    EXPECT_EQ(bounds(QRect(200, (y + 360) / 15 - 10, 1, 21)).height(), 5);
}

// sOptionLine 1 draws the outline, 2 the rectangle filled in the line colour, anything else a line.
TEST_F(Render, BoxesAndLinesBySOptionLine)
{
    addLine(0, 1500, 1500, 3000, 3000, 2).nForeColor = 0xFF0000;  // blue filled box
    addLine(0, 4500, 1500, 6000, 3000, 1).nForeColor = 0x00FF00;  // green outline
    addLine(0, 1500, 4500, 3000, 6000, 0.5f);                      // a diagonal line
    addLine(0, 4500, 4500, 6000, 6000, 3);
    render(0);
    const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
    // 1500 + 360 = 1860 twips = pixel 124; 3360 twips = pixel 224.
    EXPECT_EQ(bounds(QRect(100, 100, 150, 150), blue), QRect(QPoint(124, 124), QPoint(224, 224)));
    EXPECT_EQ(bounds(QRect(100, 100, 150, 150)), bounds(QRect(100, 100, 150, 150), blue));
    EXPECT_EQ(image().pixel(174, 174), blue);
    EXPECT_EQ(image().pixel(324, 124), green);
    EXPECT_EQ(image().pixel(374, 174), kWhite);  // the outline is not filled
    for (int x : {124, 324}) {
        const QRect d = bounds(QRect(x - 5, 320, 120, 120));
        EXPECT_EQ(d.topLeft(), QPoint(x, 324)) << x;
        EXPECT_EQ(image().pixel(x + 50, 374), 0xFF000000u) << x;  // on the diagonal
        EXPECT_EQ(image().pixel(x + 50, 340), kWhite) << x;
    }
}

// The found record is drawn in &HC0 on every page that holds a record with that nCount; the others
// keep their colour.
TEST_F(Render, FoundRecordIsDarkRedOnEveryPage)
{
    for (int16_t page : {int16_t(0), int16_t(1)}) {
        for (int i = 0; i < 3; ++i) {
            clsPreviewLine& t = addText(page, 1500, int16_t(1500 + 1500 * i), QStringLiteral("MMMMMM"));
            t.dFontSize = 24;
            t.bFontBold = true;
            t.nForeColor = 0x00FF00;
        }
    }
    nFoundLine = 1;
    const QRgb darkRed = qRgb(0xC0, 0, 0), green = qRgb(0, 255, 0);
    for (int16_t page : {int16_t(0), int16_t(1)}) {
        render(page);
        for (int i = 0; i < 3; ++i) {
            const QRect band(0, (1860 + 1500 * i) / 15 - 2, 816, 60);
            const bool found = i == 1;
            EXPECT_EQ(bounds(band, darkRed).isEmpty(), !found) << page << i;
            EXPECT_EQ(bounds(band, green).isEmpty(), found) << page << i;
        }
    }
}

// Text is written with its top-left corner at the shifted position.
TEST_F(Render, TextTopLeftAtThePosition)
{
    clsPreviewLine& t = addText(0, 1500, 3000, QStringLiteral("Hello"));
    t.dFontSize = 20;
    render(0);
    const QRect ink = inked();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 124);
    EXPECT_LE(ink.left(), 127);
    EXPECT_GE(ink.top(), 224);
    EXPECT_LE(ink.top(), 232);  // the ascent's space above the capitals
    EXPECT_EQ(canvas().font().Name, QStringLiteral("Arial"));
    EXPECT_EQ(canvas().font().Size, 20.0f);
}

// A text turned by 90 degrees runs upwards from its reference point: its ink stands right of x and
// above y, taller than wide. Position: 0 + 247.5 = 247.5 twips, rounded to 248 twips, device x 17;
// 3000 + 247.5 = 3247.5, rounded to 3248, device y 217.
TEST_F(Render, RotatedTextStandsUpright)
{
    clsPreviewLine& t = addText(0, 0, 3000, QStringLiteral("WWWWWWWW"));
    t.dFontSize = 12;
    t.bFontBold = true;
    t.nTextRotation = 90;
    t.nForeColor = 0x0000FF;
    nMarginWidth = 495;
    nMarginHeight = 495;
    render(0);
    const QRect ink = inked();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 17);
    EXPECT_LE(ink.right(), 17 + 16);  // a 12-point font is 16 pixels high at 96 dpi
    EXPECT_LE(ink.bottom(), 217);
    EXPECT_GT(ink.height(), 3 * ink.width());
    EXPECT_FALSE(bounds(ink, qRgb(255, 0, 0)).isEmpty());
    EXPECT_EQ(platform::win32::liveFontCount(), 0);
}

// A picture is painted at its own size with its top-left corner at the position; a missing file or
// one that is no picture draws nothing and rendering goes on.
TEST_F(Render, PicturesAndMissingPictureFiles)
{
    const QString dir = testenv::makeTempSubdir("pictures");
    QImage red(10, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(dir + "/red.png"));
    QFile junk(dir + "/junk.png");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();

    for (const QString& name : {QStringLiteral("missing.png"), QStringLiteral("junk.png"), QString()}) {
        clsPreviewLine& p = add(0, QStringLiteral("BITMAP"));
        p.sText = name.isEmpty() ? QString() : dir + "/" + name;
    }
    clsPreviewLine& p = add(0, QStringLiteral("BITMAP"));
    p.sText = dir + "/red.png";
    p.nCurrentX = 1500;
    p.nCurrentY = 1500;
    render(0);
    EXPECT_EQ(inked(), QRect(124, 124, 10, 8));
    EXPECT_TRUE(frmPreview::instance().PictList.picture().isEmpty());
}

// An empty document shows nothing and changes nothing: the window is not even loaded.
TEST_F(Render, EmptyDocumentShowsNothing)
{
    ASSERT_FALSE(frmPreview::instance().isLoaded());
    doc.Screen_Collection(true, 0, Variant(true));
    EXPECT_FALSE(frmPreview::instance().isLoaded());
    EXPECT_EQ(doc.Orientation(), 1);
}

// A page without records (beyond the last, or -1) is cleared and sized, MaxPages is set.
TEST_F(Render, PageWithoutRecordsIsClearedAndSized)
{
    addLine(0, 0, 0, 3000, 3000);
    addLine(1, 0, 0, 3000, 3000);
    render(0);
    ASSERT_FALSE(inked().isEmpty());
    for (int16_t page : {int16_t(2), int16_t(-1)}) {
        render(page);
        EXPECT_TRUE(inked().isEmpty()) << page;
        EXPECT_EQ(canvas().Width(), 12240.0f);
        EXPECT_EQ(canvas().Height(), 15840.0f);
        EXPECT_EQ(frmPreview::instance().MaxPages(), 1);
    }
}

// The first record of the document decides the orientation of every page.
TEST_F(Render, LandscapeFirstRecordMakesEveryPageLandscape)
{
    addLine(0, 0, 0, 1500, 0).nOrientation = 2;
    addLine(1, 0, 0, 1500, 0);  // recorded in portrait
    addLine(1, 0, 0, 0, 1500);
    for (int16_t page : {int16_t(1), int16_t(0)}) {
        render(page);
        EXPECT_EQ(canvas().Width(), 15840.0f) << page;
        EXPECT_EQ(canvas().Height(), 12240.0f) << page;
        EXPECT_EQ(image().size(), QSize(1056, 816)) << page;
    }
    EXPECT_EQ(doc.Orientation(), 2);
    EXPECT_EQ(platform::printing::Printer().Orientation(), 2);
}

// A pen orientation of 0 equal to the first record's 0 becomes portrait.
TEST_F(Render, UnsetOrientationBecomesPortrait)
{
    doc.pen().nOrientation = 0;
    addLine(0, 0, 0, 1500, 0).nOrientation = 0;
    render(0);
    EXPECT_EQ(doc.Orientation(), 1);
    EXPECT_EQ(canvas().Width(), 12240.0f);
}

// bKeep False clears the document after drawing; MaxPages then reads 0.
TEST_F(Render, WithoutKeepTheDocumentIsCleared)
{
    addLine(0, 0, 0, 1500, 0);
    addLine(2, 0, 0, 1500, 0);
    doc.Screen_Collection(false, 0, Variant(false));
    EXPECT_EQ(colPreviewLines().Count(), 0);
    EXPECT_FALSE(inked().isEmpty());
    EXPECT_EQ(frmPreview::instance().MaxPages(), 0);
}

// The ending of a document in screen mode: the window opens modally on page 1, the call returns
// when the window is hidden, and the document stays for the window's page commands.
TEST_F(Render, EndDocumentOnScreenShowsPageOneModally)
{
    for (int16_t mode : {int16_t(PREVIEW_SCREEN), int16_t(11), int16_t(-1)}) {
        doc.KillDoc();
        doc.setOrientation(1);
        doc.TraceLine(0, 0, 3000, 0);
        doc.NewPages();
        doc.TraceLine(0, 0, 0, 3000);
        bool visibleInside = false;
        QString label;
        QRect ink;
        forms::testing::onNextModal([&] {
            frmPreview& w = frmPreview::instance();
            visibleInside = w.Visible();
            label = w.StatusBar.Panels()(QStringLiteral("Page")).Text();
            ink = inked();
            w.Hide();
        });
        doc.EndDocument(Variant(mode));
        EXPECT_TRUE(visibleInside) << mode;
        EXPECT_EQ(label, QStringLiteral("Page 1/2")) << mode;
        EXPECT_EQ(ink, QRect(24, 24, 200, 1)) << mode;  // page 1's horizontal line
        EXPECT_FALSE(frmPreview::instance().Visible());
        EXPECT_EQ(colPreviewLines().Count(), 2);
    }
}

// Modeless: the call returns at once with the window shown; a second page drawn while it is visible
// does not show it again.
TEST_F(Render, ModelessShowReturnsAtOnce)
{
    bPreviewModal = false;
    doc.TraceLine(0, 0, 3000, 0);
    doc.NewPages();
    doc.TraceLine(0, 0, 0, 3000);
    doc.EndDocument(Variant(int16_t(PREVIEW_SCREEN)));
    frmPreview& w = frmPreview::instance();
    EXPECT_TRUE(w.Visible());
    bPreviewModal = true;  // a modal show now would block: being visible, it must not happen
    w.nCurrentPage = 1;
    doc.Screen_Collection(true, 1, Variant(true));
    EXPECT_EQ(inked(), QRect(24, 24, 1, 200));
    EXPECT_EQ(w.StatusBar.Panels()(QStringLiteral("Page")).Text(), QStringLiteral("Page 2/2"));
    w.Unload();
    EXPECT_EQ(colPreviewLines().Count(), 0);  // closing the window discards the document
}
