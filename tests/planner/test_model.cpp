#include "planner/core/modModel.h"

#include "planner/core/PlanDocument.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Locale.h"
#include "tests/planner/PlanFixture.h"
#include "tests/planner/test_page_engine_fixture.h"

#include "platform/runtime/Format.h"

#include <QElapsedTimer>
#include <QFile>
#include <random>
#include <tuple>
#include <gtest/gtest.h>

using namespace platform::xml;
using platform::runtime::CCur;
using platform::runtime::CDbl;
using platform::runtime::Currency;
using platform::runtime::RuntimeError;
using plantest::makePlan;

namespace {

QString attr(const Node& n, const QString& name) { return n.getAttribute(name).value_or(QStringLiteral("<absent>")); }

// The scenarios of a fresh profiles document with every scenario simulated, before the selection.
DOMDocument simulatedScenarios(const DOMDocument& plan)
{
    DOMDocument doc = DOMDocument::create();
    Node scenarios = doc.createElement("scenarios");
    doc.setDocumentElement(scenarios);
    const Node conf = planner::configurationOf(plan);
    for (int16_t s = 0; s <= 2; ++s)
        modModel::addScenario(scenarios, s, platform::runtime::CInt(*conf.getAttribute("startMonth")),
                              platform::runtime::CSng(*conf.getAttribute("pledgeAmount")),
                              conf.getAttribute("liquidationPlan") != QString("1"), "");
    modModel::standardPayoff(planner::creditorsOf(plan), scenarios);
    for (const Node& sc : scenarios.childNodes())
        modModel::simulateScenario(planner::creditorsOf(plan), sc);
    return doc;
}

} // namespace

TEST(PayoffModel, BalanceBelowTheMinimumIsPaidInOneMonthAndAllThreeTie)
{
    const DOMDocument plan = makePlan({{"Card", "10.00", "100.00", "150.00"}}, "50", "0", 5);
    const DOMDocument profiles = modModel::buildProfiles(plan);
    EXPECT_EQ(profiles.xml(),
              "<scenarios normal-debts=\"100.00\" normal-interest=\"0.00\" normal-months=\"1\" normal-monthly-payment=\"150\">"
              "<scenario payoffStrategy=\"0\" comment=\"This is the profile with which you will pay the least amount of interest.\""
              " startMonth=\"5\" pledgeAmount=\"50\" liquidationPlan=\"1\" avg-months=\"1\" accel-interest=\"0.00\""
              " accel-months=\"1\" keep=\"1\">"
              "<month month_id=\"1\" name=\"May\" totalPayments=\"100\" totalInterest=\"0\">"
              "<payment amount=\"100.00\" last=\"true\" creditorID=\"0\"/></month></scenario></scenarios>\r\n");
    // The plan itself is never changed by the model.
    EXPECT_EQ(planner::creditorsOf(plan).selectSingleNode("creditor/currentBalance").text(), "100.00");
    EXPECT_FALSE(planner::creditorsOf(plan).selectSingleNode("creditor").getAttribute("done"));
}

TEST(PayoffModel, StandardPlanRoundsTheMonthlyRateTheAcceleratedPlanDoesNot)
{
    // 19.99 % on 1,000.00 in month 2: 0.0167 x 1,000.00 = 16.70 in the standard plan, 19.99 / 1200 x 1,000.00
    // = 16.66 in the accelerated one.
    const DOMDocument plan = makePlan({{"Card", "19.99", "2000.00", "1000.00"}});
    const DOMDocument profiles = modModel::buildProfiles(plan);
    const Node root = profiles.documentElement();
    EXPECT_EQ(attr(root, "normal-interest"), "16.98");   // 16.70 + 0.28
    EXPECT_EQ(attr(root, "normal-months"), "3");
    EXPECT_EQ(attr(root, "normal-debts"), "2,000.00");
    EXPECT_EQ(attr(root, "normal-monthly-payment"), "1000");
    const Node scenario = root.selectSingleNode("scenario");
    EXPECT_EQ(attr(scenario.selectSingleNode("month[@month_id='1']"), "totalInterest"), "0");
    EXPECT_EQ(attr(scenario.selectSingleNode("month[@month_id='2']"), "totalInterest"), "16.66");
    EXPECT_EQ(attr(scenario, "accel-interest"), "16.94");
    EXPECT_EQ(attr(scenario.selectSingleNode("month[@month_id='3']/payment"), "amount"), "16.94");
}

