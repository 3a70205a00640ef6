#include "platform/printing/Printer.h"

#include "platform/forms/Internal.h"
#include "platform/forms/Picture.h"
#include "platform/printing/PrinterSettings.h"
#include "platform/printing/WinIni.h"
#include "platform/runtime/Errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>

#include <cups/cups.h>

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace platform::printing {

using runtime::raiseError;

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kPdfMarginPoints = 18.0;   // a quarter inch on every side
constexpr int kPdfResolution = 600;

bool lessByName(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// How long the interface thread waits for the print scheduler while it lists its queues or tells
// of one. A scheduler that runs answers within milliseconds; one that is stopped or wedged would
// otherwise hold the caller for minutes.
constexpr int kCupsAnswerMs = 2000;

QString schedulerSilent()
{
    return QStringLiteral("The print scheduler did not answer in time.");
}

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a job's hand-over to the scheduler may take. It ends once the scheduler has been silent
// for the silence bound, counted from the start and again from each chunk of the document the
// scheduler takes, so a long upload that keeps moving goes on; and at the latest at the overall
// limit. A fixed bound (the listing, a queue's details) is one whose silence ends at its limit.
// The interface thread and a job's worker share it: the interface thread abandons it when it stops
// waiting, and every wait of the worker ends then.
class CupsBound {
public:
    CupsBound(milliseconds silence, milliseconds limit)
        : m_silence(silence), m_limitLength(limit), m_limit(Clock::now() + limit),
          m_lastMove(Clock::now().time_since_epoch().count())
    {
    }
    explicit CupsBound(milliseconds fixed) : CupsBound(fixed, fixed) {}

    // The scheduler took a chunk of the document.
    void moved() { m_lastMove.store(Clock::now().time_since_epoch().count()); }
    Clock::time_point end() const
    {
        return std::min(Clock::time_point(Clock::duration(m_lastMove.load())) + m_silence, m_limit);
    }
    // The bound ended at its overall limit, not by the scheduler's silence.
    bool endedAtLimit() const { return end() >= m_limit; }
    milliseconds silence() const { return m_silence; }
    milliseconds limitLength() const { return m_limitLength; }
    void abandon() { m_abandoned.store(true); }
    bool abandoned() const { return m_abandoned.load(); }

private:
    milliseconds m_silence;
    milliseconds m_limitLength;
    Clock::time_point m_limit;
    std::atomic<Clock::rep> m_lastMove;
    std::atomic<bool> m_abandoned{false};
};

// How much earlier than the interface thread's end of a bound a worker's waits end, so that the
// worker has returned by then.
constexpr milliseconds kCupsSlack(200);

// The interface thread lets the window events run (paints, timers; no input) every so often while
// it waits for a job, so that its wait window stays painted through a long upload. Not inside the
// toolkit's own handling of an event, where a pump could delete what the toolkit still holds, and
// not in a second job's wait that such events started.
constexpr milliseconds kPumpPeriod(50);
int& pumpingWaits()
{
    static int depth = 0;
    return depth;
}

bool mayPumpEvents()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() && pumpingWaits() == 0
           && !forms::internal::insideToolkitEvent();
}

// Runs `work` (calls into CUPS, which wait as long as the scheduler makes them) on a thread of its
// own and waits while the bound lasts. Nothing when it has not finished by then: the bound is
// abandoned, the thread is left to finish on its own, and its result goes with it. What the work
// raised is raised here. With `pump`, the window events run meanwhile (mayPumpEvents).
template <typename T>
std::optional<T> withinCupsBound(std::function<T()> work, const std::shared_ptr<CupsBound>& bound, bool pump = false)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::optional<T> result;
        std::exception_ptr failure;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work = std::move(work)] {
        std::optional<T> value;
        std::exception_ptr failure;
        try {
            value.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(shared->mutex);
        shared->result = std::move(value);
        shared->failure = failure;
        shared->finished = true;
        shared->done.notify_all();
    }).detach();

    pump = pump && mayPumpEvents();
    if (pump)
        ++pumpingWaits();
    std::unique_lock lock(shared->mutex);
    while (!shared->finished) {
        const Clock::time_point now = Clock::now();
        const Clock::time_point end = bound->end();
        if (now >= end)
            break;
        const Clock::duration step = pump ? std::min<Clock::duration>(end - now, kPumpPeriod) : end - now;
        if (shared->done.wait_for(lock, step, [&] { return shared->finished; }))
            break;
        if (pump) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            lock.lock();
        }
    }
    const bool finished = shared->finished;
    lock.unlock();
    if (pump)
        --pumpingWaits();
    if (!finished) {
        bound->abandon();
        return std::nullopt;
    }
    if (shared->failure)
        std::rethrow_exception(shared->failure);
    return std::move(shared->result);
}

template <typename T>
std::optional<T> withinCupsBound(std::function<T()> work, int ms = kCupsAnswerMs)
{
    return withinCupsBound<T>(std::move(work), std::make_shared<CupsBound>(milliseconds(ms)));
}

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppAnswer = std::unique_ptr<ipp_t, IppDelete>;

// A scheduler as the layer reaches it: its host (or socket) and port, as libcups names them for
// this thread now. A job remembers the scheduler it was made on.
struct Scheduler {
    QByteArray host;
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;

    static Scheduler current() { return {QByteArray(cupsServer()), ippPort(), cupsEncryption()}; }
    bool operator==(const Scheduler& other) const { return host == other.host && port == other.port; }
};

// A connection of the layer's own to a scheduler: every wait on it ends by its deadline (the
// bound's end, less `early`), or as soon as its bound is abandoned. libcups' default connection
// waits as long as the scheduler makes it, so no call of a job goes over that one.
class SchedulerConnection {
public:
    SchedulerConnection(Scheduler scheduler, CupsBound& bound, Clock::duration early = kCupsSlack)
        : m_scheduler(std::move(scheduler)), m_bound(bound), m_early(early)
    {
        reconnect();
    }
    ~SchedulerConnection() { close(); }
    SchedulerConnection(const SchedulerConnection&) = delete;
    SchedulerConnection& operator=(const SchedulerConnection&) = delete;

    const Scheduler& scheduler() const { return m_scheduler; }
    Clock::time_point deadline() const { return m_bound.end() - m_early; }
    bool timeIsUp() const { return Clock::now() >= deadline() || m_bound.abandoned(); }

