// Printing: the records replayed on the PDF printer, checked in the PDF files with poppler's tools.
// The PDF printer's sheet is Letter (12240 x 15840 twips) with a quarter inch of margin on every
// side, so records move by 360 twips (18 points) right and down.
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmWait.h"
#include "tests/support/CupsScheduler.h"
#include "tests/support/FullDisk.h"
#include "tests/support/IppProxy.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace PreviewGlobals;
using platform::runtime::Variant;
namespace forms = platform::forms;
namespace printing = platform::printing;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The prompts of the message boxes shown so far, one a line: what a count of them that is off says.
std::string boxPrompts()
{
    QStringList prompts;
    for (const auto& box : forms::testing::msgBoxes())
        prompts << box.Prompt;
    return prompts.join(QLatin1Char('\n')).toStdString();
}

// The text of one page (1-based) of a PDF, blanks and line ends squeezed to single blanks.
QString pageText(const QString& file, int page = 1)
{
    const QString n = QString::number(page);
    return run("pdftotext", {"-f", n, "-l", n, file, "-"}).simplified();
}

int pageCount(const QString& file)
{
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(run("pdfinfo", {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page sizes in points, "612x792" (portrait Letter) or "792x612".
QStringList pageSizes(const QString& file)
{
    const QString info = run("pdfinfo", {"-f", "1", "-l", "9999", file});
    QStringList sizes;
    auto it = QRegularExpression(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+))").globalMatch(info);
    while (it.hasNext()) {
        const auto m = it.next();
        sizes << QString::number(qRound(m.captured(1).toDouble())) + "x" + QString::number(qRound(m.captured(2).toDouble()));
    }
    return sizes;
}

// The box of a word on a page, in points from the page's top-left corner.
std::optional<QRectF> wordBox(const QString& file, const QString& word, int page = 1)
{
    const QString n = QString::number(page);
    const QString html = run("pdftotext", {"-bbox", "-f", n, "-l", n, file, "-"});
    const QRegularExpression re(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    auto it = re.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(5) == word)
            return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return std::nullopt;
}

// One page rendered at 72 dpi: one pixel per point.
QImage renderPage(const QString& file, int page = 1)
{
    const QString out = testenv::makeTempSubdir("render") + "/page";
    const QString n = QString::number(page);
    run("pdftoppm", {"-r", "72", "-f", n, "-l", n, "-png", "-singlefile", file, out});
    return QImage(out + ".png").convertToFormat(QImage::Format_RGB32);
}

int fontCount(const QString& file)
{
    // Two header lines, then one line per font.
    return int(run("pdffonts", {file}).split('\n', Qt::SkipEmptyParts).size()) - 2;
}

class Printing : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testenv::makeTempSubdir("jobs");
        printing::usePdfPrinter(folder);
        doc.KillDoc();
        doc.Constructor();
        doc.setOrientation(1);
        doc.Width();
        doc.Height();
        nPrintPaperBin = -1;
        forms::testing::clearMsgBoxes();
    }

    // A record as the recording commands leave it, added under its key "page/count".
    clsPreviewLine& add(int16_t page, const QString& kind)
    {
        auto line = std::make_shared<clsPreviewLine>();
        int16_t count = 0;
        while (colPreviewLines().Exists(PreviewLineKey(page, count)))
            ++count;
        line->nPage = page;
        line->nCount = count;
        line->sSystem = kind;
        line->nOrientation = 1;
        line->nDrawWidth = 1;
        line->nBackColor = 0xFFFFFF;
        line->sFontName = QStringLiteral("Arial");
        line->dFontSize = 12;
        colPreviewLines().Add(line, PreviewLineKey(page, count));
        if (page > nLastPage)
            nLastPage = page;
        return *line;
    }
    clsPreviewLine& addText(int16_t page, int16_t x, int16_t y, const QString& text)
    {
        clsPreviewLine& l = add(page, QString());
        l.nCurrentX = x;
        l.nCurrentY = y;
        l.sText = text;
        return l;
    }
    clsPreviewLine& addLine(int16_t page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, float option = 0)
    {
        clsPreviewLine& l = add(page, QStringLiteral("LINE"));
        l.nX1 = x1;
        l.nY1 = y1;
        l.nX2 = x2;
        l.nY2 = y2;
        l.sOptionLine = option;
        return l;
    }
    // Pages 0 .. n-1, each with the one text "Sn" (n 1-based).
    void addNumberedPages(int n)
    {
        for (int16_t p = 0; p < n; ++p)
            addText(p, 1440, 1440, "S" + QString::number(p + 1));
    }

    const std::vector<printing::PdfJob>& jobs() { return printing::pdfJobs(); }

    // The texts of every page of every job, one list per job.
    std::vector<QStringList> printed()
    {
        std::vector<QStringList> out;
        for (const printing::PdfJob& job : jobs()) {
            QStringList pages;
            for (int p = 1; p <= pageCount(job.file); ++p)
                pages << pageText(job.file, p);
            out.push_back(pages);
        }
        return out;
    }

    clsvPreview& doc = vPreview();
    QString folder;
};

// A stand-in for the print-setup dialog: printing uses whichever loaded window has that name.
class frmPrinterSetup : public forms::Form {
public:
    frmPrinterSetup() : Form(QStringLiteral("frmPrinterSetup"))
    {
        Move(0, 0, 6000, 5550);
        lbMessage.Move(120, 5600, 3615, 495);
        lbPage.Move(3840, 5600, 2295, 495);
    }
    forms::Label lbMessage{*this, QStringLiteral("lbMessage")};
    forms::Label lbPage{*this, QStringLiteral("lbPage")};
};

// Calls `snap` each time the printing code lets window events run.
class EventSnapshots {
public:
    explicit EventSnapshots(std::function<QString()> snap) : m_snap(std::move(snap))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_seen.isEmpty() || m_seen.last() != m_snap())
                m_seen << m_snap();
        });
        m_timer.start();
    }
    QStringList seen()
    {
        m_timer.stop();
        return m_seen;
    }

