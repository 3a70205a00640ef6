// The printed plan on the real preview control, loaded through the class registry as the planner loads
// it. The laid-out document is ended into a structured file and its records are read back: texts,
// fonts, positions, lines and pages.
#include "planner/core/modPrint.h"
#include "platform/com/CreateObject.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Locale.h"
#include "tests/planner/PlanFixture.h"
#include "tests/planner/PreviewControlFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace platform::com;
using platform::runtime::RuntimeError;
using platform::xml::DOMDocument;
using previewtest::Record;

namespace {

// The amount a test profile pays creditor `id` in month `month`: "10.07" is creditor 0 in month 7,
// "40.07" creditor 3. Every amount names its creditor and its month.
QString amountOf(int id, int month) { return QStringLiteral("%1.%2").arg((id + 1) * 10).arg(month, 2, 10, QChar(u'0')); }

struct Paid {
    int creditorId;
    int lastMonth;   // paid in months 1 to lastMonth, the last payment marked
};

// A profiles document as the payoff model writes it, with one scenario per entry of `startMonths`.
DOMDocument makeProfiles(int months, const std::vector<Paid>& paid, std::vector<int> startMonths = {11},
                         int monthsWritten = -1)
{
    if (monthsWritten < 0)
        monthsWritten = months;
    QString xml = QStringLiteral("<scenarios normal-debts=\"1\" normal-interest=\"1\" normal-months=\"1\" "
                                 "normal-monthly-payment=\"1\">");
    for (int start : startMonths) {
        xml += QStringLiteral("<scenario payoffStrategy=\"0\" comment=\"\" startMonth=\"%1\" pledgeAmount=\"50\" "
                              "liquidationPlan=\"1\" avg-months=\"3\" accel-interest=\"1.00\" accel-months=\"%2\" keep=\"1\">")
                   .arg(start)
                   .arg(months);
        for (int m = 1; m <= monthsWritten; ++m) {
            xml += QStringLiteral("<month month_id=\"%1\" name=\"x\">").arg(m);
            for (const Paid& p : paid)
                if (m <= p.lastMonth)
                    xml += QStringLiteral("<payment amount=\"%1\"%2 creditorID=\"%3\"/>")
                               .arg(amountOf(p.creditorId, m), m == p.lastMonth ? QStringLiteral(" last=\"true\"") : QString())
                               .arg(p.creditorId);
            xml += QStringLiteral("</month>");
        }
        xml += QStringLiteral("</scenario>");
    }
    xml += QStringLiteral("</scenarios>");
    DOMDocument doc = DOMDocument::create();
    EXPECT_TRUE(doc.loadXML(xml)) << qPrintable(doc.parseError());
    return doc;
}

// The known plan: three creditors whose rows were posted with a gap (IDs 0, 1, 3).
DOMDocument threeCreditorPlan()
{
    return plantest::makePlan({{"Visa", "18.00", "2000.00", "50.00", 0},
                               {"Car loan", "6.00", "60.00", "20.00", 1},
                               {"Store card", "24.00", "800.00", "40.00", 3}});
}

const std::vector<Paid> threeCreditorPayments = {{0, 20}, {1, 3}, {3, 20}};

std::vector<QString> monthNamesFrom(int startMonth, int count)
{
    std::vector<QString> out;
    for (int i = 0; i < count; ++i)
        out.push_back(platform::runtime::MonthName((startMonth + i - 1) % 12 + 1));
    return out;
}

class PrintedPlan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The PDF printer: landscape Letter, 10.5 x 8 inches printable, 0.5 inch non-printable width.
        platform::printing::usePdfPrinter(testenv::makeTempSubdir(QStringLiteral("pdf")));
        ASSERT_TRUE(previewtest::registerPreviewLibrary());
        host = modPrint::createPrintPreview1();
    }

    IDispatch& control() { return *host->object(); }
    int32_t count() { return callByDispId(host->object(), 0x60030057, vbMethod).toLong(); }   // Count

    // Lays the plan out and ends the document into a structured file, whose records come back.
    std::vector<Record> layOut(const DOMDocument& plan, const DOMDocument& profiles, int16_t profile = 1)
    {
        modPrint::layoutPlan(control(), plan, profiles, profile);
        const QString file = testenv::makeTempSubdir(QStringLiteral("doc")) + QStringLiteral("/plan.str");
        CallByName(host->object(), QStringLiteral("OutputFile"), vbLet, file);
        callByDispId(host->object(), modPrint::dispid::EndDocument, vbMethod, int32_t(2));   // PREVIEW_STRUCTURED
        return previewtest::readStructuredFile(file);
    }

    std::unique_ptr<ControlHost> host;
};

std::vector<Record> texts(const std::vector<Record>& records, const std::function<bool(const Record&)>& which)
{
    std::vector<Record> out;
    for (const Record& r : records)
        if (which(r))
            out.push_back(r);
    return out;
}

