// fuzz-links: planner_core
// The tag engine over a template from anyone ("<%FW@" name "%>" tags among any text), with the
// sample plan or, after a line "%%PLAN%%", a plan of the input's own.
#include "fuzz/PlannerSupport.h"
#include "platform/runtime/CodePage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize();
    fuzz::closeEveryModal();
    fuzz::makeProgramFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const std::pair<QByteArray, QByteArray> parts = fuzz::splitOnce(fuzz::bytes(data, size), "\n%%PLAN%%\n");
    const QByteArray& templateBytes = parts.first;
    const QByteArray& planBytes = parts.second;
    fuzz::SilentWindow window;
    platform::xml::DOMDocument doc = platform::xml::DOMDocument::create();
    if (!doc.loadXML(planBytes.isEmpty() ? QString::fromLatin1(fuzz::samplePlan) : QString::fromUtf8(planBytes)))
        return 0;
    planner::PlanFile plan(window, doc);
    planner::PageEngine engine(window, plan);
    fuzz::tolerateRuntimeErrors([&] { (void)engine.replaceTags(platform::runtime::fromAnsi(templateBytes)); });
    fuzz::removeRenderedPages();
    return 0;
}
