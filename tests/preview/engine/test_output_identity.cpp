// The files a fixed document gives: its structured file, text file and HTML file compared byte for
// byte with the stored expected files in data/. The document mixes what the writers treat apart: text
// in several fonts, attributes and colours, characters outside ASCII, texts longer than a record
// holds, trailing blanks, two texts on one row, figures, a picture and page numbers (without sort
// keys), word-wrapped text, and a page set back so that some records are refused for their keys.
//
// Setting OUTPUT_IDENTITY_WRITE=1 writes the expected files instead of comparing with them; do that
// only for a change that is meant to change the files.
#include "platform/printing/Printer.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/CollectionSortRoutines_Module.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

QString expectedDir() { return testenv::sourceDir() + QStringLiteral("/tests/preview/engine/data"); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

class OutputIdentity : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        doc.KillDoc();
        doc.Constructor();
        doc.setOrientation(1);
        doc.Width();
        doc.Height();
        dir = testenv::makeTempSubdir(QStringLiteral("identity"));
    }
    void TearDown() override
    {
        bWordWrap = false;
        doc.KillDoc();
        doc.Constructor();
    }

    void recordDocument()
    {
        doc.setFontName(QStringLiteral("Arial"));
        doc.setFontSize(10);
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                doc.NewPages(Variant(int16_t(page + 1)));
            doc.setCurrentX(0);
            doc.setCurrentY(0);
            doc.PrintPageNumber(0, 2);
            for (int row = 0; row < 12; ++row) {
                doc.setFontBold(row % 3 == 0);
                doc.setFontItalic(row % 4 == 1);
                doc.setFontUnderline(row % 5 == 2);
                doc.setFontStrikethru(row == 7);
                doc.setForeColor(int32_t(0x010203 * row));
                doc.setBackColor(row == 4 ? int32_t(0x00FFFF) : int32_t(0xFFFFFF));
                doc.setFontSize(row == 6 ? 8.25f : 10.0f);
                doc.setCurrentX(int16_t(row * 240));
                doc.Preview(Variant(QStringLiteral("Page %1 row %2: balance 1,234.%3").arg(page).arg(row).arg(row, 2, 10, QLatin1Char('0'))));
            }
            doc.setCurrentX(0);
            const int16_t y = doc.CurrentY();
            doc.Preview(Variant(QStringLiteral("left column")));
            doc.setCurrentY(y);
            doc.setCurrentX(4000);
            doc.Preview(Variant(QStringLiteral("right column   ")));
            doc.setCurrentX(0);
            doc.Preview(Variant(QString::fromUtf8("Caf\u00e9 cr\u00e8me \u00fcber \u00a3 12 \u20ac 3")));
            doc.Preview(Variant(QString(150, u'y')));
            doc.setTextRotation(90);
            doc.Preview(Variant(QStringLiteral("turned")));
            doc.setTextRotation(0);
            doc.TraceLine(100, 200, 5000, 200, Variant(int32_t(0xFF)));
            doc.TraceLine(100, 300, 5000, 900, Variant(), Variant(int16_t(1)));
            doc.TraceCircle(2000, 3000, 400.0f, Variant(int32_t(0x00FF00)), Variant(1.0), Variant(2.5), Variant(0.5));
            doc.TracePSet(10, 20, Variant(int32_t(0x123456)));
            doc.DrawCheckBox(500, 6000, 200, 200, true, true);
            doc.DrawRadio(900, 6000, 200.0, true);
            doc.DrawPicture(QStringLiteral("/nonexistent/picture.bmp"), 300, 7000);
            doc.setCurrentX(0);
            doc.setCurrentY(8000);
            bWordWrap = true;
            doc.Preview(Variant(QStringLiteral("A long sentence that is wrapped, piece by piece, across the width of the page - "
                                               "with commas, full stops. And blanks between its words so that it breaks "
                                               "in several places along the printable width of the sheet.")));
            bWordWrap = false;
            doc.PrintPageNumber(1, 1);
        }
        // Back to the first page: the records whose keys are taken are refused.
        doc.setPage(1);
        doc.setCurrentX(0);
        doc.setCurrentY(12000);
        for (int i = 0; i < 40; ++i)
            doc.Preview(Variant(QStringLiteral("late %1").arg(i)));
    }

    void check(int16_t mode, const QString& name)
    {
        const QString produced = dir + QLatin1Char('/') + name;
        doc.setOutputFile(produced);
        doc.EndDocument(Variant(mode));
        const QByteArray bytes = readAll(produced);
        const QString expected = expectedDir() + QLatin1Char('/') + name;
        if (qEnvironmentVariableIntValue("OUTPUT_IDENTITY_WRITE") == 1) {
            QDir().mkpath(expectedDir());
            QFile out(expected);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
            return;
        }
        const QByteArray want = readAll(expected);
        ASSERT_EQ(bytes.size(), want.size()) << name.toStdString();
        EXPECT_TRUE(bytes == want) << name.toStdString() << " differs at byte "
                                   << std::distance(bytes.begin(), std::mismatch(bytes.begin(), bytes.end(), want.begin()).first);
    }

    clsvPreview& doc = vPreview();
    QString dir;
};

} // namespace

