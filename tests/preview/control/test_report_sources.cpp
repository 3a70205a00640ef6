// The report members as a host calls them late-bound: columns and rows handed over, the grid
// previews reading a host grid by member name, the report of a database query, and their guard.
#include "platform/com/Dispatch.h"
#include "platform/dao/Dao.h"
#include "platform/forms/Form.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/OleDate.h"
#include "preview/control/Report_Module.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/preview/control/ReportTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace reporttest;
using platform::runtime::RuntimeError;
using platform::runtime::Variant;
namespace testing_forms = platform::forms::testing;

namespace {

RuntimeError errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RuntimeError& e) {
        return e;
    }
    return RuntimeError(0, QStringLiteral("none"));
}

class ReportSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        hosted.host->initNew();
        Report_Module::ResetReport();
        folder = testenv::makeTempSubdir(QStringLiteral("sources"));
        call(Vellumark::idOutputFile, vbLet, folder + QStringLiteral("/report.str"));
        call(Vellumark::idOutput, vbLet, int32_t(PREVIEW_STRUCTURED_KEEP));
        call(Vellumark::idShowDate, vbLet, false);
        call(Vellumark::idShowPage, vbLet, false);
        call(Vellumark::idShowBoxHeader, vbLet, false);
        testing_forms::clearMsgBoxes();
    }
    void TearDown() override { frmPreview::instance().Hide(); }

    template <class... A>
    Variant call(DISPID id, VbCallType kind, A&&... args)
    {
        return callByDispId(hosted.dispatch(), id, kind, std::forward<A>(args)...);
    }
    template <class... A>
    Variant call(DISPID id, A&&... args)
    {
        return call(id, vbMethod, std::forward<A>(args)...);
    }
    static Variant object(const ComPtr<TestGrid>& grid) { return Variant(ComPtr<IUnknown>(grid->unknown())); }

    // The bold records (the column titles) and the body lines, trimmed.
    static QStringList titles()
    {
        QStringList out;
        for (const TextRecord& t : textRecords())
            if (t.bold)
                out << t.text.trimmed();
        return out;
    }
    static QStringList bodyLines()
    {
        QStringList out;
        bool body = false;
        for (const TextRecord& t : textRecords()) {
            if (t.bold)
                continue;
            if (body)
                out << t.text.trimmed().simplified();
            body = body || t.text.isEmpty();   // the empty line after the titles
        }
        return out;
    }

    controltest::HostedControl hosted;
    QString folder;
};

} // namespace

TEST_F(ReportSources, AColumnGivenItsTitleAloneTakesTheDeclaredDefaults)
{
    call(Vellumark::idReport_AddColumns, QStringLiteral("Name"));
    call(Vellumark::idReport_AddColumns, QStringLiteral("Amount"), QStringLiteral("0.00"), int32_t(prNumeric), false,
         int32_t(prRight));
    ASSERT_EQ(Report_Module::colColumns().Count(), 2);
    const clsColumn& name = Report_Module::colColumns().Item(1);
    EXPECT_EQ(name.sHeader, QStringLiteral("Name"));
    EXPECT_EQ(name.sFormat, QString());
    EXPECT_EQ(name.nColType, prString);
    EXPECT_TRUE(name.bVisible);
    EXPECT_EQ(name.nAlign, prLeft);
    const clsColumn& amount = Report_Module::colColumns().Item(2);
    EXPECT_EQ(amount.sFormat, QStringLiteral("0.00"));
    EXPECT_EQ(amount.nColType, prNumeric);
    EXPECT_FALSE(amount.bVisible);
    EXPECT_EQ(amount.nAlign, prRight);
}

