#pragma once
// The process set-up shared by every test program and benchmark: the offscreen platform at 96 DPI,
// the project's fontconfig file, a fresh temporary home for the settings store, the class registry and
// WIN.INI, and the en_US locale unless a test switches it.
#include <QString>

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

// A new empty folder below tempDir().
QString makeTempSubdir(const QString& name);

// The project's source folder and build folder.
QString sourceDir();
QString binaryDir();

} // namespace testenv