bool isTitle(const Record& r) { return r.isText() && r.text == modPrint::planTitle; }
// The test profiles' amounts look like "40.07" or "130.20".
bool isAmount(const Record& r)
{
    static const QRegularExpression amount(QStringLiteral("^\\d+\\.\\d\\d$"));
    return r.isText() && amount.match(r.text).hasMatch();
}
// Month headings are the bold 10-point texts (the style "MonthName").
bool isHeading(const Record& r) { return r.isText() && r.bold && r.fontSize == 10.0f && !isAmount(r); }

} // namespace

TEST_F(PrintedPlan, TheMembersItCallsAreTheControlsOwnIdentifiers)
{
    const std::pair<const char*, DISPID> members[] = {
        {"AllowDialogPrinter", modPrint::dispid::AllowDialogPrinter},
        {"ColorMode", modPrint::dispid::ColorMode},
        {"EnableSaveFileOption", modPrint::dispid::EnableSaveFileOption},
        {"PreviewModal", modPrint::dispid::PreviewModal},
        {"UseGradientTitleBar", modPrint::dispid::UseGradientTitleBar},
        {"Orientation", modPrint::dispid::Orientation},
        {"Output", modPrint::dispid::Output},
        {"SetLanguageEnglish", modPrint::dispid::SetLanguageEnglish},
        {"AddStyle", modPrint::dispid::AddStyle},
        {"ApplyStyle", modPrint::dispid::ApplyStyle},
        {"TextWidthPreview", modPrint::dispid::TextWidthPreview},
        {"TextHeightPreview", modPrint::dispid::TextHeightPreview},
        {"Width", modPrint::dispid::Width},
        {"MarginWidth", modPrint::dispid::MarginWidth},
        {"NewPages", modPrint::dispid::NewPages},
        {"CurrentX", modPrint::dispid::CurrentX},
        {"CurrentY", modPrint::dispid::CurrentY},
        {"FontBold", modPrint::dispid::FontBold},
        {"FontSize", modPrint::dispid::FontSize},
        {"Preview", modPrint::dispid::Preview},
        {"TraceLine", modPrint::dispid::TraceLine},
        {"Height", modPrint::dispid::Height},
        {"WindowState", modPrint::dispid::WindowState},
        {"EndDocument", modPrint::dispid::EndDocument},
        {"KillDoc", modPrint::dispid::KillDoc},
    };
    for (const auto& [name, id] : members)
        EXPECT_EQ(dispIdOfName(&control(), QString::fromLatin1(name)), id) << name;
}

