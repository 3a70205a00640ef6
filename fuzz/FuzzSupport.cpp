/*
 * Sets up the shared process for every fuzz target and gives it small helpers. initialize runs
 * once and must come before closeEveryModal, whose hook needs the application. enterScratchFolder
 * rewrites the fuzzer's relative path arguments against the old working folder before switching to
 * the scratch folder. fail prints the offending text to stderr and aborts, so the fuzzer records
 * the input as a crash.
 */
#include "fuzz/FuzzSupport.h"

#include "platform/forms/Testing.h"
#include "platform/runtime/Errors.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <QWidget>

#include <cstring>
#include <vector>

namespace fuzz {

void initialize()
{
    // The static pointer makes every later call return at once; the application is never deleted
    // and lives for the whole run.
    static QApplication* app = nullptr;
    if (app)
        return;
    testenv::prepareProcess();
    // Qt's warnings about the hostile input would drown the fuzzer's own output.
    qputenv("QT_LOGGING_RULES", "*=false");
    // QApplication keeps references to argc and argv, so both are static and outlive this call.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
}

QString enterScratchFolder(int* argc, char*** argv)
{
    static const char* const pathOptions[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                              "-merge_control_file=", "-features_dir=", "-stop_file="};
    static std::vector<QByteArray> kept;   // argv must stay valid for the fuzzer
    for (int i = 1; i < *argc; ++i) {
        QByteArray arg((*argv)[i]);
        // valueAt is where the path starts: 0 for a bare argument such as a corpus folder, the
        // option's length for a listed path option, and -1 for any other option, which is left
        // alone.
        qsizetype valueAt = -1;
        if (!arg.startsWith('-'))
            valueAt = 0;
        for (const char* option : pathOptions)
            if (arg.startsWith(option))
                valueAt = qsizetype(strlen(option));
        // An empty value or an already absolute path is also left alone; "-dict=words.txt" gets
        // valueAt 6 and only "words.txt" is resolved.
        if (valueAt < 0 || arg.size() == valueAt || arg[valueAt] == '/')
            continue;
        QByteArray absolute = QDir::current().absoluteFilePath(QString::fromLocal8Bit(arg.mid(valueAt))).toLocal8Bit();
        // A prefix that named a folder ("./") keeps its slash.
        if (arg.endsWith('/') && !absolute.endsWith('/'))
            absolute += '/';
        kept.push_back(arg.left(valueAt) + absolute);
        (*argv)[i] = kept.back().data();
    }
    const QString folder = testenv::makeTempSubdir(QStringLiteral("scratch"));
    // This comes after the loop because the rewritten paths were resolved against the previous
    // working folder.
    QDir::setCurrent(folder);
    return folder;
}

void closeEveryModal()
{
    platform::forms::testing::onNextModal([] {
        closeEveryModal();   // the next loop, nested or later, gets the same treatment
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
        else if (QWidget* p = QApplication::activePopupWidget())
            p->close();
    });
}

void removeFiles(const QString& folder, const QString& pattern)
{
    QDir dir(folder);
    for (const QString& f : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(f);
}

void tolerateRuntimeErrors(const std::function<void()>& body)
{
    try {
        body();
    } catch (const platform::runtime::RuntimeError&) {
    }
}

QString writeTempFile(const QString& name, const QByteArray& content)
{
    const QString path = QDir(testenv::tempDir()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        abort();   // the fuzzer's own scratch space failing is no finding
    return path;
}

std::pair<QByteArray, QByteArray> splitOnce(const QByteArray& input, const QByteArray& separator)
{
    const qsizetype at = input.indexOf(separator);
    // Only the first occurrence counts: splitting "a||b" at "|" gives "a" and "|b".
    if (at < 0)
        return {input, {}};
    return {input.left(at), input.mid(at + separator.size())};
}

void fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "%s\n--- text ---\n%s\n---\n", what, qPrintable(text));
    std::abort();
}

void fail(const char* what, const QString& section, const QString& key)
{
    // Section "main" and key "x" are reported as "[main] x".
    fail(what, QLatin1Char('[') + section + QLatin1String("] ") + key);
}

} // namespace fuzz
