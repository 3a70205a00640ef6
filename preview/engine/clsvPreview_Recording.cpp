// Recording: the figure commands, text with word wrap, new pages and the end of the document.
#include "preview/engine/clsvPreview.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace platform::runtime;
using namespace PreviewGlobals;

namespace {

inline bool present(const platform::runtime::Variant& v) { return !v.isMissing(); }

// CInt of a whole number: error 6 outside the 16-bit range.
inline int16_t toInteger(int32_t v)
{
    if (!std::in_range<int16_t>(v))
        raiseError(errOverflow);
    return static_cast<int16_t>(v);
}

// PenSnapshot of a text record, without the text, which the fresh pen does not keep: the text is
// left out of the copy rather than copied and dropped again.
clsPreviewLine SnapshotWithoutText(clsPreviewLine& record)
{
    QString text = std::move(record.sText);
    try {
        clsPreviewLine snapshot = PenSnapshot(record);
        record.sText = std::move(text);
        return snapshot;
    } catch (...) {
        record.sText = std::move(text);
        throw;
    }
}

// True when PenSnapshot would keep a text record's font name and (empty) kind as they are: a name of
// at most the stored width with no blank at either end.
bool SnapshotKeepsTexts(const clsPreviewLine& record)
{
    const QString& face = record.sFontName;
    return record.sSystem.isEmpty() && face.size() <= StructuredRecord::FontNameWidth &&
           (face.isEmpty() || (face.front() != u' ' && face.back() != u' '));
}

// The fresh pen restored from a text record whose texts the snapshot keeps: the record as it is, less
// its text, paper bin and sort key, copied straight into the fresh pen's room. The text and the key
// are left out of the copy rather than copied and dropped again.
void RestoreTextPen(clsPreviewLine& record, clsPreviewLine& fresh) noexcept
{
    QString text = std::move(record.sText);
    QString key = std::move(record.sKey);
    fresh = record;
    record.sText = std::move(text);
    record.sKey = std::move(key);
    fresh.nPaperBin = 0;
}

} // namespace

// The steps after a figure record has been filled in; `snapshot` is the pen as it was before the
// command. Every step is tried: a record refused for its key is lost, while the pen is still replaced
// by a fresh one restored from the snapshot and its count still advances.
void clsvPreview::StoreFigure(clsPreviewLine&& snapshot)
{
    pen().setSortKey(pen().nPage, pen().nCurrentY);
    StoreUnsortedRecord(std::move(snapshot));
}

void clsvPreview::TraceLine(int16_t nDebutX, int16_t nDebutY, int16_t nFinX, int16_t nFinY,
                            const Variant& vColor, const Variant& vStyle)
{
    clsPreviewLine snapshot = PenSnapshot(pen());
    clsPreviewLine& p = pen();
    p.sText.clear();
    p.sSystem = QStringLiteral("LINE");
    p.nX1 = nDebutX;
    p.nY1 = nDebutY;
    p.nX2 = nFinX;
    p.nY2 = nFinY;
    if (present(vColor))
        skipOnError([&] { p.nForeColor = CLng(vColor); });
    if (present(vStyle))
        skipOnError([&] { p.sOptionLine = CSng(vStyle); });
    StoreFigure(std::move(snapshot));
}

void clsvPreview::TracePSet(int16_t nX, int16_t nY, const Variant& vColor)
{
    clsPreviewLine snapshot = PenSnapshot(pen());
    clsPreviewLine& p = pen();
    p.sText.clear();
    p.sSystem = QStringLiteral("PSET");
    p.nX1 = nX;
    p.nY1 = nY;
    if (present(vColor))
        skipOnError([&] { p.nForeColor = CLng(vColor); });
    StoreFigure(std::move(snapshot));
}

void clsvPreview::TraceCircle(int16_t nX, int16_t nY, float sRadius, const Variant& vColor,
                              const Variant& vStart, const Variant& vEnd, const Variant& vAspect)
{
    clsPreviewLine snapshot = PenSnapshot(pen());
    clsPreviewLine& p = pen();
    p.sText.clear();
    p.sSystem = QStringLiteral("CIRCLE");
    p.nX1 = nX;
    p.nY1 = nY;
    p.sRadius = sRadius;
    if (present(vColor))
        skipOnError([&] { p.nForeColor = CLng(vColor); });
    // The angles are kept as whole radians; without both of them the circle is whole.
    if (present(vStart) && present(vEnd)) {
        skipOnError([&] { p.nX2 = CInt(vStart); });
        skipOnError([&] { p.nY2 = CInt(vEnd); });
    } else {
        p.nX2 = 0;
        p.nY2 = 0;
    }
    if (present(vAspect))
        skipOnError([&] { p.sOptionLine = CSng(vAspect); });
    StoreFigure(std::move(snapshot));
}