    // A new connection in place of the old one; false when the scheduler cannot be reached.
    bool reconnect()
    {
        close();
        m_failure.clear();
        const auto left = std::chrono::duration_cast<milliseconds>(deadline() - Clock::now()).count();
        if (left <= 0 || timeIsUp())
            return false;
        m_http = httpConnect2(m_scheduler.host.constData(), m_scheduler.port, nullptr, AF_UNSPEC,
                              m_scheduler.encryption, 1, int(left), nullptr);
        if (!m_http) {
            const int error = errno;
            m_failure = QStringLiteral("The print scheduler cannot be reached: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(error ? error : ECONNREFUSED)));
            return false;
        }
        return true;
    }
    // Opens the connection, trying again after a short pause while the scheduler refuses it (as
    // while it starts again) and the time lasts.
    bool reach()
    {
        while (!isOpen() && !reconnect()) {
            if (!pause())
                return false;
        }
        return true;
    }
    void close()
    {
        if (m_http)
            httpClose(std::exchange(m_http, nullptr));
    }
    // Waits a moment before the next try; false when the time is up by then.
    bool pause(milliseconds length = milliseconds(200))
    {
        const Clock::time_point until = std::min(Clock::now() + length, deadline());
        while (Clock::now() < until && !m_bound.abandoned())
            std::this_thread::sleep_for(std::min<Clock::duration>(until - Clock::now(), milliseconds(20)));
        return !timeIsUp();
    }

    // The connection, each of its waits bounded by the time left. libcups reads the body of an
    // answer with that bound alone, never asking the callback: a short polling period would fail an
    // answer whose body comes a moment after its header, as on a busy machine.
    http_t* http()
    {
        armWaits();
        return m_http;
    }
    bool isOpen() const { return m_http != nullptr; }

    // From now on, a wait that ends finds whether the scheduler took more of what was sent (the
    // end of a document that the system still held when its last chunk was written), which moves
    // the bound on.
    void watchSending()
    {
        m_queued = INT_MAX;
        notePassedOn();
    }

    // A request and the scheduler's answer to it; none when no answer came. A connection that broke
    // (not one whose time ran out) is closed, so the next request reaches for a new one.
    IppAnswer ask(ipp_t* request, const QByteArray& resource = QByteArrayLiteral("/jobs/"))
    {
        if (!m_http) {
            ippDelete(request);
            return nullptr;
        }
        IppAnswer answer(cupsDoRequest(http(), request, resource.constData()));
        if (!answer) {
            m_lostError = httpError(m_http);
            if (!timeIsUp())
                close();
        }
        return answer;
    }

    // Why the connection could not be made, or an answer did not come back.
    QString failure() const
    {
        if (!m_failure.isEmpty())
            return m_failure;
        if (silent())
            return schedulerSilent();
        const QString text = QStringLiteral("The print scheduler's answer did not come back");
        const int error = m_http ? httpError(m_http) : m_lostError;
        return error == 0 ? text + QLatin1Char('.')
                          : text + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    }

private:
    // The connection's wait ran out (or never began): the scheduler did not answer in time.
    bool silent() const { return (m_http && httpError(m_http) == ETIMEDOUT) || timeIsUp(); }
    void notePassedOn()
    {
        int queued = 0;
        if (m_queued < 0 || !m_http || ::ioctl(httpGetFd(m_http), SIOCOUTQ, &queued) != 0)
            return;
        if (queued < m_queued && m_queued != INT_MAX)
            m_bound.moved();
        m_queued = queued;
    }
    // A wait lasts a little over the time left (libcups counts it in whole milliseconds), so the
    // callback at its end finds the time up; one that ended early all the same (the bound moved on
    // meanwhile) waits for the rest.
    void armWaits()
    {
        if (!m_http)
            return;
        const double left = std::chrono::duration<double>(deadline() - Clock::now()).count();
        httpSetTimeout(m_http, std::max(left, 0.0) + 0.002, &SchedulerConnection::keepWaiting, this);
    }
    static int keepWaiting(http_t*, void* data)
    {
        auto* self = static_cast<SchedulerConnection*>(data);
        self->notePassedOn();
        if (self->timeIsUp())
            return 0;
        self->armWaits();
        return 1;
    }

    Scheduler m_scheduler;
    CupsBound& m_bound;
    Clock::duration m_early;
    http_t* m_http = nullptr;
    int m_lostError = 0;
    QString m_failure;
    int m_queued = -1;   // the document's bytes the scheduler had not taken at the last look
};

// A request about a queue (and one of its jobs), from this user.
ipp_t* queueRequest(ipp_op_t operation, const QByteArray& queue, int port, int job = 0)
{
    ipp_t* request = ippNewRequest(operation);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", port, "/printers/%s",
                     queue.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    if (job > 0)
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

QByteArray queueResource(const QByteArray& queue) { return QByteArrayLiteral("/printers/") + queue; }

// The scheduler's name of a queue: the part before an instance name.
QByteArray schedulerQueue(const QString& queue) { return queue.section(QLatin1Char('/'), 0, 0).toUtf8(); }

// What a queue says of itself: its device and its own defaults for a job (0 when it has none).
struct QueueAttributes {
    QString deviceUri;
    QString mediaDefault;
    int orientationDefault = 0;
};

std::optional<QueueAttributes> queueAttributes(SchedulerConnection& connection, const QByteArray& queue)
{
    ipp_t* request = queueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue, connection.scheduler().port);
    static const char* const wanted[] = {"device-uri", "media-default", "orientation-requested-default"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    const IppAnswer answer = connection.ask(request, queueResource(queue));
    if (!answer || ippGetStatusCode(answer.get()) >= IPP_STATUS_REDIRECTION_OTHER_SITE)
        return std::nullopt;
    QueueAttributes attributes;
    if (ipp_attribute_t* a = ippFindAttribute(answer.get(), "device-uri", IPP_TAG_URI))
        attributes.deviceUri = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t* a = ippFindAttribute(answer.get(), "media-default", IPP_TAG_ZERO);
        a && (ippGetValueTag(a) == IPP_TAG_KEYWORD || ippGetValueTag(a) == IPP_TAG_NAME))
        attributes.mediaDefault = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t* a = ippFindAttribute(answer.get(), "orientation-requested-default", IPP_TAG_ENUM))
        attributes.orientationDefault = ippGetInteger(a, 0);
    return attributes;
}

// What the scheduler lists: each queue with its port, and its default queue.
struct CupsListing {
    std::vector<std::pair<QString, QString>> queues;
    QString defaultQueue;
};

CupsListing listCupsQueues()
{
    CupsBound bound{milliseconds(kCupsAnswerMs)};
    CupsListing listing;
    // The queue names come over libcups' default connection (the print engine's own call).
    const QStringList names = QPrinterInfo::availablePrinterNames();
    SchedulerConnection connection(Scheduler::current(), bound);
    for (const QString& name : names) {
        QString port = QStringLiteral("CUPS:");
        if (const auto attributes = queueAttributes(connection, schedulerQueue(name)); attributes && !attributes->deviceUri.isEmpty())
            port = attributes->deviceUri;
        listing.queues.emplace_back(name, port.replace(QLatin1Char(','), QLatin1String("%2C")));
    }
    if (!listing.queues.empty())
        listing.defaultQueue = QPrinterInfo::defaultPrinterName();
    return listing;
}

// ---- a queue's job ---------------------------------------------------------------------------
//
// A job goes to the scheduler when it ends: made (Create-Job), its one document sent, and the
// scheduler's answer to the document read. Either the job printed and its end says nothing, or its
// end fails and the job does not print. A job whose document the scheduler did not take by its own
// word is settled: the scheduler is asked what became of it and it is cancelled where it may still
// print. It counts as printed when the scheduler says it completed (also when a cancel is refused
// because it had), and as failed when the scheduler says it will not print it (cancelled, aborted,
// gone). When neither can be learnt in time, the failure stands and the cancel is kept: it goes
// out as soon as the scheduler answers again.

// The silence bound of a job (the scheduler's silence for this long fails it), the overall limit
// of its hand-over, and how long kept cancels are tried after the last one was kept.
constexpr int kCupsJobMs = 5000;
constexpr int kCupsJobLimitMs = 10 * 60 * 1000;
constexpr int kKeptCancelMs = 10 * 60 * 1000;
// The worker that sends kept cancels tries once a second, at most this many cancels at a time
// (the oldest is given up beyond).
constexpr milliseconds kKeptCancelPause(1000);
constexpr size_t kMaxKeptCancels = 64;

std::atomic<int> g_jobSilenceMs{kCupsJobMs};
std::atomic<int> g_jobLimitMs{kCupsJobLimitMs};
std::atomic<int> g_keptCancelMs{kKeptCancelMs};

// The part of the silence bound kept for settling a job whose document the scheduler did not
// answer: the wait for that answer ends this much before the bound, the settling may use all the
// rest.
Clock::duration settleReserve() { return milliseconds(g_jobSilenceMs.load() / 5); }

