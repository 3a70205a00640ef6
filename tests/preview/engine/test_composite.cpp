// Composite drawing commands: check boxes, radio buttons, the page border, pictures and page numbers,
// as records, as drawn on the preview canvas, and as the control offers them to a host.
#include "platform/com/Dispatch.h"
#include "platform/forms/Internal.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Variant.h"
#include "preview/control/Vellumark.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

class Composite : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        doc.KillDoc();
        doc.Constructor();
    }
    const clsPreviewLine& record(int i) { return *colPreviewLines().Item(i); }
    int count() { return colPreviewLines().Count(); }

    struct Line {
        int x1, y1, x2, y2;
        int32_t colour;
        float option;
    };
    void expectLine(int i, const Line& want)
    {
        const clsPreviewLine& r = record(i);
        EXPECT_EQ(r.sSystem, QStringLiteral("LINE")) << i;
        EXPECT_EQ(QList<int>({r.nX1, r.nY1, r.nX2, r.nY2}), QList<int>({want.x1, want.y1, want.x2, want.y2})) << i;
        EXPECT_EQ(r.nForeColor, want.colour) << i;
        EXPECT_EQ(r.sOptionLine, want.option) << i;
    }

    clsvPreview& doc = vPreview();
};

} // namespace

TEST_F(Composite, CheckedThreeDimensionalCheckBoxIsShadowFaceFrameAndCross)
{
    doc.setCurrentX(5);
    doc.setCurrentY(7);
    doc.setForeColor(0x123456);
    doc.DrawCheckBox(1000, 1000, 200, 200, true, true);
    ASSERT_EQ(count(), 5);
    expectLine(1, {1000, 1000, 1200, 1200, 0, 2});     // the black shadow
    expectLine(2, {960, 960, 1160, 1160, 0xFFFFFF, 2}); // the white face, a fifth up and left
    expectLine(3, {960, 960, 1160, 1160, 0, 1});        // the black frame
    expectLine(4, {960, 960, 1160, 1160, 0, 0});        // the cross
    expectLine(5, {960, 1160, 1160, 960, 0, 0});
    // The shadow sorts at the box's y, the rest at the face's.
    EXPECT_EQ(record(1).sKey, QStringLiteral("0000001000"));
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(record(i).sKey, QStringLiteral("0000000960")) << i;
    EXPECT_EQ(doc.CurrentX(), 5);
    EXPECT_EQ(doc.CurrentY(), 7);
    EXPECT_EQ(doc.ForeColor(), 0x123456);
    EXPECT_EQ(doc.pen().nCount, 5);
}

TEST_F(Composite, CheckBoxOffsetIsARoundedFifthAndFlagsChooseTheRecords)
{
    // A flat unchecked box is the face and the frame only; 12 / 5 rounds to 2, 13 / 5 to 3.
    doc.DrawCheckBox(100, 200, 12, 13, false, false);
    ASSERT_EQ(count(), 2);
    expectLine(1, {98, 197, 110, 210, 0xFFFFFF, 2});
    expectLine(2, {98, 197, 110, 210, 0, 1});
    // Checked but flat: face, frame and cross.
    doc.DrawCheckBox(0, 0, 100, 100, true, false);
    EXPECT_EQ(count(), 6);
}

TEST_F(Composite, CheckBoxOutsideTheSixteenBitRangeFailsToTheCaller)
{
    doc.setCurrentX(5);
    doc.setForeColor(0x123456);
    // The shadow fits; the face, a fifth further left, does not.
    int number = 0;
    try {
        doc.DrawCheckBox(-32760, 0, 100, 100, false, true);
    } catch (const platform::runtime::RuntimeError& e) {
        number = e.number();
    }
    EXPECT_EQ(number, 6);
    EXPECT_EQ(count(), 1);                     // the shadow stays
    EXPECT_EQ(doc.CurrentX(), -32760);         // the pen is not restored
    EXPECT_EQ(doc.ForeColor(), 0xFFFFFF);
}

TEST_F(Composite, RadioButtonIsARingAndADotOfConcentricCircles)
{
    doc.setDrawWidth(7);
    doc.setDrawStyle(3);
    doc.setCurrentX(11);
    doc.setForeColor(0xFF);
    doc.DrawRadio(500, 600, 100.0, true);
    const QList<float> radii = {100, 1, 5, 9, 13, 17, 21, 25, 29, 33};
    ASSERT_EQ(count(), radii.size());
    for (int i = 1; i <= count(); ++i) {
        const clsPreviewLine& r = record(i);
        EXPECT_EQ(r.sSystem, QStringLiteral("CIRCLE")) << i;
        EXPECT_EQ(r.sRadius, radii[i - 1]) << i;
        EXPECT_EQ(QList<int>({r.nX1, r.nY1, r.nX2, r.nY2}), QList<int>({500, 600, 0, 0})) << i;
        EXPECT_EQ(r.sOptionLine, 1.0f) << i;
        EXPECT_EQ(r.nForeColor, 0) << i;
        EXPECT_EQ(r.nDrawWidth, 1) << i;
        EXPECT_EQ(r.nDrawStyle, 0) << i;
    }
    // Position and colour come back; the solid one-twip line stays.
    EXPECT_EQ(doc.CurrentX(), 11);
    EXPECT_EQ(doc.ForeColor(), 0xFF);
    EXPECT_EQ(doc.DrawWidth(), 1);
    EXPECT_EQ(doc.DrawStyle(), 0);

    // A radius of 2 leaves no room for a dot; an unselected button is the ring alone.
    doc.DrawRadio(0, 0, 2.0, true);
    doc.DrawRadio(0, 0, 300.0, false);
    EXPECT_EQ(count(), radii.size() + 2);
}

