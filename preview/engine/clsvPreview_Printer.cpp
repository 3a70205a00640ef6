// Printing: the stored records replayed on the printer. The whole document goes out as one print job
// (Printer_Collection, from EndDocument), one page as one job (PrintPage), or the pages of a range text
// each as its own job (PrintPageRange). Positions move by half the non-printable margins exactly as on
// the preview canvas.
//
// While printing, a progress window shows a message and the page being printed: the print-setup
// dialog when it is loaded (printing was started from it), otherwise the wait window.
//
// Every step that fails is skipped. Printer_Collection reports a failure while it reads the
// document, opens the first page or lets the window events run: it closes the progress window and
// shows the error's description, then printing goes on. A job that did not go out (the printer
// could not start it, write it or hand it on) is reported the same way by every way in, and a
// document that was to be cleared after its print stays: it may be the host's only copy.
#include "preview/engine/clsvPreview.h"

#include "platform/forms/Form.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Picture.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/DoEvents.h"
#include "platform/runtime/Errors.h"
#include "platform/win32/gdi32.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/RotateText_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmPreview.h"
#include "preview/window/frmWait.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace platform::runtime;
using namespace PreviewGlobals;
namespace forms = platform::forms;
using platform::printing::Printer;

namespace {

// The print-setup dialog: its outer height, and the height that brings its progress labels (just
// below its normal area) into view.
const QString kPrinterSetupForm = QStringLiteral("frmPrinterSetup");
constexpr float kSetupHeight = 5550;
constexpr float kSetupProgressHeight = 6135;

// The highest page number a range can name: page indexes are 16-bit.
constexpr int32_t kMaxPageNumber = 32767;
// Where a long run of digits stops growing: beyond any page.
constexpr int64_t kSaturated = int64_t(1) << 40;

// A print-wide bin from 1 to 14 takes the place of every record's bin.
bool printBinOverrides()
{
    return nPrintPaperBin >= 1 && nPrintPaperBin <= 14;
}

int16_t binFor(const clsPreviewLine& line)
{
    return printBinOverrides() ? nPrintPaperBin : line.nPaperBin;
}

// A shifted position rounded to a whole twip, halves to the even neighbour.
int32_t wholeTwips(double v)
{
    return CLng(Variant(v));
}

void hourglass(bool on)
{
    skipOnError([on] { forms::Screen::setMousePointer(on ? forms::vbHourglass : forms::vbDefault); });
}

// A failed print, told to the user once the progress window is gone: the error's description, OK
// only.
void reportFailure(const QString& description)
{
    hourglass(false);
    skipOnError([&] { forms::MsgBox(description, forms::vbOKOnly); });
}

// Ends the print job: why it did not go out, or empty.
QString endJob()
{
    if (skipOnError([] { Printer().EndDoc(); }))
        return {};
    return Err().Description;
}

forms::Control* controlNamed(forms::Form& form, const QString& name)
{
    for (forms::Control* c : form.Controls())
        if (c->Name() == name)
            return c;
    return nullptr;
}

// The page numbers a range text lists, as 0-based page indexes in the order listed ("1,3,5-7" gives
// 0, 2, 4, 5, 6; "3,1" gives 2, 0; "2,2" gives 1, 1). Digits build a number; "," ends it; "-" after
// a number opens a range, or closes an open one; every other character is skipped without ending the
// number ("1 2" reads 12). A range whose start lies above its end lists nothing.
//
// Page numbers are 16-bit: a single number above 32767 names no page, and a range lists no page above
// 32767 nor above nLastListedPage (no record can be printed there), so "5-99999" does not turn into
// thousands of empty jobs.
std::vector<int16_t> ParsePageRange(const QString& szRange, int32_t nLastListedPage)
{
    std::vector<int16_t> pages;
    QString number;
    bool bRangeOpen = false;
    int64_t nRangeStart = 0;

    const auto value = [&number] {
        int64_t v = 0;
        for (QChar ch : number)
            v = std::min(kSaturated, v * 10 + (ch.unicode() - u'0'));
        return v;
    };
    const auto addRange = [&](int64_t from, int64_t to) {
        to = std::min<int64_t>(to, std::min(kMaxPageNumber, nLastListedPage));
        for (int64_t p = from; p <= to; ++p)
            pages.push_back(int16_t(p - 1));
    };
    const auto closeNumber = [&] {
        if (number.isEmpty())
            return;
        const int64_t v = value();
        if (bRangeOpen) {
            addRange(nRangeStart, v);
            bRangeOpen = false;
            nRangeStart = 0;
        } else if (v <= kMaxPageNumber) {
            pages.push_back(int16_t(v - 1));
        }
    };

    for (QChar ch : szRange) {
        if (ch >= u'0' && ch <= u'9') {
            number.append(ch);
        } else if (ch == u',') {
            closeNumber();
            number.clear();
        } else if (ch == u'-') {
            if (number.isEmpty())
                continue;
            if (bRangeOpen) {
                addRange(nRangeStart, value());
                bRangeOpen = false;
                nRangeStart = 0;
            } else {
                bRangeOpen = true;
                nRangeStart = value();
            }
            number.clear();
        }
    }
    closeNumber();
    return pages;
}

} // namespace

