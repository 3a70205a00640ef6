/*
 * Tests the page engine, which turns each .htm template of the program folder into a fresh fw*.tmp
 * page file in a page folder. On the way it replaces <%FW@name%> tags with escaped plan values. It
 * also routes the pane's navigations: it cancels template and .asp addresses and handles them
 * itself, and leaves every other address to the browser. The Pages fixture builds a Window on a
 * new plan and pumps it so welcome.htm is already shown. Tests drive it through navigate, gopage
 * plus pump, submit, or BeforeNavigate2 directly, then check the shown text, the addresses seen,
 * the last page recorded in the plan and the messages. Some tests change environment variables or
 * folder permissions and set them back before they end.
 */
#include "planner/core/PageEngine.h"

#include "planner/core/modMain.h"
#include "planner/core/modModel.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Locale.h"
#include "tests/planner/test_page_engine_fixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

using namespace planner;
using namespace pagetest;
using platform::xml::DOMDocument;
using platform::xml::Node;

namespace {

// A window on a new plan (start month 6), welcome.htm shown.
struct Pages : ::testing::Test {
    // Declared before w, so by member initialization order the program folder exists before the
    // Window is constructed.
    QString folder = makeProgramFolder();
    Window w;

    void SetUp() override
    {
        w.plan.newfile(QDate(2024, 5, 2));
        // Pumping runs the pending start-up navigation, so each test begins with welcome.htm
        // already rendered and recorded in w.addresses.
        w.pump();
    }
    // Returns the live configuration node, so setting an attribute on it changes the plan that the
    // next rendering reads.
    Node conf() { return configurationOf(w.plan.document()); }
    // Puts creditors into the plan as the creditor form stores them.
    void setCreditors(const std::vector<plantest::CreditorRow>& rows, const QString& pledge = "300")
    {
        const DOMDocument filled = plantest::makePlan(rows, pledge, "0", 6);
        // loadXML replaces the whole plan document, so any conf() attribute set before this call
        // is lost; tests that need both call this first.
        ASSERT_TRUE(w.plan.document().loadXML(filled.xml()));
    }
    // Builds the file URL string of a name in the program folder, in the same form the router
    // records in w.addresses.
    QString file(const QString& name) const { return QUrl::fromLocalFile(folder + "/" + name).toString(); }
};

} // namespace

TEST_F(Pages, StartUpRendersWelcomeIntoANewPageFileOfThePageFolder)
{
    const QString page = w.engine.lastTempPage();
    EXPECT_EQ(w.shownPath(), page);
    EXPECT_TRUE(w.paneVisible);
    // The page folder is the runtime folder of the test environment plus "kestranepro", not the
    // program folder.
    EXPECT_EQ(QFileInfo(page).path(), testenv::tempDir() + "/runtime/kestranepro");
    // Page file names are "fw", one to four uppercase hexadecimal digits and ".tmp", for example
    // fw1A.tmp.
    EXPECT_TRUE(QRegularExpression("^fw[0-9A-F]{1,4}\\.tmp$").match(QFileInfo(page).fileName()).hasMatch())
        << page.toStdString();
    // The router saw the template, cancelled it, and let the page file through.
    EXPECT_EQ(w.addresses, QStringList({file("welcome.htm"), QUrl::fromLocalFile(page).toString()}));
    // The plan records the template's name, not the page file that was shown.
    EXPECT_EQ(w.lastPage(), "welcome.htm");
    // Recording the last page alone does not mark the plan as changed.
    EXPECT_FALSE(w.plan.Dirty());
    EXPECT_TRUE(w.messages.isEmpty());
    // The page resolves its links, style sheet and logo from the program folder.
    EXPECT_EQ(w.shownText(), withProgramBase(platform::runtime::fromAnsi(readBytes(folder + "/welcome.htm")), folder));
    // Relative addresses resolve against the program folder, so style sheets and links in the page
    // file still find their files.
    EXPECT_EQ(w.resolve("planner.css"), file("planner.css"));

    // Every rendering makes a new file; none is deleted, and none is written beside the templates.
    w.navigate(w.resolve("get_organized.htm"));
    EXPECT_NE(w.engine.lastTempPage(), page);
    EXPECT_TRUE(QFileInfo::exists(page));
    EXPECT_EQ(w.lastPage(), "get_organized.htm");
    // The pattern "fw*" would catch any page file written into the program folder.
    EXPECT_TRUE(QDir(folder).entryList({"fw*"}, QDir::Files).isEmpty());
}

