// The report layout as recorded into the document: the page header, body lines, group lines,
// column lines, horizontal sections and page breaks.
#include "platform/forms/MsgBox.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Conversions.h"
#include "preview/control/PreviewOptions.h"
#include "preview/control/Report_Module.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/preview/control/ReportTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace reporttest;
using platform::runtime::Variant;
namespace testing_forms = platform::forms::testing;

namespace {

// Fixture for every test here. Each test starts from a freshly initialised host and a reset
// report, with the records kept in a temporary structured file. Tests then read back the text and
// line records and compare them with positions computed from the same preview document's metrics.
class ReportLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is set up before ResetReport, so every test's column and data tables start
        // empty. Date, page number and box header are off by default; tests that need them switch
        // them back on before building the report.
        platform::printing::useNoPrinter();
        hosted.host->initNew();
        Report_Module::ResetReport();
        c().setOutputFile(testenv::makeTempSubdir(QStringLiteral("report")) + QStringLiteral("/report.str"));
        c().setOutput(PREVIEW_STRUCTURED_KEEP);   // the records stay to be looked at
        c().setShowDate(false);
        c().setShowPage(false);
        c().setShowBoxHeader(false);
        testing_forms::clearMsgBoxes();
        // size keeps the document's own font size so measure can restore it. The usable sizes take
        // a margin off both sides: a width W with margin M leaves W - 2M.
        size = doc.FontSize();
        usableWidth = doc.Width() - 2 * doc.MarginWidth();
        usableHeight = doc.Height() - 2 * doc.MarginHeight();
    }

    PrintPreview& c() { return hosted.control(); }

    // Measured in the report font at the pen's size.
    int32_t measure(const QString& text, bool width, bool bold = false, float points = 0)
    {
        doc.setFontName(QStringLiteral("Courier New"));
        doc.setFontBold(bold);
        doc.setFontSize(points > 0 ? points : size);
        const int32_t v = width ? doc.TextWidthPreview(text) : doc.TextHeightPreview(text);
        doc.setFontBold(false);
        doc.setFontSize(size);
        return v;
    }
    // The width of n characters in the fixed-pitch font. Tests pass a column's width plus 2 for
    // the two blanks that follow every cell.
    int32_t cells(int n) { return measure(QString(n, u'W'), true); }
    int32_t lineHeight(bool bold = false, float points = 0) { return measure(QStringLiteral("A"), false, bold, points); }

    // Each inner list becomes one Report_AddData call, its fields wrapped as Variants in the given
    // order.
    void addRows(const std::vector<QStringList>& rows)
    {
        for (const QStringList& r : rows) {
            std::vector<Variant> values;
            for (const QString& f : r)
                values.push_back(Variant(f));
            c().Report_AddData(values);
        }
    }
    // The texts of the body: every text record from the first at or below `top` on the page.
    static QStringList texts(int page, int top = 0)
    {
        QStringList out;
        for (const TextRecord& r : textRecords())
            if (r.page == page && r.y >= top)
                out << r.text;
        return out;
    }

    controltest::HostedControl hosted;
    // Bound once to the global preview document, which the measurements and the report both use.
    clsvPreview& doc = PreviewGlobals::vPreview();
    float size = 0;
    int32_t usableWidth = 0;
    int32_t usableHeight = 0;
};

} // namespace

