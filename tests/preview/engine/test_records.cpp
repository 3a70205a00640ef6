// Records, the 218-byte image and the pen snapshot.
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/StructuredRecord.h"
#include "preview/engine/clsvPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <cstring>
#include <optional>
#include <gtest/gtest.h>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

// Builds a text record with values at the edges of their ranges: a font name padded with blanks on
// both sides, a negative y, nY1 and nY2 at the two ends of the 16-bit range, a count above one
// byte and a text with characters outside ASCII. Every golden and round-trip test below starts
// from it.
clsPreviewLine goldenLine()
{
    clsPreviewLine l;
    l.nCurrentX = 100;
    l.nCurrentY = -2;
    l.sFontName = QStringLiteral("  Arial  ");
    l.dFontSize = 12.0f;
    l.bFontBold = true;
    l.bFontItalic = true;
    l.nDrawWidth = 1;
    l.nDrawStyle = 2;
    l.nForeColor = 0x00FF8040;
    l.nBackColor = 0x00FFFFFF;
    l.nPaperBin = 4;
    l.nPaperSize = 9;
    l.nOrientation = 2;
    l.nPage = 3;
    l.nCount = 258;
    l.sText = QStringLiteral("Café €5");
    l.nX1 = -1;
    l.nY1 = 32767;
    l.nX2 = 0;
    l.nY2 = -32768;
    l.sOptionLine = 1.5f;
    l.sRadius = 0.25f;
    l.nTextRotation = 360;
    l.sKey = QStringLiteral("0003999999"); // never part of the image
    return l;
}

// Offsets: 0 x, 2 y, 4 font name (20), 24 size, 28..34 flags, 36 width, 38 style, 40 fore, 44 back,
// 48 bin, 50 paper, 52 orientation, 54 page, 56 count, 58 text (132), 190 kind (10), 200 x1, 202 y1,
// 204 x2, 206 y2, 208 option, 212 radius, 216 rotation.
const char* const kGoldenHex =
    "6400feff417269616c20202020202020202020202020202000004041ffff0000"
    "ffff0000010002004080ff00ffffff0004000900020003000201436166e92080"
    "3520202020202020202020202020202020202020202020202020202020202020"
    "2020202020202020202020202020202020202020202020202020202020202020"
    "2020202020202020202020202020202020202020202020202020202020202020"
    "2020202020202020202020202020202020202020202020202020202020202020"
    "2020202020202020ffffff7f000000800000c03f0000803e6801";

// Takes the two-step route: LineToStructure fills a StructuredRecord, then toImage writes it into
// a zero-filled buffer of StructuredRecord::Size bytes. Any byte that toImage leaves alone
// therefore reads as zero in the comparisons.
QByteArray imageOf(const clsPreviewLine& line)
{
    StructuredRecord r;
    LineToStructure(line, r);
    QByteArray bytes(StructuredRecord::Size, '\0');
    r.toImage(bytes.data());
    return bytes;
}

} // namespace

// The sizes are asserted first so that the byte loop cannot read past either array. Comparing byte
// by byte makes a failure name the offset, which can be looked up in the offset table above.
TEST(StructuredRecord, GoldenImageOfOneTextRecord)
{
    const QByteArray expected = QByteArray::fromHex(kGoldenHex);
    ASSERT_EQ(expected.size(), 218);
    const QByteArray image = imageOf(goldenLine());
    ASSERT_EQ(image.size(), 218);
    for (int i = 0; i < 218; ++i)
        EXPECT_EQ(uint8_t(image[i]), uint8_t(expected[i])) << "byte " << i;
}

// Goes through the whole EndDocument path in PREVIEW_STRUCTURED_KEEP mode. The golden record is
// added straight under "3/258", the key its page and count would give. The file must hold exactly
// the one image and nothing more, because the whole file is compared as hex.
TEST(StructuredRecord, TheFileHoldsTheSameImage)
{
    platform::printing::useNoPrinter();
    const QString file = testenv::makeTempSubdir("golden") + "/one.str";
    colPreviewLines().Add(std::make_shared<clsPreviewLine>(goldenLine()), "3/258");
    vPreview().setOutputFile(file);
    vPreview().EndDocument(Variant(int16_t(PREVIEW_STRUCTURED_KEEP)));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toHex(), QByteArray(kGoldenHex));
}

