#pragma once
// The planner's side of the fuzz targets: a window that shows nothing (the plan file's and the page
// engine's host), a program folder holding the shipped templates, and a plan to start from.
#include "planner/core/PageEngine.h"
#include "planner/core/PlanFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/runtime/App.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace fuzz {

struct SilentWindow final : planner::PlanFileHost, planner::PageHost {
    void gopage(const QString&) override {}
    void setCaption(const QString&) override {}
    void setSaveEnabled(bool) override {}
    void showMessage(const QString&, planner::MessageIcon) override {}
    planner::SaveAnswer askSaveChanges(const QString&) override { return planner::SaveAnswer::No; }
    std::optional<QString> chooseSaveFile() override { return std::nullopt; }
    void setUsed(const QString&) override {}
    void removeRecent(const QString&) override {}
    void navigatePane(const QString&) override {}
    void showPane() override {}
};

// A program folder with the templates of the source tree; App().Path() points at it.
inline QString makeProgramFolder()
{
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    folder = testenv::makeTempSubdir(QStringLiteral("program"));
    const QDir templates(testenv::sourceDir() + QStringLiteral("/planner/templates"));
    for (const QString& f : templates.entryList(QDir::Files))
        QFile::copy(templates.filePath(f), folder + QLatin1Char('/') + f);
    platform::runtime::App().setPath(folder);
    return folder;
}

// The rendered pages an input left in the program folder.
inline void removeRenderedPages() { removeFiles(makeProgramFolder(), QStringLiteral("fw*.tmp")); }

// Two creditors, a pledge, the pledge from the second month.
inline const char* const samplePlan =
    "<?xml version=\"1.0\"?>\r\n<profile><configuration payoffStrategy=\"0\" liquidationPlan=\"1\" "
    "pledgeAmount=\"50.00\" startMonth=\"6\" lastPage=\"summary.htm\"/><creditors>"
    "<creditor creditorID=\"0\"><name>Visa</name><apr>18.90</apr><currentBalance>2500.00</currentBalance>"
    "<minimumMonthlyPayment>60.00</minimumMonthlyPayment></creditor>"
    "<creditor creditorID=\"1\"><name>Store card</name><apr>24.00</apr><currentBalance>800.00</currentBalance>"
    "<minimumMonthlyPayment>25.00</minimumMonthlyPayment></creditor></creditors></profile>\r\n";

} // namespace fuzz