TEST_F(ReportLayout, TheHeaderStacksDateTitlePageAndColumnTitles)
{
    c().setShowDate(true);
    c().setShowPage(true);
    c().setReportTitle(QStringLiteral(" Sales "));
    c().setReportDate(platform::runtime::OleDate(45000));
    c().setShowBoxHeader(true);
    c().Report_AddColumns(QStringLiteral("Name"));
    c().Report_AddColumns(QStringLiteral("Qty"), QString(), prNumeric, true, prRight);
    addRows({{QStringLiteral("pens"), QStringLiteral("4")}});

    // The expected date text goes through the same Variant-to-string conversion the report is
    // compared against.
    const QString date = platform::runtime::CStr(Variant(platform::runtime::OleDate(45000)));
    const int32_t width = doc.Width();
    const int32_t margins = 2 * doc.MarginWidth();
    // The date stands at the right: Width - dateWidth - 2 * MarginWidth. The page line below uses
    // the same rule.
    const int32_t dateX = width - measure(date, true) - margins;
    // The title is centred in the usable width and rounded through CInt, e.g. (usableWidth -
    // titleWidth) / 2.0.
    const int32_t titleX = platform::runtime::CInt(Variant((usableWidth - measure(QStringLiteral(" Sales "), true)) / 2.0));
    const int32_t pageX = width - measure(QStringLiteral(" Page 1"), true) - margins;
    // h is a plain line, hb a bold line, and h14 the bold 14-point title line.
    const int32_t h = lineHeight(), hb = lineHeight(true), h14 = lineHeight(true, 14);
    const int32_t wName = cells(8 + 2);
    c().Report_PreviewReport();

    // y3 adds the header lines in order: bold date, empty line, 14-point title, empty line, bold
    // page line. y4, one plain line further, holds the column titles.
    const int32_t y0 = 50;
    const int32_t y3 = y0 + hb + h + h14 + h + hb;
    const int32_t y4 = y3 + h;
    struct Want {
        QString text;
        int x, y;
        bool bold;
        float size;
    };
    // Every header line is followed by an empty record at the same x. The data row starts 50 below
    // the line that follows the column titles.
    const std::vector<Want> want = {
        {date, dateX, y0, true, size},
        {QString(), dateX, y0 + hb, false, size},
        {QStringLiteral("Sales"), titleX, y0 + hb + h, true, 14},
        {QString(), titleX, y0 + hb + h + h14, false, size},
        {QStringLiteral(" Page 1"), pageX, y0 + hb + h + h14 + h, true, size},
        {QString(), pageX, y3, false, size},
        {QStringLiteral("Name"), 50, y4, true, size},
        {QStringLiteral("    Qty"), 50 + wName, y4, true, size},   // right-aligned in its 7 characters
        {QString(), 50 + wName, y4 + hb, false, size},
        {QStringLiteral("pens      ") + QStringLiteral("      4  "), 50, y4 + hb + h + 50, false, size},
    };
    const std::vector<TextRecord> got = textRecords();
    // Records must match in count and in order, field by field; the streamed index tells which one
    // failed.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << i;
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
        EXPECT_EQ(got[i].bold, want[i].bold) << i;
        EXPECT_EQ(got[i].size, want[i].size) << i;
    }
    // The box: from the page top to 250 below the line of the column titles.
    const int b = y4 + h + 250;
    const std::vector<LineRecord> lines = lineRecords();
    ASSERT_EQ(lines.size(), 4u);
    const int right = width - 250;
    // The box's four lines in recorded order: top, bottom, left, right. They run from x 0 to Width
    // - 250.
    const int boxes[4][4] = {{0, 0, right, 0}, {0, b, right, b}, {0, 0, 0, b}, {right, 0, right, b}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QList<int>({lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2}),
                  QList<int>({boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3]}))
            << i;
    // A finished report empties the data.
    EXPECT_EQ(Report_Module::colColumns().Count(), 0);
    // nLastPage counts from zero, so 0 means the report stayed on one page.
    EXPECT_EQ(PreviewGlobals::nLastPage, 0);
}

TEST_F(ReportLayout, WithTheColumnUnderlineTheBoxEndsBelowThePageLine)
{
    c().setShowPage(true);
    c().setShowBoxHeader(true);
    c().setShowColumNameUnderLine(true);
    // The blanks around the name are not expected in the output; the record holds "Acme".
    c().setAppName(QStringLiteral(" Acme "));
    c().Report_AddColumns(QStringLiteral("Name"));
    addRows({{QStringLiteral("x")}});
    const int32_t hb = lineHeight(true);
    c().Report_PreviewReport();

    const std::vector<TextRecord> got = textRecords();
    // The application name stands at the left, then an empty line, then the page line.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0].text, QStringLiteral("Acme"));
    EXPECT_EQ(got[0].x, 50);
    EXPECT_EQ(got[0].y, 50);
    const TextRecord& page = got[2];
    ASSERT_EQ(page.text, QStringLiteral(" Page 1"));
    // With the column underline on, the box bottom follows the page line instead: its bold height
    // plus 250.
    const int b = page.y + hb + 250;
    const std::vector<LineRecord> lines = lineRecords();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].y1, b);
    EXPECT_EQ(lines[3].y2, b);
}

