#include "preview/engine/RotateText_Module.h"

#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/CodePage.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel32.h"

using namespace platform::runtime;
using namespace platform::win32;

namespace RotateText_Module {

namespace {

// The font of a text record: bold (and with it the weight), italic, strikethrough, underline, face
// and size. The character set stays the new font's default.
platform::com::FontDesc recordFont(const clsPreviewLine& line)
{
    platform::com::FontDesc font;
    font.setBold(line.bFontBold);
    font.italic = line.bFontItalic;
    font.strikethrough = line.bFontStrikeThru;
    font.underline = line.bFontUnderline;
    font.name = line.sFontName;
    font.size = Currency(double(line.dFontSize));
    return font;
}

// Twips to device units, halves to the even neighbour.
int32_t toDevice(int32_t twips, double twipsPerPixel)
{
    return CLng(Variant(double(twips) / twipsPerPixel));
}

} // namespace

void DrawRotatedLineOnPicture(platform::forms::PictureBox& pict, int32_t x, int32_t y, const clsPreviewLine& line)
{
    stopOnError([&] {
        const platform::com::FontDesc font = recordFont(line);
        const int64_t hdc = pict.hDC();
        const double tppX = platform::forms::Screen::TwipsPerPixelX();
        const double tppY = platform::forms::Screen::TwipsPerPixelY();
        const int32_t devX = toDevice(x, tppX);
        const int32_t devY = toDevice(y, tppY);
        TextOutRotated(hdc, line.sText, line.nTextRotation, devX, devY, font);
    });
}

void DrawRotatedLineOnPrinter(platform::printing::PrinterObject& printer, int32_t x, int32_t y,
                              const clsPreviewLine& line)
{
    stopOnError([&] {
        const platform::com::FontDesc font = recordFont(line);
        const int64_t hdc = int64_t(printer.hDC());
        const double tppX = printer.TwipsPerPixelX();
        const double tppY = printer.TwipsPerPixelY();
        const int32_t devX = toDevice(x, tppX);
        const int32_t devY = toDevice(y, tppY);
        TextOutRotated(hdc, line.sText, line.nTextRotation, devX, devY, font);
    });
}

void TextOutRotated(int64_t hdc, const QString& sText, int16_t nAngle, int32_t x, int32_t y,
                    const platform::com::FontDesc& font)
{
    stopOnError([&] {
        const int16_t points = CInt(Variant(font.size));
        const int32_t height = -MulDiv(points, GetDeviceCaps(hdc, LOGPIXELSY), 72);
        // Tenths of a degree, in 16 bits: a larger angle overflows before any font exists.
        const int16_t escapement = CInt(Variant(int32_t(nAngle) * 10));
        const HFONT hFont = CreateFontA(height, 0, escapement, escapement, font.weight, font.italic,
                                        font.underline, font.strikethrough, uint32_t(font.charset),
                                        OUT_DEFAULT_PRECIS, CLIP_LH_ANGLES, DEFAULT_QUALITY, 0, font.name);
        const HGDIOBJ hOldFont = SelectObject(hdc, hFont);
        const QByteArray ansi = toAnsi(sText);
        TextOutA(hdc, x, y, ansi, int32_t(sText.size()));
        DeleteObject(SelectObject(hdc, hOldFont));
    });
}

} // namespace RotateText_Module
