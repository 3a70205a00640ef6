// The printers of a CUPS scheduler of the test's own (one queue whose device writes a file): a job
// that goes out, and the ways a job does not: a queue that refuses jobs, a queue deleted after the
// printers were listed, a scheduler that stops answering before or after the listing or in the
// middle of a document, an answer to the document that comes late, is cut off or never comes (a
// proxy of the tests' own between the printer and the scheduler), a scheduler killed and started
// again, a slow upload. Either a job printed and its end said nothing, or its end failed and it
// did not print. The queue's own defaults.
#include "platform/printing/Printer.h"

#include "platform/runtime/Errors.h"
#include "tests/support/CupsScheduler.h"
#include "tests/support/FullDisk.h"
#include "tests/support/IppProxy.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <cups/ipp.h>

#include <csignal>
#include <unistd.h>
#include <cstdio>
#include <memory>
#include <thread>

using namespace platform::printing;
using platform::runtime::RuntimeError;

namespace {

const QString kQueue = QStringLiteral("KestraneFile");

// The bounds of the scheduler and the kept cancels go back to their start after every test.
const bool kBoundsReset = testenv::addStateReset([] {
    setSchedulerBounds({});
    dropKeptCancels();
});

// Short bounds for the tests that wait for their end: two seconds of silence.
SchedulerBounds shortBounds()
{
    SchedulerBounds bounds;
    bounds.silenceMs = 2000;
    return bounds;
}

// The descriptors the process holds open.
QStringList descriptors(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}
int openDescriptors() { return int(descriptors(QStringLiteral("/proc/self/fd")).size()); }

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
        // The answer to the first question about the job's state comes this late, saying this state
        // (0: the true one).
        int stateLateMs = 0;
        int stateSaid = 0;
    };
    const Case cases[] = {
        {"answer within the bound", Fault::Late, 1000, false, Outcome::Printed},
        {"answer 7 s late", Fault::Late, 7000, false, Outcome::Either},
        {"answer 4.5 s late", Fault::Late, 4500, false, Outcome::Either},
        {"connection cut after the document", Fault::Cut, 0, false, Outcome::Either},
        {"document swallowed", Fault::Swallow, 0, false, Outcome::Failed},
        {"scheduler stopped in the middle of the document", Fault::Swallow, 0, true, Outcome::Failed},
        // The job completes while the answer is on its way: the cancel that follows is refused as too
        // late, which says that it printed.
        {"answer cut, the job's state told 1.5 s late", Fault::Cut, 0, false, Outcome::Either, 1500},
        {"answer cut, the job said processing and completed before the cancel", Fault::Cut, 0, false, Outcome::Either,
         1500, IPP_JSTATE_PROCESSING},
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
        // Once the document goes: the questions before it are not the settling's.
        if (c.stateLateMs)
            proxy->onDocument([&c, p = proxy.get()] { p->delayAnswers(IPP_OP_GET_JOB_ATTRIBUTES, c.stateLateMs, 1, c.stateSaid); });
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
            // No bare status word of the scheduler's stands for the reason.
            EXPECT_TRUE(description.startsWith(QLatin1String("The "))) << c.name << ": " << qPrintable(description);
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
    // The child's job waits for the scheduler once the child holds its spool file, without a name.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(child.processId());
    const auto holdsNamelessSpool = [&] {
        for (const QString& fd : descriptors(fds)) {
            char target[4096];
            const ssize_t n = ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), target, sizeof target);
            const QByteArray link(target, n > 0 ? int(n) : 0);
            if (link.contains("kestrane-job-") && link.endsWith(" (deleted)"))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(holdsNamelessSpool, 20000));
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

