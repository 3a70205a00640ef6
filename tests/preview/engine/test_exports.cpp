// The text, HTML and bitmap exports: the character grid, the HTML lines, one bitmap per page, and
// what each leaves of the document.
#include "platform/forms/Internal.h"
#include "platform/forms/Picture.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/CollectionSortRoutines_Module.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"
#include "tests/support/FullDisk.h"
#include "tests/support/NodeFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <random>
#include <gtest/gtest.h>

using namespace PreviewGlobals;
using platform::runtime::Err;
using platform::runtime::Variant;
namespace forms = platform::forms;
namespace runtime = platform::runtime;

namespace {

class Exports : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        doc.KillDoc();
        doc.Constructor();
        doc.setFontName(QStringLiteral("Arial"));
        doc.setFontSize(10);
        doc.setOrientation(1);
        doc.Width();
        doc.Height();
        cellW = doc.TextWidthPreview(QStringLiteral("J"));
        cellH = doc.TextHeightPreview(QStringLiteral("W"));
        ASSERT_GT(cellW, 0);
        ASSERT_GT(cellH, 0);
        dir = testenv::makeTempSubdir(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }

    // A text record at a position, in the pen's font.
    void text(int x, int y, const QString& s)
    {
        doc.setCurrentX(int16_t(x));
        doc.setCurrentY(int16_t(y));
        doc.Preview(Variant(s));
    }
    // A text at a cell of the grid.
    void at(int column, int row, const QString& s) { text(column * cellW, row * cellH, s); }

    QByteArray exportTo(int16_t mode, const QString& name)
    {
        const QString path = dir + QLatin1Char('/') + name;
        doc.setOutputFile(path);
        doc.EndDocument(Variant(mode));
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    QByteArray textFile() { return exportTo(PREVIEW_TEXTFILE_KEEP, QStringLiteral("out.txt")); }
    QByteArray htmlFile() { return exportTo(PREVIEW_HTMLFILE_KEEP, QStringLiteral("out.htm")); }

    static QByteArray lines(std::initializer_list<const char*> ls)
    {
        QByteArray out;
        for (const char* l : ls)
            out += QByteArray(l) + "\r\n";
        return out;
    }

    clsvPreview& doc = vPreview();
    int cellW = 0;
    int cellH = 0;
    QString dir;
};

const char* const kHtmlHead[] = {
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">",
    "<HTML>",
    "<HEAD>",
    "   <META NAME=\"GENERATOR\" CONTENT=\"Print Preview 3.5.16\">",
    "</HEAD>",
    "<BODY>",
    "<P>",
};
const char* const kHtmlTail[] = {"</P>", "</BODY>", "</HTML>"};

QByteArray html(std::initializer_list<const char*> body)
{
    QByteArray out;
    for (const char* l : kHtmlHead)
        out += QByteArray(l) + "\r\n";
    for (const char* l : body)
        out += QByteArray(l) + "\r\n";
    for (const char* l : kHtmlTail)
        out += QByteArray(l) + "\r\n";
    return out;
}

} // namespace

