// The text-file loader: one text record per line of an OEM file, pages by height or by a marker, the
// pen's drawing state on every record, and the wait window while it reads.
#include "platform/com/Dispatch.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/control/Vellumark.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmWait.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/support/NodeFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <cmath>
#include <optional>
#include <gtest/gtest.h>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

class TextFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        doc.KillDoc();
        doc.Constructor();
        sCharNewPage.clear();
        doc.setFontName(QStringLiteral("Courier New"));
        doc.setFontSize(10);
        dir = testenv::makeTempSubdir(QStringLiteral("textfiles"));
    }

    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("in.txt"))
    {
        const QString path = dir + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The line height the loader uses: the height of "A" in the pen's font and 5 twips.
    int lineHeight() { return doc.TextHeightPreview(QStringLiteral("A")) + 5; }

    const clsPreviewLine& record(int i) { return *colPreviewLines().Item(i); }
    const clsPreviewLine& at(int page, int count) { return *colPreviewLines().Item(PreviewLineKey(page, count)); }
    int count() { return colPreviewLines().Count(); }
    QStringList texts()
    {
        QStringList t;
        for (int i = 1; i <= count(); ++i)
            t << record(i).sText;
        return t;
    }

    clsvPreview& doc = vPreview();
    QString dir;
};

} // namespace

TEST_F(TextFile, LinesEndAtCarriageReturnsAndLineFeedsAloneStayInTheLine)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\rtwo", {"one", "two"}},
        {"one\r\n\r\nthree", {"one", "", "three"}},
        {"a\nb\nc\n", {"abc"}},                  // line feeds alone: one line, the feeds removed
        {"a\r\r\nb", {"a", "", "b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        doc.LoadTextFile(write(c.bytes));
        EXPECT_EQ(texts(), c.lines) << c.bytes.toStdString();
    }
}

TEST_F(TextFile, RecordsStandTenTwipsInOneLineHeightApart)
{
    doc.LoadTextFile(write("first\r\n\r\nthird\r\n"));
    const int h = lineHeight();
    ASSERT_EQ(count(), 3);
    for (int i = 1; i <= 3; ++i) {
        const clsPreviewLine& r = record(i);
        EXPECT_EQ(r.nCurrentX, 10);
        EXPECT_EQ(r.nCurrentY, (i - 1) * h);
        EXPECT_EQ(r.nPage, 0);
        EXPECT_EQ(r.nCount, i - 1);
        EXPECT_EQ(r.sSystem, QString());
        EXPECT_EQ(r.sKey, PreviewSortKey(0, (i - 1) * h));
    }
    EXPECT_EQ(&record(2), &at(0, 1));  // stored under page "/" index
    EXPECT_EQ(nLastPage, 0);
}

TEST_F(TextFile, LongLinesAreCutTo132CharactersAndOemTextBecomesAnsi)
{
    QByteArray longLine(200, 'x');
    longLine[131] = 'y';
    // 0x82 is e acute in code page 437, 0x81 u diaeresis, 0x9C the pound sign.
    doc.LoadTextFile(write(longLine + "\r\ncaf\x82 \x81 \x9C\r\n" + QByteArray(140, 'z').replace(3, 1, "\n")));
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(record(1).sText, QString(131, u'x') + u'y');
    EXPECT_EQ(record(2).sText, QString::fromUtf8("café ü £"));
    // The line feed goes before the cut: 132 of the 139 other characters stay.
    EXPECT_EQ(record(3).sText, QString(132, u'z'));
}

TEST_F(TextFile, AHugeLineKeepsItsFirstCharactersAfterTheMarkerAndLineFeedsGo)
{
    // 4 MiB in one line, line feeds among the first characters: what stays is what a line read
    // whole and then cut would keep.
    QByteArray huge = "--PAGE--" + QByteArray(4 << 20, 'h');
    for (int i = 8; i < 400; i += 3)
        huge[i] = '\n';
    huge[150] = 'k';
    sCharNewPage = QStringLiteral("--PAGE--");
    doc.LoadTextFile(write(huge + "\r\nnext"));
    ASSERT_EQ(count(), 2);
    QString whole = QString::fromLatin1(huge.left(1000)).mid(8).remove(u'\n');
    EXPECT_EQ(record(1).sText, whole.left(132));
    EXPECT_EQ(record(1).nPage, 1);
    EXPECT_EQ(record(2).sText, QStringLiteral("next"));
}

