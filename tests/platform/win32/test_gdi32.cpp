// The gdi32 functions on a picture box's and the printer's device contexts.
#include "platform/win32/gdi32.h"

#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/CodePage.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

using namespace platform::win32;
namespace forms = platform::forms;

namespace {

struct GdiForm : forms::Form {
    GdiForm() : Form("frmGdi")
    {
        Move(0, 0, 9000, 9000);
        pict.setBorderStyle(0);
        pict.Move(0, 0, 6000, 4500);  // 400 x 300 pixels
        pict.setBackColor(forms::vbWhite);
        pict.setForeColor(forms::vbBlack);
    }
    forms::PictureBox pict{*this, "pict"};
};

class Gdi : public ::testing::Test {
protected:
    void SetUp() override { forms::testing::onProgramEnd([] {}); }
    HDC dc() { return f.pict.hDC(); }
    const QImage& image() { return forms::internal::surface(f.pict); }
    QRect ink(std::optional<QRgb> colour = {})
    {
        const QImage& img = image();
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y) | 0xFF000000u;
                if (colour ? p == (*colour | 0xFF000000u) : p != 0xFFFFFFFFu)
                    r |= QRect(x, y, 1, 1);
            }
        return r;
    }
    HFONT font(int32_t height, int32_t escapement = 0, int32_t weight = FW_BOLD)
    {
        return CreateFontA(height, 0, escapement, escapement, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_LH_ANGLES, DEFAULT_QUALITY, 0, QStringLiteral("Arial"));
    }
    // Writes text in a new font and puts the device's font back.
    void write(int x, int y, const QString& text, int32_t height, int32_t escapement = 0)
    {
        const HFONT h = font(height, escapement);
        const HGDIOBJ old = SelectObject(dc(), h);
        const QByteArray bytes = platform::runtime::toAnsi(text);
        EXPECT_NE(TextOutA(dc(), x, y, bytes, int32_t(bytes.size())), 0);
        EXPECT_EQ(SelectObject(dc(), old), h);
        EXPECT_NE(DeleteObject(h), 0);
    }
    GdiForm f;
};

} // namespace

TEST_F(Gdi, DeviceCapsOfScreenPrinterAndUnknownContexts)
{
    EXPECT_EQ(GetDeviceCaps(dc(), LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc(), LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc(), 12345), 0);
    EXPECT_EQ(GetDeviceCaps(0, LOGPIXELSY), 0);
    EXPECT_EQ(GetDeviceCaps(dc() + 1, LOGPIXELSY), 0);

    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    const HDC printer = HDC(platform::printing::Printer().hDC());
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSY), 600);
    platform::printing::useNoPrinter();
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSY), 0);  // that printer is gone
}

// Fonts: the device's own font has a handle that can be selected back; a selected font cannot be
// deleted; every created font can be deleted once.
TEST_F(Gdi, FontSelectionAndDeletion)
{
    const int32_t live = liveFontCount();
    const HFONT a = font(-16);
    const HFONT b = font(-20);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, a);
    EXPECT_EQ(liveFontCount(), live + 2);
    const HGDIOBJ own = SelectObject(dc(), a);
    ASSERT_NE(own, 0);
    EXPECT_EQ(SelectObject(dc(), b), a);
    EXPECT_EQ(DeleteObject(b), 0);  // still selected
    EXPECT_NE(DeleteObject(a), 0);
    EXPECT_EQ(DeleteObject(a), 0);  // already deleted
    EXPECT_EQ(SelectObject(dc(), a), 0);
    EXPECT_EQ(SelectObject(dc(), own), b);
    EXPECT_NE(DeleteObject(b), 0);
    EXPECT_EQ(DeleteObject(own), 0);  // the device's own font is not ours to delete
    EXPECT_EQ(liveFontCount(), live);
    EXPECT_EQ(SelectObject(0, own), 0);
    EXPECT_EQ(font(-16, 0, 1001), 0);  // no such weight
}