TEST(PayoffModel, OrderTableExchangeSort)
{
    struct Case {
        int16_t strategy;
        std::vector<plantest::CreditorRow> rows;
        std::vector<int> order;
        std::vector<QString> sortValues;
    };
    const std::vector<Case> cases = {
        // Equal values do not keep their document order.
        {0, {{"a", "3", "10", "1"}, {"b", "3", "20", "1"}, {"c", "4", "30", "1"}}, {2, 1, 0}, {"3", "3", "4"}},
        // Monthly interest, highest first: 1200 x 12% / 12 = 12, 600 x 36% / 12 = 18, 100 x 24% / 12 = 2.
        {1, {{"a", "12", "1200", "1"}, {"b", "36", "600", "1"}, {"c", "24", "100", "1"}}, {1, 0, 2}, {"12", "18", "2"}},
        // Balance, lowest first.
        {2, {{"a", "5", "300.50", "1"}, {"b", "5", "100", "1"}, {"c", "5", "200", "1"}}, {1, 2, 0}, {"300.5", "100", "200"}},
    };
    for (const Case& c : cases) {
        const DOMDocument plan = makePlan(c.rows);
        DOMDocument working = DOMDocument::create();
        ASSERT_TRUE(working.loadXML(planner::creditorsOf(plan).xml()));
        modModel::OrderTable table;
        modModel::orderCreditors(c.strategy, table, working.documentElement());
        std::vector<int> order;
        for (const auto& row : table)
            order.push_back(row.position);
        EXPECT_EQ(order, c.order) << "strategy " << c.strategy;
        std::vector<QString> stored;
        for (const Node& cr : working.documentElement().childNodes())
            stored.push_back(attr(cr, "sortValue"));
        EXPECT_EQ(stored, c.sortValues) << "strategy " << c.strategy;
    }
}

// The order table against the exchange rule itself, on random plans whose values tie often: rates,
// balances and monthly interests drawn from a few values, so groups of equal values of every size form
// and are passed by better values in every pattern. Plans of up to 80 and of hundreds of creditors:
// small and large tables are built in different ways.
TEST(PayoffModel, OrderTableIsTheExchangeRuleOnRandomPlansWithTies)
{
    const auto exchangeRule = [](const std::vector<double>& values, int direction) {
        std::vector<std::pair<double, int>> rows(values.size());
        for (size_t j = 0; j < values.size(); ++j) {
            rows[j] = {values[j], int(j)};
            for (size_t i = 0; i <= j; ++i) {
                const double d = rows[j].first - rows[i].first;
                if ((d > 0 ? 1 : (d < 0 ? -1 : 0)) == direction)
                    std::swap(rows[i], rows[j]);
            }
        }
        return rows;
    };
    std::mt19937 random(20261216);
    const char* const rates[] = {"0.00", "3.00", "3.00", "4.50", "19.99", "24.00"};
    const char* const balances[] = {"0.00", "100.00", "100.00", "250.50", "1200.00", "600.00"};
    for (int round = 0; round < 60; ++round) {
        const int n = round < 50 ? int(random() % 80) + 1 : 400 + int(random() % 400);
        const int choices = 2 + int(random() % 5);   // fewer choices, bigger groups
        std::vector<plantest::CreditorRow> rows;
        for (int k = 0; k < n; ++k)
            rows.push_back({QString("c%1").arg(k), rates[random() % choices], balances[random() % choices], "10.00"});
        const DOMDocument plan = makePlan(rows);
        for (int16_t strategy = 0; strategy <= 2; ++strategy) {
            DOMDocument working = DOMDocument::create();
            ASSERT_TRUE(working.loadXML(planner::creditorsOf(plan).xml()));
            modModel::OrderTable table;
            modModel::orderCreditors(strategy, table, working.documentElement());
            std::vector<double> values;
            for (const Node& c : working.documentElement().childNodes())
                values.push_back(CDbl(attr(c, "sortValue")));
            const auto expected = exchangeRule(values, strategy == 2 ? -1 : 1);
            ASSERT_EQ(table.size(), expected.size());
            for (size_t r = 0; r < table.size(); ++r) {
                ASSERT_EQ(table[r].position, expected[r].second) << "round " << round << ", strategy " << strategy
                                                                 << ", row " << r;
                ASSERT_EQ(table[r].sortValue, expected[r].first);
            }
        }
    }
}

