#pragma once
// Switching this user's default printer, and the WIN.INI lists behind the print setup dialog. Two ways
// lead to the default printer: the profile way writes WIN.INI's [windows] Device entry from the
// printer's [PrinterPorts] entry, the spooler way sets the printer's default attribute. The dialog
// picks one by the Windows version. None of the routines reports a failure: a step that cannot be
// done leaves the default printer as it was.
#include <QString>
#include <cstdint>

namespace platform::forms {
class ListControl;
}

namespace Printer_Module {

// The profile way: reads the printer's [PrinterPorts] entry ("driver,port,timeout,timeout") and,
// when it gives both a driver and a port, writes them as the default device.
void SetDefaultPrinterProfile(const QString& sPrinterName);

// Writes [windows] Device = "name,driver,port" and tells every top-level window that the [windows]
// section changed.
void WriteDefaultDevice(const QString& sPrinterName, const QString& sDriverName, const QString& sPortName);

// The spooler way: the printer's level-5 record again with the default-printer attribute added (its
// other attributes and its time-outs as they were). An empty name does nothing.
void SetDefaultPrinterSpooler(const QString& sPrinterName);

// A [PrinterPorts] entry split into the driver (before the first comma) and the port (between the
// first and the second comma). Both empty without a comma; the port empty without a second comma.
void SplitDriverPort(const QString& sDriverPort, QString& sDriverName, QString& sPortName);

// Clears the list and adds, in order, every NUL-separated piece that is not blank (untrimmed).
void FillListFromNulList(platform::forms::ListControl& lst, const QString& sNulList);

// The NUL-terminated ANSI text at an address, up to 511 characters; "" for a null address.
QString PtrToString(uintptr_t nAddress);

} // namespace Printer_Module
