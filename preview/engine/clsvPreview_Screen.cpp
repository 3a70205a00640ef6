// The page renderer: one page of the document replayed at 100 percent on the preview window's canvas.
// Every view of the window (zoom, two pages) and the bitmap export start from what is drawn here.
//
// A record position counts from the printable area's corner; the canvas is the whole sheet, so every
// position moves right by half the non-printable width and down by half the non-printable height, in
// floating point (an odd margin gives a half twip). Every step that fails is skipped quietly.
#include "preview/engine/clsvPreview.h"

#include "platform/forms/Picture.h"
#include "platform/forms/Screen.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/win32/gdi32.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/RotateText_Module.h"
#include "preview/window/frmPreview.h"

#include <cmath>

using namespace platform::runtime;
using namespace PreviewGlobals;
namespace forms = platform::forms;

namespace {

// The text colour of the record that the find dialog found.
constexpr int32_t kFoundColor = 0xC0;
constexpr int32_t kNoBackColor = 0xFFFFFF;

// Int(nDrawWidth / 2) + 1: lines on the screen are drawn thinner than on the printer.
int16_t canvasDrawWidth(int16_t nDrawWidth)
{
    return int16_t(std::floor(nDrawWidth / 2.0) + 1);
}

// The canvas's drawing width and style for a figure; a refused value keeps the previous one.
void setPen(forms::PictureBox& canvas, const clsPreviewLine& line)
{
    skipOnError([&] { canvas.setDrawWidth(canvasDrawWidth(line.nDrawWidth)); });
    skipOnError([&] { canvas.setDrawStyle(line.nDrawStyle); });
}

// The record's font on the canvas, part by part (a part the canvas refuses keeps its value). Parts
// that already match are left alone: consecutive records mostly share one font.
void setFont(forms::PictureBox& canvas, const clsPreviewLine& line)
{
    forms::Font current;
    skipOnError([&] { current = canvas.font(); });
    const QString face = TrimBlanks(line.sFontName);
    if (current.Name != face)
        skipOnError([&] { canvas.setFontName(face); });
    if (current.Size != line.dFontSize)
        skipOnError([&] { canvas.setFontSize(line.dFontSize); });
    if (current.Bold != line.bFontBold)
        skipOnError([&] { canvas.setFontBold(line.bFontBold); });
    if (current.Underline != line.bFontUnderline)
        skipOnError([&] { canvas.setFontUnderline(line.bFontUnderline); });
    if (current.Italic != line.bFontItalic)
        skipOnError([&] { canvas.setFontItalic(line.bFontItalic); });
    if (current.Strikethrough != line.bFontStrikeThru)
        skipOnError([&] { canvas.setFontStrikethru(line.bFontStrikeThru); });
}

// A shifted position rounded to a whole twip, halves to the even neighbour.
int32_t wholeTwips(double v)
{
    return CLng(Variant(v));
}

} // namespace

void clsvPreview::Screen_Collection(bool bKeep, int16_t nPage, const Variant& bShow)
{
    PreviewLineCollection& lines = colPreviewLines();
    if (lines.Count() == 0)
        return;

    skipOnError([] { forms::Screen::setMousePointer(forms::vbHourglass); });

    // Every page is shown in the orientation of the document's first record.
    skipOnError([&] {
        const int16_t first = lines.Item(1)->nOrientation;
        if (pen().nOrientation != first)
            setOrientation(first);
    });
    skipOnError([&] {
        if (Orientation() == 0)
            setOrientation(1);
    });

    frmPreview& window = frmPreview::instance();
    skipOnError([&] { window.pictPreview(0).Cls(); });
    skipOnError([&] { window.pictPreview(0).setWidth(float(nPrintableWidth + nMarginWidth)); });
    skipOnError([&] { window.pictPreview(0).setHeight(float(nPrintableHeight + nMarginHeight)); });
    skipOnError([&] { window.Refresh(); });

    // The page's records are those keyed page "/" 0 up to page "/" the document's record count, drawn
    // in the order of that index, which is their recording order. The document's index by page gives
    // them without probing every key; they are held by value, so drawing never frees one.
    int32_t nRecords = 0;
    skipOnError([&] { nRecords = lines.Count(); });
    for (const clsPreviewLinePtr& line : lines.pageRecords(nPage, nRecords))
        skipOnError([&] { Screen_Line(*line); });

    skipOnError([&] { window.pictPreview(0).Refresh(); });
    if (!bKeep)
        skipOnError([&] { Destructor(); });
    skipOnError([&] { window.setMaxPages(nLastPage); });
    skipOnError([] { forms::Screen::setMousePointer(forms::vbDefault); });

    skipOnError([&] {
        if (!CBool(bShow))
            return;
        if (window.isLoaded() && window.Visible())
            return;
        skipOnError([&] { window.Form_Resize(); });
        if (bPreviewModal) {
            window.Show(forms::vbModal);
        } else {
            skipOnError([&] { window.Show(forms::vbModeless); });
            skipOnError([&] { Preview_Module::BringWindowToTop(window, true); });
        }
    });
}

