// The document object: its properties, the printable size and margins, and its life cycle.
#include "preview/engine/clsvPreview.h"

#include "platform/forms/Screen.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "preview/window/frmAbout.h"
#include "preview/window/frmFind.h"

using namespace platform::runtime;
using namespace PreviewGlobals;
using platform::printing::Printer;

namespace {

// Used when a margin still reads 0 after measuring: the printer showed no difference between its
// full and scaled size, or the first measurement failed and left the global at 0.
constexpr int16_t kDefaultMargin = 494;
// Used when the width or height computed from the printer is not positive, including when a failed
// first call leaves the cache at 0.
constexpr int32_t kDefaultPrintableWidth = 11412;
constexpr int32_t kDefaultPrintableHeight = 16344;
// Mouse pointer values that Destructor sets around its reset: the hourglass first, then the
// default.
constexpr int16_t vbDefault = 0;
constexpr int16_t vbHourglass = 11;

} // namespace

clsvPreview::clsvPreview()
{
    Class_Initialize();
}

clsvPreview::~clsvPreview()
{
    // Destructor is wrapped in skipOnError, so a failure during teardown is skipped and never
    // leaves the destructor.
    skipOnError([&] { Destructor(); });
}

clsPreviewLine& clsvPreview::pen()
{
    // Every pen property goes through this, so the record is made on first use and no member ever
    // reads a null pen.
    if (!vCurrentLine)
        vCurrentLine = NewPreviewLine();
    return *vCurrentLine;
}

// ---- life cycle ----------------------------------------------------------------------------------

// The pen back at the origin of page 0 with a fresh record's figure fields; its font, line style,
// paper bin and size and orientation carry over to the next document.
void clsvPreview::ResetPen(bool bDrawWidth)
{
    clsPreviewLine& p = pen();
    p.nCurrentX = 0;
    p.nCurrentY = 0;
    // Class_Initialize passes true and Constructor passes false, so a new document started by
    // Constructor keeps the caller's line width.
    if (bDrawWidth)
        p.nDrawWidth = 1;
    p.nPage = 0;
    p.nCount = 0;
    ClearFigureFields(p);
}

void clsvPreview::ClearFigureFields(clsPreviewLine& line)
{
    line.nForeColor = 0;
    // 0xFFFFFF is the value that means no text background, so a reset pen draws black text with no
    // background.
    line.nBackColor = 0xFFFFFF;
    line.sText.clear();
    line.sSystem.clear();
    line.nX1 = 0;
    line.nY1 = 0;
    line.nX2 = 0;
    line.nY2 = 0;
    line.sOptionLine = 0;
    line.sRadius = 0;
    line.nTextRotation = 0;
}

void clsvPreview::Class_Initialize()
{
    ResetPen(true);
    nZoom = -1;
}

void clsvPreview::Constructor()
{
    nOutput = PREVIEW_SCREEN;
    nLastPage = 0;
    bWordWrap = false;
    // Margins are measured before the pen is reset, so the next Width or Height call subtracts
    // fresh values.
    MeasureMargins();
    ResetPen(false);
    frmFind::nCurrentFindRow = 1;
    nFoundLine = -1;
}

void clsvPreview::KillDoc()
{
    // The pen and zoom are reset before the records are released, so the document count drops to
    // zero with the pen already on page 0.
    Class_Initialize();
    nLastPage = 0;
    releasePreviewLines();
}

void clsvPreview::Destructor()
{
    // Each pointer change is skipped on failure, so a cursor problem never stops KillDoc and
    // Constructor from running in that order.
    skipOnError([] { platform::forms::Screen::setMousePointer(vbHourglass); });
    KillDoc();
    Constructor();
    skipOnError([] { platform::forms::Screen::setMousePointer(vbDefault); });
}

void clsvPreview::About()
{
    skipOnError([] { frmAbout::instance().Show(platform::forms::vbModal); });
}

// ---- printable size and margins ------------------------------------------------------------------