private:
    std::function<QString()> m_snap;
    QTimer m_timer;
    QStringList m_seen;
};

} // namespace

// The whole document is one job with one page per document page, the pages in order; mode 0 clears
// the document afterwards, mode 7 keeps it.
TEST_F(Printing, WholeDocumentIsOneJobAndClearsOnlyInModeZero)
{
    for (auto [mode, kept] : {std::pair{PREVIEW_PRINTER_KEEP, true}, std::pair{int16_t(PREVIEW_PRINTER), false}}) {
        printing::usePdfPrinter(testenv::makeTempSubdir("jobs"));
        doc.KillDoc();
        addNumberedPages(3);
        doc.EndDocument(Variant(mode));
        ASSERT_EQ(jobs().size(), 1u) << mode;
        EXPECT_EQ(printed()[0], QStringList({"S1", "S2", "S3"})) << mode;
        EXPECT_EQ(doc.Count(), kept ? 3 : 0) << mode;
        EXPECT_EQ(doc.Output(), kept ? mode : int16_t(PREVIEW_SCREEN)) << mode;
    }
}

// Mode 6 leaves the job open: the next print goes into the same job, its first page onto the page
// left open, its later pages on new pages.
TEST_F(Printing, JobLeftOpenTakesTheNextPrintOntoItsOpenPage)
{
    addText(0, 1440, 1440, "A1");
    addText(1, 1440, 1440, "A2");
    doc.EndDocument(Variant(PREVIEW_PRINTER_KEEP_OPEN));
    EXPECT_EQ(printing::Printer().Page(), 2);

    doc.KillDoc();
    addText(0, 1440, 4320, "B1");
    addText(1, 1440, 1440, "B2");
    doc.EndDocument(Variant(PREVIEW_PRINTER_KEEP));
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(printed()[0], QStringList({"A1", "A2 B1", "B2"}));
    EXPECT_EQ(jobs()[0].pageBins.size(), 3);
}

