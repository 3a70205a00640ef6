// Printing the detailed plan as a user does it: the summary's details link opens the preview, the
// toolbar's Print button the print setup dialog, and its Print button sends the plan to the printer,
// either a CUPS queue of a private scheduler or the built-in PDF printer. The printed text is read back.
#include "planner/core/modModel.h"
#include "planner/core/PlanDocument.h"
#include "planner/frmMain.h"
#include "platform/forms/CommonControls.h"
#include "platform/forms/Controls.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/App.h"
#include "tests/planner/PlanFixture.h"
#include "tests/planner/PreviewControlFixture.h"
#include "tests/planner/ui/PlannerWindowWaits.h"
#include "tests/support/CupsScheduler.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ft = platform::forms::testing;
namespace forms = platform::forms;
using platform::runtime::App;
using plannerui::waitUntil;
using plannerui::pageHolds;

namespace {

forms::Form* formNamed(const char* name)
{
    for (forms::Form* f : forms::allForms())
        if (f->Name() == QLatin1String(name))
            return f;
    return nullptr;
}

forms::Control* controlNamed(forms::Form& form, const char* name)
{
    for (forms::Control* c : form.Controls())
        if (c->Name() == QLatin1String(name))
            return c;
    return nullptr;
}

class PrintFromPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(previewtest::registerPreviewLibrary());
        const QString dir = testenv::makeTempSubdir("program");
        QDir templates(testenv::sourceDir() + "/planner/templates");
        for (const QString& f : templates.entryList(QDir::Files))
            QFile::copy(templates.filePath(f), dir + "/" + f);
        App().setPath(dir);
        App().setTitle(planner::programTitle);
        ft::onProgramEnd([] {});
        plan = plantest::makePlan({{"Harbor Card", "19.99", "4200.00", "105.00"},
                                   {"Auto Loan", "6.50", "9800.00", "240.00"},
                                   {"Store Card", "24.90", "1300.00", "45.00", 3}},
                                  "150", "0", 11);
        planner::SaveAsLast(plan, "summary.htm");
        planFile = dir + "/three.fwp";
        plan.save(planFile);
    }

    // The first month's payments of the first profile, as the plan prints them.
    QStringList firstMonthPayments()
    {
        const platform::xml::DOMDocument profiles = modModel::buildProfiles(plan);
        const platform::xml::Node month =
            profiles.selectSingleNode("/scenarios/scenario[1]/month[@month_id='1']");
        QStringList amounts;
        for (const platform::xml::Node& p : month.selectNodes("payment"))
            amounts << p.getAttribute("amount").value_or(QString());
        return amounts;
    }

    // Planner, summary, details; in the preview the toolbar's Print, in the print setup dialog its
    // Print button; then the toolbar's Exit. Returns the printer the dialog offered.
    QString printThePlan()
    {
        frmMain& f = frmMain::instance();
        // The main window of an earlier test in this process is still up.
        if (!f.Visible()) {
            f.Show();
            EXPECT_TRUE(waitUntil([&] { return pageHolds(f, "<h1>Welcome to Kestrane Pro</h1>"); }));
        }
        // The same plan's summary may still be up from an earlier test.
        if (!pageHolds(f, "Show me the details for this profile")) {
            f.openFile(planFile);
            EXPECT_TRUE(waitUntil([&] { return pageHolds(f, "Show me the details for this profile"); }));
        }

        QString printer;
        bool previewShown = false;
        bool setupShown = false;
        ft::onNextModal([&] {
            forms::Form* preview = formNamed("frmPreview");
            ASSERT_NE(preview, nullptr);
            previewShown = preview->Visible();
            auto* toolbar = dynamic_cast<forms::Toolbar*>(controlNamed(*preview, "TopToolbar"));
            ASSERT_NE(toolbar, nullptr);
            ft::onNextModal([&] {
                forms::Form* setup = formNamed("frmPrinterSetup");
                ASSERT_NE(setup, nullptr);
                setupShown = setup->Visible();
                printer = dynamic_cast<forms::ComboBox&>(*controlNamed(*setup, "cbPrinter")).Text();
                ft::click(*controlNamed(*setup, "cmdPrint"));
            });
            forms::testing::click(toolbar->Buttons()(platform::runtime::Variant(QStringLiteral("Print"))));
            forms::testing::click(toolbar->Buttons()(platform::runtime::Variant(QStringLiteral("Exit"))));
        });
        f.WebBrowser1.runScript("document.querySelector('a.details').click();", [](const QString&) {});
        EXPECT_TRUE(waitUntil([&] { return previewShown && f.WebBrowser1.Visible() && f.MousePointer() == 0; }));
        EXPECT_TRUE(setupShown);
        EXPECT_FALSE(formNamed("frmPreview")->isLoaded());
        return printer;
    }

    // The creditors and the first month's payments stand in the printed text.
    void expectThePlanIn(const QString& text)
    {
        ASSERT_FALSE(text.isEmpty());
        for (const char* name : {"Harbor Card", "Auto Loan", "Store Card"})
            EXPECT_TRUE(text.contains(QLatin1String(name))) << name << "\n" << qPrintable(text);
        const QStringList amounts = firstMonthPayments();
        ASSERT_EQ(amounts.size(), 3);
        // The first month's column: each creditor's row holds its payment as the first amount after the
        // name.
        const QString names[] = {QStringLiteral("Harbor Card"), QStringLiteral("Auto Loan"), QStringLiteral("Store Card")};
        for (int i = 0; i < 3; ++i) {
            const QRegularExpression row(QRegularExpression::escape(names[i]) + QStringLiteral("\\s+(\\S+)"));
            const QRegularExpressionMatch m = row.match(text);
            ASSERT_TRUE(m.hasMatch()) << qPrintable(names[i]);
            EXPECT_TRUE(amounts.contains(m.captured(1))) << qPrintable(names[i]) << " " << qPrintable(m.captured(1))
                                                         << " not in " << qPrintable(amounts.join(' '));
        }
        for (const QString& amount : amounts)
            EXPECT_TRUE(text.contains(amount)) << qPrintable(amount);
    }

    platform::xml::DOMDocument plan = platform::xml::DOMDocument::create();
    QString planFile;
};

} // namespace