TEST_F(PrintedPlan, ThreeCreditorsOverTwentyMonthsMakeBandsOfSevenSevenAndSixOnOnePage)
{
    const std::vector<Record> records = layOut(threeCreditorPlan(), makeProfiles(20, threeCreditorPayments));
    ASSERT_FALSE(records.empty());

    // Widest name "Store card" 795 twips: W = 0.752 in; 10.5 - 0.5 - W - 1.5 leaves 7 month columns.
    // Body rows are 225 twips (0.15625 in), the title line 360 twips, so the first band's top is 0.5 in.
    const std::vector<Record> titles = texts(records, isTitle);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].x, 1080);
    EXPECT_EQ(titles[0].y, 1080);
    EXPECT_TRUE(titles[0].bold);
    EXPECT_EQ(titles[0].fontSize, 16.0f);
    EXPECT_EQ(titles[0].orientation, 2);
    for (const Record& r : records)
        EXPECT_EQ(r.page, 0);

    // Month headings: bold "Times New Roman" 10 in the row above each band's frame, one band 1/3 inch
    // plus the table's height (0.625 in) below the other: y = (top + 0.75) in twips.
    const std::vector<Record> monthRow = texts(records, isHeading);
    const std::vector<QString> expected = monthNamesFrom(11, 20);
    ASSERT_EQ(monthRow.size(), 20u);
    std::map<int16_t, int> perBand;
    for (size_t i = 0; i < monthRow.size(); ++i) {
        EXPECT_EQ(monthRow[i].text, expected[i]) << i;
        EXPECT_EQ(monthRow[i].fontName, QStringLiteral("Times New Roman"));
        ++perBand[monthRow[i].y];
    }
    EXPECT_EQ(perBand, (std::map<int16_t, int>{{1800, 7}, {3180, 7}, {4560, 6}}));
    EXPECT_EQ(monthRow[0].text, QStringLiteral("November"));
    EXPECT_EQ(monthRow[2].text, QStringLiteral("January"));
    // Centred on its column's middle, W + 1.45 in (3171 twips) for the first: "November" in bold is 870
    // twips wide.
    EXPECT_EQ(monthRow[0].x, 3171 - 870 / 2);
    // The second band starts again in the first column.
    EXPECT_EQ(monthRow[7].text, QStringLiteral("June"));
    EXPECT_GT(monthRow[7].x, 3171 - 720);
    EXPECT_LT(monthRow[7].x, 3171);

    // Frames: four edges per band, then one left line per month column.
    const std::vector<Record> lines = texts(records, [](const Record& r) { return r.isLine(); });
    ASSERT_EQ(lines.size(), 3u * 4u + 20u);
    // First band: x from 0.75 in (1080) to W + 0.75 + 7 + 0.2 (12531), y from 2025 to 2700.
    const Record& topEdge = lines[0];
    EXPECT_EQ(std::tie(topEdge.x1, topEdge.y1, topEdge.x2, topEdge.y2), std::make_tuple(int16_t(1080), int16_t(2025), int16_t(12531), int16_t(2025)));
    const Record& bottomEdge = lines[1];
    EXPECT_EQ(std::tie(bottomEdge.x1, bottomEdge.y1, bottomEdge.x2, bottomEdge.y2), std::make_tuple(int16_t(1080), int16_t(2700), int16_t(12531), int16_t(2700)));
    EXPECT_EQ(std::tie(lines[2].x1, lines[2].x2), std::make_tuple(int16_t(1080), int16_t(1080)));
    EXPECT_EQ(std::tie(lines[3].x1, lines[3].x2), std::make_tuple(int16_t(12531), int16_t(12531)));
    // Column 0's left line at W + 0.95 in = 2451 twips.
    EXPECT_EQ(std::tie(lines[4].x1, lines[4].y1, lines[4].x2, lines[4].y2), std::make_tuple(int16_t(2451), int16_t(2025), int16_t(2451), int16_t(2700)));
    // The last band holds 6 columns: its right edge is one inch further left.
    const Record& lastRight = lines[2 * 11 + 3];
    EXPECT_EQ(lastRight.x1, 12531 - 1440);

    // Creditor names in every band at 0.85 in, one row each below the headings.
    const std::vector<Record> names = texts(records, [](const Record& r) {
        return r.isText() && (r.text == QLatin1String("Visa") || r.text == QLatin1String("Car loan") || r.text == QLatin1String("Store card"));
    });
    ASSERT_EQ(names.size(), 9u);
    std::map<QString, std::set<int16_t>> rowsOf;   // creditor ID -> the y of its rows
    const QString idOfName[] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3")};
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i].x, 1224);
        EXPECT_FALSE(names[i].bold);
        rowsOf[idOfName[i % 3]].insert(names[i].y);
    }
    EXPECT_EQ(rowsOf[QStringLiteral("0")], (std::set<int16_t>{2025, 3405, 4785}));

    // Every amount stands in its own creditor's row and its month's column, right-aligned 0.1 inch inside
    // the column; only the payment that pays a creditor off is bold, and nothing follows it.
    int amounts = 0;
    for (const Record& r : records) {
        if (!isAmount(r))
            continue;
        ++amounts;
        const int id = r.text.section(u'.', 0, 0).toInt() / 10 - 1;
        const int month = r.text.section(u'.', 1).toInt();
        EXPECT_TRUE(rowsOf[QString::number(id)].count(r.y)) << qPrintable(r.text);
        EXPECT_EQ(r.bold, (id == 1 && month == 3) || month == 20) << qPrintable(r.text);
        if (id == 1) {
            EXPECT_LE(month, 3);
        }
        const int column = (month - 1) % 7;
        const int bandIndex = (month - 1) / 7;
        EXPECT_EQ(r.y, (std::vector<int16_t>{1800, 3180, 4560})[size_t(bandIndex)] + 225 * (id == 0 ? 1 : id == 1 ? 2 : 3));
        // The column's right edge less 0.1 inch: (W + 1.85 + column) in twips, 3747 for column 0.
        EXPECT_LT(r.x, 3747 + 1440 * column) << qPrintable(r.text);
        EXPECT_GT(r.x, 3747 + 1440 * column - 720) << qPrintable(r.text);
    }
    EXPECT_EQ(amounts, 20 + 3 + 20);
    EXPECT_EQ(records.size(), 1u + lines.size() + names.size() + 20u + size_t(amounts));
}

