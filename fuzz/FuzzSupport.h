#pragma once
// What every fuzz target shares: the process set-up of the tests (offscreen platform, fonts, a fresh
// temporary home for the settings store, the class registry and WIN.INI), one QApplication, and the
// runtime's error as the one expected way for outside input to fail.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace fuzz {

// Sets the environment and creates the QApplication; call from LLVMFuzzerInitialize. Idempotent.
void initialize();

// Makes a new empty folder below the temporary home the working folder, so that files an input names
// without a folder land there; the fuzzer's own paths on the command line (corpus folders, inputs,
// -artifact_prefix and the like) are made absolute first. Call from LLVMFuzzerInitialize; returns
// the folder.
QString enterScratchFolder(int* argc, char*** argv);

// Every modal loop (a modal form, a message box or file dialog nobody answered, a pop-up menu) is
// closed as soon as it runs, so no input waits for a user. Call once after initialize().
void closeEveryModal();

// Removes the files of `folder` whose names match `pattern` (scratch files an input left behind).
void removeFiles(const QString& folder, const QString& pattern);

// The input as bytes (without a copy the fuzzer's buffer must outlive the result: it is copied).
inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Runs `body`; the runtime's error (the refusal of outside input) is expected and ends it quietly.
// Anything else escapes and the fuzzer reports it.
void tolerateRuntimeErrors(const std::function<void()>& body);

// A file below the temporary home holding `content`; the same path every call for the same name.
QString writeTempFile(const QString& name, const QByteArray& content);

// Splits the input at the first occurrence of `separator` (a byte sequence unlikely in seeds):
// the part before and the part after. Without the separator the whole input is the first part.
std::pair<QByteArray, QByteArray> splitOnce(const QByteArray& input, const QByteArray& separator);

// Reports a broken property of the input, with the text it came from, and ends the run as a crash.
[[noreturn]] void fail(const char* what, const QString& text);
// The same for an entry of a sectioned store: "[section] key".
[[noreturn]] void fail(const char* what, const QString& section, const QString& key);

} // namespace fuzz