// The scheduler is killed as it answers the document (the answer never reaches the printer) while
// its queue holds the job without printing it. Started again within the bound, it is tried again
// until it answers: the job is cancelled there, and its end fails for good. Still gone at the end of
// the bound, the failure says the job may still print, and the cancel is kept: it goes out as soon
// as the scheduler is back, before the queue prints anything.
TEST_F(CupsPrinter, SchedulerThatIsKilledAndStartedAgainGetsTheCancel)
{
    struct Case {
        const char* name;
        bool backWithinTheBound;
    };
    for (const Case c : {Case{"back within the bound", true}, Case{"back after the bound", false}}) {
        if (!cups)
            cups = std::make_unique<testenv::CupsScheduler>(kQueue);
        ASSERT_TRUE(cups->isRunning()) << c.name;
        setSchedulerBounds(shortBounds());
        auto proxy = std::make_unique<testenv::IppProxy>(cups->server());
        useSystemPrinters();
        ASSERT_TRUE(cups->stopQueue()) << c.name;
        startJob(QStringLiteral("the killed scheduler's job"));
        proxy->setFault(testenv::IppProxy::Fault::Cut);
        std::thread restarter;
        proxy->onDocumentAnswer([&, s = cups.get()] {
            s->kill();
            if (c.backWithinTheBound)
                restarter = std::thread([s] {
                    QThread::msleep(600);
                    s->restart(true);
                });
        });
        QElapsedTimer took;
        took.start();
        const auto [number, description] = failureOf([] { Printer().EndDoc(); });
        const qint64 ms = took.elapsed();
        if (restarter.joinable())
            restarter.join();
        proxy->onDocumentAnswer({});
        EXPECT_EQ(number, 482) << c.name;
        if (c.backWithinTheBound) {
            // Settled by the scheduler's own word once it was back, not given up at the first refusal.
            EXPECT_GE(ms, 600) << c.name;
            EXPECT_FALSE(description.contains("may still print")) << c.name << ": " << qPrintable(description);
            EXPECT_EQ(keptCancelCount(), 0) << c.name;
        } else {
            EXPECT_TRUE(description.contains("may still print")) << c.name << ": " << qPrintable(description);
            EXPECT_EQ(keptCancelCount(), 1) << c.name;
            ASSERT_TRUE(cups->restart(true)) << c.name;
            EXPECT_TRUE(waitUntil([] { return keptCancelCount() == 0; }, 15000)) << c.name;
        }
        ASSERT_TRUE(cups->startQueue()) << c.name;
        QThread::msleep(1500);
        EXPECT_TRUE(cups->pendingJobs().isEmpty()) << c.name << ": " << qPrintable(cups->pendingJobs());
        EXPECT_FALSE(testenv::documentText(cups->outputFile()).contains("killed scheduler")) << c.name;
        proxy.reset();
        resetPrinters();
        cups.reset();
    }
}

// A kept cancel is for the job it was kept for: the scheduler started anew with no jobs gives its
// job number to another client's job, which the cancel leaves alone, and the cancel is forgotten.
TEST_F(CupsPrinter, KeptCancelIsForOurOwnJobAlone)
{
    setSchedulerBounds(shortBounds());
    testenv::IppProxy proxy(cups->server());
    startJob(QStringLiteral("our job"));
    // The document never arrives, and the scheduler cannot be reached from then on.
    proxy.setFault(testenv::IppProxy::Fault::Swallow);
    proxy.onDocument([&] { proxy.setRefusing(true); });
    const auto [number, description] = failureOf([] { Printer().EndDoc(); });
    proxy.onDocument({});
    EXPECT_EQ(number, 482);
    EXPECT_TRUE(description.contains("may still print")) << qPrintable(description);
    ASSERT_EQ(keptCancelCount(), 1);

    ASSERT_TRUE(cups->restart(false));
    ASSERT_TRUE(cups->stopQueue());
    ASSERT_EQ(cups->submitOtherJob(), 1);
    proxy.setFault(testenv::IppProxy::Fault::None);
    proxy.setRefusing(false);
    EXPECT_TRUE(waitUntil([] { return keptCancelCount() == 0; }, 15000));
    EXPECT_TRUE(cups->pendingJobs().contains(kQueue + "-1")) << qPrintable(cups->jobs());
}

