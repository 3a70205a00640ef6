#pragma once
// The per-user WIN.INI of the layer: $XDG_CONFIG_HOME/kestrane/win.ini, beside the settings store; an
// ANSI (Windows-1252) file of "[section]" headers and "key=value" lines. Section and key names compare
// without regard to case.
//
// Two parts are not stored but produced from the Printers collection:
//   [PrinterPorts]   one key per printer, in the collection's order: name=driver,port,15,45
//                    (the driver, the port and the two time-outs in seconds); it cannot be written.
//   [windows] Device the default printer, "name,driver,port". Writing it makes the printer it names
//                    this user's default printer (the name is the text before the first comma); a
//                    name that is not in the collection leaves the default to the platform.
#include <QString>
#include <QStringList>
#include <optional>

namespace platform::printing {

QString winIniPath();

// Section names, in file order ([windows] and [PrinterPorts] included).
QStringList profileSectionNames();
// Key names of a section in order; empty when the section does not exist.
QStringList profileKeyNames(const QString& section);
bool profileSectionExists(const QString& section);
// A key's value (surrounding blanks and one pair of surrounding quotes removed); nullopt when absent.
std::optional<QString> profileValue(const QString& section, const QString& key);
// A null key removes the section, a null value removes the key. False when the file cannot be
// written or the section is produced from the printers ([PrinterPorts]).
bool writeProfileValue(const QString& section, const QString& key, const QString& value);

// What the file itself holds for a key, without the printer-produced parts.
std::optional<QString> storedProfileValue(const QString& section, const QString& key);

} // namespace platform::printing