// A CUPS queue of a private scheduler, listed by the system's printers, takes the job; its device
// writes the PDF that the plan was printed as.
TEST_F(PrintFromPreview, OnACupsQueue)
{
    testenv::CupsScheduler cups(QStringLiteral("KestraneFile"));
    ASSERT_TRUE(cups.isRunning()) << qPrintable(cups.errorLog());
    platform::printing::useSystemPrinters();
    ASSERT_GE(platform::printing::Printers().Count(), 1);

    const QString printer = printThePlan();
    EXPECT_EQ(printer, "KestraneFile");
    ASSERT_TRUE(cups.waitForOutput()) << qPrintable(cups.errorLog());
    expectThePlanIn(testenv::documentText(cups.outputFile()));
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
}

// Without a print queue the built-in PDF printer takes the job; its entry in the print setup dialog
// says which folder its files go to.
TEST_F(PrintFromPreview, OnTheBuiltInPdfPrinter)
{
    const QString folder = testenv::makeTempSubdir("pdf");
    platform::printing::usePdfPrinter(folder);
    const QString printer = printThePlan();
    EXPECT_EQ(printer, "PDF (" + QDir::toNativeSeparators(folder) + ")");
    ASSERT_TRUE(waitUntil([] { return !platform::printing::lastPdfJobFile().isEmpty(); }));
    expectThePlanIn(testenv::documentText(platform::printing::lastPdfJobFile()));
}

// A scheduler that does not answer: the preview still comes up, the print setup dialog offers no
// printer, and the print says that it did not go out, with the reason, instead of passing for done.
TEST_F(PrintFromPreview, WhileTheSchedulerDoesNotAnswer)
{
    testenv::CupsScheduler cups(QStringLiteral("KestraneFile"));
    ASSERT_TRUE(cups.isRunning()) << qPrintable(cups.errorLog());
    platform::printing::useSystemPrinters();
    cups.pause();
    ft::clearMsgBoxes();
    // One answer more than the box expected: an unexpected box takes it instead of waiting.
    ft::answerNextMsgBox(forms::vbOK);
    ft::answerNextMsgBox(forms::vbOK);

    EXPECT_EQ(printThePlan(), "");
    ASSERT_EQ(ft::msgBoxes().size(), 1u);
    EXPECT_TRUE(ft::msgBoxes()[0].Prompt.contains("did not answer")) << qPrintable(ft::msgBoxes()[0].Prompt);
    EXPECT_EQ(ft::msgBoxes()[0].Buttons, forms::vbOKOnly);
    cups.resume();
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
}