// The window that shows the progress of a print: the print-setup dialog when it is among the loaded
// windows (it grows to show its two progress labels), else the wait window, shown modeless.
class clsvPreview::ProgressWindow {
public:
    void choose()
    {
        m_dialog = nullptr;
        for (forms::Form* form : forms::allForms()) {
            if (form->Name() == kPrinterSetupForm && form->isLoaded()) {
                m_dialog = form;
                break;
            }
        }
        if (m_dialog)
            skipOnError([this] { m_dialog->setHeight(kSetupProgressHeight); });
    }

    void setMessage()
    {
        skipOnError([this] {
            if (forms::Control* label = message())
                label->setCaption(Traduct_Module::TranslateText(QStringLiteral("Please wait : Printing@69")));
        });
    }

    // The page label of a 0-based page index.
    void setPage(int32_t nPageIndex)
    {
        skipOnError([this, nPageIndex] {
            if (forms::Control* label = page())
                label->setCaption(Traduct_Module::TranslateText(QStringLiteral("Page@5")) + QLatin1Char(' ')
                                  + QString::number(nPageIndex + 1));
        });
    }

    void show()
    {
        if (!m_dialog)
            skipOnError([] { frmWait::instance().Show(forms::vbModeless); });
    }

    void close()
    {
        if (m_dialog) {
            forms::Form* dialog = m_dialog;
            skipOnError([dialog] {
                if (dialog->isLoaded())
                    dialog->setHeight(kSetupHeight);
            });
        } else {
            skipOnError([] {
                if (frmWait::instance().isLoaded())
                    frmWait::instance().Unload();
            });
        }
    }

private:
    forms::Control* message()
    {
        if (m_dialog)
            return controlNamed(*m_dialog, QStringLiteral("lbMessage"));
        return &frmWait::instance().lbMessage;
    }
    forms::Control* page()
    {
        if (m_dialog)
            return controlNamed(*m_dialog, QStringLiteral("lbPage"));
        return &frmWait::instance().lbPage;
    }

    forms::Form* m_dialog = nullptr;
};

void clsvPreview::Printer_Collection(bool bKeep, bool bEndJob)
{
    PreviewLineCollection& lines = colPreviewLines();
    ProgressWindow progress;
    int16_t nCurrentPage = 0;
    int16_t nLastBin = 0;

    // A failure while reading the document, opening the first page or running the window events is
    // shown to the user; printing then goes on.
    const auto reported = [&](const std::function<void()>& step) {
        if (skipOnError(step))
            return;
        const QString description = Err().Description;
        progress.close();
        reportFailure(description);
    };

    bool bEmpty = false;
    reported([&] { bEmpty = lines.Count() == 0; });
    if (bEmpty)
        return;
    hourglass(true);
    reported([&] {
        const clsPreviewLinePtr first = lines.Item(1);
        nCurrentPage = first->nPage;
        nLastBin = first->nPaperBin;
    });
    skipOnError([&] { Printer().setPaperBin(binFor(*lines.Item(1))); });
    reported([&] { Printer_StartPage(1); });

    progress.choose();
    progress.setMessage();
    progress.setPage(nCurrentPage);
    progress.show();
    reported([] { DoEvents(); });

    // Records are held by value: the window events at a page change may clear the document, which
    // then simply ends the loop.
    for (int32_t i = 1; i <= lines.Count(); ++i) {
        clsPreviewLinePtr line;
        if (!skipOnError([&] { line = lines.Item(i); }) || !line)
            continue;
        skipOnError([&] { Printer_Line(*line, nCurrentPage, nLastBin, &progress); });
    }

    // The end of the job, the clearing and the closing of the progress window each run even when an
    // earlier one failed: a printer that refuses to end the job must not leave the wait window on
    // the screen or the hourglass up. A job that did not go out is reported, and its document is
    // kept whatever the mode said.
    const QString failure = bEndJob ? endJob() : QString();
    if (!bKeep && failure.isEmpty())
        skipOnError([this] { Destructor(); });
    progress.close();
    hourglass(false);
    if (!failure.isEmpty())
        reportFailure(failure);
}