QString spanText(milliseconds span)
{
    const long long seconds = std::max<long long>((span.count() + 500) / 1000, 1);
    if (seconds >= 120)
        return QStringLiteral("%1 minutes").arg((seconds + 30) / 60);
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

QString statusWord(ipp_status_t status) { return QString::fromUtf8(ippErrorString(status)); }

// A request the scheduler refused, in the layer's words: the scheduler's own message when it gave
// one, else a sentence for its status, the status word in brackets.
QString refusal(ipp_t* answer)
{
    const ipp_status_t status = ippGetStatusCode(answer);
    const QString word = statusWord(status);
    ipp_attribute_t* said = ippFindAttribute(answer, "status-message", IPP_TAG_TEXT);
    const QString message = said ? QString::fromUtf8(ippGetString(said, 0, nullptr)).trimmed() : QString();
    if (!message.isEmpty() && message != word)
        return QStringLiteral("The print scheduler refused the job: %1").arg(message);
    QString why;
    switch (status) {
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: why = QStringLiteral("busy"); break;
    case IPP_STATUS_ERROR_BAD_REQUEST: why = QStringLiteral("it did not understand the request"); break;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED: why = QStringLiteral("not allowed"); break;
    case IPP_STATUS_ERROR_NOT_FOUND: why = QStringLiteral("the queue does not exist"); break;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: why = QStringLiteral("the queue is not accepting jobs"); break;
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED: why = QStringLiteral("it does not print this kind of document"); break;
    case IPP_STATUS_ERROR_REQUEST_ENTITY: why = QStringLiteral("the job is too large"); break;
    case IPP_STATUS_ERROR_TOO_MANY_JOBS: why = QStringLiteral("too many jobs"); break;
    default:
        if (status >= IPP_STATUS_ERROR_INTERNAL)
            why = QStringLiteral("it failed");
        break;
    }
    return (why.isEmpty() ? QStringLiteral("The print scheduler refused the job.")
                          : QStringLiteral("The print scheduler refused the job: %1.").arg(why))
           + QStringLiteral(" (%1)").arg(word);
}

bool succeeded(ipp_t* answer) { return ippGetStatusCode(answer) <= IPP_STATUS_OK_EVENTS_COMPLETE; }

// A job as the scheduler it was made on knows it: the same number on a scheduler started anew may
// be another job, which its uuid tells apart.
struct JobIdentity {
    Scheduler scheduler;
    QByteArray queue;
    int id = 0;
    QByteArray uuid;   // empty when it could not be learnt
};

// What became of a job: it printed, it will not print (cancelled, aborted, gone), or it may still.
enum class Fate { Printed, WillNotPrint, Open };

// The scheduler's word on a job now; none when no answer came.
std::optional<Fate> lookAtJob(SchedulerConnection& connection, const JobIdentity& job)
{
    ipp_t* request = queueRequest(IPP_OP_GET_JOB_ATTRIBUTES, job.queue, job.scheduler.port, job.id);
    static const char* const wanted[] = {"job-state", "job-uuid"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    const IppAnswer answer = connection.ask(request);
    if (!answer)
        return std::nullopt;
    if (ippGetStatusCode(answer.get()) == IPP_STATUS_ERROR_NOT_FOUND)
        return Fate::WillNotPrint;
    if (!succeeded(answer.get()))
        return Fate::Open;
    if (!job.uuid.isEmpty()) {
        ipp_attribute_t* uuid = ippFindAttribute(answer.get(), "job-uuid", IPP_TAG_URI);
        // The number is another job's now: ours is gone.
        if (!uuid || QByteArray(ippGetString(uuid, 0, nullptr)) != job.uuid)
            return Fate::WillNotPrint;
    }
    ipp_attribute_t* state = ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM);
    switch (state ? ippGetInteger(state, 0) : 0) {
    case IPP_JSTATE_COMPLETED: return Fate::Printed;
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED: return Fate::WillNotPrint;
    default: return Fate::Open;
    }
}

// The uuid of a job just made.
QByteArray jobUuid(SchedulerConnection& connection, const JobIdentity& job)
{
    ipp_t* request = queueRequest(IPP_OP_GET_JOB_ATTRIBUTES, job.queue, job.scheduler.port, job.id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-uuid");
    const IppAnswer answer = connection.ask(request);
    ipp_attribute_t* uuid = answer && succeeded(answer.get()) ? ippFindAttribute(answer.get(), "job-uuid", IPP_TAG_URI) : nullptr;
    return uuid ? QByteArray(ippGetString(uuid, 0, nullptr)) : QByteArray();
}

// The scheduler's answer to cancelling a job.
enum class CancelAnswer { None, Accepted, TooLate, Gone, Refused };

CancelAnswer cancelJob(SchedulerConnection& connection, const JobIdentity& job)
{
    const IppAnswer answer = connection.ask(queueRequest(IPP_OP_CANCEL_JOB, job.queue, job.scheduler.port, job.id));
    if (!answer)
        return CancelAnswer::None;
    switch (ippGetStatusCode(answer.get())) {
    case IPP_STATUS_ERROR_NOT_POSSIBLE: return CancelAnswer::TooLate;   // completed, or already cancelled
    case IPP_STATUS_ERROR_NOT_FOUND: return CancelAnswer::Gone;
    default: return succeeded(answer.get()) ? CancelAnswer::Accepted : CancelAnswer::Refused;
    }
}

// Learns what became of a job, cancelling it while it may still print, for as long as the
// connection's time lasts; a scheduler that refuses the connection meanwhile (as while it starts
// again) is tried again after a short pause. Open when neither could be learnt in time.
Fate settleJob(SchedulerConnection& connection, const JobIdentity& job)
{
    bool cancelled = false;
    for (bool first = true; !connection.timeIsUp(); first = false) {
        if (!first && !connection.pause(milliseconds(cancelled ? 100 : 50)))
            break;
        if (!connection.reach())
            break;
        const std::optional<Fate> fate = lookAtJob(connection, job);
        if (!fate)
            continue;
        if (*fate != Fate::Open)
            return *fate;
        // A cancel accepted takes a moment to stop a job that is printing.
        if (cancelled)
            continue;
        switch (cancelJob(connection, job)) {
        case CancelAnswer::Accepted: cancelled = true; break;
        case CancelAnswer::Gone: return Fate::WillNotPrint;
        case CancelAnswer::Refused: return Fate::Open;
        case CancelAnswer::TooLate:   // the next look says whether it completed
        case CancelAnswer::None: break;
        }
    }
    return Fate::Open;
}

// One round for a kept cancel: true when the job is settled (done, gone, or now cancelled) and the
// cancel can be forgotten.
bool settleKeptCancel(SchedulerConnection& connection, const JobIdentity& job)
{
    const std::optional<Fate> fate = lookAtJob(connection, job);
    if (!fate)
        return false;
    if (*fate != Fate::Open)
        return true;
    switch (cancelJob(connection, job)) {
    case CancelAnswer::Gone: return true;
    case CancelAnswer::Accepted:
    case CancelAnswer::TooLate: {
        const std::optional<Fate> after = lookAtJob(connection, job);
        return after && *after != Fate::Open;
    }
    default: return false;
    }
}

// Cancels kept for jobs whose fate was not learnt in time. A worker of their own tries them once a
// second while the scheduler does not answer, for a while after the last one was kept; the next
// job to a scheduler tries that scheduler's first. Never destroyed: a worker may still run while
// the program ends.
struct KeptCancels {
    std::mutex mutex;
    std::vector<JobIdentity> jobs;
    size_t trying = 0;          // taken out of the list while they are tried
    unsigned generation = 0;    // counts dropKeptCancels, whose cancels are not put back
    bool workerRunning = false;
    Clock::time_point workUntil;
};

// Takes the kept cancels that `mine` picks out of the list while they are tried.
std::pair<std::vector<JobIdentity>, unsigned> takeKeptCancels(KeptCancels& kept, const std::function<bool(const JobIdentity&)>& mine)
{
    const auto others = std::stable_partition(kept.jobs.begin(), kept.jobs.end(), [&](const JobIdentity& job) { return !mine(job); });
    std::vector<JobIdentity> taken(std::make_move_iterator(others), std::make_move_iterator(kept.jobs.end()));
    kept.jobs.erase(others, kept.jobs.end());
    kept.trying += taken.size();
    return {std::move(taken), kept.generation};
}

KeptCancels& keptCancels()
{
    static auto* kept = new KeptCancels;
    return *kept;
}

// Keeps the cancels of these jobs (`tried` of them were taken out of the list in `generation`).
void keepCancels(std::vector<JobIdentity> jobs, size_t tried = 0, std::optional<unsigned> generation = {})
{
    KeptCancels& kept = keptCancels();
    const std::lock_guard lock(kept.mutex);
    kept.trying -= std::min(kept.trying, tried);
    if (jobs.empty() || (generation && *generation != kept.generation))
        return;
    kept.jobs.insert(kept.jobs.end(), std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
    if (kept.jobs.size() > kMaxKeptCancels)
        kept.jobs.erase(kept.jobs.begin(), kept.jobs.end() - kMaxKeptCancels);
    kept.workUntil = Clock::now() + milliseconds(g_keptCancelMs.load());
    if (kept.workerRunning)
        return;
    kept.workerRunning = true;
    std::thread([&kept] {
        for (;;) {
            std::vector<JobIdentity> jobs;
            unsigned generation = 0;
            {
                const std::lock_guard lock(kept.mutex);
                if (kept.jobs.empty() || Clock::now() >= kept.workUntil) {
                    kept.workerRunning = false;
                    return;
                }
                std::tie(jobs, generation) = takeKeptCancels(kept, [](const JobIdentity&) { return true; });
            }
            std::vector<JobIdentity> left;
            for (const JobIdentity& job : jobs) {
                CupsBound bound{milliseconds(kCupsAnswerMs)};
                SchedulerConnection connection(job.scheduler, bound);
                if (!connection.isOpen() || !settleKeptCancel(connection, job))
                    left.push_back(job);
            }
            {
                const std::lock_guard lock(kept.mutex);
                kept.trying -= std::min(kept.trying, jobs.size());
                if (generation == kept.generation)
                    kept.jobs.insert(kept.jobs.begin(), left.begin(), left.end());
            }
            std::this_thread::sleep_for(kKeptCancelPause);
        }
    }).detach();
}

// The kept cancels of this connection's scheduler, tried on it before a new job goes there.
void sendKeptCancels(SchedulerConnection& connection)
{
    KeptCancels& kept = keptCancels();
    std::vector<JobIdentity> mine;
    unsigned generation = 0;
    {
        const std::lock_guard lock(kept.mutex);
        std::tie(mine, generation) = takeKeptCancels(kept, [&](const JobIdentity& job) { return job.scheduler == connection.scheduler(); });
    }
    if (mine.empty())
        return;
    std::vector<JobIdentity> left;
    for (const JobIdentity& job : mine)
        if (connection.timeIsUp() || !settleKeptCancel(connection, job))
            left.push_back(job);
    keepCancels(std::move(left), mine.size(), generation);
}

using JobOptions = QList<QPair<QByteArray, QByteArray>>;

// The scheduler's answer to the end of a document: empty when it says it took the document, else
// why not.
QString documentRefusal(ipp_t* answer)
{
    if (!succeeded(answer))
        return refusal(answer);
    ipp_attribute_t* state = ippFindAttribute(answer, "job-state", IPP_TAG_ENUM);
    switch (state ? ippGetInteger(state, 0) : 0) {
    case IPP_JSTATE_CANCELED: return QStringLiteral("The print scheduler did not take the job: it was cancelled.");
    case IPP_JSTATE_ABORTED: return QStringLiteral("The print scheduler did not take the job: it was aborted.");
    default: return {};
    }
}

// A job's PDF document (read from the descriptor) handed to a queue on connections of the job's
// own: the job, its one document, its end, and where the scheduler did not take the document by
// its own word, the settling. Empty when the job printed or goes on to print, else why not. Every
// wait ends by the bound's end (which each chunk of the document the scheduler takes moves on).
QString sendJob(const QString& queue, int document, const JobOptions& options, CupsBound& bound)
{
    JobIdentity job{Scheduler::current(), schedulerQueue(queue), 0, {}};
    const QByteArray resource = queueResource(job.queue);
    SchedulerConnection connection(job.scheduler, bound, kCupsSlack + settleReserve());
    if (!connection.reach())
        return connection.failure();
    sendKeptCancels(connection);

    std::vector<cups_option_t> opts;
    for (const auto& [key, value] : options)
        opts.push_back(cups_option_t{const_cast<char*>(key.constData()), const_cast<char*>(value.constData())});
    ipp_t* create = queueRequest(IPP_OP_CREATE_JOB, job.queue, job.scheduler.port);
    ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "kestrane");
    cupsEncodeOptions2(create, int(opts.size()), opts.data(), IPP_TAG_OPERATION);
    cupsEncodeOptions2(create, int(opts.size()), opts.data(), IPP_TAG_JOB);
    const IppAnswer created = connection.ask(create, resource);
    // Without an answer the job may be made all the same, but with no document it prints nothing.
    if (!created)
        return connection.failure();
    if (!succeeded(created.get()))
        return refusal(created.get());
    ipp_attribute_t* id = ippFindAttribute(created.get(), "job-id", IPP_TAG_INTEGER);
    job.id = id ? ippGetInteger(id, 0) : 0;
    if (job.id <= 0)
        return QStringLiteral("The print scheduler did not take the job. (%1)").arg(statusWord(ippGetStatusCode(created.get())));
    if (connection.reach())
        job.uuid = jobUuid(connection, job);

    // The document goes in chunks; each one the scheduler takes moves the bound on. A small send
    // buffer makes a chunk taken one that reached the scheduler, not one that the system holds.
    QString failure;
    bool written = connection.reach();
    if (written) {
        const int buffer = 64 * 1024;
        ::setsockopt(httpGetFd(connection.http()), SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
        ipp_t* send = queueRequest(IPP_OP_SEND_DOCUMENT, job.queue, job.scheduler.port, job.id);
        ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, "kestrane");
        ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
        ippAddBoolean(send, IPP_TAG_OPERATION, "last-document", 1);
        written = cupsSendRequest(connection.http(), send, resource.constData(), CUPS_LENGTH_VARIABLE) == HTTP_STATUS_CONTINUE;
        ippDelete(send);
    }
    std::vector<char> chunk(64 * 1024);
    for (off_t at = 0; written && !connection.timeIsUp();) {
        const ssize_t n = ::pread(document, chunk.data(), chunk.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            written = n == 0;
            if (!written)
                failure = QStringLiteral("The job's spool file could not be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
        at += n;
        written = cupsWriteRequestData(connection.http(), chunk.data(), size_t(n)) == HTTP_STATUS_CONTINUE;
        if (written)
            bound.moved();
    }
    if (written && !connection.timeIsUp()) {
        connection.watchSending();
        const IppAnswer answer(cupsGetResponse(connection.http(), resource.constData()));
        if (answer) {
            failure = documentRefusal(answer.get());
            if (failure.isEmpty())
                return {};
        }
    }
    if (failure.isEmpty()) {
        if (bound.endedAtLimit() && Clock::now() >= connection.deadline())
            failure = QStringLiteral("The print scheduler did not take the document within %1.")
                          .arg(spanText(bound.limitLength()));
        else if (!connection.timeIsUp() && !written)
            failure = QStringLiteral("The document did not reach the print scheduler: %1")
                          .arg(connection.isOpen() && httpError(connection.http()) != 0
                                   ? QString::fromLocal8Bit(std::strerror(httpError(connection.http())))
                                   : QStringLiteral("the connection was closed."));
        else
            failure = connection.failure();
    }
    connection.close();

    SchedulerConnection settling(job.scheduler, bound);
    switch (settleJob(settling, job)) {
    case Fate::Printed: return {};
    case Fate::WillNotPrint: return failure;
    case Fate::Open: break;
    }
    keepCancels({job});
    return failure + QStringLiteral(" The job may still print when the print scheduler answers again; it is cancelled as soon as it does.");
}

// The job handed to the queue, the window events running meanwhile when `pump` is set. The job
// takes the spool file's descriptor (the file has no name any more) and closes it when it is done.
QString submitToQueue(const QString& queue, int document, const JobOptions& options, bool pump)
{
    auto bound = std::make_shared<CupsBound>(milliseconds(g_jobSilenceMs.load()), milliseconds(g_jobLimitMs.load()));
    const std::optional<QString> failure = withinCupsBound<QString>(
        [=] {
            struct Closer {
                int fd;
                ~Closer() { ::close(fd); }
            } closer{document};
            return sendJob(queue, document, options, *bound);
        },
        bound, pump);
    if (failure)
        return *failure;
    return schedulerSilent();
}

// The device names of the PDF printers (set by the test hook; one "PDF" otherwise).
QStringList& pdfPrinterNames()
{
    static QStringList names;
    return names;
}

// The faces the printers offer: every scalable family, and the Windows core faces that the
// platform's font configuration maps onto one of them.
const QStringList& printerFonts()
{
    static const QStringList fonts = [] {
        QStringList list;
        for (const QString& family : QFontDatabase::families())
            if (!QFontDatabase::isPrivateFamily(family) && QFontDatabase::isScalable(family))
                list.append(family);
        for (const char* face : {"Arial", "Courier New", "Times New Roman"}) {
            const QString name = QString::fromLatin1(face);
            if (!list.contains(name, Qt::CaseInsensitive) && QFontDatabase::hasFamily(name))
                list.append(name);
        }
        std::sort(list.begin(), list.end(), lessByName);
        return list;
    }();
    return fonts;
}

double twipsPerUnit(QPageSize::Unit unit)
{
    switch (unit) {
    case QPageSize::Millimeter: return kTwipsPerInch / 25.4;
    case QPageSize::Point: return 20.0;
    case QPageSize::Inch: return kTwipsPerInch;
    case QPageSize::Pica: return 240.0;
    case QPageSize::Didot: return 20.0 * 1.06574;
    case QPageSize::Cicero: return 20.0 * 12.7889;
    }
    return 20.0;
}

QColor toColor(int32_t bgr)
{
    const auto v = static_cast<uint32_t>(bgr);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

bool validBin(int32_t bin) { return (bin >= 1 && bin <= 11) || bin == 14 || bin == 15; }

// The tray of a bin code as a queue's InputSlot option names it; none for the printer's own choice.
const char* inputSlot(int32_t bin)
{
    switch (bin) {
    case 1: return "Upper";
    case 2: return "Lower";
    case 3: return "Middle";
    case 4: return "Manual";
    case 5: return "Envelope";
    case 6: return "EnvelopeManual";
    case 8: return "Tractor";
    case 9: return "SmallFormat";
    case 10: return "LargeFormat";
    case 11: return "LargeCapacity";
    case 14: return "Cassette";
    case 15: return "FormSource";
    default: return nullptr;
    }
}

QPrinter::PaperSource paperSource(int32_t bin)
{
    switch (bin) {
    case 14: return QPrinter::Cassette;
    case 15: return QPrinter::FormSource;
    default: return static_cast<QPrinter::PaperSource>(bin - 1);   // 1 upper .. 11 large capacity
    }
}

uintptr_t nextHandle()
{
    static uintptr_t serial = 0;
    return 0x5D000000u + 4 * ++serial;
}

struct Global {
    bool enumerated = false;
    std::vector<PrinterDevice> devices;
    QString cupsDefault;            // the scheduler's default queue
    QString listingFailure;         // why the scheduler's queues could not be listed
    std::unique_ptr<PrinterObject> current;
    QString lastJobFile;
    std::vector<PdfJob> pdfJobs;
};

Global& global()
{
    static Global g;
    return g;
}

std::vector<PrinterDevice> enumerate()
{
    Global& g = global();
    g.cupsDefault.clear();
    g.listingFailure.clear();
    const QString choice = printingSetting(QString::fromLatin1(kPrintersKey), QStringLiteral("auto"))
                               .trimmed().toLower();
    std::vector<PrinterDevice> devices;
    if (choice == QLatin1String("none"))
        return devices;
    if (choice != QLatin1String("pdf")) {
        const std::optional<CupsListing> listing = withinCupsBound<CupsListing>(listCupsQueues);
        // A scheduler that does not answer leaves no printer: printing to a file in its place
        // would pass for printing. The failure is what every later print reports.
        if (!listing) {
            g.listingFailure = schedulerSilent();
            return devices;
        }
        for (const auto& [name, port] : listing->queues)
            devices.emplace_back(PrinterDevice::Kind::Cups, name, QStringLiteral("cups"), port);
        g.cupsDefault = listing->defaultQueue;
    }
    if (devices.empty()) {
        const QStringList names = pdfPrinterNames().isEmpty() ? QStringList{QStringLiteral("PDF")} : pdfPrinterNames();
        for (const QString& name : names)
            devices.emplace_back(PrinterDevice::Kind::Pdf, name, QStringLiteral("pdf"), QStringLiteral("FILE:"));
    }
    std::stable_sort(devices.begin(), devices.end(), [](const PrinterDevice& a, const PrinterDevice& b) {
        return lessByName(a.DeviceName(), b.DeviceName());
    });
    return devices;
}

const std::vector<PrinterDevice>& devices()
{
    Global& g = global();
    if (!g.enumerated) {
        g.devices = enumerate();
        g.enumerated = true;
    }
    return g.devices;
}

// What a CUPS queue's printer is made of; asked of the scheduler in one go, so the wait for it has
// one bound. No printer when the queue is gone.
struct CupsSetup {
    std::unique_ptr<QPrinter> printer;
    QList<QPageSize> pageSizes;
    bool customPageSizes = false;
    QList<int> resolutions;
    // The queue's own defaults for a job, where it has them and the printer offers them.
    std::optional<QPageSize> defaultPaper;
    std::optional<QPageLayout::Orientation> defaultOrientation;
};

// The paper of the printer's offer that a scheduler's media name (na_letter_8.5x11in, iso_a4_210x297mm)
// stands for: by the driver's name for it, else by its size.
std::optional<QPageSize> offeredPaper(const QString& media, const QList<QPageSize>& offered)
{
    const pwg_media_t* pwg = pwgMediaForPWG(media.toUtf8().constData());
    if (!pwg)
        return std::nullopt;
    if (pwg->ppd)
        for (const QPageSize& size : offered)
            if (size.key() == QLatin1String(pwg->ppd))
                return size;
    const QPageSize bySize(QSizeF(pwg->width / 100.0, pwg->length / 100.0), QPageSize::Millimeter, QString(),
                           QPageSize::FuzzyMatch);
    if (bySize.id() != QPageSize::Custom)
        for (const QPageSize& size : offered)
            if (size.id() == bySize.id())
                return size;
    return std::nullopt;
}

CupsSetup setUpCupsPrinter(const QString& queue)
{
    CupsBound bound{milliseconds(kCupsAnswerMs)};
    CupsSetup setup;
    const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
    if (info.isNull())
        return setup;
    setup.pageSizes = info.supportedPageSizes();
    setup.customPageSizes = info.supportsCustomPageSizes();
    setup.resolutions = info.supportedResolutions();
    setup.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // The print engine starts every queue on its own default paper; the queue's own paper and
    // orientation are what its jobs get when nobody chooses.
    SchedulerConnection connection(Scheduler::current(), bound);
    if (const auto attributes = queueAttributes(connection, schedulerQueue(queue))) {
        setup.defaultPaper = offeredPaper(attributes->mediaDefault, setup.pageSizes);
        switch (attributes->orientationDefault) {
        case IPP_ORIENT_PORTRAIT:
        case IPP_ORIENT_REVERSE_PORTRAIT: setup.defaultOrientation = QPageLayout::Portrait; break;
        case IPP_ORIENT_LANDSCAPE:
        case IPP_ORIENT_REVERSE_LANDSCAPE: setup.defaultOrientation = QPageLayout::Landscape; break;
        default: break;
        }
    }
    return setup;
}

} // namespace

QString PrinterDevice::outputFolder() const
{
    return m_kind == Kind::Pdf ? pdfFolder() : QString();
}

struct PrinterObject::State {
    std::optional<PrinterDevice> device;
    std::unique_ptr<QPrinter> printer;
    int16_t paperCode = 1;          // the code last set, reported while the sheet still matches it
    int16_t paperBin = 7;
    int16_t printQuality = -4;
    uintptr_t handle = nextHandle();
    // What a CUPS queue offers, learnt when the printer was made (asking again could wait on the
    // scheduler).
    QList<QPageSize> pageSizes;
    bool customPageSizes = false;
    QList<int> resolutions;
    // Why there is no printer to use (empty: the runtime's own text).
    QString unavailable;

    QString fontName = QStringLiteral("Arial");
    double fontSize = 10;
    bool fontBold = false, fontItalic = false, fontUnderline = false, fontStrikethru = false;
    int16_t fontCharset = 0;
    bool fontTransparent = true;
    int32_t foreColor = 0;
    int16_t drawWidth = 1;
    int16_t drawStyle = 0;
    double currentX = 0, currentY = 0;

    std::unique_ptr<QPainter> painter;
    int16_t page = 0;
    QString jobFile;                // the PDF printer's file, or the file a queue's job is spooled to
    // The spool file of a queue's job, read through this descriptor: its name goes once the print
    // engine has opened it, so no spool file outlives its job or the program.
    int spoolFd = -1;
    std::optional<size_t> pdfJob;   // this job's entry of pdfJobs
    bool pageStarted = false;       // the open page has had output (its settings are taken)
    // Why output since the last end of a job could not start a job: the job that the caller meant
    // never went out, which its end reports.
    QString outputFailure;

    bool isPdf() const { return device && device->kind() == PrinterDevice::Kind::Pdf; }

    void requireDevice() const
    {
        if (!printer)
            raiseError(runtime::errPrinterInformation, unavailable);
    }
    void requireOutput() const
    {
        if (!printer)
            raiseError(runtime::errPrinterError, unavailable);
    }

    // The sheet in twips in the current orientation, exactly as the paper is defined.
    QSizeF sheet() const
    {
        const QPageLayout layout = printer->pageLayout();
        const QPageSize size = layout.pageSize();
        QSizeF s = size.definitionSize() * twipsPerUnit(size.definitionUnits());
        if (layout.orientation() == QPageLayout::Landscape)
            s.transpose();
        return s;
    }
    QMarginsF marginsTwips() const
    {
        const QMarginsF m = printer->pageLayout().margins(QPageLayout::Point);
        return QMarginsF(m.left() * 20, m.top() * 20, m.right() * 20, m.bottom() * 20);
    }
    void applyDeviceMargins()
    {
        if (isPdf())
            printer->setPageMargins(QMarginsF(kPdfMarginPoints, kPdfMarginPoints, kPdfMarginPoints,
                                              kPdfMarginPoints), QPageLayout::Point);
        else
            printer->setPageMargins(printer->pageLayout().minimumMargins(), printer->pageLayout().units());
    }

    double devicePerTwip() const { return printer->resolution() / kTwipsPerInch; }
    // Twips to device units; a position that does not fit the device raises Overflow (without a
    // printer, the printer error).
    QPointF toDevice(double x, double y) const
    {
        requireOutput();
        return QPointF(forms::internal::fitDevice(x * devicePerTwip()), forms::internal::fitDevice(y * devicePerTwip()));
    }

    QFont font() const
    {
        QFont f(fontName.trimmed());
        f.setPointSizeF(fontSize > 0 ? fontSize : 1);
        f.setBold(fontBold);
        f.setItalic(fontItalic);
        f.setUnderline(fontUnderline);
        f.setStrikeOut(fontStrikethru);
        return f;
    }

    QPen pen(std::optional<int32_t> color) const
    {
        QPen p(toColor(color.value_or(foreColor)));
        p.setWidthF(drawWidth);
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::MiterJoin);
        // Broken styles exist for one-pixel lines only, as on the Windows devices.
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                              Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
        Qt::PenStyle style = styles[std::clamp<int>(drawStyle, 0, 6)];
        if (drawWidth > 1 && style != Qt::NoPen)
            style = Qt::SolidLine;
        p.setStyle(style);
        return p;
    }

    QPainter* beginOutput()
    {
        try {
            return openOutput();
        } catch (const runtime::RuntimeError& e) {
            if (outputFailure.isEmpty())
                outputFailure = e.description();
            throw;
        }
    }

    // A new file for a job: the PDF printer's in its folder, named by the time the job starts; a
    // queue's in the temporary folder, from where the job goes to the scheduler at its end.
    QString newJobFile()
    {
        if (!isPdf()) {
            // Not named ".pdf": that would turn the printer into a plain PDF writer with no queue.
            QByteArray spool = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("kestrane-job-XXXXXX.spool")));
            const int fd = ::mkostemps(spool.data(), int(std::strlen(".spool")), O_CLOEXEC);
            if (fd < 0)
                raiseError(runtime::errPrinterError, QString::fromLocal8Bit(std::strerror(errno)));
            spoolFd = fd;
            return QFile::decodeName(spool);
        }
        const QString folder = pdfFolder();
        if (folder.isEmpty() || !QDir().mkpath(folder))
            raiseError(runtime::errPrinterError, QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder)));
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        for (int n = 1; n <= 9999; ++n) {
            const QString name = QDir(folder).filePath(QStringLiteral("print-") + stamp
                                                       + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString())
                                                       + QStringLiteral(".pdf"));
            QFile reserve(name);
            if (reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return name;
            if (!reserve.exists())
                raiseError(runtime::errPrinterError, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(name), reserve.errorString()));
        }
        raiseError(runtime::errPrinterError);
    }

    QPainter* openOutput()
    {
        requireOutput();
        if (painter) {
            takePageSettings();
            return painter.get();
        }
        const QString name = newJobFile();
        printer->setOutputFileName(name);
        jobFile = name;
        if (isPdf())
            global().lastJobFile = name;
        auto p = std::make_unique<QPainter>();
        const bool begun = p->begin(printer.get());
        if (spoolFd >= 0)
            QFile::remove(name);
        if (!begun) {
            QFile::remove(jobFile);
            jobFile.clear();
            closeSpool();
            raiseError(runtime::errPrinterError);
        }
        painter = std::move(p);
        page = 1;
        if (isPdf()) {
            global().pdfJobs.push_back(PdfJob{jobFile, {}});
            pdfJob = global().pdfJobs.size() - 1;
        }
        takePageSettings();
        return painter.get();
    }

    // The first output on a page fixes the settings it is printed with.
    void takePageSettings()
    {
        if (pageStarted)
            return;
        pageStarted = true;
        if (pdfJob && *pdfJob < global().pdfJobs.size())
            global().pdfJobs[*pdfJob].pageBins.append(paperBin);
    }

    // Ends the open job: the painter finishes the file, which must then hold the whole document; a
    // queue's job then goes to the scheduler, the window events running meanwhile with `pump`.
    // Empty when the job went out, else why not (a PDF file that did not come out whole is removed).
    QString endOutput(bool pump = false)
    {
        if (!painter)
            return {};
        takePageSettings();
        const std::optional<size_t> job = pdfJob;
        bool ended = false;
        int spool = -1;
        const QString file = closeOutput(&ended, &spool);
        QString failure;
        if (!ended || !wholePdf(file, spool)) {
            failure = unfinishedFile(file);
            QFile::remove(file);
            if (spool >= 0)
                ::close(spool);
        } else if (!isPdf()) {
            failure = submitToQueue(device->DeviceName(), spool, queueOptions(), pump);
        }
        // A job that did not go out is no job of the PDF printer.
        if (!failure.isEmpty() && job && *job + 1 == global().pdfJobs.size())
            global().pdfJobs.pop_back();
        return failure;
    }

    // Ends the painter and forgets the job; its file, and the descriptor of a queue's spool file
    // when the caller takes it (else it is closed).
    QString closeOutput(bool* ended = nullptr, int* spool = nullptr)
    {
        const bool done = painter->end();
        if (ended)
            *ended = done;
        if (spool)
            *spool = std::exchange(spoolFd, -1);
        else
            closeSpool();
        painter.reset();
        page = 0;
        pdfJob.reset();
        pageStarted = false;
        return std::exchange(jobFile, QString());
    }

    void closeSpool()
    {
        if (spoolFd >= 0)
            ::close(std::exchange(spoolFd, -1));
    }

    // A PDF file that was written to its end (a full disk leaves it empty or cut short): a queue's
    // spool file read through its descriptor, the PDF printer's by its name.
    static bool wholePdf(const QString& file, int spool)
    {
        QFile named(file);
        if (spool < 0 && !named.open(QIODevice::ReadOnly))
            return false;
        const int fd = spool >= 0 ? spool : named.handle();
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_size < 16)
            return false;
        char tail[64];
        const off_t from = std::max<off_t>(0, st.st_size - off_t(sizeof tail));
        const ssize_t n = ::pread(fd, tail, sizeof tail, from);
        return n > 0 && QByteArray::fromRawData(tail, int(n)).contains("%%EOF");
    }

    // Why a job's file did not come out whole: the file system's word for it, learnt by writing a
    // few blocks beside the file (the print engine keeps its write errors to itself).
    static QString unfinishedFile(const QString& file)
    {
        // A name of its own (made with O_EXCL), so no file of the folder is ever touched.
        QByteArray probe = QFile::encodeName(QFileInfo(file).absolutePath() + QStringLiteral("/.kestrane-space-probe-XXXXXX"));
        QString reason = QStringLiteral("the file was not written to its end");
        const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
        if (fd < 0) {
            reason = QString::fromLocal8Bit(std::strerror(errno));
        } else {
            static const char block[4096] = {};
            for (int i = 0; i < 4; ++i) {
                if (::write(fd, block, sizeof block) != ssize_t(sizeof block)) {
                    // A short write tells nothing; the next one says why.
                    if (::write(fd, block, sizeof block) < 0)
                        reason = QString::fromLocal8Bit(std::strerror(errno));
                    break;
                }
            }
            ::close(fd);
            ::unlink(probe.constData());
        }
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), reason);
    }

    // The job's settings as the scheduler takes them.
    JobOptions queueOptions() const
    {
        using Option = QPair<QByteArray, QByteArray>;
        QList<Option> options;
        const QPageLayout layout = printer->pageLayout();
        options.append(Option("media", layout.pageSize().key().toUtf8()));
        if (printer->copyCount() > 1) {
            options.append(Option("copies", QByteArray::number(printer->copyCount())));
            if (printer->collateCopies())
                options.append(Option("Collate", "True"));
        }
        if (layout.orientation() == QPageLayout::Landscape)
            options.append(Option("landscape", ""));
        if (const char* slot = inputSlot(paperBin))
            options.append(Option("InputSlot", slot));
        return options;
    }
};

