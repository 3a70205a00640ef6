// The five guided steps, walked the way a user does: following the pages' own links and posting their
// own forms as the browser encodes them.
#include "planner/core/PageEngine.h"

#include "planner/core/modModel.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Format.h"
#include "tests/planner/test_page_engine_fixture.h"

#include <QRegularExpression>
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

    // Every rendered page is a file of the program folder; the templates are untouched.
    EXPECT_EQ(QDir(folder).entryList({"fw*.tmp"}, QDir::Files).size(), 7);
    EXPECT_EQ(readBytes(folder + "/summary.htm"), readBytes(testenv::sourceDir() + "/planner/templates/summary.htm"));
}