void clsvPreview::Printer_StartPage(int32_t nPosition)
{
    clsPreviewLinePtr line;
    skipOnError([&] { line = colPreviewLines().Item(nPosition); });

    skipOnError([] { Printer().setFontName(QStringLiteral("Times New Roman")); });
    skipOnError([] { Printer().setFontBold(true); });
    skipOnError([] { Printer().setFontItalic(true); });
    skipOnError([] { Printer().setFontSize(14); });
    skipOnError([] { Printer().setFontCharset(nCharset); });
    if (line) {
        skipOnError([&] { Printer().setOrientation(line->nOrientation); });
        skipOnError([&] { Printer().setPaperBin(binFor(*line)); });
    }
    // One empty line: as the first output after the end of a job it opens the next job and its first
    // page. In a job left open by an earlier print (PREVIEW_PRINTER_KEEP_OPEN) it goes onto the page
    // that print left open, and so does this print's first page, so a host can compose two
    // documents on one sheet.
    skipOnError([] { Printer().Print(); });
}

void clsvPreview::Printer_Line(const clsPreviewLine& line, int16_t& nCurrentPage, int16_t& nLastBin,
                               ProgressWindow* progress)
{
    if (line.nPage != nCurrentPage) {
        nCurrentPage = line.nPage;
        skipOnError([] { Printer().NewPage(); });
        if (progress) {
            progress->setPage(nCurrentPage);
            skipOnError([] { DoEvents(); });
        }
        // The orientation stays the job's; the bin follows the page's first record.
        if (!printBinOverrides() && line.nPaperBin != nLastBin) {
            nLastBin = line.nPaperBin;
            skipOnError([&] { Printer().setPaperBin(nLastBin); });
        }
    }

    const double halfWidth = nMarginWidth / 2.0;
    const double halfHeight = nMarginHeight / 2.0;
    const QString& kind = line.sSystem;
    platform::printing::PrinterObject& printer = Printer();

    const auto setBackColor = [&] {
        skipOnError([&] { platform::win32::SetBkColor(int64_t(printer.hDC()), uint32_t(line.nBackColor)); });
    };
    const auto setPen = [&] {
        skipOnError([&] { printer.setDrawWidth(line.nDrawWidth); });
        skipOnError([&] { printer.setDrawStyle(line.nDrawStyle); });
    };

    if (kind.isEmpty()) {
        const double x = halfWidth + line.nCurrentX;
        const double y = halfHeight + line.nCurrentY;
        if (line.nTextRotation != 0) {
            skipOnError([&] { printer.setForeColor(line.nForeColor); });
            setBackColor();
            skipOnError([&] {
                RotateText_Module::DrawRotatedLineOnPrinter(printer, wholeTwips(x), wholeTwips(y), line);
            });
            return;
        }
        // The character set stays the one Printer_StartPage gave the printer font.
        skipOnError([&] { printer.setFontName(TrimBlanks(line.sFontName)); });
        skipOnError([&] { printer.setFontSize(line.dFontSize); });
        skipOnError([&] { printer.setFontBold(line.bFontBold); });
        skipOnError([&] { printer.setFontUnderline(line.bFontUnderline); });
        skipOnError([&] { printer.setFontItalic(line.bFontItalic); });
        skipOnError([&] { printer.setFontStrikethru(line.bFontStrikeThru); });
        skipOnError([&] { printer.setFontTransparent(true); });
        skipOnError([&] { printer.setForeColor(line.nForeColor); });
        setBackColor();
        skipOnError([&] { printer.setCurrentX(float(x)); });
        skipOnError([&] { printer.setCurrentY(float(y)); });
        // Text that starts beyond the sheet is not sent to the printer.
        skipOnError([&] {
            if (printer.CurrentY() <= printer.Height() && printer.CurrentX() <= printer.Width())
                printer.Print(line.sText);
        });
        return;
    }

    const double x1 = float(halfWidth + line.nX1);
    const double y1 = float(halfHeight + line.nY1);
    if (kind == QLatin1String("LINE")) {
        setPen();
        const double x2 = float(halfWidth + line.nX2);
        const double y2 = float(halfHeight + line.nY2);
        const auto shape = line.sOptionLine == 1.0f   ? platform::printing::LineShape::Box
                           : line.sOptionLine == 2.0f ? platform::printing::LineShape::FilledBox
                                                      : platform::printing::LineShape::Line;
        skipOnError([&] { printer.Line(x1, y1, x2, y2, line.nForeColor, shape); });
    } else if (kind == QLatin1String("CIRCLE")) {
        setPen();
        skipOnError([&] {
            printer.Circle(x1, y1, line.sRadius, line.nForeColor, double(line.nX2), double(line.nY2),
                           double(line.sOptionLine));
        });
    } else if (kind == QLatin1String("PSET")) {
        setPen();
        skipOnError([&] { printer.PSet(x1, y1, line.nForeColor); });
    } else if (kind == QLatin1String("BITMAP")) {
        const double x = halfWidth + line.nCurrentX;
        const double y = halfHeight + line.nCurrentY;
        forms::PictureBox* holder = nullptr;
        skipOnError([&] { holder = &frmPreview::instance().PictList; });
        if (!holder)
            return;
        skipOnError([&] { holder->setPicture(forms::LoadPicture(line.sText)); });
        skipOnError([&] { Preview_Module::PrinterPaintPicture(holder->picture(), CInt(Variant(x)), CInt(Variant(y))); });
        skipOnError([&] { holder->setPicture(forms::Picture()); });
    }
}

