// The five guided steps, walked the way a user does: following the pages' own links and posting their
// own forms as the browser encodes them.
#include "planner/core/PageEngine.h"

#include "planner/core/modModel.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Format.h"
#include "tests/planner/test_page_engine_fixture.h"

#include <QRegularExpression>
#include <array>
#include <gtest/gtest.h>

using namespace planner;
using namespace pagetest;
using platform::xml::DOMDocument;
using platform::xml::Node;

namespace {

QStringList linksOf(const QString& html)
{
    static const QRegularExpression link(QStringLiteral(R"re(<a\b([^>]*)>)re"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (auto it = link.globalMatch(html); it.hasNext();)
        out << attributesOf(it.next().captured(1)).value(QStringLiteral("href"));
    return out;
}

} // namespace

TEST(Walkthrough, FiveStepsFromWelcomeToTheSummary)
{
    const QString folder = makeProgramFolder();
    const QStringList pagesBefore = pageFiles();
    Window w;
    w.plan.newfile(QDate(2024, 5, 2));
    w.pump();
    ASSERT_TRUE(w.shownText().contains("Welcome to Kestrane Pro"));
    const QString newPlan = w.plan.document().xml();

    // 1. Get organized: an information page; nothing is stored.
    ASSERT_EQ(linksOf(w.shownText()), QStringList({"get_organized.htm"}));
    w.navigate(w.resolve("get_organized.htm"));
    EXPECT_EQ(w.lastPage(), "get_organized.htm");
    EXPECT_FALSE(w.plan.Dirty());
    ASSERT_EQ(linksOf(w.shownText()), QStringList({"start_plan.htm"}));

    // 2. Plan basics: the month list starts on the new plan's month; the user picks September.
    w.navigate(w.resolve("start_plan.htm"));
    Form basics = formOf(w.shownText());
    EXPECT_EQ(basics.value("startMonth"), "6");
    basics.set("startMonth", "9");
    EXPECT_EQ(basics.body(), "startMonth=9");
    w.submit(basics);
    EXPECT_TRUE(w.plan.Dirty());
    EXPECT_EQ(w.lastPage(), "pledge.htm");

    // 3. Pledge: 100.00 a month on top of the minimum payments, from the first month.
    Form pledge = formOf(w.shownText());
    EXPECT_EQ(pledge.action, "set_pledge.asp");
    EXPECT_EQ(pledge.value("pledge"), "0.00");
    EXPECT_EQ(pledge.value("liquidationplan"), "0");
    pledge.set("pledge", "100");
    w.submit(pledge);
    EXPECT_EQ(w.lastPage(), "creditors.htm");

    // 4. Creditors: two debts, one minimum mistyped, and more rows asked for.
    Form creditors = formOf(w.shownText());
    EXPECT_EQ(creditors.action, "set_creditors.asp");
    creditors.set("creditor0", "O'Neil & Sons Store");
    creditors.set("ir0", "24%");
    creditors.set("bal0", "3,000");
    creditors.set("mmp0", "60");
    creditors.set("creditor1", QString::fromUtf8("Crédit Card"));
    creditors.set("ir1", "6");
    creditors.set("bal1", "500.00");
    creditors.set("mmp1", "25.005");
    creditors.set("needmore", "1");   // what the page's "I need more rows" button does
    EXPECT_TRUE(creditors.body().startsWith("creditor0=O%27Neil+%26+Sons+Store&ir0=24%25&bal0=3%2C000&mmp0=60"
                                            "&creditor1=Cr%E9dit+Card&ir1=6&bal1=500.00&mmp1=25.005&creditor2=&ir2="));
    w.submit(creditors);
    EXPECT_EQ(w.lastPage(), "creditors.htm");

    // The page comes back with both creditors, the rejected minimum as 0.00, and 5 blank rows.
    Form again = formOf(w.shownText());
    EXPECT_EQ(again.value("creditor0"), "O'Neil & Sons Store");
    EXPECT_EQ(again.value("ir0"), "24.00");
    EXPECT_EQ(again.value("bal0"), "3000.00");
    EXPECT_EQ(again.value("creditor1"), QString::fromUtf8("Crédit Card"));
    EXPECT_EQ(again.value("mmp1"), "0.00");
    EXPECT_EQ(again.value("needmore"), "0");
    EXPECT_EQ(again.value("creditor6"), "");
    EXPECT_EQ(again.value("creditor7"), "<not posted>");
    again.set("mmp1", "25");
    w.submit(again);

    // 5. Summary.
    EXPECT_EQ(w.lastPage(), "summary.htm");
    EXPECT_TRUE(w.plan.Dirty());
    EXPECT_TRUE(w.messages.isEmpty());

    const Node conf = configurationOf(w.plan.document());
    EXPECT_EQ(conf.xml(),
              "<configuration payoffStrategy=\"0\" liquidationPlan=\"0\" pledgeAmount=\"100\" startMonth=\"9\""
              " lastPage=\"summary.htm\"/>");
    EXPECT_EQ(creditorsOf(w.plan.document()).xml(),
              QString::fromUtf8(
                  "<creditors>"
                  "<creditor creditorID=\"0\"><name>O'Neil &amp; Sons Store</name><apr>24.00</apr>"
                  "<currentBalance>3000.00</currentBalance><minimumMonthlyPayment>60.00</minimumMonthlyPayment></creditor>"
                  "<creditor creditorID=\"1\"><name>Crédit Card</name><apr>6.00</apr>"
                  "<currentBalance>500.00</currentBalance><minimumMonthlyPayment>25.00</minimumMonthlyPayment></creditor>"
                  "</creditors>"));
    EXPECT_NE(w.plan.document().xml(), newPlan);

    // The rendered summary holds the model's figures for this plan.
    const DOMDocument expected = modModel::buildProfiles(w.plan.document());
    EXPECT_EQ(w.engine.profilesDocument().xml(), expected.xml());
    const Node root = expected.documentElement();
    const QString page = w.shownText();
    EXPECT_FALSE(page.contains("<%FW@"));
    EXPECT_TRUE(page.contains("on your 2 debt(s)"));
    EXPECT_TRUE(page.contains("<td class=\"value\">3,500.00</td>")) << page.toStdString();
    for (const char* a : {"normal-monthly-payment", "normal-interest", "normal-months"})
        EXPECT_TRUE(page.contains("<td class=\"value\">" + *root.getAttribute(a) + "</td>")) << a;
    EXPECT_EQ(*root.getAttribute("normal-monthly-payment"), "85");
    EXPECT_FALSE(page.contains("does not pay off"));

    const platform::xml::NodeList scenarios = root.selectNodes("scenario");
    ASSERT_EQ(scenarios.length(), 2);
    EXPECT_EQ(page.count("<h2>Accelerated Profile "), scenarios.length());
    for (int i = 0; i < scenarios.length(); ++i) {
        const Node sc = scenarios.item(i);
        const QString box = page.section(QString("<h2>Accelerated Profile %1</h2>").arg(i + 1), 1).section("<h2>", 0, 0);
        EXPECT_TRUE(box.startsWith(*sc.getAttribute("comment") + "<br><br>"));
        EXPECT_TRUE(box.contains("<td align=right>$100.00</td>"));
        EXPECT_TRUE(box.contains("Start pledge in first month</td><td align=right>Yes</td>"));
        EXPECT_TRUE(box.contains("<font color=red>" + *sc.getAttribute("accel-months") + "</font>"));
        const auto saved = platform::runtime::CCur(*root.getAttribute("normal-interest"))
                           - platform::runtime::CCur(*sc.getAttribute("accel-interest"));
        EXPECT_TRUE(box.contains(platform::runtime::Format(saved, "currency")));
        EXPECT_TRUE(box.contains("makeLink('Show me the details for this profile', 'showplan.htm', 100);"));
    }

    // The link of box N, as the summary's makeLink writes it, asks for the printed plan of profile N.
    const QString summary = w.shown;
    for (int i = 1; i <= scenarios.length(); ++i)
        w.navigate(w.resolve(QString("showplan.htm?profile=%1").arg(i)));
    QList<int> expectedPlans;
    for (int i = 1; i <= scenarios.length(); ++i)
        expectedPlans << i;
    EXPECT_EQ(w.plansShown, expectedPlans);
    EXPECT_EQ(w.shown, summary);
    EXPECT_EQ(w.lastPage(), "summary.htm");

    // Every rendered page is a file of the page folder; the program folder and its templates are untouched.
    EXPECT_EQ(pageFiles().size() - pagesBefore.size(), 7);
    EXPECT_TRUE(QDir(folder).entryList({"fw*"}, QDir::Files).isEmpty());
    EXPECT_EQ(readBytes(folder + "/summary.htm"), readBytes(testenv::sourceDir() + "/planner/templates/summary.htm"));
}

namespace {

// A user at the pledge page of a new plan: types a pledge and the creditors, as the pages post them.
struct Steps {
    Window w;
    explicit Steps()
    {
        w.plan.newfile(QDate(2024, 5, 2));
        w.pump();
        w.navigate(w.resolve("pledge.htm"));
    }
    void pledge(const QString& amount)
    {
        Form f = formOf(w.shownText());
        f.set("pledge", amount);
        w.submit(f);
    }
    // Types rows of name, rate, balance, minimum into the creditor page shown and asks for the summary.
    void creditors(const std::vector<std::array<QString, 4>>& rows)
    {
        Form f = formOf(w.shownText());
        for (size_t k = 0; k < rows.size(); ++k) {
            const QString n = QString::number(k);
            f.set("creditor" + n, rows[k][0]);
            f.set("ir" + n, rows[k][1]);
            f.set("bal" + n, rows[k][2]);
            f.set("mmp" + n, rows[k][3]);
        }
        w.submit(f);
    }
};

} // namespace

TEST(Walkthrough, ABadPledgeAndAnEmptyCreditorListAreExplained)
{
    makeProgramFolder();
    Steps s;
    // "Next: summary" with no creditor typed: the page comes back, and the user is told why.
    s.pledge("12.5.3");
    ASSERT_EQ(s.w.lastPage(), "creditors.htm");
    s.creditors({});
    ASSERT_EQ(s.w.messages.size(), 1);
    EXPECT_TRUE(s.w.messages[0].startsWith("Your plan has no creditors yet, so there is no summary to show."));
    EXPECT_EQ(s.w.lastPage(), "creditors.htm");

    // With a creditor, the pledge that is no number is named, and the pledge page shows it for correcting.
    s.creditors({{"Harbor Card", "19.99", "4200", "105"}});
    ASSERT_EQ(s.w.messages.size(), 2);
    EXPECT_TRUE(s.w.messages[1].startsWith("Your pledge \"12.5.3\" is not an amount"));
    EXPECT_EQ(s.w.lastPage(), "pledge.htm");
    EXPECT_FALSE(s.w.shownText().contains("Accelerated Profile"));

    // Corrected, the plan goes through to its summary.
    s.pledge("125.30");
    s.creditors({{"Harbor Card", "19.99", "4200", "105"}});
    EXPECT_EQ(s.w.lastPage(), "summary.htm");
    EXPECT_EQ(s.w.messages.size(), 2);
    EXPECT_TRUE(s.w.shownText().contains("<h2>Accelerated Profile 1</h2>"));
}

TEST(Walkthrough, APlanThatNeverPaysOffReachesASummaryWithoutAbsurdFigures)
{
    makeProgramFolder();
    Steps s;
    s.pledge("0");
    // The store card's minimum of 20.00 does not cover its 2.5 % a month; the car loan pays off.
    s.creditors({{"Store Card", "29.99", "5000", "20"}, {"Car Loan", "6.5", "9800", "240"}});
    ASSERT_EQ(s.w.lastPage(), "summary.htm");
    EXPECT_TRUE(s.w.messages.isEmpty());
    const QString page = s.w.shownText();
    EXPECT_TRUE(page.contains("<td>Total debt</td><td class=\"value\">14,800.00</td>"));
    EXPECT_TRUE(page.contains("<td>Total interest paid</td><td class=\"value\">does not pay off</td>"));
    EXPECT_TRUE(page.contains("The minimum payment of <b>Store Card</b> ($20.00) does not cover its monthly interest"));
    EXPECT_FALSE(page.contains("<b>Car Loan</b>"));
    static const QRegularExpression big("[0-9]{1,3}(,[0-9]{3}){2,}");
    EXPECT_FALSE(big.match(page).hasMatch()) << big.match(page).captured().toStdString();
    // The profiles stop where it became certain, long before any bound.
    for (const Node& sc : s.w.engine.profilesDocument().documentElement().selectNodes("scenario")) {
        EXPECT_EQ(sc.getAttribute("not-paid-off").value_or(""), "1");
        EXPECT_LT(sc.getAttribute("accel-months").value_or("0").toInt(), 100);
    }
}

TEST(Walkthrough, ARunFromAReadOnlyProgramFolderReachesTheSummary)
{
    const QString folder = makeProgramFolder("installed");
    const QStringList before = QDir(folder).entryList(QDir::Files);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);
    Steps s;
    s.pledge("100");
    s.creditors({{"Harbor Card", "19.99", "4200", "105"}, {"Store Card", "24.9", "1300", "45"}});
    EXPECT_EQ(s.w.lastPage(), "summary.htm");
    EXPECT_TRUE(s.w.messages.isEmpty());
    EXPECT_TRUE(s.w.shownText().contains("<h2>Accelerated Profile 1</h2>"));
    EXPECT_EQ(QFileInfo(s.w.shownPath()).path(), modMain::pageFolder());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