PrinterObject::PrinterObject(std::unique_ptr<State> state) : d(std::move(state)) {}

PrinterObject::~PrinterObject()
{
    // A job still open when the printer goes is finished, as at the end of the program.
    d->endOutput();
}

namespace {

std::unique_ptr<PrinterObject::State> makeState(const PrinterDevice* device)
{
    auto s = std::make_unique<PrinterObject::State>();
    if (!device) {
        s->unavailable = global().listingFailure;
        return s;
    }
    s->device = *device;
    if (device->kind() == PrinterDevice::Kind::Pdf) {
        s->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        s->printer->setOutputFormat(QPrinter::PdfFormat);
        s->printer->setResolution(kPdfResolution);
        s->printer->setPageSize(QPageSize(QPageSize::Letter));
        s->printer->setPageOrientation(QPageLayout::Portrait);
        s->printer->setColorMode(QPrinter::Color);
    } else {
        const QString queue = device->DeviceName();
        std::optional<CupsSetup> setup = withinCupsBound<CupsSetup>([queue] { return setUpCupsPrinter(queue); });
        if (!setup || !setup->printer) {
            s->unavailable = setup ? QStringLiteral("The printer %1 is not available.").arg(queue) : schedulerSilent();
            return s;
        }
        s->printer = std::move(setup->printer);
        s->pageSizes = setup->pageSizes;
        s->customPageSizes = setup->customPageSizes;
        s->resolutions = setup->resolutions;
        if (setup->defaultPaper)
            s->printer->setPageSize(*setup->defaultPaper);
        if (setup->defaultOrientation)
            s->printer->setPageOrientation(*setup->defaultOrientation);
    }
    s->printer->setFullPage(true);
    s->printer->setCopyCount(1);
    s->applyDeviceMargins();
    const int code = s->printer->pageLayout().pageSize().windowsId();
    s->paperCode = static_cast<int16_t>(code);
    return s;
}

} // namespace