TEST_F(OutputIdentity, StructuredTextAndHtmlFilesOfAFixedDocument)
{
    recordDocument();
    check(PREVIEW_STRUCTURED_KEEP, QStringLiteral("identity.str"));
    check(PREVIEW_TEXTFILE_KEEP, QStringLiteral("identity.txt"));
    check(PREVIEW_HTMLFILE_KEEP, QStringLiteral("identity.htm"));
}

// The same files from the document loaded back from its structured file: the loader gives the writers
// the same records.
TEST_F(OutputIdentity, TheLoadedDocumentGivesTheSameFiles)
{
    doc.LoadStructured(expectedDir() + QStringLiteral("/identity.str"));
    ASSERT_GT(doc.Count(), 0);
    check(PREVIEW_STRUCTURED_KEEP, QStringLiteral("identity-loaded.str"));
    check(PREVIEW_TEXTFILE_KEEP, QStringLiteral("identity-loaded.txt"));
    check(PREVIEW_HTMLFILE_KEEP, QStringLiteral("identity-loaded.htm"));
}

// The exports draw their pivots from the runtime's generator, whose sequence a program sees after
// them. From a fixed seed, the fixed document and a large one (ranges beyond 16-bit positions draw in
// double precision; keys of other forms sort as texts) leave the generator where they always have.
TEST_F(OutputIdentity, TheExportsLeaveTheGeneratorWhereTheyAlwaysHave)
{
    CollectionSortRoutines_Module::bRandomized = true;
    const auto seedAfter = [&](int16_t mode, const char* name) {
        platform::runtime::setRndSeed(4711);
        doc.setOutputFile(dir + QLatin1Char('/') + QLatin1String(name));
        doc.EndDocument(Variant(mode));
        return platform::runtime::rndSeed();
    };
    recordDocument();
    EXPECT_EQ(seedAfter(PREVIEW_TEXTFILE_KEEP, "small.txt"), 15465482u);
    EXPECT_EQ(seedAfter(PREVIEW_HTMLFILE_KEEP, "small.htm"), 15465482u);

    doc.KillDoc();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(10);
    for (int i = 0; i < 50000; ++i) {
        if (i % 70 == 69)
            doc.NewPages();
        if (i % 10 == 3)
            doc.TraceLine(0, int16_t(i % 70 * 150), 9000, int16_t(i % 70 * 150), Variant(int32_t(0xFF)));
        else
            doc.Preview(Variant(QStringLiteral("line %1").arg(i)));
    }
    for (int i = 1; i <= colPreviewLines().Count(); i += 97)
        colPreviewLines().Item(i)->sKey = QStringLiteral("k%1").arg(i % 13);
    ASSERT_EQ(colPreviewLines().Count(), 50000);
    EXPECT_EQ(seedAfter(PREVIEW_TEXTFILE_KEEP, "large.txt"), 7829290u);
    EXPECT_EQ(seedAfter(PREVIEW_HTMLFILE_KEEP, "large.htm"), 7829290u);
    CollectionSortRoutines_Module::bRandomized = false;
}
