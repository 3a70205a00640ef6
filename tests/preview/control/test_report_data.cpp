// The report data: column widths, row formatting, sort keys, the row sort and the group results.
#include "platform/forms/MsgBox.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Errors.h"
#include "preview/control/PreviewOptions.h"
#include "preview/control/Report_Module.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QStringList>
#include <bit>
#include <gtest/gtest.h>

using namespace Report_Module;
using controltest::errorNumberOf;
namespace testing_forms = platform::forms::testing;

namespace {

// A row text of the given fields.
QString rowText(const QStringList& fields)
{
    QString s;
    for (const QString& f : fields)
        s += f + sFieldSeparator;
    return s;
}

class ReportData : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        ResetReport();
        PreviewOptions::nSpaceBetweenColumns = 1;
        testing_forms::clearMsgBoxes();
    }

    static const clsData& row(int i) { return colRows().Item(i); }
    static QString field(int r, int j) { return colRows().Item(r).colData.Item(j); }
    // The rows' first fields in row order.
    static QStringList firstFields()
    {
        QStringList out;
        for (const clsData& r : colRows())
            out << r.colData.Item(1);
        return out;
    }
    static QStringList keys()
    {
        QStringList out;
        for (const clsData& r : colRows())
            out << r.sKey;
        return out;
    }
    static void addRows(const std::vector<QStringList>& rows)
    {
        for (const QStringList& r : rows)
            AddData(rowText(r));
    }
    static const clsCalculation* result(int16_t column, const QString& group)
    {
        return colResults().find(ResultStoreKey(ResultKey(column, group)));
    }
    static void passes()
    {
        BuildSortKeys();
        SortRows();
        ComputeCalculations();
    }
};

} // namespace

TEST_F(ReportData, ColumnsStartAtTheirTitlePlusFourSpacesAndOnlyEverGrow)
{
    AddColumn(QStringLiteral("Name"), QString(), prString, true, prLeft);
    const clsColumn& c = colColumns().Item(QStringLiteral("1"));
    EXPECT_EQ(c.nColumn, 1);
    EXPECT_EQ(c.nWidth, 8);
    EXPECT_TRUE(c.bAscending);
    EXPECT_EQ(c.nSort, 0);

    AddData(rowText({QStringLiteral("sixsix")}));
    EXPECT_EQ(c.nWidth, 8);
    AddData(rowText({QStringLiteral("ninechars")}));
    EXPECT_EQ(c.nWidth, 11);
    AddData(rowText({QStringLiteral("a")}));
    EXPECT_EQ(c.nWidth, 11);

    // The spacing counts: a title of 2 with two blanks between columns starts at 10, a field of 9
    // makes 13.
    PreviewOptions::nSpaceBetweenColumns = 2;
    AddColumn(QStringLiteral("Id"), QString(), prString, true, prLeft);
    EXPECT_EQ(colColumns().Item(2).nWidth, 10);
    EXPECT_EQ(colColumns().Item(2).nColumn, 2);
}

TEST_F(ReportData, RowTextsSplitAtEverySeparatorAndFormatByTheColumnPattern)
{
    AddColumn(QStringLiteral("Amount"), QStringLiteral(" 0.00 "), prNumeric, true, prRight);
    AddColumn(QStringLiteral("Note"), QStringLiteral("0.0"), prString, true, prLeft);
    AddColumn(QStringLiteral("Day"), QStringLiteral("yyyy-mm-dd"), prDate, true, prLeft);
    AddColumn(QStringLiteral("Plain"), QStringLiteral("   "), prNumeric, true, prLeft);

    AddData(rowText({QStringLiteral("3.14159"), QStringLiteral("2.26"), QStringLiteral("3/5/2024"), QStringLiteral("1.5")}));
    AddData(rowText({QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("never")}) + QStringLiteral("tail"));
    AddData(QString());

    ASSERT_EQ(colRows().Count(), 3);
    // The trimmed pattern applies to numbers and dates, whatever the column type; a blank pattern is none.
    EXPECT_EQ(field(1, 1), QStringLiteral("3.14"));
    EXPECT_EQ(field(1, 2), QStringLiteral("2.3"));
    EXPECT_EQ(field(1, 3), QStringLiteral("2024-03-05"));
    EXPECT_EQ(field(1, 4), QStringLiteral("1.5"));
    // Texts stay as they are; what follows the last separator is not a field.
    EXPECT_EQ(row(2).colData.Count(), 3);
    EXPECT_EQ(field(2, 1), QStringLiteral("abc"));
    EXPECT_EQ(field(2, 3), QStringLiteral("never"));
    EXPECT_EQ(row(3).colData.Count(), 0);
    EXPECT_EQ(row(3).nRow, 3);
    EXPECT_EQ(colRows().keyAt(3), QStringLiteral("3"));
    EXPECT_TRUE(testing_forms::msgBoxes().empty());
}