TEST_F(ReportSources, ValuesAreMatchedToTheColumnsByPosition)
{
    // Before any column: a row without fields.
    call(Vellumark::idReport_AddData, 1, 2);
    ASSERT_EQ(Report_Module::colRows().Count(), 1);
    EXPECT_EQ(Report_Module::colRows().Item(1).colData.Count(), 0);

    call(Vellumark::idReport_AddColumns, QStringLiteral("Name"));
    call(Vellumark::idReport_AddColumns, QStringLiteral("When"), QStringLiteral("yyyy-mm-dd"), int32_t(prDate));
    // A third value, even Null, is skipped unconverted.
    call(Vellumark::idReport_AddData, QStringLiteral("a"), platform::runtime::OleDate(45000.0), Variant::null());
    // Numbers and dates arrive as their default texts; the date is formatted by the column's pattern.
    call(Vellumark::idReport_AddData, 2.5, QStringLiteral("x"));
    ASSERT_EQ(Report_Module::colRows().Count(), 3);
    const clsData& row = Report_Module::colRows().Item(2);
    EXPECT_EQ(row.colData.Count(), 2);
    EXPECT_EQ(row.colData.Item(1), QStringLiteral("a"));
    EXPECT_EQ(row.colData.Item(2), QStringLiteral("2023-03-15"));
    EXPECT_EQ(Report_Module::colRows().Item(3).colData.Item(1), QStringLiteral("2.5"));

    // A kept Null has no text: the call fails and adds nothing.
    EXPECT_EQ(controltest::errorNumberOf([&] { call(Vellumark::idReport_AddData, Variant::null()); }),
              platform::runtime::errInvalidUseOfNull);
    EXPECT_EQ(Report_Module::colRows().Count(), 3);
}

TEST_F(ReportSources, SortAndCalculationRequestsReachTheReport)
{
    call(Vellumark::idReport_AddColumns, QStringLiteral("G"));
    call(Vellumark::idReport_AddColumns, QStringLiteral("V"), QString(), int32_t(prNumeric));
    call(Vellumark::idReport_AddSort, int16_t(1));
    call(Vellumark::idReport_OrderSort, false);
    call(Vellumark::idReport_AddCalculation, int16_t(2), int16_t(1), int32_t(prSum));
    // A calculation the column cannot take is ignored; a sort column that does not exist fails.
    call(Vellumark::idReport_AddCalculation, int16_t(1), int16_t(1), int32_t(prAvg));
    EXPECT_EQ(controltest::errorNumberOf([&] { call(Vellumark::idReport_AddSort, int16_t(5)); }),
              platform::runtime::errCollectionKeyNotFound);
    call(Vellumark::idReport_AddData, QStringLiteral("a"), 1);
    call(Vellumark::idReport_AddData, QStringLiteral("b"), 2);
    call(Vellumark::idReport_AddData, QStringLiteral("b"), 3);
    call(Vellumark::idReport_PreviewReport);
    // Descending on the first column; rows of equal keys may come in either order.
    QStringList body = bodyLines();
    ASSERT_EQ(body.size(), 7);
    std::sort(body.begin(), body.begin() + 2);
    EXPECT_EQ(body, QStringList({QStringLiteral("b 2"), QStringLiteral("b 3"), QStringLiteral("5"), QString(),
                                 QStringLiteral("a 1"), QStringLiteral("1"), QString()}));
}

TEST_F(ReportSources, ThePreviewTakesTheBoxFlagsOfTheCallingControl)
{
    call(Vellumark::idShowBoxHeader, vbLet, true);
    call(Vellumark::idShowColumNameUnderLine, vbLet, true);
    call(Vellumark::idReport_AddColumns, QStringLiteral("G"));
    call(Vellumark::idReport_AddData, QStringLiteral("a"));
    call(Vellumark::idReport_PreviewReport);
    EXPECT_TRUE(Report_Module::bReportBoxHeader);
    EXPECT_TRUE(Report_Module::bReportColumnUnderline);
    EXPECT_EQ(lineRecords().size(), 4u);
}

TEST_F(ReportSources, GridPreviewTakesTitlesFromTheFixedRow)
{
    const std::vector<QStringList> cells = {{QStringLiteral("Name"), QStringLiteral("Qty")},
                                            {QStringLiteral("pens"), QStringLiteral("4")},
                                            {QStringLiteral("ink"), QStringLiteral("2")}};
    ComPtr<TestGrid> grid = textGrid(cells, 1);
    call(Vellumark::idGridPreview, object(grid));
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Name"), QStringLiteral("Qty")}));
    EXPECT_EQ(bodyLines(), QStringList({QStringLiteral("pens 4"), QStringLiteral("ink 2")}));
    // The current cell stays on the last cell read.
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(grid->col(), 1);

    // Without a fixed row the titles are made up and every row is data.
    PreviewGlobals::vPreview().KillDoc();
    call(Vellumark::idGridPreview, object(textGrid(cells, 0)));
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Col 0"), QStringLiteral("Col 1")}));
    EXPECT_EQ(bodyLines(), QStringList({QStringLiteral("Name Qty"), QStringLiteral("pens 4"), QStringLiteral("ink 2")}));
}