TEST_F(PrintedPlan, ABandThatDoesNotFitStartsANewPageUnderANewTitle)
{
    // Thirteen creditors: each table is 14 rows (2.1875 in) high, so two bands fit on the 8-inch page.
    std::vector<plantest::CreditorRow> rows;
    std::vector<Paid> paid;
    for (int k = 0; k < 13; ++k) {
        rows.push_back({QStringLiteral("Creditor %1").arg(k + 1), "10.00", "100.00", "10.00", k});
        paid.push_back({k, 20});
    }
    const std::vector<Record> records = layOut(plantest::makePlan(rows), makeProfiles(20, paid, {3}));

    const std::vector<Record> titles = texts(records, isTitle);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0].page, 0);
    EXPECT_EQ(titles[1].page, 1);
    EXPECT_EQ(std::tie(titles[1].x, titles[1].y), std::make_tuple(int16_t(1080), int16_t(1080)));

    std::map<std::pair<int16_t, int16_t>, int> headingsByPageAndY;
    std::vector<QString> headings;
    for (const Record& r : records)
        if (isHeading(r)) {
            ++headingsByPageAndY[{r.page, r.y}];
            headings.push_back(r.text);
        }
    // Page 1: bands at 0.5 in and 3.0208 in; the third would end below the page, so page 2 starts
    // it at the top again.
    EXPECT_EQ(headingsByPageAndY, (std::map<std::pair<int16_t, int16_t>, int>{{{0, 1800}, 7}, {{0, 5430}, 7}, {{1, 1800}, 6}}));
    EXPECT_EQ(headings, monthNamesFrom(3, 20));
    // The second page's band repeats the creditor names.
    EXPECT_EQ(texts(records, [](const Record& r) { return r.page == 1 && r.text == QLatin1String("Creditor 13"); }).size(), 1u);
}

TEST_F(PrintedPlan, ANameTooWideForAnyMonthColumnGetsOneColumnPerBand)
{
    // Without a floor the band would hold no column (the months never advance) or a negative count.
    const QString wide(80, u'W');
    const std::vector<Record> records =
        layOut(plantest::makePlan({{wide, "10.00", "300.00", "100.00", 0}}), makeProfiles(3, {{0, 3}}, {1}));
    std::set<int16_t> headingRows;
    int headings = 0;
    for (const Record& r : records)
        if (isHeading(r)) {
            ++headings;
            headingRows.insert(r.y);
        }
    EXPECT_EQ(headings, 3);
    EXPECT_EQ(headingRows.size(), 3u);
    EXPECT_EQ(texts(records, [](const Record& r) { return r.isLine(); }).size(), 3u * (4u + 1u));
    EXPECT_EQ(texts(records, [&](const Record& r) { return r.text == wide; }).size(), 3u);
}

TEST_F(PrintedPlan, TheSecondProfileBoxShowsTheSecondProfile)
{
    const DOMDocument profiles = makeProfiles(2, {{0, 2}}, {11, 4});
    const DOMDocument plan = plantest::makePlan({{"Visa", "10.00", "20.00", "10.00", 0}});
    auto headingsOf = [](const std::vector<Record>& records) {
        std::vector<QString> out;
        for (const Record& r : records)
            if (isHeading(r))
                out.push_back(r.text);
        return out;
    };
    EXPECT_EQ(headingsOf(layOut(plan, profiles, 1)), monthNamesFrom(11, 2));
    EXPECT_EQ(headingsOf(layOut(plan, profiles, 2)), monthNamesFrom(4, 2));
}

namespace {

// The main window's side, recorded.
struct RecordingHost : modPrint::PrintHost {
    explicit RecordingHost(IDispatch& control) : control(control) {}
    IDispatch& PrintPreview1() override { return control; }
    void setMousePointer(int16_t pointer) override { pointers.push_back(pointer); }
    void setPaneVisible(bool visible) override { pane.push_back(visible); }
    IDispatch& control;
    std::vector<int16_t> pointers;
    std::vector<bool> pane;
};

int errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST_F(PrintedPlan, AFailedLayoutRestoresTheWindowAndLeavesNoHalfRecordedPlan)
{
    struct Case {
        const char* what;
        DOMDocument profiles;
        int16_t profile;
        int error;
    };
    const Case cases[] = {
        {"no profiles", DOMDocument(), 1, platform::runtime::errObjectNotSet},
        {"no such profile", makeProfiles(3, threeCreditorPayments), 2, platform::runtime::errSubscript},
        // Claims five months but holds three: fails in the fourth, after the first band was recorded.
        {"a month missing", makeProfiles(5, threeCreditorPayments, {11}, 3), 1, platform::runtime::errSubscript},
    };
    for (const Case& c : cases) {
        RecordingHost window(control());
        EXPECT_EQ(errorOf([&] { modPrint::printPlan(window, threeCreditorPlan(), c.profiles, c.profile); }), c.error) << c.what;
        EXPECT_EQ(window.pointers, (std::vector<int16_t>{11, 0})) << c.what;
        EXPECT_EQ(window.pane, (std::vector<bool>{false, true})) << c.what;
        EXPECT_EQ(count(), 0) << c.what;
    }

    // The next showing starts from an empty document.
    const std::vector<Record> records = layOut(threeCreditorPlan(), makeProfiles(20, threeCreditorPayments));
    EXPECT_EQ(texts(records, isTitle).size(), 1u);
    EXPECT_EQ(records.size(), 105u);
}
