#include "tests/support/CupsScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

namespace {

// A TCP port on the loopback that nobody listens on now.
int freePort()
{
    // Binding to port 0 lets the kernel pick an unused loopback port, and getsockname reads it
    // back. The socket is closed so that cupsd can bind the port itself; 0 comes back when either
    // call fails.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    // True only when the file opened and every UTF-8 byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// Runs a CUPS command and waits for it; its output and exit code.
int run(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    // Merged channels put stderr into the output as well, so failure messages reach the caller.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // -1 when the tool does not finish within 20 s or cannot start; a crash also gives -1.
    if (!p.waitForFinished(20000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A printer that takes PDF, Letter or A4.
const char* const kFilePrinterPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KFILE.PPD"
*Manufacturer: "Test"
*Product: "(File)"
*ModelName: "File printer"
*ShortNickName: "File printer"
*NickName: "File printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-pdf 0 -"
*OpenUI *PageSize: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter: "18 36 594 756"
*ImageableArea A4: "18 36 577 806"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
*PaperDimension A4: "595 842"
)PPD";

} // namespace

struct CupsScheduler::Impl {
    // Below /tmp and open to all: the scheduler's own helpers run as another user.
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/kestrane-cups-XXXXXX")};
    QString server;
    QString queue;
    QString output;
    // Atomic because kill and restart may run on another thread; 0 means no scheduler process is
    // held.
    std::atomic<pid_t> pid{0};
    // Set only at the end of a fully successful constructor.
    bool running = false;
    QByteArray savedServer;
    // Tells an unset CUPS_SERVER apart from an empty one, so the destructor can unset it rather
    // than set it to empty.
    bool hadServer = false;
    // Path of the papersize file, handed to each launch through PAPERCONF in the child's
    // environment.
    QByteArray paperConf;

    // The scheduler in a process group of its own, so that killing it takes its helpers along.
    void launch()
    {
        // The paths are built before fork, so the child only calls setpgid, setenv and exec.
        const QByteArray conf = (root.path() + QStringLiteral("/etc/cupsd.conf")).toLocal8Bit();
        const QByteArray files = (root.path() + QStringLiteral("/etc/cups-files.conf")).toLocal8Bit();
        const pid_t child = fork();
        if (child == 0) {
            // The child leads a new group whose id equals its pid, so kill(-pid) reaches every
            // helper it starts.
            setpgid(0, 0);
            setenv("PAPERCONF", paperConf.constData(), 1);
            // -f keeps cupsd in the foreground, so the pid stays the scheduler's own and waitpid
            // can reap it.
            execlp("cupsd", "cupsd", "-f", "-c", conf.constData(), "-s", files.constData(), static_cast<char*>(nullptr));
            // Reached only if exec fails; _exit skips the parent's atexit handlers and the
            // destructors copied into the child.
            _exit(127);
        }
        pid = child;
    }

    // The scheduler answers a request about its queue.
    bool answers() const
    {
        const QByteArray host = server.section(QLatin1Char(':'), 0, 0).toLatin1();
        const int port = server.section(QLatin1Char(':'), 1).toInt();
        http_t* http = httpConnect2(host.constData(), port, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
        if (!http)
            return false;
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", port, "/printers/%s",
                         queue.toUtf8().constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        // A 2 s timeout makes a stopped (SIGSTOP) scheduler give a null answer instead of
        // blocking.
        httpSetTimeout(http, 2.0, nullptr, nullptr);
        ipp_t* answer = cupsDoRequest(http, request, "/");
        // IPP status codes up to OK_EVENTS_COMPLETE are successes; a null answer counts as no
        // answer.
        const bool ok = answer && ippGetStatusCode(answer) <= IPP_STATUS_OK_EVENTS_COMPLETE;
        ippDelete(answer);
        httpClose(http);
        return ok;
    }
};

CupsScheduler::CupsScheduler(const QString& queueName) : d(std::make_unique<Impl>())
{
    const QString dir = d->root.path();
    // The root gets mode 0755 and each subdirectory 0777, so helpers running as another user can
    // traverse and write.
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                     | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(dir, all);
    for (const char* sub : {"etc", "spool", "spool/tmp", "cache", "state", "log", "out"}) {
        QDir(dir).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(dir + QLatin1Char('/') + QString::fromLatin1(sub), all | QFileDevice::WriteGroup
                                                                                       | QFileDevice::WriteOther);
    }
    const int port = freePort();
    d->server = QStringLiteral("127.0.0.1:%1").arg(port);
    d->output = dir + QStringLiteral("/out/job.pdf");
    d->queue = queueName;

    writeFile(dir + QStringLiteral("/etc/cupsd.conf"), QStringLiteral(
        "LogLevel info\n"
        // Job records are written at once, not on the next tidy-up, so a test can read them.
        "DirtyCleanInterval 0\n"
        "Listen 127.0.0.1:%1\n"
        "Browsing No\n"
        "WebInterface No\n"
        "DefaultAuthType None\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n").arg(port));
    // FileDevice lets a queue write into a file; the scheduler's helpers run as lp, never as root.
    writeFile(dir + QStringLiteral("/etc/cups-files.conf"), QStringLiteral(
        "FileDevice Yes\n"
        "ServerRoot %1/etc\n"
        "RequestRoot %1/spool\n"
        "TempDir %1/spool/tmp\n"
        "CacheDir %1/cache\n"
        "StateDir %1/state\n"
        "ErrorLog %1/log/error_log\n"
        "AccessLog %1/log/access_log\n"
        "PageLog %1/log/page_log\n"
        "Sandboxing Relaxed\n").arg(dir));

    // The machine's own paper, as the scheduler sees it, is not the queue's.
    writeFile(dir + QStringLiteral("/etc/papersize"), QStringLiteral("a4\n"));
    const QByteArray paperConf = (dir + QStringLiteral("/etc/papersize")).toLocal8Bit();

    // Must be stored before launch, because the forked child reads it.
    d->paperConf = paperConf;
    d->launch();

    // The tests' printing goes to this scheduler: the environment for helper programs, the library's
    // own setting for this process (it keeps the server it found first).
    d->hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    d->savedServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", d->server.toLatin1());
    cupsSetServer(d->server.toLatin1().constData());

    // Polls every 100 ms for up to 20 s; status keeps the last lpstat output for the failure
    // message.
    QDeadlineTimer deadline(20000);
    QString status;
    while (!deadline.hasExpired()) {
        if (run(QStringLiteral("lpstat"), {QStringLiteral("-h"), d->server, QStringLiteral("-r")}, &status) == 0
            && status.contains(QLatin1String("is running")))
            break;
        QThread::msleep(100);
    }
    // On an early return, running stays false but pid is set, so the destructor still stops the
    // scheduler.
    if (!status.contains(QLatin1String("is running"))) {
        std::fprintf(stderr, "cups: the scheduler did not come up: %s\n%s\n", qPrintable(status), qPrintable(errorLog()));
        return;
    }
    // The queue's driver passes the PDF it is given through the scheduler's PDF filter unchanged in
    // content, so the file holds what the program printed.
    const QString ppd = dir + QStringLiteral("/etc/file-printer.ppd");
    writeFile(ppd, QString::fromLatin1(kFilePrinterPpd));
    QString out;
    // -E enables the queue and makes it accept jobs, and -v sends output to the file URI.
    const int rc = run(QStringLiteral("lpadmin"),
                       {QStringLiteral("-h"), d->server, QStringLiteral("-p"), queueName, QStringLiteral("-E"),
                        QStringLiteral("-v"), QStringLiteral("file://") + d->output, QStringLiteral("-P"), ppd},
                       &out);
    if (rc != 0) {
        std::fprintf(stderr, "cups: lpadmin failed: %s\n", qPrintable(out));
        return;
    }
    // Its exit code is not checked; running is set regardless.
    run(QStringLiteral("lpadmin"), {QStringLiteral("-h"), d->server, QStringLiteral("-d"), queueName});
    d->running = true;
}

CupsScheduler::~CupsScheduler()
{
    if (d->pid > 0) {
        ::kill(d->pid, SIGCONT);
        ::kill(d->pid, SIGTERM);
        // SIGTERM goes only to the scheduler itself, not to its process group; waitpid reaps it.
        waitpid(d->pid, nullptr, 0);
    }
    if (d->hadServer)
        qputenv("CUPS_SERVER", d->savedServer);
    else
        qunsetenv("CUPS_SERVER");
    // A null server returns the library to its default lookup, which now sees the restored
    // environment.
    cupsSetServer(nullptr);
}

bool CupsScheduler::isRunning() const { return d->running; }
QString CupsScheduler::server() const { return d->server; }
QString CupsScheduler::outputFile() const { return d->output; }

bool CupsScheduler::waitForOutput(int ms) const
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // Lets the program under test keep working while the loop waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QString jobs;
        run(QStringLiteral("lpstat"), {QStringLiteral("-h"), d->server, QStringLiteral("-o")}, &jobs);
        // lpstat -o lists only unfinished jobs. jobs stays empty when lpstat times out, and that
        // also counts as no job left.
        if (jobs.trimmed().isEmpty() && QFileInfo(d->output).size() > 0)
            return true;
        QThread::msleep(100);
    }
    return false;
}

QString CupsScheduler::errorLog() const
{
    QFile f(d->root.path() + QStringLiteral("/log/error_log"));
    // Empty when the log does not exist yet.
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

void CupsScheduler::pause()
{
    if (d->pid > 0)
        ::kill(d->pid, SIGSTOP);
}

void CupsScheduler::resume()
{
    if (d->pid > 0)
        ::kill(d->pid, SIGCONT);
}

void CupsScheduler::kill()
{
    if (d->pid <= 0)
        return;
    ::kill(-d->pid, SIGKILL);
    ::kill(d->pid, SIGKILL);
    waitpid(d->pid, nullptr, 0);
    // Resetting to 0 makes pause, resume, a second kill and the destructor do nothing.
    d->pid = 0;
}

bool CupsScheduler::restart(bool keepJobs)
{
    kill();
    if (!keepJobs) {
        QDir spool(d->root.path() + QStringLiteral("/spool"));
        // Removes the spool's files, not its subdirectories such as spool/tmp. With job.cache gone
        // too, the new scheduler knows no jobs and numbers from 1 again.
        for (const QString& name : spool.entryList(QDir::Files | QDir::Hidden))
            spool.remove(name);
        QFile::remove(d->root.path() + QStringLiteral("/cache/job.cache"));
    }
    // Reuses the same configuration files and papersize, so the port stays the same.
    d->launch();
    QDeadlineTimer deadline(20000);
    // Waits up to 20 s, checking every 50 ms, for a successful IPP reply about the queue.
    while (!deadline.hasExpired()) {
        if (d->answers())
            return true;
        QThread::msleep(50);
    }
    return false;
}

int CupsScheduler::submitOtherJob()
{
    // Written under out/, which is world-writable, so the scheduler's helpers can read it.
    const QString file = d->root.path() + QStringLiteral("/out/other-client.txt");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write("another client's job\n") <= 0)
        return 0;
    f.close();
    QString out;
    if (run(QStringLiteral("lp"), {QStringLiteral("-h"), d->server, QStringLiteral("-d"), d->queue,
                                   QStringLiteral("-t"), QStringLiteral("other-client"), file}, &out) != 0)
        return 0;
    // "request id is KestraneFile-1 (1 file(s))"
    const qsizetype dash = out.indexOf(d->queue + QLatin1Char('-'));
    // For queue "Q" and output "request id is Q-7 (1 file(s))", mid skips past "Q-" to "7 (1
    // file(s))", and section takes "7". The result is 0 when "Q-" is absent.
    return dash < 0 ? 0 : out.mid(dash + d->queue.size() + 1).section(QLatin1Char(' '), 0, 0).toInt();
}

bool CupsScheduler::rejectJobs()
{
    // Each of these queue commands reports true only when the tool exits with 0.
    return run(QStringLiteral("cupsreject"), {QStringLiteral("-h"), d->server, d->queue}) == 0;
}

bool CupsScheduler::stopQueue()
{
    return run(QStringLiteral("cupsdisable"), {QStringLiteral("-h"), d->server, d->queue}) == 0;
}

bool CupsScheduler::startQueue()
{
    return run(QStringLiteral("cupsenable"), {QStringLiteral("-h"), d->server, d->queue}) == 0;
}

bool CupsScheduler::deleteQueue()
{
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-h"), d->server, QStringLiteral("-x"), d->queue}) == 0;
}

bool CupsScheduler::setQueueDefault(const QString& key, const QString& value)
{
    // For example, key "media" and value "A4" give "-o media=A4".
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-h"), d->server, QStringLiteral("-p"), d->queue,
                                           QStringLiteral("-o"), key + QLatin1Char('=') + value}) == 0;
}