TEST(PayoffModel, EqualMonthsKeepOnlyTheLeastInterestProfileAsTheBest)
{
    // Lowest balance first pays the small card off sooner (earlier average); highest rate first pays less
    // interest; both take the same number of months.
    const DOMDocument plan = makePlan({{"Store", "24.00", "3000.00", "60.00"}, {"Card", "6.00", "500.00", "25.00"}}, "120");
    const DOMDocument before = simulatedScenarios(plan);
    const NodeList all = before.documentElement().childNodes();
    ASSERT_EQ(all.length(), 3);
    ASSERT_EQ(attr(all.item(0), "accel-months"), attr(all.item(2), "accel-months"));
    ASSERT_LT(CDbl(attr(all.item(2), "avg-months")), CDbl(attr(all.item(0), "avg-months")));
    ASSERT_LT(CCur(attr(all.item(0), "accel-interest")), CCur(attr(all.item(2), "accel-interest")));

    const NodeList kept = modModel::buildProfiles(plan).documentElement().childNodes();
    ASSERT_EQ(kept.length(), 1);
    EXPECT_EQ(attr(kept.item(0), "payoffStrategy"), "0");
    EXPECT_EQ(attr(kept.item(0), "comment"), modModel::bestProfileComment);
    EXPECT_EQ(attr(kept.item(0), "keep"), "1");
}

TEST(PayoffModel, DifferentMonthsKeepBothProfilesWithTheirComments)
{
    // With a smaller pledge the lowest-balance order needs one month more.
    const DOMDocument plan = makePlan({{"Store", "24.00", "3000.00", "60.00"}, {"Card", "6.00", "500.00", "25.00"}}, "100");
    const NodeList before = simulatedScenarios(plan).documentElement().childNodes();
    ASSERT_NE(attr(before.item(0), "accel-months"), attr(before.item(2), "accel-months"));

    const NodeList kept = modModel::buildProfiles(plan).documentElement().childNodes();
    ASSERT_EQ(kept.length(), 2);
    EXPECT_EQ(attr(kept.item(0), "comment"), modModel::leastInterestComment);
    EXPECT_EQ(attr(kept.item(1), "comment"), modModel::earliestAverageComment);
    EXPECT_EQ(attr(kept.item(0), "payoffStrategy"), "0");
    EXPECT_EQ(attr(kept.item(1), "payoffStrategy"), "2");
    EXPECT_EQ(attr(kept.item(0), "liquidationPlan"), "1");
    EXPECT_EQ(attr(kept.item(0), "accel-months"), "23");
    EXPECT_EQ(attr(kept.item(1), "accel-months"), "24");
}