// Before the restore, the line is given a paper bin of 7 and the key "keep", so that
// StructureToLine can be seen to leave both untouched. The font name comes back with blanks
// trimmed from both ends. The kind field, empty in goldenLine, comes back as a null text.
TEST(StructuredRecord, ImageReadsBackAndRestoresTheCopiedFields)
{
    StructuredRecord a;
    LineToStructure(goldenLine(), a);
    QByteArray bytes(218, '\0');
    a.toImage(bytes.data());
    StructuredRecord b;
    b.fromImage(bytes.constData());

    clsPreviewLine line;
    line.nPaperBin = 7;
    line.sKey = QStringLiteral("keep");
    StructureToLine(b, line);
    EXPECT_EQ(line.sFontName, QStringLiteral("Arial"));
    EXPECT_EQ(line.sText, QStringLiteral("Café €5"));
    EXPECT_EQ(line.sSystem, QString());
    EXPECT_TRUE(line.bFontBold);
    EXPECT_FALSE(line.bFontUnderline);
    EXPECT_TRUE(line.bFontItalic);
    EXPECT_EQ(line.nForeColor, 0x00FF8040);
    EXPECT_EQ(line.nPage, 3);
    EXPECT_EQ(line.nCount, 258);
    EXPECT_EQ(line.nY2, -32768);
    EXPECT_EQ(line.sRadius, 0.25f);
    EXPECT_EQ(line.nTextRotation, 360);
    EXPECT_EQ(line.nOrientation, 2);
    // Never restored from an image.
    EXPECT_EQ(line.nPaperBin, 7);
    EXPECT_EQ(line.sKey, QStringLiteral("keep"));
}

TEST(StructuredRecord, EveryByteOfTheTextsSurvivesARoundTrip)
{
    // Starts from an all-blank image so that only the text field carries unusual bytes, and
    // compares only that field.
    QByteArray bytes(218, ' ');
    for (int i = 0; i < 132; ++i)
        bytes[58 + i] = char(0x80 + i % 128); // the whole upper half of the code page, 0x81 and 0x9D included
    // With i running to 131, the byte value wraps: i = 127 writes 0xFF and i = 128 writes 0x80
    // again. Every value from 0x80 to 0xFF therefore passes through fromImage and back.
    StructuredRecord r;
    r.fromImage(bytes.constData());
    QByteArray again(218, '\0');
    r.toImage(again.data());
    EXPECT_EQ(again.mid(58, 132), bytes.mid(58, 132));
}

// A stored orientation of 0 keeps the orientation the line already had, while any other stored
// value replaces it. Tracing the cases: 0 over 2 gives 2, and 1 over 2 gives 1. The kind and font
// name lose their blanks on both sides, and the page comes from the record unless an override is
// given.
TEST(StructuredRecord, RestoringTrimsAndTakesOrientationAndPageAsGiven)
{
    StructuredRecord r;
    r.sSystem = QStringLiteral("CIRCLE    ");
    r.sFontName = QStringLiteral("  Times New Roman   ");
    r.nPage = 9;

    struct Case {
        int16_t stored;
        int16_t before;
        int16_t after;
    } cases[] = {{0, 0, 0}, {2, 0, 2}, {0, 2, 2}, {1, 2, 1}};
    for (const Case& c : cases) {
        r.nOrientation = c.stored;
        clsPreviewLine line;
        line.nOrientation = c.before;
        StructureToLine(r, line);
        EXPECT_EQ(line.nOrientation, c.after) << c.stored << " over " << c.before;
        EXPECT_EQ(line.sSystem, QStringLiteral("CIRCLE"));
        EXPECT_EQ(line.sFontName, QStringLiteral("Times New Roman"));
        EXPECT_EQ(line.nPage, 9);
    }

    clsPreviewLine line;
    // The third argument replaces the record's page 9 with 5. The next call shows that an override
    // outside the 16-bit range leaves the line's page as it was.
    StructureToLine(r, line, 5);
    EXPECT_EQ(line.nPage, 5);
    line.nPage = 4;
    StructureToLine(r, line, 40000); // does not fit a page number
    EXPECT_EQ(line.nPage, 4);
}

// The font name drops its leading blanks before being cut to 20 characters, so the record holds "A
// font name that is " with one trailing blank. The text is cut to 132 characters, and the kind to
// 10.
TEST(StructuredRecord, TextsAreCutAndFilledToTheirWidths)
{
    clsPreviewLine line;
    line.sFontName = QStringLiteral("  A font name that is far too long  ");
    line.sText = QString(150, u'x');
    line.sText.replace(129, 3, QStringLiteral("   ")); // blanks at 130..132 fall at the cut
    line.sSystem = QStringLiteral("BITMAPPICTURE");
    StructuredRecord r;
    LineToStructure(line, r);
    EXPECT_EQ(r.sFontName, QStringLiteral("A font name that is "));
    EXPECT_EQ(r.sText.size(), 132);
    EXPECT_EQ(r.sSystem, QStringLiteral("BITMAPPICT"));

    clsPreviewLine back;
    StructureToLine(r, back);
    // The cut text ends in the three blanks, so trimming on restore leaves only the first 129
    // characters.
    EXPECT_EQ(back.sText, QString(129, u'x'));
    EXPECT_EQ(back.sFontName, QStringLiteral("A font name that is"));
}

