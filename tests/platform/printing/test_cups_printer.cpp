// The printers of a CUPS scheduler of the test's own (one queue whose device writes a file): a job
// that goes out, and the ways a job does not: a queue that refuses jobs, a queue deleted after the
// printers were listed, a scheduler that stops answering before or after the listing.
#include "platform/printing/Printer.h"

#include "platform/runtime/Errors.h"
#include "tests/support/CupsScheduler.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform::printing;
using platform::runtime::RuntimeError;

namespace {

const QString kQueue = QStringLiteral("KestraneFile");

// The error a call raises: its number and description (0 and "" when it raises none).
template <typename F>
std::pair<int, QString> failureOf(F&& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return {e.number(), e.description()};
    }
    return {0, QString()};
}

class CupsPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        cups = std::make_unique<testenv::CupsScheduler>(kQueue);
        ASSERT_TRUE(cups->isRunning()) << qPrintable(cups->errorLog());
        useSystemPrinters();
    }
    void TearDown() override
    {
        if (cups)
            cups->resume();
        resetPrinters();
        cups.reset();
    }

    // The queue is listed and is the current printer; one page of text goes to it.
    void startJob(const QString& text)
    {
        ASSERT_EQ(Printers().Count(), 1);
        ASSERT_EQ(Printer().DeviceName(), kQueue);
        Printer().setCurrentX(1440);
        Printer().setCurrentY(1440);
        Printer().Print(text);
    }

    std::unique_ptr<testenv::CupsScheduler> cups;
};

} // namespace

// The job goes to the queue when it ends, with the paper and orientation set before it: the queue's
// device writes what was printed.
TEST_F(CupsPrinter, JobGoesToTheQueueWhenItEnds)
{
    Printer().setOrientation(2);
    Printer().setPaperSize(9);
    Printer().setPaperBin(2);
    startJob("Printed through the queue");
    EXPECT_EQ(failureOf([] { Printer().EndDoc(); }).first, 0);
    ASSERT_TRUE(cups->waitForOutput()) << qPrintable(cups->errorLog());
    EXPECT_TRUE(testenv::documentText(cups->outputFile()).contains("Printed through the queue"));
    // The job asks the queue for the tray of the bin that was set.
    const QByteArray records = cups->jobRecords();
    EXPECT_TRUE(records.contains("InputSlot") && records.contains("Lower"));
}

// A job that the scheduler does not take fails its end with error 482 and the scheduler's reason;
// the next job starts afresh and goes out once the scheduler takes it again.
TEST_F(CupsPrinter, JobTheSchedulerDoesNotTakeFailsItsEnd)
{
    struct Case {
        const char* name;
        std::function<bool(testenv::CupsScheduler&)> breakIt;
        const char* reason;
        // A stopped scheduler may still make the job it was asked for when it wakes up, but with
        // no document it prints nothing.
        bool noJob;
    };
    const Case cases[] = {
        {"refusing queue", [](testenv::CupsScheduler& s) { return s.rejectJobs(); }, "not accepting", true},
        {"deleted queue", [](testenv::CupsScheduler& s) { return s.deleteQueue(); }, "does not exist", true},
        {"stopped scheduler", [](testenv::CupsScheduler& s) { s.pause(); return true; }, "did not answer", false},
    };
    for (const Case& c : cases) {
        if (!cups)
            cups = std::make_unique<testenv::CupsScheduler>(kQueue);
        ASSERT_TRUE(cups->isRunning()) << c.name;
        useSystemPrinters();
        startJob(QStringLiteral("never printed"));
        ASSERT_TRUE(c.breakIt(*cups)) << c.name;
        const auto [number, description] = failureOf([] { Printer().EndDoc(); });
        EXPECT_EQ(number, 482) << c.name;
        EXPECT_TRUE(description.contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << c.name << ": " << qPrintable(description);
        EXPECT_EQ(Printer().Page(), 0) << c.name;
        // The failure belongs to that job alone.
        EXPECT_EQ(failureOf([] { Printer().EndDoc(); }).first, 0) << c.name;
        cups->resume();
        if (c.noJob) {
            EXPECT_TRUE(cups->jobs().isEmpty()) << c.name << ": " << qPrintable(cups->jobs());
        }
        resetPrinters();
        cups.reset();
    }
}

// A scheduler that does not answer when the printers are listed leaves no printer, and says why
// wherever the printer is used; the queue is back once the scheduler answers and the printers are
// listed again.
TEST_F(CupsPrinter, SchedulerThatDoesNotAnswerLeavesNoPrinter)
{
    cups->pause();
    EXPECT_EQ(Printers().Count(), 0);
    const auto [number, description] = failureOf([] { Printer().DeviceName(); });
    EXPECT_EQ(number, 484);
    EXPECT_TRUE(description.contains("did not answer")) << qPrintable(description);
    EXPECT_EQ(failureOf([] { Printer().Print("x"); }).first, 482);
    EXPECT_EQ(failureOf([] { Printer().EndDoc(); }).second, description);

    cups->resume();
    resetPrinters();
    startJob(QStringLiteral("after the pause"));
    EXPECT_EQ(failureOf([] { Printer().EndDoc(); }).first, 0);
    ASSERT_TRUE(cups->waitForOutput()) << qPrintable(cups->errorLog());
}

// The scheduler stops answering after the listing but before the queue's printer is made: the
// printer is unusable, and says why.
TEST_F(CupsPrinter, SchedulerThatStopsAfterTheListing)
{
    ASSERT_EQ(Printers().Count(), 1);
    cups->pause();
    const auto [number, description] = failureOf([] { Printer().Width(); });
    EXPECT_EQ(number, 484);
    EXPECT_TRUE(description.contains("did not answer")) << qPrintable(description);
}