TEST_F(Composite, PageBorderBoxesThePrintableAreaLessTheMargins)
{
    // Nothing has computed the printable size yet: the border sets portrait, which computes it.
    ASSERT_EQ(doc.nPrintableWidth, 0);
    doc.DrawPageBorder();
    ASSERT_EQ(count(), 1);
    expectLine(1, {0, 0, 10918, 15850, 0, 1});
    EXPECT_EQ(doc.Orientation(), 1);

    // In landscape the cached size is turned.
    doc.setOrientation(2);
    doc.DrawPageBorder();
    expectLine(2, {0, 0, 15850, 10918, 0, 1});
}

TEST_F(Composite, PictureRecordKeepsItsNameAndHasNoSortKey)
{
    doc.setCurrentX(30);
    doc.setCurrentY(40);
    doc.DrawPicture(QString(), 100, 100);
    doc.DrawPicture(QStringLiteral("   "), 100, 100);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(doc.CurrentX(), 30);
    EXPECT_EQ(doc.CurrentY(), 40);

    doc.DrawPicture(QStringLiteral("  logo.png "), 1500, 2500);
    ASSERT_EQ(count(), 1);
    const clsPreviewLine& r = record(1);
    EXPECT_EQ(r.sSystem, QStringLiteral("BITMAP"));
    EXPECT_EQ(r.sText, QStringLiteral("  logo.png "));
    EXPECT_EQ(r.nCurrentX, 1500);
    EXPECT_EQ(r.nCurrentY, 2500);
    EXPECT_TRUE(r.sKey.isEmpty());
    EXPECT_EQ(doc.CurrentX(), 30);
    EXPECT_EQ(doc.CurrentY(), 40);
    EXPECT_EQ(doc.pen().nCount, 1);
    EXPECT_TRUE(doc.pen().sSystem.isEmpty());
}

