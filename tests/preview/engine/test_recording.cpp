// Recording commands, word wrap and the end of the document.
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "platform/forms/Testing.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPrinterSetup.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

class Recording : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        doc.Constructor();
    }
    const clsPreviewLine& record(int i) { return *colPreviewLines().Item(i); }
    int count() { return colPreviewLines().Count(); }

    clsvPreview& doc = vPreview();
};

} // namespace

TEST_F(Recording, TraceLineStylesAndColour)
{
    doc.setForeColor(0x112233);
    doc.TraceLine(10, 20, 30, 40);
    doc.TraceLine(0, 0, 5, 5, Variant(int32_t(0xFF)), Variant(int16_t(1)));
    doc.TraceLine(0, 0, 5, 5, Variant(), Variant(2.0));
    doc.TraceLine(0, 0, 5, 5, Variant("not a colour"), Variant(int16_t(3)));
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(record(1).sSystem, QStringLiteral("LINE"));
    EXPECT_EQ(record(1).nX1, 10);
    EXPECT_EQ(record(1).nY2, 40);
    EXPECT_EQ(record(1).nForeColor, 0x112233);
    EXPECT_EQ(record(1).sOptionLine, 0.0f);
    EXPECT_EQ(record(2).nForeColor, 0xFF);
    EXPECT_EQ(record(2).sOptionLine, 1.0f);
    EXPECT_EQ(record(3).nForeColor, 0); // Empty converts to 0
    EXPECT_EQ(record(3).sOptionLine, 2.0f);
    // A colour that does not convert is skipped; the rest of the record is made.
    EXPECT_EQ(record(4).nForeColor, 0x112233);
    EXPECT_EQ(record(4).sOptionLine, 3.0f);
    EXPECT_EQ(doc.pen().nCount, 4);
}

TEST_F(Recording, TraceCircleAnglesAndAspect)
{
    doc.TraceCircle(100, 200, 300.5f, Variant(), Variant(1.0));
    doc.TraceCircle(100, 200, 10.0f, Variant(), Variant(2.5), Variant(3.5), Variant(0.5));
    doc.TraceCircle(0, 0, 1.0f, Variant(), Variant(40000.0), Variant(1.0));
    EXPECT_EQ(record(1).nX2, 0);
    EXPECT_EQ(record(1).nY2, 0);
    EXPECT_EQ(record(1).sRadius, 300.5f);
    EXPECT_EQ(record(1).sOptionLine, 0.0f);
    EXPECT_EQ(record(2).nX2, 2); // halves to even
    EXPECT_EQ(record(2).nY2, 4);
    EXPECT_EQ(record(2).sOptionLine, 0.5f);
    EXPECT_EQ(record(3).nX2, 0); // overflow skipped
    EXPECT_EQ(record(3).nY2, 1);
    doc.TracePSet(7, 8, Variant(int32_t(5)));
    EXPECT_EQ(record(4).sSystem, QStringLiteral("PSET"));
    EXPECT_EQ(record(4).nX1, 7);
    EXPECT_EQ(record(4).nForeColor, 5);
}

TEST_F(Recording, FigureOnATakenKeyStillAdvancesTheCount)
{
    doc.TracePSet(0, 0);
    doc.TracePSet(0, 0);
    doc.TracePSet(0, 0);
    doc.NewPages();
    doc.TracePSet(1, 1);
    doc.setPage(1); // back to page 0, count 1
    doc.TraceLine(0, 0, 9, 9);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(doc.pen().nCount, 2);
    EXPECT_EQ(doc.pen().sSystem, QString()); // the pen was replaced all the same
    doc.TraceLine(0, 0, 9, 9);
    doc.TraceLine(0, 0, 9, 9);
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(colPreviewLines().keyAt(5), QStringLiteral("0/3"));
}

TEST_F(Recording, CountOverflowIsSkipped)
{
    doc.pen().nCount = 32767;
    doc.TracePSet(0, 0);
    EXPECT_EQ(colPreviewLines().keyAt(1), QStringLiteral("0/32767"));
    EXPECT_EQ(doc.pen().nCount, 32767);
}