TEST_F(TextFile, HeightModeFillsAPageUpToSixLineHeightsAboveTheBottom)
{
    const int h = lineHeight();
    const int H = doc.Height();
    ASSERT_EQ(H, 16344);
    // Lines at 0, h, 2h, ... while y < H - 6h.
    const int perPage = int(std::ceil(double(H - 6 * h) / h));
    QByteArray bytes;
    for (int i = 0; i < 2 * perPage + 1; ++i)
        bytes += QByteArray::number(i) + "\r\n";
    doc.LoadTextFile(write(bytes));
    ASSERT_EQ(count(), 2 * perPage + 1);
    EXPECT_EQ(nLastPage, 2);
    EXPECT_EQ(at(0, perPage - 1).sText, QString::number(perPage - 1));
    EXPECT_LT(at(0, perPage - 1).nCurrentY, H - 6 * h);
    EXPECT_EQ(at(1, 0).sText, QString::number(perPage));
    EXPECT_EQ(at(1, 0).nCurrentY, 0);
    EXPECT_EQ(at(2, 0).sText, QString::number(2 * perPage));
}

// The usual numbers: a 16344-twip page and a 245-twip line hold 61 lines, the 62nd starts
// page 1. A 240-twip "A" gives that line height: 16 pixels at 15 twips a pixel.
TEST_F(TextFile, SixtyOneLinesOfTwoHundredFortyFiveTwipsFillAPage)
{
    float size = 0;
    for (float s = 8; s <= 16 && size == 0; s += 0.25f) {
        doc.setFontSize(s);
        if (lineHeight() == 245)
            size = s;
    }
    ASSERT_NE(size, 0) << "no size of the test font gives a 240-twip line";
    QByteArray bytes;
    for (int i = 0; i < 62; ++i)
        bytes += "line\r\n";
    doc.LoadTextFile(write(bytes));
    EXPECT_EQ(at(0, 60).nCurrentY, 14700);
    EXPECT_EQ(at(1, 0).nCurrentY, 0);
    EXPECT_EQ(count(), 62);
}

TEST_F(TextFile, MarkerLinesStartPagesThatCountFromOne)
{
    sCharNewPage = QStringLiteral("\f");
    doc.LoadTextFile(write("A\r\n\fB\r\nC\r\n"));
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(at(0, 0).sText, QStringLiteral("A"));
    EXPECT_EQ(at(1, 1).sText, QStringLiteral("B"));
    EXPECT_EQ(at(1, 1).nCurrentY, 0);
    EXPECT_EQ(at(1, 2).sText, QStringLiteral("C"));
    EXPECT_EQ(at(1, 2).nCurrentY, lineHeight());
    EXPECT_EQ(nLastPage, 1);

    // A marker at the very start leaves page 0 empty; a marker alone is an empty line at the top; a
    // marker later in a line, or in another case, is text.
    sCharNewPage = QStringLiteral("--PAGE--");
    doc.LoadTextFile(write("--PAGE--first\r\nsee --PAGE-- here\r\n--page--\r\n--PAGE--\r\nlast"));
    EXPECT_EQ(texts(), QStringList({"first", "see --PAGE-- here", "--page--", "", "last"}));
    EXPECT_EQ(record(1).nPage, 1);
    EXPECT_EQ(record(1).nCount, 1);
    EXPECT_EQ(record(3).nPage, 1);
    EXPECT_EQ(record(4).nPage, 2);
    EXPECT_EQ(record(4).nCurrentY, 0);
    EXPECT_EQ(nLastPage, 2);
}

TEST_F(TextFile, MarkerModeNeverBreaksByHeightButKeepsPositionsInSixteenBits)
{
    sCharNewPage = QStringLiteral("\f");
    const int h = lineHeight();
    const int fit = 32767 / h + 1;  // lines at 0, h, ... up to 32767
    QByteArray bytes;
    for (int i = 0; i < fit + 3; ++i)
        bytes += "x\r\n";
    doc.LoadTextFile(write(bytes));
    ASSERT_EQ(count(), fit + 3);
    // Far below the sheet, but on page 0 while the position fits ...
    EXPECT_EQ(at(0, fit - 1).nCurrentY, (fit - 1) * h);
    EXPECT_GT(at(0, fit - 1).nCurrentY, doc.Height());
    // ... then the page goes on to the next one instead of losing its lines.
    EXPECT_EQ(at(1, 0).nCurrentY, 0);
    EXPECT_EQ(at(1, 2).nCurrentY, 2 * h);
    EXPECT_EQ(nLastPage, 1);
}

