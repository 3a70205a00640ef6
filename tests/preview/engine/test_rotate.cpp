// Rotated text on the canvas and on the printer.
#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/CodePage.h"
#include "platform/win32/gdi32.h"
#include "preview/engine/RotateText_Module.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

using namespace platform::win32;
namespace forms = platform::forms;

namespace {

struct RotateForm : forms::Form {
    RotateForm() : Form("frmRotate")
    {
        Move(0, 0, 9000, 9000);
        pict.setBorderStyle(0);
        pict.Move(0, 0, 6000, 6000);  // 400 x 400 pixels
        pict.setBackColor(forms::vbWhite);
    }
    forms::PictureBox pict{*this, "pict"};
};

class Rotate : public ::testing::Test {
protected:
    void SetUp() override { forms::testing::onProgramEnd([] {}); }
    HDC dc() { return f.pict.hDC(); }
    QImage take()
    {
        QImage copy = forms::internal::surface(f.pict).copy();
        forms::internal::surface(f.pict).fill(Qt::white);
        return copy;
    }
    // What the worker should have done: a font of this height turned by the angle, written at (x, y).
    QImage expected(int x, int y, const QString& text, int32_t height, int32_t escapement, int32_t weight)
    {
        const HFONT h = CreateFontA(height, 0, escapement, escapement, weight, 0, 0, 0, 0, OUT_DEFAULT_PRECIS,
                                    CLIP_LH_ANGLES, DEFAULT_QUALITY, 0, QStringLiteral("Arial"));
        const HGDIOBJ old = SelectObject(dc(), h);
        const QByteArray bytes = platform::runtime::toAnsi(text);
        TextOutA(dc(), x, y, bytes, int32_t(bytes.size()));
        DeleteObject(SelectObject(dc(), old));
        return take();
    }
    clsPreviewLine record(const QString& text, float size, int16_t angle)
    {
        clsPreviewLine l;
        l.sText = text;
        l.sFontName = QStringLiteral("Arial");
        l.dFontSize = size;
        l.nTextRotation = angle;
        return l;
    }
    RotateForm f;
};

bool blank(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                return false;
    return true;
}

} // namespace

// The size is rounded to whole points (halves to even) and turned into a character height of
// -MulDiv(points, 96, 72) pixels on the screen: 12 -> -16, 10.5 -> 10 points -> -13, 11.5 -> 12 -> -16.
TEST_F(Rotate, PointSizeRoundsToEvenAndBecomesTheCharacterHeight)
{
    for (auto [size, height] : {std::pair{12.0f, -16}, std::pair{10.5f, -13}, std::pair{11.5f, -16}}) {
        platform::com::FontDesc font;
        font.name = QStringLiteral("Arial");
        font.size = platform::runtime::Currency(double(size));
        RotateText_Module::TextOutRotated(dc(), QStringLiteral("Height Hg"), 90, 100, 300, font);
        const QImage got = take();
        ASSERT_FALSE(blank(got)) << size;
        EXPECT_EQ(got, expected(100, 300, QStringLiteral("Height Hg"), height, 900, FW_NORMAL)) << size;
    }
}

// The canvas entry turns twips into screen pixels, halves to even: 248 twips -> 16.53 -> 17;
// 247 -> 16.47 -> 16. Bold gives the weight 700; the created font is deleted again.
TEST_F(Rotate, PictureEntryConvertsTwipsToPixels)
{
    const int32_t live = liveFontCount();
    clsPreviewLine line = record(QStringLiteral("Upright"), 12, 90);
    line.bFontBold = true;
    for (auto [twips, px] : {std::pair{248, 17}, std::pair{247, 16}}) {
        RotateText_Module::DrawRotatedLineOnPicture(f.pict, twips, 3248, line);
        const QImage got = take();
        EXPECT_EQ(got, expected(px, 217, QStringLiteral("Upright"), -16, 900, FW_BOLD)) << twips;
    }
    EXPECT_EQ(liveFontCount(), live);
}

// Angles: -45 from a loaded file draws; an angle whose tenfold leaves 16 bits draws nothing and makes
// no font; an empty text draws nothing.
TEST_F(Rotate, AnglesBeyondSixteenBitsDrawNothing)
{
    const int32_t live = liveFontCount();
    RotateText_Module::DrawRotatedLineOnPicture(f.pict, 3000, 3000, record(QStringLiteral("Minus"), 12, -45));
    EXPECT_FALSE(blank(take()));
    RotateText_Module::DrawRotatedLineOnPicture(f.pict, 3000, 3000, record(QStringLiteral("Plus"), 12, -3276));
    EXPECT_FALSE(blank(take()));
    for (int16_t angle : {int16_t(3277), int16_t(-3277), int16_t(32767)}) {
        RotateText_Module::DrawRotatedLineOnPicture(f.pict, 3000, 3000, record(QStringLiteral("Lost"), 12, angle));
        EXPECT_TRUE(blank(take())) << angle;
    }
    RotateText_Module::DrawRotatedLineOnPicture(f.pict, 3000, 3000, record(QString(), 12, 90));
    EXPECT_TRUE(blank(take()));
    EXPECT_EQ(liveFontCount(), live);
}

// The printer entry writes on the printer's page at its own resolution (12 points: -100 at 600 dpi),
// upwards from five inches down the sheet.
TEST_F(Rotate, PrinterEntryWritesOnThePrintedPage)
{
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    auto& printer = platform::printing::Printer();
    RotateText_Module::DrawRotatedLineOnPrinter(printer, 1440, 7200, record(QStringLiteral("Printed sideways"), 12, 90));
    printer.EndDoc();
    const QString pdf = platform::printing::lastPdfJobFile();
    ASSERT_FALSE(pdf.isEmpty());
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).simplified();  // turned words come one a line
    EXPECT_TRUE(out.contains(QStringLiteral("Printed sideways"))) << out.toStdString();
}
