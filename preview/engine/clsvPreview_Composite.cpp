// Ready-made figures for forms and page furniture: check boxes, radio buttons and the page border are
// built from the figure commands; pictures and page numbers are recorded directly.
//
// The three built figures have no failure handling of their own: a coordinate that leaves the 16-bit
// range ends the command with the error, the records made so far stay and the pen is not restored.
// Pictures and page numbers skip a failing step, as the figure commands do.
#include "preview/engine/clsvPreview.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"

#include <cmath>
#include <exception>

using namespace platform::runtime;
using namespace PreviewGlobals;

namespace {

constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr float kBox = 1;
constexpr float kFilledBox = 2;

// a + b as a 16-bit twip value; error 6 when it leaves the range.
int16_t add16(int32_t a, int32_t b)
{
    return CInt(a + b);
}

// A fifth of a size, rounded to the nearest twip: the check box face's offset from its shadow.
int16_t fifth(int16_t size)
{
    return CInt(size / 5.0);
}

} // namespace

// Stores the pen as it has been filled in, then continues with a fresh pen restored from the snapshot
// taken before the command, one record further on. Every step is tried; no sort key is set.
void clsvPreview::StoreUnsortedRecord(clsPreviewLine&& snapshot)
{
    // A refused key is the one failure of these steps: the record is lost, the pen goes on.
    skipOnError([&] { colPreviewLines().Add(vCurrentLine, PreviewLineKeyText(pen().nPage, pen().nCount).view()); });
    vCurrentLine = NewPreviewLine();
    *vCurrentLine = std::move(snapshot);
    skipOnError([&] { pen().nCount = CInt(int32_t(pen().nCount) + 1); });
}

// Shadow (3D only), white face and black frame a fifth of the size up and left of the shadow, and the
// cross when checked: two to five LINE records in that order.
void clsvPreview::DrawCheckBox(int16_t nX, int16_t nY, int16_t nWidth, int16_t nHeight, bool bValue, bool b3D)
{
    const int16_t oldX = CurrentX();
    const int16_t oldY = CurrentY();
    const int32_t oldColor = ForeColor();

    setCurrentX(nX);
    setCurrentY(nY);
    if (b3D)
        TraceLine(nX, nY, add16(nX, nWidth), add16(nY, nHeight), Variant(kBlack), Variant(kFilledBox));

    const int16_t dx = fifth(nWidth);
    const int16_t dy = fifth(nHeight);
    setForeColor(kWhite);
    const int16_t left = add16(nX, -dx);
    setCurrentX(left);
    const int16_t top = add16(nY, -dy);
    setCurrentY(top);
    const int16_t right = add16(left, nWidth);
    const int16_t bottom = add16(top, nHeight);
    TraceLine(left, top, right, bottom, Variant(kWhite), Variant(kFilledBox));
    TraceLine(left, top, right, bottom, Variant(kBlack), Variant(kBox));
    if (bValue) {
        // No style: the pen's line option, a plain line.
        TraceLine(left, top, right, bottom, Variant(kBlack));
        TraceLine(left, bottom, right, top, Variant(kBlack));
    }

    setCurrentX(oldX);
    setCurrentY(oldY);
    setForeColor(oldColor);
}

// The ring of radius dWidth around (nX, nY) and, when selected, the dot: concentric circles of radius
// 1, 5, 9, ... up to a third of the ring's radius. The pen keeps the solid one-twip line it is given.
void clsvPreview::DrawRadio(int16_t nX, int16_t nY, double dWidth, bool bValue)
{
    const int16_t oldX = CurrentX();
    const int16_t oldY = CurrentY();
    const int32_t oldColor = ForeColor();

    setDrawWidth(1);
    setDrawStyle(0);
    setCurrentX(nX);
    setCurrentY(nY);
    const Variant black(kBlack);
    const Variant noAngle = Variant::missing();
    const Variant aspect(1.0f);
    TraceCircle(nX, nY, CSng(dWidth), black, noAngle, noAngle, aspect);
    if (bValue) {
        const double limit = std::floor(dWidth / 3.0);
        for (int16_t r = 1; r <= limit; r = add16(r, 4))
            TraceCircle(nX, nY, float(r), black, noAngle, noAngle, aspect);
    }

    setCurrentX(oldX);
    setCurrentY(oldY);
    setForeColor(oldColor);
}

// A black box from the printable origin to the cached printable size less the margins. A document
// without an orientation becomes portrait first, which also computes that size.
void clsvPreview::DrawPageBorder()
{
    if (pen().nOrientation == 0)
        setOrientation(1);
    TraceLine(0, 0, CInt(nPrintableWidth - int32_t(nMarginWidth)), CInt(nPrintableHeight - int32_t(nMarginHeight)),
              Variant(kBlack), Variant(kBox));
}

// A BITMAP record naming the picture file, with its top-left corner at (nX, nY). The file is read only
// when a page is drawn or printed; the name is kept as given. An empty or blank name records nothing.
void clsvPreview::DrawPicture(const QString& sPicture, int16_t nX, int16_t nY)
{
    int16_t oldX = 0;
    int16_t oldY = 0;
    skipOnError([&] {
        oldX = pen().nCurrentX;
        oldY = pen().nCurrentY;
    });
    const auto restore = [&] {
        skipOnError([&] {
            pen().nCurrentX = oldX;
            pen().nCurrentY = oldY;
        });
    };
    skipOnError([&] {
        pen().nCurrentX = nX;
        pen().nCurrentY = nY;
    });
    if (TrimBlanks(sPicture).isEmpty()) {
        restore();
        return;
    }

    clsPreviewLine snapshot = PenSnapshot(pen());
    skipOnError([&] {
        pen().sText = sPicture;
        pen().sSystem = QStringLiteral("BITMAP");
    });
    StoreUnsortedRecord(std::move(snapshot));
    restore();
}

// The pen's page number as a text record in Times New Roman 15, black on no background, at the top or
// the bottom and at the left, the right or the centre of the page. Its place is measured in the pen's
// font; the pen itself comes back unchanged, one record further on.
void clsvPreview::PrintPageNumber(int32_t vAlignVert, int32_t vAlignHoriz)
{
    clsPreviewLine snapshot = PenSnapshot(pen());

    QString s;
    skipOnError([&] { s = QString::number(CInt(int32_t(pen().nPage) + 1)); });

    int16_t y = 0;
    skipOnError([&] {
        if (vAlignVert == 0)
            y = CInt(nMarginHeight / 2.0);
        else
            y = CInt(double(Height()) - 2.0 * TextHeightPreview(s) - nMarginHeight / 2.0);
    });

    int16_t x = 0;
    skipOnError([&] {
        const int32_t w = TextWidthPreview(s);
        if (vAlignHoriz == 0)
            x = CInt(w);
        else if (vAlignHoriz == 1)
            x = CInt(nPrintableWidth - int32_t(nMarginWidth) - 2 * w);
        else
            x = CInt(double(nPrintableWidth - int32_t(nMarginWidth) - w) / 2.0);
    });

    // Page, count and the page set-up fields stay as the pen has them.
    skipOnError([&] {
        clsPreviewLine& p = pen();
        p.nCurrentX = x;
        p.nCurrentY = y;
        p.sFontName = QStringLiteral("Times New Roman");
        p.dFontSize = 15;
        p.bFontBold = false;
        p.bFontUnderline = false;
        p.bFontItalic = false;
        p.bFontStrikeThru = false;
        p.nDrawWidth = 1;
        p.nDrawStyle = 0;
        ClearFigureFields(p);
        p.sText = s;
    });
    StoreUnsortedRecord(std::move(snapshot));
}