TEST_F(TextFile, EveryRecordCarriesThePensStateAndThePenComesBack)
{
    doc.setFontBold(true);
    doc.setForeColor(0x0000FF);
    doc.setBackColor(0x00FFFF);
    doc.setDrawWidth(3);
    doc.setTextRotation(90);
    doc.setPaperBin(4);
    doc.setPaperSize(9);
    doc.NewPages();
    doc.setCurrentX(700);
    doc.setCurrentY(800);
    doc.Preview(Variant(QStringLiteral("old document")));
    const int16_t penPage = doc.pen().nPage;
    const int16_t penCount = doc.pen().nCount;
    doc.setPaperBin(4);

    doc.LoadTextFile(write("one\r\ntwo\r\n"));
    ASSERT_EQ(count(), 2);  // the old document is gone
    for (int i = 1; i <= 2; ++i) {
        const clsPreviewLine& r = record(i);
        EXPECT_EQ(r.sFontName, QStringLiteral("Courier New")) << i;
        EXPECT_TRUE(r.bFontBold) << i;
        EXPECT_EQ(r.dFontSize, 10.0f) << i;
        EXPECT_EQ(r.nForeColor, 0x0000FF) << i;
        EXPECT_EQ(r.nBackColor, 0x00FFFF) << i;
        EXPECT_EQ(r.nDrawWidth, 3) << i;
        EXPECT_EQ(r.nTextRotation, 90) << i;
        EXPECT_EQ(r.nPaperSize, 9) << i;
    }
    // The bin rides on the first record alone.
    EXPECT_EQ(record(1).nPaperBin, 4);
    EXPECT_EQ(record(2).nPaperBin, 0);
    // The pen holds its values from before the load, page and index included, with bin 0.
    EXPECT_TRUE(doc.FontBold());
    EXPECT_EQ(doc.ForeColor(), 0x0000FF);
    EXPECT_EQ(doc.pen().nPage, penPage);
    EXPECT_EQ(doc.pen().nCount, penCount);
    EXPECT_EQ(doc.CurrentX(), 700);
    EXPECT_EQ(doc.PaperBin(), 0);
}

TEST_F(TextFile, MissingAndEmptyFilesLeaveAnEmptyDocument)
{
    for (const QString& name : {dir + "/missing.txt", QString(), dir, write("")}) {
        doc.setForeColor(0x123456);
        doc.Preview(Variant(QStringLiteral("before")));
        doc.NewPages();
        doc.LoadTextFile(name);
        EXPECT_EQ(count(), 0) << qPrintable(name);
        EXPECT_EQ(nLastPage, 0) << qPrintable(name);
        // Without lines the pen stays as clearing the document left it.
        EXPECT_EQ(doc.ForeColor(), 0) << qPrintable(name);
        EXPECT_EQ(doc.pen().nPage, 0) << qPrintable(name);
        EXPECT_FALSE(frmWait::instance().isLoaded()) << qPrintable(name);
    }
}

// Only a regular file of a document's size is read: a named pipe would block the load for good, the
// zero device would never end, and a file of many megabytes would become millions of records. Each
// leaves an empty document, as a file that cannot be read does.
TEST_F(TextFile, NamesThatAreNoRegularFileAndHugeFilesLeaveAnEmptyDocument)
{
    const QString pipe = dir + "/pipe.txt";
    ASSERT_TRUE(testenv::makeFifo(pipe));
    const QString huge = write("first line\r\n", QStringLiteral("huge.txt"));
    ASSERT_TRUE(QFile(huge).resize(65 * 1024 * 1024));
    for (const QString& name : {pipe, QStringLiteral("/dev/zero"), huge}) {
        doc.Preview(Variant(QStringLiteral("before")));
        doc.LoadTextFile(name);
        EXPECT_EQ(count(), 0) << qPrintable(name);
        EXPECT_EQ(nLastPage, 0) << qPrintable(name);
        EXPECT_FALSE(frmWait::instance().isLoaded()) << qPrintable(name);
    }
}

namespace {

// The most of a file the loader reads.
constexpr qint64 kReadBound = 64LL * 1024 * 1024;

// The bytes this process has read so far, by the kernel's count; nothing where it keeps none.
std::optional<qint64> bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return std::nullopt;
}