void clsvPreview::NewPages(const Variant& vPaperBin)
{
    // The bin rides on the next record only.
    if (present(vPaperBin))
        skipOnError([&] { pen().nPaperBin = CInt(vPaperBin); });
    skipOnError([&] { pen().nPage = CInt(int32_t(pen().nPage) + 1); });
    pen().nCount = 0;
    pen().nCurrentX = 0;
    pen().nCurrentY = 0;
    skipOnError([] { nLastPage = CInt(int32_t(nLastPage) + 1); });
}

// Records the text at the pen and moves the pen down one line per record. With word wrap on, a text
// wider than the room left on the line is cut after break characters into several records. The first
// failure ends the command; the records stored so far stay.
void clsvPreview::Preview(const Variant& vNewValue)
{
    // The pen stored as the record; the fresh pen that replaces it is returned.
    const auto storePen = [this]() -> clsPreviewLine& {
        clsPreviewLine& record = *vCurrentLine;
        record.setSortKey(record.nPage, record.nCurrentY);
        const clsPreviewLinePtr& stored =
            colPreviewLines().AddRecord(std::move(vCurrentLine), record.nPage, record.nCount);
        try {
            vCurrentLine = NewPreviewLine();
        } catch (...) {
            vCurrentLine = stored;
            throw;
        }
        return *vCurrentLine;
    };
    // One record: the pen becomes the record, and a fresh pen restored from its snapshot (without the
    // text) goes on one line lower. A refused key leaves the pen holding the text; a line advance
    // beyond 16 bits leaves the record stored and the pen's y and count as they were.
    const auto store = [&](const QString& piece) {
        clsPreviewLine& record = pen();
        record.sText = piece;
        record.sSystem.clear();
        clsPreviewLine* fresh;
        if (SnapshotKeepsTexts(record)) {
            // Mostly the snapshot is the record itself, less what the fresh pen drops.
            fresh = &storePen();
            RestoreTextPen(record, *fresh);
        } else {
            clsPreviewLine snapshot = SnapshotWithoutText(record);
            fresh = &storePen();
            *fresh = std::move(snapshot);
        }
        fresh->nCurrentY = toInteger(int32_t(fresh->nCurrentY) + TextHeightPreview(QStringLiteral("A")));
        fresh->nCount = toInteger(int32_t(fresh->nCount) + 1);
    };
    stopOnError([&] {
        // A text argument is taken as it is (what CStr gives for it) without the conversion's locale.
        const QString text = !present(vNewValue) ? pen().sText
                             : vNewValue.isString() ? vNewValue.stringRef()
                                                    : CStr(vNewValue);
        if (!bWordWrap || !TextOverflows(text)) {
            store(text);
            return;
        }
        const int32_t length = static_cast<int32_t>(text.size());
        int32_t start = 1;
        for (int32_t i = 1; i <= 9999 && start <= length; ++i)
            store(NextWrapChunk(text, start, length));
    });
}

void clsvPreview::PreviewAlign(const Variant& vNewValue, const Variant& vAlign)
{
    if (present(vNewValue)) {
        int16_t w = 0;
        skipOnError([&] { w = CInt(TextWidthPreview(CStr(vNewValue))); });
        int16_t align = 0;
        if (present(vAlign))
            skipOnError([&] { align = CInt(vAlign); });
        switch (align) {
        case 0:
            setCurrentX(0);
            break;
        case 1:
            // Right alignment leaves two margin widths off the printable width ...
            skipOnError([&] { setCurrentX(CInt(nPrintableWidth - 2 * int32_t(nMarginWidth) - w)); });
            break;
        case 2:
            // ... centring one.
            skipOnError([&] { setCurrentX(CInt(double(nPrintableWidth - nMarginWidth - w) / 2.0)); });
            break;
        default:
            break;
        }
    }
    Preview(vNewValue);
}

// True when the text is wider than the room between the pen and the right edge of the printable
// width.
bool clsvPreview::TextOverflows(const QString& sText)
{
    return TextWidthPreview(sText) > nPrintableWidth - int32_t(pen().nCurrentX);
}