// Text lands at the record's place plus half the margins, in its font, size and colour (a found
// record keeps its own colour on paper); lines, filled boxes and box outlines as on the canvas.
TEST_F(Printing, TextAndFiguresAtTheirPlaceOnTheSheet)
{
    clsPreviewLine& text = addText(0, 1440, 2880, "Placed");
    text.nForeColor = 0xFF0000;  // blue
    text.dFontSize = 24;
    nFoundLine = text.nCount;
    // Lines 12 pixels of 600 dpi wide: 1.44 points.
    addLine(0, 0, 4320, 2880, 4320).nDrawWidth = 12;              // 18..162 pt at y 234 pt
    addLine(0, 4320, 4320, 5760, 5760, 2).nDrawWidth = 12;        // filled: 234..306 pt square
    addLine(0, 7200, 4320, 8640, 5760, 1).nDrawWidth = 12;        // outline: 378..450 pt square
    addLine(0, 10080, 4320, 11520, 5760, 1.5f).nDrawWidth = 12;   // other options: a plain diagonal
    doc.EndDocument(Variant(PREVIEW_PRINTER));
    ASSERT_EQ(jobs().size(), 1u);
    const QString file = jobs()[0].file;

    const auto box = wordBox(file, "Placed");
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->left(), 90, 1.5);      // (360 + 1440) / 20
    EXPECT_NEAR(box->top(), 162, 4);        // (360 + 2880) / 20: the top of the text's cell
    EXPECT_NEAR(box->height(), 24 * 1.15, 4);

    const QImage img = renderPage(file);
    ASSERT_EQ(img.size(), QSize(612, 792));
    const auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    const QRgb ink = img.pixel(int(box->left() + 3), int(box->center().y()));
    bool blue = false;
    for (int x = int(box->left()); x < int(box->right()) && !blue; ++x)
        for (int y = int(box->top()); y < int(box->bottom()) && !blue; ++y) {
            const QRgb p = img.pixel(x, y);
            blue = qBlue(p) > 200 && qRed(p) < 80 && qGreen(p) < 80;
        }
    EXPECT_TRUE(blue) << std::hex << ink;

    EXPECT_TRUE(dark(30, 234) && dark(150, 234));
    EXPECT_FALSE(dark(30, 231) || dark(30, 237) || dark(170, 234));
    EXPECT_TRUE(dark(270, 270));                     // inside the filled box
    EXPECT_TRUE(dark(378, 300) && dark(414, 234));   // the outline's sides
    EXPECT_FALSE(dark(414, 270));                    // and its empty inside
    EXPECT_TRUE(dark(558, 270));                     // the diagonal's middle
    EXPECT_FALSE(dark(522, 300));                    // not a box
}

// A text record that starts beyond the sheet is not sent at all (no font reaches the PDF); a rotated
// text at the same place is sent, and reaches into the page.
TEST_F(Printing, TextBeyondTheSheetIsDroppedButRotatedTextIsSent)
{
    addText(0, 1440, 32000, "Dropped");
    doc.EndDocument(Variant(PREVIEW_PRINTER));
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(fontCount(jobs()[0].file), 0);

    clsPreviewLine& upward = addText(0, 1440, 15600, "Rotated text runs upward");
    upward.nTextRotation = 90;
    doc.EndDocument(Variant(PREVIEW_PRINTER));
    ASSERT_EQ(jobs().size(), 2u);
    EXPECT_EQ(fontCount(jobs()[1].file), 1);
    EXPECT_TRUE(pageText(jobs()[1].file).contains("upward"));
}

// The whole job keeps the first record's orientation; one page printed alone takes its own.
TEST_F(Printing, OrientationOfTheJob)
{
    addText(0, 720, 720, "Wide").nOrientation = 2;
    addText(1, 720, 720, "Tall").nOrientation = 1;
    doc.EndDocument(Variant(PREVIEW_PRINTER_KEEP));
    doc.PrintPage(1);
    doc.PrintPage(0);
    ASSERT_EQ(jobs().size(), 3u);
    EXPECT_EQ(pageSizes(jobs()[0].file), QStringList({"792x612", "792x612"}));
    EXPECT_EQ(pageSizes(jobs()[1].file), QStringList({"612x792"}));
    EXPECT_EQ(pageSizes(jobs()[2].file), QStringList({"792x612"}));
    EXPECT_EQ(pageText(jobs()[2].file), "Wide");
}

