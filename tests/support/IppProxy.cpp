#include "tests/support/IppProxy.h"

#include <QByteArray>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace testenv {

namespace {

using Clock = std::chrono::steady_clock;

// The start of a PDF file: where a job's document begins in the client's stream.
const QByteArray kDocumentStart = QByteArrayLiteral("%PDF-");
// How much of a document the rate limit holds before it takes no more from the client.
constexpr qsizetype kUploadHeld = 16 * 1024;

bool sendAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// One client's connection and the forwarder's own connection to the scheduler.
struct Link {
    int client = -1;
    int server = -1;
    bool document = false;        // the client's stream has reached a document
    QByteArray carry;             // the client's last bytes, for a start split across reads
    QByteArray held;              // the scheduler's answer, held back while it is late
    Clock::time_point heldUntil;
    bool serverDone = false;      // the scheduler closed its side; the held answer ends the link
    bool paused = false;          // the answer's body has been held back once
    QByteArray request;           // the client's request so far, until its operation is known
    int operation = 0;            // the IPP operation of the client's last request
    bool holding = false;         // the answer to that request is held back (a late answer)
    int rewriteState = 0;         // the job-state the held answer gets, 0 none
    bool documentAnswered = false;
    QByteArray upload;            // document bytes waiting for the rate limit
    double credit = 0;
    Clock::time_point lastUpload = Clock::now();

    void close()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
        client = server = -1;
    }
};

} // namespace

struct IppProxy::Impl {
    int listener = -1;
    int wake[2] = {-1, -1};
    int port = 0;
    sockaddr_in target{};
    std::thread loop;
    std::atomic<bool> stopping{false};

    std::mutex mutex;
    Fault fault = Fault::None;
    int lateMs = 0;
    std::function<void()> hook;
    std::function<void()> answerHook;
    struct LateAnswers {
        int operation = 0;
        int lateMs = 0;
        int count = 0;
        int jobState = 0;
    } lateAnswers;
    int uploadRate = 0;
    bool refusing = false;

    QByteArray savedServer;
    bool hadServer = false;

