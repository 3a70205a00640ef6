// The structured file: save, load and append.
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/support/NodeFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

class Structured : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        doc.KillDoc();
        doc.Constructor();
        dir = testenv::makeTempSubdir("str");
    }
    const clsPreviewLine& record(const QString& key) { return *colPreviewLines().Item(key); }
    int count() { return colPreviewLines().Count(); }
    qint64 sizeOf(const QString& file) { return QFileInfo(file).size(); }

    // `n` text records, `perPage` to a page; record i holds text(i).
    template <class Text>
    void recordTexts(int n, int perPage, Text text)
    {
        for (int i = 0; i < n; ++i) {
            if (i > 0 && i % perPage == 0)
                doc.NewPages();
            doc.Preview(Variant(text(i)));
        }
    }

    // Three pages: text and figures, a bin on the first record of page 1.
    void recordThreePages()
    {
        doc.setFontName(QStringLiteral("Arial"));
        doc.setFontSize(10);
        doc.Preview(Variant("page one"));
        doc.TraceLine(0, 0, 1000, 1000, Variant(int32_t(0xFF)), Variant(int16_t(1)));
        doc.NewPages(Variant(int16_t(4)));
        doc.setCurrentY(1440);
        doc.Preview(Variant(QStringLiteral("trailing blanks   ")));
        doc.TraceCircle(500, 500, 100.0f, Variant(), Variant(1.0), Variant(2.0), Variant(0.5));
        doc.NewPages();
        doc.TracePSet(3, 4);
        doc.Preview(Variant(QString(140, u'x')));
    }

    void save(const QString& file, int16_t mode = PREVIEW_STRUCTURED_KEEP)
    {
        doc.setOutputFile(file);
        doc.EndDocument(Variant(mode));
    }

    clsvPreview& doc = vPreview();
    QString dir;
};

} // namespace

TEST_F(Structured, EmptyDocumentGivesAnEmptyFile)
{
    for (int16_t mode : {int16_t(PREVIEW_STRUCTURED), int16_t(PREVIEW_STRUCTURED_KEEP)}) {
        const QString file = dir + QStringLiteral("/empty%1.str").arg(mode);
        save(file, mode);
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(sizeOf(file), 0);
        doc.LoadStructured(file);
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(nLastPage, 0);
    }
}

TEST_F(Structured, ThreePagesSaveLoadAndAppend)
{
    recordThreePages();
    const QString file = dir + "/three.str";
    save(file, PREVIEW_STRUCTURED);
    EXPECT_EQ(count(), 0); // mode 2 clears the document
    EXPECT_EQ(doc.Output(), PREVIEW_SCREEN);
    ASSERT_EQ(sizeOf(file), 6 * 218);

    doc.LoadStructured(file);
    ASSERT_EQ(count(), 6);
    EXPECT_EQ(nLastPage, 2);
    const QStringList keys = {"0/0", "0/1", "1/0", "1/1", "2/0", "2/1"};
    for (int i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(colPreviewLines().keyAt(i + 1), keys[i]);
        EXPECT_EQ(colPreviewLines().Item(i + 1)->nPaperBin, 0) << i; // the bin does not survive
    }
    EXPECT_EQ(record("0/0").sText, QStringLiteral("page one"));
    EXPECT_EQ(record("0/0").sFontName, QStringLiteral("Arial"));
    EXPECT_EQ(record("0/0").dFontSize, 10.0f);
    EXPECT_EQ(record("0/1").sSystem, QStringLiteral("LINE"));
    EXPECT_EQ(record("0/1").nForeColor, 0xFF);
    EXPECT_EQ(record("0/1").sOptionLine, 1.0f);
    EXPECT_EQ(record("1/0").sText, QStringLiteral("trailing blanks"));
    EXPECT_EQ(record("1/0").sKey, QStringLiteral("0001001440"));
    EXPECT_EQ(record("1/0").nOrientation, 0); // recorded before EndDocument set the portrait default
    EXPECT_EQ(record("1/1").sSystem, QStringLiteral("CIRCLE"));
    EXPECT_EQ(record("1/1").nY2, 2);
    EXPECT_EQ(record("2/0").nX1, 3);
    EXPECT_EQ(record("2/1").sText, QString(132, u'x'));
    EXPECT_EQ(record("2/1").sKey, record("2/0").sKey);

    // The pen carries on with the last record's values but is not that record.
    EXPECT_EQ(doc.pen().nPage, 2);
    EXPECT_EQ(doc.pen().sText, QString(132, u'x'));
    doc.setCurrentY(9999);
    doc.setText(QStringLiteral("changed"));
    EXPECT_EQ(record("2/1").sText, QString(132, u'x'));
    EXPECT_NE(record("2/1").nCurrentY, 9999);

    // Appending from page 5 puts stored pages 0, 1, 2 on 5, 6, 7.
    int16_t page = 5;
    doc.LoadStructuredAppend(file, page);
    EXPECT_EQ(page, 7);
    EXPECT_EQ(nLastPage, 7);
    EXPECT_EQ(count(), 12);
    EXPECT_EQ(record("5/0").sText, QStringLiteral("page one"));
    EXPECT_EQ(record("6/0").sKey, QStringLiteral("0006001440"));
    EXPECT_EQ(record("7/1").nPage, 7);
    EXPECT_EQ(doc.pen().nPage, 7);

    // Appending onto pages that hold records drops the records whose page and index are taken.
    page = 1;
    doc.LoadStructuredAppend(file, page);
    EXPECT_EQ(page, 3);
    EXPECT_EQ(count(), 14); // 1/0, 1/1, 2/0, 2/1 taken; 3/0 and 3/1 added
    EXPECT_EQ(record("1/0").sText, QStringLiteral("trailing blanks"));
    EXPECT_EQ(record("3/1").sText, QString(132, u'x'));
    EXPECT_EQ(nLastPage, 7);
}