// Each page takes its first record's bin when it differs from the last bin set (a bin the printer
// lacks, such as 0, leaves the previous one); a print-wide bin from 1 to 14 overrides them all.
TEST_F(Printing, PaperBinsFollowThePagesUnlessThePrintGivesOne)
{
    const int16_t firstBins[] = {1, 0, 2, 2, 4};
    for (int16_t p = 0; p < 5; ++p) {
        addText(p, 720, 720, "first").nPaperBin = firstBins[p];
        addText(p, 720, 1440, "second").nPaperBin = 3;  // not a page's first record: never used
    }
    const QList<int16_t> fromRecords{1, 1, 2, 2, 4};
    for (auto [printBin, expected] : {std::pair{int16_t(-1), fromRecords}, std::pair{int16_t(0), fromRecords},
                                      std::pair{int16_t(15), fromRecords},
                                      std::pair{int16_t(7), QList<int16_t>(5, 7)}}) {
        printing::usePdfPrinter(testenv::makeTempSubdir("jobs"));
        doc.EndDocument(Variant(PREVIEW_PRINTER_KEEP), Variant(printBin));
        ASSERT_EQ(jobs().size(), 1u);
        EXPECT_EQ(jobs()[0].pageBins, expected) << printBin;
    }

    // One page and a range take the print-wide bin as well. The empty range prints every page in one
    // job with no print-wide bin: the pages take their own, the print-wide bin goes back to -1, and
    // the document stays.
    printing::usePdfPrinter(testenv::makeTempSubdir("jobs"));
    nPrintPaperBin = 5;
    doc.PrintPage(2);
    doc.PrintPageRange("1,4");
    ASSERT_EQ(jobs().size(), 3u);
    for (size_t j = 0; j < 3; ++j)
        EXPECT_EQ(jobs()[j].pageBins, QList<int16_t>({5})) << j;
    for (int16_t bin : {int16_t(3), int16_t(5)}) {
        printing::usePdfPrinter(testenv::makeTempSubdir("jobs"));
        nPrintPaperBin = bin;
        doc.PrintPageRange(" ");
        ASSERT_EQ(jobs().size(), 1u) << bin;
        EXPECT_EQ(jobs()[0].pageBins, fromRecords) << bin;
        EXPECT_EQ(nPrintPaperBin, -1) << bin;
        EXPECT_EQ(doc.Count(), 10) << bin;
    }

    // Printed alone, a page takes its own first record's bin.
    nPrintPaperBin = -1;
    doc.PrintPage(4);
    EXPECT_EQ(jobs().back().pageBins, QList<int16_t>({4}));
}

// The range text: each listed page is its own job, in the order listed.
TEST_F(Printing, PageRangesPrintEachListedPageAsItsOwnJob)
{
    addNumberedPages(12);
    const std::pair<const char*, QStringList> cases[] = {
        {"1,3,5-7", {"S1", "S3", "S5", "S6", "S7"}},
        {"3,1", {"S3", "S1"}},
        {"2,2", {"S2", "S2"}},
        {"1-3-5", {"S1", "S2", "S3", "S5"}},
        {"5-,7", {"S5", "S6", "S7"}},
        {"-4", {"S4"}},
        {"5-", {}},
        {"7-5", {}},
        {"1 2", {"S12"}},          // a blank does not end the number
        {"1a,2.", {"S1", "S2"}},   // other characters are skipped
        {",,,", {}},
        {"0", {}},                 // page index -1: nothing
        {"13", {}},                // beyond the document: nothing
        {"11-99999", {"S11", "S12"}},
        {"99999,2", {"S2"}},       // no page above 32767
    };
    for (const auto& [range, expected] : cases) {
        printing::usePdfPrinter(testenv::makeTempSubdir("jobs"));
        doc.PrintPageRange(QString::fromLatin1(range));
        QStringList pages;
        for (const QStringList& job : printed()) {
            EXPECT_EQ(job.size(), 1) << range;
            pages << job;
        }
        EXPECT_EQ(pages, expected) << range;
        EXPECT_EQ(doc.Count(), 12) << range;
    }
}

// An empty range prints the whole document in one job and keeps it.
TEST_F(Printing, EmptyRangePrintsEverythingInOneJob)
{
    addNumberedPages(3);
    doc.PrintPageRange("");
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(printed()[0], QStringList({"S1", "S2", "S3"}));
    EXPECT_EQ(doc.Count(), 3);
}

// A page without a record opens no job; an empty document shows no progress window either.
TEST_F(Printing, NothingToPrintOpensNoJob)
{
    addNumberedPages(2);
    doc.PrintPage(5);
    doc.PrintPage(-1);
    EXPECT_TRUE(jobs().empty());

    doc.KillDoc();
    doc.EndDocument(Variant(PREVIEW_PRINTER));
    doc.PrintPage(0);
    doc.PrintPageRange("1");
    EXPECT_TRUE(jobs().empty());
    EXPECT_FALSE(frmWait::instance().isLoaded());
}