// ---- the collection --------------------------------------------------------------------------

int32_t PrintersCollection::Count() const { return static_cast<int32_t>(devices().size()); }

const PrinterDevice& PrintersCollection::Item(int32_t index) const
{
    const auto& list = devices();
    if (index < 0 || index >= static_cast<int32_t>(list.size()))
        raiseError(runtime::errSubscript);
    return list[static_cast<size_t>(index)];
}

PrintersCollection& Printers()
{
    static PrintersCollection collection;
    return collection;
}

const PrinterDevice* defaultPrinterDevice()
{
    const auto& list = devices();
    if (list.empty())
        return nullptr;
    const auto byName = [&list](const QString& name) -> const PrinterDevice* {
        for (const PrinterDevice& d : list)
            if (d.DeviceName() == name)
                return &d;
        return nullptr;
    };
    if (const auto stored = storedProfileValue(QStringLiteral("windows"), QStringLiteral("Device"))) {
        if (const PrinterDevice* d = byName(stored->section(QLatin1Char(','), 0, 0).trimmed()))
            return d;
    }
    if (list.front().kind() == PrinterDevice::Kind::Cups)
        if (const PrinterDevice* d = byName(global().cupsDefault))
            return d;
    return &list.front();
}

namespace {
// A job still open when the program ends is finished while the application still stands (painting
// needs its fonts); later the printer is gone.
void finishAtExit() { global().current.reset(); }

void installExitHook()
{
    static const bool installed = (qAddPostRoutine(finishAtExit), true);
    (void)installed;
}
} // namespace