// Figures reach neither file: no text record gives an empty text file and the ten fixed HTML lines.
// Modes 3 and 4 then clear the document.
TEST_F(Exports, DocumentWithoutTextRecords)
{
    doc.TraceLine(0, 0, 1000, 1000);
    doc.TraceCircle(500, 500, 200);
    doc.TracePSet(10, 10);
    EXPECT_EQ(exportTo(PREVIEW_TEXTFILE, QStringLiteral("a.txt")), QByteArray());
    EXPECT_EQ(doc.Count(), 0);

    // EndDocument without arguments takes the stored output mode.
    doc.TraceLine(0, 0, 1000, 1000);
    doc.setOutput(PREVIEW_HTMLFILE);
    doc.setOutputFile(dir + QStringLiteral("/a.htm"));
    doc.EndDocument();
    QFile f(dir + QStringLiteral("/a.htm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), html({}));
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_EQ(doc.Output(), PREVIEW_SCREEN);
}

// A text at cell (0, 0) starts row 0 at position 1; one at cell (5, 3) starts position 6 of row 3,
// and rows 1 and 2 come out as blank lines. Rows lose their trailing blanks.
TEST_F(Exports, TextGridPlacesRecordsByCell)
{
    at(0, 0, QStringLiteral("Top  "));
    at(5, 3, QStringLiteral("Here"));
    EXPECT_EQ(textFile(), lines({"Top", "", "", "     Here"}));
}

// Texts on one row each keep their column; a text that sorts later (a little lower on the page, in
// the same row) overwrites an earlier one where they overlap.
TEST_F(Exports, TextsShareARow)
{
    at(0, 2, QStringLiteral("abcdef"));
    at(10, 2, QStringLiteral("Q"));
    text(2 * cellW, 2 * cellH + cellH / 8, QStringLiteral("XY"));  // rounds to row 2, sorts after
    text(4 * cellW, 2 * cellH + cellH / 4, QStringLiteral("Z"));   // and after that
    EXPECT_EQ(textFile(), lines({"", "abXYZf    Q"}));
}

// Columns and rows round to the nearest cell, halves to the even one: 1.5 cells give 2, 2.5 give 2.
TEST_F(Exports, CellsRoundHalvesToEven)
{
    doc.setFontSize(8);
    for (int size = 8; size < 30 && (doc.TextWidthPreview(QStringLiteral("J")) % 2) != 0; ++size)
        doc.setFontSize(float(size + 1));
    cellW = doc.TextWidthPreview(QStringLiteral("J"));
    cellH = doc.TextHeightPreview(QStringLiteral("W"));
    ASSERT_EQ(cellW % 2, 0);
    text(cellW * 3 / 2, 0, QStringLiteral("a"));      // 1.5 -> 2
    text(cellW * 5 / 2, cellH, QStringLiteral("b"));  // 2.5 -> 2
    text(cellW * 7 / 2, 2 * cellH, QStringLiteral("c"));  // 3.5 -> 4
    text(cellW + cellW / 2 - 1, 3 * cellH, QStringLiteral("d"));  // just below 1.5 -> 1
    EXPECT_EQ(textFile(), lines({"  a", "  b", "    c", " d"}));
}

// The grid is 132 characters wide: a text from position 130 keeps 3 characters; one that starts
// beyond the grid, or left of it, is dropped and makes no rows.
TEST_F(Exports, GridRightEdge)
{
    at(129, 0, QStringLiteral("abcdef"));
    at(132, 2, QStringLiteral("gone"));
    text(-3 * cellW, 4 * cellH, QStringLiteral("gone too"));
    const QByteArray expected = QByteArray(129, ' ') + "abc\r\n";
    EXPECT_EQ(textFile(), expected);
}

// Pages follow one another with nothing between them. Each page's rows start at row 1 unless a text
// falls on row 0. The records arrive in page and height order whatever order they were recorded in,
// and the document keeps its own order and keys.
TEST_F(Exports, PagesInOrder)
{
    at(0, 2, QStringLiteral("p1 row2"));
    doc.NewPages();
    at(0, 1, QStringLiteral("p2 row1"));
    at(0, 0, QStringLiteral("p2 row0"));
    doc.setPage(1);
    at(3, 0, QStringLiteral("p1 row0"));  // recorded last, under key 0/2
    EXPECT_EQ(textFile(), lines({"   p1 row0", "", "p1 row2", "p2 row0", "p2 row1"}));

    ASSERT_EQ(doc.Count(), 4);
    EXPECT_EQ(colPreviewLines().Item(1)->sText, QStringLiteral("p1 row2"));
    EXPECT_EQ(colPreviewLines().Item(QStringLiteral("0/2"))->sText, QStringLiteral("p1 row0"));
    EXPECT_EQ(colPreviewLines().Item(QStringLiteral("1/1"))->sText, QStringLiteral("p2 row0"));
}

// A text record without a sort key (a page number) takes its place on its own page, not the top
// of the file.
TEST_F(Exports, RecordWithoutSortKeyStaysOnItsPage)
{
    at(0, 0, QStringLiteral("first"));
    at(0, 3, QStringLiteral("Page 1"));
    doc.NewPages();
    at(0, 0, QStringLiteral("second"));
    at(0, 2, QStringLiteral("Page 2"));
    for (const clsPreviewLinePtr& line : colPreviewLines())
        if (line->sText.startsWith(QStringLiteral("Page")))
            line->sKey.clear();
    EXPECT_EQ(textFile(), lines({"first", "", "", "Page 1", "second", "", "Page 2"}));
    EXPECT_EQ(htmlFile().count("Page 1"), 1);
    const QByteArray h = htmlFile();
    EXPECT_LT(h.indexOf("first"), h.indexOf("Page 1"));
    EXPECT_LT(h.indexOf("Page 1"), h.indexOf("second"));
    EXPECT_LT(h.indexOf("second"), h.indexOf("Page 2"));
}

// Texts at exactly the same height come in the order they were recorded, whatever pivots the sort
// draws: the columns of a row stay in order in the HTML file, and the later of two overlapping texts
// overwrites the earlier one in the text file.
TEST_F(Exports, TextsAtOneHeightKeepTheirOrder)
{
    for (int run = 0; run < 20; ++run) {
        doc.KillDoc();
        doc.Constructor();
        at(0, 1, QStringLiteral("Name"));
        at(20, 1, QStringLiteral("Amount"));
        at(40, 1, QStringLiteral("Date"));
        at(2, 1, QStringLiteral("XY"));
        const QByteArray h = htmlFile();
        ASSERT_LT(h.indexOf("Name"), h.indexOf("Amount"));
        ASSERT_LT(h.indexOf("Amount"), h.indexOf("Date"));
        ASSERT_EQ(textFile(), lines({"NaXY                Amount              Date"}));
    }
}

// Keys of any other form than the usual ten digits (a negative height, a shorter or longer key, a
// host's own) sort among those as texts, character by character, each followed by its record's
// position; the same key keeps the recording order.
TEST_F(Exports, KeysOfAnyFormSortAsTexts)
{
    const char* const keys[] = {"0000000500", "zz", "00000005", "0000000500", "000000-120", "0000000499", "00000004999"};
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"})
        at(0, 0, QString::fromLatin1(name));
    int k = 0;
    for (const clsPreviewLinePtr& line : colPreviewLines())
        line->sKey = QString::fromLatin1(keys[k++]);
    QByteArray order;
    const QByteArray h = htmlFile();
    for (qsizetype at = h.indexOf("</FONT>"); at >= 0; at = h.indexOf("</FONT>", at + 1))
        order += h.at(at - 1);
    EXPECT_EQ(order, "EFGADCB");
}

// The text file of random documents is the grid built record by record as the rules give it: the
// records in key order (each key followed by the record's position, compared as texts), each text
// placed on its page's row, missing rows above it added blank, the row moved behind all others.
// Half the documents keep the keys the recording made (rows then arrive in order); the other half
// get keys of other forms, so rows arrive out of order.
TEST_F(Exports, TextFileIsTheGridOfTheSortedRecords)
{
    const auto model = [&] {
        struct Sorted {
            QString key;
            const clsPreviewLine* line;
        };
        std::vector<Sorted> records;
        for (const clsPreviewLinePtr& line : colPreviewLines()) {
            const QString key = line->sKey.isEmpty() ? PreviewSortKey(line->nPage, line->nCurrentY) : line->sKey;
            records.push_back({key + QStringLiteral("%1").arg(records.size() + 1, 10, 10, QLatin1Char('0')), line.get()});
        }
        std::sort(records.begin(), records.end(), [](const Sorted& a, const Sorted& b) { return a.key < b.key; });
        struct Row {
            int page;
            int row;
            QByteArray text;
        };
        std::vector<Row> rows;
        const auto find = [&](int page, int row) {
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].page == page && rows[i].row == row)
                    return int(i);
            return -1;
        };
        const auto cell = [](int v, int c) { return int(std::nearbyint(double(v) / c)); };
        for (const Sorted& r : records) {
            const clsPreviewLine& line = *r.line;
            if (!line.sSystem.trimmed().isEmpty())
                continue;
            QString text = line.sText;
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            const int column = cell(line.nCurrentX, cellW);
            const int row = cell(line.nCurrentY, cellH);
            if (column < 0 || column >= 132)
                continue;
            for (int n = 1; n < row; ++n)
                if (find(line.nPage, n) < 0)
                    rows.push_back({line.nPage, n, QByteArray(132, ' ')});
            if (find(line.nPage, row) < 0)
                rows.push_back({line.nPage, row, QByteArray(132, ' ')});
            const int at = find(line.nPage, row);
            const QByteArray bytes = text.left(132 - column).toLatin1();
            rows[size_t(at)].text.replace(column, bytes.size(), bytes);
            const Row moved = rows[size_t(at)];
            rows.erase(rows.begin() + at);
            rows.push_back(moved);
        }
        QByteArray out;
        for (Row& r : rows) {
            while (r.text.endsWith(' '))
                r.text.chop(1);
            out += r.text + "\r\n";
        }
        return out;
    };

    std::mt19937 gen(77);
    const auto below = [&](int n) { return int(gen() % uint32_t(n)); };
    for (int round = 0; round < 120; ++round) {
        doc.KillDoc();
        doc.Constructor();
        doc.NewPages();
        doc.NewPages();
        const bool otherKeys = round % 2 == 1;
        const int count = 1 + below(40);
        for (int i = 0; i < count; ++i) {
            doc.setPage(int16_t(below(3)));
            QString s = QString(1 + below(12), QLatin1Char('a' + below(26)));
            if (below(3) == 0)
                s += QString(below(4), QLatin1Char(' ')) + QStringLiteral("z  ");
            const int y = otherKeys ? below(30 * cellH) - 3 * cellH : below(30 * cellH);
            text(below(140 * cellW) - 4 * cellW, y, s);
        }
        if (otherKeys)
            for (const clsPreviewLinePtr& line : colPreviewLines())
                if (below(4) == 0)
                    line->sKey = below(2) == 0 ? QString() : QString(1 + below(3), QLatin1Char('0' + below(10)));
        const QByteArray expected = model();
        ASSERT_EQ(textFile(), expected) << "round " << round;
    }
}