// Pictures print at their own size at the shifted place; a missing file prints nothing.
TEST_F(Printing, PicturesAtTheirOwnSize)
{
    QImage red(48, 48, QImage::Format_RGB32);   // 48 pixels at 96 dpi: 720 twips, 36 points
    red.fill(Qt::red);
    red.setDotsPerMeterX(3780);
    red.setDotsPerMeterY(3780);
    const QString path = testenv::makeTempSubdir("pictures") + "/red.png";
    ASSERT_TRUE(red.save(path));
    add(0, "BITMAP").sText = QDir::cleanPath(testenv::tempDir() + "/none.png");
    clsPreviewLine& pic = add(0, "BITMAP");
    pic.sText = path;
    pic.nCurrentX = 1440;
    pic.nCurrentY = 1440;
    addText(0, 0, 0, "after");
    doc.EndDocument(Variant(PREVIEW_PRINTER));
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(pageText(jobs()[0].file), "after");

    const QImage img = renderPage(jobs()[0].file);
    const auto isRed = [&](int x, int y) {
        const QRgb p = img.pixel(x, y);
        return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
    };
    EXPECT_TRUE(isRed(91, 91) && isRed(125, 125));   // (360 + 1440) / 20 = 90 .. 126
    EXPECT_FALSE(isRed(88, 108) || isRed(128, 108) || isRed(108, 88) || isRed(108, 128));
}

// The wait window shows the printing message and follows the pages of the job from its first
// record's page; it is unloaded at the end.
TEST_F(Printing, WaitWindowFollowsThePages)
{
    addText(1, 720, 720, "two");
    addText(2, 720, 720, "three");
    addText(3, 720, 720, "four");
    frmWait& wait = frmWait::instance();
    EventSnapshots snapshots([&] {
        return wait.isLoaded() && wait.Visible() ? wait.lbMessage.Caption() + "|" + wait.lbPage.Caption() : QString();
    });
    doc.EndDocument(Variant(PREVIEW_PRINTER));
    EXPECT_EQ(snapshots.seen(), QStringList({"Please wait : Printing|Page 2", "Please wait : Printing|Page 3",
                                             "Please wait : Printing|Page 4"}));
    EXPECT_FALSE(wait.isLoaded());
    EXPECT_EQ(forms::Screen::MousePointer(), forms::vbDefault);
}

// With the print-setup dialog loaded, the dialog grows to show its progress labels while it prints
// and takes its normal height back; the wait window stays away.
TEST_F(Printing, PrintSetupDialogIsTheProgressWindowWhenLoaded)
{
    addNumberedPages(3);
    frmPrinterSetup dialog;
    dialog.Load();
    EventSnapshots snapshots([&] {
        return QString::number(dialog.Height()) + "|" + dialog.lbMessage.Caption() + "|" + dialog.lbPage.Caption()
               + (frmWait::instance().isLoaded() ? "|frmWait" : "");
    });
    doc.PrintPageRange("3,1");
    const QStringList seen = snapshots.seen();
    EXPECT_TRUE(seen.contains("6135|Please wait : Printing|Page 3")) << seen.join(", ").toStdString();
    EXPECT_TRUE(seen.contains("6135|Please wait : Printing|Page 1")) << seen.join(", ").toStdString();
    EXPECT_EQ(seen.filter("frmWait").size(), 0);
    EXPECT_EQ(dialog.Height(), 5550);
    EXPECT_EQ(jobs().size(), 2u);
    dialog.Unload();
}

