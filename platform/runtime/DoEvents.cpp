#include "platform/runtime/DoEvents.h"

#include <QCoreApplication>

namespace platform::runtime {

namespace {
std::function<int()>& openFormsCounter()
{
    static std::function<int()> counter;
    return counter;
}
} // namespace

int DoEvents()
{
    // Deferred deletions stay for the main loop: the caller's stack may still use those objects.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const auto& counter = openFormsCounter();
    return counter ? counter() : 0;
}

void setOpenFormsCounter(std::function<int()> counter) { openFormsCounter() = std::move(counter); }

} // namespace platform::runtime