TEST(PayoffModel, MonthByMonthRules)
{
    // A creditor owing nothing is done in month 1 and counts 0 in the average; the pledge waits for
    // month 2; a creditor paid off passes the rest of its minimum on in the same month and its whole
    // minimum from the next month on.
    const DOMDocument plan = makePlan({{"Zero", "10.00", "0.00", "20.00"},
                                       {"Small", "0.00", "30.00", "50.00"},
                                       {"Big", "0.00", "300.00", "50.00"}},
                                      "25", "1", 11);
    const DOMDocument profiles = simulatedScenarios(plan);
    const Node s0 = profiles.documentElement().selectSingleNode("scenario[@payoffStrategy='0']");
    // Month 1 (no pledge): Small takes 30 and leaves 20 for Big, which gets 50 + 20.
    const Node m1 = s0.selectSingleNode("month[@month_id='1']");
    EXPECT_EQ(attr(m1, "name"), "Nov");
    EXPECT_TRUE(m1.selectSingleNode("payment[@creditorID='0']").isNull());
    EXPECT_EQ(attr(m1.selectSingleNode("payment[@creditorID='1']"), "amount"), "30.00");
    EXPECT_EQ(attr(m1.selectSingleNode("payment[@creditorID='1']"), "last"), "true");
    EXPECT_EQ(attr(m1.selectSingleNode("payment[@creditorID='2']"), "amount"), "70.00");
    EXPECT_EQ(attr(m1.selectSingleNode("payment[@creditorID='2']"), "last"), "<absent>");
    EXPECT_EQ(attr(m1, "totalPayments"), "100");
    // Month 2: the pledge 25 plus Small's freed 50 on top of Big's 50: 125, leaving 105; month 3: 105.
    EXPECT_EQ(attr(s0.selectSingleNode("month[@month_id='2']/payment"), "amount"), "125.00");
    EXPECT_EQ(attr(s0.selectSingleNode("month[@month_id='2']"), "name"), "Dec");
    EXPECT_EQ(attr(s0.selectSingleNode("month[@month_id='3']"), "name"), "Jan");
    EXPECT_EQ(attr(s0.selectSingleNode("month[@month_id='3']/payment"), "amount"), "105.00");
    EXPECT_EQ(attr(s0, "accel-months"), "3");
    // Payoff months: Zero 0, Small 1, Big 3.
    EXPECT_EQ(attr(s0, "avg-months"), "1.3333333333333333");   // as many digits as read back the same double
    EXPECT_EQ(attr(s0, "accel-interest"), "0.00");
    EXPECT_EQ(profiles.documentElement().selectNodes("scenario/month").length(), 9);
}

TEST(PayoffModel, PledgeCarriedAsSinglePrecision)
{
    // 0.1 as a single is 0.100000001490116; turned into money at each use it is 0.1000.
    const DOMDocument plan = makePlan({{"Card", "0", "10.00", "1.00"}}, "0.1", "0");
    const Node scenario = simulatedScenarios(plan).documentElement().selectSingleNode("scenario");
    EXPECT_EQ(attr(scenario, "pledgeAmount"), "0.1");
    EXPECT_EQ(attr(scenario.selectSingleNode("month[@month_id='1']/payment"), "amount"), "1.10");
    EXPECT_EQ(attr(scenario, "accel-months"), "10");   // 9 x 1.10 = 9.90, then 0.10
}

