#include "planner/core/PageEngine.h"

#include "planner/core/modMain.h"
#include "platform/runtime/Locale.h"
#include "tests/planner/test_page_engine_fixture.h"

#include <gtest/gtest.h>
#include <memory>

using namespace planner;
using namespace pagetest;
using platform::xml::DOMDocument;
using platform::xml::Node;
using platform::xml::NodeList;

namespace {

struct Posts : ::testing::Test {
    QString folder = makeProgramFolder();
    Window w;

    void SetUp() override
    {
        w.plan.newfile(QDate(2024, 5, 2));
        w.pump();
    }
    Node conf() { return configurationOf(w.plan.document()); }
    // Posts a body to a pseudo page of the program folder; true when the navigation was cancelled.
    bool post(const QString& page, const QByteArray& body)
    {
        return w.navigate(QUrl::fromLocalFile(folder + "/" + page).toString(), body);
    }
    // The creditor form's body: rows given as name, rate, balance, minimum; blank rows as {}.
    static QByteArray creditorBody(const std::vector<std::array<QString, 4>>& rows, const QString& needmore = "0")
    {
        Form f;
        int k = 0;
        for (const auto& r : rows) {
            const QString n = QString::number(k++);
            f.fields.append({"creditor" + n, r[0]});
            f.fields.append({"ir" + n, r[1]});
            f.fields.append({"bal" + n, r[2]});
            f.fields.append({"mmp" + n, r[3]});
        }
        f.fields.append({"needmore", needmore});
        return f.body();
    }
    QString creditorsXml() { return creditorsOf(w.plan.document()).xml(); }
};

} // namespace