// Pages are 16-bit numbers: a record whose target page would pass 32767 has no page to go to and is
// dropped, rather than landing on page 0 among that page's own records. The records that fit are
// appended, and nPage and nLastPage name the last page that received one.
TEST_F(Structured, AppendingPastTheLastPageDropsTheRecordsThatDoNotFit)
{
    recordTexts(3, 1, [](int i) { return QStringLiteral("stored page %1").arg(i); });
    const QString file = dir + "/three.str";
    save(file, PREVIEW_STRUCTURED);
    doc.Preview(Variant("own"));
    int16_t page = 32766;
    doc.LoadStructuredAppend(file, page);
    EXPECT_EQ(page, 32767);
    EXPECT_EQ(nLastPage, 32767);
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(record("0/0").sText, QStringLiteral("own"));
    EXPECT_EQ(record("32766/0").sText, QStringLiteral("stored page 0"));
    EXPECT_EQ(record("32767/0").sText, QStringLiteral("stored page 1"));
}

TEST_F(Structured, AppendingOnePageLeavesThePage)
{
    doc.Preview(Variant("one"));
    doc.TracePSet(1, 1);
    const QString file = dir + "/one.str";
    save(file, PREVIEW_STRUCTURED);
    nLastPage = 9;
    int16_t page = 4;
    doc.LoadStructuredAppend(file, page);
    EXPECT_EQ(page, 4);
    EXPECT_EQ(nLastPage, 9);
    EXPECT_EQ(record("4/1").sSystem, QStringLiteral("PSET"));
}

TEST_F(Structured, PartialRecordAtTheEndIsIgnored)
{
    doc.Preview(Variant("whole"));
    doc.Preview(Variant("cut"));
    const QString file = dir + "/partial.str";
    save(file, PREVIEW_STRUCTURED);
    QFile f(file);
    ASSERT_TRUE(f.resize(300));
    doc.LoadStructured(file);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(record("0/0").sText, QStringLiteral("whole"));
}

TEST_F(Structured, SavingReplacesALongerFile)
{
    const QString file = dir + "/replace.str";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'z'));
    }
    doc.Preview(Variant("only"));
    save(file);
    EXPECT_EQ(sizeOf(file), 218);
}

// Reading never creates a file. A missing file loads as an empty document; appending it changes
// nothing.
TEST_F(Structured, MissingFileIsNotCreated)
{
    const QString missing = dir + "/missing.str";
    doc.Preview(Variant("before"));
    doc.NewPages();
    int16_t page = 3;
    doc.LoadStructuredAppend(missing, page);
    EXPECT_EQ(page, 3);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(nLastPage, 1);

    doc.LoadStructured(missing);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(nLastPage, 0);
    EXPECT_EQ(doc.pen().nPage, 0);
    EXPECT_EQ(doc.pen().nCount, 0);

    doc.LoadStructured(dir); // a folder is no file either
    EXPECT_EQ(count(), 0);
    // Nor is a named pipe, which would block the load.
    ASSERT_TRUE(testenv::makeFifo(dir + "/pipe.str"));
    page = 3;
    doc.LoadStructuredAppend(dir + "/pipe.str", page);
    doc.LoadStructured(dir + "/pipe.str");
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(page, 3);
}

TEST_F(Structured, UnwritableFileStillClearsInMode2)
{
    doc.Preview(Variant("lost"));
    save(dir + "/no/such/folder/x.str", PREVIEW_STRUCTURED);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(QFileInfo::exists(dir + "/no/such/folder/x.str"));
}