TEST(PageFolder, ARunFromAReadOnlyProgramFolderRendersIntoThePageFolder)
{
    const QString folder = makeProgramFolder("installed");
    const QStringList before = QDir(folder).entryList(QDir::Files);
    // Write permission is removed, so any attempt to render beside the templates would fail here.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);
    Window w;
    w.plan.newfile(QDate(2024, 5, 2));
    w.pump();
    w.navigate(w.resolve("get_organized.htm"));
    w.navigate(w.resolve("start_plan.htm"));
    EXPECT_TRUE(w.messages.isEmpty());
    EXPECT_EQ(w.lastPage(), "start_plan.htm");
    // The start_plan form still renders with its one field, which shows the tags were replaced
    // although the folder is read-only.
    EXPECT_EQ(formOf(w.shownText()).fields.size(), 1);
    EXPECT_EQ(w.resolve("set_plan.asp"), QUrl::fromLocalFile(folder + "/set_plan.asp").toString());
    // Comparing the file list before and after proves nothing was added to the program folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    // Write permission is given back so the folder can be removed after the test.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Both the "FW@" prefix and the name match in any letter case, but the name is not trimmed: "
// pledge_amount " is an unknown name and becomes empty. Pledge "12.5" is shown as "12.50";
// liquidationPlan "1" makes liq_1_checked "CHECKED" and liq_0_checked empty.
TEST_F(Pages, TagsAreFoundInAnyCaseAndNamedExactly)
{
    conf().setAttribute(plan::pledgeAmount, "12.5");
    conf().setAttribute(plan::liquidationPlan, "1");
    struct Case {
        QString text, expected;
    } cases[] = {
        {"[<%FW@pledge_amount%>]", "[12.50]"},
        {"[<%fw@Pledge_Amount%>]", "[12.50]"},
        {"[<%Fw@LIQ_1_CHECKED%>|<%FW@liq_0_checked%>]", "[CHECKED|]"},
        {"[<%FW@ pledge_amount %>]", "[]"},
        {"[<%FW@no_such_tag%>]", "[]"},
        {"[<%FW@liq_1_checked%><%FW@liq_1_checked%>]", "[CHECKEDCHECKED]"},
        // No closing: that tag and all after it stay as they are.
        {"a <%FW@pledge_amount%> b <%fw@liq_1_checked c <%FW@pledge_amount", "a 12.50 b <%fw@liq_1_checked c <%FW@pledge_amount"},
        // The name runs to the next closing, wherever it is.
        {"<%FW@liq_1_checked <%FW@liq_1_checked%>!", "!"},
        {"<%FW@pledge_amount% >", "<%FW@pledge_amount% >"},
    };
    // In the case "<%FW@liq_1_checked <%FW@liq_1_checked%>!", the name is everything up to the
    // first "%>". That name is unknown, so it is replaced by nothing and only "!" is left.
    for (const Case& c : cases)
        EXPECT_EQ(w.engine.replaceTags(c.text), c.expected) << c.text.toStdString();
}

TEST_F(Pages, ValuesAreEscapedAndNeverSearchedForTags)
{
    conf().setAttribute(plan::pledgeAmount, "<%FW@liq_0_checked%>");
    // The value's own "<%FW@" text is escaped and not rescanned, so a plan value can never inject
    // another tag.
    EXPECT_EQ(w.engine.replaceTags("<%FW@pledge_amount%>"), "&lt;%FW@liq_0_checked%&gt;");
    // A pledge that is no number is shown as it is.
    conf().setAttribute(plan::pledgeAmount, "lots & lots");
    // A pledge that is not a number skips the "0.00" formatting but is still escaped.
    EXPECT_EQ(w.engine.process_tag("pledge_amount"), "lots &amp; lots");

    // Latin-1 letters such as é stay as they are. Other characters become decimal references of
    // their code point: Ω (U+03A9) becomes &#937;, and the emoji U+1F600 becomes one &#128512;,
    // not two surrogate halves.
    EXPECT_EQ(modMain::htmlEscape(QString::fromUtf8("O'Neil & \"Sons\" <b> Crédit \u03A9 \U0001F600 ?")),
              QString::fromUtf8("O&#39;Neil &amp; &quot;Sons&quot; &lt;b&gt; Crédit &#937; &#128512; ?"));
}

TEST_F(Pages, StartMonthListSelectsThePlansMonth)
{
    const QString select = w.engine.process_tag("start_month");
    EXPECT_TRUE(select.startsWith("<select name=startMonth><option value=1>January</option>")) << select.toStdString();
    EXPECT_TRUE(select.contains("<option value=6 SELECTED >June</option>"));
    EXPECT_TRUE(select.endsWith("<option value=12>December</option></select>"));
    // Exactly one option is marked, the one for the plan's start month.
    EXPECT_EQ(select.count("SELECTED"), 1);

    conf().setAttribute(plan::startMonth, "");
    // An empty start month selects no option instead of failing.
    EXPECT_EQ(w.engine.process_tag("start_month").count("SELECTED"), 0);

    // Month names come from the user locale, so in French month 8 is "août".
    platform::runtime::setUserLocale(QLocale(QLocale::French, QLocale::France));
    // A shared_ptr built from nullptr still calls its deleter when it goes out of scope, so this
    // acts as a guard that restores the locale however the test ends.
    const std::shared_ptr<void> restore(nullptr, [](void*) { platform::runtime::resetUserLocale(); });
    conf().setAttribute(plan::startMonth, "8");
    EXPECT_TRUE(w.engine.process_tag("start_month").contains(QString::fromUtf8("<option value=8 SELECTED >ao\u00fbt</option>")));
}

TEST_F(Pages, CreditorFormRowsShowThePlanAndFiveBlankRows)
{
    // The second creditor has an extra field and a balance "abc" that is not a number; both show
    // how the form treats plan data as it was stored.
    setCreditors({{"O'Neil & <Sons>", "12.5", "1000", "0"}, {"Second", "0", "abc", "7.25", 3}});
    w.gopage("creditors.htm");
    w.pump();
    const Form form = formOf(w.shownText());
    EXPECT_EQ(form.action, "set_creditors.asp");
    QStringList names;
    for (const auto& f : form.fields)
        names << f.first;
    QStringList expected;
    // Two plan creditors plus five blank rows give seven rows, 0 to 6, with four fields each,
    // followed by needmore: 29 fields in all.
    for (int k = 0; k < 7; ++k)
        expected << QString("creditor%1").arg(k) << QString("ir%1").arg(k) << QString("bal%1").arg(k) << QString("mmp%1").arg(k);
    expected << "needmore";
    EXPECT_EQ(names, expected);
    // The rows are numbered from 0 whatever the creditorIDs; amounts in the format "0.00" (a text that is
    // no number stays), the name as it is.
    EXPECT_EQ(form.value("creditor0"), "O'Neil & <Sons>");
    EXPECT_EQ(form.value("ir0"), "12.50");
    EXPECT_EQ(form.value("bal0"), "1000.00");
    EXPECT_EQ(form.value("mmp0"), "0.00");
    EXPECT_EQ(form.value("creditor1"), "Second");
    EXPECT_EQ(form.value("bal1"), "abc");
    EXPECT_EQ(form.value("mmp1"), "7.25");
    EXPECT_EQ(form.value("creditor6"), "");
    // needmore is posted as "0" unless the user asks for more rows.
    EXPECT_EQ(form.value("needmore"), "0");

    // The row as the page receives it.
    EXPECT_EQ(w.engine.creditors_line(2, "A'B", "1.00", "2.00", "3.00"),
              "<tr> <td> <input style=\"width:190;height:26\" type=\"text\" name=\"creditor2\" value='A&#39;B'> </td> "
              "<td>&nbsp;</td> <td width=\"100\"> <input style=\"width:90;height:26\" type=\"text\" name=\"ir2\" value='1.00'> </td> "
              "<td>&nbsp;</td> <td width=\"100\"> <input style=\"width:90;height:26\" type=\"text\" name=\"bal2\" value='2.00'> </td> "
              "<td>&nbsp;</td> <td width=\"100\"> <input style=\"width:90;height:26\" type=\"text\" name=\"mmp2\" value='3.00'> </td> "
              "</tr>");
}

TEST_F(Pages, PledgeFormShowsThePlansPledgeAndTiming)
{
    conf().setAttribute(plan::pledgeAmount, "450");
    conf().setAttribute(plan::liquidationPlan, "1");
    w.gopage("pledge.htm");
    w.pump();
    const Form form = formOf(w.shownText());
    EXPECT_EQ(form.action, "set_pledge.asp");
    EXPECT_EQ(form.value("pledge"), "450.00");
    EXPECT_EQ(form.value("liquidationplan"), "1");
    // Only the liquidation plan is a radio group; the posted value "1" matches the plan's
    // liquidationPlan.
    EXPECT_EQ(form.radioNames, QStringList({"liquidationplan"}));

    w.gopage("start_plan.htm");
    w.pump();
    const Form plan = formOf(w.shownText());
    EXPECT_EQ(plan.action, "set_plan.asp");
    // The start month select of start_plan.htm carries the plan's month from the fixture.
    EXPECT_EQ(plan.value("startMonth"), "6");
}

TEST_F(Pages, SummaryOfAnEmptyPlanShowsTheCreditorPage)
{
    // With no creditors the summary cannot be worked out, so the router shows the creditor page
    // instead.
    w.navigate(w.resolve("summary.htm"));
    EXPECT_EQ(w.lastPage(), "creditors.htm");
    // Entries 0 and 1 are the start-up welcome template and its page file, so the summary's
    // entries begin at index 2.
    EXPECT_EQ(w.addresses.mid(2, 2), QStringList({file("summary.htm"), file("creditors.htm")}));
    EXPECT_TRUE(w.shownText().contains("Your creditors"));
    // Messages are recorded with their kind appended in parentheses.
    EXPECT_EQ(w.messages, QStringList({pageMessages::noCreditors + " (information)"}));
}

TEST_F(Pages, SummaryShowsTheTotalsAndOneBoxPerProfile)
{
    setCreditors({{"Card", "24.00", "3000.00", "60.00"}, {"Loan", "6.00", "5000.00", "150.00"}}, "400");
    w.navigate(w.resolve("summary.htm"));
    // Rendering the summary builds a profiles document whose scenario elements each give one
    // accelerated profile box.
    ASSERT_TRUE(w.engine.profilesDocument());
    const Node scenarios = w.engine.profilesDocument().documentElement();
    const int profiles = scenarios.selectNodes("scenario").length();
    ASSERT_GE(profiles, 1);
    const QString page = w.shownText();
    EXPECT_EQ(w.lastPage(), "summary.htm");
    EXPECT_FALSE(page.contains("<%FW@"));
    // The total debt is 3000.00 plus 5000.00, shown with a thousands separator as 8,000.00.
    EXPECT_TRUE(page.contains("<td class=\"value\">8,000.00</td>")) << page.toStdString();
    EXPECT_TRUE(page.contains("<td class=\"value\">" + *scenarios.getAttribute("normal-interest") + "</td>"));
    EXPECT_TRUE(page.contains("on your 2 debt(s)"));
    EXPECT_EQ(page.count("<h2>Accelerated Profile "), profiles);
    EXPECT_EQ(page.count("makeLink('Show me the details for this profile', 'showplan.htm', 100);"), profiles);
    EXPECT_FALSE(page.contains("does not pay off"));

    const Node first = scenarios.selectSingleNode("scenario");
    // The text before the "Accelerated Profile 2" heading is the first profile's box.
    const QString box = w.engine.showProfiles(scenarios).section("<h2>Accelerated Profile 2</h2>", 0, 0);
    EXPECT_TRUE(box.startsWith("<h2>Accelerated Profile 1</h2>" + *first.getAttribute("comment") + "<br><br>"));
    EXPECT_TRUE(box.contains("<tr><td>Pledge amount</td><td align=right>$400.00</td></tr>"));
    EXPECT_TRUE(box.contains("<tr><td>Start pledge in first month</td><td align=right>Yes</td></tr>"));
    EXPECT_TRUE(box.contains("<div align=\"right\">" + *first.getAttribute("accel-interest") + "</div>"));
    EXPECT_TRUE(box.contains("<font color=red>" + *first.getAttribute("accel-months") + "</font>"));
    // The money saved is the plan's normal interest minus this profile's accelerated interest,
    // formatted as currency.
    const platform::runtime::Currency saved = platform::runtime::CCur(*scenarios.getAttribute("normal-interest"))
                                              - platform::runtime::CCur(*first.getAttribute("accel-interest"));
    EXPECT_TRUE(box.contains("<font color=red>" + platform::runtime::Format(saved, "currency") + "</font>"));
    EXPECT_TRUE(box.endsWith("<td valign=top><script language=javascript>makeLink('Show me the details for this profile', "
                             "'showplan.htm', 100);</script></td></tr></table>"));
}

TEST_F(Pages, SummaryOfAPlanThatNeverPaysOffShowsOnlyTrueFigures)
{
    // The loan's minimum does not cover its interest; the card pays off, and even its minimum on top does
    // not cover the loan's interest. No pledge.
    setCreditors({{"Card", "18.00", "500.00", "50.00"}, {"Loan", "29.99", "10000.00", "100.00"}}, "0");
    w.navigate(w.resolve("summary.htm"));
    ASSERT_EQ(w.lastPage(), "summary.htm");
    const QString page = w.shownText();
    // True figures stay; the interest and months of what does not pay off are not shown.
    EXPECT_TRUE(page.contains("<td>Total debt</td><td class=\"value\">10,500.00</td>")) << page.toStdString();
    EXPECT_TRUE(page.contains("<td>Minimum payments each month</td><td class=\"value\">150</td>"));
    EXPECT_TRUE(page.contains("<td>Total interest paid</td><td class=\"value\">does not pay off</td>"));
    EXPECT_TRUE(page.contains("<td>Months to pay off debt</td><td class=\"value\">does not pay off</td>"));
    // Which creditor, and why.
    EXPECT_TRUE(page.contains("The minimum payment of <b>Loan</b> ($100.00) does not cover its monthly interest ($247.50): "
                              "paying only the minimum payments, this debt is never paid off."));
    // Only the creditor whose minimum does not cover its interest is named; the card pays off and
    // is left out.
    EXPECT_FALSE(page.contains("<b>Card</b>"));
    EXPECT_TRUE(page.contains("<b>Even with your pledge this plan does not pay off:</b>"));
    EXPECT_TRUE(page.contains(modModel::notPaidOffComment));
    const QString box = page.section("<h2>Accelerated Profile 1</h2>", 1);
    EXPECT_TRUE(box.contains("Total interest paid</td> <td width=\"100\"> <div align=\"right\">does not pay off</div>"));
    EXPECT_TRUE(box.contains("<font color=red>does not pay off</font>"));
    // Interest, months and money saved each show "does not pay off" in the profile box: three in
    // all.
    EXPECT_EQ(box.count("does not pay off</"), 3);
    // No figure runs past what a person could owe.
    static const QRegularExpression big("[0-9]{1,3}(,[0-9]{3}){2,}");
    EXPECT_FALSE(big.match(page).hasMatch()) << big.match(page).captured().toStdString();
    // A plan that never pays off is shown as a summary, not reported as an error.
    EXPECT_TRUE(w.messages.isEmpty());
}

TEST_F(Pages, APledgeThatPaysOffWhatTheMinimumsDoNotHasNoSavingToCompare)
{
    setCreditors({{"Loan", "12.00", "1000.00", "9.50"}}, "100");
    w.navigate(w.resolve("summary.htm"));
    const QString page = w.shownText();
    EXPECT_TRUE(page.contains("<td>Total interest paid</td><td class=\"value\">does not pay off</td>"));
    EXPECT_TRUE(page.contains("The minimum payment of <b>Loan</b>"));
    EXPECT_TRUE(page.contains("The minimum payments alone do not pay them off, so there is no saving to compare."));
    const Node sc = w.engine.profilesDocument().documentElement().selectSingleNode("scenario");
    ASSERT_TRUE(sc);
    // The pledge pays off this scenario, so it has no not-paid-off mark, while the normal figures
    // still do not pay off.
    EXPECT_FALSE(sc.getAttribute("not-paid-off"));
    const QString box = page.section("<h2>Accelerated Profile 1</h2>", 1);
    EXPECT_TRUE(box.contains("<div align=\"right\">" + *sc.getAttribute("accel-interest") + "</div>"));
    EXPECT_TRUE(box.contains("<font color=red>" + *sc.getAttribute("accel-months") + "</font>"));
    // With no normal total to compare, the saving is shown as a dash.
    EXPECT_TRUE(box.contains("Total money saved</td> <td width=\"100\"> <div align=\"right\"><font color=red>&ndash;</font>"));
}

TEST_F(Pages, APledgeThatIsNoNumberIsNamedAndThePledgePageShown)
{
    // An empty pledge counts as not a number, just like "abc" and "12.5.3".
    for (const QString pledge : {"abc", "12.5.3", ""}) {
        w.messages.clear();
        setCreditors({{"Card", "24.00", "3000.00", "60.00"}}, pledge);
        // navigate returns true when the router cancels the address and handles it itself.
        EXPECT_TRUE(w.navigate(w.resolve("summary.htm")));
        ASSERT_EQ(w.messages.size(), 1) << pledge.toStdString() << " " << w.lastPage().toStdString();
        EXPECT_EQ(w.messages[0], QString("Your pledge \"%1\" is not an amount, so the summary cannot be worked out.\r\n\r\n"
                                         "On the pledge page, enter the extra amount you can pay each month as a "
                                         "number, for example 450.00.")
                                     .arg(pledge));
        EXPECT_EQ(w.lastPage(), "pledge.htm");
        // The pledge page shows the pledge exactly as it was entered, so the user can correct it.
        EXPECT_EQ(formOf(w.shownText()).value("pledge"), pledge);
    }
}

TEST_F(Pages, OtherValuesTheSummaryCannotUseAreNamed)
{
    struct Case {
        QString startMonth, balance;
        QString message, page;
    } cases[] = {
        {"13", "100.00",
         "The start month \"13\" of your plan is not a month from 1 to 12, so the summary cannot be worked out.\r\n\r\n"
         "On the plan basics page, choose the month in which your plan starts.",
         "start_plan.htm"},
        {"6", "lots",
         "The balance of your creditor \"Card\" (\"lots\") is not a number, so the summary cannot be worked out.\r\n\r\n"
         "On the creditors page, enter it as a number, for example 1250.00.",
         "creditors.htm"},
        // Too large to work out: the page that was shown stays.
        {"6", "900000000000000",
         "The summary cannot be worked out for this plan (Overflow).\r\n\r\nCheck your pledge and the amounts of "
         "your creditors: they may be too large.",
         ""},
    };
    for (const Case& c : cases) {
        w.messages.clear();
        // Both creditors get the same balance, so in the overflow case two huge balances are added
        // together.
        setCreditors({{"Card", "24.00", c.balance, "60.00"}, {"Store", "10.00", c.balance, "60.00"}});
        conf().setAttribute(plan::startMonth, c.startMonth);
        // Showing welcome first gives a known page to compare with when the summary fails without
        // changing pages.
        w.navigate(w.resolve("welcome.htm"));
        const QString welcome = w.shown;
        EXPECT_TRUE(w.navigate(w.resolve("summary.htm")));
        EXPECT_EQ(w.messages, QStringList({c.message}));
        if (c.page.isEmpty())
            EXPECT_EQ(w.shown, welcome);
        else
            EXPECT_EQ(w.lastPage(), c.page);
    }
}

TEST_F(Pages, ASummaryWithoutCreditorsSaysWhy)
{
    // "Next: summary" on an empty creditor form.
    w.navigate(w.resolve("creditors.htm"));
    // Submitting the blank form posts the summary request with no creditor names.
    w.submit(formOf(w.shownText()));
    EXPECT_EQ(w.messages, QStringList({pageMessages::noCreditors + " (information)"}));
    EXPECT_EQ(w.lastPage(), "creditors.htm");
    // The creditor form is rendered again, with its first row present.
    EXPECT_TRUE(w.shownText().contains("name=\"creditor0\""));
    EXPECT_TRUE(pageMessages::noCreditors.startsWith("Your plan has no creditors yet, so there is no summary to show."));
}

TEST_F(Pages, RouterLeavesOtherAddressesToTheBrowser)
{
    // Holds the current page address, so each case can check that no new page was rendered.
    const QString welcome = w.shown;
    const int rendered = w.addresses.size();
    struct Case {
        QString address;
        bool cancelled;
    } cases[] = {
        {"https://example.org/help.htm", false},
        {"about:blank", false},
        {QUrl::fromLocalFile(testenv::makeTempSubdir("elsewhere") + "/welcome.htm").toString(), false},
        // The folder comparison counts letter case.
        {QUrl::fromLocalFile(folder.toUpper() + "/welcome.htm").toString(), false},
        {file("planner.css"), false},
        {file("welcome.html"), false},
        {file("fw1.tmp"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.navigate(c.address), c.cancelled) << c.address.toStdString();
        EXPECT_EQ(w.engine.lastTempPage(), QUrl(welcome).toLocalFile());
    }
    // Every address is recorded whether cancelled or not, so the count grows by exactly the seven
    // cases.
    EXPECT_EQ(w.addresses.size(), rendered + int(std::size(cases)));

    // A navigation inside a frame of another document is not the pane's.
    bool cancel = false;
    // The fourth argument marks whether the navigation is the pane's own; with false, even a
    // template is left alone and nothing is queued.
    w.engine.BeforeNavigate2(file("summary.htm"), {}, cancel, false);
    EXPECT_FALSE(cancel);
    EXPECT_TRUE(w.pending.isEmpty());
    EXPECT_TRUE(w.messages.isEmpty());
}

TEST_F(Pages, AnyHtmPageOfTheFolderRendersAndAMissingOneIsReported)
{
    // The extension is matched in any case, and the bytes are read and written in the ANSI code
    // page, so \xE9 survives.
    writeBytes(folder + "/Extra.HTM", "x <%FW@liq_0_checked%> \xE9");
    w.navigate(file("Extra.HTM"));
    EXPECT_EQ(platform::runtime::fromAnsi(readBytes(w.shownPath())),
              withProgramBase(platform::runtime::fromAnsi("x CHECKED \xE9"), folder));
    EXPECT_EQ(w.lastPage(), "Extra.HTM");

    const QString shown = w.shown;
    // A missing template is cancelled and reported with the generic error, and the shown page and
    // recorded last page stay as they were.
    EXPECT_TRUE(w.navigate(file("missing.htm")));
    EXPECT_EQ(w.messages, QStringList({"An error occurred. (information)"}));
    EXPECT_EQ(w.shown, shown);
    EXPECT_EQ(w.lastPage(), "Extra.HTM");
}

TEST_F(Pages, ShowPlanLinksNameTheirProfile)
{
    setCreditors({{"Card", "24.00", "3000.00", "60.00"}});
    // Recording summary.htm as the last page lets the test check that showplan links do not change
    // it.
    SaveAsLast(w.plan.document(), "summary.htm");
    const QString shown = w.shown;
    EXPECT_TRUE(w.navigate(file("showplan.htm") + "?profile=2"));
    EXPECT_TRUE(w.navigate(file("ShowPlan.htm")));
    EXPECT_TRUE(w.navigate(file("showplan.htm") + "?profile=x"));
    // "profile=2" shows plan 2; no query or a value that is not a number falls back to profile 1.
    EXPECT_EQ(w.plansShown, QList<int>({2, 1, 1}));
    EXPECT_EQ(w.shown, shown);
    EXPECT_EQ(w.lastPage(), "summary.htm");

    // The summary's script numbers its links in the order of the boxes.
    const QString summary = platform::runtime::fromAnsi(readBytes(folder + "/summary.htm"));
    EXPECT_TRUE(summary.contains("function makeLink(caption, page, width)"));
    // Relies on the summary template itself adding "profile=" and the link number to each showplan
    // address.
    EXPECT_TRUE(summary.contains("\"profile=\" + profileLinks"));
}

TEST_F(Pages, UnknownPseudoPageIsCancelledAndChangesNothing)
{
    const QString before = w.plan.document().xml();
    // An .asp name that the router does not know is cancelled, and its posted fields are ignored.
    EXPECT_TRUE(w.navigate(file("set_other.asp"), "startMonth=1&pledge=5"));
    EXPECT_EQ(w.plan.document().xml(), before);
    EXPECT_FALSE(w.plan.Dirty());
    EXPECT_TRUE(w.messages.isEmpty());
    EXPECT_TRUE(w.pending.isEmpty());
}

TEST_F(Pages, OnlyAPostOfAPlannerPageReachesAPseudoPage)
{
    const QByteArray body = "creditor0=Elsewhere&ir0=1&bal0=100&mmp0=10&needmore=0";
    const QString before = w.plan.document().xml();
    // A link to the pseudo page, and the same fields posted by a page that is not the planner's: the
    // navigation is cancelled and the plan stays as it was.
    for (const QByteArray& post : {QByteArray(), body}) {
        bool cancel = false;
        w.engine.BeforeNavigate2(file("set_creditors.asp"), post, cancel, true, false);
        EXPECT_TRUE(cancel);
        EXPECT_EQ(w.plan.document().xml(), before);
        EXPECT_FALSE(w.plan.Dirty());
        EXPECT_TRUE(w.pending.isEmpty());
    }
    bool cancel = false;
    w.engine.BeforeNavigate2(file("set_creditors.asp"), body, cancel, true, true);
    EXPECT_TRUE(cancel);
    // Only a planner page's post is applied: the first creditor now has the posted name, and the
    // plan is marked changed.
    EXPECT_EQ(creditorsOf(w.plan.document()).selectSingleNode("creditor/name").text(), "Elsewhere");
    EXPECT_TRUE(w.plan.Dirty());
}

TEST(PageRouter, FailureBeforeTheFirstPageIsReported)
{
    makeProgramFolder();
    // A plan without its configuration: recording the last page fails.
    DOMDocument broken = DOMDocument::create();
    // The plan has no configuration element, so recording welcome.htm as the last page fails
    // before any page is shown.
    ASSERT_TRUE(broken.loadXML("<profile><creditors/></profile>"));
    Window w(broken);
    w.gopage("welcome.htm");
    w.pump();
    EXPECT_EQ(w.messages, QStringList({"An error occurred. (information)"}));
    EXPECT_EQ(w.shown, "");
    EXPECT_EQ(w.engine.lastTempPage(), "");
    // The failure leaves the runtime error number set to the "object not set" error.
    EXPECT_EQ(platform::runtime::Err().Number, platform::runtime::errObjectNotSet);
}

TEST_F(Pages, FailureAfterTheFirstPageSkipsTheFailingStep)
{
    Node root = w.plan.document().documentElement();
    // Removing the configuration after start-up makes each later step that reads or records it
    // fail.
    root.removeChild(conf());
    w.navigate(w.resolve("pledge.htm"));
    EXPECT_TRUE(w.messages.isEmpty());
    const QString page = w.shownText();
    // Tags that cannot be read render as empty values, and the page is still shown with no
    // message.
    EXPECT_TRUE(page.contains("name=\"pledge\" style=\"width:120px\" value=\"\""));
    EXPECT_EQ(w.engine.lastTempPage(), w.shownPath());
    // A post that fails changes nothing and shows no new page.
    const QString shown = w.shown;
    // The failing post is cancelled and leaves the plan unchanged and not marked as changed.
    EXPECT_TRUE(w.navigate(w.resolve("set_plan.asp"), "startMonth=3"));
    EXPECT_EQ(w.shown, shown);
    EXPECT_FALSE(w.plan.Dirty());
}

TEST_F(Pages, PageFilesThatCannotBeCreatedAreReportedWithTheirFolder)
{
    const QString shown = w.shown;
    const QString page = w.engine.lastTempPage();
    // Neither the runtime folder nor the cache folder can take the page folder.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    // The blocker is a regular file, so no folder can be created under it for either variable.
    const QString blocker = testenv::makeTempSubdir("blocked") + "/file";
    writeBytes(blocker, "x");
    qputenv("XDG_RUNTIME_DIR", (blocker + "/run").toUtf8());
    qputenv("XDG_CACHE_HOME", (blocker + "/cache").toUtf8());
    EXPECT_EQ(modMain::pageFolder(), "");
    // newTempFileName throws when there is no page folder, while pageFolder itself returns an
    // empty string.
    EXPECT_THROW(modMain::newTempFileName(), platform::runtime::RuntimeError);
    bool cancel = false;
    w.engine.render(folder + "/get_organized.htm", cancel);
    // The variables are restored right after the render, before the checks, so later tests see the
    // original folders.
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("XDG_CACHE_HOME", cache);
    EXPECT_TRUE(cancel);
    // The message names the folder under the runtime variable, even though the cache folder failed
    // too.
    EXPECT_EQ(w.messages, QStringList({"Kestrane Pro cannot show its pages: no page file can be created in the folder "
                                       + blocker + "/run/kestranepro.\r\n\r\nMake sure that this folder exists and "
                                       "that you may write to it."}));
    EXPECT_TRUE(w.pending.isEmpty());
    // A failed render keeps the previous page file as the last one.
    EXPECT_EQ(w.engine.lastTempPage(), page);
    EXPECT_EQ(w.shown, shown);
}

TEST(PageFiles, PageFolderIsTheRuntimeFolderElseTheCacheFolder)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // When XDG_RUNTIME_DIR is set, it wins over the cache folder.
    EXPECT_EQ(modMain::pageFolder(), QString::fromLocal8Bit(runtime) + "/kestranepro");
    qunsetenv("XDG_RUNTIME_DIR");
    // Without XDG_RUNTIME_DIR, the page folder falls back to XDG_CACHE_HOME.
    EXPECT_EQ(modMain::pageFolder(), qEnvironmentVariable("XDG_CACHE_HOME") + "/kestranepro");
    qputenv("XDG_RUNTIME_DIR", runtime);
}

TEST(PageFiles, NewTempFileNameCreatesUniqueEmptyFiles)
{
    const QString folder = makeProgramFolder();
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        // Each call creates an empty file with a new name in the page folder, not in the program
        // folder.
        const QString path = modMain::newTempFileName();
        EXPECT_EQ(QFileInfo(path).path(), modMain::pageFolder());
        EXPECT_TRUE(QRegularExpression("^fw[0-9A-F]{1,4}\\.tmp$").match(QFileInfo(path).fileName()).hasMatch());
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(QFileInfo(path).size(), 0);
        EXPECT_FALSE(names.contains(path));
        names << path;
    }
    // Confirms that creating page files does not touch the program folder.
    EXPECT_TRUE(QDir(folder).entryList({"fw*"}, QDir::Files).isEmpty());
}