TEST(PayoffModel, FailuresReachTheCaller)
{
    const auto errorOf = [](const DOMDocument& plan) {
        try {
            modModel::buildProfiles(plan);
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(errorOf(makePlan({{"Card", "10", "100", "10"}}, "fifty")), 13);
    EXPECT_EQ(errorOf(makePlan({{"Card", "10", "", "10"}})), 13);
    DOMDocument noConfiguration = DOMDocument::create();
    ASSERT_TRUE(noConfiguration.loadXML("<profile><creditors/></profile>"));
    EXPECT_EQ(errorOf(noConfiguration), 91);
    DOMDocument noBalance = DOMDocument::create();
    ASSERT_TRUE(noBalance.loadXML("<profile><configuration startMonth=\"1\" pledgeAmount=\"0\" liquidationPlan=\"0\"/>"
                                  "<creditors><creditor creditorID=\"0\"><apr>1</apr></creditor></creditors></profile>"));
    EXPECT_EQ(errorOf(noBalance), 91);
}

TEST(PayoffModel, PlanThatNeverPaysOffStopsAndSaysSo)
{
    // The minimum does not cover the interest and no pledge ever reaches the creditor: both plans stop
    // as soon as the balance has stopped falling, long before any bound.
    for (const auto& [apr, balance, minimum] : {std::tuple{"12.00", "1000.00", "9.50"}, std::tuple{"29.99", "5000.00", "100.00"},
                                                std::tuple{"0.00", "300.00", "0.00"}}) {
        const DOMDocument plan = makePlan({{"Loan", apr, balance, minimum}}, "0", "0");
        const Node root = modModel::buildProfiles(plan).documentElement();
        EXPECT_EQ(attr(root, "normal-not-paid-off"), "1") << apr;
        EXPECT_LE(attr(root, "normal-months").toInt(), 2) << apr;
        const NodeList kept = root.childNodes();
        ASSERT_EQ(kept.length(), 1);
        const Node sc = kept.item(0);
        EXPECT_EQ(attr(sc, "not-paid-off"), "1");
        EXPECT_EQ(attr(sc, "comment"), modModel::notPaidOffComment);
        const int months = attr(sc, "accel-months").toInt();
        EXPECT_EQ(sc.selectNodes("month").length(), months);
        EXPECT_LE(months, 3) << apr;
        EXPECT_TRUE(modModel::minimumShortfall(planner::creditorsOf(plan).selectSingleNode("creditor")).has_value());
    }

    // Plans whose balances keep falling run to their end, however long: 10,000.00 at 2.4 % with a minimum
    // of 21.50 takes 1,320 months and 18,368.80 of interest; 21.70 takes 1,264 months.
    for (const auto& [minimum, months, interest] : {std::tuple{"21.50", "1320", "18,368.80"}, std::tuple{"21.70", "1264", "17,407.29"}}) {
        const DOMDocument plan = makePlan({{"Loan", "2.40", "10000.00", minimum}}, "0", "0");
        const Node root = modModel::buildProfiles(plan).documentElement();
        EXPECT_EQ(attr(root, "normal-not-paid-off"), "<absent>");
        EXPECT_EQ(attr(root, "normal-months"), months);
        EXPECT_EQ(attr(root, "normal-interest"), interest);
        const Node sc = root.selectSingleNode("scenario");
        EXPECT_EQ(attr(sc, "not-paid-off"), "<absent>");
        EXPECT_GT(attr(sc, "accel-months").toInt(), 1200);
        EXPECT_FALSE(modModel::minimumShortfall(planner::creditorsOf(plan).selectSingleNode("creditor")).has_value());
    }

    // Strategy 1 re-orders every month: it stops once a balance earns more than all the money of a month.
    const DOMDocument two = makePlan({{"Card", "29.99", "5000.00", "20.00"}, {"Car", "6.50", "9800.00", "240.00"}}, "0", "0");
    const Node root = modModel::buildProfiles(two).documentElement();
    EXPECT_EQ(attr(root, "normal-not-paid-off"), "1");
    for (const Node& sc : root.childNodes()) {
        EXPECT_EQ(attr(sc, "not-paid-off"), "1");
        EXPECT_LT(attr(sc, "accel-months").toInt(), 100);
    }

    // A plan that pays off carries no such mark.
    const Node paid = modModel::buildProfiles(makePlan({{"Loan", "24.00", "1000.00", "50.00"}})).documentElement();
    EXPECT_EQ(attr(paid, "normal-not-paid-off"), "<absent>");
    EXPECT_EQ(attr(paid.selectSingleNode("scenario"), "not-paid-off"), "<absent>");
}

TEST(PayoffModel, ScenarioThatPaysOffIsPreferredToOneThatDoesNot)
{
    // Scenario 1 stops at the bound with a few creditors paid early: its average and interest look best,
    // but a plan that does not pay off is no candidate while another one does.
    const auto selected = [](bool secondPaysOff, bool othersPayOff) {
        DOMDocument doc = DOMDocument::create();
        Node scenarios = doc.createElement("scenarios");
        for (int16_t s = 0; s <= 2; ++s)
            modModel::addScenario(scenarios, s, 1, 0, true, "");
        const char* values[3][2] = {{"300", "7,000.00"}, {"20", "100.00"}, {"250", "8,000.00"}};
        for (int i = 0; i < 3; ++i) {
            Node sc = scenarios.childNodes().item(i);
            sc.setAttribute("avg-months", values[i][0]);
            sc.setAttribute("accel-interest", values[i][1]);
            sc.setAttribute("accel-months", i == 1 ? "1200" : (i == 0 ? "400" : "410"));
            if ((i == 1 && !secondPaysOff) || (i != 1 && !othersPayOff))
                sc.setAttribute("not-paid-off", "1");
        }
        modModel::selectProfiles(scenarios);
        QStringList out;
        for (const Node& sc : scenarios.childNodes())
            out << attr(sc, "payoffStrategy") + ":" + attr(sc, "comment");
        return out;
    };
    using namespace modModel;
    EXPECT_EQ(selected(true, true), QStringList({"1:" + leastInterestComment}));
    EXPECT_EQ(selected(false, true), QStringList({"0:" + leastInterestComment, "2:" + earliestAverageComment}));
    // None pays off: the usual choice, each saying plainly that it does not pay off.
    EXPECT_EQ(selected(false, false), QStringList({"1:" + notPaidOffComment}));
}

TEST(PayoffModel, SameResultUnderCommaDecimalLocale)
{
    // The same plan posted under en_US and under de_DE (texts in each locale's "0.00" form) gives the same
    // numbers; typed attributes read back by the locale they were written in.
    const auto canonical = [](const QLocale& locale) {
        platform::runtime::setUserLocale(locale);
        const auto money = [&](double v) { return platform::runtime::Format(v, "0.00"); };
        const DOMDocument plan = makePlan({{"Card", money(19.99), money(5432.10), money(150)},
                                           {"Store", money(12.5), money(1234.56), money(45.5)},
                                           {"Loan", money(3.25), money(800), money(60)}},
                                          money(75.25), "0", 11);
        const DOMDocument profiles = modModel::buildProfiles(plan);
        QStringList out;
        std::function<void(const Node&)> walk = [&](const Node& n) {
            const NamedNodeMap map = n.attributes();
            for (int i = 0; i < map.length(); ++i) {
                const Node a = map.item(i);
                if (a.nodeName() == "name")
                    continue;
                const QString v = a.text();
                out << a.nodeName() + "=" + (platform::runtime::IsNumeric(v) ? QString::number(CDbl(v), 'g', 15) : v);
            }
            for (const Node& c : n.childNodes())
                walk(c);
        };
        walk(profiles.documentElement());
        return out;
    };
    const QStringList en = canonical(QLocale("en_US"));
    const QStringList de = canonical(QLocale("de_DE"));
    platform::runtime::resetUserLocale();
    ASSERT_GT(en.size(), 100);
    EXPECT_TRUE(en.contains("normal-debts=7466.66"));
    EXPECT_EQ(en, de);
}

// Every money-to-cents step goes to the nearest cent with ties to the even cent: a payment made of a
// minimum and a pledge, a last payment, the sum of the debts, and the pledge in the summary. Amounts
// as typed (a single-precision pledge of 10.005 is 10.0050 as money).
TEST(PayoffModel, MoneyTiesGoToTheEvenCent)
{
    platform::runtime::setUserLocale(QLocale("en_US"));
    struct Case {
        const char* tie;
        const char* withMinimum;   // 10.00 + the tie
        const char* alone;         // the tie itself
        const char* summaryPledge;
    };
    const Case cases[] = {
        {"0.125", "10.12", "0.12", "$0.12"},    // away from zero: 10.13, 0.13
        {"0.135", "10.14", "0.14", "$0.14"},
        {"10.005", "20.00", "10.00", "$10.00"}, // away from zero: 20.01, 10.01
        {"1.015", "11.02", "1.02", "$1.02"},
        {"-2.345", "7.66", "-2.34", "($2.34)"}, // away from zero: -2.35
    };
    for (const Case& c : cases) {
        // The pledge goes with the minimum of 10.00 on a balance of 500.00, from the first month.
        const DOMDocument plan = makePlan({{"Card", "0", "500.00", "10.00"}}, c.tie, "0");
        const DOMDocument profiles = modModel::buildProfiles(plan);
        const Node scenario = profiles.documentElement().selectSingleNode("scenario");
        EXPECT_EQ(attr(scenario.selectSingleNode("month[@month_id='1']/payment"), "amount"), c.withMinimum) << c.tie;
        pagetest::Window w;
        EXPECT_TRUE(w.engine.showProfiles(profiles.documentElement())
                        .contains(QString("<tr><td>Pledge amount</td><td align=right>%1</td></tr>").arg(c.summaryPledge)))
            << c.tie;

        // A balance of the tie: the sum of the debts and, when there is something to pay, the one payment.
        const DOMDocument owed = modModel::buildProfiles(makePlan({{"Card", "0", c.tie, "50.00"}}, "0"));
        EXPECT_EQ(attr(owed.documentElement(), "normal-debts"), c.alone) << c.tie;
        const Node payment = owed.documentElement().selectSingleNode("scenario/month/payment");
        if (QString(c.tie).startsWith('-')) {
            EXPECT_TRUE(payment.isNull());
        } else {
            EXPECT_EQ(attr(payment, "amount"), c.alone) << c.tie;
            EXPECT_EQ(attr(payment, "last"), "true") << c.tie;
        }
    }
    // Format keeps its own rule for everyone else.
    EXPECT_EQ(platform::runtime::Format(Currency(10.125), "Standard"), "10.13");
    platform::runtime::resetUserLocale();
}

// A monthly interest ending in a half cent goes to the even cent: in month 2, 1.00 at 18 % owes 0.015
// and pays 0.02, 2.00 at 15 % owes 0.025 and pays 0.02, 3.00 at 11 % owes 0.0275 and pays 0.03.
TEST(PayoffModel, MonthlyInterestTiesGoToTheEvenCent)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"18", "2.00", "0.02"}, {"15", "3.00", "0.02"}, {"11", "4.00", "0.03"}};
    for (const auto& [rate, balance, interest] : cases) {
        const DOMDocument profiles = modModel::buildProfiles(makePlan({{"Card", rate, balance, "1.00"}}, "0"));
        const Node month2 = profiles.documentElement().selectSingleNode("scenario/month[@month_id='2']");
        EXPECT_EQ(attr(month2, "totalInterest"), interest) << rate;
    }
}