TEST_F(ReportSources, FlexAndBoundGridsTakeTheirTitlesTheirOwnWay)
{
    const std::vector<QStringList> cells = {{QStringLiteral("Name"), QString()},
                                            {QStringLiteral("pens"), QStringLiteral("4")},
                                            {QStringLiteral("ink"), QStringLiteral("2")}};
    // A flex grid: row 0 gives the titles and is data as well; an empty title cell is made up.
    call(Vellumark::idMSFlexGridPreview, object(textGrid(cells, 1)));
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Name"), QStringLiteral("Col 1")}));
    EXPECT_EQ(bodyLines(), QStringList({QStringLiteral("Name"), QStringLiteral("pens 4"), QStringLiteral("ink 2")}));

    // A bound grid: the captions of its columns, all rows data.
    PreviewGlobals::vPreview().KillDoc();
    call(Vellumark::idDBGridPreview, object(textGrid(cells, 1, {QStringLiteral("Item"), QString()})));
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Item"), QStringLiteral("Col 1")}));
    EXPECT_EQ(bodyLines(), QStringList({QStringLiteral("Name"), QStringLiteral("pens 4"), QStringLiteral("ink 2")}));
}

TEST_F(ReportSources, AnEmptyGridProducesNothing)
{
    for (DISPID id : {Vellumark::idGridPreview, Vellumark::idDBGridPreview, Vellumark::idMSFlexGridPreview})
        call(id, object(textGrid({}, 1, {QStringLiteral("Unused")})));
    EXPECT_TRUE(testing_forms::msgBoxes().empty());
    EXPECT_EQ(PreviewGlobals::colPreviewLines().Count(), 0);
    EXPECT_EQ(Report_Module::colColumns().Count(), 0);
}

TEST_F(ReportSources, GridFailuresReturnWithTheirNumberAndTheMembersName)
{
    // A grid without "FixedRows".
    const RuntimeError missing = errorOf([&] {
        call(Vellumark::idGridPreview, object(textGrid({{QStringLiteral("a")}}, 0, {}, false)));
    });
    EXPECT_EQ(missing.number(), platform::runtime::errObjectDoesntSupportMember);
    EXPECT_EQ(missing.source(), QStringLiteral("Print Preview"));
    EXPECT_EQ(missing.description(), QStringLiteral("Print Preview error in GridPreview ")
                                         + platform::runtime::errorText(platform::runtime::errObjectDoesntSupportMember));

    // A cell without text (Null).
    ComPtr<TestGrid> grid = makeObject<TestGrid>(std::vector<std::vector<Variant>>{{Variant(QStringLiteral("t"))}, {Variant::null()}});
    const RuntimeError null = errorOf([&] { call(Vellumark::idMSFlexGridPreview, object(grid)); });
    EXPECT_EQ(null.number(), platform::runtime::errInvalidUseOfNull);
    EXPECT_EQ(null.description(), QStringLiteral("Print Preview error in MSFlexGridPreview ")
                                      + platform::runtime::errorText(platform::runtime::errInvalidUseOfNull));

    // Not a grid at all.
    const RuntimeError nothing = errorOf([&] { call(Vellumark::idDBGridPreview, Variant::nothing()); });
    EXPECT_EQ(nothing.number(), platform::runtime::errObjectNotSet);
    EXPECT_TRUE(nothing.description().startsWith(QLatin1String("Print Preview error in DBGridPreview ")));
}