TEST_F(Recording, NewPagesMovesPenAndLastPageIndependently)
{
    doc.setCurrentX(50);
    doc.setCurrentY(60);
    doc.TracePSet(0, 0);
    doc.NewPages();
    doc.NewPages(Variant(int16_t(3)));
    EXPECT_EQ(doc.pen().nPage, 2);
    EXPECT_EQ(nLastPage, 2);
    EXPECT_EQ(doc.pen().nCount, 0);
    EXPECT_EQ(doc.CurrentX(), 0);
    EXPECT_EQ(doc.CurrentY(), 0);
    EXPECT_EQ(doc.PaperBin(), 3);
    doc.setPage(1);
    doc.NewPages();
    EXPECT_EQ(doc.pen().nPage, 1);
    EXPECT_EQ(nLastPage, 3); // counts calls
    doc.pen().nPage = 32767;
    doc.NewPages();
    EXPECT_EQ(doc.pen().nPage, 32767);
    EXPECT_EQ(nLastPage, 4);
}

TEST_F(Recording, PreviewRecordsTextAndMovesDownOneLine)
{
    const int32_t line = doc.TextHeightPreview(QStringLiteral("A"));
    ASSERT_GT(line, 0);
    doc.setCurrentX(120);
    doc.setText(QStringLiteral("from the pen"));
    doc.Preview();
    const QString wide = QString(400, u'W') + " and more";
    doc.Preview(Variant(wide)); // word wrap off: one record however wide
    doc.Preview(Variant(int32_t(42)));
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(record(1).sText, QStringLiteral("from the pen"));
    EXPECT_EQ(record(1).sSystem, QString());
    EXPECT_EQ(record(1).nCurrentY, 0);
    EXPECT_EQ(record(1).sKey, QStringLiteral("0000000000"));
    EXPECT_EQ(record(2).sText, wide);
    EXPECT_EQ(record(2).nCurrentY, line);
    EXPECT_EQ(record(3).sText, QStringLiteral("42"));
    EXPECT_EQ(record(3).nCurrentX, 120);
    EXPECT_EQ(doc.CurrentY(), 3 * line);
    EXPECT_EQ(doc.Text(), QString());
}

// The record is the pen as it was; the pen goes on as the snapshot restores it (texts cut and
// trimmed, no paper bin, no sort key, no text), one line lower and one count on.
TEST_F(Recording, PreviewLeavesThePenItsSnapshotWouldRestore)
{
    const QString faces[] = {QStringLiteral("Arial"), QStringLiteral("  Arial "),
                             QStringLiteral("A face name longer than twenty"), QString()};
    for (const QString& face : faces) {
        doc.KillDoc();
        clsPreviewLine& pen = doc.pen();
        pen.sFontName = face;
        pen.dFontSize = 10;
        pen.bFontItalic = true;
        pen.nForeColor = 0x123456;
        pen.nCurrentX = 300;
        pen.nCurrentY = 1440;
        pen.nPage = 2;
        pen.nCount = 7;
        pen.nPaperBin = 3;
        pen.nOrientation = 2;
        pen.sSystem = QStringLiteral("LINE");
        pen.sKey = QStringLiteral("old key");
        clsPreviewLine expected = PenSnapshot(pen);
        expected.sSystem.clear();
        expected.sText.clear();
        expected.nCurrentY = int16_t(1440 + doc.TextHeightPreview(QStringLiteral("A")));
        expected.nCount = 8;

        doc.Preview(Variant(QStringLiteral("a text  ")));
        ASSERT_EQ(count(), 1) << face.toStdString();
        const clsPreviewLine& r = record(1);
        EXPECT_EQ(r.sFontName, face);
        EXPECT_EQ(r.sText, QStringLiteral("a text  "));
        EXPECT_EQ(r.sSystem, QString());
        EXPECT_EQ(r.sKey, QStringLiteral("0002001440"));
        EXPECT_EQ(r.nPaperBin, 3);
        EXPECT_EQ(r.nCount, 7);
        EXPECT_EQ(colPreviewLines().keyAt(1), QStringLiteral("2/7"));

        const clsPreviewLine& after = doc.pen();
        EXPECT_EQ(after.sFontName, expected.sFontName);
        EXPECT_EQ(after.sText, QString());
        EXPECT_EQ(after.sSystem, QString());
        EXPECT_EQ(after.sKey, QString());
        EXPECT_TRUE(after.sKey.isNull());
        EXPECT_EQ(after.nPaperBin, 0);
        EXPECT_EQ(after.nCurrentY, expected.nCurrentY);
        EXPECT_EQ(after.nCount, 8);
        // Every other field as the snapshot has it.
        char a[StructuredRecord::Size], b[StructuredRecord::Size];
        LineToImage(after, a);
        LineToImage(expected, b);
        EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << face.toStdString();
    }
}