TEST_F(ReportData, AFieldWithoutAColumnIsKeptAndItsFailingStepsAreShown)
{
    AddColumn(QStringLiteral("One"), QString(), prString, true, prLeft);
    testing_forms::answerNextMsgBox(platform::forms::vbOK);
    testing_forms::answerNextMsgBox(platform::forms::vbOK);
    AddData(rowText({QStringLiteral("a"), QStringLiteral("b")}));
    // The lookup of column 2 fails twice (pattern and width); the field is stored all the same.
    ASSERT_EQ(testing_forms::msgBoxes().size(), 2u);
    EXPECT_EQ(testing_forms::msgBoxes()[0].Title, QStringLiteral("Preview"));
    EXPECT_EQ(testing_forms::msgBoxes()[0].Buttons, platform::forms::vbOKOnly);
    EXPECT_EQ(testing_forms::msgBoxes()[0].Prompt, platform::runtime::errorText(platform::runtime::errSubscript));
    EXPECT_EQ(row(1).colData.Count(), 2);
    EXPECT_EQ(field(1, 2), QStringLiteral("b"));
}

TEST_F(ReportData, SortKeysFollowTheColumnType)
{
    struct Case {
        const char* what;
        int32_t type;
        QString header;
        QStringList fields;
        QStringList keys;
    };
    const Case cases[] = {
        // Digits only: signs and separators drop out.
        {"numbers", prNumeric, QStringLiteral("N"), {QStringLiteral("-5"), QStringLiteral("5"), QStringLiteral("1.5"), QStringLiteral("15")},
         {QStringLiteral("00005"), QStringLiteral("00005"), QStringLiteral("00015"), QStringLiteral("00015")}},
        {"not a number", prNumeric, QStringLiteral("N"), {QStringLiteral("ab")}, {QStringLiteral("000ab")}},
        // Right-aligned in blanks, in the width that "Adams" gave the column (5 + 2).
        {"texts", prString, QStringLiteral("T"), {QStringLiteral(" Zed "), QStringLiteral("Adams")},
         {QStringLiteral("    Zed"), QStringLiteral("  Adams")}},
        {"dates", prDate, QStringLiteral("D"), {QStringLiteral("3/5/2024"), QStringLiteral("12/31/1999")},
         {QStringLiteral("2024/03/05"), QStringLiteral("1999/12/31")}},
    };
    for (const Case& c : cases) {
        ResetReport();
        AddColumn(c.header, QString(), c.type, true, prLeft);
        AddSort(1);
        for (const QString& f : c.fields)
            AddData(rowText({f}));
        BuildSortKeys();
        EXPECT_EQ(keys(), c.keys) << c.what;
        EXPECT_EQ(row(1).colKey.Item(QStringLiteral("1")), c.fields[0]) << c.what;
    }
}

TEST_F(ReportData, KeysJoinTheLevelsInOrderAndSortTheRows)
{
    // Level 1 is the second column, level 2 the first.
    AddColumn(QStringLiteral("Amt"), QStringLiteral("0.00"), prNumeric, true, prRight);
    AddColumn(QStringLiteral("Name"), QString(), prString, true, prLeft);
    AddSort(2);
    AddSort(1);
    addRows({{QStringLiteral("12"), QStringLiteral("Zed")},
             {QStringLiteral("1.5"), QStringLiteral("Adams")},
             {QStringLiteral("3"), QStringLiteral("Zed")}});
    // Texts are right-aligned, so the shorter Zed comes before Adams; fixed decimals keep value order
    // (3.00 before 12.00 in width 7).
    passes();
    EXPECT_EQ(keys(), QStringList({QStringLiteral("     Zed0000300"), QStringLiteral("     Zed0001200"),
                                   QStringLiteral("   Adams0000150")}));
    EXPECT_EQ(firstFields(), QStringList({QStringLiteral("3.00"), QStringLiteral("12.00"), QStringLiteral("1.50")}));
    EXPECT_EQ(row(3).colKey.Item(QStringLiteral("1")), QStringLiteral("Adams"));
    EXPECT_EQ(row(3).colKey.Item(QStringLiteral("2")), QStringLiteral("1.50"));

    // Descending reverses; only the first column's direction counts.
    OrderSort(false);
    colColumns().Item(2).bAscending = true;
    passes();
    EXPECT_EQ(firstFields(), QStringList({QStringLiteral("1.50"), QStringLiteral("12.00"), QStringLiteral("3.00")}));
}

