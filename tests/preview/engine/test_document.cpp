// Document state: properties, printable size and margins, life cycle.
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

using namespace PreviewGlobals;
using platform::printing::Printer;
using platform::runtime::Variant;

TEST(DocumentWithoutPrinter, MarginsAndPrintableSize)
{
    platform::printing::useNoPrinter();
    clsvPreview& doc = vPreview();
    doc.Constructor();
    EXPECT_EQ(doc.MarginWidth(), 494);
    EXPECT_EQ(doc.MarginHeight(), 494);
    EXPECT_EQ(doc.nPrintableWidth, 0); // nothing has asked yet
    EXPECT_EQ(doc.Width(), 11412);
    EXPECT_EQ(doc.Height(), 16344);
    EXPECT_EQ(doc.TwipsPerPixelX(), 0);
    EXPECT_EQ(doc.TwipsPerPixelY(), 0);
    // Orientation and paper size still reach the pen; any face is taken.
    doc.setPaperSize(9);
    EXPECT_EQ(doc.PaperSize(), 9);
    doc.setFontName(QStringLiteral("No Such Face"));
    EXPECT_EQ(doc.FontName(), QStringLiteral("No Such Face"));
}

TEST(DocumentWithPrinter, MarginsAreTheSheetLessItsPrintableArea)
{
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    clsvPreview& doc = vPreview();
    doc.Constructor();
    const int32_t mw = int32_t(std::nearbyint(Printer().Width() - Printer().ScaleWidth()));
    const int32_t mh = int32_t(std::nearbyint(Printer().Height() - Printer().ScaleHeight()));
    ASSERT_GT(mw, 0);
    EXPECT_EQ(doc.MarginWidth(), mw);
    EXPECT_EQ(doc.MarginHeight(), mh);
    EXPECT_EQ(doc.Width(), int32_t(std::nearbyint(Printer().ScaleWidth())));
    EXPECT_EQ(doc.Height(), int32_t(std::nearbyint(Printer().ScaleHeight())));
    EXPECT_EQ(doc.TwipsPerPixelX(), int32_t(std::nearbyint(Printer().TwipsPerPixelX())));
}

TEST(DocumentProperties, TextRotationKeepsZeroTo360)
{
    clsvPreview& doc = vPreview();
    struct Case {
        int16_t set, stored;
    } cases[] = {{361, 0}, {-5, 0}, {360, 360}, {0, 0}, {45, 45}};
    for (const Case& c : cases) {
        doc.setTextRotation(c.set);
        EXPECT_EQ(doc.TextRotation(), c.stored) << c.set;
    }
}

TEST(DocumentProperties, PageAgainstCurrentPage)
{
    clsvPreview& doc = vPreview();
    doc.setPage(3);
    EXPECT_EQ(doc.pen().nPage, 2);
    EXPECT_EQ(doc.Page(), 3);
    EXPECT_EQ(doc.CurrentPage(), 3);
    doc.pen().nPage = -5;
    EXPECT_EQ(doc.Page(), -4);
    EXPECT_EQ(doc.CurrentPage(), 1);
    // The lowest 16-bit page overflows: the step is skipped.
    doc.setPage(-32768);
    EXPECT_EQ(doc.pen().nPage, -5);
}

TEST(DocumentProperties, FontNameIsCheckedAgainstThePrinterFonts)
{
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    ASSERT_GT(Printer().FontCount(), 0);
    const QString face = Printer().Fonts(0);
    clsvPreview& doc = vPreview();
    const QString spelled = "  " + face.toUpper() + " ";
    doc.setFontName(spelled);
    EXPECT_EQ(doc.FontName(), spelled); // stored as the caller wrote it
    doc.setFontName(QStringLiteral("No Such Face At All"));
    EXPECT_EQ(doc.FontName(), spelled);
}

// The cached printable size turns with the sheet without asking the printer.
TEST(DocumentProperties, OrientationSwapsTheCachedSize)
{
    platform::printing::useNoPrinter();
    clsvPreview& doc = vPreview();
    doc.Constructor();
    struct Step {
        int16_t orientation;
        int32_t width, height;
    } steps[] = {{2, 16344, 11412}, {2, 16344, 11412}, {1, 11412, 16344}, {1, 11412, 16344}, {0, 11412, 16344}};
    for (const Step& s : steps) {
        doc.setOrientation(s.orientation);
        EXPECT_EQ(doc.Orientation(), s.orientation);
        EXPECT_EQ(doc.nPrintableWidth, s.width) << "after " << s.orientation;
        EXPECT_EQ(doc.nPrintableHeight, s.height) << "after " << s.orientation;
    }
}