TEST_F(Recording, PreviewStopsAtItsFirstFailure)
{
    doc.Preview(Variant("a"));
    doc.pen().nCount = 0; // the key 0/0 is taken
    const int16_t y = doc.CurrentY();
    doc.Preview(Variant("b"));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(doc.Text(), QStringLiteral("b")); // the pen was not replaced
    EXPECT_EQ(doc.CurrentY(), y);

    // A line advance past the 16-bit range: the record stays, y and count do not move.
    doc.pen().nCount = 5;
    doc.setCurrentY(32760);
    doc.Preview(Variant("c"));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(record(2).sText, QStringLiteral("c"));
    EXPECT_EQ(doc.CurrentY(), 32760);
    EXPECT_EQ(doc.pen().nCount, 5);
    EXPECT_EQ(doc.Text(), QString());
}

TEST_F(Recording, WordWrapCutsAfterBreakCharacters)
{
    doc.Width();
    bWordWrap = true;
    const int32_t line = doc.TextHeightPreview(QStringLiteral("A"));
    const int32_t limit = doc.nPrintableWidth - 2 * nMarginWidth;

    doc.Preview(Variant("short text"));
    ASSERT_EQ(count(), 1);

    QString text;
    for (int i = 0; text.size() < 600; ++i)
        text += QStringLiteral("word%1, next-part. ").arg(i);
    text += QStringLiteral("tail");
    doc.Preview(Variant(text));
    ASSERT_GT(count(), 3);
    QString joined;
    for (int i = 2; i <= count(); ++i) {
        const clsPreviewLine& r = record(i);
        joined += r.sText;
        EXPECT_EQ(r.nCurrentY, (i - 1) * line);
        if (i < count()) {
            EXPECT_LT(doc.TextWidthPreview(r.sText), limit) << i;
            const QChar last = r.sText.back();
            EXPECT_TRUE(QStringLiteral(",.- ").contains(last)) << i;
        }
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(record(count()).sText.right(4), QStringLiteral("tail"));

    // Without any break character the text stays whole.
    const int before = count();
    doc.Preview(Variant(QString(500, u'M')));
    EXPECT_EQ(count(), before + 1);
}

TEST_F(Recording, WordWrapWithoutPrintableWidthGivesOneWordPerLine)
{
    ASSERT_EQ(doc.nPrintableWidth, 0);
    bWordWrap = true;
    doc.Preview(Variant("alpha beta, gamma"));
    // Each piece ends at the first break character after its start, a lone blank included.
    const QStringList pieces = {"alpha ", "beta,", " ", "gamma"};
    ASSERT_EQ(count(), pieces.size());
    for (int i = 0; i < pieces.size(); ++i)
        EXPECT_EQ(record(i + 1).sText, pieces[i]);

    // An empty text that counts as overflowing (the pen beyond the width) records nothing.
    doc.setCurrentX(10);
    const int16_t y = doc.CurrentY();
    doc.Preview(Variant(""));
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(doc.CurrentY(), y);
    // One that fits is recorded.
    doc.setCurrentX(0);
    doc.Preview(Variant(""));
    EXPECT_EQ(count(), 5);
}

namespace {

// A text of `size` characters from a small fixed generator: words of letters and digits of varied
// lengths, now and then a run too long for any line, joined by the break characters and by
// characters that break nothing (line feeds, tabs, semicolons, accented letters).
QString generatedText(int size, uint32_t seed)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzAVWTLYMi0123456789\u00e9\u00e0\u20ac");
    static const QString joins = QStringLiteral("    ,,..--\r\n\t;");
    uint32_t state = seed;
    const auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    QString text;
    while (text.size() < size) {
        const uint32_t length = next(40) == 0 ? 120 + next(80) : 1 + next(12);
        for (uint32_t i = 0; i < length; ++i)
            text += letters.at(next(uint32_t(letters.size())));
        text += joins.at(next(uint32_t(joins.size())));
        if (next(6) == 0)
            text += joins.at(next(uint32_t(joins.size())));
    }
    return text.left(size);
}

struct WrapCase {
    const char* name;
    const char* font;
    float size;
    bool bold;
    int16_t orientation;
    int16_t x;
    int16_t y;
    QString text;
    std::vector<int> pieces; // the length of every record, in order
};

} // namespace