// Without a printer nothing is printed (text and figures alike), and every print says so once, OK only: the page, the range
// (which stops at its first page), all pages, and the whole document in mode 0, which keeps the
// document since it did not go out. The progress window goes away and the cursor comes back.
TEST_F(Printing, NoPrinterReportsEveryPrintAndKeepsTheDocument)
{
    printing::useNoPrinter();
    addNumberedPages(2);
    addLine(1, 0, 0, 1440, 1440);
    // One answer more than the boxes expected: an unexpected box takes it instead of waiting.
    for (int i = 0; i < 5; ++i)
        forms::testing::answerNextMsgBox(forms::vbOK);
    doc.PrintPage(0);
    doc.PrintPageRange("1-2");
    doc.EndDocument(Variant(PREVIEW_PRINTER_KEEP));
    doc.EndDocument(Variant(PREVIEW_PRINTER));
    EXPECT_EQ(doc.Count(), 3);
    ASSERT_EQ(forms::testing::msgBoxes().size(), 4u);
    EXPECT_EQ(forms::testing::pendingMsgBoxAnswers(), 1);
    for (const forms::testing::MsgBoxRecord& box : forms::testing::msgBoxes()) {
        EXPECT_EQ(box.Prompt, "Printer error");
        EXPECT_EQ(box.Buttons, forms::vbOKOnly);
    }
    EXPECT_FALSE(frmWait::instance().isLoaded());
    EXPECT_EQ(forms::Screen::MousePointer(), forms::vbDefault);
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// A PDF printer that cannot write its file (a full disk, a folder that cannot be made) reports the
// file system's reason, leaves no file behind, and keeps a mode 0 document; once the file can be
// written the same document prints and goes.
TEST_F(Printing, PrintThatCannotBeWrittenIsReportedAndKeepsTheDocument)
{
    testenv::FullDisk disk;
    const QString blocker = testenv::makeTempSubdir("blocked") + "/file";
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        QString folder;
        bool fill;
        QString reason;
    };
    const QString noSpace = disk.mounted() ? "No space left on device" : "File too large";
    // One answer more than the boxes expected: an unexpected box takes it instead of waiting.
    forms::testing::answerNextMsgBox(forms::vbOK);
    for (const Case& c : {Case{"full disk", disk.path(), true, noSpace}, Case{"no folder", blocker + "/jobs", false, "cannot be made"}}) {
        printing::usePdfPrinter(c.folder);
        doc.KillDoc();
        forms::testing::clearMsgBoxes();
        forms::testing::answerNextMsgBox(forms::vbOK);
        for (int i = 0; i < 30; ++i)
            addText(0, 1440, 1440 + 300 * i, "a line of the document that fills the disk");
        if (c.fill)
            disk.fill();
        doc.EndDocument(Variant(int16_t(PREVIEW_PRINTER)));
        disk.release();
        EXPECT_EQ(doc.Count(), 30) << c.name;
        ASSERT_EQ(forms::testing::msgBoxes().size(), 1u) << c.name;
        EXPECT_TRUE(forms::testing::msgBoxes()[0].Prompt.contains(c.reason))
            << c.name << ": " << qPrintable(forms::testing::msgBoxes()[0].Prompt);
        EXPECT_EQ(forms::testing::msgBoxes()[0].Buttons, forms::vbOKOnly) << c.name;
        EXPECT_TRUE(QDir(c.folder).entryList({"print-*"}, QDir::Files).isEmpty()) << c.name;
        EXPECT_FALSE(frmWait::instance().isLoaded()) << c.name;
        EXPECT_EQ(forms::testing::pendingMsgBoxAnswers(), 1) << c.name;
    }

    printing::usePdfPrinter(disk.path());
    forms::testing::clearMsgBoxes();
    doc.EndDocument(Variant(int16_t(PREVIEW_PRINTER)));
    EXPECT_TRUE(forms::testing::msgBoxes().empty());
    EXPECT_EQ(forms::testing::pendingMsgBoxAnswers(), 1);
    EXPECT_EQ(doc.Count(), 0);
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_TRUE(pageText(jobs()[0].file).contains("a line of the document"));
}

// A range whose first page cannot be printed stops there with one message.
TEST_F(Printing, RangeStopsAtThePageThatDidNotGoOut)
{
    testenv::FullDisk disk;
    printing::usePdfPrinter(disk.path());
    addNumberedPages(3);
    forms::testing::answerNextMsgBox(forms::vbOK);
    forms::testing::answerNextMsgBox(forms::vbOK);
    disk.fill();
    doc.PrintPageRange("1-3");
    disk.release();
    EXPECT_EQ(forms::testing::msgBoxes().size(), 1u);
    EXPECT_TRUE(QDir(disk.path()).entryList({"print-*"}, QDir::Files).isEmpty());
    doc.PrintPageRange("2,3");
    EXPECT_EQ(forms::testing::msgBoxes().size(), 1u);
    EXPECT_EQ(printed(), (std::vector<QStringList>{{"S2"}, {"S3"}}));
}