void clsvPreview::MeasureMargins()
{
    // On failure the global keeps its earlier value; only a value of 0 falls back to the default.
    skipOnError([] { nMarginWidth = CInt(Printer().Width() - Printer().ScaleWidth()); });
    if (nMarginWidth == 0)
        nMarginWidth = kDefaultMargin;
    skipOnError([] { nMarginHeight = CInt(Printer().Height() - Printer().ScaleHeight()); });
    if (nMarginHeight == 0)
        nMarginHeight = kDefaultMargin;
}

int32_t clsvPreview::MarginWidth()
{
    return nMarginWidth;
}

int32_t clsvPreview::MarginHeight()
{
    return nMarginHeight;
}

int32_t clsvPreview::Width()
{
    // Each call asks the printer again and refreshes the cache. For example, a width of 12240 with
    // a margin of 360 caches 11880, and a failed call keeps the previous value.
    skipOnError([&] { nPrintableWidth = Printer().Width() - nMarginWidth; });
    if (nPrintableWidth <= 0)
        nPrintableWidth = kDefaultPrintableWidth;
    return nPrintableWidth;
}

int32_t clsvPreview::Height()
{
    skipOnError([&] { nPrintableHeight = Printer().Height() - nMarginHeight; });
    if (nPrintableHeight <= 0)
        nPrintableHeight = kDefaultPrintableHeight;
    return nPrintableHeight;
}

int32_t clsvPreview::TwipsPerPixelX()
{
    int32_t v = 0;
    // Stays 0 when the printer call or the conversion fails.
    skipOnError([&] { v = CLng(Printer().TwipsPerPixelX()); });
    return v;
}

int32_t clsvPreview::TwipsPerPixelY()
{
    int32_t v = 0;
    skipOnError([&] { v = CLng(Printer().TwipsPerPixelY()); });
    return v;
}

int16_t clsvPreview::Orientation()
{
    return pen().nOrientation;
}

void clsvPreview::setOrientation(int16_t value)
{
    // The pen keeps the value even when the printer rejects it, because only the printer step is
    // skipped.
    pen().nOrientation = value;
    skipOnError([&] { Printer().setOrientation(pen().nOrientation); });
    MeasureMargins();
    // The cache is filled only when it is still empty; otherwise the existing size is swapped
    // below. For example, value 1 with a cached size of 16344 by 11412 becomes 11412 by 16344.
    if (nPrintableWidth == 0 || nPrintableHeight == 0) {
        Width();
        Height();
    }
    // Turning the sheet swaps the cached size without asking the printer again.
    if ((value == 1 && nPrintableWidth > nPrintableHeight) || (value == 2 && nPrintableWidth < nPrintableHeight))
        std::swap(nPrintableWidth, nPrintableHeight);
}

int16_t clsvPreview::PaperSize()
{
    return pen().nPaperSize;
}

void clsvPreview::setPaperSize(int16_t value)
{
    pen().nPaperSize = value;
    skipOnError([&] { Printer().setPaperSize(pen().nPaperSize); });
    // Only the margins are measured again; the cached printable size waits for the next Width or
    // Height call.
    MeasureMargins();
}

int16_t clsvPreview::PaperBin()
{
    return pen().nPaperBin;
}

void clsvPreview::setPaperBin(int16_t value)
{
    // Stored on the pen only; the printer is not told here.
    pen().nPaperBin = value;
}

// ---- the pen's properties ------------------------------------------------------------------------

int32_t clsvPreview::Count()
{
    return colPreviewLines().Count();
}

int32_t clsvPreview::CurrentPage()
{
    // For example, a page index of -3 gives -2, which is raised to 1.
    const int32_t page = int32_t(pen().nPage) + 1;
    return page < 1 ? 1 : page;
}