void clsvPreview::PrintPage(int16_t page)
{
    const QString failure = Printer_PageJob(page);
    if (!failure.isEmpty())
        reportFailure(failure);
}

QString clsvPreview::Printer_PageJob(int16_t page)
{
    PreviewLineCollection& lines = colPreviewLines();
    bool bEmpty = false;
    skipOnError([&] { bEmpty = lines.Count() == 0; });
    if (bEmpty)
        return {};
    hourglass(true);

    ProgressWindow progress;
    progress.choose();
    progress.setMessage();
    progress.setPage(page);
    progress.show();
    skipOnError([] { DoEvents(); });

    // The page's records, found by walking the whole document; they all share the page, so no page
    // change happens.
    bool bFirst = true;
    int16_t nCurrentPage = page;
    int16_t nLastBin = 0;
    for (int32_t i = 1; i <= lines.Count(); ++i) {
        clsPreviewLinePtr line;
        if (!skipOnError([&] { line = lines.Item(i); }) || !line || line->nPage != page)
            continue;
        if (bFirst) {
            bFirst = false;
            nLastBin = line->nPaperBin;
            skipOnError([&] { Printer_StartPage(i); });
        }
        skipOnError([&] { Printer_Line(*line, nCurrentPage, nLastBin, nullptr); });
    }

    const QString failure = endJob();
    progress.close();
    hourglass(false);
    return failure;
}

void clsvPreview::PrintPageRange(const QString& szRange)
{
    PreviewLineCollection& lines = colPreviewLines();
    bool bEmpty = false;
    skipOnError([&] { bEmpty = lines.Count() == 0; });
    if (bEmpty)
        return;

    // No range: every page in one job, the document kept, with no print-wide bin (the pages take
    // their own bins, and the print-wide bin is -1 afterwards).
    if (TrimBlanks(szRange).isEmpty()) {
        skipOnError([this] { EndDocument(Variant(PREVIEW_PRINTER_KEEP)); });
        return;
    }

    hourglass(true);
    ProgressWindow progress;
    progress.choose();

    // A range never lists pages beyond the last page that holds a record.
    int32_t nLastListedPage = 0;
    for (int32_t i = 1; i <= lines.Count(); ++i)
        skipOnError([&] { nLastListedPage = std::max<int32_t>(nLastListedPage, lines.Item(i)->nPage + 1); });
    const std::vector<int16_t> pages = ParsePageRange(szRange, nLastListedPage);

    progress.setMessage();
    progress.show();
    skipOnError([] { DoEvents(); });
    // A page whose job did not go out ends the range: the pages after it would fail alike, each
    // with its own message and wait.
    QString failure;
    for (const int16_t entry : pages) {
        progress.setPage(entry);
        skipOnError([] { DoEvents(); });
        skipOnError([&] { failure = Printer_PageJob(entry); });
        if (!failure.isEmpty())
            break;
    }
    progress.close();
    hourglass(false);
    if (!failure.isEmpty())
        reportFailure(failure);
}