// A document that goes to the scheduler slowly but steadily (150 kB a second through the proxy, for
// some three seconds, here with a second and a half of silence allowed) prints: each chunk the scheduler takes starts
// the wait again. The overall limit still ends an upload that would go on too long, and that job
// does not print.
TEST_F(CupsPrinter, AnUploadThatKeepsMovingIsNotASilentScheduler)
{
    // A picture of noise, which no compression makes small.
    QImage noise(600, 600, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    struct Case {
        const char* name;
        int limitMs;
        bool prints;
    };
    for (const Case c : {Case{"within the limit", 60000, true}, Case{"beyond the limit", 2000, false}}) {
        if (!cups)
            cups = std::make_unique<testenv::CupsScheduler>(kQueue);
        ASSERT_TRUE(cups->isRunning()) << c.name;
        SchedulerBounds bounds;
        bounds.silenceMs = 1500;
        bounds.jobLimitMs = c.limitMs;
        setSchedulerBounds(bounds);
        auto proxy = std::make_unique<testenv::IppProxy>(cups->server());
        useSystemPrinters();
        startJob(QStringLiteral("a long upload"));
        Printer().PaintPicture(noise, 1440, 2880);
        proxy->setUploadRate(150 * 1000);
        QElapsedTimer took;
        took.start();
        const auto [number, description] = failureOf([] { Printer().EndDoc(); });
        const qint64 ms = took.elapsed();
        proxy->setUploadRate(0);
        if (c.prints) {
            EXPECT_EQ(number, 0) << c.name << ": " << qPrintable(description);
            // The upload outlasted the silence bound.
            EXPECT_GT(ms, 3 * bounds.silenceMs / 2) << c.name;
            EXPECT_TRUE(cups->waitForOutput(30000)) << c.name;
            EXPECT_TRUE(testenv::documentText(cups->outputFile()).contains("a long upload")) << c.name;
        } else {
            EXPECT_EQ(number, 482) << c.name;
            EXPECT_TRUE(description.contains("within 2 seconds")) << c.name << ": " << qPrintable(description);
            QThread::msleep(1000);
            EXPECT_TRUE(cups->pendingJobs().isEmpty()) << c.name << ": " << qPrintable(cups->pendingJobs());
            EXPECT_FALSE(QFileInfo::exists(cups->outputFile()) && QFileInfo(cups->outputFile()).size() > 0) << c.name;
        }
        proxy.reset();
        resetPrinters();
        cups.reset();
    }
}

// Jobs that fail leave no descriptor open: neither one the scheduler refused nor one whose spool
// file could not be written (the temporary folder on a full disk).
TEST_F(CupsPrinter, FailedJobsLeaveNoDescriptorOpen)
{
    testenv::FullDisk disk;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    };
    const Case cases[] = {
        {"refused by the queue", [&] { ASSERT_TRUE(cups->rejectJobs()); }, [] {}},
        {"spool file on a full disk",
         [&] {
             qputenv("TMPDIR", disk.path().toLocal8Bit());
             disk.fill();
         },
         [&] {
             disk.release();
             qputenv("TMPDIR", savedTmp);
         }},
    };
    for (const Case& c : cases) {
        const auto failedPrint = [&] {
            c.breakIt();
            startJob(QStringLiteral("never printed"));
            for (int i = 0; i < 20; ++i)
                Printer().Print(QStringLiteral("a line of the job that does not go out"));
            const int number = failureOf([] { Printer().EndDoc(); }).first;
            c.mendIt();
            return number;
        };
        // The first failure opens what stays open (fonts, the scheduler's listing).
        ASSERT_EQ(failedPrint(), 482) << c.name;
        const int before = openDescriptors();
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(failedPrint(), 482) << c.name;
        EXPECT_TRUE(waitUntil([&] { return openDescriptors() <= before; }, 3000))
            << c.name << ": " << openDescriptors() << " open, " << before << " before";
    }
}