// Sort values read back exactly: 3,000.00 at 7 % owes 17.500000000000004 a month, a hair more than
// 7,000.00 at 3 % (17.5), so highest monthly interest first pays it first, wherever it stands.
TEST(PayoffModel, SortValuesReadBackAsTheSameNumber)
{
    const DOMDocument plan = makePlan({{"Loan", "3.00", "7000.00", "100.00"}, {"Card", "7.00", "3000.00", "100.00"}}, "50");
    DOMDocument working = DOMDocument::create();
    ASSERT_TRUE(working.loadXML(planner::creditorsOf(plan).xml()));
    modModel::OrderTable table;
    modModel::orderCreditors(1, table, working.documentElement());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].position, 1);
    const Node card = working.documentElement().childNodes().item(1);
    EXPECT_EQ(attr(card, "sortValue"), "17.500000000000004");
    EXPECT_EQ(CDbl(attr(card, "sortValue")), 3000.0 * (7.0 / 100) / 12);
    EXPECT_EQ(attr(working.documentElement().childNodes().item(0), "sortValue"), "17.5");

    const Node s1 = simulatedScenarios(plan).documentElement().selectSingleNode("scenario[@payoffStrategy='1']");
    EXPECT_EQ(attr(s1.selectSingleNode("month[@month_id='1']/payment[1]"), "creditorID"), "1");
    EXPECT_EQ(attr(s1.selectSingleNode("month[@month_id='1']/payment[@creditorID='1']"), "amount"), "150.00");

    // The same rule for every typed number: a pledge of 123456.78 as a single reads back as itself.
    const Node pledged = simulatedScenarios(makePlan({{"Card", "0", "10.00", "1.00"}}, "123456.78"))
                             .documentElement()
                             .selectSingleNode("scenario");
    EXPECT_EQ(attr(pledged, "pledgeAmount"), "123456.78");
    EXPECT_EQ(platform::runtime::CSng(attr(pledged, "pledgeAmount")), 123456.78f);
}