TEST(RecordKeys, CollectionAndSortKeys)
{
    // The collection key is page/count in plain decimal. The sort key keeps the last 4 characters
    // of the zero-filled page and the last 6 of the zero-filled y. For example, page 12345 gives
    // "2345", y 1234567 gives "234567", and -240 gives "00-240".
    EXPECT_EQ(PreviewLineKey(0, 7), QStringLiteral("0/7"));
    EXPECT_EQ(PreviewLineKey(12, 0), QStringLiteral("12/0"));
    struct Case {
        int page;
        int y;
        const char* key;
    } cases[] = {
        {0, 240, "0000000240"},  {3, 1440, "0003001440"}, {10000, 0, "0000000000"},
        {12345, 1234567, "2345234567"}, {-5, -240, "00-500-240"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewSortKey(c.page, c.y), QString::fromLatin1(c.key)) << c.page << "/" << c.y;
    // Across the 16-bit ranges and beyond: the last characters of the zero-filled decimal text,
    // the same in a text of its own and in the record's room.
    auto filled = [](int value, int width) { return (QString(width, u'0') + QString::number(value)).right(width); };
    // The odd steps of 997 and 30011 cross zero and run past both the 16-bit page range and six
    // decimal digits. setSortKey on a line must give the same text as the free function.
    for (int page = -40000; page <= 40000; page += 997)
        for (int y = -1100000; y <= 1100000; y += 30011) {
            const QString expected = filled(page, 4) + filled(y, 6);
            ASSERT_EQ(PreviewSortKey(page, y), expected) << page << "/" << y;
            clsPreviewLine line;
            line.setSortKey(page, y);
            ASSERT_EQ(line.sKey, expected) << page << "/" << y;
        }
}

// The recording commands store records under page/count and give text and figures their sort key.
TEST(RecordKeys, RecordedUnderPageAndCount)
{
    platform::printing::useNoPrinter();
    clsvPreview& doc = vPreview();
    // The eight points take the keys 0/0 to 0/7 in order, so item 8 is the one with count 7.
    for (int i = 0; i < 8; ++i)
        doc.TracePSet(int16_t(i), 0);
    // The page is set one above the key it produces: 13 records under page 12 and 10001 under page
    // 10000. The second case also checks that the page part of the sort key is cut to "0000".
    doc.setPage(13);
    doc.pen().nCount = 0; // Page moves the pen to another page, not back to its first record
    doc.setCurrentY(240);
    doc.Preview(Variant("page 12"));
    doc.setPage(10001);
    doc.pen().nCount = 0;
    doc.setCurrentY(0);
    doc.TraceLine(0, 0, 10, 10);

    PreviewLineCollection& lines = colPreviewLines();
    ASSERT_EQ(lines.Count(), 10);
    EXPECT_EQ(lines.keyAt(8), QStringLiteral("0/7"));
    EXPECT_EQ(lines.Item(8)->nCount, 7);
    EXPECT_EQ(lines.keyAt(9), QStringLiteral("12/0"));
    // The text record's sort key is built from page 12 and the y of 240.
    EXPECT_EQ(lines.Item("12/0")->sKey, QStringLiteral("0012000240"));
    // A figure record gets a sort key as well, with its page cut and a y of zero.
    EXPECT_EQ(lines.Item("10000/0")->sKey, QStringLiteral("0000000000"));
}

// The pen's own text is kept whole until a figure command replaces the pen with its snapshot. The
// snapshot cuts the text to 132 characters, ending in the blank at index 131, and trimming then
// leaves 131 letters. The font name loses its padding the same way.
TEST(PenSnapshot, LongTextIsCutOnlyInTheSnapshot)
{
    platform::printing::useNoPrinter();
    clsvPreview& doc = vPreview();
    QString text = QString(150, u'a');
    text[131] = u' ';
    doc.setText(text);
    EXPECT_EQ(doc.Text(), text);
    doc.setFontName(QStringLiteral("  Arial  "));
    doc.TraceLine(0, 0, 100, 0);
    EXPECT_EQ(doc.Text(), QString(131, u'a'));
    EXPECT_EQ(doc.FontName(), QStringLiteral("Arial"));

    // A text record keeps its whole text in memory.
    doc.Preview(Variant(text));
    EXPECT_EQ(colPreviewLines().Item(2)->sText, text);
}

// A paper bin set on the pen goes into the next record only. After that the snapshot leaves the
// pen with bin 0. The bin that NewPages sets behaves the same way: it lands on the line record,
// item 3, and not on the point after it.
TEST(PenSnapshot, PaperBinTravelsWithOneRecordOnly)
{
    platform::printing::useNoPrinter();
    clsvPreview& doc = vPreview();
    doc.setPaperBin(4);
    doc.Preview(Variant("first"));
    doc.Preview(Variant("second"));
    EXPECT_EQ(colPreviewLines().Item(1)->nPaperBin, 4);
    EXPECT_EQ(colPreviewLines().Item(2)->nPaperBin, 0);
    EXPECT_EQ(doc.PaperBin(), 0);

    doc.NewPages(Variant(int16_t(2)));
    doc.TraceLine(0, 0, 1, 1);
    doc.TracePSet(0, 0);
    EXPECT_EQ(colPreviewLines().Item(3)->nPaperBin, 2);
    EXPECT_EQ(colPreviewLines().Item(4)->nPaperBin, 0);
}

// What a figure command writes into its record does not reach the pen.
TEST(PenSnapshot, FigureFieldsStayInTheRecord)
{
    // The circle's colour and option go only into its record. The pen keeps its own colour and
    // orientation and takes only the count step. The address check shows that the record is a
    // separate object and not the pen itself.
    platform::printing::useNoPrinter();
    clsvPreview& doc = vPreview();
    doc.setForeColor(0x123456);
    doc.setOrientation(2);
    doc.TraceCircle(100, 200, 50.0f, Variant(int32_t(0xFF)), Variant(1.0), Variant(2.0), Variant(0.5));
    const clsPreviewLine& rec = *colPreviewLines().Item(1);
    EXPECT_EQ(rec.sSystem, QStringLiteral("CIRCLE"));
    EXPECT_EQ(rec.nForeColor, 0xFF);
    EXPECT_EQ(rec.sOptionLine, 0.5f);
    const clsPreviewLine& p = doc.pen();
    EXPECT_EQ(p.sSystem, QString());
    EXPECT_EQ(p.nX1, 0);
    EXPECT_EQ(p.sRadius, 0.0f);
    EXPECT_EQ(p.sOptionLine, 0.0f);
    EXPECT_EQ(p.nForeColor, 0x123456);
    EXPECT_EQ(p.nOrientation, 2);
    EXPECT_EQ(p.nCount, 1);
    EXPECT_NE(&p, &rec);
}

// The structured file's one-step copies give exactly what the two-step copies give.
TEST(StructuredRecord, OneStepCopiesMatchTheTwoStepCopies)
{
    // A linear congruential generator whose top byte is taken for each image byte. About a third
    // of those bytes become blanks, so that trimming has runs to work on.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    clsPreviewLine previous;
    for (int round = 0; round < 400; ++round) {
        QByteArray image(218, '\0');
        for (int i = 0; i < 218; ++i) {
            const uint32_t r = next() >> 24;
            image[i] = char(r % 3 == 0 ? ' ' : r); // plenty of blanks to trim
        }
        // Every fourth round writes a real font name, and every fifth writes a zero orientation,
        // so that the keep-the-old-orientation case is reached.
        if (round % 4 == 0)
            image.replace(4, 20, "Arial               ");
        if (round % 5 == 0)
            image.replace(52, 2, QByteArray(2, '\0')); // orientation 0
        if (round % 2 == 1) { // texts that end anywhere in their fields, or are all blanks
            // In odd rounds, the blank tails start anywhere from offset 0, which blanks the whole
            // field, up to the full width, which blanks nothing.
            const int font = round % 21, text = round % 133, system = round % 11;
            image.replace(4 + font, 20 - font, QByteArray(20 - font, ' '));
            image.replace(58 + text, 132 - text, QByteArray(132 - text, ' '));
            image.replace(190 + system, 10 - system, QByteArray(10 - system, ' '));
        }

        StructuredRecord r;
        r.fromImage(image.constData());
        // The three page choices are no override, one that fits, and 70000, which does not fit 16
        // bits.
        for (std::optional<int32_t> page : {std::optional<int32_t>(), std::optional<int32_t>(7),
                                            std::optional<int32_t>(70000)}) {
            clsPreviewLine a, b;
            a.nOrientation = b.nOrientation = 1;
            StructureToLine(r, a, page);
            // Each call is given the line that the previous call produced.
            ImageToLine(image.constData(), b, page, &previous);
            EXPECT_EQ(a.sFontName, b.sFontName);
            EXPECT_EQ(a.sText, b.sText);
            EXPECT_EQ(a.sSystem, b.sSystem);
            EXPECT_EQ(a.nOrientation, b.nOrientation);
            EXPECT_EQ(a.nPage, b.nPage);
            EXPECT_EQ(a.bFontBold, b.bFontBold);
            // Random bytes can form a NaN radius, and NaN never compares equal to itself. The bits
            // are compared instead.
            EXPECT_EQ(std::memcmp(&a.sRadius, &b.sRadius, 4), 0);

            // Both routes from b to an image, through a record or directly, must give the same
            // bytes.
            QByteArray viaRecord(218, '\0'), direct(218, '\0');
            StructuredRecord back;
            LineToStructure(b, back);
            back.toImage(viaRecord.data());
            LineToImage(b, direct.data());
            EXPECT_EQ(viaRecord.toHex(), direct.toHex());
            previous = b;
        }
    }
}

// The pen snapshot that the recording commands take gives the fresh pen exactly what LineToStructure
// and StructureToLine into a new line give: texts cut and trimmed, bin 0, no sort key.
TEST(StructuredRecord, PenSnapshotMatchesTheImageCopies)
{
    const QString fonts[] = {QStringLiteral("  Arial  "), QStringLiteral("A font name that is far too long"),
                             QStringLiteral(" Times New Roman      x"), QString()};
    QString longText(150, u'x');
    longText.replace(129, 3, QStringLiteral("   "));
    const QString texts[] = {QStringLiteral("Café €5 "), longText, QStringLiteral("  lead"), QString()};
    const QString kinds[] = {QStringLiteral("CIRCLE"), QStringLiteral(" LINE "), QStringLiteral("BITMAPPICTURE"), QString()};
    // The indexes are rotated so that each font name meets a different text and kind. Each
    // combination is run with orientation 0 and 2.
    for (int i = 0; i < 4; ++i) {
        for (int16_t orientation : {int16_t(0), int16_t(2)}) {
            clsPreviewLine pen = goldenLine();
            pen.sFontName = fonts[i];
            pen.sText = texts[(i + 1) % 4];
            pen.sSystem = kinds[(i + 2) % 4];
            pen.nOrientation = orientation;
            // A sort key is set on the pen so that its absence in the snapshot shows.
            pen.setSortKey(3, 1440);

            StructuredRecord r;
            LineToStructure(pen, r);
            clsPreviewLine viaImage;
            StructureToLine(r, viaImage);
            const clsPreviewLine snapshot = PenSnapshot(pen);

            QByteArray a(218, '\0'), b(218, '\0');
            LineToImage(viaImage, a.data());
            LineToImage(snapshot, b.data());
            EXPECT_EQ(a.toHex(), b.toHex()) << i;
            EXPECT_EQ(snapshot.sFontName, viaImage.sFontName);
            EXPECT_EQ(snapshot.sText, viaImage.sText);
            EXPECT_EQ(snapshot.sSystem, viaImage.sSystem);
            EXPECT_EQ(snapshot.nPaperBin, 0);
            EXPECT_TRUE(snapshot.sKey.isEmpty());
        }
    }
}

// A sort key set on a record goes with every copy of it, and each copy keeps it when the record is
// gone.
TEST(RecordKeys, SortKeyTravelsWithCopies)
{
    // Both variables are declared outside the block so that they outlive the line they copy from.
    QString copied;
    clsPreviewLine kept;
    {
        clsPreviewLine line;
        line.setSortKey(3, 1440);
        EXPECT_EQ(line.sKey, QStringLiteral("0003001440"));
        clsPreviewLine copy(line);
        clsPreviewLine moved(std::move(copy));
        kept = moved;
        // Resetting the original's key after the copy and the move must leave the moved line's key
        // unchanged.
        line.setSortKey(10000, 0);
        EXPECT_EQ(line.sKey, QStringLiteral("0000000000"));
        EXPECT_EQ(moved.sKey, QStringLiteral("0003001440"));
        copied = line.sKey;
        // Detaching gives the string data of its own, so the check after the block does not rest
        // on storage shared with the destroyed line.
        copied.detach();
    }
    EXPECT_EQ(kept.sKey, QStringLiteral("0003001440"));
    EXPECT_EQ(copied, QStringLiteral("0000000000"));
}