TEST_F(ReportData, AnEmptyKeyStopsTheKeysAndWithoutSortColumnsRowsKeepTheirOrder)
{
    AddColumn(QStringLiteral("Day"), QString(), prDate, true, prLeft);
    addRows({{QStringLiteral("3/5/2024")}, {QString()}, {QStringLiteral("1/1/2020")}});
    // No sort column: no key at all, and the rows stay in arrival order.
    passes();
    EXPECT_EQ(keys(), QStringList({QString(), QString(), QString()}));
    EXPECT_EQ(firstFields(), QStringList({QStringLiteral("3/5/2024"), QString(), QStringLiteral("1/1/2020")}));

    // An empty date is an empty part: the pass stops at that row.
    AddSort(1);
    BuildSortKeys();
    EXPECT_EQ(keys(), QStringList({QStringLiteral("2024/03/05"), QString(), QString()}));

    // A level handed twice to one column leaves level 1 to nobody: no key.
    ResetReport();
    AddColumn(QStringLiteral("N"), QString(), prString, true, prLeft);
    AddSort(1);
    AddSort(1);
    EXPECT_EQ(colColumns().Item(1).nSort, 2);
    addRows({{QStringLiteral("b")}, {QStringLiteral("a")}});
    passes();
    EXPECT_EQ(keys(), QStringList({QString(), QString()}));
    EXPECT_EQ(firstFields(), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(ReportData, ASortLevelForAMissingColumnFailsAndHandsOutNoLevel)
{
    AddColumn(QStringLiteral("N"), QString(), prString, true, prLeft);
    EXPECT_EQ(errorNumberOf([] { AddSort(2); }), platform::runtime::errCollectionKeyNotFound);
    EXPECT_EQ(nSortCount, 0);
    AddSort(1);
    EXPECT_EQ(nSortCount, 1);
}

TEST_F(ReportData, CalculationsAreAcceptedByColumnType)
{
    AddColumn(QStringLiteral("Text"), QString(), prString, true, prLeft);
    AddColumn(QStringLiteral("Num"), QString(), prNumeric, true, prLeft);
    AddCalculation(1, 1, prSum);     // a sum of a text column: ignored
    AddCalculation(1, 1, prCount);   // a count: accepted on any column
    AddCalculation(2, 1, prMin);
    AddCalculation(2, 1, prSum);     // a second request on the column: ignored
    AddCalculation(9, 1, prCount);   // no such column: ignored
    ASSERT_EQ(colCalculations().Count(), 2);
    EXPECT_EQ(colCalculations().Item(1).nCalculationType, prCount);
    const clsCalculation& min = colCalculations().Item(QStringLiteral("2"));
    EXPECT_EQ(min.nCalculationType, prMin);
    // The minimum starts at the largest double written with 15 significant digits.
    EXPECT_EQ(std::bit_cast<uint64_t>(min.dCalculation), 0x7FEFFFFFFFFFFFE2ull);
}

TEST_F(ReportData, GroupResultsOfEachCalculationType)
{
    // Column 1 groups; 2 sums, 3 counts, 4 takes the maximum, 5 the average (no numbers in group B).
    AddColumn(QStringLiteral("G"), QString(), prString, true, prLeft);
    AddColumn(QStringLiteral("Sum"), QString(), prNumeric, true, prLeft);
    AddColumn(QStringLiteral("Cnt"), QString(), prString, true, prLeft);
    AddColumn(QStringLiteral("Max"), QString(), prNumeric, true, prLeft);
    AddColumn(QStringLiteral("Avg"), QStringLiteral("0.0"), prNumeric, true, prLeft);
    AddSort(1);
    AddCalculation(2, 1, prSum);
    AddCalculation(3, 1, prCount);
    AddCalculation(4, 1, prMax);
    AddCalculation(5, 1, prAvg);
    addRows({{QStringLiteral("A"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("-7"), QStringLiteral("1")},
             {QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("-3"), QStringLiteral("2")},
             {QStringLiteral("A"), QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("-9"), QStringLiteral("6")},
             {QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("y"), QStringLiteral("2"), QStringLiteral("z")}});
    passes();
    ASSERT_NE(result(2, QStringLiteral("A")), nullptr);
    EXPECT_EQ(result(2, QStringLiteral("A"))->dCalculation, 15);
    EXPECT_EQ(result(2, QStringLiteral("A"))->nCount, 2);
    EXPECT_EQ(result(2, QStringLiteral("A"))->sCalculation, QStringLiteral("15"));
    EXPECT_EQ(result(3, QStringLiteral("A"))->dCalculation, 2);
    EXPECT_EQ(result(3, QStringLiteral("B"))->dCalculation, 0);
    EXPECT_EQ(result(4, QStringLiteral("A"))->dCalculation, -3);
    EXPECT_EQ(result(5, QStringLiteral("A"))->sCalculation, QStringLiteral("3.0"));
    EXPECT_EQ(result(5, QStringLiteral("B"))->dCalculation, 0);
    // The last row began group B and still has its own result.
    EXPECT_EQ(result(2, QStringLiteral("B"))->dCalculation, 1);
    EXPECT_EQ(colResults().Count(), 8);
}

TEST_F(ReportData, ResultsWidenTheirColumnByOneSpacing)
{
    AddColumn(QStringLiteral("G"), QString(), prString, true, prLeft);
    AddColumn(QStringLiteral("V"), QStringLiteral("#,##0.00"), prNumeric, true, prLeft);
    AddCalculation(2, 1, prSum);
    addRows({{QStringLiteral("A"), QStringLiteral("600000")}, {QStringLiteral("A"), QStringLiteral("600000")}});
    EXPECT_EQ(colColumns().Item(2).nWidth, 12);   // "600,000.00" plus two spacings
    passes();
    EXPECT_EQ(result(2, QStringLiteral("A"))->sCalculation, QStringLiteral("1,200,000.00"));
    EXPECT_EQ(colColumns().Item(2).nWidth, 13);   // the result plus one spacing
}

TEST_F(ReportData, AnEmptyGroupValueJoinsTheNextGroup)
{
    AddColumn(QStringLiteral("G"), QString(), prString, true, prLeft);
    AddColumn(QStringLiteral("V"), QString(), prNumeric, true, prLeft);
    AddCalculation(2, 1, prSum);
    addRows({{QString(), QStringLiteral("1")}, {QStringLiteral("A"), QStringLiteral("2")}, {QStringLiteral("A"), QStringLiteral("4")}});
    passes();
    EXPECT_EQ(colResults().Count(), 1);
    EXPECT_EQ(result(2, QStringLiteral("A"))->dCalculation, 7);
}

TEST_F(ReportData, ResultKeysArePaddedToTheDigitsOfTheColumnCount)
{
    for (int i = 1; i <= 11; ++i)
        AddColumn(QStringLiteral("C%1").arg(i), QString(), prString, true, prLeft);
    EXPECT_EQ(ResultKey(3, QStringLiteral("North")), QStringLiteral("3 North"));
    AddCalculation(1, 2, prCount);
    AddCalculation(11, 1, prCount);
    QStringList fields;
    fields << QStringLiteral("x") << QStringLiteral("1x");
    for (int i = 3; i <= 11; ++i)
        fields << QStringLiteral("v");
    AddData(rowText(fields));
    passes();
    // Column 1 in group "1x" and column 11 in group "x" stay apart.
    EXPECT_TRUE(colResults().Exists(QStringLiteral("1 1x")));
    EXPECT_TRUE(colResults().Exists(QStringLiteral("11x")));

    ResetReport();
    for (int i = 1; i <= 9; ++i)
        AddColumn(QStringLiteral("C%1").arg(i), QString(), prString, true, prLeft);
    EXPECT_EQ(ResultKey(3, QStringLiteral("North")), QStringLiteral("3North"));
}

TEST_F(ReportData, GroupsThatDifferOnlyInCaseKeepResultsOfTheirOwn)
{
    AddColumn(QStringLiteral("G"), QString(), prString, true, prLeft);
    AddColumn(QStringLiteral("V"), QString(), prNumeric, true, prLeft);
    AddSort(1);
    AddCalculation(2, 1, prSum);
    addRows({{QStringLiteral("Smith"), QStringLiteral("1")}, {QStringLiteral("SMITH"), QStringLiteral("2")},
             {QStringLiteral("Smith"), QStringLiteral("4")}});
    passes();
    EXPECT_EQ(result(2, QStringLiteral("SMITH"))->dCalculation, 2);
    EXPECT_EQ(result(2, QStringLiteral("Smith"))->dCalculation, 5);
}

TEST_F(ReportData, AHiddenColumnSortsAndGroupsLikeAnyOther)
{
    AddColumn(QStringLiteral("Hidden"), QString(), prString, false, prLeft);
    AddColumn(QStringLiteral("V"), QString(), prNumeric, true, prLeft);
    AddSort(1);
    AddCalculation(2, 1, prSum);
    addRows({{QStringLiteral("b"), QStringLiteral("1")}, {QStringLiteral("a"), QStringLiteral("2")}, {QStringLiteral("b"), QStringLiteral("3")}});
    passes();
    EXPECT_EQ(firstFields(), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b")}));
    EXPECT_EQ(row(1).sKey, QString(9, u' ') + QStringLiteral("a"));
    EXPECT_EQ(result(2, QStringLiteral("b"))->dCalculation, 4);
}

TEST_F(ReportData, AGroupThatComesBackFailsThePreviewAndKeepsTheData)
{
    AddColumn(QStringLiteral("G"), QString(), prString, true, prLeft);
    AddColumn(QStringLiteral("V"), QString(), prNumeric, true, prLeft);
    AddCalculation(2, 1, prSum);
    addRows({{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("2")}, {QStringLiteral("A"), QStringLiteral("4")}});
    EXPECT_EQ(errorNumberOf([] { PreviewReport(); }), platform::runtime::errDuplicateKey);
    EXPECT_EQ(colRows().Count(), 3);
    EXPECT_EQ(PreviewGlobals::colPreviewLines().Count(), 0);

    // Sorted on the group column, the host's second try goes through: it does not meet the results of
    // the failed one.
    AddSort(1);
    const QString out = testenv::makeTempSubdir(QStringLiteral("retry")) + QStringLiteral("/r.str");
    PreviewGlobals::vPreview().setOutputFile(out);
    PreviewGlobals::vPreview().setOutput(2);
    EXPECT_EQ(errorNumberOf([] { PreviewReport(); }), 0);
    EXPECT_EQ(colRows().Count(), 0);
}

TEST_F(ReportData, ARowWithoutTheCalculatedFieldFailsThePreview)
{
    AddColumn(QStringLiteral("G"), QString(), prString, true, prLeft);
    AddColumn(QStringLiteral("V"), QString(), prNumeric, true, prLeft);
    AddCalculation(2, 1, prSum);
    addRows({{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("A")}});
    EXPECT_EQ(errorNumberOf([] { PreviewReport(); }), platform::runtime::errSubscript);
    EXPECT_EQ(colRows().Count(), 2);
}

TEST_F(ReportData, MoreRowsThanSixteenBitPositionsOverflowTheSort)
{
    AddColumn(QStringLiteral("N"), QString(), prString, true, prLeft);
    const QString one = rowText({QStringLiteral("x")});
    for (int i = 0; i < 32768; ++i)
        AddData(one);
    EXPECT_EQ(errorNumberOf([] { SortRows(); }), platform::runtime::errOverflow);
    colRows().Remove(1);
    EXPECT_EQ(errorNumberOf([] { SortRows(); }), 0);
}

TEST_F(ReportData, ResetDropsTheDataButNotTheOptions)
{
    PreviewOptions::nSpaceBetweenColumns = 3;
    AddColumn(QStringLiteral("N"), QString(), prString, true, prLeft);
    AddSort(1);
    AddCalculation(1, 1, prCount);
    AddData(rowText({QStringLiteral("x")}));
    nSections = 4;
    ResetReport();
    EXPECT_EQ(colColumns().Count(), 0);
    EXPECT_EQ(colRows().Count(), 0);
    EXPECT_EQ(colCalculations().Count(), 0);
    EXPECT_EQ(nSections, 1);
    EXPECT_EQ(nSortCount, 0);
    EXPECT_EQ(PreviewOptions::nSpaceBetweenColumns, 3);
}