TEST(DocumentProperties, OrientationZeroLeavesThePrinter)
{
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    clsvPreview& doc = vPreview();
    doc.Constructor();
    doc.setOrientation(2);
    EXPECT_EQ(Printer().Orientation(), 2);
    const int32_t w = doc.nPrintableWidth;
    const int32_t h = doc.nPrintableHeight;
    EXPECT_GT(w, h);
    nMarginWidth = 1; // measured again
    doc.setOrientation(0);
    EXPECT_EQ(doc.Orientation(), 0);
    EXPECT_EQ(Printer().Orientation(), 2);
    EXPECT_NE(nMarginWidth, 1);
    EXPECT_EQ(doc.nPrintableWidth, w);
    EXPECT_EQ(doc.nPrintableHeight, h);
}

TEST(DocumentLifeCycle, EndDocumentResetsThePenButKeepsItsStyle)
{
    platform::printing::useNoPrinter();
    clsvPreview& doc = vPreview();
    doc.Constructor();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(14);
    doc.setFontBold(true);
    doc.setDrawStyle(2);
    doc.setDrawWidth(5);
    doc.setPaperSize(5);
    doc.setOrientation(2);
    doc.setForeColor(0xFF);
    doc.setBackColor(0);
    doc.setTextRotation(90);
    doc.setCurrentX(300);
    doc.Preview(Variant("text"));
    doc.NewPages();
    doc.TraceLine(0, 0, 1, 1);
    nZoom = 150;
    doc.setOutputFile(testenv::makeTempSubdir("end") + "/doc.str");
    doc.EndDocument(Variant(int16_t(PREVIEW_STRUCTURED_KEEP)));

    const clsPreviewLine& p = doc.pen();
    EXPECT_EQ(p.nCurrentX, 0);
    EXPECT_EQ(p.nCurrentY, 0);
    EXPECT_EQ(p.nPage, 0);
    EXPECT_EQ(p.nCount, 0);
    EXPECT_EQ(p.nDrawWidth, 1);
    EXPECT_EQ(p.nForeColor, 0);
    EXPECT_EQ(p.nBackColor, 0xFFFFFF);
    EXPECT_EQ(p.nTextRotation, 0);
    EXPECT_EQ(nZoom, -1);
    EXPECT_EQ(p.sFontName, QStringLiteral("Arial"));
    EXPECT_EQ(p.dFontSize, 14.0f);
    EXPECT_TRUE(p.bFontBold);
    EXPECT_EQ(p.nDrawStyle, 2);
    EXPECT_EQ(p.nPaperSize, 5);
    EXPECT_EQ(p.nOrientation, 2);
    EXPECT_EQ(doc.Count(), 2); // mode 8 keeps the records
}

TEST(DocumentLifeCycle, AnOutputThatClearsResetsTheSettings)
{
    platform::printing::useNoPrinter();
    clsvPreview& doc = vPreview();
    doc.Constructor();
    bWordWrap = true;
    nFoundLine = 4;
    doc.setOutput(PREVIEW_STRUCTURED);
    doc.setOutputFile(testenv::makeTempSubdir("clear") + "/doc.str");
    doc.Preview(Variant("x"));
    doc.NewPages();
    nZoom = 75;
    doc.EndDocument();
    EXPECT_EQ(doc.Output(), PREVIEW_SCREEN);
    EXPECT_FALSE(bWordWrap);
    EXPECT_EQ(nZoom, -1);
    EXPECT_EQ(nFoundLine, -1);
    EXPECT_EQ(nLastPage, 0);
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_TRUE(QFileInfo::exists(doc.OutputFile()));
}

TEST(DocumentLifeCycle, ConstructorKillDocAndDestructor)
{
    platform::printing::useNoPrinter();
    clsvPreview& doc = vPreview();
    doc.Preview(Variant("x"));
    doc.NewPages();
    doc.setDrawWidth(7);
    doc.setOutputFile(QStringLiteral("/tmp/kept.str"));
    doc.setOutput(3);
    bWordWrap = true;
    nZoom = 50;

    // Constructor: settings and pen, but neither the records, the draw width, the file nor the zoom.
    doc.Constructor();
    EXPECT_EQ(doc.Output(), 1);
    EXPECT_EQ(nLastPage, 0);
    EXPECT_FALSE(bWordWrap);
    EXPECT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.DrawWidth(), 7);
    EXPECT_EQ(doc.Page(), 1);
    EXPECT_EQ(nZoom, 50);
    EXPECT_EQ(doc.OutputFile(), QStringLiteral("/tmp/kept.str"));

    // KillDoc: the records go, the pen is initialised with its draw width, the zoom is reset.
    doc.NewPages();
    doc.setOutput(3);
    doc.KillDoc();
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_EQ(nLastPage, 0);
    EXPECT_EQ(doc.DrawWidth(), 1);
    EXPECT_EQ(nZoom, -1);
    EXPECT_EQ(doc.Output(), 3);

    // Destructor: both.
    doc.Preview(Variant("y"));
    bWordWrap = true;
    doc.Destructor();
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_EQ(doc.Output(), 1);
    EXPECT_FALSE(bWordWrap);
}
