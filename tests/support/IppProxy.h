#pragma once
// A TCP forwarder in front of a print scheduler, for the printing tests: the process is pointed at
// it while it lives, and it passes every connection through unchanged, but for the connection that
// carries a job's document (a PDF), whose treatment a test chooses: the scheduler's answer comes
// late, its body comes a while after its header, the connection is cut once the scheduler answers,
// or the document is swallowed (the scheduler gets the job's request but none of its PDF, and the
// client no answer). A callback runs
// when a document starts, for instance to stop the scheduler in the middle of it.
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

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace testenv