// Rows out of order whose texts are all blank: the grid holds rows but no characters at all, and
// every row is written as an empty line.
TEST_F(Exports, BlankTextsOutOfOrder)
{
    at(0, 3, QStringLiteral("   "));
    at(0, 1, QStringLiteral("   "));
    // The row-1 record sorts after the row-3 one, so the rows come out of order.
    colPreviewLines().Item(2)->sKey = QStringLiteral("9");
    EXPECT_EQ(textFile(), lines({"", "", ""}));
}

// Sorting a document without records seeds no generator: the first sort that has something to sort
// does, and a host that never seeds keeps the generator's own sequence until then.
TEST_F(Exports, EmptyDocumentSeedsNothing)
{
    CollectionSortRoutines_Module::bRandomized = false;
    EXPECT_EQ(textFile(), QByteArray());
    EXPECT_FALSE(CollectionSortRoutines_Module::bRandomized);
    at(0, 0, QStringLiteral("x"));
    EXPECT_EQ(textFile(), lines({"x"}));
    EXPECT_TRUE(CollectionSortRoutines_Module::bRandomized);
}

// An export that cannot be written whole (a full disk) leaves the file of the previous export as it
// was, instead of an empty or cut-off file.
TEST_F(Exports, AFailedExportKeepsThePreviousFile)
{
    testenv::FullDisk disk;
    for (const auto& [mode, name] : {std::pair{PREVIEW_TEXTFILE_KEEP, "old.txt"}, std::pair{PREVIEW_HTMLFILE_KEEP, "old.htm"}}) {
        const QString path = disk.path() + QLatin1Char('/') + QLatin1String(name);
        doc.KillDoc();
        doc.Constructor();
        at(0, 0, QStringLiteral("kept"));
        doc.setOutputFile(path);
        doc.EndDocument(Variant(int16_t(mode)));
        QFile before(path);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray old = before.readAll();
        before.close();
        ASSERT_TRUE(old.contains("kept"));

        disk.fill();
        for (int row = 0; row < 40; ++row)
            at(0, row + 1, QStringLiteral("a longer document that no longer fits on the disk"));
        doc.EndDocument(Variant(int16_t(mode)));
        disk.release();
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), old) << name;
        EXPECT_TRUE(QDir(disk.path()).entryList({QLatin1String(name) + QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty())
            << name;   // no half-written file is left beside it
    }
}