void clsvPreview::Screen_Line(const clsPreviewLine& line)
{
    forms::PictureBox& canvas = frmPreview::instance().pictPreview(0);
    const double halfWidth = nMarginWidth / 2.0;
    const double halfHeight = nMarginHeight / 2.0;
    const QString& kind = line.sSystem;

    if (kind.isEmpty()) {
        const double x = halfWidth + line.nCurrentX;
        const double y = halfHeight + line.nCurrentY;
        setFont(canvas, line);
        const int32_t colour = line.nCount == nFoundLine ? kFoundColor : line.nForeColor;
        skipOnError([&] {
            if (canvas.ForeColor() != colour)
                canvas.setForeColor(colour);
        });
        if (line.nBackColor != kNoBackColor)
            skipOnError([&] { platform::win32::SetBkColor(canvas.hDC(), uint32_t(line.nBackColor)); });
        if (line.nTextRotation != 0) {
            skipOnError([&] {
                RotateText_Module::DrawRotatedLineOnPicture(canvas, wholeTwips(x), wholeTwips(y), line);
            });
            return;
        }
        skipOnError([&] { canvas.setCurrentX(float(x)); });
        skipOnError([&] { canvas.setCurrentY(float(y)); });
        skipOnError([&] { canvas.Print(line.sText); });
        return;
    }

    const float x1 = float(halfWidth + line.nX1);
    const float y1 = float(halfHeight + line.nY1);
    if (kind == QLatin1String("LINE")) {
        setPen(canvas, line);
        const float x2 = float(halfWidth + line.nX2);
        const float y2 = float(halfHeight + line.nY2);
        const forms::LineKind shape = line.sOptionLine == 1.0f   ? forms::LineKind::Box
                                      : line.sOptionLine == 2.0f ? forms::LineKind::Filled
                                                                 : forms::LineKind::Plain;
        skipOnError([&] { canvas.Line(x1, y1, x2, y2, line.nForeColor, shape); });
    } else if (kind == QLatin1String("CIRCLE")) {
        setPen(canvas, line);
        skipOnError([&] {
            canvas.Circle(x1, y1, line.sRadius, line.nForeColor, double(line.nX2), double(line.nY2),
                          double(line.sOptionLine));
        });
    } else if (kind == QLatin1String("PSET")) {
        setPen(canvas, line);
        skipOnError([&] { canvas.PSet(x1, y1, line.nForeColor); });
    } else if (kind == QLatin1String("BITMAP")) {
        const float x = float(halfWidth + line.nCurrentX);
        const float y = float(halfHeight + line.nCurrentY);
        forms::PictureBox& holder = frmPreview::instance().PictList;
        skipOnError([&] { holder.setPicture(forms::LoadPicture(line.sText)); });
        skipOnError([&] { canvas.PaintPicture(holder.picture(), x, y); });
        skipOnError([&] { holder.setPicture(forms::Picture()); });
    }
}
