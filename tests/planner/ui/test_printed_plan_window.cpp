// The printed plan from the summary page's link to the preview window, with the control library loaded
// through the class registry as the planner loads it, and without it.
#include "planner/core/PlanDocument.h"
#include "planner/core/modPrint.h"
#include "planner/frmMain.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/App.h"
#include "tests/planner/PlanFixture.h"
#include "tests/planner/PreviewControlFixture.h"
#include "tests/planner/ui/PlannerWindowWaits.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace ft = platform::forms::testing;
using platform::runtime::App;
using plannerui::waitUntil;
using plannerui::pageHolds;

namespace {

// Default plan for planOnTheSummary and showSummary, so every test that takes the defaults opens
// the same three creditors.
const std::vector<plantest::CreditorRow> threeCreditors = {{"Harbor Card", "19.99", "4200.00", "105.00"},
                                                             {"Auto Loan", "6.50", "9800.00", "240.00"},
                                                             {"Store Card", "24.90", "1300.00", "45.00", 3}};

// A program folder with the real templates, and a saved plan (three creditors unless given) whose last
// page was the summary.
QString planOnTheSummary(const std::vector<plantest::CreditorRow>& creditors = threeCreditors, const QString& pledge = "150")
{
    // Each test starts with the window as the program starts it, whatever a test before left loaded.
    if (frmMain::instance().isLoaded()) {
        // Clearing the changed flag first keeps the unload from stopping on the save question that
        // a changed plan raises.
        frmMain::instance().plan().setDirty(false);
        frmMain::instance().Unload();
    }
    // Each test then sees in msgBoxes() only the boxes it raised itself, which the empty and size
    // checks below rely on.
    ft::clearMsgBoxes();
    const QString dir = testenv::makeTempSubdir("program");
    QDir templates(testenv::sourceDir() + "/planner/templates");
    for (const QString& f : templates.entryList(QDir::Files))
        QFile::copy(templates.filePath(f), dir + "/" + f);
    // The planner reads its templates from this fresh copy, and the empty end handler makes a
    // request to end the program do nothing here.
    App().setPath(dir);
    App().setTitle(planner::programTitle);
    ft::onProgramEnd([] {});

    platform::xml::DOMDocument plan = plantest::makePlan(creditors, pledge, "0", 11);
    // Recording the summary as the last page makes openFile land on it, which showSummary waits
    // for.
    planner::SaveAsLast(plan, "summary.htm");
    const QString file = dir + "/three.fwp";
    plan.save(file);
    return file;
}

// Follows the first profile box's link, as the user clicks it.
void clickDetails(frmMain& f)
{
    // The empty callback means this does not wait for the script; tests wait on the modal hook or
    // the message boxes instead.
    f.WebBrowser1.runScript("document.querySelector('a.details').click();", [](const QString&) {});
}

frmMain& showSummary(const std::vector<plantest::CreditorRow>& creditors = threeCreditors, const QString& pledge = "150")
{
    const QString file = planOnTheSummary(creditors, pledge);
    frmMain& f = frmMain::instance();
    f.Show();
    // EXPECT rather than ASSERT because gtest's ASSERT needs a void function and this one returns
    // a reference.
    EXPECT_TRUE(waitUntil([&] { return pageHolds(f, "<h1>Welcome to Kestrane Pro</h1>"); }));
    f.openFile(file);
    EXPECT_TRUE(waitUntil([&] { return pageHolds(f, "Show me the details for this profile"); }));
    return f;
}

} // namespace

TEST(PrintedPlanWindow, TheDetailsLinkOpensThePlanInTheModalPreviewAndComesBackToThePane)
{
    // A PDF printer gives the preview a printer without any system print queue.
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    ASSERT_TRUE(previewtest::registerPreviewLibrary());
    frmMain& f = showSummary();
    ASSERT_TRUE(f.hasPrintPreview1());

    // The preview is modal, so its state can only be read inside the hook; each default is the
    // opposite of what the test expects, so a hook that never ran fails every check.
    struct Seen {
        bool ran = false;
        bool visible = false;
        int16_t windowState = -1;
        bool paneVisible = true;
        int16_t pointer = -1;
        int32_t records = 0;
        int32_t pages = 0;
    } seen;
    // Taken before the click so Count can be read again after the preview is closed.
    platform::com::IDispatch& control = f.PrintPreview1();
    ft::onNextModal([&] {
        platform::forms::Form* preview = previewtest::previewWindow();
        ASSERT_NE(preview, nullptr);
        seen.ran = true;
        seen.visible = preview->Visible();
        seen.windowState = preview->WindowState();
        seen.paneVisible = f.WebBrowser1.Visible();
        seen.pointer = f.MousePointer();
        seen.records = platform::com::CallByName(&control, "Count", platform::com::vbMethod).toLong();
        seen.pages = platform::com::CallByName(&control, "TotalPages", platform::com::vbGet).toLong();
        // Unloading ends the modal wait, so the planner's code after the preview can run on.
        preview->Unload();
    });
    clickDetails(f);

    // While the preview is up the pane is hidden and the pointer is the hourglass; both back to
    // normal means the planner finished its side.
    ASSERT_TRUE(waitUntil([&] { return seen.ran && f.WebBrowser1.Visible() && f.MousePointer() == 0; }));
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.windowState, platform::forms::vbMaximized);
    EXPECT_FALSE(seen.paneVisible);
    EXPECT_EQ(seen.pointer, platform::forms::vbHourglass);
    EXPECT_GT(seen.records, 50);
    EXPECT_GE(seen.pages, 1);
    // Closing the preview discarded its document; the planner kept nothing of it.
    EXPECT_EQ(platform::com::CallByName(&control, "Count", platform::com::vbMethod).toLong(), 0);
    EXPECT_FALSE(previewtest::previewWindow()->Visible());
    EXPECT_TRUE(ft::msgBoxes().empty());
}