// A save that fails is kept as the error (the host is not told, but Err says why), for both writers:
// a folder that does not exist, and a full disk. (The modes that end the document go on to clear it,
// and a failure there, such as there being no printer, is the last error then.)
TEST_F(Exports, AFailedSaveIsKeptAsTheError)
{
    testenv::FullDisk disk;
    for (int16_t mode : {int16_t(PREVIEW_TEXTFILE_KEEP), int16_t(PREVIEW_HTMLFILE_KEEP)}) {
        for (const bool full : {false, true}) {
            doc.KillDoc();
            doc.Constructor();
            for (int row = 0; row < 40; ++row)
                at(0, row, QStringLiteral("a document that does not fit on a full disk"));
            doc.setOutputFile(full ? disk.path() + QStringLiteral("/out.txt") : dir + QStringLiteral("/missing/out.txt"));
            if (full)
                disk.fill();
            Err().Clear();
            doc.EndDocument(Variant(mode));
            disk.release();
            const int32_t expected = full ? runtime::errDiskFull : runtime::errPathNotFound;
            EXPECT_EQ(Err().Number, expected) << "mode " << mode << (full ? ", full disk" : ", no folder");
            EXPECT_TRUE(Err().Description.startsWith(runtime::errorText(expected))) << qPrintable(Err().Description);
        }
    }
}

