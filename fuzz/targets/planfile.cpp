// fuzz-links: planner_core
// The plan-file loader (an XML file from anyone) followed by the payoff model over what it opened;
// a plan that opened is saved and must open again.
#include "fuzz/PlannerSupport.h"
#include "planner/core/modModel.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize();
    fuzz::makeProgramFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const QString file = fuzz::writeTempFile(QStringLiteral("input.fwp"), fuzz::bytes(data, size));
    fuzz::SilentWindow window;
    planner::PlanFile plan(window, platform::xml::DOMDocument::create());
    plan.newfile(QDate(2024, 5, 2));
    if (!plan.openFile(file))
        return 0;
    fuzz::tolerateRuntimeErrors([&] { (void)modModel::buildProfiles(plan.document()); });

    const QString again = fuzz::writeTempFile(QStringLiteral("saved.fwp"), {});
    if (!plan.saveTo(again))
        return 0;
    planner::PlanFile reopened(window, platform::xml::DOMDocument::create());
    if (!reopened.openFile(again)) {
        std::fprintf(stderr, "a plan that opened and was saved does not open again\n");
        std::abort();
    }
    return 0;
}