TEST_F(ReportLayout, AWideReportRepeatsEachPageForEverySection)
{
    c().setShowPage(true);
    // Three columns with 60-character titles.
    for (const char* h : {"A", "B", "C"})
        c().Report_AddColumns(QString(60, QLatin1Char(*h)));
    // Three columns of 66 cells: each needs a section of its own.
    ASSERT_GE(50 + 2 * cells(66), usableWidth);
    // Together these two checks ensure one column fits the usable width but two do not, so each
    // column gets its own section.
    ASSERT_LT(50 + cells(66), usableWidth);
    const int nRows = 120;
    for (int r = 1; r <= nRows; ++r) {
        // Three-digit zero-padded numbers, so every cell text ends in its section letter a, b or c
        // and sorts the same way.
        const QString n = QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0'));
        addRows({{QStringLiteral("r") + n + QStringLiteral("a"), QStringLiteral("r") + n + QStringLiteral("b"),
                  QStringLiteral("r") + n + QStringLiteral("c")}});
    }
    c().Report_PreviewReport();

    // Pages: section 1, 2, 3 of the first rows, then section 1, 2, 3 of the others; none after.
    ASSERT_EQ(PreviewGlobals::nLastPage, 5);
    const QString sections[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    std::vector<QStringList> rowsOf(6);
    for (const TextRecord& t : textRecords()) {
        if (t.text.startsWith(QLatin1String("Page "))) {
            // The page line shows the page as t.page + 1 and the section as t.page % 3 + 1; page 4
            // shows "Page 5, Section 2/3".
            EXPECT_EQ(t.text, QStringLiteral("Page %1, Section %2/3").arg(t.page + 1).arg(t.page % 3 + 1));
        }
        if (t.text.startsWith(u'r'))
            rowsOf[size_t(t.page)] << t.text.trimmed();
    }
    for (int page = 0; page < 6; ++page) {
        ASSERT_FALSE(rowsOf[size_t(page)].isEmpty()) << page;
        for (const QString& row : rowsOf[size_t(page)])
            EXPECT_TRUE(row.endsWith(sections[page % 3])) << page << qPrintable(row);
    }
    // The further sections carry the same rows as their section-1 page, at the same heights.
    for (int page : {1, 2, 4, 5}) {
        const int first = page < 3 ? 0 : 3;
        ASSERT_EQ(rowsOf[size_t(page)].size(), rowsOf[size_t(first)].size()) << page;
        for (qsizetype i = 0; i < rowsOf[size_t(page)].size(); ++i)
            EXPECT_EQ(rowsOf[size_t(page)][i].chopped(1), rowsOf[size_t(first)][i].chopped(1)) << page;
    }
    // Every row appears once in section 1, spread over pages 0 and 3.
    EXPECT_EQ(rowsOf[0].size() + rowsOf[3].size(), nRows);
    // The page broke when a line reached the usable height.
    int lastY = 0;
    for (const TextRecord& t : textRecords())
        if (t.page == 0)
            lastY = std::max(lastY, t.y);
    // The last line's top plus one line height reaches the usable height, which is where the break
    // happened.
    EXPECT_GE(lastY + lineHeight(), usableHeight);
}

TEST_F(ReportLayout, GroupLinesStandBeforeTheNextGroupAndAfterTheLastRow)
{
    c().Report_AddColumns(QStringLiteral("Region"));
    c().Report_AddColumns(QStringLiteral("Amount"), QStringLiteral("0.00"), prNumeric, true, prRight);
    c().Report_AddColumns(QStringLiteral("Qty"), QStringLiteral("0.00"), prNumeric, true, prRight);
    // Sorting on the Region column makes North come first. The sum and count are grouped by that
    // column.
    c().Report_AddSort(1);
    c().Report_AddCalculation(2, 1, prSum);
    c().Report_AddCalculation(3, 1, prCount);
    addRows({{QStringLiteral("South"), QStringLiteral("7"), QStringLiteral("4")},
             {QStringLiteral("North"), QStringLiteral("10"), QStringLiteral("1")},
             {QStringLiteral("North"), QStringLiteral("5"), QStringLiteral("2")},
             {QStringLiteral("North"), QStringLiteral("1"), QStringLiteral("3")}});
    c().Report_PreviewReport();

    // Widths: Region 10, Amount 10, Qty 7; two blanks after every cell.
    auto row = [](const char* region, const char* amount, const char* qty) {
        return QString::fromLatin1(region).leftJustified(10) + QStringLiteral("  ")
               + QString::fromLatin1(amount).rightJustified(10) + QStringLiteral("  ")
               + QString::fromLatin1(qty).rightJustified(7) + QStringLiteral("  ");
    };
    // mid(4) skips the three column titles and the empty line below them.
    const QStringList body = texts(0).mid(4);   // after the three titles and the empty line
    ASSERT_EQ(body.size(), 8);
    // North's group line: 10 + 5 + 1 = 16.00 with the column format, and a count of 3 with no
    // decimals.
    EXPECT_EQ(body[3], row("", "16.00", "3"));  // a count shows no decimals
    // Each group line is followed by an empty line.
    EXPECT_EQ(body[4], QString());
    EXPECT_EQ(body[5], row("South", "7.00", "4.00"));
    EXPECT_EQ(body[6], row("", "7.00", "1"));
    EXPECT_EQ(body[7], QString());
    // The North rows are checked as a set of prefixes only, so their order inside the group is
    // left open.
    QSet<QString> north;
    for (int i = 0; i < 3; ++i)
        north << body[i].left(5);
    EXPECT_EQ(north, QSet<QString>({QStringLiteral("North")}));
    EXPECT_EQ(PreviewGlobals::nLastPage, 0);   // fits one page: no further page
}

TEST_F(ReportLayout, ASectionWithoutCalculatedColumnsGetsEmptyGroupLinesLevelWithSectionOne)
{
    c().Report_AddColumns(QStringLiteral("G"));
    // A 120-character title makes the second column need a section of its own, so the report runs
    // to a second page.
    c().Report_AddColumns(QString(120, u'W'));
    c().Report_AddCalculation(1, 1, prCount);   // counts the numeric cells of each group
    addRows({{QStringLiteral("7"), QStringLiteral("x1")}, {QStringLiteral("8"), QStringLiteral("x2")}});
    c().Report_PreviewReport();
    ASSERT_EQ(PreviewGlobals::nLastPage, 1);

    std::vector<TextRecord> page0, page1;
    for (const TextRecord& t : textRecords())
        (t.page == 0 ? page0 : page1).push_back(t);
    ASSERT_EQ(page0.size(), page1.size());
    // Body: row a, group, empty, row b, group, empty (after the title and the empty line).
    const QStringList second = [&] {
        QStringList s;
        for (size_t i = 2; i < page1.size(); ++i)
            s << page1[i].text.trimmed();
        return s;
    }();
    // The second section has no calculated column, so each group line there is empty, followed by
    // the usual empty line.
    EXPECT_EQ(second, QStringList({QStringLiteral("x1"), QString(), QString(), QStringLiteral("x2"), QString(), QString()}));
    // page0[3] is the first group's line, after the title, the empty line and row a; the group "7"
    // holds one cell, so the count is 1.
    EXPECT_EQ(page0[3].text.trimmed(), QStringLiteral("1"));
    // Both sections place every record at the same height, group lines included.
    for (size_t i = 0; i < page0.size(); ++i)
        EXPECT_EQ(page1[i].y, page0[i].y) << i;
}

TEST_F(ReportLayout, HiddenColumnsLeaveNoTraceAndCalculatedColumnsStayUnderTheirTitles)
{
    // A hidden numeric column whose title and values must appear nowhere, not even through its sum
    // (999 + 998 = 1997).
    c().Report_AddColumns(QStringLiteral("Secret"), QString(), prNumeric, false);
    c().Report_AddColumns(QStringLiteral("G"));
    c().Report_AddColumns(QStringLiteral("V"), QString(), prNumeric, true, prRight);
    // Both sums are grouped by G; the first one totals the hidden column.
    c().Report_AddCalculation(1, 2, prSum);
    c().Report_AddCalculation(3, 2, prSum);
    addRows({{QStringLiteral("999"), QStringLiteral("a"), QStringLiteral("2")},
             {QStringLiteral("998"), QStringLiteral("a"), QStringLiteral("3")}});
    c().Report_PreviewReport();

    const QStringList all = texts(0);
    for (const QString& t : all)
        EXPECT_FALSE(t.contains(QLatin1String("99")) || t.contains(QLatin1String("Secret")) || t.contains(QLatin1String("1997")))
            << qPrintable(t);
    // Titles: G at 50, V one column further; the result stands in V's cell.
    ASSERT_EQ(all.size(), 3 + 2 + 2);
    EXPECT_EQ(all[0], QStringLiteral("G"));
    // The group line leaves G's cell blank. V's cell shows 2 + 3 = 5, right-aligned in seven
    // characters plus two blanks.
    EXPECT_EQ(all[5], QString(5, u' ') + QStringLiteral("  ") + QStringLiteral("    5  "));
}

TEST_F(ReportLayout, LongCellsPushWhenRightAlignedAndAreCutWhenLeftAligned)
{
    // Rows that arrived before their columns keep fields longer than the columns.
    for (int i = 0; i < 4; ++i)
        testing_forms::answerNextMsgBox(platform::forms::vbOK);
    // One raw line with fields joined by the separator and a trailing separator, added before any
    // column exists.
    Report_Module::AddData(QStringLiteral("abcdefghij") + Report_Module::sFieldSeparator + QStringLiteral("klmnopqrst")
                           + Report_Module::sFieldSeparator);
    c().Report_AddColumns(QStringLiteral("A"), QString(), prString, true, prRight);
    c().Report_AddColumns(QStringLiteral("B"));
    c().Report_PreviewReport();
    // The right-aligned A keeps all ten characters and pushes on. The left-aligned B is cut to its
    // width, "klmno".
    EXPECT_EQ(texts(0).last(), QStringLiteral("abcdefghij  klmno  "));
}

TEST_F(ReportLayout, ColumnLinesStandLeftOfEachColumnAndAfterTheLast)
{
    c().setReportLines(true);
    c().Report_AddColumns(QStringLiteral("Name"));
    c().Report_AddColumns(QStringLiteral("Qty"), QString(), prNumeric, false);   // hidden: no line
    c().Report_AddColumns(QStringLiteral("Price"));
    addRows({{QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("b"), QStringLiteral("3"), QStringLiteral("4")}});
    const int32_t w1 = cells(8 + 2), w2 = cells(9 + 2), h = lineHeight();
    c().Report_PreviewReport();

    const std::vector<TextRecord> got = textRecords();
    // The lines span the body: from the first of the two rows to the bottom of the last.
    const int top = got[got.size() - 2].y;
    const int bottom = got.back().y + h;
    const std::vector<LineRecord> lines = lineRecords();
    ASSERT_EQ(lines.size(), 3u);
    // A line left of Name, one left of Price (the hidden Qty has none), and one after Price.
    const int xs[3] = {0, w1, w1 + w2};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QList<int>({lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2}), QList<int>({xs[i], top, xs[i], bottom}))
            << i;
}