// The pieces word wrap cuts, on fonts, pen positions and texts that exercise the choice of the break:
// kerning next to the break, runs wider than the line, breaks in a row, line ends inside the text and
// a pen low enough on the page that the line advance overflows.
TEST_F(Recording, WordWrapPieces)
{
    const QString prose = QStringLiteral(
        "The balance of each card, carried from month to month, grows with its rate. Pay the smallest "
        "first - or the dearest - and the rest follow; the pledge goes on, month by month, until "
        "every creditor is paid. ");
    const QString kerned = QStringLiteral("AVA To, WAVY Ta. LTA-YoYo AWAY. Te, Wa-Va. \"T.\" F, P. ");
    const QString lines = QStringLiteral(
        "The first line of the row, with more words in it than the page has room for on one line of it, "
        "and then some more words after those, and more again, to run well past the right edge of the "
        "page,\r\nthen a second line that ends in a carriage return alone and that runs on past the right "
        "edge of the page as well, and on, and on again, past it once more\rthird.\nA line that a line "
        "feed began and that only the next carriage return ends, long enough to be cut in two as well, "
        "long enough twice over\r");
    const WrapCase cases[] = {
        {"prose", "Arial", 10, false, 1, 0, 0, prose.repeated(4), {122, 122, 120, 122, 123, 124, 87}},
        {"kerning", "Times New Roman", 12, false, 1, 0, 0, kerned.repeated(10), {93, 95, 95, 95, 93, 69}},
        {"indented", "Courier New", 10, false, 1, 3000, 0, generatedText(900, 1), {72, 304, 50, 413, 61}},
        {"breaks in a row", "Arial", 10, false, 1, 0, 0,
         QStringLiteral(" ,.- a,,b..c--d  e") + QString(40, u'M') + QString(90, u' ') + QStringLiteral(".,-x") +
             QString(60, u'-') + QStringLiteral("W, W. W- ").repeated(30),
         {107, 147, 108, 108, 12}},
        {"line ends", "Arial", 10, false, 1, 0, 0, lines.repeated(3),
         {120, 197, 157, 138, 197, 157, 138, 197, 157, 18}},
        {"landscape bold", "Times New Roman", 14, true, 2, 0, 0, generatedText(1200, 2),
         {116, 127, 376, 92, 160, 307, 22}},
        {"no room", "Arial", 10, false, 1, 10900, 0, prose,
         {4, 8, 3, 5, 5, 1, 8, 5, 6, 3, 6, 1, 6, 5, 4, 5, 1, 4, 4, 9, 6, 1, 1, 3,
          4, 8, 1, 1, 4, 4, 5, 8, 4, 7, 5, 3, 1, 6, 3, 6, 1, 6, 6, 9, 3, 5, 1}},
        {"line advance overflows", "Arial", 10, false, 1, 0, 32200, generatedText(1500, 3), {87, 141, 164}},
        {"generated", "Arial", 8, false, 1, 0, 0, generatedText(1500, 4),
         {214, 187, 40, 184, 186, 197, 412, 47, 33}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        doc.KillDoc();
        bWordWrap = true;
        doc.setFontName(QString::fromLatin1(c.font));
        doc.setFontSize(c.size);
        doc.setFontBold(c.bold);
        doc.setOrientation(c.orientation);
        doc.Width();
        doc.setCurrentX(c.x);
        doc.setCurrentY(c.y);
        doc.Preview(Variant(c.text));
        std::vector<int> pieces;
        QString joined;
        for (int i = 1; i <= count(); ++i) {
            pieces.push_back(int(record(i).sText.size()));
            joined += record(i).sText;
        }
        EXPECT_TRUE(c.text.startsWith(joined));
        QString listed;
        for (int n : pieces)
            listed += QString::number(n) + QLatin1Char(',');
        EXPECT_EQ(pieces, c.pieces) << qPrintable(listed);
    }
}

TEST_F(Recording, PreviewAlignPlacesThePen)
{
    doc.Width();
    const QString s = QStringLiteral("Aligned");
    const int32_t w = doc.TextWidthPreview(s);
    doc.setCurrentX(333);
    doc.PreviewAlign(Variant(s), Variant(int16_t(7)));
    doc.PreviewAlign(Variant(s));
    doc.PreviewAlign(Variant(s), Variant(int16_t(1)));
    doc.PreviewAlign(Variant(s), Variant(int16_t(2)));
    EXPECT_EQ(record(1).nCurrentX, 333);
    EXPECT_EQ(record(2).nCurrentX, 0);
    EXPECT_EQ(record(3).nCurrentX, 11412 - 2 * 494 - w);
    EXPECT_EQ(record(4).nCurrentX, int(std::nearbyint((11412 - 494 - w) / 2.0)));
    // Without a text nothing is placed: the pen's own text is recorded where the pen stands.
    doc.setText(QStringLiteral("pen text"));
    doc.PreviewAlign(Variant::missing(), Variant(int16_t(0)));
    EXPECT_EQ(record(5).sText, QStringLiteral("pen text"));
    EXPECT_EQ(record(5).nCurrentX, record(4).nCurrentX);
}

TEST_F(Recording, EndDocumentPaperBinAndOrientation)
{
    EXPECT_EQ(doc.Orientation(), 0);
    const QString file = testenv::makeTempSubdir("end") + "/x.str";
    doc.setOutputFile(file);
    doc.EndDocument(Variant(int16_t(PREVIEW_STRUCTURED_KEEP)));
    EXPECT_EQ(nPrintPaperBin, -1);
    EXPECT_EQ(doc.Orientation(), 1);
    EXPECT_EQ(doc.nPrintableWidth, 11412);
    doc.EndDocument(Variant(int16_t(PREVIEW_STRUCTURED_KEEP)), Variant(int16_t(3)));
    EXPECT_EQ(nPrintPaperBin, 3);
}

// The print-dialog mode opens the print setup dialog; cancelled, it produces nothing and clears
// nothing; the pen is reset all the same.
TEST_F(Recording, CancelledPrintDialogProducesNothing)
{
    const QString dir = testenv::makeTempSubdir("pending");
    platform::forms::testing::onProgramEnd([] {});
    // Screen mode and the unknown modes show the preview window, the printer modes print; their own
    // tests cover them.
    for (int16_t mode : {int16_t(5)}) {
        doc.setOutputFile(dir + QStringLiteral("/out%1").arg(mode));
        doc.setCurrentY(100);
        doc.Preview(Variant("kept"));
        const int before = count();
        platform::forms::testing::onNextModal([] { frmPrinterSetup::instance().Unload(); });
        doc.EndDocument(Variant(mode));
        EXPECT_EQ(count(), before) << mode;
        EXPECT_EQ(doc.Output(), mode);
        EXPECT_EQ(doc.CurrentY(), 0);
        EXPECT_EQ(doc.pen().nCount, 0);
        doc.KillDoc();
    }
    EXPECT_TRUE(QDir(dir).isEmpty());
}