    void run()
    {
        std::list<Link> links;
        while (!stopping) {
            std::vector<pollfd> fds{{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
            int timeout = 50;
            for (Link& l : links) {
                // A document held back by the rate limit takes no more from the client meanwhile.
                fds.push_back({l.upload.size() > kUploadHeld ? -1 : l.client, POLLIN, 0});
                fds.push_back({l.serverDone ? -1 : l.server, POLLIN, 0});
                if (!l.upload.isEmpty() || !l.held.isEmpty())
                    timeout = 10;
            }
            ::poll(fds.data(), nfds_t(fds.size()), timeout);
            size_t i = 2;
            for (Link& l : links) {
                const short fromClient = fds[i++].revents;
                const short fromServer = fds[i++].revents;
                if (fromClient)
                    clientData(l);
                if (l.client >= 0 && fromServer)
                    serverData(l);
                if (l.client >= 0)
                    sendUpload(l);
                if (l.client >= 0 && !l.held.isEmpty() && Clock::now() >= l.heldUntil) {
                    if (l.rewriteState)
                        rewriteJobState(l.held, l.rewriteState);
                    sendAll(l.client, l.held.constData(), l.held.size());
                    l.held.clear();
                    if (l.serverDone)
                        l.close();
                }
            }
            links.remove_if([](const Link& l) { return l.client < 0; });
            // A new link joins the next poll: this one has no entries for it.
            if (fds[0].revents & POLLIN)
                accept(links);
        }
        for (Link& l : links)
            l.close();
    }

    void accept(std::list<Link>& links)
    {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        {
            const std::lock_guard lock(mutex);
            if (refusing) {
                ::close(client);
                return;
            }
        }
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            ::close(server);
            ::close(client);
            return;
        }
        Link link;
        link.client = client;
        link.server = server;
        links.push_back(link);
    }

    void clientData(Link& l)
    {
        char buffer[65536];
        const ssize_t n = ::recv(l.client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            l.close();
            return;
        }
        QByteArray data(buffer, int(n));
        Fault f;
        std::function<void()> startHook;
        {
            const std::lock_guard lock(mutex);
            f = fault;
            startHook = hook;
        }
        if (l.document) {
            if (f != Fault::Swallow)
                forward(l, data);
            return;
        }
        noteRequest(l, data);
        const QByteArray seen = l.carry + data;
        const qsizetype at = seen.indexOf(kDocumentStart);
        if (at < 0) {
            l.carry = seen.right(kDocumentStart.size() - 1);
            sendAll(l.server, data.constData(), data.size());
            return;
        }
        // What comes before the document goes on; then the document, whole or not at all.
        l.document = true;
        const qsizetype start = std::max<qsizetype>(0, at - l.carry.size());
        const qsizetype split = std::min<qsizetype>(data.size(), start + kDocumentStart.size());
        sendAll(l.server, data.constData(), f == Fault::Swallow ? start : split);
        if (startHook)
            startHook();
        if (f != Fault::Swallow)
            forward(l, data.mid(split));
    }

    // The document's bytes to the scheduler, at the rate limit when one is set.
    void forward(Link& l, const QByteArray& data)
    {
        int rate;
        {
            const std::lock_guard lock(mutex);
            rate = uploadRate;
        }
        if (rate <= 0 && l.upload.isEmpty()) {
            sendAll(l.server, data.constData(), data.size());
            return;
        }
        if (l.upload.isEmpty())
            l.lastUpload = Clock::now();
        l.upload.append(data);
        sendUpload(l);
    }

    void sendUpload(Link& l)
    {
        if (l.upload.isEmpty())
            return;
        int rate;
        {
            const std::lock_guard lock(mutex);
            rate = uploadRate;
        }
        qsizetype n = l.upload.size();
        if (rate > 0) {
            const Clock::time_point now = Clock::now();
            l.credit = std::min(l.credit + rate * std::chrono::duration<double>(now - l.lastUpload).count(), rate / 20.0);
            l.lastUpload = now;
            n = std::min<qsizetype>(n, qsizetype(l.credit));
            l.credit -= double(n);
        }
        if (n > 0) {
            sendAll(l.server, l.upload.constData(), n);
            l.upload.remove(0, n);
        }
    }

    // Learns the IPP operation of the client's request: the two bytes after the version, at the
    // start of the body (after the chunk size of a chunked one).
    void noteRequest(Link& l, const QByteArray& data)
    {
        l.request += data;
        const qsizetype end = l.request.indexOf("\r\n\r\n");
        if (end < 0) {
            if (l.request.size() > 65536)
                l.request.clear();
            return;
        }
        qsizetype body = end + 4;
        if (l.request.left(end).toLower().contains("transfer-encoding: chunked")) {
            const qsizetype line = l.request.indexOf("\r\n", body);
            if (line < 0)
                return;
            body = line + 2;
        }
        if (l.request.size() < body + 4)
            return;
        l.operation = (uchar(l.request[body + 2]) << 8) | uchar(l.request[body + 3]);
        l.request.clear();
        l.holding = false;
        l.rewriteState = 0;
    }

    // The first part of an answer to a request whose answers are to come late starts holding it.
    bool holdAnswer(Link& l, const char* data, ssize_t n)
    {
        if (!l.holding) {
            const std::lock_guard lock(mutex);
            if (lateAnswers.count <= 0 || lateAnswers.operation != l.operation)
                return false;
            --lateAnswers.count;
            l.holding = true;
            l.heldUntil = Clock::now() + std::chrono::milliseconds(lateAnswers.lateMs);
            l.rewriteState = lateAnswers.jobState;
        }
        if (l.held.isEmpty() && Clock::now() >= l.heldUntil)
            return false;
        l.held.append(data, int(n));
        return true;
    }

    // Sets the value of the answer's job-state attribute (enum tag, name, four-byte value).
    static void rewriteJobState(QByteArray& answer, int state)
    {
        static const QByteArray name = QByteArray("\x23\x00\x09job-state\x00\x04", 14);
        const qsizetype at = answer.indexOf(name);
        if (at < 0 || answer.size() < at + name.size() + 4)
            return;
        for (int i = 0; i < 4; ++i)
            answer[at + name.size() + i] = char((state >> (8 * (3 - i))) & 0xFF);
    }

    void serverData(Link& l)
    {
        char buffer[65536];
        const ssize_t n = ::recv(l.server, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (l.held.isEmpty())
                l.close();
            else
                l.serverDone = true;
            return;
        }
        if (!l.document && holdAnswer(l, buffer, n))
            return;
        if (l.document && !l.documentAnswered && !QByteArray::fromRawData(buffer, int(n)).startsWith("HTTP/1.1 1")) {
            l.documentAnswered = true;
            std::function<void()> answered;
            {
                const std::lock_guard lock(mutex);
                answered = answerHook;
            }
            if (answered)
                answered();
        }
        Fault f;
        int late;
        {
            const std::lock_guard lock(mutex);
            f = fault;
            late = lateMs;
        }
        if (!l.document || f == Fault::None) {
            sendAll(l.client, buffer, n);
            return;
        }
        switch (f) {
        case Fault::Late:
            if (l.held.isEmpty())
                l.heldUntil = Clock::now() + std::chrono::milliseconds(late);
            l.held.append(buffer, int(n));
            break;
        case Fault::Pause:
            pause(l, QByteArray(buffer, int(n)), late);
            break;
        case Fault::Cut:
            l.close();
            break;
        default:
            break;
        }
    }

    // The final answer's header goes on at once, its body `late` ms later; an interim answer
    // (100 Continue) goes on as it is.
    void pause(Link& l, const QByteArray& data, int late)
    {
        if (l.paused) {
            if (l.held.isEmpty() && Clock::now() >= l.heldUntil)
                sendAll(l.client, data.constData(), data.size());
            else
                l.held.append(data);
            return;
        }
        for (qsizetype from = 0;;) {
            const qsizetype end = data.indexOf("\r\n\r\n", from);
            if (end < 0) {
                sendAll(l.client, data.constData(), data.size());
                return;
            }
            if (data.mid(from, 10).startsWith("HTTP/1.1 1")) {
                from = end + 4;
                continue;
            }
            sendAll(l.client, data.constData(), end + 4);
            l.held = data.mid(end + 4);
            l.heldUntil = Clock::now() + std::chrono::milliseconds(late);
            l.paused = true;
            return;
        }
    }
};

IppProxy::IppProxy(const QString& target) : d(std::make_unique<Impl>())
{
    const QString host = target.section(QLatin1Char(':'), 0, 0);
    d->target.sin_family = AF_INET;
    d->target.sin_port = htons(uint16_t(target.section(QLatin1Char(':'), 1).toInt()));
    ::inet_pton(AF_INET, host.toLatin1().constData(), &d->target.sin_addr);

    d->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    const int on = 1;
    ::setsockopt(d->listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // A small receive buffer, so that the client's document waits for the rate limit instead of
    // filling the system's buffers (the accepted connections inherit it).
    const int buffer = 32 * 1024;
    ::setsockopt(d->listener, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    if (::bind(d->listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(d->listener, 64) != 0
        || ::getsockname(d->listener, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::pipe2(d->wake, O_CLOEXEC) != 0) {
        ::close(d->listener);
        d->listener = -1;
        return;
    }
    d->port = ntohs(a.sin_port);
    d->loop = std::thread([this] { d->run(); });

    d->hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    d->savedServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", server().toLatin1());
    cupsSetServer(server().toLatin1().constData());
}

IppProxy::~IppProxy()
{
    if (d->loop.joinable()) {
        d->stopping = true;
        (void)!::write(d->wake[1], "x", 1);
        d->loop.join();
    }
    for (int fd : {d->listener, d->wake[0], d->wake[1]})
        if (fd >= 0)
            ::close(fd);
    if (d->port > 0) {
        if (d->hadServer)
            qputenv("CUPS_SERVER", d->savedServer);
        else
            qunsetenv("CUPS_SERVER");
        cupsSetServer(d->hadServer ? d->savedServer.constData() : nullptr);
    }
}

bool IppProxy::isListening() const { return d->port > 0; }
QString IppProxy::server() const { return QStringLiteral("127.0.0.1:%1").arg(d->port); }

void IppProxy::setFault(Fault fault, int lateMs)
{
    const std::lock_guard lock(d->mutex);
    d->fault = fault;
    d->lateMs = lateMs;
}

void IppProxy::onDocument(std::function<void()> hook)
{
    const std::lock_guard lock(d->mutex);
    d->hook = std::move(hook);
}

void IppProxy::onDocumentAnswer(std::function<void()> hook)
{
    const std::lock_guard lock(d->mutex);
    d->answerHook = std::move(hook);
}

void IppProxy::delayAnswers(int operation, int lateMs, int count, int jobState)
{
    const std::lock_guard lock(d->mutex);
    d->lateAnswers = {operation, lateMs, count, jobState};
}

void IppProxy::setUploadRate(int bytesPerSecond)
{
    const std::lock_guard lock(d->mutex);
    d->uploadRate = bytesPerSecond;
}

void IppProxy::setRefusing(bool refusing)
{
    const std::lock_guard lock(d->mutex);
    d->refusing = refusing;
}

} // namespace testenv