TEST_F(ReportLayout, TheLastRowsTurnNeverBreaksThePage)
{
    // How many rows the first page holds: the row whose line reaches the usable height breaks it.
    auto build = [&](int nRows) {
        // Each run resets the report data and the document, so records from the earlier run do not
        // mix in.
        Report_Module::ResetReport();
        doc.KillDoc();
        c().Report_AddColumns(QStringLiteral("G"));
        c().Report_AddColumns(QStringLiteral("V"), QString(), prNumeric);
        c().Report_AddCalculation(2, 1, prSum);
        for (int r = 0; r < nRows; ++r)
            addRows({{QStringLiteral("g"), QStringLiteral("1")}});
        c().Report_PreviewReport();
    };
    // 200 rows of one group force a break; counting the rows on page 0 gives the page's capacity.
    build(200);
    int onFirst = 0;
    for (const TextRecord& t : textRecords())
        onFirst += t.page == 0 && t.text.startsWith(u'g');
    ASSERT_GT(onFirst, 10);

    // Exactly that many rows: the last one and the final group line run past the usable height.
    build(onFirst);
    EXPECT_EQ(PreviewGlobals::nLastPage, 0);
    const std::vector<TextRecord> got = textRecords();
    ASSERT_GE(got.size(), 2u);
    // Every V is 1, so the group sum equals the number of rows.
    EXPECT_EQ(got[got.size() - 2].text.trimmed(), QString::number(onFirst));
    EXPECT_GE(got[got.size() - 2].y, usableHeight);

    // One more: the page breaks after the row that fills it, and the last row goes to page 2.
    build(onFirst + 1);
    EXPECT_EQ(PreviewGlobals::nLastPage, 1);
}

