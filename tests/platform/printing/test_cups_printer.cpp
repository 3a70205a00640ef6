// The printers of a CUPS scheduler of the test's own (one queue whose device writes a file): a job
// that goes out, and the ways a job does not: a queue that refuses jobs, a queue deleted after the
// printers were listed, a scheduler that stops answering before or after the listing or in the
// middle of a document, an answer to the document that comes late, is cut off or never comes (a
// proxy of the tests' own between the printer and the scheduler). The queue's own defaults.
#include "platform/printing/Printer.h"

#include "platform/runtime/Errors.h"
#include "tests/support/CupsScheduler.h"
#include "tests/support/IppProxy.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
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

// The spool files of jobs below a folder.
QStringList spoolFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("kestrane-job-*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The temporary folder of the process, a fresh one while it lives.
class OwnTempFolder {
public:
    OwnTempFolder() : m_path(testenv::makeTempSubdir(QStringLiteral("tmp"))), m_saved(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", m_path.toLocal8Bit());
    }
    ~OwnTempFolder() { m_saved.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", m_saved); }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    QByteArray m_saved;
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

// A job is sent only when the scheduler's own answer to the end of its document says it took it.
// Through a proxy that lets the answer come late, cuts the connection when it comes, or swallows
// the document, and with a scheduler stopped in the middle of the document: either the job printed
// and its end said nothing, or its end failed with 482 and the job printed nothing. A failed job is
// cancelled, at the latest when the next job reaches the scheduler.
TEST_F(CupsPrinter, JobIsSentOnlyWhenTheSchedulerTookItsDocument)
{
    using Fault = testenv::IppProxy::Fault;
    enum class Outcome { Printed, Failed, Either };
    struct Case {
        const char* name;
        Fault fault;
        int lateMs;
        bool stopScheduler;
        Outcome outcome;
    };
    const Case cases[] = {
        {"answer within the bound", Fault::Late, 1000, false, Outcome::Printed},
        {"answer 7 s late", Fault::Late, 7000, false, Outcome::Either},
        {"answer 4.5 s late", Fault::Late, 4500, false, Outcome::Either},
        {"connection cut after the document", Fault::Cut, 0, false, Outcome::Either},
        {"document swallowed", Fault::Swallow, 0, false, Outcome::Failed},
        {"scheduler stopped in the middle of the document", Fault::Swallow, 0, true, Outcome::Failed},
    };
    for (const Case& c : cases) {
        if (!cups)
            cups = std::make_unique<testenv::CupsScheduler>(kQueue);
        ASSERT_TRUE(cups->isRunning()) << c.name;
        auto proxy = std::make_unique<testenv::IppProxy>(cups->server());
        ASSERT_TRUE(proxy->isListening());
        useSystemPrinters();
        startJob(QStringLiteral("the first job"));
        proxy->setFault(c.fault, c.lateMs);
        if (c.stopScheduler)
            proxy->onDocument([s = cups.get()] { s->pause(); });
        const auto [number, description] = failureOf([] { Printer().EndDoc(); });
        cups->resume();
        proxy->onDocument({});
        proxy->setFault(Fault::None);

        if (c.outcome != Outcome::Either) {
            EXPECT_EQ(number == 0, c.outcome == Outcome::Printed) << c.name << ": " << qPrintable(description);
        }
        if (number == 0) {
            EXPECT_TRUE(cups->waitForOutput(20000)) << c.name;
            EXPECT_TRUE(testenv::documentText(cups->outputFile()).contains("the first job")) << c.name;
        } else {
            EXPECT_EQ(number, 482) << c.name;
            EXPECT_FALSE(description.isEmpty()) << c.name;
            QThread::msleep(1000);
            EXPECT_FALSE(testenv::documentText(cups->outputFile()).contains("the first job")) << c.name;
            // The next job goes out, and no job of the failed one is left to print.
            startJob(QStringLiteral("the next job"));
            EXPECT_EQ(failureOf([] { Printer().EndDoc(); }).first, 0) << c.name;
            EXPECT_TRUE(cups->waitForOutput(20000)) << c.name << ": " << qPrintable(cups->jobs());
            EXPECT_TRUE(cups->pendingJobs().isEmpty()) << c.name << ": " << qPrintable(cups->pendingJobs());
            EXPECT_FALSE(testenv::documentText(cups->outputFile()).contains("the first job")) << c.name;
        }
        proxy.reset();
        resetPrinters();
        cups.reset();
    }
}

// An answer whose body comes a second after its header, as from a busy scheduler, is the
// scheduler's word all the same: the job stays in its queue (stopped here, so only the answer can
// tell that it took the document) and prints once the queue starts again.
TEST_F(CupsPrinter, AnAnswerWhoseBodyComesAfterItsHeaderIsTheSchedulersWord)
{
    testenv::IppProxy proxy(cups->server());
    ASSERT_TRUE(proxy.isListening());
    ASSERT_TRUE(cups->stopQueue());
    startJob(QStringLiteral("a job held in its queue"));
    proxy.setFault(testenv::IppProxy::Fault::Pause, 1000);
    const auto [number, description] = failureOf([] { Printer().EndDoc(); });
    proxy.setFault(testenv::IppProxy::Fault::None);
    EXPECT_EQ(number, 0) << qPrintable(description);
    EXPECT_FALSE(cups->pendingJobs().isEmpty());
    ASSERT_TRUE(cups->startQueue());
    ASSERT_TRUE(cups->waitForOutput(20000)) << qPrintable(cups->jobs());
    EXPECT_TRUE(testenv::documentText(cups->outputFile()).contains("a job held in its queue"));
}

// Every call of a job has the job's bound: prints to a stopped scheduler leave no thread behind
// once they have failed, and no job ever leaves a spool file in the temporary folder.
TEST_F(CupsPrinter, JobsToAStoppedSchedulerLeaveNoThreadOrSpoolFile)
{
    OwnTempFolder tmp;
    startJob(QStringLiteral("before the stop"));
    ASSERT_EQ(failureOf([] { Printer().EndDoc(); }).first, 0);
    ASSERT_TRUE(cups->waitForOutput()) << qPrintable(cups->errorLog());
    int before = 0;
    // The finished job's worker may take a moment to go.
    waitUntil([&] { const int n = threadCount(); const bool same = n == before; before = n; return same; }, 2000);

    cups->pause();
    for (int i = 0; i < 2; ++i) {
        startJob(QStringLiteral("never printed"));
        EXPECT_TRUE(spoolFiles(tmp.path()).isEmpty()) << qPrintable(spoolFiles(tmp.path()).join(' '));
        const auto [number, description] = failureOf([] { Printer().EndDoc(); });
        EXPECT_EQ(number, 482);
        EXPECT_TRUE(description.contains("did not answer")) << qPrintable(description);
    }
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= before; }, 2000)) << threadCount() << " threads, " << before << " before";
    EXPECT_TRUE(spoolFiles(tmp.path()).isEmpty()) << qPrintable(spoolFiles(tmp.path()).join(' '));
}

