#pragma once
// A private CUPS scheduler for the printing tests: its own configuration folder and port, one queue
// whose device writes every job into a file, and the process pointed at it, so that the printers the
// platform lists are this scheduler's queues. Stopped (and the process pointed back) when the object
// goes. The scheduler's machine paper is A4, its queue's own default paper Letter.
#include <QString>
#include <memory>

namespace testenv {

class CupsScheduler {
public:
    // Starts the scheduler with one queue of this name, made the default; isRunning() says whether
    // it came up (the reason goes to stderr when not).
    explicit CupsScheduler(const QString& queueName);
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    bool isRunning() const;
    QString server() const;      // "127.0.0.1:port"
    QString outputFile() const;  // where the queue's device writes each job
    // Waits until the queue has no job left and its output file holds one; false after `ms`.
    bool waitForOutput(int ms = 60000) const;
    // The scheduler's log, for a failure's message.
    QString errorLog() const;

    // The scheduler stops answering, as a wedged one does (SIGSTOP), and answers again (SIGCONT).
    void pause();
    void resume();
    // The scheduler (and what it runs) is killed at once; restart starts it again on the same port
    // and configuration, with the jobs it held or with none (its job numbers then start again at
    // 1), and waits until it answers. Either may run on any thread.
    void kill();
    bool restart(bool keepJobs);
    // Another client's job of one small file on the queue (lp); its number, 0 when refused.
    int submitOtherJob();
    // The queue refuses new jobs; the queue is deleted. False when the scheduler did not do it.
    bool rejectJobs();
    // The queue keeps the jobs it takes without printing them (cupsdisable), and prints again.
    bool stopQueue();
    bool startQueue();
    bool deleteQueue();
    // Sets one of the queue's defaults for jobs (lpadmin -o key=value); false when refused.
    bool setQueueDefault(const QString& key, const QString& value);
    // The jobs the scheduler holds or has done, as lpstat lists them.
    QString jobs() const;
    // The jobs that have not ended (pending, held or printing).
    QString pendingJobs() const;
    // The bytes of the scheduler's job records (each job's attributes, options among them).
    QByteArray jobRecords() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The text of a PDF or PostScript file, as pdftotext gives it with its layout kept (empty when it
// cannot be read).
QString documentText(const QString& file);

} // namespace testenv