TEST_F(ReportSources, AShownPreviewHoldsEveryReportMember)
{
    call(Vellumark::idReport_AddColumns, QStringLiteral("kept"));
    frmPreview::instance().Show(platform::forms::vbModeless);
    ASSERT_TRUE(frmPreview::instance().Visible());
    ComPtr<TestGrid> grid = textGrid({{QStringLiteral("a")}}, 1);
    call(Vellumark::idReport_AddColumns, QStringLiteral("Name"));
    call(Vellumark::idReport_AddData, QStringLiteral("x"));
    call(Vellumark::idReport_AddSort, int16_t(9));
    call(Vellumark::idReport_OrderSort, false);
    call(Vellumark::idReport_AddCalculation, int16_t(1), int16_t(1), int32_t(prCount));
    call(Vellumark::idReport_PreviewReport);
    call(Vellumark::idReport_Query, Variant::nothing(), QStringLiteral("select 1"));
    for (DISPID id : {Vellumark::idGridPreview, Vellumark::idDBGridPreview, Vellumark::idMSFlexGridPreview})
        call(id, object(grid));
    EXPECT_EQ(Report_Module::colColumns().Count(), 1);
    EXPECT_TRUE(Report_Module::colColumns().Item(1).bAscending);
    EXPECT_EQ(Report_Module::colRows().Count(), 0);
    EXPECT_EQ(Report_Module::colCalculations().Count(), 0);
    EXPECT_EQ(grid->textReads, 0);
    EXPECT_TRUE(testing_forms::msgBoxes().empty());
}

namespace {

// An SQLite file made with the given statements.
QString makeDatabase(const QString& path, const char* script)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, script, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return path;
}

} // namespace

class ReportQuery : public ReportSources {
protected:
    void SetUp() override
    {
        ReportSources::SetUp();
        const QString file = makeDatabase(folder + QStringLiteral("/shop.db"),
                                          "CREATE TABLE items(name TEXT, qty INTEGER, note TEXT);"
                                          "INSERT INTO items VALUES('pens', 4, 'blue');"
                                          "INSERT INTO items VALUES('ink', 2, NULL);");
        db = platform::dao::OpenDatabase(file);
    }
    Variant database() { return Variant(ComPtr<IUnknown>(db->unknown())); }
    ComPtr<platform::dao::Database> db;
};

TEST_F(ReportQuery, EveryFieldBecomesAColumnAndEveryRecordARow)
{
    call(Vellumark::idReport_Query, database(), QStringLiteral("SELECT name, qty AS Count, note FROM items ORDER BY name"));
    EXPECT_EQ(titles(), QStringList({QStringLiteral("name"), QStringLiteral("Count"), QStringLiteral("note")}));
    EXPECT_EQ(bodyLines(), QStringList({QStringLiteral("ink 2"), QStringLiteral("pens 4 blue")}));
    EXPECT_EQ(platform::forms::Screen::MousePointer(), 0);
    EXPECT_EQ(Report_Module::colColumns().Count(), 0);
}

TEST_F(ReportQuery, AQueryWithoutRecordsAddsNoColumn)
{
    testing_forms::answerNextMsgBox(platform::forms::vbOK);
    call(Vellumark::idReport_Query, database(), QStringLiteral("SELECT * FROM items WHERE qty > 100"));
    ASSERT_TRUE(testing_forms::lastMsgBox());
    EXPECT_EQ(testing_forms::lastMsgBox()->Prompt, QStringLiteral("Missing columns definition"));

    // With columns of the host's own, the query's empty result is missing data.
    call(Vellumark::idReport_AddColumns, QStringLiteral("Mine"));
    testing_forms::answerNextMsgBox(platform::forms::vbOK);
    call(Vellumark::idReport_Query, database(), QStringLiteral("SELECT * FROM items WHERE qty > 100"));
    EXPECT_EQ(testing_forms::lastMsgBox()->Prompt, QStringLiteral("Missing data"));
    EXPECT_EQ(Report_Module::colColumns().Count(), 1);
}

TEST_F(ReportQuery, AFaultyQueryReturnsTheDatabasesErrorWithBothDescriptions)
{
    const RuntimeError direct = errorOf([&] { db->OpenRecordset(QStringLiteral("SELECT * FROM nowhere")); });
    ASSERT_NE(direct.number(), 0);

    const RuntimeError e = errorOf([&] { call(Vellumark::idReport_Query, database(), QStringLiteral("SELECT * FROM nowhere")); });
    EXPECT_EQ(e.number(), direct.number());
    EXPECT_EQ(e.source(), QStringLiteral("Report_Query"));
    EXPECT_EQ(e.description(), QStringLiteral("Print Preview error Print Preview error in Report_Query ") + direct.description());
    EXPECT_EQ(platform::forms::Screen::MousePointer(), 0);

    // Something that is no database.
    EXPECT_EQ(errorOf([&] { call(Vellumark::idReport_Query, Variant::nothing(), QStringLiteral("SELECT 1")); }).number(),
              platform::runtime::errObjectNotSet);
}