// Horizontal text has its top-left corner at (x, y); an escapement of 900 turns it a quarter turn
// counter-clockwise about that point, so it runs upwards, right of x and above y, the same size.
TEST_F(Gdi, EscapementTurnsTextAboutItsTopLeftCorner)
{
    write(40, 40, QStringLiteral("WWWWW"), -16);
    const QRect flat = ink();
    forms::internal::surface(f.pict).fill(Qt::white);
    write(300, 250, QStringLiteral("WWWWW"), -16, 900);
    const QRect upright = ink();

    ASSERT_FALSE(flat.isEmpty());
    ASSERT_FALSE(upright.isEmpty());
    EXPECT_GE(flat.left(), 40);
    EXPECT_LE(flat.left(), 42);
    EXPECT_GT(flat.top(), 40);  // the ascent's space above the capitals
    EXPECT_LT(flat.top(), 46);
    EXPECT_GT(flat.width(), 3 * flat.height());

    EXPECT_GE(upright.left(), 300);
    EXPECT_LE(upright.bottom(), 250);
    EXPECT_NEAR(upright.height(), flat.width(), 1);
    EXPECT_NEAR(upright.width(), flat.height(), 1);
    EXPECT_NEAR(upright.left() - 300, flat.top() - 40, 1);  // the capitals' top is towards x
}

// The text colour is the box's ForeColor; SetBkColor returns the previous background, which shows
// behind the text only while the box draws text opaquely.
TEST_F(Gdi, TextColourAndBackground)
{
    f.pict.setForeColor(0x0000FF);
    EXPECT_EQ(SetBkColor(dc(), 0x00FF00), COLORREF(0xFFFFFF));  // the box's back colour at first
    EXPECT_EQ(SetBkColor(dc(), 0x00FF00), COLORREF(0x00FF00));
    EXPECT_EQ(SetBkColor(0, 0x00FF00), CLR_INVALID);

    write(40, 40, QStringLiteral("MM"), -24);
    EXPECT_FALSE(ink(qRgb(255, 0, 0)).isEmpty());
    EXPECT_TRUE(ink(qRgb(0, 255, 0)).isEmpty());  // transparent text drawing

    f.pict.setFontTransparent(false);
    write(40, 140, QStringLiteral("MM"), -24);
    const QRect back = ink(qRgb(0, 255, 0));
    EXPECT_EQ(back.top(), 140);
    EXPECT_EQ(back.left(), 40);
    EXPECT_GE(back.height(), 24);
}

// Counts: 0 writes nothing and succeeds; a count beyond the bytes, or a negative one, fails.
TEST_F(Gdi, TextOutCountsAndUnknownContexts)
{
    const QByteArray bytes("Hello");
    EXPECT_NE(TextOutA(dc(), 10, 10, bytes, 0), 0);
    EXPECT_EQ(TextOutA(dc(), 10, 10, bytes, 6), 0);
    EXPECT_EQ(TextOutA(dc(), 10, 10, bytes, -1), 0);
    EXPECT_EQ(TextOutA(0, 10, 10, bytes, 5), 0);
    EXPECT_TRUE(ink().isEmpty());
    EXPECT_NE(TextOutA(dc(), 10, 10, bytes, 2), 0);  // in the box's own font
    EXPECT_FALSE(ink().isEmpty());
}

// On the printer's device context the text goes onto the open page of a job in printer dots.
TEST_F(Gdi, PrinterDeviceContextWritesOnThePage)
{
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    auto& printer = platform::printing::Printer();
    const HDC hdc = HDC(printer.hDC());
    EXPECT_EQ(SetBkColor(hdc, 0x123456), COLORREF(0xFFFFFF));
    const HFONT h = font(-100);
    const HGDIOBJ old = SelectObject(hdc, h);
    const QByteArray text = platform::runtime::toAnsi(QStringLiteral("Caf\u00e9 on the printer"));
    EXPECT_NE(TextOutA(hdc, 600, 600, text, int32_t(text.size())), 0);
    DeleteObject(SelectObject(hdc, old));
    printer.EndDoc();
    const QString pdf = platform::printing::lastPdfJobFile();
    ASSERT_FALSE(pdf.isEmpty());
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Caf\u00e9 on the printer")));
}