TEST(PrintedPlanWindow, WithoutTheControlLibraryTheLinkExplainsAndThePlannerWorksOn)
{
    // Nothing registered in this test's class registry.
    previewtest::callLibraryEntry("DllUnregisterServer");
    frmMain& f = showSummary();
    EXPECT_FALSE(f.hasPrintPreview1());

    // Queued before the click, because a modal box with no queued answer would wait.
    ft::answerNextMsgBox(platform::forms::vbOK);
    clickDetails(f);
    ASSERT_TRUE(waitUntil([] { return !ft::msgBoxes().empty(); }));
    const ft::MsgBoxRecord box = ft::msgBoxes().back();
    EXPECT_TRUE(box.Prompt.startsWith("The detailed plan cannot be shown: the print preview component "
                                      "(Vellumark.PrintPreview) is not installed"))
        << qPrintable(box.Prompt);
    EXPECT_EQ(box.Title, "Kestrane Pro");
    // The box must carry both flags: OK only, with the exclamation icon.
    EXPECT_EQ(box.Buttons, platform::forms::vbOKOnly | platform::forms::vbExclamation);
    EXPECT_TRUE(f.WebBrowser1.Visible());
    EXPECT_EQ(f.MousePointer(), 0);

    // The planner goes on: the next step's page still comes up.
    ft::chooseMenu(f.mnuPathwellCreditors);
    EXPECT_TRUE(waitUntil([&] { return pageHolds(f, "name=\"creditor0\""); }));

    // Registered later, the control is created when the plan is asked for again.
    ASSERT_TRUE(previewtest::registerPreviewLibrary());
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    bool shown = false;
    ft::onNextModal([&] {
        shown = previewtest::previewWindow() && previewtest::previewWindow()->Visible();
        // Closing it returns control from the modal preview so GoShowPlan can finish before the
        // checks.
        previewtest::previewWindow()->Unload();
    });
    f.GoShowPlan(1);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(f.hasPrintPreview1());
}

TEST(PrintedPlanWindow, AProfileThatDoesNotPayOffSaysSoBeforeItsPlan)
{
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    ASSERT_TRUE(previewtest::registerPreviewLibrary());
    // Interest on 5000.00 at 29.99% is about 5000 × 0.2999 / 12 ≈ 124.96 a month, more than the
    // 20.00 payment, and with a pledge of 0 the balance only grows.
    frmMain& f = showSummary({{"Store Card", "29.99", "5000.00", "20.00"}}, "0");
    bool previewShown = false;
    // The warning comes before the preview, so its answer must already be waiting.
    ft::answerNextMsgBox(platform::forms::vbOK);
    ft::onNextModal([&] {
        previewShown = true;
        previewtest::previewWindow()->Unload();
    });
    clickDetails(f);
    ASSERT_TRUE(waitUntil([&] { return previewShown && f.WebBrowser1.Visible(); }));
    ASSERT_EQ(ft::msgBoxes().size(), 1u);
    // The expected text uses the first scenario's accel-months as the model set it, and an empty
    // string if that attribute is absent.
    const QString months = f.pages().profilesDocument().documentElement().selectSingleNode("scenario").getAttribute("accel-months").value_or("");
    EXPECT_EQ(ft::msgBoxes()[0].Prompt, "This profile does not pay off: with these payments the debts are never paid off.\r\n\r\n"
                                        "The detailed plan shows only its first " + months + " months.");
    EXPECT_EQ(ft::msgBoxes()[0].Title, "Kestrane Pro");
}