namespace {

inline bool isBreakCharacter(QChar c)
{
    return c == u'\r' || c == u',' || c == u'.' || c == u'-' || c == u' ';
}

} // namespace

// The next piece of a wrapped text from `nStart` (1-based, advanced past the piece): the longest run
// ending at a break character that is narrower than the line, else the shortest such run, else the
// rest of the text. Pieces keep their break character.
//
// A run never measures narrower than a shorter run from the same start, so the runs that fit are
// the shortest ones: the longest of them is found by measuring runs of 1, 2, 4, ... break characters
// until one is too wide, and then halving the gap. Only runs of up to about twice a line are measured,
// not the rest of the text.
QString clsvPreview::NextWrapChunk(const QString& sText, int32_t& nStart, int32_t nLength)
{
    const int32_t limit = nPrintableWidth - 2 * int32_t(nMarginWidth) - int32_t(pen().nCurrentX);
    // The break positions from nStart on (1-based), found as far as the search has asked.
    std::vector<int32_t> breaks;
    int32_t scanned = nStart - 1;
    const auto breakAt = [&](size_t k) -> int32_t {
        while (breaks.size() <= k && scanned < nLength) {
            ++scanned;
            if (isBreakCharacter(sText.at(scanned - 1)))
                breaks.push_back(scanned);
        }
        return k < breaks.size() ? breaks[k] : 0;
    };
    const auto run = [&](int32_t end) { return sText.mid(nStart - 1, end - nStart + 1); };
    const auto fits = [&](int32_t end) { return TextWidthPreview(run(end)) < limit; };

    QString piece;
    if (breakAt(0) == 0) {
        piece = sText.mid(nStart - 1);
    } else if (!fits(breaks[0])) {
        piece = run(breaks[0]);
    } else {
        // Run `fitting` fits; run `tooWide` is too wide or lies past the last break character.
        size_t fitting = 0;
        size_t tooWide = 1;
        while (breakAt(tooWide) != 0 && fits(breaks[tooWide])) {
            fitting = tooWide;
            tooWide = 2 * tooWide + 1;
        }
        tooWide = std::min(tooWide, breaks.size());
        while (tooWide - fitting > 1) {
            const size_t middle = fitting + (tooWide - fitting) / 2;
            if (fits(breaks[middle]))
                fitting = middle;
            else
                tooWide = middle;
        }
        piece = run(breaks[fitting]);
    }
    nStart += static_cast<int32_t>(piece.size());
    return piece;
}

// Ends the document and hands it to the output chosen by `Output` (or vOutput). The pen then goes
// back to the origin of page 0 whatever the output did.
void clsvPreview::EndDocument(const Variant& vOutput, const Variant& vPaperBin)
{
    if (present(vOutput))
        skipOnError([&] { nOutput = CInt(vOutput); });
    skipOnError([&] { nPrintPaperBin = present(vPaperBin) ? CInt(vPaperBin) : int16_t(-1); });
    skipOnError([&] {
        if (pen().nOrientation == 0)
            setOrientation(1);
    });
    skipOnError([&] {
        switch (nOutput) {
        case PREVIEW_PRINTER:
            Printer_Collection(false, true);
            break;
        case PREVIEW_STRUCTURED:
            SaveStructured(false);
            break;
        case PREVIEW_TEXTFILE:
            SaveTextFile(false);
            break;
        case PREVIEW_HTMLFILE:
            SaveHtmlFile(false);
            break;
        case PREVIEW_PRINTER_DIALOG:
            ShowPrintDialog();
            break;
        case PREVIEW_PRINTER_KEEP_OPEN:
            Printer_Collection(true, false);
            break;
        case PREVIEW_PRINTER_KEEP:
            Printer_Collection(true, true);
            break;
        case PREVIEW_STRUCTURED_KEEP:
            SaveStructured(true);
            break;
        case PREVIEW_TEXTFILE_KEEP:
            SaveTextFile(true);
            break;
        case PREVIEW_HTMLFILE_KEEP:
            SaveHtmlFile(true);
            break;
        case PREVIEW_BITMAPFILES:
            SaveBitmapFiles(true);
            break;
        default: // the screen, and any mode the library does not know
            Screen_Collection(true, 0, Variant(true));
            break;
        }
    });
    Class_Initialize();
}