// The files are ANSI text.
TEST_F(Exports, FilesAreAnsi)
{
    at(0, 0, QString::fromUtf8("Caf\u00e9 \u20ac5"));
    EXPECT_EQ(textFile(), QByteArray("Caf\xe9 \x80" "5\r\n"));
    EXPECT_TRUE(htmlFile().contains(QByteArray("Caf\xe9 \x80" "5</FONT><BR>")));
}

// One FONT line per text record, after a line of "&nbsp;" for its column: the colour as red, green,
// blue; the face as stored; the size as the locale writes it; the opening and closing tags in the
// same order; the text unescaped. The record's row is not used.
TEST_F(Exports, HtmlLines)
{
    doc.setForeColor(0x0000FF);
    doc.setFontBold(true);
    doc.setFontItalic(true);
    at(0, 5, QStringLiteral("Hi"));
    doc.setForeColor(0x123456);
    doc.setFontBold(false);
    doc.setFontItalic(false);
    doc.setFontUnderline(true);
    doc.setFontStrikethru(true);
    doc.setFontSize(8.25f);
    text(3 * cellW, 5 * cellH + 100, QStringLiteral("a <b> & c"));
    doc.setFontUnderline(false);
    doc.setFontStrikethru(false);
    doc.TraceLine(0, 0, 10, 10);
    doc.setFontSize(10);
    EXPECT_EQ(htmlFile(),
              html({"",
                    "<FONT Color = \"#FF0000\" Face = \"Arial\" Point-Size = \"10\"><b><i>Hi</b></i></FONT><BR>",
                    "&nbsp;&nbsp;&nbsp;",
                    "<FONT Color = \"#563412\" Face = \"Arial\" Point-Size = \"8.25\"><u><strike>a <b> & c</u></strike>"
                    "</FONT><BR>"}));

    platform::runtime::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(htmlFile().contains("Point-Size = \"8,25\""));
    platform::runtime::resetUserLocale();
}