TEST(PostedForms, GetFormValueDecodesOnce)
{
    struct Case {
        QString posted, field, expected;
    } cases[] = {
        {"name=a+b%26c&x=1", "name", "a b&c"},
        {"name=%2525", "name", "%25"},
        {"name=%41%42C", "name", "ABC"},
        {"name=%e9t%E9", "name", QString::fromUtf8("été")},
        {"name=%80", "name", QString::fromUtf8("€")},
        // A "%" without two hexadecimal digits stays.
        {"name=100%", "name", "100%"},
        {"name=5%2", "name", "5%2"},
        {"name=%zz%41", "name", "%zzA"},
        {"name=%%41", "name", "%A"},
        // Names are matched without regard to case; the first occurrence counts; a missing field is "".
        {"a=1&STARTMONTH=7", "startMonth", "7"},
        {"pledge=1&pledge=2", "pledge", "1"},
        {"pledge=", "pledge", ""},
        {"other=1", "pledge", ""},
        {"?needmore=1", "needmore", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modMain::getFormValue(c.posted, c.field), c.expected) << c.posted.toStdString();
}

TEST(PostedForms, CheckAmount)
{
    struct Case {
        QString in;
        bool valid;
        QString out;
    } cases[] = {
        {"12.5", true, "12.50"},     {"  7 ", true, "7.00"},     {"0", true, "0.00"},
        {"150", true, "150.00"},     {"1,234.5", true, "1234.50"}, {"19.99", true, "19.99"},
        {"12.555", false, "12.555"}, {"-5", false, "-5"},        {" abc ", false, "abc"},
        {"", false, ""},             {"0.001", false, "0.001"},   {"1e400", false, "1e400"},
    };
    for (const Case& c : cases) {
        QString text = c.in;
        EXPECT_EQ(modMain::checkAmount(text), c.valid) << c.in.toStdString();
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
    // The user's locale decides the separators.
    platform::runtime::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
    const std::shared_ptr<void> restore(nullptr, [](void*) { platform::runtime::resetUserLocale(); });
    QString text = "12,5";
    EXPECT_TRUE(modMain::checkAmount(text));
    EXPECT_EQ(text, "12,50");
}

TEST_F(Posts, PlanBasicsAndPledgeAreStoredAsPosted)
{
    EXPECT_TRUE(post("set_plan.asp", QByteArray("startMonth=11") + QByteArray(3, '\0')));
    EXPECT_EQ(*conf().getAttribute(plan::startMonth), "11");
    EXPECT_TRUE(w.plan.Dirty());
    EXPECT_EQ(w.lastPage(), "pledge.htm");

    w.plan.setDirty(false);
    EXPECT_TRUE(post("SET_PLEDGE.ASP", "pledge=a+lot&liquidationplan=1"));
    EXPECT_EQ(*conf().getAttribute(plan::pledgeAmount), "a lot");
    EXPECT_EQ(*conf().getAttribute(plan::liquidationPlan), "1");
    EXPECT_TRUE(w.plan.Dirty());
    EXPECT_EQ(w.lastPage(), "creditors.htm");
    EXPECT_TRUE(w.messages.isEmpty());

    // The pledge page shows what it got back.
    w.gopage("pledge.htm");
    w.pump();
    const Form form = formOf(w.shownText());
    EXPECT_EQ(form.value("pledge"), "a lot");
    EXPECT_EQ(form.value("liquidationplan"), "1");
}

TEST_F(Posts, CreditorAmountsAreCheckedAndRejectedOnesMarked)
{
    EXPECT_TRUE(post("set_creditors.asp", creditorBody({{"Card", "12.5%", "1,000", "25"},
                                                        {"Store", "12.555", "-5", "x"},
                                                        {"Loan shark", "150", "500", "50"}})));
    EXPECT_EQ(creditorsXml(),
              "<creditors>"
              "<creditor creditorID=\"0\"><name>Card</name><apr>12.50</apr><currentBalance>1000.00</currentBalance>"
              "<minimumMonthlyPayment>25.00</minimumMonthlyPayment></creditor>"
              "<creditor creditorID=\"1\"><name>Store</name><apr error=\"1\">0</apr><currentBalance error=\"1\">0</currentBalance>"
              "<minimumMonthlyPayment error=\"1\">0</minimumMonthlyPayment></creditor>"
              "<creditor creditorID=\"2\"><name>Loan shark</name><apr error=\"1\">150.00</apr><currentBalance>500.00</currentBalance>"
              "<minimumMonthlyPayment>50.00</minimumMonthlyPayment></creditor>"
              "</creditors>");
    EXPECT_TRUE(w.plan.Dirty());
    // A rejected value sends the user back to the creditor page, where it shows as 0.00.
    EXPECT_EQ(w.lastPage(), "creditors.htm");
    const Form form = formOf(w.shownText());
    EXPECT_EQ(form.value("ir1"), "0.00");
    EXPECT_EQ(form.value("ir2"), "150.00");
}

TEST_F(Posts, BlankRowsKeepTheRowNumbersAndFiveEndTheScan)
{
    const std::array<QString, 4> blank{};
    EXPECT_TRUE(post("set_creditors.asp", creditorBody({{"  First  ", "1", "100", "10"},
                                                        {"Second", "2", "200", "20"},
                                                        {"   ", "9", "9", "9"},
                                                        {"Fourth", "4", "400", "40"},
                                                        blank, blank, blank, blank, blank,
                                                        {"Tenth", "10", "1000", "100"}})));
    const NodeList creditors = creditorsOf(w.plan.document()).selectNodes(plan::creditor);
    QStringList got;
    for (const Node& c : creditors)
        got << *c.getAttribute(plan::creditorID) + ":" + c.selectSingleNode(plan::name).text();
    EXPECT_EQ(got, QStringList({"0:First", "1:Second", "3:Fourth"}));
    EXPECT_EQ(w.lastPage(), "summary.htm");

    // Four blank rows do not end it.
    EXPECT_TRUE(post("set_creditors.asp", creditorBody({{"A", "1", "1", "1"}, blank, blank, blank, blank, {"B", "1", "1", "1"}})));
    EXPECT_EQ(creditorsOf(w.plan.document()).selectNodes("creditor/@creditorID").length(), 2);
    EXPECT_EQ(*creditorsOf(w.plan.document()).selectSingleNode("creditor[name='B']").getAttribute(plan::creditorID), "5");

    // Each post replaces the whole list, and the list stays the last child of the plan.
    EXPECT_TRUE(post("set_creditors.asp", creditorBody({})));
    EXPECT_EQ(creditorsXml(), "<creditors/>");
    EXPECT_EQ(w.plan.document().documentElement().childNodes().item(1).nodeName(), "creditors");
    EXPECT_EQ(w.plan.document().documentElement().childNodes().length(), 2);
    // An empty plan's summary falls back to the creditor page.
    EXPECT_EQ(w.lastPage(), "creditors.htm");
}

TEST_F(Posts, NeedMoreAsksForTheCreditorPageAgain)
{
    struct Case {
        QString needmore, page;
    } cases[] = {{"1", "creditors.htm"}, {"0", "summary.htm"}, {"", "summary.htm"},
                 {"more", "summary.htm"}, {"-2", "creditors.htm"}};
    for (const Case& c : cases) {
        w.plan.setDirty(false);
        EXPECT_TRUE(post("set_creditors.asp", creditorBody({{"Card", "10", "100", "10"}}, c.needmore)));
        EXPECT_EQ(w.lastPage(), c.page) << c.needmore.toStdString();
        EXPECT_TRUE(w.plan.Dirty());
        EXPECT_EQ(creditorsOf(w.plan.document()).selectNodes(plan::creditor).length(), 1);
    }
    // The page comes back with the creditor and 5 blank rows.
    post("set_creditors.asp", creditorBody({{"Card", "10", "100", "10"}, {"Car", "5", "900", "90"}}, "1"));
    const Form form = formOf(w.shownText());
    EXPECT_EQ(form.value("creditor1"), "Car");
    EXPECT_EQ(form.value("creditor6"), "");
    EXPECT_EQ(form.value("creditor7"), "<not posted>");
    EXPECT_TRUE(w.messages.isEmpty());
}

TEST_F(Posts, NamesComeBackAsTyped)
{
    const QString names[] = {"O'Neil's Bank", "A&B <Credit> \"Union\"", QString::fromUtf8("Crédit € Ümit"),
                             "100% + more = less?", QString::fromUtf8("\u0141\u00f3d\u017a \u03A9")};
    for (const QString& name : names) {
        post("set_creditors.asp", creditorBody({{name, "5", "100", "10"}}, "1"));
        ASSERT_EQ(w.lastPage(), "creditors.htm");
        const Form form = formOf(w.shownText());
        const QString stored = creditorsOf(w.plan.document()).selectSingleNode("creditor/name").text();
        // What the page shows is what was stored, and posting the page again stores the same.
        EXPECT_EQ(form.value("creditor0"), stored) << name.toStdString();
        post("set_creditors.asp", form.body());
        EXPECT_EQ(creditorsOf(w.plan.document()).selectSingleNode("creditor/name").text(), stored);
        if (!name.contains(QChar(0x141))) {
            EXPECT_EQ(stored, name);
        }
    }
}

TEST_F(Posts, AnEncodedNulIsDroppedAndTheRestOfTheValueKept)
{
    post("set_creditors.asp", "creditor0=Visa%00Card&ir0=5&bal0=100&mmp0=10&creditor1=%00&ir1=1&bal1=1&mmp1=1&needmore=0");
    const Node creditors = creditorsOf(w.plan.document());
    ASSERT_EQ(creditors.childNodes().length(), 1);
    EXPECT_EQ(creditors.selectSingleNode("creditor/name").text(), "VisaCard");
    post("set_pledge.asp", "pledge=1%0000&liquidationplan=%001");
    EXPECT_EQ(*conf().getAttribute(plan::pledgeAmount), "100");
    EXPECT_EQ(*conf().getAttribute(plan::liquidationPlan), "1");
}