PrinterObject& Printer()
{
    Global& g = global();
    installExitHook();
    if (!g.current)
        g.current.reset(new PrinterObject(makeState(defaultPrinterDevice())));
    return *g.current;
}

void SetPrinter(const PrinterDevice& device)
{
    for (const PrinterDevice& d : devices()) {
        if (d.DeviceName() == device.DeviceName()) {
            auto next = std::unique_ptr<PrinterObject>(new PrinterObject(makeState(&d)));
            installExitHook();
            global().current = std::move(next);
            return;
        }
    }
    raiseError(runtime::errInvalidCall);
}

void SetPrinter(int32_t index) { SetPrinter(Printers().Item(index)); }

PrinterObject* printerFromDC(uintptr_t hdc)
{
    Global& g = global();
    if (g.current && g.current->d->printer && g.current->d->handle == hdc)
        return g.current.get();
    return nullptr;
}

void resetPrinters()
{
    Global& g = global();
    g.current.reset();
    g.devices.clear();
    g.enumerated = false;
}

void usePdfPrinter(const QString& folder) { usePdfPrinters(folder, {}); }

void usePdfPrinters(const QString& folder, const QStringList& deviceNames)
{
    pdfPrinterNames() = deviceNames;
    setPrintingSetting(QString::fromLatin1(kPrintersKey), QStringLiteral("pdf"));
    setPrintingSetting(QString::fromLatin1(kPdfFolderKey), folder);
    resetPrinters();
    global().pdfJobs.clear();
}