// The keeping modes leave every record in place with its key: a second export gives the same file and
// the page renderer still finds every record.
TEST_F(Exports, KeepingModesLeaveTheDocument)
{
    at(0, 4, QStringLiteral("lower"));
    at(0, 1, QStringLiteral("upper"));
    doc.TraceLine(0, 0, 100, 100);
    const QByteArray first = textFile();
    EXPECT_EQ(first, lines({"upper", "", "", "lower"}));
    const QByteArray page = htmlFile();
    EXPECT_EQ(textFile(), first);
    EXPECT_EQ(htmlFile(), page);
    ASSERT_EQ(doc.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(colPreviewLines().Exists(PreviewLineKey(0, i))) << i;
    EXPECT_EQ(colPreviewLines().Item(1)->sText, QStringLiteral("lower"));
}

// A file that cannot be created leaves no output; mode 3 clears the document all the same.
TEST_F(Exports, UnwritableFile)
{
    at(0, 0, QStringLiteral("x"));
    doc.setOutputFile(dir + QStringLiteral("/missing/folder/out.txt"));
    doc.EndDocument(Variant(int16_t(PREVIEW_TEXTFILE)));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/missing")));
    EXPECT_EQ(doc.Count(), 0);

    at(0, 0, QStringLiteral("x"));
    doc.setOutputFile(QString());
    EXPECT_NO_THROW(doc.EndDocument(Variant(int16_t(PREVIEW_HTMLFILE))));
    EXPECT_EQ(doc.Count(), 0);
}

// A name that stands for a named pipe or a device is no file to replace: the export is refused as
// for any file that cannot be written, the node stays what it was, and the modes that end the
// document end it all the same.
TEST_F(Exports, ANameThatIsNoRegularFileIsLeftAsItIs)
{
    for (const testenv::NodeFile& node : testenv::kNodeFiles) {
        for (int16_t mode : {int16_t(PREVIEW_STRUCTURED), int16_t(PREVIEW_TEXTFILE), int16_t(PREVIEW_HTMLFILE)}) {
            const QString path = dir + QStringLiteral("/node%1").arg(mode);
            QFile::remove(path);
            if (!node.make(path)) {
                EXPECT_NE(node.type, mode_t(S_IFIFO)) << "cannot make a named pipe here";
                continue;
            }
            at(0, 0, QStringLiteral("x"));
            doc.setOutputFile(path);
            doc.EndDocument(Variant(mode));
            EXPECT_TRUE(testenv::isStill(path, node.type)) << node.kind << ", mode " << mode;
            EXPECT_EQ(doc.Count(), 0) << node.kind << ", mode " << mode;
        }
    }
}

// An existing file is emptied first.
TEST_F(Exports, ExistingFileIsReplaced)
{
    const QString path = dir + QStringLiteral("/old.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'z'));
    }
    at(0, 0, QStringLiteral("new"));
    EXPECT_EQ(exportTo(PREVIEW_TEXTFILE, QStringLiteral("old.txt")), lines({"new"}));
}

// ---- bitmaps ---------------------------------------------------------------------------------------

namespace {

class Bitmaps : public Exports {
protected:
    // Three pages, each with its own figure and text.
    void threePages()
    {
        for (int p = 0; p < 3; ++p) {
            if (p > 0)
                doc.NewPages();
            doc.TraceLine(int16_t(500 + 1000 * p), 500, int16_t(1500 + 1000 * p), 2000, Variant(), Variant(int16_t(2)));
            at(2, 10 + p, QStringLiteral("page %1").arg(p + 1));
        }
    }
    // The bytes of page n as the canvas shows it, saved the same way.
    QByteArray pageBytes(int16_t n)
    {
        doc.Screen_Collection(true, n, Variant(false));
        const QString path = dir + QStringLiteral("/reference.bmp");
        forms::SavePicture(frmPreview::instance().pictPreview(0).Image(), path);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray fileBytes(const QString& name)
    {
        QFile f(dir + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// The base name drops a ".BMP" ending in any case; every other name keeps it.
TEST_F(Bitmaps, FileNames)
{
    struct Case {
        const char* output;
        const char* first;
    };
    const Case table[] = {{"report.BMP", "report"}, {"report", "report"}, {"r2.bMp", "r2"}, {"report.png", "report.png"}};
    for (const Case& c : table) {
        threePages();
        doc.setOutputFile(dir + QLatin1Char('/') + QString::fromUtf8(c.output));
        doc.EndDocument(Variant(int16_t(PREVIEW_BITMAPFILES)));
        for (int n = 0; n < 3; ++n)
            EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/%1%2.bmp").arg(QString::fromUtf8(c.first)).arg(n)))
                << c.output << " " << n;
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/%1%2.bmp").arg(QString::fromUtf8(c.first)).arg(3)));
        doc.KillDoc();
    }
}

// Each file holds its own page exactly as the canvas draws it, as a Windows bitmap; the window is left
// on the page it showed, with its page count, and the document stays.
TEST_F(Bitmaps, EachPageAndTheWindowPageKept)
{
    threePages();
    frmPreview& window = frmPreview::instance();
    window.nCurrentPage = 1;
    doc.setOutputFile(dir + QStringLiteral("/doc.bmp"));
    doc.EndDocument(Variant(int16_t(PREVIEW_BITMAPFILES)));
    ASSERT_EQ(doc.Count(), 6);
    EXPECT_EQ(nLastPage, 2);
    EXPECT_EQ(window.MaxPages(), 2);
    EXPECT_EQ(window.nCurrentPage, 1);
    // The canvas shows page 2 (index 1) again.
    const QImage shown = forms::internal::surface(window.pictPreview(0)).convertToFormat(QImage::Format_RGB888);

    QByteArray files[3];
    for (int16_t n = 0; n < 3; ++n) {
        files[n] = fileBytes(QStringLiteral("doc%1.bmp").arg(n));
        ASSERT_TRUE(files[n].startsWith("BM")) << n;
        EXPECT_EQ(files[n], pageBytes(n)) << n;
    }
    EXPECT_NE(files[0], files[1]);
    EXPECT_NE(files[1], files[2]);
    QImage second;
    ASSERT_TRUE(second.loadFromData(files[1], "BMP"));
    EXPECT_EQ(second.convertToFormat(QImage::Format_RGB888), shown);
}

// A document without records gives one blank sheet, not the page the canvas showed before.
TEST_F(Bitmaps, EmptyDocumentIsOneBlankSheet)
{
    threePages();
    doc.Screen_Collection(true, 0, Variant(false));
    doc.KillDoc();
    doc.setOutputFile(dir + QStringLiteral("/empty.bmp"));
    doc.EndDocument(Variant(int16_t(PREVIEW_BITMAPFILES)));
    QImage sheet;
    ASSERT_TRUE(sheet.load(dir + QStringLiteral("/empty0.bmp"), "BMP"));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/empty1.bmp")));
    EXPECT_EQ(sheet.size(), QSize(std::lround((doc.nPrintableWidth + nMarginWidth) / 15.0),
                                  std::lround((doc.nPrintableHeight + nMarginHeight) / 15.0)));
    const QRgb background = sheet.pixel(0, 0);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            ASSERT_EQ(sheet.pixel(x, y), background) << x << "," << y;
}

// A page file that cannot be written ends the export there: the pages after it are neither drawn nor
// written, the failure is kept as the error, and the window and the document are left as after a
// whole export.
TEST_F(Bitmaps, AFileThatCannotBeWrittenEndsTheExport)
{
    threePages();
    frmPreview& window = frmPreview::instance();
    window.nCurrentPage = 1;
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("doc1.bmp"))); // a folder where page 2 would go
    Err().Clear();
    doc.setOutputFile(dir + QStringLiteral("/doc.bmp"));
    doc.EndDocument(Variant(int16_t(PREVIEW_BITMAPFILES)));
    EXPECT_EQ(Err().Number, runtime::errPathFileAccess);
    EXPECT_EQ(fileBytes(QStringLiteral("doc0.bmp")), pageBytes(0));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/doc2.bmp")));
    EXPECT_EQ(window.MaxPages(), 2);
    EXPECT_EQ(window.nCurrentPage, 1);
    EXPECT_EQ(doc.Count(), 6);
}

// One record of 218 bytes on page 32767 makes a document of 32768 pages, which the export writes
// page by page; on a full disk it stops at the first page and keeps the disk-full error.
TEST_F(Bitmaps, ADocumentOfThousandsOfPagesStopsAtAFullDisk)
{
    at(0, 0, QStringLiteral("last page"));
    const QString file = dir + QStringLiteral("/one.str");
    doc.setOutputFile(file);
    doc.EndDocument(Variant(int16_t(PREVIEW_STRUCTURED)));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray image = f.readAll();
    ASSERT_EQ(image.size(), 218);
    qToLittleEndian<int16_t>(32767, image.data() + 54); // the record's page
    f.seek(0);
    f.write(image);
    f.close();
    doc.LoadStructured(file);
    ASSERT_EQ(nLastPage, 32767);

    testenv::FullDisk disk;
    disk.fill();
    Err().Clear();
    doc.setOutputFile(disk.path() + QStringLiteral("/big.bmp"));
    doc.EndDocument(Variant(int16_t(PREVIEW_BITMAPFILES)));
    disk.release();
    EXPECT_EQ(Err().Number, runtime::errDiskFull);
    EXPECT_TRUE(QDir(disk.path()).entryList({QStringLiteral("big*")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(frmPreview::instance().MaxPages(), 32767);
}