int16_t clsvPreview::CurrentX() { return pen().nCurrentX; }
void clsvPreview::setCurrentX(int16_t value) { pen().nCurrentX = value; }
int16_t clsvPreview::CurrentY() { return pen().nCurrentY; }
void clsvPreview::setCurrentY(int16_t value) { pen().nCurrentY = value; }
int16_t clsvPreview::DrawWidth() { return pen().nDrawWidth; }
void clsvPreview::setDrawWidth(int16_t value) { pen().nDrawWidth = value; }
int16_t clsvPreview::DrawStyle() { return pen().nDrawStyle; }
void clsvPreview::setDrawStyle(int16_t value) { pen().nDrawStyle = value; }
QString clsvPreview::FontName() { return pen().sFontName; }
bool clsvPreview::FontBold() { return pen().bFontBold; }
void clsvPreview::setFontBold(bool value) { pen().bFontBold = value; }
bool clsvPreview::FontItalic() { return pen().bFontItalic; }
void clsvPreview::setFontItalic(bool value) { pen().bFontItalic = value; }
float clsvPreview::FontSize() { return pen().dFontSize; }
void clsvPreview::setFontSize(float value) { pen().dFontSize = value; }
bool clsvPreview::FontStrikethru() { return pen().bFontStrikeThru; }
void clsvPreview::setFontStrikethru(bool value) { pen().bFontStrikeThru = value; }
bool clsvPreview::FontUnderline() { return pen().bFontUnderline; }
void clsvPreview::setFontUnderline(bool value) { pen().bFontUnderline = value; }
int32_t clsvPreview::BackColor() { return pen().nBackColor; }
void clsvPreview::setBackColor(int32_t value) { pen().nBackColor = value; }
int32_t clsvPreview::ForeColor() { return pen().nForeColor; }
void clsvPreview::setForeColor(int32_t value) { pen().nForeColor = value; }
QString clsvPreview::OutputFile() { return sOutputFile; }
void clsvPreview::setOutputFile(const QString& value) { sOutputFile = value; }
int16_t clsvPreview::Output() { return nOutput; }
void clsvPreview::setOutput(int16_t value) { nOutput = value; }
QString clsvPreview::Text() { return pen().sText; }
void clsvPreview::setText(const QString& value) { pen().sText = value; }
QString clsvPreview::System() { return pen().sSystem; }
void clsvPreview::setSystem(const QString& value) { pen().sSystem = value; }

// A face is taken only when the printer offers it (compared without surrounding blanks and case); it
// is stored as the caller wrote it. Without a readable font list any face is taken.
void clsvPreview::setFontName(const QString& value)
{
    int32_t fonts = 0;
    // The step returns false when it fails; with no readable font count, the face is stored
    // without being checked.
    if (!skipOnError([&] { fonts = Printer().FontCount(); })) {
        pen().sFontName = value;
        return;
    }
    const QString wanted = TrimBlanks(value);
    for (int32_t i = 0; i < fonts; ++i) {
        bool match = false;
        // A failing font lookup counts as no match. If no face matches, the pen keeps its earlier
        // face and the call returns with no error.
        skipOnError([&] { match = Printer().Fonts(i).compare(wanted, Qt::CaseInsensitive) == 0; });
        if (match) {
            pen().sFontName = value;
            return;
        }
    }
}

int16_t clsvPreview::TextRotation()
{
    return pen().nTextRotation;
}

void clsvPreview::setTextRotation(int16_t value)
{
    // For example, -1 and 361 both become 0, while 360 is kept.
    pen().nTextRotation = (value < 0 || value > 360) ? int16_t(0) : value;
}

int16_t clsvPreview::Page()
{
    // Not held at 1 as CurrentPage is: a page index of -5 reads as page -4.
    int16_t page = 0;
    // The page number is added in 32 bits, so index 32767 reaches CInt as 32768 rather than
    // wrapping in int16_t.
    skipOnError([&] { page = CInt(int32_t(pen().nPage) + 1); });
    return page;
}

void clsvPreview::setPage(int16_t value)
{
    // The page number is turned into a 0-based index in 32 bits; a failed narrowing leaves the
    // pen's page unchanged.
    skipOnError([&] { pen().nPage = CInt(int32_t(value) - 1); });
}