namespace {

// A plan that exercises every rule: start in November, pledge from month 2 with more than two
// decimals, a creditor owing nothing, creditor IDs with a gap, ties in the monthly interest, a paying
// order that changes as the balances fall.
DOMDocument fixedPlan()
{
    return makePlan({{"Visa", "19.99", "5432.10", "150.00", 0},
                     {"Store", "24.00", "1234.56", "45.50", 1},
                     {"Zero", "10.00", "0.00", "20.00", 2},
                     {"Loan", "3.25", "8000.00", "160.00", 4},
                     {"Auto", "7.00", "3000.00", "95.00", 5},
                     {"Medical", "0.00", "612.35", "25.00", 6}},
                    "75.125", "1", 11);
}

// A hundred creditors: rates with ties (strategy 0 and, through equal balances, strategy 2), a 0 %
// creditor, creditors owing nothing, minimums barely above the interest, creditor IDs with gaps, a
// pledge from month 2 that grows past the cents a single-precision number holds exactly as the freed
// minimums join it, and a paying order by monthly interest that keeps changing.
DOMDocument hundredCreditorPlan()
{
    std::vector<plantest::CreditorRow> rows;
    for (int k = 0; k < 100; ++k) {
        const int balanceCents = k % 17 == 5 ? 0 : 50000 + (k * 7919 % 41) * 37713 % 1000000;
        const int aprHundredths = k % 11 == 3 ? 0 : 199 + (k * 37 % 13) * 175;
        const double interest = balanceCents * (aprHundredths / 120000.0);
        const int minimumCents = int(interest) + 500 + (k % 5) * 1733;
        const auto money = [](int cents) { return QString::number(cents / 100.0, 'f', 2); };
        rows.push_back({QStringLiteral("Creditor %1").arg(k), money(aprHundredths), money(balanceCents),
                        money(minimumCents), k * 3 + k % 2});
    }
    return makePlan(rows, "900.37", "1", 11);
}

QString expectedText(const char* file)
{
    QFile f(QStringLiteral(PROJECT_SOURCE_DIR "/tests/planner/data/") + file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

} // namespace

// The profiles of a fixed plan, byte for byte: all three orders with every month, and the profiles
// that the selection keeps.
TEST(PayoffModel, FixedPlanGivesTheStoredDocuments)
{
    platform::runtime::setUserLocale(QLocale("en_US"));
    const DOMDocument plan = fixedPlan();
    EXPECT_EQ(simulatedScenarios(plan).xml(), expectedText("fixed_plan_scenarios.xml"));
    EXPECT_EQ(modModel::buildProfiles(plan).xml(), expectedText("fixed_plan_profiles.xml"));
    platform::runtime::resetUserLocale();
}

// The same for a hundred creditors over several years.
TEST(PayoffModel, HundredCreditorPlanGivesTheStoredDocuments)
{
    platform::runtime::setUserLocale(QLocale("en_US"));
    const DOMDocument plan = hundredCreditorPlan();
    EXPECT_EQ(simulatedScenarios(plan).xml(), expectedText("hundred_creditors_scenarios.xml"));
    EXPECT_EQ(modModel::buildProfiles(plan).xml(), expectedText("hundred_creditors_profiles.xml"));
    platform::runtime::resetUserLocale();
}
