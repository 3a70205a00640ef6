#pragma once
// The per-user settings store, addressed by application, section and key.
//
// Each application has one INI file, $XDG_CONFIG_HOME/kestrane/settings/<application>.ini
// ($HOME/.config when XDG_CONFIG_HOME is not set), in UTF-8:
//     [Section]
//     Key=Value
// Sections and keys keep the order in which they were first saved and the case they were first saved
// with; application, section and key names compare without regard to case. In names and values a
// backslash, a line break, a carriage return and a tab are written as \\, \n, \r and \t; a key also
// escapes "=" as "\=", and a leading "[" or ";" of a key, or "]" in a section name, takes a backslash
// in front, so any text survives. Characters of an application name that a file name cannot hold
// ("/", "\", a leading ".", control characters, "%") are written as %XX.
//
// Every call reads the file afresh and every change rewrites it atomically (a crash leaves the old
// file or the new one, never half of one), so two programs of the same user see each other's changes.
#include <QList>
#include <QPair>
#include <QString>

namespace platform::runtime {

// The stored value, or `defaultValue` when the application, section or key is not there.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = {});

// Stores a value, creating the file, section and key as needed. An empty application, section or key
// name is error 5; a file that cannot be written is error 75.
void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);

// Deletes one key, a whole section (empty key) or every setting of the application (empty section).
// A missing application, section or key is no failure. A file that cannot be written is error 75.
void DeleteSetting(const QString& appName, const QString& section = {}, const QString& key = {});

// The key/value pairs of a section in stored order; empty when there are none.
QList<QPair<QString, QString>> GetAllSettings(const QString& appName, const QString& section);

// The folder that holds the files (created on first write).
QString settingsFolder();
// The file that holds an application's settings (whether or not it exists yet).
QString settingsFile(const QString& appName);

// The platform layer's own settings (for example the folder that receives PDF print jobs), kept in the
// same store under the application name kPlatformSettingsApp.
inline constexpr const char* kPlatformSettingsApp = "Kestrane Platform";
QString platformSetting(const QString& section, const QString& key, const QString& defaultValue = {});
void setPlatformSetting(const QString& section, const QString& key, const QString& value);

} // namespace platform::runtime