// A save that cannot be written whole (here the file-size limit of the process, as a full disk
// would) leaves the previous file exactly as it was and no file beside it; in mode 2 the document is
// cleared all the same.
TEST_F(Structured, FailedSaveKeepsThePreviousFile)
{
    const QString file = dir + "/kept.str";
    doc.Preview(Variant("the good one"));
    save(file);
    const QByteArray good = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_EQ(good.size(), 218);

    doc.KillDoc();
    for (int i = 0; i < 5000; ++i) {
        if (i % 50 == 49)
            doc.NewPages();
        doc.Preview(Variant(QStringLiteral("record %1").arg(i)));
    }
    ASSERT_EQ(count(), 5000);

    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit old = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    for (int16_t mode : {int16_t(PREVIEW_STRUCTURED_KEEP), int16_t(PREVIEW_STRUCTURED)}) {
        rlimit small = old;
        small.rlim_cur = 16384;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        save(file, mode);
        setrlimit(RLIMIT_FSIZE, &old);

        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), good) << "mode " << mode;
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1) << "mode " << mode;
        EXPECT_EQ(count(), mode == PREVIEW_STRUCTURED ? 0 : 5000);
    }
    sigaction(SIGXFSZ, &previous, nullptr);

    // Without the limit the same save goes through.
    doc.Preview(Variant("now it fits"));
    save(file);
    EXPECT_EQ(sizeOf(file), 218);
}

// Loaded texts are laid out together in shared room that later loads use again: a text that someone
// still holds, or changes, must stay what it was however many documents come after it.
TEST_F(Structured, LoadedTextsOutliveTheirDocument)
{
    doc.setFontName(QStringLiteral("Arial"));
    recordTexts(2000, 50, [](int i) { return QStringLiteral("first %1 ").arg(i) + QString(60, QChar(u'a' + i % 26)); });
    const QString first = dir + QStringLiteral("/first.str");
    save(first);
    doc.KillDoc();
    recordTexts(2000, 50, [](int i) { return QStringLiteral("second %1").arg(i); });
    const QString second = dir + QStringLiteral("/second.str");
    save(second);

    doc.LoadStructured(first);
    ASSERT_EQ(count(), 2000);
    const QString held = record(QStringLiteral("0/7")).sText;
    QString changed = record(QStringLiteral("0/8")).sText;
    changed[0] = u'F';
    changed += QStringLiteral(" more");
    EXPECT_EQ(record(QStringLiteral("0/8")).sText, QStringLiteral("first 8 ") + QString(60, u'i'));
    for (int round = 0; round < 6; ++round) { // the last load is the first file again
        doc.KillDoc();
        doc.LoadStructured(round % 2 ? first : second);
    }
    EXPECT_EQ(held, QStringLiteral("first 7 ") + QString(60, u'h'));
    EXPECT_EQ(changed, QStringLiteral("First 8 ") + QString(60, u'i') + QStringLiteral(" more"));
    EXPECT_EQ(record(QStringLiteral("39/49")).sText, QStringLiteral("first 1999 ") + QString(60, QChar(u'a' + 1999 % 26)));
    // The pen carries the last record's text on as its own.
    EXPECT_EQ(doc.Text(), QStringLiteral("first 1999 ") + QString(60, QChar(u'a' + 1999 % 26)));
}

// A loaded record that someone still holds, edited or copied, keeps its texts when its document goes
// and others take its room; texts given to records and held elsewhere as well are given back exactly
// once, so the holder owns its text alone again once the records are gone.
TEST_F(Structured, HeldRecordsAndTextsOutliveTheirDocument)
{
    doc.setFontName(QStringLiteral("Arial"));
    recordTexts(600, 100, [](int i) { return QStringLiteral("line %1 ").arg(i) + QString(40, QChar(u'a' + i % 26)); });
    const QString file = dir + QStringLiteral("/held.str");
    save(file);
    doc.LoadStructured(file);
    ASSERT_EQ(count(), 600);

    clsPreviewLinePtr held = colPreviewLines().Item(QStringLiteral("2/5"));
    const clsPreviewLine copy = record(QStringLiteral("3/9"));
    const QString font = record(QStringLiteral("4/1")).sFontName;
    QString given = QStringLiteral("given to ") + QString(30, u'g');
    for (int i = 1; i <= count(); i += 2) // one heap text shared by many records
        colPreviewLines().Item(i)->sText = given;
    colPreviewLines().Item(QStringLiteral("1/0"))->sKey = QStringLiteral("key of its own");
    EXPECT_FALSE(given.isDetached());

    for (int round = 0; round < 4; ++round) {
        doc.KillDoc();
        doc.LoadStructured(file);
    }
    doc.KillDoc();
    EXPECT_EQ(held->sText, QStringLiteral("line 205 ") + QString(40, QChar(u'a' + 205 % 26)));
    EXPECT_EQ(held->sKey, PreviewSortKey(2, held->nCurrentY));
    held.reset(); // the last record of its block: the block goes, and with it the texts given to it
    EXPECT_TRUE(given.isDetached()); // only this copy is left
    given[0] = u'G';
    EXPECT_EQ(given, QStringLiteral("Given to ") + QString(30, u'g'));
    EXPECT_EQ(copy.sText, QStringLiteral("line 309 ") + QString(40, QChar(u'a' + 309 % 26)));
    EXPECT_EQ(copy.sFontName, QStringLiteral("Arial"));
    EXPECT_EQ(font, QStringLiteral("Arial"));
}