QString CupsScheduler::pendingJobs() const
{
    QString list;
    // -o without -W lists only jobs that have not completed.
    run(QStringLiteral("lpstat"), {QStringLiteral("-h"), d->server, QStringLiteral("-o")}, &list);
    return list.trimmed();
}

QString CupsScheduler::jobs() const
{
    QString list;
    // -W all adds completed jobs as well.
    run(QStringLiteral("lpstat"), {QStringLiteral("-h"), d->server, QStringLiteral("-W"), QStringLiteral("all"),
                                   QStringLiteral("-o")}, &list);
    return list.trimmed();
}

QByteArray CupsScheduler::jobRecords() const
{
    QByteArray records;
    const QDir spool(d->root.path() + QStringLiteral("/spool"));
    // The names of CUPS spool control files start with "c"; their contents are concatenated, and
    // unreadable files are skipped.
    for (const QString& name : spool.entryList({QStringLiteral("c*")}, QDir::Files)) {
        QFile f(spool.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            records += f.readAll();
    }
    return records;
}

QString documentText(const QString& file)
{
    QString text;
    // "-" sends the text to stdout. Because the channels are merged, any stderr lines from a
    // successful run also end up in the text.
    if (run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}, &text) != 0)
        return {};
    return text;
}

} // namespace testenv
