// fuzz-links: planner_core
// The posted forms: a body from the browser, decoded as the page engine decodes it, posted to each of
// the three pseudo pages, and the decoder itself (getFormValue) with checkAmount over every field.
// An amount that checkAmount accepted is accepted again, unchanged.
#include "fuzz/PlannerSupport.h"
#include "planner/core/PlanDocument.h"
#include "planner/core/modMain.h"
#include "platform/runtime/CodePage.h"
#include "platform/runtime/Locale.h"

#include <QUrl>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize();
    fuzz::closeEveryModal();
    fuzz::makeProgramFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8 * 1024)
        return 0;
    static const char* const pages[] = {"set_plan.asp", "set_pledge.asp", "set_creditors.asp"};
    static const QLocale locales[] = {QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("de_DE"))};
    const uint8_t choice = data[0];
    const QByteArray body = fuzz::bytes(data + 1, size - 1);
    platform::runtime::setUserLocale(locales[(choice >> 2) & 1]);

    static const QString fields[] = {"startMonth", "pledge", "liquidationplan", "needmore", "creditor0",
                                     "ir0", "bal0", "mmp0", "creditor1", "ir1", "bal1", "mmp1"};
    const QString text = platform::runtime::fromAnsi(body);
    for (const QString& field : fields) {
        QString value = modMain::getFormValue(text, field);
        if (!modMain::checkAmount(value))
            continue;
        QString again = value;
        if (!modMain::checkAmount(again) || again != value) {
            std::fprintf(stderr, "checkAmount accepted \"%s\" but not again (\"%s\")\n", qPrintable(value),
                         qPrintable(again));
            std::abort();
        }
    }

    fuzz::SilentWindow window;
    planner::PlanFile plan(window, platform::xml::DOMDocument::create());
    plan.newfile(QDate(2024, 5, 2));
    planner::PageEngine engine(window, plan);
    bool cancel = false;
    const QString address =
        QUrl::fromLocalFile(fuzz::makeProgramFolder() + QLatin1Char('/') + QLatin1String(pages[choice % 3])).toString();
    engine.BeforeNavigate2(address, body, cancel);
    // What the form stored must still be a plan the page engine can show.
    bool shown = false;
    engine.render(fuzz::makeProgramFolder() + QStringLiteral("/summary.htm"), shown);
    fuzz::removeRenderedPages();
    return 0;
}