TEST_F(Composite, PageNumberIsPlacedInThePensFontAndWrittenInTimes15)
{
    doc.Width();
    doc.Height();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(24);
    doc.setFontBold(true);
    doc.setForeColor(0x00FF00);
    doc.setCurrentX(123);
    doc.setCurrentY(456);
    doc.NewPages();
    doc.NewPages();
    const int32_t w = doc.TextWidthPreview(QStringLiteral("3"));
    const int32_t h = doc.TextHeightPreview(QStringLiteral("3"));
    ASSERT_GT(w, 0);

    doc.setCurrentX(123);
    doc.setCurrentY(456);
    doc.PrintPageNumber(0, 0);  // top, left
    doc.PrintPageNumber(1, 1);  // bottom, right
    doc.PrintPageNumber(1, 2);  // bottom, centred
    ASSERT_EQ(count(), 3);
    const int bottom = 16344 - 2 * h - 247;
    const QList<QPoint> at = {{w, 247}, {11412 - 494 - 2 * w, bottom}, {(11412 - 494 - w) / 2, bottom}};
    for (int i = 1; i <= 3; ++i) {
        const clsPreviewLine& r = record(i);
        EXPECT_EQ(QPoint(r.nCurrentX, r.nCurrentY), at[i - 1]) << i;
        EXPECT_EQ(r.sText, QStringLiteral("3"));
        EXPECT_EQ(r.sSystem, QString());
        EXPECT_EQ(r.sFontName, QStringLiteral("Times New Roman"));
        EXPECT_EQ(r.dFontSize, 15.0f);
        EXPECT_FALSE(r.bFontBold);
        EXPECT_EQ(r.nForeColor, 0);
        EXPECT_EQ(r.nBackColor, 0xFFFFFF);
        EXPECT_EQ(r.nPage, 2);
        EXPECT_EQ(r.nCount, i - 1);
        EXPECT_TRUE(r.sKey.isEmpty());
    }
    // The pen keeps its own font, colour and place.
    EXPECT_EQ(doc.FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(doc.FontSize(), 24.0f);
    EXPECT_TRUE(doc.FontBold());
    EXPECT_EQ(doc.ForeColor(), 0x00FF00);
    EXPECT_EQ(QPoint(doc.CurrentX(), doc.CurrentY()), QPoint(123, 456));
    EXPECT_EQ(doc.pen().nCount, 3);
}

TEST_F(Composite, PageNumberAtTheTopRoundsHalfTheMarginToEven)
{
    for (auto [margin, y] : {std::pair{int16_t(495), 248}, std::pair{int16_t(493), 246}}) {
        nMarginHeight = margin;
        doc.PrintPageNumber(0, 0);
        EXPECT_EQ(record(count()).nCurrentY, y) << margin;
    }
}

// What the new records look like on the preview canvas: the check box's white face hides part of
// its shadow, the frame and the cross are black, the selected radio button has a filled dot, and a
// picture is painted at its own size.
TEST_F(Composite, CompositeFiguresAndPicturesOnTheCanvas)
{
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    doc.Constructor();
    doc.setOrientation(1);
    doc.Width();
    doc.Height();
    const QString picture = testenv::makeTempSubdir("pictures") + "/blue.png";
    QImage blue(12, 9, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(blue.save(picture));

    // The sheet origin lies at half the margins: positions are shifted by the same amount, so
    // pixel = (margin / 2 + twips) / 15.
    const double shiftX = nMarginWidth / 2.0, shiftY = nMarginHeight / 2.0;
    const auto px = [&](int twips) { return int((shiftX + twips) / 15); };
    const auto py = [&](int twips) { return int((shiftY + twips) / 15); };

    doc.DrawCheckBox(1500, 1500, 600, 600, true, true);  // face from 1380 to 1980
    doc.DrawRadio(4500, 1800, 300.0, true);
    doc.DrawPicture(picture, 1500, 4500);
    doc.Screen_Collection(true, 0, Variant(false));
    const QImage& img = platform::forms::internal::surface(frmPreview::instance().pictPreview(0));

    const QRgb black = 0xFF000000u, white = 0xFFFFFFFFu;
    EXPECT_EQ(img.pixel(px(2050), py(2050)), black);   // shadow beyond the face
    EXPECT_EQ(img.pixel(px(1600), py(1800)), white);   // face, off the cross
    EXPECT_EQ(img.pixel(px(1380) + 1, py(1700)), white);
    EXPECT_EQ(img.pixel(px(1380), py(1700)), black);   // the frame's left edge
    EXPECT_EQ(img.pixel(px(1680), py(1680)), black);   // on a diagonal
    EXPECT_EQ(img.pixel(px(4500), py(1800)), black);   // the dot's centre
    EXPECT_EQ(img.pixel(px(4500) + 3, py(1800)), black); // dot radius 97 twips: filled 6 pixels out
    EXPECT_EQ(img.pixel(px(4500) + 12, py(1800)), white); // between dot and ring
    EXPECT_EQ(img.pixel(px(4800), py(1800)), black);   // the ring
    EXPECT_EQ(img.pixel(px(1500) + 5, py(4500) + 4), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(px(1500) + 13, py(4500) + 4), white);
}

// The control forwards the commands; typed optional arguments left out take the type library's
// defaults: an unchecked three-dimensional box, an unselected button.
TEST(CompositeControl, ControlMembersForwardWithTheirDefaults)
{
    platform::printing::useNoPrinter();
    controltest::HostedControl hosted;
    hosted.host->initNew();
    platform::com::IDispatch* d = hosted.dispatch();
    using platform::com::callByDispId;
    using platform::com::vbMethod;
    vPreview().KillDoc();

    callByDispId(d, Vellumark::idDrawCheckBox, vbMethod, int16_t(1000), int16_t(1000), int16_t(200), int16_t(200));
    ASSERT_EQ(colPreviewLines().Count(), 3);  // shadow, face, frame
    EXPECT_EQ(colPreviewLines().Item(1)->nX1, 1000);
    callByDispId(d, Vellumark::idDrawRadio, vbMethod, int16_t(500), int16_t(500), 300.0);
    EXPECT_EQ(colPreviewLines().Count(), 4);  // the ring alone
    callByDispId(d, Vellumark::idDrawPageBorder, vbMethod);
    callByDispId(d, Vellumark::idDrawPicture, vbMethod, QStringLiteral("a.bmp"), int16_t(15), int16_t(30));
    callByDispId(d, Vellumark::idPreviewBMP, vbMethod, QStringLiteral("b.bmp"));
    callByDispId(d, Vellumark::idPrintPageNumber, vbMethod, int32_t(0), int32_t(2));
    ASSERT_EQ(colPreviewLines().Count(), 8);
    EXPECT_EQ(colPreviewLines().Item(5)->sOptionLine, 1.0f);
    EXPECT_EQ(colPreviewLines().Item(6)->sText, QStringLiteral("a.bmp"));
    EXPECT_EQ(colPreviewLines().Item(6)->nCurrentX, 15);
    EXPECT_EQ(colPreviewLines().Item(7)->sText, QStringLiteral("b.bmp"));
    EXPECT_EQ(QPoint(colPreviewLines().Item(7)->nCurrentX, colPreviewLines().Item(7)->nCurrentY), QPoint(0, 0));
    EXPECT_EQ(colPreviewLines().Item(8)->sText, QStringLiteral("1"));
}