// A print queue whose scheduler never answers the end of the document (a proxy swallows it): the
// print is reported once, a mode 0 document stays and a range stops at its first page; once the
// scheduler answers, the same document prints and goes. The document is laid out on the queue's
// own paper.
TEST_F(Printing, PrintTheSchedulerDidNotAnswerIsReportedAndKeepsTheDocument)
{
    testenv::CupsScheduler cups(QStringLiteral("KestraneFile"));
    ASSERT_TRUE(cups.isRunning()) << qPrintable(cups.errorLog());
    testenv::IppProxy proxy(cups.server());
    ASSERT_TRUE(proxy.isListening());
    printing::useSystemPrinters();
    // The document is laid out on the queue's own paper, Letter.
    doc.Constructor();
    EXPECT_EQ(doc.Width() + doc.MarginWidth(), 12240);
    for (int16_t i = 0; i < 90; ++i)
        addText(int16_t(i / 30), 1440, int16_t(1440 + 300 * (i % 30)), "record " + QString::number(i + 1));
    // One answer more than the boxes expected: an unexpected box takes it instead of waiting.
    for (int i = 0; i < 3; ++i)
        forms::testing::answerNextMsgBox(forms::vbOK);

    proxy.setFault(testenv::IppProxy::Fault::Swallow);
    doc.EndDocument(Variant(int16_t(PREVIEW_PRINTER)));
    EXPECT_EQ(doc.Count(), 90);
    ASSERT_EQ(forms::testing::msgBoxes().size(), 1u) << boxPrompts();
    EXPECT_TRUE(forms::testing::msgBoxes()[0].Prompt.contains("did not answer")) << qPrintable(forms::testing::msgBoxes()[0].Prompt);
    EXPECT_EQ(forms::testing::msgBoxes()[0].Buttons, forms::vbOKOnly);
    EXPECT_FALSE(frmWait::instance().isLoaded());
    doc.PrintPageRange("1-3");
    EXPECT_EQ(forms::testing::msgBoxes().size(), 2u) << boxPrompts();

    proxy.setFault(testenv::IppProxy::Fault::None);
    doc.EndDocument(Variant(int16_t(PREVIEW_PRINTER)));
    EXPECT_EQ(forms::testing::msgBoxes().size(), 2u) << boxPrompts();
    EXPECT_EQ(doc.Count(), 0);
    ASSERT_TRUE(cups.waitForOutput()) << qPrintable(cups.errorLog());
    const QString printed = testenv::documentText(cups.outputFile());
    EXPECT_TRUE(printed.contains("record 1") && printed.contains("record 90"));
    EXPECT_TRUE(cups.pendingJobs().isEmpty()) << qPrintable(cups.pendingJobs());
    printing::resetPrinters();
}

// While the print queue's scheduler is waited for (its answer to the document comes a second and a
// half late), the window events go on running and the wait window stays up with its message: the
// interface is not frozen. The print then goes out as usual.
TEST_F(Printing, WaitWindowStaysUpWhileTheSchedulerIsWaitedFor)
{
    testenv::CupsScheduler cups(QStringLiteral("KestraneFile"));
    ASSERT_TRUE(cups.isRunning()) << qPrintable(cups.errorLog());
    testenv::IppProxy proxy(cups.server());
    ASSERT_TRUE(proxy.isListening());
    printing::useSystemPrinters();
    doc.Constructor();
    addText(0, 1440, 1440, "waited for");
    std::atomic<bool> sent{false};
    proxy.onDocument([&] { sent = true; });
    proxy.setFault(testenv::IppProxy::Fault::Late, 1500);
    // One answer more than the boxes expected: an unexpected box takes it instead of waiting.
    forms::testing::answerNextMsgBox(forms::vbOK);
    frmWait& wait = frmWait::instance();
    int ticksWhileWaiting = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (sent && wait.isLoaded() && wait.Visible() && wait.lbMessage.Caption() == "Please wait : Printing")
            ++ticksWhileWaiting;
    });
    timer.start();
    doc.EndDocument(Variant(int16_t(PREVIEW_PRINTER)));
    timer.stop();
    proxy.onDocument({});
    EXPECT_GE(ticksWhileWaiting, 5);
    EXPECT_TRUE(forms::testing::msgBoxes().empty()) << boxPrompts();
    EXPECT_FALSE(wait.isLoaded());
    ASSERT_TRUE(cups.waitForOutput()) << qPrintable(cups.errorLog());
    EXPECT_TRUE(testenv::documentText(cups.outputFile()).contains("waited for"));
    printing::resetPrinters();
}
