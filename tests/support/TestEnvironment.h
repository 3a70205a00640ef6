#pragma once
// The process set-up shared by every test program and benchmark: the offscreen platform at 96 DPI,
// the project's fontconfig file, a fresh temporary home for the settings store, the class registry and
// WIN.INI, and the en_US locale unless a test switches it.
#include <QString>

#include <functional>

namespace testenv {

// Sets the environment; call before any Qt object exists. Idempotent.
void prepareProcess();

// Empties the XDG configuration, data and cache folders of tempDir() and points HOME and XDG_* at
// them again, so that the
// settings store, the class registry and WIN.INI start empty again (the shared test main does it
// before every test it runs in one process).
void freshHome();

// The fresh temporary folder of this process (HOME and XDG_CONFIG_HOME point into it).
QString tempDir();

// The folder XDG_CONFIG_HOME names: the settings store, the class registry and WIN.INI live below
// it. Each test gets a new one (beginTest).
QString configDir();

// Runs the event loop until `done` holds; false when it still does not after `ms`.
bool waitUntil(const std::function<bool()>& done, int ms = 10000);

// A new empty folder below tempDir().
QString makeTempSubdir(const QString& name);

// The project's source folder and build folder.
QString sourceDir();
QString binaryDir();

// ---- between tests --------------------------------------------------------------------------------
// A whole test program runs every test in one process, so each test must find the process as a fresh
// one would: the test main's listener calls beginTest before each test and endTest after it.

// Points the settings store, the class registry and WIN.INI (XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME) at new empty folders of their own.
void beginTest();
// Runs the registered resets, newest first, then returns the platform layer to its start: the forms'
// default instances (released), the test hooks of the forms layer, the printers, the user's locale
// and the class registry's path.
void endTest();
// Registers a reset of a library's process-wide state for endTest; returns true so that a test
// program can register from a namespace-scope initialiser.
bool addStateReset(std::function<void()> reset);

} // namespace testenv