TEST_F(ReportLayout, AReportWithoutColumnsOrRowsOnlySaysSo)
{
    // Without columns the report only shows a message, answered here with OK.
    testing_forms::answerNextMsgBox(platform::forms::vbOK);
    c().Report_PreviewReport();
    ASSERT_TRUE(testing_forms::lastMsgBox());
    EXPECT_EQ(testing_forms::lastMsgBox()->Prompt, QStringLiteral("Missing columns definition"));
    EXPECT_EQ(testing_forms::lastMsgBox()->Title, QStringLiteral("Preview"));

    c().Report_AddColumns(QStringLiteral("Name"));
    testing_forms::answerNextMsgBox(platform::forms::vbOK);
    c().Report_PreviewReport();
    // With columns but no rows, the message changes to "Missing data".
    EXPECT_EQ(testing_forms::lastMsgBox()->Prompt, QStringLiteral("Missing data"));
    // The data stays for another try; nothing was recorded.
    EXPECT_EQ(Report_Module::colColumns().Count(), 1);
    EXPECT_EQ(PreviewGlobals::colPreviewLines().Count(), 0);
    addRows({{QStringLiteral("x")}});
    c().Report_PreviewReport();
    // The single cell is padded to its column width plus two blanks, ten characters in all; the
    // finished report then empties the columns.
    EXPECT_EQ(texts(0).last(), QStringLiteral("x         "));
    EXPECT_EQ(Report_Module::colColumns().Count(), 0);
}