// Run as a child process by the next test: makes the queue's printer, says so, and prints when it
// is told to.
TEST(CupsPrinterChild, DISABLED_PrintsWhenTold)
{
    useSystemPrinters();
    ASSERT_EQ(Printer().DeviceName(), kQueue);
    std::puts("ready");
    std::fflush(stdout);
    char line[16];
    ASSERT_TRUE(std::fgets(line, sizeof line, stdin));
    Printer().Print(QStringLiteral("from the child"));
    Printer().EndDoc();
}

// A program that ends while its job waits for a stopped scheduler leaves no spool file, not even
// when it is killed.
TEST_F(CupsPrinter, ProgramThatEndsWhileItsJobWaitsLeavesNoSpoolFile)
{
    const QString tmp = testenv::makeTempSubdir(QStringLiteral("child-tmp"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CupsPrinterChild.DISABLED_PrintsWhenTold"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray said;
    ASSERT_TRUE(waitUntil([&] { child.waitForReadyRead(50); said += child.readAllStandardOutput(); return said.contains("ready\n"); }, 30000))
        << said.constData();
    cups->pause();
    child.write("go\n");
    child.waitForBytesWritten(1000);
    // The child's job is open and waits for the scheduler now.
    QThread::msleep(1500);
    EXPECT_EQ(child.state(), QProcess::Running);
    EXPECT_TRUE(spoolFiles(tmp).isEmpty()) << qPrintable(spoolFiles(tmp).join(' '));
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(5000);
    cups->resume();
    EXPECT_TRUE(spoolFiles(tmp).isEmpty()) << qPrintable(spoolFiles(tmp).join(' '));
}

// A queue's printer starts with the queue's own default paper and orientation (the scheduler's
// machine paper is A4), and a job that nobody set up prints on them.
TEST_F(CupsPrinter, PrinterStartsWithTheQueuesOwnPaperAndOrientation)
{
    struct Case {
        const char* name;
        QString key, value;
        int paper;
        int orientation;
        int width;
    };
    const Case cases[] = {
        {"the queue as made: Letter", {}, {}, 1, 1, 12240},
        {"A4", QStringLiteral("PageSize"), QStringLiteral("A4"), 9, 1, 11906},
        {"landscape", QStringLiteral("orientation-requested-default"), QStringLiteral("4"), 1, 2, 15840},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(cups->setQueueDefault(QStringLiteral("PageSize"), QStringLiteral("Letter")));
        if (!c.key.isEmpty()) {
            ASSERT_TRUE(cups->setQueueDefault(c.key, c.value)) << c.name;
        }
        useSystemPrinters();
        EXPECT_EQ(Printer().PaperSize(), c.paper) << c.name;
        EXPECT_EQ(Printer().Orientation(), c.orientation) << c.name;
        EXPECT_EQ(Printer().Width(), c.width) << c.name;
        // A printer made current again starts on them too.
        SetPrinter(0);
        EXPECT_EQ(Printer().PaperSize(), c.paper) << c.name;
        if (!c.key.isEmpty())
            continue;
        startJob(QStringLiteral("on the queue's paper"));
        EXPECT_EQ(failureOf([] { Printer().EndDoc(); }).first, 0);
        ASSERT_TRUE(cups->waitForOutput()) << qPrintable(cups->errorLog());
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {cups->outputFile()});
        info.waitForFinished(20000);
        EXPECT_TRUE(info.readAllStandardOutput().contains("612 x 792")) << c.name;
    }
}