// At most the bound, and a block of read-ahead and the process's other reads.
void expectReadAtMostTheBound(std::optional<qint64> before)
{
    const std::optional<qint64> after = bytesRead();
    if (before && after) {
        EXPECT_LE(*after - *before, kReadBound + 1024 * 1024);
    }
}

} // namespace

// A file whose size says nothing is read up to the bound and no further: the page map of the process
// is a regular file of size 0 with hundreds of gigabytes behind it. The lines read stay.
TEST_F(TextFile, AFileThatNeverEndsIsReadUpToTheBound)
{
    const QString pagemap = QStringLiteral("/proc/self/pagemap");
    ASSERT_TRUE(QFile::exists(pagemap));
    ASSERT_EQ(QFileInfo(pagemap).size(), 0);
    const std::optional<qint64> before = bytesRead();
    doc.LoadTextFile(pagemap);
    expectReadAtMostTheBound(before);
    EXPECT_GE(count(), 1);
    EXPECT_FALSE(frmWait::instance().isLoaded());
}

// A file well within the bound when it is opened that grows far past it while it loads is read up to
// the bound: what was written beyond it never becomes a record.
TEST_F(TextFile, AFileThatGrowsWhileItLoadsIsReadUpToTheBound)
{
    sCharNewPage = QStringLiteral("\f");
    const QString path = write("\fA\r\nB\r\n");
    bool grown = false;
    QTimer grower;
    QObject::connect(&grower, &QTimer::timeout, [&] {
        // Once the first line is read (the second page shows), a page is written far beyond the bound.
        frmWait& wait = frmWait::instance();
        if (grown || !wait.isLoaded() || !wait.lbPage.Caption().endsWith(QStringLiteral(" 2")))
            return;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(kReadBound + 32 * 1024 * 1024));
        f.write("\r\fLATE\r\n");
        grown = true;
    });
    grower.start(0);
    const std::optional<qint64> before = bytesRead();
    doc.LoadTextFile(path);
    grower.stop();
    ASSERT_TRUE(grown);
    expectReadAtMostTheBound(before);
    // The two lines and the start of what followed them up to the bound (the file's gap, read as zeros).
    const QStringList lines = texts();
    EXPECT_FALSE(lines.contains(QStringLiteral("LATE")));
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 2), QStringList({"A", "B"}));
    EXPECT_EQ(nLastPage, 1);
    EXPECT_FALSE(frmWait::instance().isLoaded());
}

// The wait window is up while the file is read, with the translated message and a page counter that
// moves at each page break, and is unloaded at the end.
TEST_F(TextFile, WaitWindowShowsTheTranslatedMessageAndThePageBeingRead)
{
    Traduct_Module::nLanguageBase = 1000;  // French
    sCharNewPage = QStringLiteral("\f");
    QStringList seen;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        frmWait& wait = frmWait::instance();
        if (!wait.isLoaded())
            return;
        const QString s = wait.lbMessage.Caption() + " | " + wait.lbPage.Caption();
        if (wait.Visible() && (seen.isEmpty() || seen.last() != s))
            seen << s;
    });
    probe.start(0);
    doc.LoadTextFile(write("a\r\n\fb\r\n\fc\r\n"));
    probe.stop();
    EXPECT_EQ(seen, QStringList({"Attendez SVP : Lecture fichier | Page 1", "Attendez SVP : Lecture fichier | Page 2",
                                 "Attendez SVP : Lecture fichier | Page 3"}));
    EXPECT_FALSE(frmWait::instance().isLoaded());
    EXPECT_EQ(count(), 3);
}

TEST_F(TextFile, ControlMembersSetTheMarker)
{
    controltest::HostedControl hosted;
    hosted.host->initNew();
    const QString file = write("A\r\n\fB\r\n");
    using platform::com::callByDispId;
    callByDispId(hosted.dispatch(), Vellumark::idLoadTextFileCharNewPage, platform::com::vbMethod, file,
                 QStringLiteral("\f"));
    EXPECT_EQ(sCharNewPage, QStringLiteral("\f"));
    EXPECT_EQ(nLastPage, 1);
    callByDispId(hosted.dispatch(), Vellumark::idLoadTextFile, platform::com::vbMethod, file);
    EXPECT_TRUE(sCharNewPage.isEmpty());
    EXPECT_EQ(nLastPage, 0);
    EXPECT_EQ(record(2).sText, QStringLiteral("\fB"));  // a form feed is text without the marker
}