void useNoPrinter()
{
    pdfPrinterNames().clear();
    setPrintingSetting(QString::fromLatin1(kPrintersKey), QStringLiteral("none"));
    resetPrinters();
}

void useSystemPrinters()
{
    pdfPrinterNames().clear();
    setPrintingSetting(QString::fromLatin1(kPrintersKey), QStringLiteral("auto"));
    resetPrinters();
}

QString lastPdfJobFile() { return global().lastJobFile; }

void setSchedulerBounds(const SchedulerBounds& bounds)
{
    g_jobSilenceMs.store(std::max(bounds.silenceMs, 100));
    g_jobLimitMs.store(std::max(bounds.jobLimitMs, 100));
    g_keptCancelMs.store(std::max(bounds.keptCancelMs, 0));
}

int keptCancelCount()
{
    KeptCancels& kept = keptCancels();
    const std::lock_guard lock(kept.mutex);
    return int(kept.jobs.size() + kept.trying);
}

void dropKeptCancels()
{
    KeptCancels& kept = keptCancels();
    const std::lock_guard lock(kept.mutex);
    kept.jobs.clear();
    kept.trying = 0;
    ++kept.generation;
}

const std::vector<PdfJob>& pdfJobs() { return global().pdfJobs; }

// ---- device and geometry ---------------------------------------------------------------------

QString PrinterObject::DeviceName() const { d->requireDevice(); return d->device->DeviceName(); }
QString PrinterObject::DriverName() const { d->requireDevice(); return d->device->DriverName(); }
QString PrinterObject::Port() const { d->requireDevice(); return d->device->Port(); }

int32_t PrinterObject::Width() const
{
    d->requireDevice();
    return static_cast<int32_t>(std::lround(d->sheet().width()));
}

int32_t PrinterObject::Height() const
{
    d->requireDevice();
    return static_cast<int32_t>(std::lround(d->sheet().height()));
}

double PrinterObject::ScaleWidth() const
{
    const QMarginsF m = (d->requireDevice(), d->marginsTwips());
    return Width() - m.left() - m.right();
}

double PrinterObject::ScaleHeight() const
{
    const QMarginsF m = (d->requireDevice(), d->marginsTwips());
    return Height() - m.top() - m.bottom();
}

double PrinterObject::TwipsPerPixelX() const { d->requireDevice(); return kTwipsPerInch / d->printer->resolution(); }
double PrinterObject::TwipsPerPixelY() const { d->requireDevice(); return kTwipsPerInch / d->printer->resolution(); }
int PrinterObject::dotsPerInchX() const { d->requireDevice(); return d->printer->resolution(); }
int PrinterObject::dotsPerInchY() const { d->requireDevice(); return d->printer->resolution(); }

