#pragma once
// A TCP forwarder in front of a print scheduler, for the printing tests: the process is pointed at
// it while it lives, and it passes every connection through unchanged, but for the connection that
// carries a job's document (a PDF), whose treatment a test chooses: the scheduler's answer comes
// late, its body comes a while after its header, the connection is cut once the scheduler answers,
// or the document is swallowed (the scheduler gets the job's request but none of its PDF, and the
// client no answer). A callback runs
// when a document starts, for instance to stop the scheduler in the middle of it, and another when
// the scheduler's answer to a document arrives, before it goes on. Besides: the answers to one kind
// of request (Get-Job-Attributes, Cancel-Job) can come late, with the job's state rewritten; the
// document can go at a limited rate, as over a slow link; and the proxy can refuse every new
// connection for a while, as a scheduler that is gone does.
#include <QString>
#include <functional>
#include <memory>

namespace testenv {

class IppProxy {
public:
    enum class Fault { None, Late, Pause, Cut, Swallow };

    // Forwards to the scheduler at `target` ("127.0.0.1:port") and points the process at itself.
    explicit IppProxy(const QString& target);
    // Points the process back at the server it had.
    ~IppProxy();
    IppProxy(const IppProxy&) = delete;
    IppProxy& operator=(const IppProxy&) = delete;

    bool isListening() const;
    QString server() const;   // "127.0.0.1:port"

    // How the next documents are treated; `lateMs` for Fault::Late and Fault::Pause.
    void setFault(Fault fault, int lateMs = 0);
    // Runs (on the forwarder's thread) when a document starts, after its first bytes went on.
    void onDocument(std::function<void()> hook);
    // Runs (on the forwarder's thread) when the scheduler's answer to a document arrives, before the
    // fault in force treats it.
    void onDocumentAnswer(std::function<void()> hook);
    // The next `count` answers to requests of this IPP operation come `lateMs` late; with
    // `jobState`, the job-state they carry is rewritten to it.
    void delayAnswers(int operation, int lateMs, int count = 1, int jobState = 0);
    // The document goes on at most this many bytes a second (0: as fast as it comes).
    void setUploadRate(int bytesPerSecond);
    // While set, every new connection is closed as soon as it is made.
    void setRefusing(bool refusing);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace testenv