int16_t PrinterObject::Orientation() const
{
    d->requireDevice();
    return d->printer->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

void PrinterObject::setOrientation(int32_t value)
{
    d->requireDevice();
    if (value != 1 && value != 2)
        raiseError(runtime::errInvalidPropertyValue);
    d->printer->setPageOrientation(value == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int16_t PrinterObject::PaperSize() const
{
    d->requireDevice();
    const QPageSize current = d->printer->pageLayout().pageSize();
    if (QPageSize::id(d->paperCode) == current.id() && current.id() != QPageSize::Custom)
        return d->paperCode;
    return static_cast<int16_t>(current.windowsId());
}

void PrinterObject::setPaperSize(int32_t value)
{
    d->requireDevice();
    const QPageSize::PageSizeId id = value > 0 && value < 256 ? QPageSize::id(value) : QPageSize::Custom;
    if (id == QPageSize::Custom)
        raiseError(runtime::errInvalidPropertyValue);
    if (!d->isPdf()) {
        const QList<QPageSize>& sizes = d->pageSizes;
        const bool offered = std::any_of(sizes.begin(), sizes.end(), [id](const QPageSize& s) { return s.id() == id; });
        if (!offered && !d->customPageSizes)
            raiseError(runtime::errInvalidPropertyValue);
    }
    if (!d->printer->setPageSize(QPageSize(id)))
        raiseError(runtime::errInvalidPropertyValue);
    d->applyDeviceMargins();
    d->paperCode = static_cast<int16_t>(value);
}

int16_t PrinterObject::PaperBin() const { d->requireDevice(); return d->paperBin; }

void PrinterObject::setPaperBin(int32_t value)
{
    d->requireDevice();
    if (!validBin(value))
        raiseError(runtime::errInvalidPropertyValue);
    d->printer->setPaperSource(paperSource(value));
    d->paperBin = static_cast<int16_t>(value);
}

int16_t PrinterObject::Copies() const { d->requireDevice(); return static_cast<int16_t>(d->printer->copyCount()); }

void PrinterObject::setCopies(int32_t value)
{
    d->requireDevice();
    if (value < 1 || value > 9999)
        raiseError(runtime::errInvalidPropertyValue);
    d->printer->setCopyCount(value);
}

int16_t PrinterObject::PrintQuality() const { d->requireDevice(); return d->printQuality; }

void PrinterObject::setPrintQuality(int32_t value)
{
    d->requireDevice();
    if (value >= -4 && value <= -1) {
        d->printQuality = static_cast<int16_t>(value);
        return;
    }
    QList<int> offered{72, 150, 300, 600, 1200};
    if (!d->isPdf() && !d->resolutions.isEmpty())
        offered = d->resolutions;
    if (!offered.contains(value))
        raiseError(runtime::errInvalidPropertyValue);
    d->printer->setResolution(value);
    d->printQuality = static_cast<int16_t>(value);
}

int16_t PrinterObject::ColorMode() const
{
    d->requireDevice();
    return d->printer->colorMode() == QPrinter::Color ? 2 : 1;
}

void PrinterObject::setColorMode(int32_t value)
{
    d->requireDevice();
    if (value != 1 && value != 2)
        raiseError(runtime::errInvalidPropertyValue);
    d->printer->setColorMode(value == 2 ? QPrinter::Color : QPrinter::GrayScale);
}

int32_t PrinterObject::FontCount() const { d->requireDevice(); return static_cast<int32_t>(printerFonts().size()); }

QString PrinterObject::Fonts(int32_t index) const
{
    d->requireDevice();
    const QStringList& fonts = printerFonts();
    if (index < 0 || index >= fonts.size())
        raiseError(runtime::errInvalidPropertyArrayIndex);
    return fonts.at(index);
}

uintptr_t PrinterObject::hDC() const { d->requireDevice(); return d->handle; }

// ---- drawing state ---------------------------------------------------------------------------

QString PrinterObject::FontName() const { d->requireDevice(); return d->fontName; }
void PrinterObject::setFontName(const QString& face) { d->requireDevice(); d->fontName = face; }
double PrinterObject::FontSize() const { d->requireDevice(); return d->fontSize; }

void PrinterObject::setFontSize(double points)
{
    d->requireDevice();
    if (!(points > 0) || points > 2160)
        raiseError(runtime::errInvalidPropertyValue);
    d->fontSize = points;
}

bool PrinterObject::FontBold() const { d->requireDevice(); return d->fontBold; }
void PrinterObject::setFontBold(bool on) { d->requireDevice(); d->fontBold = on; }
bool PrinterObject::FontItalic() const { d->requireDevice(); return d->fontItalic; }
void PrinterObject::setFontItalic(bool on) { d->requireDevice(); d->fontItalic = on; }
bool PrinterObject::FontUnderline() const { d->requireDevice(); return d->fontUnderline; }
void PrinterObject::setFontUnderline(bool on) { d->requireDevice(); d->fontUnderline = on; }
bool PrinterObject::FontStrikethru() const { d->requireDevice(); return d->fontStrikethru; }
void PrinterObject::setFontStrikethru(bool on) { d->requireDevice(); d->fontStrikethru = on; }
int16_t PrinterObject::FontCharset() const { d->requireDevice(); return d->fontCharset; }

void PrinterObject::setFontCharset(int32_t charset)
{
    d->requireDevice();
    if (charset < 0 || charset > 255)
        raiseError(runtime::errInvalidPropertyValue);
    d->fontCharset = static_cast<int16_t>(charset);
}

bool PrinterObject::FontTransparent() const { d->requireDevice(); return d->fontTransparent; }
void PrinterObject::setFontTransparent(bool on) { d->requireDevice(); d->fontTransparent = on; }
int32_t PrinterObject::ForeColor() const { d->requireDevice(); return d->foreColor; }
void PrinterObject::setForeColor(int32_t color) { d->requireDevice(); d->foreColor = color; }
int16_t PrinterObject::DrawWidth() const { d->requireDevice(); return d->drawWidth; }

void PrinterObject::setDrawWidth(int32_t pixels)
{
    d->requireDevice();
    if (pixels < 1 || pixels > 32767)
        raiseError(runtime::errInvalidPropertyValue);
    d->drawWidth = static_cast<int16_t>(pixels);
}

int16_t PrinterObject::DrawStyle() const { d->requireDevice(); return d->drawStyle; }

void PrinterObject::setDrawStyle(int32_t style)
{
    d->requireDevice();
    if (style < 0 || style > 6)
        raiseError(runtime::errInvalidPropertyValue);
    d->drawStyle = static_cast<int16_t>(style);
}

double PrinterObject::CurrentX() const { d->requireDevice(); return d->currentX; }
void PrinterObject::setCurrentX(double x) { d->requireDevice(); d->currentX = x; }
double PrinterObject::CurrentY() const { d->requireDevice(); return d->currentY; }
void PrinterObject::setCurrentY(double y) { d->requireDevice(); d->currentY = y; }

double PrinterObject::TextWidth(const QString& text) const
{
    d->requireDevice();
    const QFontMetricsF fm(d->font(), d->printer.get());
    double widest = 0;
    for (const QString& line : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest / d->devicePerTwip();
}

double PrinterObject::TextHeight(const QString& text) const
{
    d->requireDevice();
    const QFontMetricsF fm(d->font(), d->printer.get());
    const qsizetype lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).count(QLatin1Char('\n')) + 1;
    return lines * fm.height() / d->devicePerTwip();
}

// ---- output ----------------------------------------------------------------------------------

QPainter* PrinterObject::outputPainter() { return d->beginOutput(); }

void PrinterObject::Print(const QString& text)
{
    QPainter* p = d->beginOutput();
    const QFont font = d->font();
    const QFontMetricsF fm(font, d->printer.get());
    double y = d->currentY;
    const double lineHeight = fm.height() / d->devicePerTwip();
    for (const QString& line : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'))) {
        if (!line.isEmpty()) {
            p->setFont(font);
            p->setPen(toColor(d->foreColor));
            const QPointF at = d->toDevice(d->currentX, y);
            p->drawText(QPointF(at.x(), at.y() + fm.ascent()), line);
        }
        y += lineHeight;
    }
    d->currentX = 0;
    d->currentY = y;
}

void PrinterObject::Line(double x1, double y1, double x2, double y2, std::optional<int32_t> color, LineShape shape)
{
    const QPointF a = d->toDevice(x1, y1);
    const QPointF b = d->toDevice(x2, y2);
    QPainter* p = d->beginOutput();
    p->save();
    p->setPen(d->pen(color));
    if (shape == LineShape::Line) {
        p->drawLine(a, b);
    } else {
        const QRectF box = QRectF(a, b).normalized();
        if (shape == LineShape::FilledBox)
            p->setBrush(toColor(color.value_or(d->foreColor)));
        p->drawRect(box);
    }
    p->restore();
    d->currentX = x2;
    d->currentY = y2;
}

void PrinterObject::Circle(double x, double y, double radius, std::optional<int32_t> color, double start,
                           double end, double aspect)
{
    double rx = radius, ry = radius;
    if (aspect > 0 && aspect < 1)
        ry = radius * aspect;
    else if (aspect > 1)
        rx = radius / aspect;
    const QPointF c = d->toDevice(x, y);
    rx = forms::internal::fitDevice(rx * d->devicePerTwip());
    ry = forms::internal::fitDevice(ry * d->devicePerTwip());
    QPainter* p = d->beginOutput();
    const QRectF box(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
    p->save();
    p->setPen(d->pen(color));
    p->setBrush(Qt::NoBrush);
    const double a0 = std::fabs(start), a1 = std::fabs(end);
    if (a0 == a1) {
        p->drawEllipse(box);
    } else {
        constexpr double degPerRad = 180.0 / std::numbers::pi;
        double span = a1 - a0;
        if (span < 0)
            span += 2 * std::numbers::pi;
        QPainterPath path;
        path.arcMoveTo(box, a0 * degPerRad);
        path.arcTo(box, a0 * degPerRad, span * degPerRad);
        // A negative angle also draws the radius to that end of the arc.
        if (end < 0)
            path.lineTo(c);
        if (start < 0) {
            QPainterPath spoke;
            spoke.arcMoveTo(box, a0 * degPerRad);
            spoke.lineTo(c);
            path.addPath(spoke);
        }
        p->drawPath(path);
    }
    p->restore();
    d->currentX = x;
    d->currentY = y;
}

void PrinterObject::PSet(double x, double y, std::optional<int32_t> color)
{
    const QPointF at = d->toDevice(x, y);
    QPainter* p = d->beginOutput();
    p->save();
    QPen pen(toColor(color.value_or(d->foreColor)));
    pen.setWidthF(d->drawWidth);
    pen.setCapStyle(Qt::RoundCap);
    p->setPen(pen);
    p->drawPoint(at);
    p->restore();
    d->currentX = x;
    d->currentY = y;
}

void PrinterObject::PaintPicture(const QImage& picture, double x, double y)
{
    QPainter* p = d->beginOutput();
    if (picture.isNull())
        raiseError(runtime::errInvalidPicture);
    const double dpiX = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254 : 96.0;
    const double dpiY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() * 0.0254 : 96.0;
    const double widthTwips = picture.width() / dpiX * kTwipsPerInch;
    const double heightTwips = picture.height() / dpiY * kTwipsPerInch;
    const QPointF at = d->toDevice(x, y);
    p->drawImage(QRectF(at, QSizeF(widthTwips * d->devicePerTwip(), heightTwips * d->devicePerTwip())), picture);
}

void PrinterObject::PaintPicture(const platform::forms::Picture& picture, double x, double y)
{
    if (picture.isEmpty())
        raiseError(runtime::errInvalidPicture);
    QPainter* p = d->beginOutput();
    const QPointF at = d->toDevice(x, y);
    const QSizeF size(double(picture.Width()) * d->devicePerTwip(), double(picture.Height()) * d->devicePerTwip());
    p->drawImage(QRectF(at, size), platform::forms::internal::image(picture));
}

void PrinterObject::NewPage()
{
    d->beginOutput();
    if (!d->printer->newPage())
        raiseError(runtime::errPrinterError);
    d->pageStarted = false;
    ++d->page;
    d->currentX = 0;
    d->currentY = 0;
}

void PrinterObject::EndDoc()
{
    // The window events that run while a queue's job is handed on may make another printer current
    // (or drop this one): the state stays for the rest of this call.
    const std::shared_ptr<State> state = d;
    state->requireOutput();
    QString failure = state->endOutput(true);
    if (failure.isEmpty())
        failure = std::exchange(state->outputFailure, QString());
    state->outputFailure.clear();
    state->currentX = 0;
    state->currentY = 0;
    if (!failure.isEmpty())
        raiseError(runtime::errPrinterError, failure);
}

void PrinterObject::KillDoc()
{
    d->requireOutput();
    d->outputFailure.clear();
    if (!d->painter)
        return;
    d->printer->abort();
    QFile::remove(d->closeOutput());
    d->currentX = 0;
    d->currentY = 0;
}

int16_t PrinterObject::Page() const { d->requireDevice(); return d->page; }

} // namespace platform::printing
